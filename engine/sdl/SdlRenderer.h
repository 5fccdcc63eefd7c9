#pragma once
// Draws the engine's frame with SDL_Renderer: the draw list of the scene the director
// shows, as textured triangles (SDL_RenderGeometry) with the full affine transform,
// tint and opacity as vertex colour, additive blending for additive particles, the
// design area letter-boxed in black and the fade through black on top.
//
// The same code draws into a window's renderer or into a software surface without any
// display (SoftwareTarget), which is what screenshots, tests and benchmarks use.

#include "engine/Draw.h"
#include "engine/Engine.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class SdlRenderer {
  public:
    // Draws with `renderer` (not owned; it must outlive this object).
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to black and draws the director's current frame (scene and fade overlay),
    // clipped to the design area. Does not present.
    void drawFrame(Engine& engine);
    // Draws `quads` with `worldToPixels` mapping world points to render target pixels.
    void drawQuads(const std::vector<DrawQuad>& quads, const AffineTransform& worldToPixels);
    // Forgets every uploaded texture (the drawing context was lost, or a new engine).
    void dropTextures();
    size_t textureCount() const { return textures_.size(); }
    SDL_Renderer* renderer() const { return renderer_; }
    // Quads and draw calls of the last drawFrame / drawQuads.
    size_t lastQuadCount() const { return lastQuads_; }
    size_t lastBatchCount() const { return lastBatches_; }

    // World points to the director's frame pixels (origin top-left, y down).
    static AffineTransform worldToFrame(const Director& director);

  private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        bool inMemory = false; // a render texture: dropped as soon as a frame skips it
        bool owned = false;    // `owner` was set: the texture goes when the picture does
        std::weak_ptr<const Picture> owner;
    };
    SDL_Texture* textureFor(const Picture* picture);
    void flush(SDL_Texture* texture, bool additive);
    void copyUpright(SDL_Texture* tex, const DrawQuad& q, const AffineTransform& m, SDL_Color col);
    void sweep();

    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, Entry> textures_; // by Picture::id()
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawQuad> list_;
    uint64_t frame_ = 0;
    bool software_ = false;
    size_t lastQuads_ = 0, lastBatches_ = 0;
};

// An RGBA surface of a fixed size with a software renderer on it: draws frames without
// a window or display.
class SoftwareTarget {
  public:
    SoftwareTarget(int width, int height);
    ~SoftwareTarget();
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
    // False (and logged once) if the surface or renderer could not be made.
    bool ok() const { return drawer_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Null when !ok().
    SdlRenderer* drawer() { return drawer_.get(); }
    // Draws the engine's frame into the surface.
    bool draw(Engine& engine);
    // The surface's pixels as RGBA8, rows top to bottom.
    void readPixels(Image& out) const;
    SDL_Surface* surface() const { return surface_; }

  private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawer_;
};

// Renders the engine's current frame at the director's frame size through a software
// renderer into `out`. False (logged) if it could not.
bool renderFrame(Engine& engine, Image& out);
// renderFrame, then writes the PNG. False (logged) on failure.
bool screenshot(Engine& engine, const std::string& pngPath);

} // namespace eng
