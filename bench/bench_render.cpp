// The busiest frame of a whole visit, drawn by every candidate renderer, in one run.
//
// The visit scripts are played on the virtual clock and every frame's draw list is
// measured; the frame that blends the most pixels is the busiest. Each script is then
// replayed up to that frame (drawing the frames before it, so textures are warm) and
// timed there, at 1024x768 and at 2048x1536 (same design space, twice the pixels):
//   update + pixman    the engine's update of that frame plus the engine's renderer
//   pixman             the engine's renderer alone on the frozen frame
//   SDL soft native    SDL's software renderer, native ARGB8888 textures and target,
//                      upright quads from copies pre-scaled to their pixel size
//   SDL OpenGL         the engine's SDL_Renderer backend on SDL's OpenGL renderer (Mesa's
//                      llvmpipe on a machine without a GPU); needs a display
//   naive SDL          bench_naive_sdl: a separate program with no engine code, the same
//                      quads as SDL_RenderCopyEx calls with RGBA textures
//   blend SSE2         references, not floors: the same number of blended pixels through a
//   blend AVX2         plain loop, four pixels a step (SSE2, the x86-64 baseline) and eight
//                      (AVX2, where the processor has it)
//   one-frame write    the frame's pixels written once (a copy of a frame): what no
//                      renderer can beat
// The busiest frame is measured twice: the one that blends the most pixels and the one with
// the most quads. Figures are per frame in milliseconds (p50 / p99), with each one's p50
// against the SSE2 blend's and against the one-frame write's.
//
//   bench_render [--reps N] [--naive PATH] [--sizes WxH,...] [--growth] SCRIPT...
//   --growth: the engine's renderer alone on both frames at eight screen sizes, in ns per
//   window pixel against 1024x768's.

#include "VisitScripts.h"

#include "app/ScreenFlow.h"
#include "engine/Draw.h"
#include "engine/Renderer.h"
#include "engine/sdl/PixmanRenderer.h"
#include "engine/sdl/SdlRenderer.h"
#include "tools/runner/lib/Runner.h"

#include <SDL.h>
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so a change of system time cannot spoil an interval.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

using bench::headless;
using bench::Script;
using bench::Stats;
using bench::stats;

bool loadScript(const std::string& file, Script& out) {
    return bench::loadScript(file, out, "bench_render");
}

// Pixels a frame's quads cover (clipped to the frame), and those of scaled quads.
struct Load {
    // Overlapping quads are counted once for each quad, so the sum can be several times the
    // frame's own pixel count. Clipped quads give fractions, hence double.
    double pixels = 0, scaled = 0;
    size_t quads = 0;
};

// The determinant of the transform gives a quad's exact area in pixels, turned or not. That area
// is then cut by the share of the bounding box that lies inside the frame, which is exact for
// upright quads and an estimate for turned ones. An unscaled 200x100 quad starting at x = -50 has
// 150 of 200 columns visible, so it counts 20000 * 15000 / 20000 = 15000 pixels.
Load measure(const std::vector<eng::DrawQuad>& quads, const eng::AffineTransform& toPx, int w,
             int h) {
    Load l;
    for (const eng::DrawQuad& q : quads) {
        eng::AffineTransform m = toPx * q.toWorld;
        eng::Rect b = m.applyToRect(eng::Rect(0, 0, q.w, q.h));
        double bw = b.maxX() - b.minX(), bh = b.maxY() - b.minY();
        // Besides skipping empty quads, this keeps the division by bw * bh below from dividing by
        // zero.
        if (bw <= 0 || bh <= 0) continue;
        double cw = std::min<double>(b.maxX(), w) - std::max<double>(b.minX(), 0);
        double ch = std::min<double>(b.maxY(), h) - std::max<double>(b.minY(), 0);
        if (cw <= 0 || ch <= 0) continue;
        double area = std::fabs(m.a * m.d - m.b * m.c) * q.w * q.h * (cw * ch) / (bw * bh);
        l.pixels += area;
        ++l.quads;
        if (q.picture) {
            // A quad without a picture has no texel count to compare with, so it adds to pixels
            // and quads but not to scaled.
            double texels = static_cast<double>(q.picture->width()) * q.picture->height();
            if (std::fabs(area - texels) > 0.01 * texels) l.scaled += area;
        }
    }
    return l;
}

struct Busiest {
    // The script is an index into the loaded list, and the frame counts hook calls from 1. A frame
    // of -1 means that nothing was drawn, which main checks before it measures.
    size_t script = 0;
    long frame = -1;
    double time = 0;
    std::string screen;
    Load load;
};

// The frame that blends the most pixels, and the one with the most quads.
std::pair<Busiest, Busiest> scan(const std::vector<Script>& scripts) {
    // The comparisons below are strict, so the first of several equal frames wins and a visit
    // without visible quads leaves both frames at -1.
    Busiest best, most;
    for (size_t i = 0; i < scripts.size(); ++i) {
        HeadlessGame g(headless(scripts[i].options, 1024, 768));
        long frame = 0;
        std::vector<eng::DrawQuad> quads;
        Load mine;
        size_t mostQuads = 0;
        // The frame number found here is used by measureSize to stop at the same frame of a
        // replay. Both hooks must therefore count in the same way, one step per call and before
        // anything else can return.
        g.setFrameHook([&] {
            ++frame;
            // Cleared even when there is no scene to draw, so that such a frame measures as empty
            // and does not repeat the quads of the frame before.
            quads.clear();
            if (eng::Scene* s = g.director().sceneToDraw()) eng::collectDrawList(*s, quads);
            Load l = measure(quads, eng::worldToFrame(g.director()), 1024, 768);
            if (l.pixels > mine.pixels) mine = l;
            mostQuads = std::max(mostQuads, l.quads);
            if (l.pixels > best.load.pixels)
                best = {i, frame, g.engine().time(), g.screenName(), l};
            if (l.quads > most.load.quads) most = {i, frame, g.engine().time(), g.screenName(), l};
        });
        std::ostringstream err;
        runCommands(g, scripts[i].commands, err);
        // The hook refers to locals that are destroyed before the game is, so it is taken off
        // first.
        g.setFrameHook({});
        std::printf(
            "  scanned %-28s %6ld frames; busiest %.2f M pixels in %zu quads; most quads %zu\n",
            scripts[i].file.c_str(), frame, mine.pixels / 1e6, mine.quads, mostQuads);
    }
    return {best, most};
}

// --- SDL's software renderer fed native textures and pre-scaled copies ------------------

class SdlSoftNative {
  public:
    // The renderer draws straight into the surface's memory, so no window or display is needed. If
    // either step fails renderer_ stays null, and ok() reports that.
    SdlSoftNative(int w, int h) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    }
    // Textures belong to the renderer and the renderer writes to the surface, so they are released
    // in that order.
    ~SdlSoftNative() {
        for (auto& [k, t] : textures_)
            SDL_DestroyTexture(t);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return renderer_ != nullptr; }

    void draw(const std::vector<eng::DrawQuad>& quads, const eng::AffineTransform& toPx) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        for (const eng::DrawQuad& q : quads) {
            // Quads without a picture are left out here and in dumpQuads, though measure counts
            // them.
            if (!q.picture || q.w <= 0 || q.h <= 0) continue;
            eng::AffineTransform m = toPx * q.toWorld;
            SDL_BlendMode mode = q.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            SDL_Color c = colour(q);
            // With no off-diagonal terms the quad is upright, possibly mirrored, and can be a
            // plain rectangle copy. A half turn passes this test too and comes out as a flip in
            // both directions.
            bool turned = std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f;
            if (!turned) {
                // Two opposite corners are enough for an upright quad: their minimum and distance
                // give the rectangle, and their order shows whether it is mirrored. Position and
                // size are rounded separately, so a span from 10.4 to 20.6 becomes x = 10 with
                // width 10.
                eng::Vec2 p0 = m.apply({0, 0}), p2 = m.apply({q.w, q.h});
                SDL_Rect dst{static_cast<int>(std::lround(std::min(p0.x, p2.x))),
                             static_cast<int>(std::lround(std::min(p0.y, p2.y))),
                             static_cast<int>(std::lround(std::fabs(p2.x - p0.x))),
                             static_cast<int>(std::lround(std::fabs(p2.y - p0.y)))};
                if (dst.w <= 0 || dst.h <= 0) continue;
                // The copy has exactly the destination's size, so SDL does no scaling while the
                // frame is being timed.
                SDL_Texture* t = texture(*q.picture, dst.w, dst.h);
                if (!t) continue;
                // World y points up and pixel y down, so a plain quad has p2.y above p0.y on the
                // screen, for example 200 against 300. The comparison is then false, and the
                // picture is flipped only if flipY is set. A quad mirrored in y and marked flipY
                // cancels out.
                int flip = (p0.x > p2.x ? SDL_FLIP_HORIZONTAL : 0) |
                           ((p2.y > p0.y) != q.flipY ? SDL_FLIP_VERTICAL : 0);
                // Blend mode and colour stay with the texture, and several quads may share one
                // from the cache, so they are set again before each copy.
                SDL_SetTextureBlendMode(t, mode);
                SDL_SetTextureColorMod(t, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(t, c.a);
                SDL_RenderCopyEx(renderer_, t, nullptr, &dst, 0, nullptr,
                                 static_cast<SDL_RendererFlip>(flip));
                continue;
            }
            // Turned quads take the picture at its own size, and the triangles do the scaling
            // through their texture coordinates.
            SDL_Texture* t = texture(*q.picture, 0, 0);
            if (!t) continue;
            SDL_SetTextureBlendMode(t, mode);
            // Two triangles that share no vertex (SDL's software renderer mistakes a shared
            // edge for a rotated copy).
            const eng::Vec2 corners[4] = {{0, 0}, {q.w, 0}, {q.w, q.h}, {0, q.h}};
            // Image rows start at the top while the quad's local y grows upwards, so v is 1 at the
            // corners where y is 0.
            const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
            SDL_Vertex v[6];
            int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; ++k) {
                int i = order[k];
                eng::Vec2 p = m.apply(corners[i]);
                v[k] = SDL_Vertex{{p.x, p.y}, c, {us[i], q.flipY ? 1 - vs[i] : vs[i]}};
            }
            SDL_RenderGeometry(renderer_, t, v, 6, nullptr, 0);
        }
        // Presenting makes SDL carry out draws it may still hold in its queue, so the caller's
        // timer covers them.
        SDL_RenderPresent(renderer_);
    }

  private:
    // Clamping comes first because a value outside 0 to 1 would wrap round in the 8-bit result. A
    // channel of 0.5 becomes 127.5 and rounds to 128.
    static SDL_Color colour(const eng::DrawQuad& q) {
        auto ch = [](float v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        };
        return {ch(q.color.r), ch(q.color.g), ch(q.color.b), ch(q.color.a)};
    }
    // The picture as an ARGB8888 texture, pre-scaled to w x h (0: its own size).
    SDL_Texture* texture(const eng::Picture& pic, int w, int h) {
        const eng::Image& img = pic.image();
        // A request for 0 and one for the picture's exact size end up with the same numbers, so
        // both find the same cached texture.
        if (w == 0 || (w == img.width && h == img.height)) w = img.width, h = img.height;
        std::string key =
            std::to_string(pic.id()) + ":" + std::to_string(w) + "x" + std::to_string(h);
        auto it = textures_.find(key);
        // A failed conversion is stored as null and found again here, so it is not retried for
        // each quad. Callers skip a null texture.
        if (it != textures_.end()) return it->second;
        // This surface borrows the image's pixels and does not copy them. The cast is there
        // because SDL takes a non-const pointer, and the surface is only read from.
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint8_t*>(img.rgba.data()), img.width, img.height, 32, img.width * 4,
            SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* native =
            src ? SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        // Without scaling both names refer to one surface, which is why the cleanup below compares
        // them before freeing.
        SDL_Surface* scaled = native;
        if (native && (w != img.width || h != img.height)) {
            scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
            // The stretch needs both surfaces in the same 32-bit format, so it has to follow the
            // conversion to ARGB8888.
            SDL_SoftStretchLinear(native, nullptr, scaled, nullptr);
        }
        SDL_Texture* t = scaled ? SDL_CreateTextureFromSurface(renderer_, scaled) : nullptr;
        if (scaled && scaled != native) SDL_FreeSurface(scaled);
        if (native) SDL_FreeSurface(native);
        if (src) SDL_FreeSurface(src);
        // The cache owns the texture from here on, and the destructor releases it.
        textures_[key] = t;
        return t;
    }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<std::string, SDL_Texture*> textures_;
};

// --- SDL's OpenGL renderer --------------------------------------------------------------

class SdlOpenGl {
  public:
    // Setup stops at the first step that fails and keeps the reason in why_. The drawer is made
    // last, so ok() being true means that all steps succeeded, and the destructor releases
    // whatever had been made by then.
    SdlOpenGl(int w, int h) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why_ = SDL_GetError();
            return;
        }
        // SDL counts how often a subsystem is started, so the destructor may stop it only if this
        // start succeeded.
        video_ = true;
        // The window exists just to give the renderer a context. Drawing goes to a texture of w x
        // h, so the window can stay small and hidden.
        window_ = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            why_ = SDL_GetError();
            return;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo info{};
        // A software renderer is turned down, since its figures would appear under the OpenGL
        // heading.
        if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 ||
            (info.flags & SDL_RENDERER_SOFTWARE)) {
            why_ = renderer_ ? "no accelerated renderer" : SDL_GetError();
            return;
        }
        name_ = info.name;
        target_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        // The target stays set for the object's whole life, so what the drawer draws lands in this
        // texture at the measured size.
        if (!target_ || SDL_SetRenderTarget(renderer_, target_) != 0) {
            why_ = SDL_GetError();
            return;
        }
        drawer_ = std::make_unique<eng::SdlRenderer>(renderer_);
    }
    ~SdlOpenGl() {
        // The drawer was built on the renderer, so it goes first. The rest follows in the reverse
        // order of creation.
        drawer_.reset();
        if (target_) SDL_DestroyTexture(target_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return drawer_ != nullptr; }
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }
    void draw(eng::Engine& e) {
        drawer_->drawFrame(e);
        // Reading one pixel waits for the frame to be finished.
        uint32_t px = 0;
        SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &px, 4);
    }

  private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<eng::SdlRenderer> drawer_;
    std::string why_, name_;
};

// --- The references: blending as many pixels with a plain loop, writing a frame once -----

// Premultiplied "over", d = s + d * (255 - sa) / 255 per channel, four pixels a step with
// SSE2 (the x86-64 baseline).
__attribute__((noinline)) void blendRow(uint32_t* __restrict d, const uint32_t* __restrict s,
                                        int n) {
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255),
                  k128 = _mm_set1_epi16(128);
    auto half = [&](__m128i s16, __m128i d16) {
        // The value 0xff picks the fourth 16-bit lane of each pixel, its alpha, and spreads it
        // over all four channels.
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(k255, a)), k128);
        // Together with the 128 added above, this divides by 255 with rounding and without a
        // division. For d = 100 and alpha 128, 100 * 127 + 128 = 12828; adding 12828 >> 8 = 50
        // gives 12878, and 12878 >> 8 is 50, the rounded value of 49.8. The largest intermediate
        // is 65407, so 16 unsigned bits are enough.
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        return _mm_add_epi16(s16, t);
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        // Interleaving with zero widens the bytes to 16 bits, two pixels in each half. Packing
        // later narrows them again and limits the sums to 255.
        __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
    // The last one to three pixels use the same arithmetic. Nothing limits the sum here, so no
    // colour channel of the source may exceed its alpha; otherwise a carry would run into the next
    // channel.
    for (; i < n; ++i) {
        uint32_t ia = 255u - (s[i] >> 24), out = 0;
        for (int c = 0; c < 32; c += 8) {
            uint32_t t = ((d[i] >> c) & 0xff) * ia + 128;
            out |= (((s[i] >> c) & 0xff) + ((t + (t >> 8)) >> 8)) << c;
        }
        d[i] = out;
    }
}

// The same blend eight pixels a step.
__attribute__((noinline, target("avx2"))) void blendRowAvx2(uint32_t* __restrict d,
                                                            const uint32_t* __restrict s, int n) {
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255),
                  k128 = _mm256_set1_epi16(128);
    // The lambda is a function of its own and does not take over the target attribute of the one
    // around it, so it has to repeat it to use AVX2 intrinsics.
    auto half = [&](__m256i s16, __m256i d16) __attribute__((target("avx2"))) {
        __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xff), 0xff);
        __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d16, _mm256_sub_epi16(k255, a)), k128);
        t = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
        return _mm256_add_epi16(s16, t);
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // AVX2 interleaves and packs within each 128-bit half, not across the whole register.
        // Since both steps do so, the pixels return to their original order without a permute.
        __m256i lo = half(_mm256_unpacklo_epi8(sv, zero), _mm256_unpacklo_epi8(dv, zero));
        __m256i hi = half(_mm256_unpackhi_epi8(sv, zero), _mm256_unpackhi_epi8(dv, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    // Up to seven pixels are left, and the SSE2 version finishes them.
    if (i < n) blendRow(d + i, s + i, n - i);
}

// Asked at run time, because blendRowAvx2 is compiled in whatever the processor and would stop
// with an illegal instruction where AVX2 is missing.
bool haveAvx2() {
    return __builtin_cpu_supports("avx2");
}

// Blends the given number of pixels row by row, starting again at the top when the frame is used
// up. At 1024x768, 2,000,000 pixels are 1953 full rows and one of 128 pixels, so the frame is gone
// over about two and a half times. Both buffers must have the same size and hold at least one row
// of w.
double floorFrame(std::vector<uint32_t>& dst, const std::vector<uint32_t>& src, int w,
                  double pixels, bool avx2 = false) {
    auto t0 = Clock::now();
    long left = std::lround(pixels);
    size_t rows = dst.size() / static_cast<size_t>(w), row = 0;
    while (left > 0) {
        int n = static_cast<int>(std::min<long>(left, w));
        if (avx2)
            blendRowAvx2(&dst[row * w], &src[row * w], n);
        else
            blendRow(&dst[row * w], &src[row * w], n);
        left -= n;
        row = (row + 1) % rows;
    }
    return msSince(t0);
}

// One frame's pixels written once, as a copy.
double writeFrame(std::vector<uint32_t>& dst, const std::vector<uint32_t>& src) {
    auto t0 = Clock::now();
    std::memcpy(dst.data(), src.data(), dst.size() * sizeof(uint32_t));
    // Nothing reads the copy afterwards. This empty statement tells the compiler that the memory
    // may be read, so that it cannot drop the memcpy.
    asm volatile("" : : "r"(dst.data()) : "memory");
    return msSince(t0);
}

// --- The naive program's input ----------------------------------------------------------

bool makeDirs(const std::string& dir) {
    // A directory left by an earlier run counts as success. Just the last part of the path is
    // created, so its parent must exist.
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

// Writes the quads as the naive program reads them: one picture per raw RGBA file, one line
// per quad (picture, additive, colour, centre, size, angle, flips).
bool dumpQuads(const std::string& dir, const std::vector<eng::DrawQuad>& quads,
               const eng::AffineTransform& toPx) {
    if (!makeDirs(dir)) return false;
    std::map<uint64_t, int> index;
    std::ofstream list(dir + "/quads.txt");
    for (const eng::DrawQuad& q : quads) {
        if (!q.picture) continue;
        // Pictures are numbered from 0 in order of first use, and one that is drawn several times
        // gets a single file. In the quad list this number names the file.
        auto [it, fresh] = index.try_emplace(q.picture->id(), static_cast<int>(index.size()));
        if (fresh) {
            const eng::Image& img = q.picture->image();
            std::ofstream f(dir + "/pic" + std::to_string(it->second) + ".rgba", std::ios::binary);
            // Each file starts with width and height as two 32-bit integers in the machine's byte
            // order, followed by the pixels.
            int32_t hdr[2] = {img.width, img.height};
            f.write(reinterpret_cast<const char*>(hdr), sizeof hdr);
            f.write(reinterpret_cast<const char*>(img.rgba.data()),
                    static_cast<std::streamsize>(img.rgba.size()));
        }
        eng::AffineTransform m = toPx * q.toWorld;
        eng::Vec2 c = m.apply({q.w / 2, q.h / 2});
        // The lengths of the transformed axes give the scale without its sign. Mirroring is lost
        // this way and is taken from the determinant below.
        float sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
        bool mirrored = m.a * m.d - m.b * m.c > 0; // pixel y points down: a plain quad flips y
        // A quad mirrored in x alone comes out as an angle of 180 degrees with the flip set,
        // because a half turn and a vertical flip together make a horizontal one.
        float angle = std::atan2(m.b, m.a) * 180.0f / 3.14159265f;
        list << it->second << ' ' << (q.additive ? 1 : 0) << ' ' << q.color.r << ' ' << q.color.g
             << ' ' << q.color.b << ' ' << q.color.a << ' ' << c.x << ' ' << c.y << ' ' << q.w * sx
             << ' ' << q.h * sy << ' ' << angle << ' ' << ((mirrored != q.flipY) ? 1 : 0) << '\n';
    }
    return static_cast<bool>(list);
}

bool runNaive(const std::string& program, const std::string& dir, int w, int h, int frames,
              Stats& out) {
    std::string cmd = program + " " + dir + " " + std::to_string(w) + " " + std::to_string(h) +
                      " " + std::to_string(frames);
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    double p50 = 0, p99 = 0;
    // The program has to print p50 and p99 as its first two numbers and exit with 0. Otherwise the
    // result is refused and out stays as it was.
    int got = std::fscanf(p, "%lf %lf", &p50, &p99);
    int rc = ::pclose(p);
    if (got != 2 || rc != 0) return false;
    out.p50 = p50;
    out.p99 = p99;
    // A count above 0 marks the row as measured; main prints dashes for rows whose count is 0.
    out.n = static_cast<size_t>(frames);
    return true;
}

// --- One size ---------------------------------------------------------------------------

struct Row {
    // A row whose statistics have n = 0 was not measured, and its note can then give the reason.
    std::string what;
    Stats s;
    std::string note;
};

// `others` false: the engine's renderer alone (the growth table).
void measureSize(const Script& script, const Busiest& b, int w, int h, int reps,
                 const std::string& naive, std::vector<Row>& rows, bool others = true) {
    const int kWarm = 30, kFrozen = 100;
    // The vectors total and update get one value per repetition. The others are filled in the last
    // repetition alone, so a higher count of repetitions does not add to them.
    std::vector<double> total, update, frozen, soft, gl, floorMs, avxMs, writeMs;
    double pixels = 0;
    std::string glWhy;
    for (int rep = 0; rep < reps; ++rep) {
        HeadlessGame g(headless(script.options, w, h));
        eng::SoftwareTarget target(w, h);
        long frame = 0;
        Clock::time_point end;
        bool last = rep == reps - 1;
        g.setFrameHook([&] {
            // Taken before anything else in the hook, so that the time since the end of the
            // previous draw covers the engine's update and not this function's own work.
            Clock::time_point now = Clock::now();
            ++frame;
            // Frames far before the chosen one are played without being drawn, which keeps the
            // replay short. For frame 100, frames 70 to 99 are drawn to warm the textures and
            // caches, frame 100 is timed, and later ones are ignored.
            if (frame < b.frame - kWarm || frame > b.frame) return;
            if (frame < b.frame) {
                target.draw(g.engine());
                end = Clock::now();
                return;
            }
            double up = std::chrono::duration<double, std::milli>(now - end).count();
            auto t0 = Clock::now();
            target.draw(g.engine());
            double draw = msSince(t0);
            update.push_back(up);
            total.push_back(up + draw);
            if (!last) return;
            // The frozen frame: every candidate draws it.
            std::vector<eng::DrawQuad> quads;
            // The scene is used without a null check: scan saw visible quads on this frame, and
            // the replay has to arrive at the same one.
            eng::collectDrawList(*g.director().sceneToDraw(), quads);
            eng::AffineTransform toPx = eng::worldToFrame(g.director());
            // Measured again at this size, because the figures from scan hold for 1024x768. The
            // result sets how many pixels the reference loops blend.
            pixels = measure(quads, toPx, w, h).pixels;
            // The game does not advance while the hook is running, so all these draws show the
            // same frame.
            for (int i = 0; i < kFrozen; ++i) {
                auto t = Clock::now();
                target.draw(g.engine());
                frozen.push_back(msSince(t));
            }
            // Setting DUMPQ in the environment lists the frozen frame's quads on standard error,
            // which leaves the table on standard output unchanged.
            if (getenv("DUMPQ")) {
                fprintf(stderr, "copies %zu of %zu quads\n", target.drawer()->lastScaledCopies(),
                        target.drawer()->lastQuadCount());
                for (auto& q : quads) {
                    eng::AffineTransform m = toPx * q.toWorld;
                    eng::Rect bb = m.applyToRect(eng::Rect(0, 0, q.w, q.h));
                    fprintf(stderr,
                            "  %-30s %7.1f %7.1f %7.1f %7.1f  tex %dx%d a=%.2f add=%d rot=%d\n",
                            q.picture ? q.picture->name().c_str() : "-", bb.minX(), bb.minY(),
                            bb.maxX() - bb.minX(), bb.maxY() - bb.minY(),
                            q.picture ? q.picture->width() : 0, q.picture ? q.picture->height() : 0,
                            q.color.a, q.additive, std::fabs(m.b) > 1e-6f);
                }
            }
            if (!others) return;
            SdlSoftNative sn(w, h);
            if (sn.ok()) {
                // The first draw converts and scales the textures, so these two are not timed.
                sn.draw(quads, toPx);
                sn.draw(quads, toPx);
                for (int i = 0; i < kFrozen; ++i) {
                    auto t = Clock::now();
                    sn.draw(quads, toPx);
                    soft.push_back(msSince(t));
                }
            }
            {
                // The inner scope closes the OpenGL window and renderer before the reference loops
                // are timed.
                SdlOpenGl o(w, h);
                if (o.ok()) {
                    glWhy = o.name();
                    o.draw(g.engine());
                    o.draw(g.engine());
                    // A quarter of the usual count, 25 draws.
                    for (int i = 0; i < kFrozen / 4; ++i) {
                        auto t = Clock::now();
                        o.draw(g.engine());
                        gl.push_back(msSince(t));
                    }
                } else {
                    glWhy = "not measured: " + o.why();
                }
            }
            // The source is half transparent and its colour channels stay below its alpha of 0x80,
            // as blendRow requires of premultiplied pixels.
            std::vector<uint32_t> dst(static_cast<size_t>(w) * h, 0xff204060u),
                src(static_cast<size_t>(w) * h, 0x80402010u);
            // One pass without timing brings both buffers into memory and the caches first.
            floorFrame(dst, src, w, pixels);
            for (int i = 0; i < kFrozen; ++i)
                floorMs.push_back(floorFrame(dst, src, w, pixels));
            if (haveAvx2()) {
                floorFrame(dst, src, w, pixels, true);
                for (int i = 0; i < kFrozen; ++i)
                    avxMs.push_back(floorFrame(dst, src, w, pixels, true));
            }
            writeFrame(dst, src);
            for (int i = 0; i < kFrozen; ++i)
                writeMs.push_back(writeFrame(dst, src));
            if (!naive.empty()) {
                // The directory is named after the width, so a later frame of the same width
                // overwrites these files. By then the program that read them has ended, since
                // runNaive waits for it.
                std::string dir =
                    std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                    "/bench_render_quads_" + std::to_string(w);
                Stats ns;
                if (dumpQuads(dir, quads, toPx) && runNaive(naive, dir, w, h, kFrozen, ns))
                    rows.push_back(
                        {"naive SDL program", ns, "no engine code, RenderCopyEx per quad"});
                else
                    rows.push_back({"naive SDL program", {}, "failed to run " + naive});
            }
        });
        std::ostringstream err;
        // The world's size can differ with the screen's shape, so the touches are moved to match.
        // In a world 1280 wide, a tap at x = 512 goes to 640.
        runCommands(g, bench::scaledTo(script.commands, g.director().winSize()), err);
        g.setFrameHook({});
    }
    // growthTable reads the first row, so this must be the one added in this mode.
    if (!others) {
        rows.push_back({"pixman (engine)", stats(frozen), ""});
        return;
    }
    // The hook may already have added the naive program's row, so these five are inserted ahead of
    // it and not appended.
    rows.insert(rows.begin(),
                {"update + pixman", stats(total), "the engine's update and renderer"});
    rows.insert(rows.begin() + 1, {"  update alone", stats(update), ""});
    rows.insert(rows.begin() + 2, {"pixman (engine)", stats(frozen), "chosen"});
    rows.insert(rows.begin() + 3, {"SDL soft native", stats(soft), "ARGB8888, pre-scaled copies"});
    rows.insert(rows.begin() + 4, {"SDL OpenGL", stats(gl), glWhy});
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f M blended pixels", pixels / 1e6);
    rows.push_back({"blend AVX2", stats(avxMs),
                    haveAvx2() ? "eight pixels a step" : "not measured: no AVX2 here"});
    // main takes the last row as the SSE2 reference and the one before it as the frame write. New
    // rows have to go in above these two.
    rows.push_back({"one-frame write", stats(writeMs), "the frame's pixels copied once"});
    rows.push_back(
        {"blend SSE2", stats(floorMs), std::string("plain loop, same blended pixels, ") + buf});
}

// The engine's renderer on both busiest frames at the screen sizes of tablets and desktops,
// in nanoseconds per window pixel against the design size's: a size whose frames cost far
// more a pixel than 1024 x 768 shows here.
void growthTable(const std::vector<Script>& scripts, std::initializer_list<const Busiest*> frames,
                 int reps) {
    // The third entry must stay 1024x768, because the ratios below read the design size's figures
    // from index 2.
    const std::pair<int, int> sizes[] = {{800, 600},   {1024, 600},  {1024, 768},  {1280, 800},
                                         {1600, 1200}, {1920, 1200}, {2048, 1536}, {2560, 1600}};
    std::printf("\ngrowth: the engine's renderer, p50 / p99 ms, ns per window pixel (p50) and "
                "that against 1024x768's\n");
    std::printf("%-10s", "size");
    for (const Busiest* b : frames)
        std::printf(" | %-14s %6s %6s %5s %5s", b->screen.c_str(), "p50", "p99", "ns/px", "x");
    std::printf("\n");
    // Everything is measured before the first line is printed: a line holds both frames side by
    // side, and the sizes before 1024x768 need its result for their ratio.
    std::vector<std::vector<Stats>> all(frames.size());
    size_t col = 0;
    for (const Busiest* b : frames) {
        for (auto [w, h] : sizes) {
            std::vector<Row> rows;
            measureSize(scripts[b->script], *b, w, h, reps, "", rows, false);
            all[col].push_back(rows.empty() ? Stats{} : rows.front().s);
        }
        ++col;
    }
    for (size_t i = 0; i < std::size(sizes); ++i) {
        auto [w, h] = sizes[i];
        std::printf("%4dx%-5d", w, h);
        col = 0;
        for (const Busiest* b : frames) {
            const Stats& s = all[col][i];
            const Stats& design = all[col][2];
            // Milliseconds times 1e6 are nanoseconds: 3.93 ms over 786,432 pixels is about 5 ns
            // per pixel.
            double ns = s.p50 * 1e6 / (static_cast<double>(w) * h);
            double dns = design.p50 * 1e6 / (1024.0 * 768.0);
            std::printf(" | %-14s %6.2f %6.2f %5.2f %5.2f", "", s.p50, s.p99, ns,
                        dns > 0 ? ns / dns : 0.0);
            (void)b;
            ++col;
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

// "800x600,1024x768": the sizes to measure at.
std::vector<std::pair<int, int>> parseSizes(const std::string& list) {
    // Entries that do not parse or are not positive are dropped without a message, so
    // "800x600,0x5,big" yields one size.
    std::vector<std::pair<int, int>> out;
    std::istringstream in(list);
    std::string one;
    while (std::getline(in, one, ',')) {
        int w = 0, h = 0;
        if (std::sscanf(one.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) out.push_back({w, h});
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    int reps = 40;
    std::string naive;
    std::vector<std::pair<int, int>> sizes = {{1024, 768}, {2048, 1536}};
    bool growth = false;
    std::vector<std::string> files;
    // An option that lacks its value fails the tests below and is taken for a script path. A
    // repetition count that is not a number becomes 1, because measureSize needs a last repetition
    // to fill its tables.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--naive" && i + 1 < argc)
            naive = argv[++i];
        else if (a == "--sizes" && i + 1 < argc)
            sizes = parseSizes(argv[++i]);
        else if (a == "--growth")
            growth = true;
        else
            files.push_back(a);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_render [--reps N] [--naive PATH] SCRIPT...\n");
        return 2;
    }
    // Set before the first game is made, so that SDL needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<Script> scripts;
    for (const std::string& f : files) {
        Script s;
        if (!loadScript(f, s)) return 2;
        scripts.push_back(std::move(s));
    }
    // The results refer to scripts by index, so the list must keep its order from here on.
    auto [byPixels, byQuads] = scan(scripts);
    if (byPixels.frame < 0) {
        std::fprintf(stderr, "bench_render: the scripts drew nothing\n");
        return 1;
    }
    // This mode uses its own list of sizes and leaves the naive program out, so --sizes and
    // --naive have no effect on it.
    if (growth) {
        growthTable(scripts, {&byPixels, &byQuads}, reps);
        return 0;
    }
    for (const Busiest* b : {&byPixels, &byQuads}) {
        std::printf("\n%s: %s frame %ld (t=%.2f s, %s): %zu quads, %.2f M blended pixels "
                    "(%.1f screens), %.2f M scaled, at 1024x768\n",
                    b == &byPixels ? "most pixels" : "most quads", scripts[b->script].file.c_str(),
                    b->frame, b->time, b->screen.c_str(), b->load.quads, b->load.pixels / 1e6,
                    b->load.pixels / (1024.0 * 768.0), b->load.scaled / 1e6);
        std::printf("%-10s %-18s %8s %8s %9s %9s  %s\n", "size", "renderer", "p50 ms", "p99 ms",
                    "/SSE2", "/write", "note");
        for (auto [w, h] : sizes) {
            std::vector<Row> rows;
            measureSize(scripts[b->script], *b, w, h, reps, naive, rows);
            // The references are found by position, not by name, and rely on the order in which
            // measureSize adds its last two rows.
            double sse = rows.back().s.p50, write = rows[rows.size() - 2].s.p50;
            for (const Row& r : rows) {
                char ratio[32] = "-", toWrite[32] = "-";
                // A row without samples, or a reference of 0, keeps the dash and avoids a division
                // by zero.
                if (r.s.n > 0 && sse > 0) std::snprintf(ratio, sizeof ratio, "%.2f", r.s.p50 / sse);
                if (r.s.n > 0 && write > 0)
                    std::snprintf(toWrite, sizeof toWrite, "%.1f", r.s.p50 / write);
                if (r.s.n > 0)
                    std::printf("%4dx%-5d %-18s %8.2f %8.2f %9s %9s  %s\n", w, h, r.what.c_str(),
                                r.s.p50, r.s.p99, ratio, toWrite, r.note.c_str());
                else
                    std::printf("%4dx%-5d %-18s %8s %8s %9s %9s  %s\n", w, h, r.what.c_str(), "-",
                                "-", "-", "-", r.note.c_str());
            }
            // Measuring a size can take long, so its rows are shown before the next one starts.
            std::fflush(stdout);
        }
    }
    return 0;
}
