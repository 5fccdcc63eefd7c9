// The idle hint of the screens before play (frame/ButtonHint): after twelve quiet seconds
// the hand presses the button the screen waits for.

#include "frame/ButtonHint.h"

#include "app/Design.h"
#include "app/ScreenFlow.h"
#include "minigames/PlayArea_5Mini_Main.h"
#include "screens/Character_Selection.h"
#include "screens/MainScreen.h"
#include "screens/SplashActivity.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Gives null when the current screen is of another type. The table's functions dereference the
// result unchecked, so the test asserts the screen's name before it calls any of them.
template <class T> T* as(HeadlessGame& g) {
    return dynamic_cast<T*>(g.screen());
}

} // namespace

TEST(ButtonHint, FrontScreensShowTheirButtonAfterTwelveQuietSeconds) {
    struct Case {
        const char* screen;
        // Functions rather than pointers, because each row's screen exists only once its own game
        // has been built inside the loop.
        std::function<ButtonHint*(HeadlessGame&)> hint;
        std::function<const eng::Node*(HeadlessGame&)> target;
    } cases[] = {
        {"SplashActivity", [](HeadlessGame& g) { return &as<SplashActivity>(g)->hint(); },
         [](HeadlessGame& g) { return as<SplashActivity>(g)->playPicture(); }},
        {"MainScreen", [](HeadlessGame& g) { return &as<MainScreen>(g)->hint(); },
         [](HeadlessGame& g) { return as<MainScreen>(g)->playButton(); }},
        {"Character_Selection", [](HeadlessGame& g) { return &as<Character_Selection>(g)->hint(); },
         [](HeadlessGame& g) { return as<Character_Selection>(g)->character(1); }},
        {"PlayArea_5Mini_Main", [](HeadlessGame& g) { return &as<PlayArea_5Mini_Main>(g)->hint(); },
         [](HeadlessGame& g) { return as<PlayArea_5Mini_Main>(g)->playButton(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        HeadlessOptions o;
        // The splash screen is expected from the default options, so only the other rows name a
        // start screen.
        if (std::string(c.screen) != "SplashActivity") o.start = c.screen;
        HeadlessGame g(o);
        g.frames(1);
        ASSERT_EQ(g.screenName(), c.screen);
        ButtonHint* hint = c.hint(g);
        ASSERT_NE(hint, nullptr);
        HintHand& hand = hint->hand();
        // 11.8 s and then 0.3 s more put the twelve-second mark between the two checks, so a hint
        // that comes too early fails as well as one that comes too late.
        g.wait(11.8);
        EXPECT_FALSE(hand.isRunning());
        g.wait(0.3);
        ASSERT_TRUE(hand.isRunning());
        // Once the hand has come down, its fingertip is on the button.
        g.wait(0.75);
        const eng::Node* target = c.target(g);
        ASSERT_NE(target, nullptr);
        const eng::Rect r = target->boundingBox();
        // The sprite's position is not its fingertip: the offset depends on how far the hand is
        // turned at this moment, so it is taken from the current rotation.
        const eng::Vec2 tip = hand.sprite()->position() + hand.tipOffset(hand.sprite()->rotation());
        EXPECT_TRUE(r.containsPoint(tip)) << tip.x << "," << tip.y;
        // A touch stops it and the wait starts again.
        g.down(2, 2);
        g.frames(1);
        EXPECT_FALSE(hand.isRunning());
        g.up(2, 2);
        // Six seconds is half the wait, so the hand must still be away. The screen's name then
        // shows that the touch at (2, 2) led nowhere.
        g.wait(6);
        EXPECT_FALSE(hand.isRunning());
        EXPECT_EQ(g.screenName(), c.screen);
    }
}
