#pragma once
// Draws the engine's frame on the CPU with pixman: every quad is one composite with its
// affine transform and bilinear filtering, "over" (or "add" for additive particles),
// opacity as a solid mask. Pictures become premultiplied pixman images (opaque ones
// without alpha, so pixman copies instead of blending); large upright quads drawn at the
// same place and size in two frames running get a copy pre-scaled to their pixels (within
// a few screens' worth of memory, dropped once a frame does not show the picture), so
// backgrounds cost a plain copy per frame; whatever lies under an opaque quad covering the
// whole frame is not drawn. Draws into 32-bit x8r8g8b8 pixels owned by the caller (a
// window's surface, an off-screen buffer).

#include "engine/Draw.h"
#include "engine/Engine.h"
#include "engine/Renderer.h"

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class PixmanRenderer : public Renderer {
  public:
    PixmanRenderer();
    ~PixmanRenderer() override;
    PixmanRenderer(const PixmanRenderer&) = delete;
    PixmanRenderer& operator=(const PixmanRenderer&) = delete;

    // Draws into `pixels`: x8r8g8b8 words, `strideBytes` apart per row, not owned; they
    // must stay valid until the next setTarget. False (logged) if pixman refuses them.
    bool setTarget(uint32_t* pixels, int width, int height, int strideBytes);
    int width() const { return width_; }
    int height() const { return height_; }

    void drawFrame(Engine& engine) override;
    void dropTextures() override { textures_.clear(); }
    size_t textureCount() const override { return textures_.size(); }

    // For a window: a new scene is first drawn once its pictures are decoded (by the
    // decoder working ahead) and made into textures, a few each frame, while the previous
    // frame stands, for at most `frames` frames (the very first scene is drawn at once).
    // 0, the default (screenshots): at once.
    void waitForNewScenes(int frames) { waitFrames_ = frames; }
    // True when the last drawFrame drew nothing: the previous frame stands.
    bool lastFrameHeld() const { return lastHeld_; }

    // Fills the whole target with black.
    void clear();
    // Draws `quads` with `worldToPixels` mapping world points to target pixels; `frame`
    // marks the textures used.
    void drawQuads(const std::vector<DrawQuad>& quads, const AffineTransform& worldToPixels,
                   uint64_t frame);
    // Quads drawn by the last drawFrame / drawQuads, and how many of them came from a
    // pre-scaled copy.
    size_t lastQuadCount() const { return lastQuads_; }
    size_t lastScaledCopies() const { return lastCopies_; }

  private:
    struct Texture;
    struct TextureFree {
        void operator()(Texture* t) const;
    };
    using TexturePtr = std::unique_ptr<Texture, TextureFree>;
    Texture* textureFor(const Picture& picture, uint64_t frame);
    void drawQuad(const DrawQuad& q, const AffineTransform& worldToPixels, uint64_t frame);
    struct Placement;
    struct Source;
    // drawQuad's steps: a quad without a picture; a picture of one colour, upright; the
    // image a picture is drawn from (making its pre-scaled copy when due); the blend.
    void drawSolid(const DrawQuad& q, const Placement& p);
    void fillUniform(const Texture& t, const DrawQuad& q, const Placement& p);
    Source sourceFor(Texture& t, const Placement& p, const pixman_transform_t& xf, uint64_t frame);
    // Narrows an upright quad's pixels to those whose samples reach a texel that is not
    // transparent; false when none does (nothing to draw).
    static bool inkOnly(const Texture& t, const pixman_f_transform& toTexels, Placement& p);
    void composite(const DrawQuad& q, const Placement& p, const Source& s);
    // The target pixels `q` touches under `m` (local to target pixels); false if none.
    bool cover(const DrawQuad& q, const AffineTransform& m, int& x0, int& y0, int& x1, int& y1,
               bool& turned) const;
    // True when `scene`, new, waits for its pictures (made ready here within a budget).
    bool holdForScene(const Scene* scene, const AffineTransform& worldToPixels, uint64_t frame);
    // Makes the pre-scaled copies of list_'s large upright pictures at their places (one
    // per picture: one that moves keeps its first), within a frame's work budget, drawing
    // nothing; true if it made one.
    bool prepareCopies(const AffineTransform& worldToPixels, uint64_t frame);
    // Drops the copies of pictures `quads` do not show and counts the others' bytes.
    void keepCopiesShown(const std::vector<DrawQuad>& quads, uint64_t frame);
    // The first of `quads` not hidden under an opaque quad covering the drawing area.
    size_t firstShown(const std::vector<DrawQuad>& quads, const AffineTransform& worldToPixels,
                      uint64_t frame);
    // An image over the scratch pixels, `w` x `h`, for one quad's intermediate step.
    pixman_image_t* scratchImage(int w, int h);

    pixman_image_t* target_ = nullptr;
    int width_ = 0, height_ = 0;
    PixelRect clip_;       // what the frame shows: the design area, or the whole target
    size_t copyBytes_ = 0; // held by pre-scaled copies
    size_t madeBytes_ = 0; // of copies made in this frame
    TextureCache<TexturePtr> textures_;
    std::vector<DrawQuad> list_;
    std::vector<uint32_t> scratch_;
    size_t lastQuads_ = 0, lastCopies_ = 0;
    int waitFrames_ = 0, heldFrames_ = 0;
    bool lastHeld_ = false, drawnOnce_ = false;
    bool dryRun_ = false;                  // drawQuad makes copies only, drawing nothing
    size_t copiesMade_ = 0;                // by the last prepareCopies
    std::weak_ptr<const Node> shownScene_; // the scene last drawn
};

// A frame of a fixed size in memory with a pixman renderer on it: draws frames without a
// window or display.
class SoftwareTarget {
  public:
    SoftwareTarget(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    bool ok() const { return drawer_.width() > 0; }
    PixmanRenderer* drawer() { return &drawer_; }
    // Draws the engine's frame.
    bool draw(Engine& engine);
    // The frame's pixels as RGBA8 (opaque), rows top to bottom.
    void readPixels(Image& out) const;
    // The same without a copy: the frame's own memory turned into RGBA8, valid until the
    // next draw, which must come before the frame is shown or read again.
    const Image& rgbaInPlace();

  private:
    int width_, height_;
    Image frame_; // x8r8g8b8 words while drawn; RGBA8 after rgbaInPlace()
    PixmanRenderer drawer_;
};

// Renders the engine's current frame at the director's frame size into `out`. False
// (logged) if it could not.
bool renderFrame(Engine& engine, Image& out);
// renderFrame, then writes the PNG. False (logged) on failure.
bool screenshot(Engine& engine, const std::string& pngPath);

} // namespace eng
