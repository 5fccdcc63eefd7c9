#include "ToiletFixture.h"

#include "app/Globals.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

using eng::Vec2;

namespace {

class HandWashTest : public ToiletTest {
  protected:
    void SetUp() override {
        start();
        openHandWash();
    }
    // The view's hint hand runs a loop that starts at `design` (its start pose is taken
    // 0.2 s into the loop).
    // The view's hand runs a gesture starting at the pose (design point, turn).
    bool hintStartsAt(HintPose pose) {
        const HintHand& hand = *t->handWash().view().hand;
        if (!hand.isRunning()) return false;
        game->wait(0.25);
        const Vec2 p = hand.sprite()->position();
        HintGesture g;
        g.start = pose;
        const Vec2 want = hand.startPose(g).centre;
        return std::abs(p.x - want.x) < 1 && std::abs(p.y - want.y) < 1;
    }
    static constexpr HintPose kSoapHint{{428, 92}, 180}, kTapHint{{91, 519}, 0},
        kTowelHint{{814, 112}, 180};
    int shownFoam() {
        const auto& f = t->handWash().view().foam;
        return static_cast<int>(
            std::count_if(f.begin(), f.end(), [](const auto& b) { return b->isVisible(); }));
    }
};

TEST_F(HandWashTest, TheViewIsLaidOutWithItsFoamAndDropsHidden) {
    const HandWashView& w = t->handWash().view();
    EXPECT_FALSE(w.tapArea->isVisible());
    EXPECT_FALSE(w.water->isVisible());
    EXPECT_EQ(shownFoam(), 0);
    EXPECT_EQ(visibleDrops(), 0);
    for (int i = 0; i < kFoamBubbles; ++i) {
        // Wobbling about its place on the hands (the jump is by (0, 0)).
        Vec2 p = w.foam[static_cast<size_t>(i)]->position();
        EXPECT_NEAR(p.x, app::dp(foamPlace(i)).x, 0.01f) << i;
        EXPECT_NEAR(p.y, app::dp(foamPlace(i)).y, app::dy(11)) << i;
    }
    for (const auto& d : w.drops) {
        Vec2 p = d->position();
        EXPECT_GE(p.x, app::dx(455) - 0.01f);
        EXPECT_LE(p.x, app::dx(616) + 0.01f);
        EXPECT_LE(p.y, app::dy(454) + 0.01f);
        EXPECT_GE(p.y, app::dy(454 - 10 - 110) - 0.01f);
    }
}

TEST_F(HandWashTest, SoapingShowsTheFoamBitByBitAndMarksItOnce) {
    rub({490});
    const int first = shownFoam();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, kFoamBubbles);
    EXPECT_EQ(t->handWash().state().isSoaped, 0);
    EXPECT_EQ(t->handWash().view().soapInHand->position(), app::offScreen());
    // A later rub elsewhere keeps what was shown.
    rub({320}, false);
    EXPECT_GE(shownFoam(), first);
    EXPECT_TRUE(t->handWash().view().soapInHand->isVisible());
    EXPECT_FALSE(t->handWash().view().hand->isRunning()); // taking the soap sent the hint away
    game->up(640, 400);
    game->frames(1);
    EXPECT_TRUE(hintStartsAt(kSoapHint)); // not soaped yet: the soap again, no tap hint
    soapAll();
    EXPECT_EQ(shownFoam(), kFoamBubbles);
    EXPECT_EQ(t->handWash().state().isSoaped, 1);
    EXPECT_EQ(effectCount("Partical_Small.ogg"), 1);
    eng::ParticleSystem& sparkle = *t->completion().sparkle();
    EXPECT_TRUE(restarted(sparkle));
    EXPECT_EQ(sparkle.zOrder(), 100);
    EXPECT_EQ(sparkle.position(), app::dp(528, 379));
    EXPECT_TRUE(t->handWash().view().hand->isRunning()); // the tap hint on release
    soapAll();
    EXPECT_EQ(effectCount("Partical_Small.ogg"), 1);
}

TEST_F(HandWashTest, TheTapRunsAndStopsTheWaterAndAsksToSaveItOnce) {
    tapTap();
    EXPECT_EQ(t->handWash().state().isTapOpen, 1);
    EXPECT_TRUE(t->handWash().view().water->isVisible());
    EXPECT_EQ(effectCount("Save water.ogg"), 1);
    ASSERT_EQ(game->audio().loopingEffects().size(), 1u);
    EXPECT_EQ(game->audio().loopingEffects().begin()->second, "HandWashing2.m4a");
    game->wait(0.3);
    EXPECT_NE(t->handWash().view().water->pictureName(), "TLT_water_ani1.png");
    // Before soaping the water only runs.
    EXPECT_EQ(t->handWash().state().isRinsed, 0);
    EXPECT_EQ(visibleDrops(), 0);
    tapTap();
    EXPECT_EQ(t->handWash().state().isTapOpen, 0);
    EXPECT_FALSE(t->handWash().view().water->isVisible());
    EXPECT_TRUE(game->audio().loopingEffects().empty());
    tapTap();
    EXPECT_EQ(effectCount("Save water.ogg"), 1);
    EXPECT_EQ(effectCount("HandWashing2.m4a"), 2);
    EXPECT_EQ(game->audio().loopingEffects().size(), 1u);
}

TEST_F(HandWashTest, LeavingWithTheTapOpenStopsTheWater) {
    tapTap();
    ASSERT_EQ(game->audio().loopingEffects().size(), 1u);
    // The settings panel's way out stops no effects of its own.
    tapOn(*t->panel().gearButton());
    game->wait(1.1);
    tapOn(*t->panel().menuButton());
    t = nullptr;
    // Silent from the moment the leaving starts, through the 1 s fade.
    game->wait(0.65);
    ASSERT_TRUE(eng::director().isInTransition());
    EXPECT_TRUE(game->audio().loopingEffects().empty());
    game->wait(1.4);
    EXPECT_EQ(game->screenName(), "Character_Selection");
    EXPECT_TRUE(game->audio().loopingEffects().empty());
}

// The back key stops every effect; when it only closes the language popup the running
// tap, still drawn open, sounds again, and closing it later silences it.
TEST_F(HandWashTest, TheBackKeyClosingThePopupLeavesTheRunningTapSounding) {
    tapTap();
    tapOn(*t->languageButton());
    ASSERT_EQ(var_lang_open, 10);
    game->back();
    game->frames(1);
    ASSERT_EQ(var_lang_open, 0);
    EXPECT_EQ(t->handWash().state().isTapOpen, 1);
    EXPECT_TRUE(t->handWash().view().water->isVisible());
    ASSERT_EQ(game->audio().loopingEffects().size(), 1u);
    EXPECT_EQ(game->audio().loopingEffects().begin()->second, "HandWashing2.m4a");
    tapTap();
    EXPECT_FALSE(t->handWash().view().water->isVisible());
    EXPECT_TRUE(game->audio().loopingEffects().empty());
}

TEST_F(HandWashTest, TheTowelIsOnlyTakenAfterTheRinse) {
    tapOn(*t->handWash().view().towelButton);
    EXPECT_EQ(t->handWash().state().heldItem, 0);
    EXPECT_FALSE(t->handWash().view().towel->isVisible());
    // Opening the tap too early does not count as the rinse.
    tapTap();
    soapAll();
    EXPECT_EQ(t->handWash().state().isRinsed, 0);
    tapTap(); // closes
    tapTap(); // opens again, now on soaped hands
    EXPECT_EQ(t->handWash().state().isRinsed, 1);
    EXPECT_EQ(visibleDrops(), kDrops);
    game->wait(1.05);
    for (const auto& b : t->handWash().view().foam)
        EXPECT_NEAR(b->position().y, app::dy(-100), app::dy(1));
    tapTap();
    EXPECT_TRUE(t->handWash().view().hand->isRunning()); // the towel hint
    eng::Vec2 b = game->centreOf(*t->handWash().view().towelButton);
    game->down(b.x, b.y);
    game->frames(1);
    EXPECT_EQ(t->handWash().state().heldItem, 3);
    EXPECT_TRUE(t->handWash().view().towel->isVisible());
    EXPECT_FALSE(t->handWash().view().hand->isRunning());
    game->up(b.x, b.y);
    game->frames(1);
    EXPECT_FALSE(t->handWash().view().towel->isVisible());
    EXPECT_EQ(t->handWash().view().towel->position(), app::offScreen());
}

TEST_F(HandWashTest, DropsAreWipedOneAMoveAndOnlyWithTheTapClosed) {
    soapAll();
    tapTap();
    game->wait(1.1);
    towelMoves(5); // the water still runs
    EXPECT_EQ(visibleDrops(), kDrops);
    tapTap();
    towelMoves(5);
    EXPECT_EQ(visibleDrops(), kDrops - 5);
    EXPECT_EQ(t->handWash().state().isDried, 0);
    // Opening the tap again rinses again; the wiped drops stay wiped.
    tapTap();
    EXPECT_EQ(visibleDrops(), kDrops - 5);
    tapTap();
    towelMoves(kDrops - 6);
    EXPECT_EQ(visibleDrops(), 1);
    EXPECT_EQ(t->handWash().state().isDried, 0);
    int small = effectCount("Partical_Small.ogg");
    towelMoves(1);
    EXPECT_EQ(visibleDrops(), 0);
    EXPECT_EQ(t->handWash().state().isDried, 1);
    EXPECT_EQ(effectCount("Partical_Small.ogg"), small + 1);
    int praise = 0;
    for (const char* line : Completion::kPraise)
        praise += effectCount(line);
    EXPECT_EQ(praise, 1 + 1); // the praise word, and "Sweet.ogg" said at the flush
    // Closing the tap now brings no towel hint.
    tapTap();
    tapTap();
    EXPECT_FALSE(t->handWash().view().hand->isRunning());
}

TEST_F(HandWashTest, LettingGoTooEarlyShowsTheStepStillOpen) {
    // The tap opened before soaping sends the soap hint away; closing it brings it back.
    tapTap();
    EXPECT_FALSE(t->handWash().view().hand->isRunning());
    tapTap();
    EXPECT_TRUE(hintStartsAt(kSoapHint));
    soapAndRinse();
    EXPECT_TRUE(hintStartsAt(kTowelHint));
    // Some drops wiped, towel let go: the towel again.
    towelMoves(3);
    EXPECT_EQ(visibleDrops(), kDrops - 3);
    EXPECT_TRUE(hintStartsAt(kTowelHint));
    // The towel let go while the water runs: the tap, which must close first.
    tapTap();
    towelMoves(2);
    EXPECT_EQ(visibleDrops(), kDrops - 3);
    EXPECT_TRUE(hintStartsAt(kTapHint));
}

TEST_F(HandWashTest, TheSoapTakesAFingerAHundredPointsTall) {
    // The soap's picture is 90 points tall; its hit area takes 100 about the same middle.
    openHandWash();
    const Vec2 c = game->centreOf(*t->handWash().view().soap);
    for (float dy : {-49.0f, 49.0f, 52.0f}) {
        SCOPED_TRACE(dy);
        game->down(c.x, c.y + dy * app::designScaleY());
        game->frames(1);
        EXPECT_EQ(t->handWash().state().heldItem, std::abs(dy) < 50 ? 2 : 0);
        game->up(c.x, c.y + dy * app::designScaleY());
        game->frames(1);
    }
}

// The step sparkle plays in full each time it marks a step: six frames into the drying
// sparkle as many particles fly as six frames into the soaping one.
TEST_F(HandWashTest, EachStepSparklePlaysInFull) {
    eng::ParticleSystem& sparkle = *t->completion().sparkle();
    std::vector<size_t> sixFramesIn; // the count six frames into each play
    game->setFrameHook([&] {
        if (sparkle.isActive() && std::abs(sparkle.elapsed() - 6.0f / 60) < 1e-3f)
            sixFramesIn.push_back(sparkle.particleCount());
    });
    soapAndRinse();
    towelMoves(kDrops, false);
    EXPECT_EQ(t->handWash().state().isDried, 1);
    game->frames(10);
    game->setFrameHook({});
    ASSERT_EQ(sixFramesIn.size(), 2u) << "the soaping and the drying sparkle";
    EXPECT_GT(sixFramesIn[0], 5u);
    EXPECT_EQ(sixFramesIn[1], sixFramesIn[0]);
}

TEST_F(HandWashTest, TheKitchenComesOneAndAHalfSecondsAfterTheLastDrop) {
    soapAndRinse();
    towelMoves(kDrops, false);
    EXPECT_EQ(t->handWash().state().isDried, 1);
    game->up(535, 400);
    rec.clear();
    game->wait(0.45);
    EXPECT_EQ(effectCount("Partical_Big.ogg"), 0);
    game->wait(0.1);
    EXPECT_EQ(effectCount("Partical_Big.ogg"), 1);
    game->wait(0.85);
    EXPECT_TRUE(rec.of("transition").empty());
    game->wait(0.1);
    EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_1", 0.5));
}

} // namespace
