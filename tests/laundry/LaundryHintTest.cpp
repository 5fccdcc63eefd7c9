// The laundry's hint hand, followed as a child would: for every step the hand comes (at
// the step's start, or after a quiet wait), and touching where its fingertip points (a
// tap, or a drag along its way) takes the step.

#include "LaundryFixture.h"

#include "support/HandPath.h"

#include <functional>

namespace {

struct WashStep {
    const char* name;
    std::function<void()> setup;
    std::function<bool()> taken;
    bool drag = false;
};

TEST_F(LaundryTest, EveryStepHasTheHandAndFollowingItTakesTheStep) {
    const WashStep steps[] = {
        {"the clothes into the drum", [&] { walkIn(); },
         [&] { return w->state().clothesState == 2; }, true},
        {"the clothes let go short of the drum",
         [&] {
             walkIn();
             dragTo(centre(*w->rig().wornClothes()), app::dp(700, 600));
         },
         [&] { return w->state().clothesState == 2; }, true},
        {"the detergent into the drawer",
         [&] {
             walkIn();
             clothesIntoDrum();
             doorCloses();
         },
         [&] { return w->state().powderState == 2; }, true},
        {"the box let go short of the drawer",
         [&] {
             walkIn();
             clothesIntoDrum();
             doorCloses();
             dragTo(centre(*w->powderBox()), app::dp(600, 300));
         },
         [&] { return w->state().powderState == 2; }, true},
        {"the power button", [&] { readyMachine(); }, [&] { return w->state().machineState == 2; }},
        {"the power button again",
         [&] {
             readyMachine();
             pressPower();
             game->wait(5.05);
         },
         [&] { return w->state().machineState == 4; }},
    };
    for (const WashStep& s : steps) {
        SCOPED_TRACE(s.name);
        start();
        s.setup();
        ASSERT_TRUE(doAsTheHandShows(*game, w->hintHand(), s.drag));
        game->frames(1);
        EXPECT_TRUE(s.taken());
    }
}

TEST_F(LaundryTest, AfterAStrayTouchTheHandComesBackAfterTheQuietWait) {
    walkIn();
    game->wait(0.1);
    ASSERT_TRUE(w->hintHand().isRunning());
    game->tap(600, 700);
    EXPECT_FALSE(w->hintHand().isRunning());
    game->wait(HintHand::kIdleDelay - 0.1);
    EXPECT_FALSE(w->hintHand().isRunning());
    game->wait(0.2);
    EXPECT_TRUE(w->hintHand().isRunning());
}

} // namespace
