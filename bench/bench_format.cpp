// The log line formatter (engine/Format.cpp) beside {fmt} and snprintf on the game's two
// commonest lines: a touch position ("POSX*%.0f,POSY*%.0f") and a picture name
// ("char%d_lips_%d.png"). Google Benchmark; scripts/bench does not run it (bench_format).

#include "engine/Engine.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <string>

namespace {

// The values run from 412 to 667 and then repeat, so the arguments change between iterations while
// the printed number keeps three digits.
float touchX(int i) {
    return 412.0f + static_cast<float>(i & 255);
}
float touchY(int i) {
    return 300.5f + static_cast<float>(i & 63);
}

void TouchLine_Ours(benchmark::State& s) {
    int i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(eng::format("POSX*%.0f,POSY*%.0f", touchX(i), touchY(i)));
        ++i;
    }
}
BENCHMARK(TouchLine_Ours);

void TouchLine_Fmt(benchmark::State& s) {
    int i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(fmt::format("POSX*{:.0f},POSY*{:.0f}", touchX(i), touchY(i)));
        ++i;
    }
}
BENCHMARK(TouchLine_Fmt);

void TouchLine_Snprintf(benchmark::State& s) {
    int i = 0;
    for (auto _ : s) {
        char buf[64];
        // The longest text, such as "POSX*667,POSY*364", has 17 characters, so nothing is cut and
        // n is the true length.
        const int n = std::snprintf(buf, sizeof buf, "POSX*%.0f,POSY*%.0f",
                                    static_cast<double>(touchX(i)), static_cast<double>(touchY(i)));
        // Building the string inside the loop charges this variant for its result object, as
        // fmt::format is charged for the one it returns.
        benchmark::DoNotOptimize(std::string(buf, static_cast<size_t>(n)));
        ++i;
    }
}
BENCHMARK(TouchLine_Snprintf);

void PictureName_Ours(benchmark::State& s) {
    int i = 0;
    for (auto _ : s) {
        // Both numbers stay at one digit: i = 5 gives "char2_lips_5.png".
        benchmark::DoNotOptimize(eng::format("char%d_lips_%d.png", 1 + (i & 3), i & 7));
        ++i;
    }
}
BENCHMARK(PictureName_Ours);

void PictureName_Fmt(benchmark::State& s) {
    int i = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(fmt::format("char{}_lips_{}.png", 1 + (i & 3), i & 7));
        ++i;
    }
}
BENCHMARK(PictureName_Fmt);

} // namespace

BENCHMARK_MAIN();
