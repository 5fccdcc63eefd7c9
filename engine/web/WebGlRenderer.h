#pragma once
// Draws the engine's frame with WebGL 1 (OpenGL ES 2): the draw list of the scene the
// director shows as textured triangles, the full affine transform per vertex, tint and
// opacity as vertex colour, "over" blending on straight alpha and additive blending for
// additive particles (the blend modes of the desktop renderer), the design area
// letter-boxed in black and the fade through black on top. What an opaque picture covering
// the whole design area hides is not drawn (a software GL fills every pixel it is given).
//
// Needs a current WebGL context; after the context was lost and restored, restore()
// makes its objects anew (pictures are uploaded again when next drawn).

#include "engine/Draw.h"
#include "engine/Engine.h"
#include "engine/Renderer.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

namespace eng::web {

class WebGlRenderer : public Renderer {
  public:
    WebGlRenderer();
    ~WebGlRenderer() override;
    WebGlRenderer(const WebGlRenderer&) = delete;
    WebGlRenderer& operator=(const WebGlRenderer&) = delete;

    // False (logged) when the shaders could not be made.
    bool ok() const { return program_ != 0; }
    // The drawing buffer's size in pixels (the canvas's).
    void setOutputSize(int width, int height);
    void drawFrame(Engine& engine) override;
    void dropTextures() override { textures_.clear(); }
    size_t textureCount() const override { return textures_.size(); }
    // Draws `quads` with `worldToPixels` mapping world points to buffer pixels (y down).
    void drawQuads(const std::vector<DrawQuad>& quads, const AffineTransform& worldToPixels);
    // The context was lost: every GL object is gone; forget them.
    void forget();
    // The context is back: make the shaders and buffers again.
    bool restore();
    // Quads and draw calls of the last drawFrame.
    size_t lastQuadCount() const { return lastQuads_; }
    size_t lastBatchCount() const { return lastBatches_; }

  private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    // A GL texture name that deletes its texture when it goes.
    struct Texture {
        GLuint id = 0;
        bool opaque = false; // no transparent texel: hides what lies under it
        // The texture coordinates that reach a texel that is not transparent (v = 0 the top
        // row), a texel of margin kept for the filtering: the rest of a quad adds nothing.
        // Empty (u1 <= u0) when every texel is transparent.
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        Texture() = default;
        explicit Texture(GLuint t) : id(t) {}
        Texture(Texture&& o) noexcept
            : id(o.id), opaque(o.opaque), u0(o.u0), v0(o.v0), u1(o.u1), v1(o.v1) {
            o.id = 0;
        }
        Texture& operator=(Texture&& o) noexcept;
        ~Texture();
    };
    bool makeObjects();
    void release();
    // The picture's texture, uploaded when first asked; null when it has no pixels.
    const Texture* textureFor(const Picture& picture);
    void flush(GLuint texture, bool additive);

    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    GLint uViewport_ = -1, uTexture_ = -1;
    GLint aPos_ = -1, aUv_ = -1, aColor_ = -1;
    int width_ = 1, height_ = 1;
    PixelRect area_{0, 0, 1, 1}; // what the frame shows: the design area, or the whole buffer
    TextureCache<Texture> textures_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<DrawQuad> list_;
    uint64_t frame_ = 0;
    size_t lastQuads_ = 0, lastBatches_ = 0;
};

} // namespace eng::web
