// The splash screen: layouts by orientation, the play picture, the more-apps page and the
// back key, with touches converted into the layer's own (view-scaled) space.

#include "Fixtures.h"

#include "app/Globals.h"
#include "app/ViewScale.h"
#include "platform/demoClass.h"
#include "screens/SplashActivity.h"

#include <gtest/gtest.h>

namespace {

// Yields null when the running screen is not a SplashActivity. The layout and square-window tests
// assert on that first; the others dereference the result directly, relying on a default
// HeadlessGame opening on the splash.
SplashActivity* splashOf(HeadlessGame& g) {
    return dynamic_cast<SplashActivity*>(g.screen());
}

// One window size with the layout it must produce. playCentre is where the picture ends up after
// scaling, and scale applies to both the background and the play picture.
struct LayoutCase {
    int w, h;
    const char* background;
    eng::Vec2 playCentre;
    eng::Vec2 scale;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// LayoutCase; without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "window " << c.w << "x" << c.h << " " << c.background;
}

class SplashLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SplashLayout, PlacesPicturesForTheOrientation) {
    const auto& c = GetParam();
    HeadlessGame g(windowOf(c.w, c.h));
    SplashActivity* s = splashOf(g);
    ASSERT_NE(s, nullptr);
    eng::Node* bg = g.find(c.background);
    ASSERT_NE(bg, nullptr);
    // Positions are compared with winSize rather than with c.w and c.h, because the 2048x1536 case
    // expects the same coordinates as 1024x768.
    const eng::Size win = g.director().winSize();
    EXPECT_FLOAT_EQ(bg->position().x, win.width / 2);
    EXPECT_FLOAT_EQ(bg->position().y, win.height / 2);
    EXPECT_FLOAT_EQ(bg->scaleX(), c.scale.x);
    EXPECT_FLOAT_EQ(bg->scaleY(), c.scale.y);
    ASSERT_NE(s->playPicture(), nullptr);
    EXPECT_EQ(s->playPicture()->pictureName(), "play_portrait.png");
    eng::Vec2 centre = g.centreOf(*s->playPicture());
    EXPECT_NEAR(centre.x, c.playCentre.x, 0.01);
    EXPECT_NEAR(centre.y, c.playCentre.y, 0.01);
    EXPECT_FLOAT_EQ(s->playPicture()->scaleX(), c.scale.x);
    EXPECT_FLOAT_EQ(s->playPicture()->scaleY(), c.scale.y);
    EXPECT_EQ(s->playPicture()->zOrder(), 0);
    // Opening the splash makes exactly this one host call, which is why the tests below clear the
    // host before they count calls.
    EXPECT_EQ(g.host().methods(), std::vector<std::string>{"hideMore"});
}

// The 1280x800 row follows from the 1024x768 one: x is 538 * 1280/1024 = 672.5 and y is 203 *
// 800/768 = 211.4583, so the two axes scale separately. Each generated name, such as
// Window1280x800, must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Windows, SplashLayout,
    ::testing::Values(LayoutCase{1024, 768, "splash_brightkite_landscape.png", {538, 203}, {1, 1}},
                      LayoutCase{1280,
                                 800,
                                 "splash_brightkite_landscape.png",
                                 {672.5f, 211.4583f},
                                 {1.25f, 800 / 768.0f}},
                      LayoutCase{768, 1024, "splash_brightkite_portarit.png", {398, 236}, {1, 1}},
                      LayoutCase{
                          2048, 1536, "splash_brightkite_landscape.png", {538, 203}, {1, 1}}),
    [](const auto& info) { return eng::format("Window%dx%d", info.param.w, info.param.h); });

TEST(Splash, PlayStartsTheMusicThenOpensTheMainScreenAtOnce) {
    // Declared before the game so that it is destroyed after it: the options hold only a pointer
    // to it.
    EventLog sink;
    HeadlessOptions o;
    o.sink = &sink;
    HeadlessGame g(o);
    eng::Vec2 c = g.centreOf(*splashOf(g)->playPicture());
    g.tap(c.x, c.y);
    EXPECT_TRUE(g.log().contains("method called"));
    // The marker, and the hits that are only logged, are tracing for the developer: the
    // terminal shows them only when asked to (--verbose), never to a player.
    int marked = 0;
    for (const auto& e : sink.events) {
        if (e.find("ev")->string() != "log") continue;
        const std::string& text = e.find("text")->string();
        // rfind with position 0 matches only at the start of the text, so this is a prefix test
        // for the analytics lines.
        if (text != "method called" && text.rfind("Analytics (not sent)", 0) != 0) continue;
        ++marked;
        const eng::Json* level = e.find("level");
        EXPECT_TRUE(level && level->string() == "debug") << text;
    }
    // Without a minimum count the loop would also pass when no event matched at all.
    EXPECT_GE(marked, 2); // the marker and the splash's own hit
    EXPECT_FALSE(g.director().isInTransition());
    g.frames(1);
    EXPECT_EQ(g.screenName(), "MainScreen");
    auto music = sink.music();
    ASSERT_GE(music.size(), 4u);
    EXPECT_EQ(music[0], "play BG_Sound.m4a");
    EXPECT_EQ(music[1], "volume 0.3");
    // find returns the first match, so BG.ogg must first start as the fourth music event. A
    // missing entry would give the size of the list, which the assertion above keeps at 4 or more,
    // so it cannot pass as 3.
    EXPECT_EQ(std::find(music.begin(), music.end(), "play BG.ogg") - music.begin(), 3);
    EXPECT_EQ(g.audio().music(), "BG.ogg");
    EXPECT_TRUE(g.log().contains("ccp(POSX*538,POSY*203)"));
}

TEST(Splash, TapOutsideOpensMoreAppsEveryTimeAndStays) {
    HeadlessGame g;
    g.host().clear();
    eng::Rect box = splashOf(g)->playPicture()->boundingBox();
    // Just past the left edge, and below just past the maxY edge: two units are enough to miss, so
    // the hit area is the picture's bounding box without a margin.
    g.tap(box.minX() - 2, box.midY());
    g.frames(1);
    g.tap(box.midX(), box.maxY() + 2);
    g.frames(1);
    EXPECT_EQ(g.screenName(), "SplashActivity");
    // One call for each miss. The fatal check also keeps the loop below from passing on an empty
    // list.
    ASSERT_EQ(g.host().calls().size(), 2u);
    for (const auto& call : g.host().calls()) {
        EXPECT_EQ(call.className, host_classes::engineActivity());
        EXPECT_EQ(call.method, "openMoreApps");
        EXPECT_EQ(call.signature, "()V");
    }
}

// Together with the next test this fixes the rule that the point of release decides the hit,
// wherever the touch began.
TEST(Splash, ATouchBeganOutsideAndEndedOnPlayCounts) {
    HeadlessGame g;
    g.host().clear();
    eng::Rect box = splashOf(g)->playPicture()->boundingBox();
    g.down(box.minX() - 50, box.midY());
    g.frames(1);
    g.move(box.midX(), box.midY());
    g.frames(1);
    g.up(box.midX(), box.midY());
    g.frames(1);
    EXPECT_EQ(g.screenName(), "MainScreen");
}

TEST(Splash, ATouchBeganOnPlayAndEndedOutsideIsAMiss) {
    HeadlessGame h;
    h.host().clear();
    eng::Rect box = splashOf(h)->playPicture()->boundingBox();
    h.down(box.midX(), box.midY());
    h.frames(1);
    h.up(box.minX() - 50, box.midY());
    h.frames(1);
    EXPECT_EQ(h.screenName(), "SplashActivity");
    EXPECT_EQ(h.host().methods(), std::vector<std::string>{"openMoreApps"});
}

TEST(Splash, TouchesFollowTheViewScaling) {
    HeadlessGame g;
    app::hostScaleMyView("50"); // 49 % high
    // The scaling needs time to run; the fatal check below stops the test if 0.49 has not been
    // reached, since the later numbers depend on it.
    g.wait(0.6);
    SplashActivity* s = splashOf(g);
    ASSERT_FLOAT_EQ(s->scaleY(), 0.49f);
    g.host().clear();
    // Where the picture was before the scaling is now empty.
    g.tap(538, 203);
    g.frames(1);
    EXPECT_EQ(g.host().methods(), std::vector<std::string>{"openMoreApps"});
    // The drawn picture, lower down, is hit.
    eng::Vec2 drawn = g.centreOf(*s->playPicture());
    EXPECT_NEAR(drawn.y, 203 * 0.49f, 0.01);
    g.tap(drawn.x, drawn.y);
    // The tap at about y = 99.47 is divided by 0.49 and comes back to 203. It is read before the
    // next frame, which replaces the splash that s points to.
    EXPECT_NEAR(s->touchPoint().y, 203, 0.01);
    g.frames(1);
    EXPECT_EQ(g.screenName(), "MainScreen");
}

TEST(Splash, BackKeyGoesToTheHostAndStays) {
    HeadlessGame g;
    g.host().clear();
    g.back();
    g.frames(1);
    g.back();
    g.frames(1);
    EXPECT_EQ(g.screenName(), "SplashActivity");
    // One getInstance call for each press: the splash stays open after the first, so the second is
    // handed over as well. The desktop host answers this same method by leaving the game.
    ASSERT_EQ(g.host().calls().size(), 2u);
    EXPECT_EQ(g.host().calls()[0].className, host_classes::mainActivity());
    EXPECT_EQ(g.host().calls()[0].method, "getInstance");
    EXPECT_EQ(g.host().calls()[0].signature, host_classes::mainActivitySignature());
    EXPECT_EQ(logCount(g, "Open Web View......"), 2);
    EXPECT_EQ(logCount(g, "Back Key Click"), 2);
}

// With width equal to height neither the landscape nor the portrait layout is built, so
// playPicture() is null and the touch handling must treat a tap as a miss without it.
TEST(Splash, SquareWindowBuildsNoPicturesAndATapAsksForMoreApps) {
    HeadlessGame g(windowOf(800, 800));
    SplashActivity* s = splashOf(g);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->playPicture(), nullptr);
    EXPECT_EQ(g.find("play_portrait.png"), nullptr);
    g.host().clear();
    g.tap(400, 400);
    g.frames(1);
    EXPECT_EQ(g.screenName(), "SplashActivity");
    EXPECT_EQ(g.host().methods(), std::vector<std::string>{"openMoreApps"});
}

} // namespace
