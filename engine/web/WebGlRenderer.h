#pragma once
// Draws the engine's frame with WebGL 1 (OpenGL ES 2): the draw list of the scene the
// director shows as textured triangles, the full affine transform per vertex, tint and
// opacity as vertex colour, "over" blending on straight alpha and additive blending for
// additive particles (the blend modes of the desktop renderer), the design area
// letter-boxed in black and the fade through black on top.
//
// Needs a current WebGL context; after the context was lost and restored, restore()
// makes its objects anew.

#include "engine/Draw.h"
#include "engine/Engine.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace eng::web {

class WebGlRenderer {
  public:
    WebGlRenderer();
    ~WebGlRenderer();
    WebGlRenderer(const WebGlRenderer&) = delete;
    WebGlRenderer& operator=(const WebGlRenderer&) = delete;

    // False (logged) when the shaders could not be made.
    bool ok() const { return program_ != 0; }
    // Clears the `width` x `height` drawing buffer to black and draws the director's
    // current frame (scene and fade overlay), clipped to the design area.
    void drawFrame(Engine& engine, int width, int height);
    // Draws `quads` with `worldToPixels` mapping world points to buffer pixels (y down).
    void drawQuads(const std::vector<DrawQuad>& quads, const AffineTransform& worldToPixels);
    // The context was lost: every GL object is gone; forget them without deleting.
    void forget();
    // The context is back: make the shaders and buffers again.
    bool restore();
    size_t textureCount() const { return textures_.size(); }
    // Quads and draw calls of the last drawFrame.
    size_t lastQuadCount() const { return lastQuads_; }
    size_t lastBatchCount() const { return lastBatches_; }

  private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Entry {
        GLuint texture = 0;
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        int width = 0, height = 0;
        bool inMemory = false; // a render texture: dropped as soon as a frame skips it
        bool owned = false;    // `owner` was set: the texture goes when the picture does
        std::weak_ptr<const Picture> owner;
    };
    bool makeObjects();
    void release();
    GLuint textureFor(const Picture* picture);
    void flush(GLuint texture, bool additive);
    void sweep();

    GLuint program_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    GLint uViewport_ = -1, uTexture_ = -1;
    GLint aPos_ = -1, aUv_ = -1, aColor_ = -1;
    int width_ = 1, height_ = 1;
    std::unordered_map<uint64_t, Entry> textures_; // by Picture::id()
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    std::vector<DrawQuad> list_;
    uint64_t frame_ = 0;
    size_t lastQuads_ = 0, lastBatches_ = 0;
};

} // namespace eng::web
