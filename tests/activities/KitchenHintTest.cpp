// The kitchen's hint hand, followed as a child would: for every step the kitchen waits
// for, a quiet wait brings the hand, and doing what it shows (a tap where the fingertip
// ends, or a drag along its way) takes the step.

#include "KitchenFixture.h"

#include "support/HandPath.h"

#include <cmath>
#include <functional>

namespace {

struct KitchenStep {
    const char* name;
    std::function<void()> setup; // ends with the child's last touch
    std::function<bool()> taken;
    bool drag = false; // the hand shows a drag from where it starts (else a tap where it ends)
    double hold = 0;   // seconds the finger stays at the end of the drag
};

TEST_F(KitchenTest, EveryStepShowsItselfAfterAQuietWaitAndFollowingTheHandTakesIt) {
    const KitchenStep steps[] = {
        {"open the book",
         [&] {
             walkIn();
             game->tap(300, 600); // a touch on nothing stops the hand
         },
         [&] { return k->menuBook().state().isBookOpen == 1; }},
        {"choose a dish",
         [&] {
             walkIn();
             openBook();
         },
         [&] { return k->menuBook().state().nextPlate == 2; }},
        {"close the book",
         [&] {
             walkIn();
             openBook();
             chooseDish(0);
         },
         [&] { return k->menuBook().state().isBookOpen == 0; }},
        {"the dish to the mouth",
         [&] {
             walkIn();
             serve(1);
             closeBook();
         },
         [&] { return k->menuBook().state().biteCount[0] >= 1; }, true, 1.2},
        {"the task bubble",
         [&] {
             walkIn();
             k->menuBook().setBubbleAfter(1);
             serve(1);
             closeBook();
             holdOnLips(0, 7.1);
         },
         [&] { return game->engine().director().isInTransition(); }},
    };
    // The hand's way is worked out in design points from where the nodes stand, on any
    // window, so a window whose scale is not 1 is followed as well.
    const TestWindow windows[] = {kDesignWindow, {1280, 800, 1.1458333f}, {2048, 1536, 2.0f}};
    for (const TestWindow& w : windows)
        for (const KitchenStep& s : steps) {
            SCOPED_TRACE(w);
            SCOPED_TRACE(s.name);
            startOn(w);
            s.setup();
            const HintHand& hand = k->hintHand();
            game->wait(HintHand::kIdleDelay - 0.1);
            EXPECT_FALSE(hand.isRunning());
            game->wait(0.2);
            ASSERT_TRUE(hand.isRunning());
            ASSERT_TRUE(doAsTheHandShows(*game, hand, s.drag, s.hold));
            game->frames(2);
            EXPECT_TRUE(s.taken());
        }
}

TEST_F(KitchenTest, TheHandWaitsWhileAFingerIsDownAndLiesOverTheOpenBook) {
    walkIn();
    openBook();
    game->down(300, 600);
    game->wait(HintHand::kIdleDelay + 1);
    EXPECT_FALSE(k->hintHand().isRunning());
    game->up(300, 600);
    game->wait(HintHand::kIdleDelay + 0.1);
    ASSERT_TRUE(k->hintHand().isRunning());
    EXPECT_GT(k->hintHand().sprite()->zOrder(), k->menuBook().book().layer->zOrder());
}

// A mouse click often brings its down and its up between two frames, so no finger is ever
// seen held. Such a tap on a button (which takes the touch from the scene) still stops
// the hand, and the next quiet wait shows the step that comes after.
TEST_F(KitchenTest, AQuickTapOnAButtonStopsTheHandAndTheNextStepFollows) {
    walkIn();
    openBook();
    chooseDish(0);
    game->wait(HintHand::kIdleDelay + 0.2);
    ASSERT_TRUE(k->hintHand().isRunning()); // the close button
    const eng::Vec2 close = game->centreOf(*k->menuBook().book().closeButton);
    game->down(close.x, close.y);
    game->up(close.x, close.y);
    game->frames(1);
    EXPECT_EQ(k->menuBook().state().isBookOpen, 0);
    EXPECT_FALSE(k->hintHand().isRunning());
    game->wait(HintHand::kIdleDelay + 0.1);
    ASSERT_TRUE(k->hintHand().isRunning());
    auto path = followHand(*game, k->hintHand());
    ASSERT_TRUE(path);
    // From the served dish on the first plate, not the closed book's button.
    const eng::Vec2 plate = game->centreOf(*k->menuBook().plateDish(0));
    EXPECT_LT(std::hypot(path->from.x - plate.x, path->from.y - plate.y), 60);
}

} // namespace
