#include "engine/sdl/PixmanRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

struct ImageFree {
    void operator()(pixman_image_t* i) const {
        if (i) pixman_image_unref(i);
    }
};
using ImagePtr = std::unique_ptr<pixman_image_t, ImageFree>;

// Upright quads covering at least this many pixels (the backgrounds, and a character's
// face, ears, hair and lips too) are drawn from a pre-scaled copy once they are seen twice
// at the same place and size, while the copies fit in this many screens of the window's
// pixels: busy scenes stack two to four screens of large pictures (a background, its
// foreground, a dimming backdrop, a book), and every one left out is scaled again in every
// frame. A window holds about a screen more than the copies (its own pixels), so the budget
// grows with the window's area.
constexpr int kScaledCopyMinPixels = 48 * 48;
constexpr size_t kScaledCopyBudgetScreens = 4;
// Copies are started in a frame while less than this many screens of them were made in it:
// a new scene's copies are made over a few frames rather than all in its first.
constexpr size_t kScaledCopyMadePerFrameScreens = 1;
constexpr size_t kScratchKeptPixels = 256 * 256;
// Time a held frame spends making textures for the scene it waits for.
constexpr double kHeldFrameWorkMs = 6;

uint16_t channel16(float v) {
    return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f));
}

ImagePtr solid(float r, float g, float b, float a) {
    pixman_color_t c{channel16(r * a), channel16(g * a), channel16(b * a), channel16(a)};
    return ImagePtr(pixman_image_create_solid_fill(&c));
}

pixman_f_transform toF(const AffineTransform& t) {
    pixman_f_transform f;
    f.m[0][0] = t.a;
    f.m[0][1] = t.c;
    f.m[0][2] = t.tx;
    f.m[1][0] = t.b;
    f.m[1][1] = t.d;
    f.m[1][2] = t.ty;
    f.m[2][0] = f.m[2][1] = 0;
    f.m[2][2] = 1;
    return f;
}

bool sameTransform(const pixman_transform_t& a, const pixman_transform_t& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A pure whole-pixel shift: drawn without a transform, as a copy.
bool wholeShift(const pixman_transform_t& t, int& dx, int& dy) {
    const auto& m = t.matrix;
    if (m[0][0] != pixman_fixed_1 || m[1][1] != pixman_fixed_1 || m[0][1] != 0 || m[1][0] != 0)
        return false;
    if (pixman_fixed_frac(m[0][2]) != 0 || pixman_fixed_frac(m[1][2]) != 0) return false;
    dx = pixman_fixed_to_int(m[0][2]);
    dy = pixman_fixed_to_int(m[1][2]);
    return true;
}

} // namespace

struct PixmanRenderer::Texture {
    ImagePtr image;
    int width = 0, height = 0;
    bool opaque = false;
    bool uniform = false; // every texel the same: drawn as a solid colour
    uint32_t texel = 0;   // the first texel, premultiplied ARGB
    // The texels that are not transparent lie in columns [inkX0, inkX1) and rows [inkY0,
    // inkY1) (top row first): pixels that sample none of them add nothing and are skipped.
    int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;
    // The pre-scaled copy and what it was made for: the pixel-to-texel transform and the
    // covered pixels.
    ImagePtr scaled;
    pixman_transform_t scaledFor{};
    PixelRect scaledRect;
    uint64_t scaledUsed = 0;
    // The last upright placement seen and when, to make a copy on its second sight in
    // frames running.
    pixman_transform_t lastFor{};
    PixelRect lastRect;
    uint64_t lastSeen = 0;
    uint64_t wanted = 0; // the last frame whose quads show the picture
};

void PixmanRenderer::TextureFree::operator()(Texture* t) const {
    delete t;
}

PixmanRenderer::PixmanRenderer() = default;

PixmanRenderer::~PixmanRenderer() {
    textures_.clear();
    if (target_) pixman_image_unref(target_);
}

bool PixmanRenderer::setTarget(uint32_t* pixels, int width, int height, int strideBytes) {
    if (target_) pixman_image_unref(target_);
    target_ = nullptr;
    width_ = height_ = 0;
    if (!pixels || width <= 0 || height <= 0) return false;
    target_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, pixels, strideBytes);
    if (!target_) {
        logf("PixmanRenderer: cannot draw into %dx%d pixels", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    clip_ = {0, 0, width_, height_};
    return true;
}

void PixmanRenderer::clear() {
    if (!target_) return;
    pixman_image_set_clip_region32(target_, nullptr);
    pixman_color_t black{0, 0, 0, 0xffff};
    pixman_box32_t all{0, 0, width_, height_};
    pixman_image_fill_boxes(PIXMAN_OP_SRC, target_, &black, 1, &all);
}

PixmanRenderer::Texture* PixmanRenderer::textureFor(const Picture& picture, uint64_t frame) {
    if (TexturePtr* t = textures_.find(picture, frame)) return t->get();
    const Image& img = picture.image();
    const int w = img.width, h = img.height;
    if (w <= 0 || h <= 0 || img.rgba.size() != static_cast<size_t>(w) * h * 4) return nullptr;
    const size_t n = static_cast<size_t>(w) * h;
    bool opaque = true;
    for (size_t i = 0; i < n && opaque; ++i)
        opaque = img.rgba[i * 4 + 3] == 255;
    ImagePtr image(
        pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w, h, nullptr, w * 4));
    if (!image) {
        logf("PixmanRenderer: cannot make a %dx%d texture for %s", w, h, picture.name().c_str());
        return nullptr;
    }
    uint32_t* px = pixman_image_get_data(image.get());
    // SDL premultiplies within one channel order: reorder first, then premultiply in place.
    if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4,
                          SDL_PIXELFORMAT_ARGB8888, px, w * 4) != 0 ||
        SDL_PremultiplyAlpha(w, h, SDL_PIXELFORMAT_ARGB8888, px, w * 4, SDL_PIXELFORMAT_ARGB8888,
                             px, w * 4) != 0) {
        logf("PixmanRenderer: cannot convert %s: %s", picture.name().c_str(), SDL_GetError());
        return nullptr;
    }
    auto* t = new Texture;
    t->inkX0 = w;
    t->inkY0 = h;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px + static_cast<size_t>(y) * static_cast<size_t>(w);
        int x0 = 0, x1 = w;
        while (x0 < w && (row[x0] >> 24) == 0)
            ++x0;
        if (x0 == w) continue;
        while ((row[x1 - 1] >> 24) == 0)
            --x1;
        t->inkX0 = std::min(t->inkX0, x0);
        t->inkX1 = std::max(t->inkX1, x1);
        t->inkY0 = std::min(t->inkY0, y);
        t->inkY1 = y + 1;
    }
    t->texel = px[0];
    t->uniform = std::all_of(px, px + n, [&](uint32_t v) { return v == px[0]; });
    t->image = std::move(image);
    t->width = w;
    t->height = h;
    t->opaque = opaque;
    return textures_.store(picture, TexturePtr(t), frame).get();
}

bool PixmanRenderer::cover(const DrawQuad& q, const AffineTransform& m, int& x0, int& y0, int& x1,
                           int& y1, bool& turned) const {
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
    turned = std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f;
    Rect b = m.applyToRect(Rect(0, 0, q.w, q.h));
    if (turned) {
        x0 = static_cast<int>(std::floor(b.minX()));
        x1 = static_cast<int>(std::ceil(b.maxX()));
        y0 = static_cast<int>(std::floor(b.minY()));
        y1 = static_cast<int>(std::ceil(b.maxY()));
    } else {
        // The pixels whose centres lie inside the quad.
        x0 = static_cast<int>(std::ceil(b.minX() - 0.5f));
        x1 = static_cast<int>(std::ceil(b.maxX() - 0.5f));
        y0 = static_cast<int>(std::ceil(b.minY() - 0.5f));
        y1 = static_cast<int>(std::ceil(b.maxY() - 0.5f));
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    return x1 > x0 && y1 > y0;
}

pixman_image_t* PixmanRenderer::scratchImage(int w, int h) {
    size_t n = static_cast<size_t>(w) * h;
    if (scratch_.size() < n) scratch_.resize(n);
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, scratch_.data(), w * 4);
}

// Where a quad lands: the target pixels it covers, how it is blended, and the transform
// from target pixels back to its local points.
struct PixmanRenderer::Placement {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    bool turned = false;
    pixman_op_t op = PIXMAN_OP_OVER;
    float alpha = 1;
    bool tinted = false;
    pixman_f_transform toLocal{};
};

// What a picture's quad is drawn from: the texture through its transform, a whole-pixel
// shift of it, or its pre-scaled copy; and where in it the covered pixels start.
struct PixmanRenderer::Source {
    pixman_image_t* image = nullptr;
    int x = 0, y = 0;
    bool transformed = false; // sampled through the transform (not a copy)
};

void PixmanRenderer::drawQuad(const DrawQuad& q, const AffineTransform& worldToPixels,
                              uint64_t frame) {
    AffineTransform m = worldToPixels * q.toWorld;
    Placement p;
    int x1, y1;
    if (!cover(q, m, p.x0, p.y0, x1, y1, p.turned)) return;
    p.w = x1 - p.x0;
    p.h = y1 - p.y0;
    p.op = q.additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    p.alpha = std::clamp(q.color.a, 0.0f, 1.0f);
    p.tinted = q.color.r < 1 || q.color.g < 1 || q.color.b < 1;

    pixman_f_transform toPixels = toF(m);
    if (!pixman_f_transform_invert(&p.toLocal, &toPixels)) return;

    if (!q.picture) {
        if (dryRun_) return;
        drawSolid(q, p);
        return;
    }

    Texture* t = textureFor(*q.picture, frame);
    if (!t) return;
    if (t->uniform && !p.turned) {
        if (dryRun_) return;
        fillUniform(*t, q, p);
        return;
    }
    // Frame pixels to texels: local point, then the picture's top row at local y = h.
    pixman_f_transform toTexels;
    const double sx = t->width / static_cast<double>(q.w),
                 sy = t->height / static_cast<double>(q.h);
    pixman_f_transform local = {
        {{sx, 0, 0}, {0, q.flipY ? sy : -sy, q.flipY ? 0 : double(t->height)}, {0, 0, 1}}};
    pixman_f_transform_multiply(&toTexels, &local, &p.toLocal);
    pixman_transform_t xf;
    if (!pixman_transform_from_pixman_f_transform(&xf, &toTexels)) return;
    if (!p.turned && !inkOnly(*t, toTexels, p)) return;

    const Source src = sourceFor(*t, p, xf, frame);
    if (dryRun_) return;
    composite(q, p, src);
}

void PixmanRenderer::drawSolid(const DrawQuad& q, const Placement& p) {
    ImagePtr colour = solid(q.color.r, q.color.g, q.color.b, p.alpha);
    if (!p.turned) {
        pixman_image_composite32(p.op, colour.get(), nullptr, target_, 0, 0, 0, 0, p.x0, p.y0, p.w,
                                 p.h);
        return;
    }
    // A turned solid quad: its shape is a one-pixel mask stretched over it.
    uint32_t one = 0xff;
    ImagePtr shape(pixman_image_create_bits(PIXMAN_a8, 1, 1, &one, 4));
    pixman_f_transform unit = p.toLocal;
    for (int c = 0; c < 3; ++c) {
        unit.m[0][c] /= q.w;
        unit.m[1][c] /= q.h;
    }
    pixman_transform_t xf;
    pixman_transform_from_pixman_f_transform(&xf, &unit);
    pixman_image_set_transform(shape.get(), &xf);
    pixman_image_set_filter(shape.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(p.op, colour.get(), shape.get(), target_, 0, 0, p.x0, p.y0, p.x0, p.y0,
                             p.w, p.h);
}

void PixmanRenderer::fillUniform(const Texture& t, const DrawQuad& q, const Placement& p) {
    // One colour all over (a dimming backdrop): a filled rectangle, whatever its scale.
    auto ch = [&](int shift) { return ((t.texel >> shift) & 0xff) / 255.0f; };
    float a = ch(24) * p.alpha;
    float un = ch(24) > 0 ? 1.0f / ch(24) : 0.0f;
    ImagePtr colour =
        solid(ch(16) * un * q.color.r, ch(8) * un * q.color.g, ch(0) * un * q.color.b, a);
    pixman_image_composite32(p.op, colour.get(), nullptr, target_, 0, 0, 0, 0, p.x0, p.y0, p.w,
                             p.h);
}

bool PixmanRenderer::inkOnly(const Texture& t, const pixman_f_transform& toTexels, Placement& p) {
    if (t.inkX0 >= t.inkX1 || t.inkY0 >= t.inkY1) return false; // transparent all over
    if (t.inkX0 == 0 && t.inkY0 == 0 && t.inkX1 == t.width && t.inkY1 == t.height) return true;
    // Upright: texel u = a x + b at pixel centre x + 0.5 (the same for rows). A pixel's
    // bilinear samples touch the ink when u lies within a texel of it; a pixel more is kept
    // on each side for rounding.
    auto span = [](double a, double b, int ink0, int ink1, int& lo, int& hi) {
        if (std::fabs(a) < 1e-12) return;
        double e0 = (ink0 - 1 - b) / a - 0.5, e1 = (ink1 + 1 - b) / a - 0.5;
        lo = std::max(lo, static_cast<int>(std::floor(std::min(e0, e1))) - 1);
        hi = std::min(hi, static_cast<int>(std::ceil(std::max(e0, e1))) + 2);
    };
    int x0 = p.x0, x1 = p.x0 + p.w, y0 = p.y0, y1 = p.y0 + p.h;
    span(toTexels.m[0][0], toTexels.m[0][2], t.inkX0, t.inkX1, x0, x1);
    span(toTexels.m[1][1], toTexels.m[1][2], t.inkY0, t.inkY1, y0, y1);
    if (x1 <= x0 || y1 <= y0) return false;
    p.x0 = x0;
    p.y0 = y0;
    p.w = x1 - x0;
    p.h = y1 - y0;
    return true;
}

PixmanRenderer::Source PixmanRenderer::sourceFor(Texture& tex, const Placement& p,
                                                 const pixman_transform_t& xf, uint64_t frame) {
    Texture* t = &tex;
    const bool turned = p.turned;
    const int x0 = p.x0, y0 = p.y0, w = p.w, h = p.h;
    pixman_image_t* src = t->image.get();
    int srcX = x0, srcY = y0;
    const PixelRect rect{x0, y0, w, h};
    auto same = [](const PixelRect& a, const PixelRect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    int dx = 0, dy = 0;
    bool transformed = false;
    const size_t screenBytes = static_cast<size_t>(width_) * height_ * 4;
    if (!turned && wholeShift(xf, dx, dy)) {
        pixman_image_set_transform(src, nullptr);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        srcX = x0 + dx;
        srcY = y0 + dy;
    } else if (!turned && w * h >= kScaledCopyMinPixels && t->scaled &&
               sameTransform(xf, t->scaledFor) && same(rect, t->scaledRect)) {
        src = t->scaled.get();
        srcX = srcY = 0;
        t->scaledUsed = frame;
        ++lastCopies_;
    } else if (!turned && w * h >= kScaledCopyMinPixels &&
               ((dryRun_ && !t->scaled) || (sameTransform(xf, t->lastFor) &&
                                            same(rect, t->lastRect) && frame - t->lastSeen <= 1)) &&
               copyBytes_ + static_cast<size_t>(w) * h * 4 <=
                   kScaledCopyBudgetScreens * screenBytes &&
               (dryRun_ || madeBytes_ < kScaledCopyMadePerFrameScreens * screenBytes)) {
        t->scaled.reset(pixman_image_create_bits(t->opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w,
                                                 h, nullptr, w * 4));
        if (t->scaled) {
            pixman_image_set_transform(src, &xf);
            pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
            pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, t->scaled.get(), x0, y0, 0, 0, 0,
                                     0, w, h);
            t->scaledFor = xf;
            t->scaledRect = rect;
            t->scaledUsed = frame;
            src = t->scaled.get();
            srcX = srcY = 0;
            copyBytes_ += static_cast<size_t>(w) * h * 4;
            madeBytes_ += static_cast<size_t>(w) * h * 4;
            ++lastCopies_;
            ++copiesMade_;
        }
    } else {
        if (!turned && !dryRun_) {
            t->lastFor = xf;
            t->lastRect = rect;
            t->lastSeen = frame;
        }
        transformed = true;
        pixman_image_set_transform(src, &xf);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // Upright quads cover whole pixels and clamp at the picture's edge; turned ones fade
        // out over their edge pixel.
        pixman_image_set_repeat(src, turned ? PIXMAN_REPEAT_NONE : PIXMAN_REPEAT_PAD);
    }
    if (src == t->scaled.get()) pixman_image_set_transform(src, nullptr);
    return {src, srcX, srcY, transformed};
}

void PixmanRenderer::composite(const DrawQuad& q, const Placement& p, const Source& s) {
    const pixman_op_t op = p.op;
    const int x0 = p.x0, y0 = p.y0, w = p.w, h = p.h;
    const float alpha = p.alpha;
    const bool tinted = p.tinted;
    pixman_image_t* src = s.image;
    const int srcX = s.x, srcY = s.y;
    if (tinted || (q.additive && s.transformed)) {
        // pixman scales fast only for "source" and "over": the picture is scaled (or tinted)
        // into scratch pixels first, which are then added or blended unscaled.
        ImagePtr scratch(scratchImage(w, h));
        if (!scratch) return;
        ImagePtr tint;
        if (tinted && !q.additive) {
            // Colour times texel, alpha kept; the opacity comes with the blend.
            tint = solid(q.color.r, q.color.g, q.color.b, 1);
            pixman_image_set_component_alpha(tint.get(), 1);
        }
        pixman_image_composite32(PIXMAN_OP_SRC, src, tint.get(), scratch.get(), srcX, srcY, 0, 0, 0,
                                 0, w, h);
        ImagePtr mask;
        if (q.additive && tinted) {
            // Light adds up channel by channel: colour times opacity is a per-channel mask.
            mask = solid(q.color.r, q.color.g, q.color.b, alpha);
            pixman_image_set_component_alpha(mask.get(), 1);
        } else if (alpha < 1) {
            mask = solid(0, 0, 0, alpha);
        }
        pixman_image_composite32(op, scratch.get(), mask.get(), target_, 0, 0, 0, 0, x0, y0, w, h);
        return;
    }
    ImagePtr opacity = alpha < 1 ? solid(0, 0, 0, alpha) : nullptr;
    pixman_image_composite32(op, src, opacity.get(), target_, srcX, srcY, 0, 0, x0, y0, w, h);
}

void PixmanRenderer::drawQuads(const std::vector<DrawQuad>& quads,
                               const AffineTransform& worldToPixels, uint64_t frame) {
    lastQuads_ = lastCopies_ = 0;
    if (!target_) return;
    keepCopiesShown(quads, frame);
    const size_t first = firstShown(quads, worldToPixels, frame);
    for (size_t i = first; i < quads.size(); ++i) {
        const DrawQuad& q = quads[i];
        if (q.w <= 0 || q.h <= 0 || q.color.a <= 0) continue;
        drawQuad(q, worldToPixels, frame);
        ++lastQuads_;
    }
    // A pre-scaled copy lives while its quad is drawn in every frame.
    textures_.forEach([frame](TexturePtr& t) {
        if (t->scaled && t->scaledUsed < frame) t->scaled.reset();
    });
    textures_.sweep(frame);
    // Scratch pixels for a quad larger than a particle are not kept between frames.
    if (scratch_.size() > kScratchKeptPixels) std::vector<uint32_t>().swap(scratch_);
}

void PixmanRenderer::keepCopiesShown(const std::vector<DrawQuad>& quads, uint64_t frame) {
    // Copies of pictures this frame does not show (the screen before) go before anything
    // new is made.
    for (const DrawQuad& q : quads)
        if (q.picture)
            if (TexturePtr* t = textures_.find(*q.picture, frame)) (*t)->wanted = frame;
    copyBytes_ = madeBytes_ = 0;
    textures_.forEach([this, frame](TexturePtr& t) {
        if (t->scaled && t->wanted != frame) t->scaled.reset();
        if (t->scaled) copyBytes_ += static_cast<size_t>(t->scaledRect.w) * t->scaledRect.h * 4;
    });
}

size_t PixmanRenderer::firstShown(const std::vector<DrawQuad>& quads,
                                  const AffineTransform& worldToPixels, uint64_t frame) {
    // Whatever lies under the last opaque quad that covers the whole drawing area is hidden.
    size_t first = 0;
    for (size_t i = quads.size(); i-- > 0;) {
        const DrawQuad& q = quads[i];
        if (!q.picture || q.additive || q.color.a < 1 || q.w <= 0 || q.h <= 0) continue;
        int x0, y0, x1, y1;
        bool turned = false;
        AffineTransform m = worldToPixels * q.toWorld;
        if (!cover(q, m, x0, y0, x1, y1, turned) || turned) continue;
        if (x0 > clip_.x || y0 > clip_.y || x1 < clip_.x + clip_.w || y1 < clip_.y + clip_.h)
            continue;
        Texture* t = textureFor(*q.picture, frame);
        if (t && t->opaque) {
            first = i;
            break;
        }
    }
    return first;
}

bool PixmanRenderer::prepareCopies(const AffineTransform& worldToPixels, uint64_t frame) {
    keepCopiesShown(list_, frame);
    const size_t first = firstShown(list_, worldToPixels, frame);
    const auto t0 = std::chrono::steady_clock::now();
    copiesMade_ = 0;
    dryRun_ = true;
    for (size_t i = first; i < list_.size(); ++i) {
        const DrawQuad& q = list_[i];
        if (q.w <= 0 || q.h <= 0 || q.color.a <= 0) continue;
        drawQuad(q, worldToPixels, frame);
        if (copiesMade_ > 0 &&
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count() >= kHeldFrameWorkMs)
            break;
    }
    dryRun_ = false;
    return copiesMade_ > 0;
}

bool PixmanRenderer::holdForScene(const Scene* scene, const AffineTransform& worldToPixels,
                                  uint64_t frame) {
    // The first frame has nothing to stand in for it: it is drawn at once.
    if (waitFrames_ <= 0 || !scene || !drawnOnce_ || shownScene_.lock().get() == scene) {
        if (scene) shownScene_ = scene->weak_from_this();
        drawnOnce_ = drawnOnce_ || scene;
        return false;
    }
    bool ready = heldFrames_ >= waitFrames_;
    if (!ready) {
        ready = true;
        const auto t0 = std::chrono::steady_clock::now();
        for (const DrawQuad& q : list_) {
            if (!q.picture) continue;
            if (q.picture->decodingAhead()) {
                ready = false;
            } else if (!textures_.find(*q.picture, frame)) {
                if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count() < kHeldFrameWorkMs)
                    textureFor(*q.picture, frame);
                else
                    ready = false;
            }
        }
        // Then the pre-scaled copies of its large pictures, so that the first frame that
        // shows it copies them rather than scaling.
        if (ready && prepareCopies(worldToPixels, frame)) ready = false;
    }
    if (!ready) {
        ++heldFrames_;
        return true;
    }
    heldFrames_ = 0;
    shownScene_ = scene->weak_from_this();
    return false;
}

void PixmanRenderer::drawFrame(Engine& engine) {
    lastHeld_ = false;
    if (!target_) return;
    Director& d = engine.director();
    list_.clear();
    if (Scene* scene = d.sceneToDraw()) collectDrawList(*scene, list_);
    PixelRect a = designArea(d, width_, height_);
    if (a.w > 0 && a.h > 0) {
        clip_ = a;
        const bool held = holdForScene(d.sceneToDraw(), worldToFrame(d), engine.frames());
        clip_ = {0, 0, width_, height_};
        if (held) {
            lastHeld_ = true;
            return;
        }
    }
    clear();
    if (a.w <= 0 || a.h <= 0) return;
    pixman_region32_t clip;
    pixman_region32_init_rect(&clip, a.x, a.y, static_cast<unsigned>(a.w),
                              static_cast<unsigned>(a.h));
    pixman_image_set_clip_region32(target_, &clip);
    pixman_region32_fini(&clip);
    clip_ = a;
    drawQuads(list_, worldToFrame(d), engine.frames());
    clip_ = {0, 0, width_, height_};
    float fade = d.fadeAlpha();
    if (fade > 0) {
        ImagePtr black = solid(0, 0, 0, fade);
        pixman_image_composite32(PIXMAN_OP_OVER, black.get(), nullptr, target_, 0, 0, 0, 0, a.x,
                                 a.y, a.w, a.h);
    }
    pixman_image_set_clip_region32(target_, nullptr);
}

SoftwareTarget::SoftwareTarget(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
    frame_.width = width_;
    frame_.height = height_;
    frame_.rgba.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    for (size_t i = 3; i < frame_.rgba.size(); i += 4)
        frame_.rgba[i] = 255; // opaque black words
    // pixman writes whole words; this code reads and writes the bytes only.
    drawer_.setTarget(reinterpret_cast<uint32_t*>(frame_.rgba.data()), width_, height_, width_ * 4);
}

bool SoftwareTarget::draw(Engine& engine) {
    if (!ok()) return false;
    drawer_.drawFrame(engine);
    return true;
}

void SoftwareTarget::readPixels(Image& out) const {
    out.width = width_;
    out.height = height_;
    out.rgba.resize(frame_.rgba.size());
    SDL_ConvertPixels(width_, height_, SDL_PIXELFORMAT_XRGB8888, frame_.rgba.data(), width_ * 4,
                      SDL_PIXELFORMAT_RGBA32, out.rgba.data(), width_ * 4);
}

const Image& SoftwareTarget::rgbaInPlace() {
    // x8r8g8b8 words in memory order are blue, green, red, unused.
    uint8_t* p = frame_.rgba.data();
    for (size_t i = 0, n = frame_.rgba.size(); i < n; i += 4) {
        std::swap(p[i], p[i + 2]);
        p[i + 3] = 255;
    }
    return frame_;
}

// The director's frame in whole pixels; false, with a log line, before it has a size.
static bool frameSizeOf(Engine& engine, int& w, int& h) {
    const Size frame = engine.director().frameSize();
    w = static_cast<int>(std::lround(frame.width));
    h = static_cast<int>(std::lround(frame.height));
    if (w > 0 && h > 0) return true;
    logf("screenshot: the director has no frame size yet");
    return false;
}

bool renderFrame(Engine& engine, Image& out) {
    int w = 0, h = 0;
    if (!frameSizeOf(engine, w, h)) return false;
    SoftwareTarget target(w, h);
    if (!target.draw(engine)) return false;
    target.readPixels(out);
    return true;
}

bool screenshot(Engine& engine, const std::string& pngPath) {
    int w = 0, h = 0;
    if (!frameSizeOf(engine, w, h)) return false;
    SoftwareTarget target(w, h);
    if (!target.draw(engine)) return false;
    std::string error;
    if (!writePng(pngPath, target.rgbaInPlace(), &error)) {
        logf("screenshot: cannot write %s: %s", pngPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace eng
