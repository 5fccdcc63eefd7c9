/*
 * Gathers neighbouring quads that share a texture and blend mode into vertices_ and indices_, and
 * flush() sends each such run out as one SDL_RenderGeometry call. Quads are taken strictly in list
 * order, because later ones must cover earlier ones. Pixels are uploaded by textureFor() on first
 * use and then found again in textures_ under the frame number. On a software renderer, upright
 * textured quads leave the batch and go through copyUpright(). drawFrame() wraps drawQuads() with
 * the clear, the clip rectangle and the fade.
 */
#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Clamps before scaling, so out-of-range colours cannot wrap around in the byte: 1.5 gives 255,
// and 0.5 gives 127.5, which rounds to 128.
uint8_t channel(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

// If the renderer's info cannot be read, software_ stays false and every quad takes the batched
// triangle path.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() = default;

// Returns null when the picture has no usable pixels or SDL cannot make the texture; drawQuads()
// then leaves that quad out. The cache owns the result, so callers must not destroy it.
SDL_Texture* SdlRenderer::textureFor(const Picture& picture, uint64_t frame) {
    if (Texture* t = textures_.find(picture, frame)) return t->get();
    const Image& img = picture.image();
    // SDL_UpdateTexture reads height rows of width * 4 bytes, so the buffer must match exactly: a
    // 3x2 picture needs 24 bytes. The cast keeps the product from overflowing int.
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4)
        return nullptr;
    Texture tex(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                  img.width, img.height));
    if (!tex) {
        logf("SdlRenderer: cannot make a %dx%d texture for %s: %s", img.width, img.height,
             picture.name().c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
    SDL_UpdateTexture(tex.get(), nullptr, img.rgba.data(), img.width * 4);
    return textures_.store(picture, std::move(tex), frame).get();
}

// Draws and empties the pending batch; an empty one costs nothing and is not counted. Callers must
// pass the texture and mode the batch was gathered with, not those of the next quad.
void SdlRenderer::flush(SDL_Texture* texture, bool additive) {
    if (indices_.empty()) return;
    SDL_BlendMode mode = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // SDL_RenderGeometry takes its blend mode from the texture, or from the renderer's draw mode
    // when there is none.
    if (texture)
        SDL_SetTextureBlendMode(texture, mode);
    else
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++lastBatches_;
    vertices_.clear();
    indices_.clear();
}

// Two opposite corners are enough here because the caller has ruled out rotation and skew.
// Mirroring shows as swapped corners: p0 (10, 90) and p2 (60, 20) give a rectangle at (10, 20) of
// 50 by 70 with no flip, while p0.x above p2.x adds a horizontal one.
void SdlRenderer::copyUpright(SDL_Texture* tex, const DrawQuad& q, const AffineTransform& m,
                              SDL_Color col) {
    Vec2 p0 = m.apply({0, 0}), p2 = m.apply({q.w, q.h});
    SDL_FRect dst{std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::fabs(p2.x - p0.x),
                  std::fabs(p2.y - p0.y)};
    int flip = SDL_FLIP_NONE;
    if (p0.x > p2.x) flip |= SDL_FLIP_HORIZONTAL;
    // The picture's top row belongs at local y = h, normally the smaller pixel y.
    if ((p2.y > p0.y) != q.flipY) flip |= SDL_FLIP_VERTICAL;
    SDL_SetTextureBlendMode(tex, q.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
    // The texture stays in the cache, so this quad's tint and opacity are taken off it again.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    ++lastBatches_;
}

void SdlRenderer::drawQuads(const std::vector<DrawQuad>& quads,
                            const AffineTransform& worldToPixels, uint64_t frame) {
    lastQuads_ = 0;
    lastBatches_ = 0;
    SDL_Texture* batchTexture = nullptr;
    bool batchAdditive = false;
    for (const DrawQuad& q : quads) {
        if (q.w <= 0 || q.h <= 0 || q.color.a <= 0) continue;
        SDL_Texture* tex = nullptr;
        if (q.picture) {
            tex = textureFor(*q.picture, frame);
            if (!tex) continue;
        }
        // Must run before batchTexture and batchAdditive are overwritten, since the pending
        // triangles belong to the old pair.
        if (!indices_.empty() && (tex != batchTexture || q.additive != batchAdditive))
            flush(batchTexture, batchAdditive);
        batchTexture = tex;
        batchAdditive = q.additive;

        AffineTransform m = worldToPixels * q.toWorld;
        SDL_Color col{channel(q.color.r), channel(q.color.g), channel(q.color.b),
                      channel(q.color.a)};
        bool turned = std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f;
        if (software_ && tex && !turned) {
            // The software renderer's triangle blitter reads past the texture when a
            // picture is drawn at its own size; upright quads go through its copy
            // instead, which is also faster.
            flush(batchTexture, batchAdditive);
            // Earlier turned quads with this same texture may still have been waiting; the flush
            // just before puts them on the target first, which keeps the drawing order.
            copyUpright(tex, q, m, col);
            ++lastQuads_;
            continue;
        }
        int base = static_cast<int>(vertices_.size());
        for (const QuadCorner& c : quadCorners(q, m))
            vertices_.push_back(SDL_Vertex{{c.position.x, c.position.y}, col, {c.u, c.v}});
        if (software_ && turned) {
            // The software renderer redraws two triangles that share an edge as a rotated
            // rectangle copy and gets turned quads wrong; triangles that share no vertex
            // are drawn as triangles.
            for (int k : {0, 1, 2})
                vertices_.push_back(vertices_[base + k]);
            // With base 0, the corners are 0 to 3 and the copies of 0, 1 and 2 are 4 to 6, so the
            // triangles are 0-2-3 and 4-5-6: seven vertices instead of four.
            for (int k : {0, 2, 3})
                indices_.push_back(base + k);
            for (int k : {4, 5, 6})
                indices_.push_back(base + k);
        } else {
            for (int k : {0, 1, 2, 0, 2, 3})
                indices_.push_back(base + k);
        }
        ++lastQuads_;
    }
    flush(batchTexture, batchAdditive);
    // Comes after the last flush, so no texture can be freed while a batch still refers to it.
    textures_.sweep(frame);
}

void SdlRenderer::drawFrame(Engine& engine) {
    Director& d = engine.director();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);

    PixelRect a = designArea(d, outW, outH);
    SDL_Rect area{a.x, a.y, a.w, a.h};
    // With no area to draw in, the frame is just the black clear.
    if (area.w <= 0 || area.h <= 0) return;
    SDL_RenderSetClipRect(renderer_, &area);
    list_.clear();
    // Without a scene the list stays empty, but drawQuads() still runs to reset the counters and
    // sweep the cache.
    if (Scene* scene = d.sceneToDraw()) collectDrawList(*scene, list_);
    drawQuads(list_, worldToFrame(d), engine.frames());

    float fade = d.fadeAlpha();
    // The fade is painted after the quads and under the same clip, so it darkens the design area
    // only. It is not included in the quad and batch counts.
    if (fade > 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, channel(fade));
        SDL_RenderFillRect(renderer_, &area);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

} // namespace eng
