// Memory and start-up of the desktop backends (frame times: bench_render).
//
//   BM_PeakMemoryAfterAllScreens  every screen visited and drawn; peak RSS in MiB
//   BM_StartupToFirstFrame        engine + services + splash built + first frame drawn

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
#include <string>
#include <vector>

namespace {

// One game walks through the screens, so whatever stays cached from earlier ones counts towards
// the peak.
void BM_PeakMemoryAfterAllScreens(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessGame g;
        eng::SoftwareTarget target(1024, 768);
        for (const char* screen : {"SplashActivity", "MainScreen", "Character_Selection",
                                   "PlayArea_1", "PlayArea_2Brush", "PlayArea_3Wash",
                                   "PlayArea_4Toilet", "PlayArea_5Mini_Main", "PlayArea_6Mini"}) {
            if (!app::hasScreen(screen)) continue;
            app::changeScreen(screen);
            // Each screen runs for 60 frames and is drawn on six of them, from frame 0 to frame
            // 50.
            for (int i = 0; i < 60; ++i) {
                g.frames(1);
                if (i % 10 == 0) target.draw(g.engine());
            }
        }
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux reports the peak in KiB, so 51200 becomes 50 MiB.
    state.counters["peak_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
// A single pass, because the peak belongs to the whole process and never falls: repeating could
// not give a fresh reading.
BENCHMARK(BM_PeakMemoryAfterAllScreens)->Iterations(1)->Unit(benchmark::kMillisecond);

// Timed by hand, so that only construction, one update and one draw count and the teardown stays
// outside.
void BM_StartupToFirstFrame(benchmark::State& state) {
    std::string dir =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_sdl_data";
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The quit callback refers to this flag, which outlives the engine since the engine is
        // reset within the same pass.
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
    // The final 0 keeps a video driver chosen by the user, whereas audio is forced to the dummy
    // driver.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
