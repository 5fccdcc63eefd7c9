// The SDL software renderer against the backend's own limit, start-up time and memory.
//
//   BM_PeakMemoryAfterAllScreens  every screen visited and drawn; peak RSS in MiB
//   BM_EngineFrame/<screen>       one software-rendered frame of the busiest screen
//                                 (draw list + SDL_RenderGeometry), 1024x768
//   BM_RawGeometry/<screen>       the same quads, textures and batches handed straight to
//                                 SDL_RenderGeometry: what the backend can do at best
//   BM_StartupToFirstFrame        engine + services + splash built + first frame drawn
//
// The ratio EngineFrame / RawGeometry is the renderer's overhead over SDL itself.

#include "app/AppDelegate.h"
#include "app/ScreenFlow.h"
#include "desktop/Autoplay.h"
#include "desktop/Desktop.h"
#include "engine/sdl/SdlRenderer.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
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
    state.counters["batches"] = static_cast<double>(target.drawer()->lastBatchCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The same frame's quads as ready-made SDL batches: one texture per picture, vertices
// already in pixels, nothing left but SDL_RenderGeometry.
void BM_RawGeometry(benchmark::State& state) {
    auto g = busyGame();
    eng::SoftwareTarget target(1024, 768);
    SDL_Renderer* r = target.drawer()->renderer();
    std::vector<eng::DrawQuad> quads;
    eng::collectDrawList(*g->director().sceneToDraw(), quads);
    eng::AffineTransform toPx = eng::SdlRenderer::worldToFrame(g->director());
    std::map<const eng::Picture*, SDL_Texture*> textures;
    struct Batch {
        SDL_Texture* tex;
        SDL_BlendMode mode;
        std::vector<SDL_Vertex> v;
        std::vector<int> i;
    };
    std::vector<Batch> batches;
    for (const eng::DrawQuad& q : quads) {
        SDL_Texture*& tex = textures[q.picture];
        if (q.picture && !tex) {
            const eng::Image& img = q.picture->image();
            tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, img.width,
                                    img.height);
            SDL_UpdateTexture(tex, nullptr, img.rgba.data(), img.width * 4);
        }
        SDL_BlendMode mode = q.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (batches.empty() || batches.back().tex != tex || batches.back().mode != mode)
            batches.push_back({tex, mode, {}, {}});
        Batch& b = batches.back();
        eng::AffineTransform m = toPx * q.toWorld;
        SDL_Color c{static_cast<uint8_t>(q.color.r * 255), static_cast<uint8_t>(q.color.g * 255),
                    static_cast<uint8_t>(q.color.b * 255), static_cast<uint8_t>(q.color.a * 255)};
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
        for (const Batch& b : batches) {
            if (b.tex)
                SDL_SetTextureBlendMode(b.tex, b.mode);
            else
                SDL_SetRenderDrawBlendMode(r, b.mode);
            SDL_RenderGeometry(r, b.tex, b.v.data(), static_cast<int>(b.v.size()), b.i.data(),
                               static_cast<int>(b.i.size()));
        }
        SDL_RenderPresent(r);
    }
    for (auto& [p, t] : textures)
        if (t) SDL_DestroyTexture(t);
    state.SetLabel(busiestScreen());
    state.counters["quads"] = static_cast<double>(quads.size());
    state.counters["batches"] = static_cast<double>(batches.size());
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
