#pragma once
// An off-screen RGBA canvas of whole-point size, drawn on the CPU, shown as a node.
// begin(); visit(node)...; end(): the nodes are drawn with their current transforms,
// taken relative to the world, into the canvas whose bottom-left is the world origin.
// Drawing is put off until the pixels are read (a backend uploads them, a test or
// coverage() looks), so a headless game that never looks never rasterises; what waits
// is bounded, and drawn in order, so the pixels are the same as if drawn at once.

#include "engine/Sprite.h"

#include <memory>

namespace eng {

class RenderTexture : public Node {
  public:
    static std::shared_ptr<RenderTexture> create(int width, int height);
    void begin();
    // Draws `node` and its subtree into the canvas (between begin and end).
    void visit(const Node& node);
    void end();
    // Fills the canvas with one colour (components 0..1).
    void clear(float r, float g, float b, float a);
    const PicturePtr& canvas() const { return canvas_; }
    // Share of canvas pixels with alpha above `minAlpha` (0..255), for tests and logic.
    double coverage(int minAlpha = 0) const;
    const char* typeName() const override { return "RenderTexture"; }
    std::string pictureName() const override { return "(render texture)"; }

    // Quads drawn but not yet rasterised (for tests).
    size_t pendingQuads() const;

  private:
    struct Pending;
    PicturePtr canvas_;
    std::shared_ptr<Pending> pending_;
    bool drawing_ = false;
};
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

} // namespace eng
