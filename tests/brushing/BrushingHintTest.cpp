// The bathroom's hint hand, followed as a child would: for every step the hand comes (at
// the step's start, or after a quiet wait), and touching where its fingertip points (a
// tap, or a drag along its way) takes the step.

#include "BrushingFixture.h"

#include "support/HandPath.h"

#include <functional>

namespace {

using Hint = PlayArea_2Brush::Hint;

struct BrushStep {
    const char* name;
    std::function<void()> setup;
    std::function<bool()> taken;
    bool drag = false;
};

TEST_F(BrushingTest, EveryStepHasTheHandAndFollowingItTakesTheStep) {
    int brushSounds = 0; // before the hand was followed
    // Brushed, and the glass filled at the tap.
    auto fillGlass = [&] {
        walkIn();
        brushTeeth();
        carryGlass(kAtTap);
        pressKnob();
        game->wait(1.4);
        pressKnob();
    };
    const BrushStep steps[] = {
        {"the brush to the mouth", [&] { walkIn(); },
         [&] { return effectCount("Brush.ogg") > brushSounds; }, true},
        {"the brush let go early",
         [&] {
             walkIn();
             grabBrush();
             scrub(100);
             releaseBrush();
             game->frames(1);
             brushSounds = effectCount("Brush.ogg");
         },
         [&] { return effectCount("Brush.ogg") > brushSounds; }, true},
        {"the glass to the tap",
         [&] {
             walkIn();
             brushTeeth();
         },
         [&] { return st().glassPlace == 2; }, true},
        {"the tap for the glass",
         [&] {
             walkIn();
             brushTeeth();
             carryGlass(kAtTap);
         },
         [&] { return st().isGlassFilled == 1; }},
        {"the glass from the tap to the mouth", fillGlass, [&] { return st().isRinseDone == 1; },
         true},
        {"the glass from home to the mouth",
         [&] {
             fillGlass();
             carryGlass(kNowhere);
         },
         [&] { return st().isRinseDone == 1; }, true},
    };
    for (const BrushStep& s : steps) {
        SCOPED_TRACE(s.name);
        start();
        brushSounds = 0;
        s.setup();
        ASSERT_TRUE(doAsTheHandShows(*game, b->hintHand(), s.drag));
        game->frames(1);
        EXPECT_TRUE(s.taken());
    }
}

TEST_F(BrushingTest, TheVoiceAskingForTheTapBringsTheHandToTheKnob) {
    // With the brushing done or not: the hand comes with "Use the water tap.ogg" at once
    // and presses the knob, not after the quiet wait.
    for (bool brushed : {false, true}) {
        SCOPED_TRACE(brushed ? "brushed" : "not brushed yet");
        start();
        walkIn();
        if (brushed) brushTeeth();
        carryGlass(kAtTap, false);
        EXPECT_EQ(effectCount("Use the water tap.ogg"), 1);
        expectHint(Hint::TapKnob);
    }
}

TEST_F(BrushingTest, TheBrushHintWaitsForABrushNotInTheHand) {
    game->wait(0.5);
    grabBrush();
    game->wait(1.0); // the hint's time comes while the brush is held
    EXPECT_FALSE(b->hintHand().isRunning());
    releaseBrush();
    game->frames(1);
    expectHint(Hint::Brush);
}

// The host takes back the touch that holds the brush: the brush is let go as if lifted,
// and the hint comes back for it.
TEST_F(BrushingTest, ABrushWhoseTouchTheHostCancelsIsLetGo) {
    walkIn();
    grabBrush();
    scrub(100);
    const eng::Vec2 p = app::dp(590, 398);
    game->cancel(p.x, p.y);
    game->frames(1);
    EXPECT_EQ(st().heldItem, 0);
    expectHint(Hint::Brush);
}

TEST_F(BrushingTest, AfterAStrayTouchTheHandComesBackAfterTheQuietWait) {
    walkIn();
    ASSERT_TRUE(b->hintHand().isRunning());
    game->tap(700, 600);
    EXPECT_FALSE(b->hintHand().isRunning());
    game->wait(HintHand::kIdleDelay - 0.1);
    EXPECT_FALSE(b->hintHand().isRunning());
    game->wait(0.2);
    expectHint(Hint::Brush);
    // Fifteen seconds on, still there and shown.
    game->wait(15);
    ASSERT_TRUE(b->hintHand().isRunning());
    EXPECT_NE(b->hintHand().sprite()->position(), app::offScreen());
}

} // namespace
