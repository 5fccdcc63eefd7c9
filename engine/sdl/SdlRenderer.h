#pragma once
// Draws the engine's frame with SDL_Renderer: the draw list of the scene the director
// shows, as textured triangles (SDL_RenderGeometry) with the full affine transform,
// tint and opacity as vertex colour, additive blending for additive particles, the
// design area letter-boxed in black and the fade through black on top.
//
// It serves renderers that draw on a device (OpenGL); the software path is the pixman
// renderer, which also draws screenshots, tests and benchmarks without a display.

#include "engine/Draw.h"
#include "engine/Engine.h"
#include "engine/Renderer.h"
#include "engine/sdl/PixmanRenderer.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class SdlRenderer : public Renderer {
  public:
    // Draws with `renderer` (not owned; it must outlive this object).
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to black and draws the director's current frame (scene and fade overlay),
    // clipped to the design area. Does not present.
    void drawFrame(Engine& engine) override;
    // Draws `quads` with `worldToPixels` mapping world points to render target pixels;
    // `frame` marks the textures used (unused ones are freed by frames, not draws).
    void drawQuads(const std::vector<DrawQuad>& quads, const AffineTransform& worldToPixels,
                   uint64_t frame);
    // Forgets every uploaded texture (the drawing context was lost, or a new engine).
    void dropTextures() override { textures_.clear(); }
    size_t textureCount() const override { return textures_.size(); }
    SDL_Renderer* renderer() const { return renderer_; }
    // Quads and draw calls of the last drawFrame / drawQuads.
    size_t lastQuadCount() const { return lastQuads_; }
    size_t lastBatchCount() const { return lastBatches_; }

    // World points to the director's frame pixels (origin top-left, y down).
    static AffineTransform worldToFrame(const Director& director) {
        return eng::worldToFrame(director);
    }

  private:
    struct TextureFree {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    using Texture = std::unique_ptr<SDL_Texture, TextureFree>;
    SDL_Texture* textureFor(const Picture& picture, uint64_t frame);
    void flush(SDL_Texture* texture, bool additive);
    void copyUpright(SDL_Texture* tex, const DrawQuad& q, const AffineTransform& m, SDL_Color col);

    SDL_Renderer* renderer_;
    TextureCache<Texture> textures_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawQuad> list_;
    bool software_ = false;
    size_t lastQuads_ = 0, lastBatches_ = 0;
};

} // namespace eng
