// The desktop program's options, its host calls and the autoplay tour without a display.

#include "desktop/Desktop.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "desktop/Autoplay.h"
#include "desktop/LeavePrompt.h"
#include "engine/Sprite.h"
#include "tools/runner/lib/HeadlessGame.h"

#include "support/Required.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

// One command line and the options it must give. When ok is false the remaining fields are
// fillers, as the test returns before comparing them. verbose comes last with a default so that
// most rows can leave it out.
struct ArgsCase {
    std::vector<std::string> args;
    bool ok;
    int width, height;
    size_t shots;
    bool autoplay;
    std::string autoplayDir;
    bool verbose = false;
};

// Prints the arguments as typed, so a failing row can be recognised; GoogleTest picks it up by
// argument-dependent lookup.
void PrintTo(const ArgsCase& c, std::ostream* os) {
    *os << "args";
    if (c.args.empty()) *os << " none";
    for (const std::string& a : c.args)
        *os << " " << a;
}

// The arguments as an identifier: "--screenshot-at 2.5 b.png" becomes "ScreenshotAt_2p5_b_png".
std::string argsName(const std::vector<std::string>& args) {
    // GoogleTest refuses an empty parameter name, and the row without arguments would otherwise
    // produce one.
    if (args.empty()) return "NoArgs";
    std::string name;
    for (const std::string& a : args) {
        if (!name.empty()) name += '_';
        // An option loses its dashes, and the letter after each dash becomes a capital. upper
        // starts true for the first letter and is set again at each dash, so "--frame-report"
        // becomes "FrameReport".
        if (a.rfind("--", 0) == 0) {
            bool upper = true;
            for (char ch : a.substr(2)) {
                if (ch == '-') {
                    upper = true;
                    continue;
                }
                name +=
                    upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
                upper = false;
            }
            continue;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            const char ch = a[i];
            // Tells a decimal point from the dot before a file extension: in "2.5" a digit follows
            // and the dot becomes 'p', in "b.png" it becomes '_'. The bounds check comes first so
            // that a trailing dot reads nothing past the end.
            const bool digitNext =
                i + 1 < a.size() && std::isdigit(static_cast<unsigned char>(a[i + 1]));
            // Only letters, digits and underscores may appear in a test name. The minus sign gets
            // a word of its own, so "-1" becomes "Minus1" and stays distinct from "1".
            if (std::isalnum(static_cast<unsigned char>(ch)))
                name += ch;
            else if (ch == '-')
                name += "Minus";
            else if (ch == '.' && digitNext)
                name += 'p'; // 2.5 -> 2p5
            else
                name += '_';
        }
    }
    return name;
}

class DesktopArgsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(DesktopArgsTest, Parses) {
    const ArgsCase& c = GetParam();
    desktop::Options o;
    std::string error;
    ASSERT_EQ(desktop::parseArgs(c.args, o, error), c.ok) << error;
    // A rejected command line must explain itself; what it left in the options is not looked at.
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(o.width, c.width);
    EXPECT_EQ(o.height, c.height);
    EXPECT_EQ(o.shots.size(), c.shots);
    EXPECT_EQ(o.autoplay, c.autoplay);
    EXPECT_EQ(o.autoplayDir, c.autoplayDir);
    EXPECT_EQ(o.verbose, c.verbose);
}

// Portrait holds even when a later --window gives a wide size: 1280x800 becomes 800x1280. The
// directory after --autoplay is optional, and out/autoplay stands when it is absent. Well-formed
// numbers can still be refused, as with 10x10, a tour of 0 or a screenshot time of -1.
INSTANTIATE_TEST_SUITE_P(
    Options, DesktopArgsTest,
    ::testing::Values(
        ArgsCase{{}, true, 1024, 768, 0, false, "out/autoplay"},
        ArgsCase{{"--window", "2048x1536"}, true, 2048, 1536, 0, false, "out/autoplay"},
        ArgsCase{{"--portrait"}, true, 768, 1024, 0, false, "out/autoplay"},
        ArgsCase{{"--portrait", "--window", "1280x800"}, true, 800, 1280, 0, false, "out/autoplay"},
        ArgsCase{{"--screenshot-at", "1", "a.png", "--screenshot-at", "2.5", "b.png"},
                 true,
                 1024,
                 768,
                 2,
                 false,
                 "out/autoplay"},
        ArgsCase{{"--autoplay"}, true, 1024, 768, 0, true, "out/autoplay"},
        ArgsCase{{"--autoplay", "shots", "--seed", "3"}, true, 1024, 768, 0, true, "shots"},
        ArgsCase{{"--window", "big"}, false, 0, 0, 0, false, ""},
        ArgsCase{{"--window", "10x10"}, false, 0, 0, 0, false, ""},
        ArgsCase{{"--screenshot-at", "1"}, false, 0, 0, 0, false, ""},
        ArgsCase{{"--screenshot-at", "-1", "a.png"}, false, 0, 0, 0, false, ""},
        ArgsCase{{"--frames", "x"}, false, 0, 0, 0, false, ""},
        ArgsCase{{"--tour", "1", "--frame-report"}, true, 1024, 768, 0, false, "out/autoplay"},
        ArgsCase{{"--tour", "0"}, false, 0, 0, 0, false, ""},
        ArgsCase{{"--start", "PhysicsDemo"}, true, 1024, 768, 0, false, "out/autoplay"},
        ArgsCase{{"--start"}, false, 0, 0, 0, false, ""},
        ArgsCase{{"--verbose", "--portrait"}, true, 768, 1024, 0, false, "out/autoplay", true},
        ArgsCase{{"--fullscreen"}, false, 0, 0, 0, false, ""}),
    [](const auto& info) { return argsName(info.param.args); });

TEST(DesktopArgs, StartNamesTheFirstScreen) {
    desktop::Options o;
    std::string error;
    // An empty start means that no first screen was asked for.
    EXPECT_TRUE(o.start.empty());
    ASSERT_TRUE(desktop::parseArgs({"--start", "PhysicsDemo", "--seed", "3"}, o, error)) << error;
    EXPECT_EQ(o.start, "PhysicsDemo");
    EXPECT_EQ(o.seed, 3u);
}

TEST(DesktopLog, ShowsDebugLinesOnlyWhenVerbose) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        desktop::DesktopLog log;
        log.setVerbose(verbose);
        // Only one stderr capture may be active at a time, so each pass has to end its own with
        // GetCapturedStderr before the next begins.
        testing::internal::CaptureStderr();
        log.write(eng::LogLevel::Debug, "POSX*1,POSY*2");
        log.write(eng::LogLevel::Info, "Success. Thank You");
        log.debug("method called");
        std::string out = testing::internal::GetCapturedStderr();
        // Only the line written at Debug level depends on the flag; the one passed to debug() is
        // expected in both passes.
        EXPECT_EQ(out, std::string(verbose ? "POSX*1,POSY*2\n" : "") +
                           "Success. Thank You\nmethod called\n");
    }
}

// The leave prompt on the frames of a 60 Hz loop.
class LeavePromptTest : public ::testing::Test {
  protected:
    // Steps the prompt frame by frame and returns true if any of those frames asked to leave.
    bool run(double seconds) {
        bool leave = false;
        // Adding 0.5 rounds to the nearest frame, so 1.9 s is 114 frames and 0.1 s is 6, together
        // exactly the 120 of a two-second hold. update is called on the left of the || so that it
        // still runs on each frame after leave has become true.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            leave = p.update(1.0 / 60) || leave;
        return leave;
    }
    // GoogleTest builds a new fixture for each test, so no hold or open state passes from one test
    // to the next.
    desktop::LeavePrompt p;
};

TEST_F(LeavePromptTest, LeavesOnlyAfterEscapeOrTheBarIsHeldTwoSeconds) {
    p.open();
    p.escapeDown();
    EXPECT_FALSE(run(1.9));
    p.escapeUp(); // let go: the hold starts over
    // The 1.9 s hold and this 0.1 s add up to two seconds, so a hold that survived the release
    // would leave here.
    EXPECT_FALSE(run(0.1));
    p.escapeDown();
    EXPECT_FALSE(run(1.9));
    EXPECT_TRUE(run(0.1));
    EXPECT_FALSE(p.isOpen());

    // Escape was never released after the hold above, yet that press must not count towards the
    // reopened prompt.
    p.open();
    // Twenty presses of 0.25 s make five seconds of contact in all, well over the two needed, so
    // the prompt must be timing each press by itself and not their sum.
    for (int tap = 0; tap < 20; ++tap) { // a child tapping the bar quickly
        p.pressDown(true);
        EXPECT_FALSE(run(0.25));
        p.pressUp();
        EXPECT_FALSE(run(0.1));
    }
    EXPECT_TRUE(p.isOpen());
    p.pressDown(true);
    EXPECT_TRUE(run(2.0));
}

TEST_F(LeavePromptTest, ATapElsewhereOrWaitingGoesBackToTheGame) {
    p.open();
    // false means that the press landed outside the bar, which closes the prompt on the press
    // itself without waiting for the release.
    p.pressDown(false);
    EXPECT_FALSE(p.isOpen());
    p.pressUp();
    p.escapeDown(); // a closed prompt takes no hold
    // Three seconds is longer than the hold needed to leave, so a hold counted while closed would
    // show up here.
    EXPECT_FALSE(run(3));

    p.open();
    // Stops just short of the idle limit and then crosses it. Both runs return false, because
    // closing by itself goes back to the game and does not leave it.
    EXPECT_FALSE(run(desktop::LeavePrompt::kCloseAfterSeconds - 0.1));
    EXPECT_TRUE(p.isOpen());
    EXPECT_FALSE(run(0.1));
    EXPECT_FALSE(p.isOpen());
}

TEST(DesktopHost, BackKeyHandedToTheHostLeavesTheGame) {
    int exits = 0;
    // The callback stands for leaving the game. The class name is made up, so the host cannot
    // depend on the game's real one; showMore is accepted without leaving, while getInstance, the
    // call the splash makes for the back key, runs the callback once.
    desktop::DesktopHost host([&] { ++exits; });
    EXPECT_TRUE(host.callStatic("a/B", "showMore", "()V", {}));
    EXPECT_EQ(exits, 0);
    host.callStatic("a/B", "getInstance", "()La/B;", {});
    EXPECT_EQ(exits, 1);
}

TEST(DesktopAutoplay, ToursTheScreensAndWritesAContactSheet) {
    // Both drivers must be set before the services are made, since SDL reads them when its
    // subsystems start.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    REQUIRE_BUILT(app::hasScreen("SplashActivity"), "no splash screen built");
    // The process id keeps test processes running side by side out of each other's directory;
    // anything left under the same name is removed first.
    std::string dir =
        std::string(::testing::TempDir()) + "autoplay_test_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    // The game's globals outlive a single test in this process, so they are reset before a new
    // engine uses them.
    app::resetGlobals();
    // Captured by reference in the leave callback, so it is declared before the engine that may
    // call it.
    bool quit = false;
    auto engine = std::make_unique<eng::Engine>(
        desktop::makeServices(dir + "/data", 1, [&] { quit = true; }));
    app::nativeInit(*engine, 512, 384);
    desktop::AutoplayReport r = desktop::autoplay(*engine, dir);
    // The app was initialised with this engine, so it is shut down while the engine still exists.
    app::shutdown();
    engine.reset();
    ASSERT_GE(r.shots.size(), 1u);
    // file_size throws for a missing file, which fails the test as well; the 100 bytes rule out an
    // empty or barely started picture.
    for (const auto& f : r.shots)
        EXPECT_GT(std::filesystem::file_size(f), 100u) << f;
    ASSERT_FALSE(r.contactSheet.empty());
    EXPECT_GT(std::filesystem::file_size(r.contactSheet), 100u);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(r.screens.empty());
    EXPECT_EQ(r.screens.front(), "SplashActivity");
    if (app::hasScreen("MainScreen")) {
        ASSERT_GE(r.screens.size(), 2u);
        EXPECT_EQ(r.screens[1], "MainScreen") << "the tap on play reached the main screen";
    }
    // The tour must end by itself, without going through the host's way of leaving the game.
    EXPECT_FALSE(quit);
    std::filesystem::remove_all(dir);
}

TEST(DesktopContactSheet, NothingToShowIsAFailureNotACrash) {
    EXPECT_FALSE(desktop::writeContactSheet({"/nonexistent.png"},
                                            std::string(::testing::TempDir()) + "sheet.png"));
}

} // namespace

// Whatever the window's shape, the desktop program fits the game into it: started at its
// design resolution in a window of another shape, each picture keeps its file's width to
// height on screen (a 1280 x 720 window shows bars at the sides, 800 x 600 none, a portrait
// window the portrait layouts). With --stretch the layout is stretched over the window
// instead, as a phone of that shape shows it.
TEST(DesktopWindowShape, PicturesKeepTheirShapeUnlessStretched) {
    struct Case {
        std::vector<std::string> args;
        // 1 means that the picture keeps its shape. For the stretched 1280x720 window it is 1.25 /
        // 0.9375, about 1.33: a third wider than the file.
        float widthStretch; // on-screen width-to-height over the file's
        const char* splash; // the splash's picture for the layout it takes
    } cases[] = {
        {{"--window", "1280x720"}, 1, "splash_brightkite_landscape.png"},
        {{"--window", "800x600"}, 1, "splash_brightkite_landscape.png"},
        {{"--window", "768x1024"}, 1, "splash_brightkite_portarit.png"},
        {{"--portrait", "--window", "1280x800"}, 1, "splash_brightkite_portarit.png"},
        {{"--window", "1280x720", "--stretch"},
         (1280 / 1024.0f) / (720 / 768.0f),
         "splash_brightkite_landscape.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        desktop::Options o;
        std::string error;
        ASSERT_TRUE(desktop::parseArgs(c.args, o, error)) << error;
        // The game is started at its design size and only then given the real window through
        // setFrameSize, so the letterbox has to bridge any difference in shape.
        const eng::Size design = desktop::designFor(o);
        HeadlessOptions h;
        h.width = static_cast<int>(design.width);
        h.height = static_cast<int>(design.height);
        HeadlessGame g(h);
        eng::Director& d = g.director();
        d.setFrameSize({static_cast<float>(o.width), static_cast<float>(o.height)});
        g.frames(2);
        // On screen: the world box through the letterbox, in frame pixels.
        auto onScreen = [&](const eng::Node& n) {
            // Both corners are converted and subtracted, so the bars' offset cancels out; fabs
            // makes the ratio independent of the direction in which either axis runs.
            const eng::Rect r = n.boundingBox();
            const eng::Vec2 a = d.worldToView({r.origin.x, r.origin.y});
            const eng::Vec2 b =
                d.worldToView({r.origin.x + r.size.width, r.origin.y + r.size.height});
            return std::fabs(b.x - a.x) / std::fabs(b.y - a.y);
        };
        for (const char* picture : {c.splash, "play_portrait.png"}) {
            SCOPED_TRACE(picture);
            // A picture that was not found and a node that is not a sprite both end as null here,
            // so one check covers both.
            const auto* sprite = dynamic_cast<eng::Sprite*>(g.find(picture));
            ASSERT_NE(sprite, nullptr);
            const eng::Size file = sprite->contentSize();
            EXPECT_NEAR(onScreen(*sprite) / (file.width / file.height), c.widthStretch, 0.01f);
        }
        // The frame is the window: the design area fills it in one direction at least.
        const eng::Rect area = d.letterbox().area();
        // One side is enough: a 1024x768 design in 1280x720 scales by 0.9375 to 960x720, which
        // fills the height and leaves 160 pixels of bar on each side. The tolerance of one pixel
        // allows for rounding.
        EXPECT_TRUE(std::fabs(area.size.width - static_cast<float>(o.width)) < 1 ||
                    std::fabs(area.size.height - static_cast<float>(o.height)) < 1);
    }
}
