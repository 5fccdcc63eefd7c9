/*
 * Draws a list of quads with WebGL 1 in as few draw calls as their order allows. drawFrame clears
 * the canvas, limits drawing to the design area and hands the scene's quads, with the fade on top,
 * to drawQuads. That turns quads into vertices on the CPU and gathers neighbours that share
 * texture and blending until flush uploads and draws them. Pictures become textures on first use,
 * kept in a cache along with their opacity and the bounds of their visible texels. The GL objects
 * belong to one context, so restore must rebuild them after it is lost.
 */
#include "engine/web/WebGlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace eng::web {

namespace {

// Quads per draw call: 16-bit indices reach 65536 vertices.
constexpr size_t kMaxBatchVertices = 65532;

// Maps pixels with y down to clip space with y up: in an 800 x 600 output, the point (200, 150)
// becomes (-0.5, 0.5).
const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uViewport;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// Colours stay unpremultiplied here; the blend functions set in flush multiply by alpha. GLSL ES
// has no default float precision in fragment shaders, hence the precision line.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vUv) * vColor;
}
)";

// Out-of-range values are clamped before the cast, which could not hold them; 0.5 gives 127.5,
// rounded to 128.
uint8_t channel(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Returns 0 on failure, which is never a valid shader name, after logging at most 511 characters
// of the compiler's message.
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        logf("WebGlRenderer: shader does not compile: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

// Takes over the GL name and zeroes the source's, so that exactly one object deletes the texture.
WebGlRenderer::Texture& WebGlRenderer::Texture::operator=(Texture&& o) noexcept {
    if (this != &o) {
        if (id) glDeleteTextures(1, &id);
        id = o.id;
        opaque = o.opaque;
        u0 = o.u0, v0 = o.v0, u1 = o.u1, v1 = o.v1;
        o.id = 0;
    }
    return *this;
}

WebGlRenderer::Texture::~Texture() {
    if (id) glDeleteTextures(1, &id);
}

// Needs a current GL context. If the shaders fail, the object still exists, but drawQuads draws
// nothing while program_ is 0.
WebGlRenderer::WebGlRenderer() {
    makeObjects();
}

WebGlRenderer::~WebGlRenderer() {
    release();
}

// At least 1 x 1, because the vertex shader divides by this size.
void WebGlRenderer::setOutputSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    area_ = {0, 0, width_, height_};
}

bool WebGlRenderer::restore() {
    forget();
    return makeObjects();
}

void WebGlRenderer::forget() {
    // Deleting names of a lost context does nothing, so the cache can simply go.
    textures_.clear();
    // Zeroed without deleting: these names belong to the old context, and a new one may give the
    // same numbers to other objects.
    program_ = vbo_ = ibo_ = white_ = 0;
}

void WebGlRenderer::release() {
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    program_ = vbo_ = ibo_ = white_ = 0;
}

bool WebGlRenderer::makeObjects() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here; it goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        logf("WebGlRenderer: the shaders do not link");
        glDeleteProgram(p);
        return false;
    }
    // Set only once linking has succeeded, so a failed build never replaces it.
    program_ = p;
    uViewport_ = glGetUniformLocation(p, "uViewport");
    uTexture_ = glGetUniformLocation(p, "uTexture");
    aPos_ = glGetAttribLocation(p, "aPos");
    aUv_ = glGetAttribLocation(p, "aUv");
    aColor_ = glGetAttribLocation(p, "aColor");
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // Solid quads sample a white texel.
    const uint8_t white[4] = {255, 255, 255, 255};
    // White times the vertex colour is the vertex colour, so one shader serves solid and textured
    // quads alike.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Returns null for an empty picture or one whose pixel buffer does not match its size, since the
// upload would otherwise read past the buffer.
const WebGlRenderer::Texture* WebGlRenderer::textureFor(const Picture& picture) {
    if (Texture* t = textures_.find(picture, frame_)) return t;
    const Image& img = picture.image();
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4)
        return nullptr;
    bool opaque = true;
    // The ink box is half-open and starts inverted, so a picture without a visible texel leaves
    // inkX1 below inkX0.
    int inkX0 = img.width, inkY0 = img.height, inkX1 = 0, inkY1 = 0;
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* row = &img.rgba[static_cast<size_t>(y) * static_cast<size_t>(img.width) * 4];
        for (int x = 0; x < img.width; ++x) {
            const uint8_t a = row[static_cast<size_t>(x) * 4 + 3];
            if (a != 255) opaque = false;
            if (a == 0) continue;
            inkX0 = std::min(inkX0, x);
            inkX1 = std::max(inkX1, x + 1);
            inkY0 = std::min(inkY0, y);
            // Rows are visited in ascending order, so the latest one with ink is the largest and
            // no max is needed.
            inkY1 = y + 1;
        }
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Pictures of any size: no mipmaps and clamped edges are what WebGL 1 allows.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    Texture t(id);
    t.opaque = opaque;
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    if (inkX1 > inkX0) {
        // One texel of margin keeps the soft edge that linear filtering spreads around the ink.
        // For ink in columns 3 to 5 of a picture 10 wide, inkX1 is 6 and u runs from 0.2 to 0.7.
        t.u0 = std::max(0.0f, static_cast<float>(inkX0 - 1) / w);
        t.u1 = std::min(1.0f, static_cast<float>(inkX1 + 1) / w);
        t.v0 = std::max(0.0f, static_cast<float>(inkY0 - 1) / h);
        t.v1 = std::min(1.0f, static_cast<float>(inkY1 + 1) / h);
    } else {
        // An empty range tells drawQuads to skip the picture.
        t.u0 = t.u1 = t.v0 = t.v1 = 0;
    }
    return &textures_.store(picture, std::move(t), frame_);
}

void WebGlRenderer::flush(GLuint texture, bool additive) {
    if (indices_.empty()) return;
    // Additive quads leave the target's alpha alone. The usual blend gives a + 1 * (1 - a) = 1
    // over an opaque target, so a frame cleared to alpha 1 stays opaque.
    if (additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Bound here rather than when the batch starts, as textureFor may have bound another texture
    // while uploading. Name 0 stands for a solid batch.
    glBindTexture(GL_TEXTURE_2D, texture ? texture : white_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices_.size() * sizeof(uint16_t)), indices_.data(),
                 GL_STREAM_DRAW);
    // With a buffer bound, GL takes the pointer argument as a byte offset into it, so vbo_ must be
    // bound before these calls.
    auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(aPos_, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
    glVertexAttribPointer(aUv_, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
    glVertexAttribPointer(aColor_, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          at(offsetof(Vertex, r)));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, at(0));
    ++lastBatches_;
    vertices_.clear();
    indices_.clear();
}

void WebGlRenderer::drawQuads(const std::vector<DrawQuad>& quads,
                              const AffineTransform& worldToPixels) {
    if (!program_) return;
    ++frame_;
    lastQuads_ = 0;
    lastBatches_ = 0;
    glUseProgram(program_);
    glUniform2f(uViewport_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnableVertexAttribArray(aPos_);
    glEnableVertexAttribArray(aUv_);
    glEnableVertexAttribArray(aColor_);
    glEnable(GL_BLEND);
    GLuint batchTexture = 0;
    bool batchAdditive = false;
    // Coverage is tested against area_, which drawFrame narrows to the design area, so a
    // background need not reach under the black bars. A picture that yields no texture does not
    // count as opaque.
    const size_t first =
        firstUnhidden(quads, worldToPixels, static_cast<float>(area_.x),
                      static_cast<float>(area_.y), static_cast<float>(area_.x + area_.w),
                      static_cast<float>(area_.y + area_.h), [this](const Picture& p) {
                          const Texture* t = textureFor(p);
                          return t && t->opaque;
                      });
    for (size_t i = first; i < quads.size(); ++i) {
        const DrawQuad& q = quads[i];
        if (q.w <= 0 || q.h <= 0 || q.color.a <= 0) continue;
        GLuint tex = 0;
        const Texture* t = nullptr;
        if (q.picture) {
            t = textureFor(*q.picture);
            if (!t || t->u1 <= t->u0) continue; // no picture, or nothing but clear texels
            tex = t->id;
        }
        // Only consecutive quads are merged, which preserves their stacking: textures A, A, B, A
        // take three draw calls. A full batch holds 16383 quads, with 65531 as its highest index.
        if (!indices_.empty() && (tex != batchTexture || q.additive != batchAdditive ||
                                  vertices_.size() + 4 > kMaxBatchVertices))
            flush(batchTexture, batchAdditive);
        batchTexture = tex;
        batchAdditive = q.additive;

        AffineTransform m = worldToPixels * q.toWorld;
        uint8_t r = channel(q.color.r), g = channel(q.color.g), b = channel(q.color.b),
                a = channel(q.color.a);
        auto base = static_cast<uint16_t>(vertices_.size());
        // Only the part of the quad its picture's ink reaches: a software GL fills every
        // fragment it is given, clear ones too.
        const auto corners = t ? quadCorners(q, m, t->u0, t->v0, t->u1, t->v1) : quadCorners(q, m);
        for (const QuadCorner& c : corners)
            vertices_.push_back(Vertex{c.position.x, c.position.y, c.u, c.v, r, g, b, a});
        // Two triangles share the diagonal from corner 0 to 2; the third quad of a batch has base
        // 8 and adds 8, 9, 10, 8, 10, 11.
        for (int k : {0, 1, 2, 0, 2, 3})
            indices_.push_back(static_cast<uint16_t>(base + k));
        ++lastQuads_;
    }
    flush(batchTexture, batchAdditive);
    // Runs after the last flush, when no waiting batch refers to a texture by name any more.
    textures_.sweep(frame_);
}

void WebGlRenderer::drawFrame(Engine& engine) {
    glViewport(0, 0, width_, height_);
    // glClear obeys the scissor box, so it must be off for the bars outside the design area to
    // turn black.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!program_) return;

    Director& d = engine.director();
    PixelRect area = designArea(d, width_, height_);
    if (area.w <= 0 || area.h <= 0) return;
    area_ = area;
    // GL's scissor box counts rows from the bottom.
    glEnable(GL_SCISSOR_TEST);
    // In an output 600 high, an area at y 50 and 400 high starts 150 rows from the bottom.
    glScissor(area.x, height_ - area.y - area.h, area.w, area.h);

    list_.clear();
    if (Scene* scene = d.sceneToDraw()) collectDrawList(*scene, list_);
    float fade = d.fadeAlpha();
    if (fade > 0) {
        DrawQuad black;
        black.w = d.winSize().width;
        black.h = d.winSize().height;
        black.color = {0, 0, 0, fade};
        // Added last so that it blends over the whole scene.
        list_.push_back(black);
    }
    drawQuads(list_, worldToFrame(d));
    // Back to the whole output, so a direct drawQuads call is not judged against this frame's
    // design area.
    area_ = {0, 0, width_, height_};
    glDisable(GL_SCISSOR_TEST);
}

} // namespace eng::web
