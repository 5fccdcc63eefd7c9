// The toilet's and the hand washing's hint hands, followed as a child would: for every
// step, the hand comes (at the step's start, or after a quiet wait), and touching where its
// fingertip points (a tap, or a drag along its way) takes the step.

#include "ToiletFixture.h"

#include "support/HandPath.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

struct ToiletStep {
    const char* name;
    std::function<void()> setup;
    std::function<const HintHand&()> hand;
    std::function<bool()> taken;
    bool drag = false;
};

float distance(eng::Vec2 a, eng::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(ToiletTest, EveryStepHasTheHandAndFollowingItTakesTheStep) {
    auto toiletHand = [&]() -> const HintHand& { return t->hintHand(); };
    auto washHand = [&]() -> const HintHand& { return *t->handWash().view().hand; };
    const ToiletStep steps[] = {
        {"the bubble", [&] { arrive(); }, toiletHand,
         [&] { return t->rig().seatedBody()->isVisible(); }},
        {"the paper to the wipe",
         [&] {
             pose(false);
             game->wait(5.05);
         },
         toiletHand, [&] { return t->wipeTarget()->position() == app::offScreen(); }, true},
        {"the paper let go short of the wipe",
         [&] {
             takePaper();
             carry(game->centreOf(*t->roll()), {600, 500});
         },
         toiletHand, [&] { return t->wipeTarget()->position() == app::offScreen(); }, true},
        {"the chain",
         [&] {
             wipe();
             game->wait(0.45);
         },
         toiletHand, [&] { return t->state().flushStage == 2; }},
        {"the bubble after the flush",
         [&] {
             wipe();
             pullChain();
         },
         toiletHand,
         [&] {
             game->frames(2);
             return t->handWash().state().isHandWashOpen == 1;
         }},
        {"the soap", [&] { openHandWash(); }, washHand,
         [&] {
             const auto& foam = t->handWash().view().foam;
             return std::any_of(foam.begin(), foam.end(),
                                [](const eng::SpritePtr& b) { return b->isVisible(); });
         },
         true},
        {"the tap",
         [&] {
             openHandWash();
             soapAll();
         },
         washHand, [&] { return t->handWash().state().isRinsed == 1; }},
        {"the towel",
         [&] {
             openHandWash();
             soapAndRinse();
         },
         washHand, [&] { return visibleDrops() < kDrops; }, true},
    };
    for (const ToiletStep& s : steps) {
        SCOPED_TRACE(s.name);
        start();
        s.setup();
        ASSERT_TRUE(doAsTheHandShows(*game, s.hand(), s.drag));
        game->frames(1);
        EXPECT_TRUE(s.taken());
    }
}

TEST_F(ToiletTest, ThePaperHintPointsAtTheRollAndEndsWhereTheWipeIsTaken) {
    pose(false);
    game->wait(5.05);
    auto path = followHand(*game, t->hintHand());
    ASSERT_TRUE(path);
    EXPECT_LT(distance(path->from, game->centreOf(*t->roll())), 10);
    EXPECT_LT(distance(path->to, game->centreOf(*t->wipeTarget())), 10);
}

TEST_F(ToiletTest, TheBubbleHintPressesTheMiddleOfTheBubbleFromItsFirstPop) {
    // No touch since the build: the hand comes with the bubble's first pop, while the
    // bubble is still growing, and presses where it will be, before and after the flush.
    for (bool flushed : {false, true}) {
        SCOPED_TRACE(flushed ? "after the flush" : "before the toilet");
        start();
        if (flushed) {
            wipe();
            pullChain();
        }
        while (t->bubble()->scaleX() == 0)
            game->frames(1);
        auto path = followHand(*game, t->hintHand());
        ASSERT_TRUE(path);
        game->wait(0.5);
        EXPECT_LT(distance(path->to, game->centreOf(*t->bubble())), 10);
    }
}

TEST_F(ToiletTest, AfterAStrayTouchTheHandComesBackAfterTheQuietWait) {
    pose(false);
    game->wait(5.05);
    ASSERT_TRUE(t->hintHand().isRunning());
    game->tap(300, 300);
    EXPECT_FALSE(t->hintHand().isRunning());
    game->wait(HintHand::kIdleDelay - 0.1);
    EXPECT_FALSE(t->hintHand().isRunning());
    game->wait(0.2);
    EXPECT_TRUE(t->hintHand().isRunning());
}

} // namespace
