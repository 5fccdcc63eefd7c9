// The kitchen's hint hand, followed as a child would: for every step the kitchen waits
// for, a quiet wait brings the hand, and doing what it shows (a tap where the fingertip
// ends, or a drag along its way) takes the step.

#include "KitchenFixture.h"

#include "support/HandPath.h"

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
    for (const KitchenStep& s : steps) {
        SCOPED_TRACE(s.name);
        start();
        s.setup();
        const HintHand& hand = k->hintHand();
        game->wait(HintHand::kIdleDelay - 0.1);
        EXPECT_FALSE(hand.isRunning());
        game->wait(0.2);
        ASSERT_TRUE(hand.isRunning());
        auto path = followHand(*game, hand);
        ASSERT_TRUE(path);
        if (s.drag)
            game->drag(path->from.x, path->from.y, path->to.x, path->to.y, 0.4, s.hold);
        else
            game->tap(path->to.x, path->to.y);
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

} // namespace
