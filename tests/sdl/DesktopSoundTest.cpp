// The desktop program's mixed output, captured through SDL's disk audio driver: the suite's
// scripted visit (tests/scripts/visit.txt), with every sound it starts beginning in the same
// instant, never reaches full scale.

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "desktop/Desktop.h"
#include "engine/sdl/MixLimiter.h"
#include "tools/runner/lib/Runner.h"

#include "support/Required.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// The open output device (the mixer opens one), 0 if none.
SDL_AudioDeviceID openDevice() {
    for (SDL_AudioDeviceID id = 1; id < 16; ++id)
        if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
    return 0;
}

// The running screen's name ("" if none).
std::string screenOf(eng::Engine& e) {
    eng::Scene* scene = e.director().runningScene();
    if (scene)
        for (const auto& c : scene->children())
            if (auto* l = dynamic_cast<eng::Layer*>(c.get())) return l->screenName();
    return {};
}

void touch(eng::Engine& e, ScriptCommand::Kind kind, const std::vector<double>& num) {
    eng::Vec2 v =
        e.director().worldToView({static_cast<float>(num.at(0)), static_cast<float>(num.at(1))});
    eng::ViewTouch t{num.size() > 2 ? static_cast<int>(num[2]) : 0, v.x, v.y};
    if (kind == ScriptCommand::Kind::Down) e.director().touchesBegan({&t, 1});
    if (kind == ScriptCommand::Kind::Move) e.director().touchesMoved({&t, 1});
    if (kind == ScriptCommand::Kind::Up) e.director().touchesEnded({&t, 1});
}

// Plays a runner script's touches, waits and frames on `e`; false on a command it does not
// play (the visit uses none) or a screen other than the one expected.
bool play(eng::Engine& e, const std::vector<ScriptCommand>& script, std::string& why) {
    using K = ScriptCommand::Kind;
    const double frame = e.director().frameInterval();
    auto frames = [&](long n) {
        for (long i = 0; i < n; ++i)
            e.frame(frame);
    };
    for (const ScriptCommand& c : script) {
        switch (c.kind) {
        case K::Wait:
            frames(std::lround(std::ceil(c.num.at(0) / frame - 1e-6)));
            break;
        case K::Frames:
            frames(std::lround(c.num.at(0)));
            break;
        case K::Tap:
            touch(e, K::Down, c.num);
            frames(1);
            touch(e, K::Up, c.num);
            break;
        case K::Down:
        case K::Move:
        case K::Up:
            touch(e, c.kind, c.num);
            break;
        case K::ExpectScreen:
            if (screenOf(e) != c.text) {
                why = c.source + ": the screen is " + screenOf(e);
                return false;
            }
            break;
        case K::Dump:
            break;
        default:
            why = c.source + ": not played here";
            return false;
        }
    }
    return true;
}

TEST(DesktopSound, AVisitsSoundsAllAtOnceNeverReachFullScale) {
    REQUIRE_BUILT(app::hasScreen("MainScreen"), "no main screen built");
    const std::string dir =
        std::string(::testing::TempDir()) + "desktop_sound_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string raw = dir + "/out.raw";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    // The driver writes as fast as the mixer mixes instead of keeping to the clock.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::vector<ScriptCommand> script;
    {
        std::ifstream in(std::string(HABITS_SOURCE_DIR) + "/tests/scripts/visit.txt");
        std::string error;
        ASSERT_TRUE(parseScript(in, script, error)) << error;
    }
    app::resetGlobals();
    // The visit's own seed (its options line): the character is full after two dishes.
    auto engine = std::make_unique<eng::Engine>(desktop::makeServices(dir + "/data", 4, [] {}));
    SDL_AudioDeviceID device = openDevice();
    ASSERT_NE(device, 0u) << "the disk audio driver should open";
    // While the visit runs the mixer waits, so every sound the visit starts begins together.
    SDL_LockAudioDevice(device);
    app::nativeInit(*engine, 1024, 768);
    app::changeScreen("MainScreen");
    engine->frame(engine->director().frameInterval());
    std::string why;
    EXPECT_TRUE(play(*engine, script, why)) << why;
    const int playing = Mix_Playing(-1);
    const auto start = std::filesystem::file_size(raw);
    SDL_UnlockAudioDevice(device);
    // Two seconds of the mix (16-bit stereo at 44.1 kHz) past the moment of release.
    const std::uintmax_t want = start + 2 * 44100 * 4;
    for (long spins = 0; std::filesystem::file_size(raw) < want; ++spins) {
        ASSERT_LT(spins, 100000000L) << "the disk audio driver stopped writing";
        std::this_thread::yield();
    }
    app::shutdown();
    engine.reset();
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    EXPECT_GE(playing, 3) << "several effects at once";
    std::ifstream in(raw, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(start));
    std::vector<int16_t> mix(static_cast<size_t>(want - start) / 2);
    in.read(reinterpret_cast<char*>(mix.data()), static_cast<std::streamsize>(mix.size() * 2));
    ASSERT_EQ(static_cast<size_t>(in.gcount()), mix.size() * 2);
    int peak = 0;
    for (int16_t s : mix)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767) << "a sample at full scale, with " << playing << " effects at once";
    EXPECT_LE(peak, std::lround(eng::MixLimiter::kCeiling * 32767) + 1);
    EXPECT_GT(peak, 32767 / 10) << "the sounds were heard";
    std::filesystem::remove_all(dir);
}

} // namespace
