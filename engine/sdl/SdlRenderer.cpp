#include "engine/sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Frames an unused picture's texture is kept before it is freed again.
constexpr uint64_t kKeepUnusedFrames = 600;

uint8_t channel(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The design area in frame pixels, clamped to the output.
SDL_Rect designRect(const Director& d, int outW, int outH) {
    float s = d.viewScale();
    Vec2 off = d.viewOffset();
    Size win = d.winSize();
    int x0 = std::clamp(static_cast<int>(std::lround(off.x)), 0, outW);
    int y0 = std::clamp(static_cast<int>(std::lround(off.y)), 0, outH);
    int x1 = std::clamp(static_cast<int>(std::lround(off.x + win.width * s)), 0, outW);
    int y1 = std::clamp(static_cast<int>(std::lround(off.y + win.height * s)), 0, outH);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    dropTextures();
}

void SdlRenderer::dropTextures() {
    for (auto& [pic, e] : textures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    textures_.clear();
}

AffineTransform SdlRenderer::worldToFrame(const Director& director) {
    float s = director.viewScale();
    Vec2 off = director.viewOffset();
    float h = director.winSize().height;
    return {s, 0, 0, -s, off.x, h * s + off.y};
}

SDL_Texture* SdlRenderer::textureFor(const Picture* picture) {
    auto [it, fresh] = textures_.try_emplace(picture->id());
    Entry& e = it->second;
    e.lastUsed = frame_;
    if (fresh) {
        e.owner = picture->weak_from_this();
        e.owned = !e.owner.expired();
    }
    if (!fresh && e.version == picture->version()) return e.texture;
    // Pictures whose pixels change (render textures) are in memory; their textures never
    // outlive a frame that does not draw them.
    if (picture->version() > 1 || picture->name().starts_with("(")) e.inMemory = true;
    e.version = picture->version();
    const Image& img = picture->image();
    if (img.width <= 0 || img.height <= 0 ||
        img.rgba.size() != static_cast<size_t>(img.width) * img.height * 4) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
        return nullptr;
    }
    if (e.texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(e.texture, nullptr, nullptr, &w, &h);
        if (w != img.width || h != img.height) {
            SDL_DestroyTexture(e.texture);
            e.texture = nullptr;
        }
    }
    if (!e.texture) {
        e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      img.width, img.height);
        if (!e.texture) {
            logf("SdlRenderer: cannot make a %dx%d texture for %s: %s", img.width, img.height,
                 picture->name().c_str(), SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(e.texture, nullptr, img.rgba.data(), img.width * 4);
    // The texture is a copy; a file picture's own pixels can go.
    picture->releasePixels();
    return e.texture;
}

void SdlRenderer::flush(SDL_Texture* texture, bool additive) {
    if (indices_.empty()) return;
    SDL_BlendMode mode = additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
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
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    ++lastBatches_;
}

void SdlRenderer::drawQuads(const std::vector<DrawQuad>& quads,
                            const AffineTransform& worldToPixels) {
    ++frame_;
    lastQuads_ = 0;
    lastBatches_ = 0;
    SDL_Texture* batchTexture = nullptr;
    bool batchAdditive = false;
    for (const DrawQuad& q : quads) {
        if (q.w <= 0 || q.h <= 0 || q.color.a <= 0) continue;
        SDL_Texture* tex = nullptr;
        if (q.picture) {
            tex = textureFor(q.picture);
            if (!tex) continue;
        }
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
            copyUpright(tex, q, m, col);
            ++lastQuads_;
            continue;
        }
        // Local corners bottom-left, bottom-right, top-right, top-left; the picture's top
        // row is at local y = h unless the quad is flipped vertically.
        const Vec2 corners[4] = {{0, 0}, {q.w, 0}, {q.w, q.h}, {0, q.h}};
        const float us[4] = {0, 1, 1, 0};
        const float vs[4] = {1, 1, 0, 0};
        int base = static_cast<int>(vertices_.size());
        for (int i = 0; i < 4; ++i) {
            Vec2 p = m.apply(corners[i]);
            float v = q.flipY ? 1.0f - vs[i] : vs[i];
            vertices_.push_back(SDL_Vertex{{p.x, p.y}, col, {us[i], v}});
        }
        if (software_ && turned) {
            // The software renderer redraws two triangles that share an edge as a rotated
            // rectangle copy and gets turned quads wrong; triangles that share no vertex
            // are drawn as triangles.
            for (int k : {0, 1, 2})
                vertices_.push_back(vertices_[base + k]);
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
    sweep();
}

void SdlRenderer::sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        const Entry& e = it->second;
        bool stale = (e.owned && e.owner.expired()) ||
                     (e.inMemory ? e.lastUsed < frame_ : e.lastUsed + kKeepUnusedFrames < frame_);
        if (stale) {
            if (e.texture) SDL_DestroyTexture(e.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::drawFrame(Engine& engine) {
    Director& d = engine.director();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);

    SDL_Rect area = designRect(d, outW, outH);
    if (area.w <= 0 || area.h <= 0) return;
    SDL_RenderSetClipRect(renderer_, &area);
    list_.clear();
    if (Scene* scene = d.sceneToDraw()) collectDrawList(*scene, list_);
    drawQuads(list_, worldToFrame(d));

    float fade = d.fadeAlpha();
    if (fade > 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, channel(fade));
        SDL_RenderFillRect(renderer_, &area);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

SoftwareTarget::SoftwareTarget(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        logf("SoftwareTarget: cannot make a %dx%d surface: %s", width_, height_, SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        logf("SoftwareTarget: cannot make a software renderer: %s", SDL_GetError());
        return;
    }
    drawer_ = std::make_unique<SdlRenderer>(renderer_);
}

SoftwareTarget::~SoftwareTarget() {
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool SoftwareTarget::draw(Engine& engine) {
    if (!drawer_) return false;
    drawer_->drawFrame(engine);
    SDL_RenderPresent(renderer_);
    return true;
}

void SoftwareTarget::readPixels(Image& out) const {
    out.width = surface_ ? width_ : 0;
    out.height = surface_ ? height_ : 0;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    if (!surface_) return;
    SDL_LockSurface(surface_);
    const auto* src = static_cast<const uint8_t*>(surface_->pixels);
    for (int y = 0; y < height_; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * width_ * 4], src + y * surface_->pitch,
                    static_cast<size_t>(width_) * 4);
    SDL_UnlockSurface(surface_);
}

bool renderFrame(Engine& engine, Image& out) {
    Size frame = engine.director().frameSize();
    int w = static_cast<int>(std::lround(frame.width));
    int h = static_cast<int>(std::lround(frame.height));
    if (w <= 0 || h <= 0) {
        logf("screenshot: the director has no frame size yet");
        return false;
    }
    SoftwareTarget target(w, h);
    if (!target.draw(engine)) return false;
    target.readPixels(out);
    return true;
}

bool screenshot(Engine& engine, const std::string& pngPath) {
    Image img;
    if (!renderFrame(engine, img)) return false;
    std::string error;
    if (!writePng(pngPath, img, &error)) {
        logf("screenshot: cannot write %s: %s", pngPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace eng
