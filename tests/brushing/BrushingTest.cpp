/*
 * Plays a child's visit to the bathroom by sending finger events and letting game time pass, then
 * reads the outcome from the screen's state, its nodes, the sounds played and the scene changes
 * asked for. The moves come from the fixture and build on each other: a rinse is accepted after
 * the teeth are brushed and the glass has been at the tap. Layout tests start the screen anew for
 * each window size, so expected positions go through app::dp rather than being fixed pixels. `b`
 * refers to the fixture's own screen pointer, so tests that leave the bathroom set it to null
 * before going on.
 */
#include "BrushingFixture.h"
#include "support/ShakyFinger.h"

#include "app/Globals.h"
#include "app/ViewScale.h"
#include "frame/LanguageButton.h"

using eng::Vec2;
using Hint = PlayArea_2Brush::Hint;

namespace {

// Checks the untouched screen, before any time is allowed to pass, so these values are the ones
// that later tests see change and come back to, such as the brush's home at (162, 101) with z 7.
TEST_F(BrushingTest, BuildTellsTheHostReportsTheViewAndLaysOutTheBathroom) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        // Compares the last two host calls as a list, so their order matters as well as their
        // names.
        EXPECT_EQ(lastHostCalls(*game, 2),
                  (std::vector<std::string>{"mainScreenFalse", "hideMore"}));
        EXPECT_EQ(View, 4);
        EXPECT_TRUE(viewReported(*game, "cd=BrushView"));

        const BrushState& s = st();
        EXPECT_EQ(s.glassPlace, 1);
        // One zero sum stands for eight zero fields, which holds as long as none of them goes
        // negative. glassPlace is checked apart because its resting value is 1, not 0.
        EXPECT_EQ(s.heldItem + s.brushStrokes + s.isBrushingDone + s.isTapOpen + s.isGlassFilled +
                      s.glassVisitedTap + s.isRinseDone + s.isMugSoundPlayed,
                  0);
        EXPECT_TRUE(b->isTouchEnabled());
        EXPECT_TRUE(b->isKeypadEnabled());
        EXPECT_TRUE(b->isScheduled(PlayArea_2Brush::kScaleMyView));

        EXPECT_EQ(b->brush()->position(), app::dp(162, 101));
        EXPECT_EQ(b->brush()->zOrder(), 7);
        EXPECT_FALSE(b->tipMarker()->isVisible());
        EXPECT_FALSE(b->mouthMarker()->isVisible());
        EXPECT_EQ(b->mouthMarker()->position(), app::dp(512, 392));
        EXPECT_EQ(b->waterStream()->scaleX(), 0);
        EXPECT_EQ(b->glassFront()->position(), app::dp(868, 129));
        EXPECT_FLOAT_EQ(b->glassFront()->scaleX(), w.meanScale);
        // The water stands 16 design points left of the glass and 20 above it. The same offset is
        // expected at the tap: the glass at (488, 119) puts the water at (472, 139). Moving one
        // without the other breaks the picture.
        EXPECT_EQ(b->glassWater()->position(), app::dp(852, 149));
        EXPECT_EQ(b->glassWater()->scaleY(), 0);
        // With the anchor's y at 0, a growing scaleY raises the level from the water's base
        // instead of stretching it both ways from the middle.
        EXPECT_EQ(b->glassWater()->anchorPoint(), (Vec2{0.5f, 0}));
        EXPECT_FALSE(b->drinkingGlass()->isVisible());
        EXPECT_FALSE(b->spitWater()->isVisible());
        EXPECT_EQ(b->languageButton()->zOrder(), 100);
        for (eng::ParticleSystem* p : {b->sparkle(), b->foam(), b->doneBurst()}) {
            ASSERT_NE(p, nullptr);
            EXPECT_FALSE(p->isActive());
            EXPECT_EQ(p->zOrder(), 50);
        }
        EXPECT_EQ(b->foam()->startSize(), 5);
        EXPECT_EQ(b->doneBurst()->startSize(), 41);
        EXPECT_EQ(b->doneBurst()->endSize(), 110);
        EXPECT_EQ(b->sparkle()->position(), app::dp(513, 390));
        // Build order among the three effects at z 50: sparkle, foam, done burst.
        std::vector<eng::Node*> order;
        // Picks the three effects out of the child list in the order they stand there, so other
        // children may come and go without upsetting the comparison.
        for (const auto& c : b->children())
            if (c.get() == b->sparkle() || c.get() == b->foam() || c.get() == b->doneBurst())
                order.push_back(c.get());
        EXPECT_EQ(order, (std::vector<eng::Node*>{b->sparkle(), b->foam(), b->doneBurst()}));
        // The hand waits parked, turned, hidden.
        EXPECT_EQ(b->hintHand().sprite()->position(), app::offScreen());
        EXPECT_FALSE(b->hintHand().sprite()->isVisible());
    }
}

TEST_F(BrushingTest, TheBrushHintStartsOneSecondAfterTheBuild) {
    // The two waits bracket the start: nothing at 0.98 s, the hand running at 1.02 s.
    game->wait(0.98);
    EXPECT_FALSE(b->hintHand().isRunning());
    game->wait(0.04);
    expectHint(Hint::Brush);
}

// The child's whole visit, from the first grab to the kitchen.
TEST_F(BrushingTest, BrushFillRinseAndBackToTheKitchen) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        // walkIn lasts 1.1 s, longer than the hint's 1 s delay, so the hand is already out when
        // the brush is grabbed. The checks after the grab therefore show that the grab itself
        // stops and parks it.
        walkIn();
        grabBrush();
        EXPECT_EQ(st().heldItem, 1);
        EXPECT_EQ(b->brush()->zOrder(), 50);
        EXPECT_EQ(b->rig().lips()->pictureName(), "char1_lips_13.png");
        EXPECT_FALSE(b->hintHand().isRunning());
        EXPECT_EQ(b->hintHand().sprite()->position(), app::offScreen());
        // Strokes are counted per move and not per frame: scrub lets a frame pass after every
        // tenth move, yet all 499 are in the count at once. Stopping one short of kStrokesNeeded
        // pins the exact limit.
        scrub(499);
        EXPECT_EQ(st().brushStrokes, 499);
        EXPECT_EQ(st().isBrushingDone, 0);
        EXPECT_TRUE(restarted(*b->foam()));
        // Each looping effect is a handle and a file name. Gathering the names and expecting one
        // "Brush.ogg" shows that hundreds of strokes on the mouth do not pile up loops.
        EXPECT_EQ(countOf(
                      [&] {
                          std::vector<std::string> v;
                          for (const auto& [h, f] : game->audio().loopingEffects())
                              v.push_back(f);
                          return v;
                      }(),
                      "Brush.ogg"),
                  1);
        // A single move lets no frame pass, so the done flag, the end of the sound and foam, and
        // the sparkle must all come from handling the 500th stroke, not from a later update.
        scrub(1);
        EXPECT_EQ(st().isBrushingDone, 1);
        EXPECT_TRUE(game->audio().loopingEffects().empty());
        EXPECT_FALSE(b->foam()->isActive());
        EXPECT_TRUE(restarted(*b->sparkle()));
        EXPECT_EQ(effectCount("Partical_Small.ogg"), 1);
        game->frames(4);
        EXPECT_EQ(b->rig().lips()->pictureName(), "char1_lips_16.png"); // the smile runs

        releaseBrush();
        game->frames(1);
        EXPECT_EQ(st().heldItem, 0);
        EXPECT_EQ(b->brush()->position(), app::dp(162, 101));
        EXPECT_EQ(b->brush()->zOrder(), 7);
        EXPECT_EQ(b->rig().lips()->pictureName(), "char1_lips_14.png");
        expectHint(Hint::GlassToTap);

        carryGlass(kAtTap);
        EXPECT_EQ(effectCount("Use the water tap.ogg"), 1);
        EXPECT_EQ(st().glassPlace, 2);
        EXPECT_EQ(st().glassVisitedTap, 1);
        // The drop at (450, 150) is not where the glass ends up: it snaps to its fixed place under
        // the tap.
        EXPECT_EQ(b->glassFront()->position(), app::dp(488, 119));
        EXPECT_EQ(b->glassWater()->position(), app::dp(472, 139));

        pressKnob();
        EXPECT_EQ(st().isTapOpen, 1);
        // The flag turns at the press, while the water is still to rise. It means that the filling
        // has been set going, so the level is checked only after the wait.
        EXPECT_EQ(st().isGlassFilled, 1);
        EXPECT_EQ(effectCount("Mug Filling.ogg"), 1);
        EXPECT_FALSE(b->isTouchEnabled());
        // Touch stays locked while the glass fills. The pair of waits places the unlocking between
        // 1.25 s and 1.35 s after the press; a knob press before that would be lost.
        game->wait(1.25);
        EXPECT_FALSE(b->isTouchEnabled());
        game->wait(0.1);
        EXPECT_TRUE(b->isTouchEnabled());
        EXPECT_FLOAT_EQ(b->glassWater()->scaleY(), w.meanScale);
        EXPECT_FLOAT_EQ(b->waterStream()->scaleX(), w.meanScale);
        // rfind with position 0 finds a match only at the very start, so this asks whether the
        // name begins with the prefix. The running tap may be on any picture of its animation.
        EXPECT_EQ(b->tap()->pictureName().rfind("Brush_Tap_anim", 0), 0u);

        pressKnob();
        EXPECT_EQ(st().isTapOpen, 0);
        EXPECT_EQ(b->tap()->pictureName(), "Brush_Tap_anim1.png");
        // Opening and closing play the same sound, hence two after one of each.
        EXPECT_EQ(effectCount("Tap Openning.ogg"), 2);
        expectHint(Hint::TapToMouth);

        // Empties the record of scene requests, so that the later check for none covers the whole
        // time from the rinse on.
        rec.clear();
        carryGlass(kAtMouth);
        EXPECT_EQ(st().isRinseDone, 1);
        EXPECT_EQ(st().glassVisitedTap, 0);
        EXPECT_EQ(st().glassPlace, 1);
        EXPECT_FALSE(b->glassFront()->isVisible());
        EXPECT_TRUE(b->drinkingGlass()->isVisible());
        EXPECT_EQ(b->glassWater()->scaleY(), 0);

        // The waits add up from the drop: the glass is home by 2.0 s, the spit has sounded by 2.5
        // s, the water has fallen by 3.75 s, the celebration has come by 4.05 s and the kitchen is
        // asked for by 5.05 s.
        game->wait(2.0);
        EXPECT_FALSE(b->drinkingGlass()->isVisible());
        EXPECT_TRUE(b->glassFront()->isVisible());
        EXPECT_EQ(b->glassFront()->position(), app::dp(868, 129));
        EXPECT_EQ(b->glassWater()->position(), app::dp(852, 149));
        EXPECT_EQ(effectCount("Spitting.ogg"), 0);
        game->wait(0.5);
        EXPECT_EQ(effectCount("Spitting.ogg"), 1);
        EXPECT_TRUE(b->spitWater()->isVisible());
        game->wait(1.25);
        EXPECT_FLOAT_EQ(b->spitWater()->position().y, app::dy(-500));
        EXPECT_EQ(effectCount("feeling fresh.ogg"), 0);
        game->wait(0.3);
        EXPECT_EQ(effectCount("feeling fresh.ogg"), 1);
        EXPECT_EQ(effectCount("Partical_Big.ogg"), 1);
        EXPECT_TRUE(restarted(*b->doneBurst()));
        // The finish here has its own voice line, so none of the general praise sounds may play as
        // well.
        for (const char* p : Completion::kPraise)
            EXPECT_EQ(effectCount(p), 0) << p;
        EXPECT_TRUE(rec.scenes().empty());
        game->wait(1.0);
        EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_1", 0.5));
        // The bathroom is on its way out, so the pointer is dropped before the 0.6 s wait that
        // sees the change through.
        b = nullptr;
        game->wait(0.6);
        EXPECT_EQ(game->screenName(), "PlayArea_1");
    }
}

TEST_F(BrushingTest, FinaleTimesFromTheRinseDrop) {
    walkIn();
    brushTeeth();
    carryGlass(kAtTap);
    // No settling frame here, so that the frame counts below start at the drop itself. The tap was
    // never opened: a glass that has merely been to the tap is enough for the rinse.
    carryGlass(kAtMouth, false);
    ASSERT_EQ(st().isRinseDone, 1);
    // From the drop, within a frame or two: spit 2.5 s, smile 3.5 s, celebration 4.0 s,
    // kitchen 5.0 s.
    game->frames(148);
    EXPECT_EQ(effectCount("Spitting.ogg"), 0);
    game->frames(4); // 2.53 s
    EXPECT_EQ(effectCount("Spitting.ogg"), 1);
    game->frames(56); // 3.47 s
    EXPECT_EQ(b->rig().lips()->pictureName(), "char1_lips_14.png");
    game->frames(4); // 3.53 s
    EXPECT_NE(b->rig().lips()->pictureName(), "char1_lips_14.png");
    game->frames(26); // 3.97 s
    EXPECT_EQ(effectCount("feeling fresh.ogg"), 0);
    game->frames(4); // 4.03 s
    EXPECT_EQ(effectCount("feeling fresh.ogg"), 1);
    rec.clear();
    game->frames(56); // 4.97 s
    EXPECT_TRUE(rec.scenes().empty());
    game->frames(4); // 5.03 s
    EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_1", 0.5));
    b = nullptr;
}

TEST_F(BrushingTest, StrokesCountAnywhereAndAddUpOverGrabs) {
    walkIn();
    grabBrush();
    // These strokes are well away from the mouth. They count in full, but start neither foam nor
    // sound.
    scrub(200, false);
    EXPECT_EQ(st().brushStrokes, 200);
    EXPECT_FALSE(b->foam()->isActive());
    EXPECT_TRUE(game->audio().loopingEffects().empty());
    releaseBrush();
    game->frames(1);
    EXPECT_EQ(st().isBubbleStarted, 0);
    // The brush went home before the teeth were clean: the hand shows the brushing again.
    expectHint(Hint::Brush);

    grabBrush();
    scrub(100);
    EXPECT_EQ(st().isBubbleStarted, 1);
    EXPECT_TRUE(b->foam()->isActive());
    EXPECT_EQ(game->audio().loopingEffects().size(), 1u);
    // Off the mouth: the sound goes on through a short slip, then stops; the foam goes on.
    scrub(1, false);
    EXPECT_EQ(game->audio().loopingEffects().size(), 1u);
    // Waits just past the allowance, so the sound must have stopped by itself with no further move
    // of the brush.
    game->wait(PlayArea_2Brush::kSlipAllowance + 0.05);
    EXPECT_TRUE(game->audio().loopingEffects().empty());
    EXPECT_TRUE(b->foam()->isActive());
    scrub(1);
    EXPECT_EQ(game->audio().loopingEffects().size(), 1u);
    releaseBrush();
    game->frames(1);
    EXPECT_FALSE(b->foam()->isActive());
    EXPECT_TRUE(game->audio().loopingEffects().empty());
    // 200 away from the mouth, 100 on it, one slip and one return make 302. The next grab adds 197
    // for 499, still not done, and one more reaches 500.
    EXPECT_EQ(st().brushStrokes, 302);

    grabBrush();
    scrub(197, false);
    EXPECT_EQ(st().isBrushingDone, 0);
    scrub(1, false);
    EXPECT_EQ(st().isBrushingDone, 1);
    EXPECT_EQ(effectCount("Partical_Small.ogg"), 1);
    // After the end the mouth no longer starts foam or sound.
    scrub(20);
    EXPECT_FALSE(b->foam()->isActive());
    EXPECT_TRUE(game->audio().loopingEffects().empty());
}

TEST_F(BrushingTest, DoneBrushAndRinsedGlassCanNoLongerBePickedUp) {
    walkIn();
    brushTeeth();
    // This grab is an attempt that must fail, because the brushing is over. The lift after it ends
    // the touch before the glass is carried.
    grabBrush();
    EXPECT_EQ(st().heldItem, 0);
    game->up(200, 100);
    carryGlass(kAtTap);
    carryGlass(kAtMouth);
    // By 2.2 s the glass is back at home and visible, and the change to the kitchen is still well
    // ahead, so the touch really lands on a standing glass.
    game->wait(2.2);
    eng::Vec2 c = game->centreOf(*b->glassFront());
    game->down(c.x, c.y);
    EXPECT_EQ(st().heldItem, 0);
    game->up(c.x, c.y);
}

TEST_F(BrushingTest, GlassFillsBeforeBrushingButTheLipsSendItHome) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        walkIn();
        // The tap runs before the glass arrives. In this order the filling locks no touch and
        // plays no sound, unlike opening the tap on a waiting glass.
        pressKnob();
        game->wait(0.6);
        carryGlass(kAtTap);
        EXPECT_EQ(st().isGlassFilled, 1);
        EXPECT_EQ(effectCount("Mug Filling.ogg"), 0); // filling under the running tap is silent
        EXPECT_TRUE(b->isTouchEnabled());
        // Filling under running water takes 1 s, so the level is full before the glass is carried
        // off.
        game->wait(1.1);
        carryGlass(kAtMouth);
        EXPECT_EQ(st().isRinseDone, 0);
        EXPECT_EQ(st().glassPlace, 1);
        EXPECT_EQ(b->glassFront()->position(), app::dp(868, 129));
        EXPECT_EQ(b->glassFront()->zOrder(), 11);
        EXPECT_FLOAT_EQ(b->glassWater()->scaleY(), w.meanScale); // level kept
        EXPECT_EQ(b->glassWater()->position(), app::dp(852, 149));
        // After brushing the filled glass at home is pointed to the mouth.
        brushTeeth();
        expectHint(Hint::GlassHomeToMouth);
    }
}

TEST_F(BrushingTest, OpeningTheTapFillsAGlassThatVisitedItWhereItStandsAndTheMugSoundOnce) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        walkIn();
        carryGlass(kAtTap);
        // Letting go far from any goal sends the glass home, but its visit to the tap is
        // remembered, and that is what lets the knob fill it from there.
        carryGlass(kNowhere);
        EXPECT_EQ(st().glassPlace, 1);
        EXPECT_EQ(st().glassVisitedTap, 1);
        pressKnob();
        EXPECT_EQ(st().isGlassFilled, 1);
        EXPECT_EQ(effectCount("Mug Filling.ogg"), 1);
        game->wait(1.4);
        EXPECT_EQ(b->glassFront()->position(), app::dp(868, 129));
        EXPECT_FLOAT_EQ(b->glassWater()->scaleY(), w.meanScale);
        pressKnob();
        game->wait(0.6);
        // The second opening finds the glass already full: no second filling sound, and no lock on
        // touch.
        pressKnob();
        EXPECT_EQ(effectCount("Mug Filling.ogg"), 1);
        EXPECT_TRUE(b->isTouchEnabled());
    }
}

// Under the running tap the glass fills in 1 s; taken away meanwhile, it does not stay
// part-full: it fills up while carried, and once set down elsewhere.
TEST_F(BrushingTest, AGlassTakenWhileItFillsStillEndsFull) {
    struct Case {
        const char* what;
        bool letGo; // let go far from the tap right after taking it
    };
    for (const Case c : {Case{"carried", false}, Case{"set down", true}}) {
        SCOPED_TRACE(c.what);
        start();
        walkIn();
        const float full = app::meanDesignScale();
        pressKnob();
        carryGlass(kAtTap);
        game->wait(0.3);
        // Makes sure the glass is still part-full when it is taken; otherwise the rest would prove
        // nothing. At 0.3 s of a 1 s filling the level should be well under 0.6.
        ASSERT_LT(b->glassWater()->scaleY(), 0.6f * full);
        const Vec2 from = game->centreOf(*b->glassFront());
        game->down(from.x, from.y);
        game->frames(1);
        game->move(kNowhere.x, kNowhere.y);
        if (c.letGo) game->up(kNowhere.x, kNowhere.y);
        // With the 0.3 s before, this passes the filling's 1 s, so the level must have gone on
        // rising away from the tap.
        game->wait(0.8);
        EXPECT_FLOAT_EQ(b->glassWater()->scaleY(), full);
        if (!c.letGo) game->up(kNowhere.x, kNowhere.y);
        game->frames(1);
        EXPECT_EQ(st().glassPlace, 1);
        EXPECT_FLOAT_EQ(b->glassWater()->scaleY(), full);
    }
}

TEST_F(BrushingTest, TheIdleReactionComesBackAfterTheMugFillingLock) {
    walkIn();
    carryGlass(kAtTap);
    carryGlass(kNowhere);
    pressKnob(); // the release falls into the lock and is not seen
    EXPECT_FALSE(b->isTouchEnabled());
    EXPECT_FALSE(b->isScheduled(CharacterRig::kRightEye));
    // The knob's release went unseen, so it cannot have rearmed the idle reaction. The end of the
    // lock has to do it, or the character would stay without it until the next touch.
    game->wait(1.35);
    EXPECT_TRUE(b->isTouchEnabled());
    EXPECT_TRUE(b->isScheduled(CharacterRig::kRightEye));
}

TEST_F(BrushingTest, ClosingTheTapAfterBrushingHintsOnlyWhenTheGlassVisitedIt) {
    walkIn();
    brushTeeth();
    pressKnob();
    game->wait(0.6);
    // Stops the hand first, so that finding it running after the next press can only mean that
    // closing the tap brought it.
    b->hintHand().stop();
    pressKnob();
    EXPECT_FALSE(b->hintHand().isRunning());

    carryGlass(kAtTap); // tap closed: no water yet
    EXPECT_EQ(st().isGlassFilled, 0);
    pressKnob();
    game->wait(1.4);
    b->hintHand().stop();
    pressKnob();
    expectHint(Hint::TapToMouth);
    carryGlass(kNowhere);
    pressKnob();
    game->wait(0.6);
    pressKnob();
    // The hint follows where the glass stands: from the tap in the earlier round, from home now
    // that it has been let go elsewhere.
    expectHint(Hint::GlassHomeToMouth);
}

TEST_F(BrushingTest, AGlassLetGoShortOfItsGoalGoesHomeAndTheHandShowsTheWayAgain) {
    walkIn();
    carryGlass(kNowhere); // before brushing
    expectHint(Hint::Brush);
    brushTeeth();
    carryGlass({640, 150}); // short of the tap
    EXPECT_EQ(st().glassPlace, 1);
    expectHint(Hint::GlassToTap);
    carryGlass(kAtTap);
    carryGlass({720, 420}); // beside the mouth, still empty: the tap fills it at home
    EXPECT_EQ(st().glassPlace, 1);
    expectHint(Hint::TapKnob);
    pressKnob();
    game->wait(1.4);
    pressKnob();
    carryGlass({720, 420}); // filled, beside the mouth again
    expectHint(Hint::GlassHomeToMouth);
}

// The rinse goes by the visit to the tap and not by the water: isGlassFilled is still 0 when the
// lips accept the glass.
TEST_F(BrushingTest, AGlassThatVisitedTheTapButHoldsNoWaterIsStillAcceptedForTheRinse) {
    walkIn();
    brushTeeth();
    carryGlass(kAtTap);
    EXPECT_EQ(st().isGlassFilled, 0);
    carryGlass(kAtMouth);
    EXPECT_EQ(st().isRinseDone, 1);
    game->wait(2.6);
    EXPECT_EQ(effectCount("Spitting.ogg"), 1);
}

TEST_F(BrushingTest, ASecondFingerDoesNotTakeOrDropTheHeldBrush) {
    walkIn();
    grabBrush();
    eng::Vec2 glass = game->centreOf(*b->glassFront());
    // The last argument numbers the finger. The second one lands on the glass, which could be
    // picked up if the hand were free, and its move must not count as a stroke either.
    game->down(glass.x, glass.y, 1);
    EXPECT_EQ(st().heldItem, 1);
    game->move(glass.x, glass.y + 50, 1);
    EXPECT_EQ(st().brushStrokes, 0);
    game->up(glass.x, glass.y + 50, 1);
    EXPECT_EQ(st().heldItem, 1);
    scrub(3);
    EXPECT_EQ(st().brushStrokes, 3);
    releaseBrush();
    EXPECT_EQ(st().heldItem, 0);
}

// The idle reaction waits while any finger is on the screen: a second finger's lift
// while the brush is held does not start the 8 s wait, the last finger's lift does.
TEST_F(BrushingTest, OnlyTheLastFingersLiftRearmsTheIdleReaction) {
    walkIn();
    grabBrush();
    EXPECT_FALSE(b->isScheduled(CharacterRig::kRightEye));
    game->down(700, 600, 1);
    game->frames(1);
    game->up(700, 600, 1);
    EXPECT_FALSE(b->isScheduled(CharacterRig::kRightEye));
    // Longer than the 8 s wait, with the brush held throughout.
    game->wait(9);
    EXPECT_EQ(st().heldItem, 1);
    releaseBrush();
    EXPECT_TRUE(b->isScheduled(CharacterRig::kRightEye));
}

TEST_F(BrushingTest, MovesWriteTheirPositionToTheLog) {
    walkIn();
    game->down(300, 500);
    game->move(301.2f, 499.6f);
    // 301.2 is logged as 301 and 499.6 as 500: the values are rounded, not cut off.
    EXPECT_TRUE(game->log().contains("POSX*301,POSY*500"));
    game->up(301, 500);
}

TEST_F(BrushingTest, LanguageButtonOpensThePopupAndTheBackKeyClosesIt) {
    walkIn();
    tapNode(*game, *b->languageButton());
    EXPECT_EQ(var_lang_open, 10);
    auto popup = langauge3.lock();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), b);
    EXPECT_EQ(popup->zOrder(), 1000);
    // langauge3 holds the popup weakly. The test has to give up its own reference, or the popup
    // would outlive its closing and expired() would stay false.
    popup.reset();
    game->wait(0.6);
    EXPECT_EQ(b->languageButton()->position(), app::dp(925, 621));
    game->back();
    game->frames(1);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_TRUE(langauge3.expired());
    EXPECT_EQ(game->screenName(), "PlayArea_2Brush");
    // With the popup gone, the same key now leaves the bathroom.
    game->back();
    game->frames(1);
    b = nullptr;
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

TEST_F(BrushingTest, LeavingMidTaskStopsTheBrushingSoundAndEndsTheTimers) {
    walkIn();
    grabBrush();
    scrub(5);
    ASSERT_EQ(game->audio().loopingEffects().size(), 1u);
    game->back();
    game->frames(1);
    b = nullptr;
    EXPECT_TRUE(game->audio().loopingEffects().empty());
    EXPECT_EQ(game->screenName(), "Character_Selection");
    // Gives any timer left over from the bathroom ample time to fire; one that did could change
    // the screen again.
    game->wait(10);
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

// The loop ends when the leaving starts, not after the 1 s fade.
TEST_F(BrushingTest, AFadedNavigationWhileScrubbingTakesTheBrushingSoundAlong) {
    walkIn();
    grabBrush();
    scrub(5);
    ASSERT_EQ(game->audio().loopingEffects().size(), 1u);
    // The settings panel's way out, while the first finger still holds the brush.
    b->panel().fun_MenuAction();
    b = nullptr;
    // Looks in the middle of the fade, where the sound must already be gone. The further 1.1 s
    // outlasts the fade.
    game->wait(0.65);
    ASSERT_TRUE(eng::director().isInTransition());
    EXPECT_TRUE(game->audio().loopingEffects().empty());
    game->wait(1.1);
    EXPECT_EQ(game->screenName(), "Character_Selection");
    EXPECT_TRUE(game->audio().loopingEffects().empty());
}

TEST_F(BrushingTest, FollowsTheHostsViewHeightWhileShown) {
    app::hostScaleMyView("90");
    game->wait(0.6);
    // The host's 90 becomes a scale of 0.89, not 0.90. The anchor at the bottom centre keeps the
    // lower edge in place as the view shrinks.
    EXPECT_NEAR(b->scaleY(), 0.89f, 1e-4);
    EXPECT_EQ(b->anchorPoint(), (Vec2{0.5f, 0}));
}

TEST_F(BrushingTest, AShakyBrushKeepsItsSoundOn) {
    // Scrubbing with a hand trembling within 120 points of the mouth: the tip slips off
    // the mouth and back many times a second, and the sound plays on through the slips.
    walkIn();
    grabBrush();
    ShakyFinger finger(120);
    const Vec2 onMouth = app::dp(590, 398);
    int soundFrames = 0;
    const int frames = 8 * 60; // under the 500 strokes that end the brushing
    for (int i = 0; i < frames; ++i) {
        const Vec2 at = onMouth + finger.next();
        game->move(at.x, at.y);
        game->frames(1);
        if (!game->audio().loopingEffects().empty()) ++soundFrames;
    }
    // The two limits work against each other. At most nine starts rules out a sound that restarts
    // at each slip, and more than 384 sounding frames of 480 rules out meeting that limit by
    // staying silent.
    EXPECT_LE(effectCount("Brush.ogg"), 9) << soundFrames << " frames of sound";
    EXPECT_GT(soundFrames, frames * 8 / 10);
    releaseBrush();
    game->frames(1);
    EXPECT_TRUE(game->audio().loopingEffects().empty());
}

TEST_F(BrushingTest, TheThinBrushTakesAFingerAHundredPointsTall) {
    // The picture is 56 points tall; its hit area takes 100 about the same middle.
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        walkIn();
        const Vec2 c = game->centreOf(*b->brush());
        // Half of the 100 points is 50, so 48 still takes the brush and 53 does not. The picture
        // alone reaches only 28 from its middle, so the hits at 48 come from the larger area.
        for (float dy : {-48.0f, 48.0f, -53.0f, 53.0f}) {
            SCOPED_TRACE(dy);
            game->down(c.x, c.y + dy * app::designScaleY());
            game->frames(1);
            EXPECT_EQ(st().heldItem, std::abs(dy) < 50 ? 1 : 0);
            game->up(c.x, c.y + dy * app::designScaleY());
            game->frames(1);
        }
    }
}

// Runs the bathroom tests' moves once per character, the parameter being the character's number.
// The override of SetUp builds the screen with that number, which also appears in the lips'
// picture names.
class BrushingCharacters : public BrushingTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override { start(GetParam()); }
};

TEST_P(BrushingCharacters, EveryCharacterRinsesAtItsLips) {
    walkIn();
    brushTeeth();
    EXPECT_EQ(b->rig().lips()->pictureName(), "char" + std::to_string(GetParam()) + "_lips_14.png");
    carryGlass(kAtTap);
    carryGlass(kAtMouth);
    EXPECT_EQ(st().isRinseDone, 1);
}

// A character is covered only if its number is listed here.
INSTANTIATE_TEST_SUITE_P(All, BrushingCharacters, ::testing::Values(1, 2, 3, 4));

} // namespace
