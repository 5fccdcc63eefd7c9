// The SDL software renderer against the backend's own limit, start-up time and memory.
//
//   BM_PeakMemoryAfterAllScreens  every screen visited and drawn; peak RSS in MiB
//   BM_EngineFrame/<screen>       one software-rendered frame of the busiest screen
//                                 (draw list + SDL_RenderGeometry), 1024x768
//   BM_RawSdl/<screen>            the same quads as ready-made SDL calls (copies for upright
//                                 pictures, geometry for turned ones): the backend's limit
//   BM_RawGeometry/<screen>       every quad through SDL_RenderGeometry (opt-in, see below)
//   BM_StartupToFirstFrame        engine + services + splash built + first frame drawn
//
// The ratio EngineFrame / RawSdl is the renderer's overhead over SDL itself.

#include "app/AppDelegate.h"
#include "app/ScreenFlow.h"
#include "desktop/Autoplay.h"
#include "desktop/Desktop.h"
#include "engine/sdl/SdlRenderer.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const char* busiestScreen() {
    return app::hasScreen("PlayArea_1") ? "PlayArea_1" : "MainScreen";
}

std::unique_ptr<HeadlessGame> busyGame() {
    HeadlessOptions o;
    o.start = busiestScreen();
    o.character = 1;
    auto g = std::make_unique<HeadlessGame>(o);
    g->wait(3.0); // past the opening animations
    return g;
}

void BM_PeakMemoryAfterAllScreens(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessGame g;
        eng::SoftwareTarget target(1024, 768);
        for (const char* screen : {"SplashActivity", "MainScreen", "Character_Selection",
                                   "PlayArea_1", "PlayArea_2Brush", "PlayArea_3Wash",
                                   "PlayArea_4Toilet", "PlayArea_5Mini_Main", "PlayArea_6Mini"}) {
            if (!app::hasScreen(screen)) continue;
            app::changeScreen(screen);
            for (int i = 0; i < 60; ++i) {
                g.frames(1);
                if (i % 10 == 0) target.draw(g.engine());
            }
        }
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PeakMemoryAfterAllScreens)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EngineFrame(benchmark::State& state) {
    auto g = busyGame();
    eng::SoftwareTarget target(1024, 768);
    target.draw(g->engine()); // textures uploaded once
    for (auto _ : state)
        target.draw(g->engine());
    state.SetLabel(busiestScreen());
    state.counters["quads"] = static_cast<double>(target.drawer()->lastQuadCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The same frame's quads as ready-made SDL calls: one texture per picture, positions
// already in pixels, nothing left to do per frame but hand them to SDL. With `copies`,
// upright pictures go through SDL_RenderCopyExF (as the engine's renderer sends them to
// the software renderer) and only turned ones through SDL_RenderGeometry; without, every
// quad is SDL_RenderGeometry.
void rawFrame(benchmark::State& state, bool copies) {
    auto g = busyGame();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    std::vector<eng::DrawQuad> quads;
    eng::collectDrawList(*g->director().sceneToDraw(), quads);
    eng::AffineTransform toPx = eng::SdlRenderer::worldToFrame(g->director());
    std::map<const eng::Picture*, SDL_Texture*> textures;
    struct Op {
        SDL_Texture* tex;
        SDL_BlendMode mode;
        std::vector<SDL_Vertex> v; // empty: a copy
        std::vector<int> i;
        SDL_FRect dst;
        SDL_RendererFlip flip;
        SDL_Color c;
    };
    std::vector<Op> ops;
    for (const eng::DrawQuad& q : quads) {
        SDL_Texture*& tex = textures[q.picture];
        if (q.picture && !tex) {
            const eng::Image& img = q.picture->image();
            tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width,
                                    img.height);
            SDL_UpdateTexture(tex, nullptr, img.rgba.data(), img.width * 4);
        }
        SDL_BlendMode mode = q.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        eng::AffineTransform m = toPx * q.toWorld;
        SDL_Color c{static_cast<uint8_t>(q.color.r * 255), static_cast<uint8_t>(q.color.g * 255),
                    static_cast<uint8_t>(q.color.b * 255), static_cast<uint8_t>(q.color.a * 255)};
        if (copies && tex && m.b == 0 && m.c == 0) {
            eng::Vec2 p0 = m.apply({0, 0}), p2 = m.apply({q.w, q.h});
            int flip = (p0.x > p2.x ? SDL_FLIP_HORIZONTAL : 0) |
                       ((p2.y > p0.y) != q.flipY ? SDL_FLIP_VERTICAL : 0);
            ops.push_back({tex,
                           mode,
                           {},
                           {},
                           {std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::fabs(p2.x - p0.x),
                            std::fabs(p2.y - p0.y)},
                           static_cast<SDL_RendererFlip>(flip),
                           c});
            continue;
        }
        if (ops.empty() || ops.back().v.empty() || ops.back().tex != tex || ops.back().mode != mode)
            ops.push_back({tex, mode, {}, {}, {}, SDL_FLIP_NONE, c});
        Op& b = ops.back();
        const eng::Vec2 corners[4] = {{0, 0}, {q.w, 0}, {q.w, q.h}, {0, q.h}};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {1, 1, 0, 0};
        int base = static_cast<int>(b.v.size());
        for (int k = 0; k < 4; ++k) {
            eng::Vec2 p = m.apply(corners[k]);
            b.v.push_back({{p.x, p.y}, c, {us[k], q.flipY ? 1 - vs[k] : vs[k]}});
        }
        for (int k : {0, 1, 2, 0, 2, 3})
            b.i.push_back(base + k);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Op& o : ops) {
            if (o.tex)
                SDL_SetTextureBlendMode(o.tex, o.mode);
            else
                SDL_SetRenderDrawBlendMode(r, o.mode);
            if (o.v.empty()) {
                SDL_SetTextureColorMod(o.tex, o.c.r, o.c.g, o.c.b);
                SDL_SetTextureAlphaMod(o.tex, o.c.a);
                SDL_RenderCopyExF(r, o.tex, nullptr, &o.dst, 0, nullptr, o.flip);
            } else {
                SDL_RenderGeometry(r, o.tex, o.v.data(), static_cast<int>(o.v.size()), o.i.data(),
                                   static_cast<int>(o.i.size()));
            }
        }
        SDL_RenderPresent(r);
    }
    for (auto& [p, t] : textures)
        if (t) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
    state.SetLabel(busiestScreen());
    state.counters["quads"] = static_cast<double>(quads.size());
    state.counters["batches"] = static_cast<double>(ops.size());
}

void BM_RawSdl(benchmark::State& state) {
    rawFrame(state, true);
}
BENCHMARK(BM_RawSdl)->Unit(benchmark::kMicrosecond);

// SDL 2.26's software triangle blitter reads past a texture drawn at its own size (seen
// with valgrind, and as a crash with full-window pictures), so this one runs only when
// asked for with HABITS_BENCH_RAW_GEOMETRY=1.
void BM_RawGeometry(benchmark::State& state) {
    if (!std::getenv("HABITS_BENCH_RAW_GEOMETRY")) {
        state.SkipWithError("set HABITS_BENCH_RAW_GEOMETRY=1 to run (SDL over-reads textures)");
        return;
    }
    rawFrame(state, false);
}
BENCHMARK(BM_RawGeometry)->Unit(benchmark::kMicrosecond);

void BM_StartupToFirstFrame(benchmark::State& state) {
    std::string dir =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_sdl_data";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bool quit = false;
        auto engine =
            std::make_unique<eng::Engine>(desktop::makeServices(dir, 1, [&quit] { quit = true; }));
        app::nativeInit(*engine, 1024, 768);
        engine->frame(1.0 / 60);
        eng::SoftwareTarget target(1024, 768);
        target.draw(*engine);
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Closing the audio device and the HTTP worker is not start-up.
        app::shutdown();
        engine.reset();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
