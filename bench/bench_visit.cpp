// A whole visit (every screen's script) as the scripted runner plays it and as the
// desktop program draws it, in one run:
//   runner          the scripts on the headless game with every event serialised (and
//                   thrown away): virtual seconds per wall second; beside it a settled
//                   title screen's, and the ratio of the two, which does not depend on
//                   the machine
//   screen changes  the scripts drawn with the engine's renderer at 1024x768 and
//                   2048x1536: update + draw of each frame that first shows a new scene,
//                   with pictures decoded ahead on the worker thread (the renderer holding
//                   the previous frame until they are ready, as in a window) and, for
//                   comparison, decoded at their first draw; against the run's median
//                   frame. The frames before a change keep a display's pace, as in a
//                   window. A script's first frame (the program's start) is shown apart.
//                   Beside the wall time, the game thread's CPU time of the same frames
//   decoded         the most decoded picture bytes held at once while drawing
//
//   bench_visit [--reps N] [--runner-only] SCRIPT...
//   (BENCH_VISIT_DETAIL=1: each change's frame; --runner-only: the runner's row alone)

#include "VisitScripts.h"

#include "engine/Picture.h"
#include "engine/sdl/PixmanRenderer.h"

#include <chrono>
#include <cstdlib>
#include <set>
#include <streambuf>
#include <thread>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Virtual seconds per wall second of the scripts on the headless game.
double runnerRate(const std::vector<bench::Script>& scripts, double& virtualSeconds) {
    NullBuffer nothing;
    std::ostream events(&nothing);
    std::ostringstream err;
    double wall = 0;
    virtualSeconds = 0;
    for (const auto& s : scripts) {
        auto t0 = Clock::now();
        JsonLineSink sink(events);
        HeadlessOptions o = bench::headless(s.options, 1024, 768);
        o.sink = &sink;
        HeadlessGame g(o);
        runCommands(g, s.commands, err);
        virtualSeconds += g.engine().time();
        wall += secondsSince(t0);
    }
    return wall > 0 ? virtualSeconds / wall : 0;
}

// The same for a settled title screen, frame after frame.
double titleRate() {
    HeadlessOptions o;
    o.start = "MainScreen";
    HeadlessGame g(o);
    g.wait(2);
    const int n = 20000;
    auto t0 = Clock::now();
    g.frames(n);
    return n * HeadlessGame::kFrame / secondsSince(t0);
}

// Frames (1-based, per script) at which a new scene is first drawn.
std::vector<std::set<long>> sceneChanges(const std::vector<bench::Script>& scripts) {
    std::vector<std::set<long>> out;
    for (const auto& s : scripts) {
        HeadlessGame g(bench::headless(s.options, 1024, 768));
        long frame = 0;
        const eng::Scene* last = nullptr;
        std::set<long> changes;
        g.setFrameHook([&] {
            ++frame;
            const eng::Scene* now = g.director().sceneToDraw();
            if (now != last) changes.insert(frame);
            last = now;
        });
        std::ostringstream err;
        runCommands(g, s.commands, err);
        g.setFrameHook({});
        out.push_back(std::move(changes));
    }
    return out;
}

struct Drawn {
    // changeMs: the slowest frame from a change to the frame that first draws its scene
    // (a window's renderer holds the previous frame while the pictures are decoded ahead);
    // startMs: the same for each script's first frame, the program's start.
    std::vector<double> changeMs, startMs, frameMs;
    // The game thread's CPU time of the same change frames: what the frame cost, without
    // the time others' work on a loaded machine took from it.
    std::vector<double> changeCpuMs;
    int held = 0; // frames that held the previous frame
};

// Plays the scripts drawing the frames near each scene change (and every 15th frame
// elsewhere, for the median), timing update + draw; the kPaced frames before a change
// run in real time.
constexpr long kPaced = 40;

void drawVisit(const std::vector<bench::Script>& scripts,
               const std::vector<std::set<long>>& changes, int w, int h, bool ahead, Drawn& out) {
    for (size_t i = 0; i < scripts.size(); ++i) {
        HeadlessGame g(bench::headless(scripts[i].options, w, h));
        eng::SoftwareTarget target(w, h);
        if (ahead) {
            g.engine().decodePicturesAhead();
            // As in the desktop program's window.
            target.drawer()->waitForNewScenes(20);
        }
        long frame = 0, changedAt = 0;
        double worst = 0, worstCpu = 0;
        std::string each; // each frame's ms of the change, for the detail
        int held = 0;
        Clock::time_point end = Clock::now();
        double cpuEnd = threadCpuMs();
        g.setFrameHook([&] {
            ++frame;
            const auto& c = changes[i];
            auto next = c.lower_bound(frame);
            bool change = next != c.end() && *next == frame;
            if (change) {
                changedAt = frame;
                worst = worstCpu = 0;
                each.clear();
                held = 0;
            }
            bool near = change || changedAt || (next != c.end() && *next - frame <= 3) ||
                        (next != c.begin() && frame - *std::prev(next) <= 10);
            if (near || frame % 15 == 0) {
                target.draw(g.engine());
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - end).count();
                if (changedAt) {
                    worst = std::max(worst, ms);
                    worstCpu = std::max(worstCpu, threadCpuMs() - cpuEnd);
                    char one[32];
                    std::snprintf(one, sizeof one, " %.1f", ms);
                    each += one;
                    if (target.drawer()->lastFrameHeld()) {
                        ++held;
                    } else {
                        (changedAt == 1 ? out.startMs : out.changeMs).push_back(worst);
                        if (changedAt != 1) out.changeCpuMs.push_back(worstCpu);
                        out.held += held;
                        if (std::getenv("BENCH_VISIT_DETAIL"))
                            std::fprintf(stderr,
                                         "  %s frame %ld %s: %.1f ms (%d frames held; each:%s)\n",
                                         scripts[i].file.c_str(), changedAt,
                                         ahead ? "ahead" : "first-draw", worst, held, each.c_str());
                        changedAt = 0;
                    }
                } else {
                    out.frameMs.push_back(ms);
                }
            }
            // The frames before a change, and those holding for it, keep a display's pace
            // (60 a second), as the desktop program does, so decoding ahead has the time
            // it has there.
            if ((next != c.end() && *next - frame <= kPaced) || changedAt)
                std::this_thread::sleep_until(end + std::chrono::microseconds(16667));
            end = Clock::now();
            cpuEnd = threadCpuMs();
        });
        std::ostringstream err;
        runCommands(g, scripts[i].commands, err);
        g.setFrameHook({});
        // A change still held when the script ends counts with the frames it had.
        if (changedAt) {
            (changedAt == 1 ? out.startMs : out.changeMs).push_back(worst);
            if (changedAt != 1) out.changeCpuMs.push_back(worstCpu);
            out.held += held;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    int reps = 3;
    bool runnerOnly = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--reps" && i + 1 < argc)
            reps = std::max(1, std::atoi(argv[++i]));
        else if (a == "--runner-only")
            runnerOnly = true;
        else
            files.push_back(a);
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_visit [--reps N] [--runner-only] SCRIPT...\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<bench::Script> scripts;
    for (const std::string& f : files) {
        bench::Script s;
        if (!bench::loadScript(f, s, "bench_visit")) return 2;
        scripts.push_back(std::move(s));
    }

    std::vector<double> visit, title;
    double virtualSeconds = 0;
    for (int r = 0; r < reps; ++r) {
        visit.push_back(runnerRate(scripts, virtualSeconds));
        title.push_back(titleRate());
    }
    double v = bench::stats(visit).p50, t = bench::stats(title).p50;
    std::printf("| Headless runner, whole visit (%zu scripts, %.0f virtual s) | %.0f virtual s "
                "per wall s | %.2f of the title screen's %.0f |\n",
                scripts.size(), virtualSeconds, v, t > 0 ? v / t : 0, t);
    if (runnerOnly) return 0;

    auto changes = sceneChanges(scripts);
    size_t count = 0;
    for (const auto& c : changes)
        count += c.size();
    eng::Picture::resetPeakDecodedBytes();
    size_t peak = 0;
    for (auto [w, h] : {std::pair{1024, 768}, {2048, 1536}}) {
        for (bool ahead : {true, false}) {
            std::vector<double> worst, typical, median, start, held, cpuWorst, cpuTypical;
            for (int r = 0; r < reps; ++r) {
                Drawn d;
                eng::Picture::resetPeakDecodedBytes();
                drawVisit(scripts, changes, w, h, ahead, d);
                if (ahead) peak = std::max(peak, eng::Picture::peakDecodedBytes());
                worst.push_back(bench::stats(d.changeMs).max);
                typical.push_back(bench::stats(d.changeMs).p50);
                median.push_back(bench::stats(d.frameMs).p50);
                start.push_back(bench::stats(d.startMs).max);
                cpuWorst.push_back(bench::stats(d.changeCpuMs).max);
                cpuTypical.push_back(bench::stats(d.changeCpuMs).p50);
                held.push_back(d.held);
            }
            double m = bench::stats(worst).p50, c = bench::stats(typical).p50,
                   f = bench::stats(median).p50;
            std::printf("| Frames at a screen change, %dx%d, %s (%zu changes), slowest / "
                        "median | %.1f / %.1f ms (game thread CPU %.1f / %.1f ms) | %.1fx / "
                        "%.1fx the median frame (%.1f ms); %.0f frames held in all; first "
                        "frame of a script at most %.1f ms |\n",
                        w, h, ahead ? "decoded ahead" : "decoded at first draw",
                        count - scripts.size(), m, c, bench::stats(cpuWorst).p50,
                        bench::stats(cpuTypical).p50, f > 0 ? m / f : 0, f > 0 ? c / f : 0, f,
                        bench::stats(held).p50, bench::stats(start).p50);
        }
    }
    std::printf("| Decoded pictures held at most, whole visit drawn | %.1f MB | - |\n",
                static_cast<double>(peak) / 1e6);
    return 0;
}
