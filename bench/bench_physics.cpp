// The physics demo's busiest frames: 200 boxes dropped at once in a grid over the design
// space, then every frame while they fall, collide, pile up and settle (5 s), each timed
// as the engine's update (the world's fixed step and the pictures following the bodies)
// plus the engine's renderer drawing the frame, at 1024x768 and 2048x1536, on the core the
// caller pins (scripts/bench-physics). Figures are milliseconds per frame, p50 / p99 / max
// over every rep's frames, beside the frame budget.
//
//   bench_physics [--reps N]

#include "engine/sdl/PixmanRenderer.h"
#include "physics/PhysicsDemo.h"
#include "tools/runner/lib/HeadlessGame.h"

#include "VisitScripts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

constexpr int kFrames = 300;
// Half of a 60 Hz frame: room for the rest of the frame's work and a slower device.
constexpr double kBudgetMs = 8.0;

struct Run {
    std::vector<double> update, draw, total;
    size_t boxes = 0;
};

void runOnce(int w, int h, Run& r) {
    HeadlessOptions o;
    o.width = w;
    o.height = h;
    o.start = "PhysicsDemo";
    HeadlessGame g(o);
    auto* demo = dynamic_cast<PhysicsDemo*>(g.screen());
    if (!demo) {
        std::fprintf(stderr, "bench_physics: PhysicsDemo did not start\n");
        std::exit(1);
    }
    eng::SoftwareTarget target(w, h);
    target.draw(g.engine()); // the pictures decoded and made textures before timing
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < PhysicsDemo::kMaxBoxes / 10; ++col)
            demo->dropBox({40.0f + 47.0f * static_cast<float>(col), 260.0f + 50.0f * row});
    for (int f = 0; f < kFrames; ++f) {
        auto t0 = Clock::now();
        g.frames(1);
        const double up = msSince(t0);
        auto t1 = Clock::now();
        target.draw(g.engine());
        const double dr = msSince(t1);
        r.update.push_back(up);
        r.draw.push_back(dr);
        r.total.push_back(up + dr);
    }
    r.boxes = demo->world().boxCount();
}

} // namespace

int main(int argc, char** argv) {
    int reps = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc) {
            reps = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_physics [--reps N]\n");
            return 2;
        }
    }
    std::printf("bench_physics: 200 boxes dropped at once, %d frames after, %d reps\n", kFrames,
                reps);
    std::printf("%-10s %-22s %-22s %-22s %s\n", "size", "update p50/p99/max", "draw p50/p99/max",
                "frame p50/p99/max", "budget (p99)");
    const int sizes[2][2] = {{1024, 768}, {2048, 1536}};
    for (const auto& s : sizes) {
        Run all;
        for (int rep = 0; rep < reps; ++rep) {
            Run r;
            runOnce(s[0], s[1], r);
            all.update.insert(all.update.end(), r.update.begin(), r.update.end());
            all.draw.insert(all.draw.end(), r.draw.begin(), r.draw.end());
            all.total.insert(all.total.end(), r.total.begin(), r.total.end());
            all.boxes = r.boxes;
        }
        const bench::Stats u = bench::stats(all.update), d = bench::stats(all.draw),
                           t = bench::stats(all.total);
        char size[16], cu[32], cd[32], ct[32];
        std::snprintf(size, sizeof size, "%dx%d", s[0], s[1]);
        std::snprintf(cu, sizeof cu, "%.2f/%.2f/%.2f", u.p50, u.p99, u.max);
        std::snprintf(cd, sizeof cd, "%.2f/%.2f/%.2f", d.p50, d.p99, d.max);
        std::snprintf(ct, sizeof ct, "%.2f/%.2f/%.2f", t.p50, t.p99, t.max);
        const bool small = s[0] == 1024;
        std::printf("%-10s %-22s %-22s %-22s %s\n", size, cu, cd, ct,
                    small ? (t.p99 <= kBudgetMs ? "<= 8 ms: within" : "<= 8 ms: OVER")
                          : "(16.7 ms frame)");
        if (all.boxes != PhysicsDemo::kMaxBoxes)
            std::printf("  (%zu boxes at the end, not %d)\n", all.boxes, PhysicsDemo::kMaxBoxes);
    }
    return 0;
}
