// What a frame of the game costs on the engine's thread, and how fast the scripted
// runner plays a visit on the virtual clock.

#include "app/ScreenFlow.h"
#include "engine/Action.h"
#include "engine/Draw.h"
#include "engine/Dump.h"
#include "engine/Particles.h"
#include "engine/Sprite.h"
#include "tools/runner/lib/Runner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>

namespace {

// Swallows what it is given (the events, when only the speed matters).
class NullBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A game started at `screen` with the first character, after a 2 s warm-up so the
// screen's entry animations are done.
std::unique_ptr<HeadlessGame> settledGame(const std::string& screen) {
    HeadlessOptions o;
    o.start = screen;
    o.character = 1;
    auto game = std::make_unique<HeadlessGame>(o);
    game->wait(2);
    return game;
}

// The engine's update of one frame on a settled screen (no drawing).
void frameOf(benchmark::State& state, const std::string& screen) {
    auto game = settledGame(screen);
    for (auto _ : state)
        game->engine().frame(HeadlessGame::kFrame);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Flattening the scene to draw into quads, as a drawing backend does every frame.
void drawListOf(benchmark::State& state, const std::string& screen) {
    auto game = settledGame(screen);
    std::vector<eng::DrawQuad> quads;
    for (auto _ : state) {
        quads.clear();
        if (eng::Scene* s = game->director().sceneToDraw()) eng::collectDrawList(*s, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["quads"] = static_cast<double>(quads.size());
}

// The software rasteriser drawing a whole 1024 x 768 frame of a screen.
void rasterOf(benchmark::State& state, const std::string& screen) {
    auto game = settledGame(screen);
    std::vector<eng::DrawQuad> quads;
    if (eng::Scene* s = game->director().sceneToDraw()) eng::collectDrawList(*s, quads);
    eng::Size win = game->director().winSize();
    eng::Image canvas;
    canvas.width = static_cast<int>(win.width);
    canvas.height = static_cast<int>(win.height);
    canvas.rgba.assign(static_cast<size_t>(canvas.width) * canvas.height * 4, 0);
    eng::AffineTransform worldToCanvas{1, 0, 0, -1, 0, win.height};
    for (auto _ : state) {
        eng::rasterize(quads, canvas, worldToCanvas);
        benchmark::DoNotOptimize(canvas.rgba.data());
    }
    state.counters["quads"] = static_cast<double>(quads.size());
}

// Building a screen (its layer, pictures, particle systems, timers), as a screen change
// does, on a game that has built it once already (its descriptions are read).
void buildOf(benchmark::State& state, const std::string& screen) {
    auto game = settledGame(screen);
    for (auto _ : state)
        benchmark::DoNotOptimize(app::createScene(screen));
}

// The done burst's second and a half: emission and motion of every particle, 90 frames.
void burst(benchmark::State& state) {
    auto game = settledGame("PlayArea_1");
    auto ps = eng::ParticleSystem::create("Cleaning_ViewDone1.plist");
    size_t moved = 0;
    for (auto _ : state) {
        ps->resetSystem();
        for (int i = 0; i < 90; ++i) {
            ps->updateParticles(static_cast<float>(HeadlessGame::kFrame));
            moved += ps->particleCount();
        }
    }
    state.counters["particle_steps"] =
        static_cast<double>(moved) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

// A child's visit: splash, main screen, character selection, kitchen, then random play
// from the monkey, with every event serialised. Reports virtual seconds per wall second.
constexpr const char* kVisit = R"(wait 0.5
tap 538 203
wait 1
tap 700 484
wait 1.5
tap 453 180
wait 2
monkey 300 5
dump
)";

void runnerThroughput(benchmark::State& state) {
    std::vector<ScriptCommand> commands;
    std::string error;
    std::istringstream script(kVisit);
    if (!parseScript(script, commands, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    NullBuffer nothing;
    std::ostream events(&nothing);
    std::ostringstream err;
    double virtualSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        JsonLineSink sink(events);
        HeadlessOptions o;
        o.sink = &sink;
        HeadlessGame game(o);
        benchmark::DoNotOptimize(runCommands(game, commands, err));
        virtualSeconds += game.engine().time();
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.counters["virtual_s"] = virtualSeconds / static_cast<double>(state.iterations());
    state.counters["virtual_s_per_wall_s"] = wallSeconds > 0 ? virtualSeconds / wallSeconds : 0;
}

// Writing events as the runner does, into nothing: `write` once per iteration on a settled
// kitchen whose events go through the runner's line sink.
template <class Write> void eventsOf(benchmark::State& state, Write write) {
    auto game = settledGame("PlayArea_1");
    NullBuffer nothing;
    std::ostream events(&nothing);
    JsonLineSink sink(events);
    game->engine().setEventSink(&sink);
    for (auto _ : state)
        write(*game);
    game->engine().setEventSink(nullptr);
}

// A "dump" of the scene (the tree built and written as one line).
void sceneDumpEvent(benchmark::State& state) {
    eventsOf(state, [](HeadlessGame& g) {
        g.engine().emit(
            "dump", eng::Json::object().set("tree", eng::dumpTree(*g.director().runningScene())));
    });
}

// A touch's debug line (formatted, traced, written).
void touchLogEvent(benchmark::State& state) {
    float x = 0;
    eventsOf(state, [&x](HeadlessGame&) {
        eng::debugf("POSX*%.0f,POSY*%.0f", x, 384.5f);
        x += 0.75f;
    });
}

// The engine's update of a frame on a stage of `state.range(0)` sprites, each running
// forever the loop a foam bubble of the hand-washing view runs (two groups one after the
// other: a jump, a turn and a scale together, then a turn and a scale), with durations of
// its own. The toilet screen runs 60 such loops (40 bubbles, 20 drops) every frame from
// its start; what one costs is the floor of that screen's frame.
void actionLoops(benchmark::State& state) {
    HeadlessOptions o;
    o.start = "MainScreen";
    HeadlessGame game(o);
    auto stage = eng::Scene::create();
    game.director().runWithScene(stage);
    game.frames(1);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> u(0, 1);
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto b = eng::Sprite::create("TLT_bubble.png");
        b->setVisible(false);
        using namespace eng;
        b->runAction(repeatForever(
            sequence(spawn(jumpBy(0.3f + 0.7f * u(random), {0, 0}, 5 + 5 * u(random), 1),
                           rotateTo(0.3f + 0.7f * u(random), 180 + 180 * u(random)),
                           scaleTo(0.3f + 0.7f * u(random), 0.5f + 0.5f * u(random))),
                     spawn(rotateTo(0.3f + 0.7f * u(random), 180 + 180 * u(random)),
                           scaleTo(0.3f + 0.7f * u(random), 0.5f + 0.5f * u(random))))));
        stage->addChild(b);
    }
    game.frames(2);
    for (auto _ : state)
        game.engine().frame(HeadlessGame::kFrame);
    state.counters["loops_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// Registers `kind`/<screen> for each of `screens` the game has.
void perScreen(const char* kind, std::initializer_list<const char*> screens,
               void (*run)(benchmark::State&, const std::string&), benchmark::TimeUnit unit) {
    for (const char* screen : screens) {
        if (!app::hasScreen(screen)) continue;
        std::string name = screen;
        benchmark::RegisterBenchmark((std::string(kind) + "/" + name).c_str(),
                                     [name, run](benchmark::State& s) { run(s, name); })
            ->Unit(unit);
    }
}

} // namespace

int main(int argc, char** argv) {
    const auto everyScreen = {"MainScreen",          "Character_Selection", "PlayArea_1",
                              "PlayArea_2Brush",     "PlayArea_3Wash",      "PlayArea_4Toilet",
                              "PlayArea_5Mini_Main", "PlayArea_6Mini"};
    perScreen("Frame", everyScreen, frameOf, benchmark::kMicrosecond);
    perScreen("DrawList", everyScreen, drawListOf, benchmark::kMicrosecond);
    perScreen("Build", {"Character_Selection", "PlayArea_1", "PlayArea_4Toilet", "PlayArea_6Mini"},
              buildOf, benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Particles/DoneBurst", burst)->Unit(benchmark::kMicrosecond);
    perScreen("Raster", {"MainScreen", "PlayArea_1"}, rasterOf, benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Events/SceneDump", sceneDumpEvent)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Events/TouchLog", touchLogEvent);
    benchmark::RegisterBenchmark("ActionLoops", actionLoops)
        ->Arg(1)
        ->Arg(10)
        ->Arg(60)
        ->Arg(240)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("RunnerVisit", runnerThroughput)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
