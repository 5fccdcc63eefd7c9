// Start-up, lifecycle, screen flow and the host's view-height request.

#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "app/ViewScale.h"
#include "engine/FileStore.h"
#include "engine/Json.h"
#include "screens/MainScreen.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Records a copy of each event it is sent, in order. scenes() takes for granted that every event
// has an "ev" entry and every scene event a "name". The tests declare the log before the game, so
// locals are destroyed in an order that keeps it alive longer than the game holding its pointer.
struct EventLog : eng::EventSink {
    std::vector<eng::Json> events;
    void event(const eng::Json& ev) override { events.push_back(ev); }
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.find("ev")->string() == "scene") out.push_back(e.find("name")->string());
        return out;
    }
};

HeadlessOptions window(int w, int h) {
    HeadlessOptions o;
    o.width = w;
    o.height = h;
    return o;
}

HeadlessOptions withSink(eng::EventSink* sink) {
    HeadlessOptions o;
    o.sink = sink;
    return o;
}

struct ResolutionCase {
    int w, h;
    eng::Size design;
};

// GoogleTest finds this overload by argument type and uses it in failure messages; without it a
// parameter would be printed as raw bytes.
void PrintTo(const ResolutionCase& c, std::ostream* os) {
    *os << "window " << c.w << "x" << c.h << " design " << c.design.width << "x" << c.design.height;
}

class DesignResolution : public ::testing::TestWithParam<ResolutionCase> {};

// The design size equals the window with one exception among the cases: 2048x1536 is halved to
// 1024x768. Frame size, by contrast, stays the real window size in all of them.
TEST_P(DesignResolution, FollowsTheWindowExceptRetina) {
    const auto& c = GetParam();
    HeadlessGame g(window(c.w, c.h));
    EXPECT_EQ(g.director().winSize(), c.design);
    EXPECT_EQ(g.director().frameSize(), eng::Size(c.w, c.h));
    EXPECT_DOUBLE_EQ(g.director().frameInterval(), 1.0 / 60);
    EXPECT_EQ(g.screenName(), "SplashActivity");
}

// 2048x1535 is one pixel short of the halved size and keeps its full size, so the rule must
// compare the height exactly and not treat any large window as retina.
INSTANTIATE_TEST_SUITE_P(Windows, DesignResolution,
                         ::testing::Values(ResolutionCase{2048, 1536, {1024, 768}},
                                           ResolutionCase{1024, 768, {1024, 768}},
                                           ResolutionCase{1920, 1080, {1920, 1080}},
                                           ResolutionCase{2048, 1535, {2048, 1535}}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // size is joined with a plain x, as in Window2048x1536.
                             return eng::format("Window%dx%d", info.param.w, info.param.h);
                         });

TEST(AppStart, RunsTheSplashAndEmitsItsSceneEvent) {
    EventLog sink;
    HeadlessGame g(withSink(&sink));
    EXPECT_EQ(sink.scenes(), std::vector<std::string>{"SplashActivity"});
    ASSERT_NE(app::application(), nullptr);
}

struct VolumeCase {
    int sound;
    float musicAfter, effectsAfter;
};

void PrintTo(const VolumeCase& c, std::ostream* os) {
    *os << "status_sound " << c.sound << " music " << c.musicAfter << " effects " << c.effectsAfter;
}

class ForegroundVolumes : public ::testing::TestWithParam<VolumeCase> {};

// Going to the background zeroes both volumes whatever the switch says. Coming back reads
// status_sound: 1 gives music 0.2 and effects 1.0, while 0 and 7 leave both at zero. The screen
// pointer is compared at the end to show that the same layer object survived.
TEST_P(ForegroundVolumes, BackgroundMutesForegroundRestoresFromTheSwitch) {
    const auto& c = GetParam();
    HeadlessGame g;
    eng::Layer* before = g.screen();
    // Set after the game has been built, because start-up gives the switch a value of its own.
    status_sound = c.sound;
    g.background();
    EXPECT_FALSE(g.engine().isAnimating());
    EXPECT_EQ(g.audio().musicVolume(), 0);
    EXPECT_EQ(g.audio().effectsVolume(), 0);
    g.frames(5);
    g.foreground();
    EXPECT_TRUE(g.engine().isAnimating());
    EXPECT_FLOAT_EQ(g.audio().musicVolume(), c.musicAfter);
    EXPECT_FLOAT_EQ(g.audio().effectsVolume(), c.effectsAfter);
    g.frames(5);
    EXPECT_EQ(g.screen(), before); // nothing rebuilt
}

INSTANTIATE_TEST_SUITE_P(Sound, ForegroundVolumes,
                         ::testing::Values(VolumeCase{1, 0.2f, 1.0f}, VolumeCase{0, 0, 0},
                                           VolumeCase{7, 0, 0}), // other values: left as muted
                         [](const auto& info) { return eng::format("Sound%d", info.param.sound); });

// The engine's time has to grow over 30 background frames while isAnimating() stays false, so code
// that needs to pause with the game cannot rely on the engine time standing still.
TEST(AppLifecycle, BackgroundStopsTheClockOfTheScene) {
    HeadlessGame g;
    g.background();
    double t = g.engine().time();
    g.frames(30);
    EXPECT_GT(g.engine().time(), t); // time runs, the scene does not
    EXPECT_FALSE(g.engine().isAnimating());
}

TEST(AppLifecycle, LostContextResetsDrawingAndPostsForegroundWithoutRebuilding) {
    EventLog sink;
    HeadlessGame g(withSink(&sink));
    int notified = 0, resets = 0;
    // The address of the counter serves as the observer's key. The same key removes it at the end
    // of the test, which matters because notified is destroyed before the game and the callback
    // refers to it.
    g.engine().addObserver("event_come_to_foreground", &notified, [&] { ++notified; });
    g.engine().setDrawingResetHook([&] { ++resets; });
    eng::Layer* before = g.screen();
    app::AppDelegate* a = app::application();
    g.lostContext();
    // Three frames follow the one lost context, so a reset or notification repeated per frame
    // would push a counter past 1.
    g.frames(3);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(g.screen(), before);
    EXPECT_EQ(app::application(), a);
    EXPECT_EQ(sink.scenes(), std::vector<std::string>{"SplashActivity"});
    g.engine().removeObservers(&notified);
}

// A refused change is reported by the false return value and by the log, and the scene pointer
// must be the same after two more frames, which would have carried out a change that was merely
// delayed.
TEST(ScreenFlow, UnknownScreenLogsOnceAndKeepsTheRunningScene) {
    HeadlessGame g;
    eng::Scene* before = g.director().runningScene();
    EXPECT_FALSE(app::changeScreen("NoSuchScreen"));
    g.frames(2);
    EXPECT_EQ(g.director().runningScene(), before);
    int lines = 0;
    // Each comparison adds 0 or 1, so this counts lines that match in full; a contains() check
    // could not tell one line from two.
    for (const auto& l : g.log().lines())
        lines += l == "Screen not available: NoSuchScreen";
    EXPECT_EQ(lines, 1);
}

// Its init() fails on purpose, to drive the failure path of both builders below.
struct FailingScreen : eng::Layer {
    bool init() override { return false; }
};

// The two builders fail differently: createSceneWith still returns a scene, with no children,
// while createLayer returns null, so a caller of createLayer has to check. The failed scene emits
// no scene event, which leaves the splash as the sole entry in the log.
TEST(ScreenFlow, AFailedBuildGivesAnEmptySceneAndALogLine) {
    EventLog sink;
    HeadlessGame g(withSink(&sink));
    auto scene = app::createSceneWith<FailingScreen>("FailingScreen");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->children().empty());
    EXPECT_EQ(app::createLayer<FailingScreen>("FailingScreen"), nullptr);
    EXPECT_TRUE(g.log().contains("Screen build failed: FailingScreen (showing an empty scene)"));
    EXPECT_EQ(sink.scenes(), std::vector<std::string>{"SplashActivity"});
}

// The order matters to screens that share globals: the new screen's build writes View while the
// old screen is still the running one, and the swap takes effect with the next frame.
TEST(ScreenFlow, ChangeBuildsTheNewScreenBeforeTheOldOneLeaves) {
    HeadlessGame g;
    eng::Layer* splash = g.screen();
    ASSERT_TRUE(app::changeScreen("MainScreen"));
    EXPECT_EQ(View, 1);            // the new screen's build has run
    EXPECT_EQ(g.screen(), splash); // the old one runs until the end of the frame
    g.frames(1);
    EXPECT_EQ(g.screenName(), "MainScreen");
}

TEST(ScreenFlow, RegisteredScreensAreKnownByName) {
    EXPECT_TRUE(app::hasScreen("SplashActivity"));
    EXPECT_TRUE(app::hasScreen("MainScreen"));
    EXPECT_FALSE(app::hasScreen("LanguageSelection")); // a popup, not a screen
}

// The globals set here get values different from their initial ones, so one that resetGlobals()
// forgot would show. Iphone_Scale is only read.
TEST(Globals, ResetRestoresTheInitialValues) {
    SelectedCharacter = 3;
    LanguageID = 2;
    status_sound = 0;
    Alphabet_Counter = 9;
    View = 4;
    var_lang_open = 10;
    // The local layer keeps the object alive to the end of the test, so langauge3 can be expired
    // afterwards only because the reset cleared it, not because the layer died.
    auto layer = eng::Layer::create();
    langauge3 = layer;
    ScalePixels = 12;
    IsScaleWithAnimation = true;
    app::resetGlobals();
    EXPECT_EQ(SelectedCharacter, 1);
    EXPECT_EQ(LanguageID, 10);
    EXPECT_EQ(status_sound, 1);
    EXPECT_EQ(Alphabet_Counter, 1);
    EXPECT_EQ(View, 0);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_TRUE(langauge3.expired());
    EXPECT_EQ(ScalePixels.load(), 100.0f);
    EXPECT_FALSE(IsScaleWithAnimation.load());
    EXPECT_EQ(Iphone_Scale, 1);
}

// One request and its results: n is the number parsed from the text, pixels is n - 1, and scale is
// the absolute value of pixels divided by 100. For "-20" that gives -20, then -21, then 0.21.
struct RequestCase {
    const char* text;
    int n;
    float pixels, scale;
};

void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << "text '" << c.text << "' reads " << c.n;
}

// The request text as an identifier: letters and digits stay, the rest is spelt out.
std::string requestName(const char* text) {
    // The prefix gives even an empty text a valid name, TextEmpty. A text of two spaces and +75%
    // becomes TextSpaceSpacePlus75Percent.
    std::string name = "Text";
    if (!*text) name += "Empty";
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case ' ':
            name += "Space";
            break;
        case '+':
            name += "Plus";
            break;
        case '-':
            name += "Minus";
            break;
        case '%':
            name += "Percent";
            break;
        default:
            // The cast is needed because std::isalnum is undefined for negative values, which a
            // plain char can hold.
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
    }
    return name;
}

class ViewHeightRequest : public ::testing::TestWithParam<RequestCase> {};

// The flag and the numbers are checked before a frame runs, since a screen that takes up the
// request clears the flag. The log line carries the number as parsed, 90 for "90", and not the
// reduced 89.
TEST_P(ViewHeightRequest, ParsesLikeAtoiAndAsksForAbsoluteTruncatedPercent) {
    const auto& c = GetParam();
    HeadlessGame g;
    app::hostScaleMyView(c.text);
    EXPECT_TRUE(IsScaleWithAnimation.load());
    EXPECT_FLOAT_EQ(ScalePixels.load(), c.pixels);
    EXPECT_FLOAT_EQ(app::requestedViewScale(), c.scale);
    g.frames(1);
    EXPECT_TRUE(g.log().contains(std::to_string(c.n) + " View Scale"));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ViewHeightRequest,
    ::testing::Values(RequestCase{"90", 90, 89, 0.89f}, RequestCase{"100", 100, 99, 0.99f},
                      RequestCase{"abc", 0, -1, 0.01f}, RequestCase{"", 0, -1, 0.01f},
                      RequestCase{"-20", -20, -21, 0.21f}, RequestCase{"  +75%", 75, 74, 0.74f},
                      RequestCase{"12abc", 12, 11, 0.11f}, RequestCase{"150", 150, 149, 1.49f},
                      // too many digits saturates instead of overflowing
                      RequestCase{"99999999999", 2147483647, 2147483646.0f, 21474836.46f}),
    [](const auto& info) { return requestName(info.param.text); });

// The stored initial value is 100 itself, giving 1.0. A host asking for "100" gets 99 and so 0.99,
// because the subtraction belongs to the request and not to the stored value.
TEST(ViewHeight, InitialValueAsksForFullHeight) {
    app::resetGlobals();
    EXPECT_FLOAT_EQ(app::requestedViewScale(), 1.0f);
}

// No frame runs here: ScaleMyView_Init sets the height directly and uses up the request. The
// anchor at the middle of the bottom edge keeps that edge in place while the layer shrinks, and
// the width is untouched.
TEST(ViewHeight, InitAppliesAtOnceAtTheBottomEdge) {
    HeadlessGame g;
    app::hostScaleMyView("90");
    auto layer = eng::Layer::create();
    app::ScaleMyView_Init(*layer);
    EXPECT_EQ(layer->anchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(layer->scaleY(), 0.89f);
    EXPECT_FLOAT_EQ(layer->scaleX(), 1.0f);
    EXPECT_FALSE(IsScaleWithAnimation.load());
}

TEST(ViewHeight, TwoRequestsInOneFrameOnlyTheSecondApplies) {
    HeadlessGame g;
    eng::Layer* splash = g.screen();
    app::hostScaleMyView("50");
    app::hostScaleMyView("80");
    // Half a second is the length of the animation; the two extra frames leave room for the frame
    // in which the splash picks the request up. 80 ends as 0.79.
    g.wait(0.5);
    g.frames(2);
    EXPECT_FLOAT_EQ(splash->scaleY(), 0.79f);
    EXPECT_FLOAT_EQ(splash->scaleX(), 1.0f);
    EXPECT_FALSE(IsScaleWithAnimation.load());
}

TEST(ViewHeight, AnimatesInHalfASecond) {
    HeadlessGame g;
    eng::Layer* splash = g.screen();
    app::hostScaleMyView("51");
    g.frames(1); // the splash sees the request and starts its animation
    // At 60 frames a second, 15 frames are a quarter of a second, so the height must be strictly
    // between start and target. Another 15 complete the half second, and 51 ends at 0.5.
    g.frames(15);
    EXPECT_GT(splash->scaleY(), 0.5f);
    EXPECT_LT(splash->scaleY(), 1.0f);
    g.frames(15);
    EXPECT_FLOAT_EQ(splash->scaleY(), 0.5f);
}

// The host thread sends 200 requests while this thread runs frames, so requests land in the middle
// of animations. What counts is that the last one wins: 200 is stored as 199 and ends as 1.99.
TEST(ViewHeight, RequestsFromAnotherThreadArriveWhole) {
    HeadlessGame g;
    std::thread host([] {
        for (int i = 1; i <= 200; ++i)
            app::hostScaleMyView(std::to_string(i));
    });
    for (int i = 0; i < 20; ++i)
        g.frames(1);
    // Joining first makes sure the last request is in before the wait starts; 0.6 seconds then
    // outlasts the half-second animation.
    host.join();
    g.wait(0.6);
    EXPECT_FLOAT_EQ(ScalePixels.load(), 199.0f);
    EXPECT_FLOAT_EQ(g.screen()->scaleY(), 1.99f);
}

} // namespace

namespace {

// A launch of the game with its settings in `dir`, showing a freshly built main screen.
struct Launch {
    // The options are built by a static function because they are needed to construct the game
    // member. Two launches share nothing on purpose but the directory.
    explicit Launch(const std::string& dir) : game(options(dir)) { game.frames(1); }
    static HeadlessOptions options(const std::string& dir) {
        HeadlessOptions o;
        o.dataDir = dir;
        o.start = "MainScreen";
        return o;
    }
    // Valid only while the main screen is showing, since the cast yields null for any other
    // screen.
    MainScreen& main() { return *dynamic_cast<MainScreen*>(game.screen()); }
    void tapSound() {
        eng::Vec2 c = game.centreOf(*main().soundButton());
        game.tap(c.x, c.y);
    }
    HeadlessGame game;
};

// The process id keeps test processes running side by side apart, and the removal clears what an
// earlier process with the same id may have left.
std::string freshDir(const std::string& name) {
    std::string dir = ::testing::TempDir() + name + "_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Each block destroys its game before the next launch, so the switch can travel only through the
// files in dir. The first launch turns sound off, the second finds it off and turns it on, the
// third finds it on; both directions are thus shown to be saved.
TEST(SoundSwitch, RememberedAcrossLaunches) {
    std::string dir = freshDir("sound_switch");
    {
        Launch l(dir);
        EXPECT_EQ(status_sound, 1) << "a first launch has sound";
        l.game.wait(2.0);
        l.tapSound();
        EXPECT_EQ(status_sound, 0);
    }
    {
        Launch l(dir);
        EXPECT_EQ(status_sound, 0);
        EXPECT_EQ(l.main().soundButton()->pictureName(), "Main_soundoff.png");
        EXPECT_FLOAT_EQ(l.game.audio().musicVolume(), 0);
        l.game.wait(2.0);
        l.tapSound();
        EXPECT_FLOAT_EQ(l.game.audio().musicVolume(), 0.2f);
    }
    Launch l(dir);
    EXPECT_EQ(status_sound, 1);
    std::filesystem::remove_all(dir);
}

TEST(SoundSwitch, AStoreWithoutTheKeyReadsAsOn) {
    std::string dir = freshDir("sound_switch_old");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the launch reads it.
    std::ofstream(dir + "/" + eng::FileStore::kFileName)
        << "littlehabits-store 1\nb IsLocalAppLanguage 1\ni MyLanguageCode 4\nend\n";
    Launch l(dir);
    EXPECT_EQ(status_sound, 1);
    EXPECT_EQ(l.main().soundButton()->pictureName(), "Main_soundon.png");
    // The initial LanguageID is 10, so reading 4 shows that the store was accepted; otherwise
    // sound being on could simply mean that the whole file had been ignored.
    EXPECT_EQ(LanguageID, 4) << "the old keys still read";
    std::filesystem::remove_all(dir);
}

} // namespace
