#include "tools/runner/lib/HeadlessGame.h"

#include "app/Globals.h"

#include <gtest/gtest.h>

namespace {

// The splash's play picture, found by name and tapped at its centre, opens the main
// screen whatever the window: the world point goes through the engine's own conversion.
TEST(HeadlessGame, TapsReachThePictureOnEveryWindow) {
    struct Case {
        int w, h;
        float x, y; // the play picture's centre in world points
    } cases[] = {{1024, 768, 538, 203}, {2048, 1536, 538, 203}, {1280, 800, 672.5f, 211.46f}};
    for (const auto& c : cases) {
        HeadlessOptions o;
        o.width = c.w;
        o.height = c.h;
        HeadlessGame g(o);
        EXPECT_EQ(g.screenName(), "SplashActivity");
        eng::Node* play = g.find("play_portrait.png");
        ASSERT_NE(play, nullptr) << c.w << "x" << c.h;
        eng::Vec2 p = g.centreOf(*play);
        EXPECT_NEAR(p.x, c.x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, c.y, 0.01) << c.w << "x" << c.h;
        g.tap(p.x, p.y);
        g.frames(1);
        EXPECT_EQ(g.screenName(), "MainScreen") << c.w << "x" << c.h;
    }
}

TEST(HeadlessGame, FindsNothingThatIsNotShown) {
    HeadlessGame g;
    EXPECT_EQ(g.find("no-such-picture.png"), nullptr);
    EXPECT_TRUE(g.findAll("no-such-picture.png").empty());
    EXPECT_EQ(g.findAll("play_portrait.png").size(), 1u);
}

TEST(HeadlessGame, EachGameStartsAfresh) {
    {
        HeadlessOptions o;
        o.start = "Character_Selection";
        o.character = 3;
        HeadlessGame g(o);
        EXPECT_EQ(g.screenName(), "Character_Selection");
        EXPECT_EQ(SelectedCharacter, 3);
        ASSERT_NE(g.memoryStore(), nullptr);
        ASSERT_NE(g.fakeHttp(), nullptr);
    }
    EXPECT_EQ(eng::Engine::current(), nullptr);
    HeadlessGame g;
    EXPECT_EQ(SelectedCharacter, 1);
    EXPECT_EQ(g.screenName(), "SplashActivity");
    EXPECT_NEAR(g.engine().time(), HeadlessGame::kFrame, 1e-9);
    g.wait(0.5);
    EXPECT_EQ(g.engine().frames(), 31u);
}

} // namespace
