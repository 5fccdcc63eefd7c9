/*
 * Plays the laundry screen on the headless game with scripted touches and waits, and checks what
 * the child would notice: pictures, places, sounds, hints and the screen that follows. Progress is
 * read from three counters in the screen's state: the clothes go from 0 to 2, then the powder from
 * 0 to 2, then the machine from 0 to 4, and each counter leaves 0 as a result of the stage before
 * it. The fixture's moves therefore have to run in that order, with their waits between them.
 * Timed checks count from a moment noted with now() or from the time stamp of a recorded event.
 */
#include "LaundryFixture.h"

#include "app/ViewScale.h"
#include "frame/Completion.h"
#include "frame/LanguageButton.h"

#include <cmath>
#include <random>

using eng::Vec2;

namespace {

// Tolerance for scales and rotations; positions use the wider default of expectNear.
constexpr float kEps = 1e-3f;

// Compares the axes separately, so at the default eps a point may be off by 0.5 in both x and y at
// once. The checks are non-fatal: a miss is reported and the test goes on.
void expectNear(Vec2 a, Vec2 b, float eps = 0.5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

// Checked before any wait, so these are the values the later steps start from. The heap already
// exists but has no height, and the hand is hidden by a zero horizontal scale instead of by its
// visibility.
TEST_F(LaundryTest, BuildTellsTheHostReportsTheViewAndStartsStill) {
    EXPECT_EQ(lastHostCalls(*game, 2), (std::vector<std::string>{"mainScreenFalse", "hideMore"}));
    EXPECT_EQ(View, 5);
    EXPECT_TRUE(viewReported(*game, "cd=Washingview"));

    const WashState& s = w->state();
    EXPECT_EQ(s.heldItem, 0);
    EXPECT_EQ(s.clothesState, 0);
    EXPECT_EQ(s.powderState, 0);
    EXPECT_EQ(s.machineState, 0);
    EXPECT_TRUE(w->openDoor()->isVisible());
    EXPECT_FALSE(w->closedDoor()->isVisible());
    EXPECT_EQ(w->heap()->scaleY(), 0);
    EXPECT_EQ(w->powderBox()->position(), app::dp(PlayArea_3Wash::kBoxHome));
    EXPECT_FALSE(w->rig().looseClothes()->isVisible());
    EXPECT_FALSE(w->powderStream()->isActive());
    EXPECT_EQ(w->powderStream()->config().startSize, 1);
    EXPECT_EQ(w->powderStream()->config().endSize, 10);
    EXPECT_FALSE(w->foam()->isActive());
    EXPECT_FALSE(w->completion().doneBurst()->isActive());
    EXPECT_FALSE(w->completion().sparkle()->isActive());
    EXPECT_EQ(w->machineGroup()->anchorPoint(), (Vec2{0.3f, 0.3f}));
    EXPECT_EQ(w->hintHand().sprite()->scaleX(), 0);
    EXPECT_TRUE(w->isTouchEnabled());
    EXPECT_TRUE(w->isKeypadEnabled());
    EXPECT_EQ(w->anchorPoint(), (Vec2{0.5f, 0}));
    EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(game->audio().musicVolume(), 0.2f);
}

// The checks fall at 0.05, 0.15 and 1.15 s, on either side of the two expected moments. The last
// line makes sure that the first voice line has not been repeated by then.
TEST_F(LaundryTest, VoiceLinesAtATenthAndAtOnePointOneSeconds) {
    game->wait(0.05);
    EXPECT_EQ(effectCount("Clothes CLeaning.ogg"), 0);
    game->wait(0.1);
    EXPECT_EQ(effectCount("Clothes CLeaning.ogg"), 1);
    EXPECT_EQ(effectCount("Remove the dirty Clothes.ogg"), 0);
    game->wait(1.0);
    EXPECT_EQ(effectCount("Remove the dirty Clothes.ogg"), 1);
    EXPECT_EQ(effectCount("Clothes CLeaning.ogg"), 1);
}

// The whole task, timed, with each character's own pictures.
class LaundryPath : public LaundryTest, public ::testing::WithParamInterface<int> {};

// The waits are written as a target minus the time already spent since a mark, so that frames used
// by drags and taps do not add up to a drift. The marks are taken after a drag or tap returns,
// while the drop itself may have come some frames earlier.
TEST_P(LaundryPath, FromDirtyClothesToTheKitchen) {
    const int n = GetParam();
    // Each character gets a fixed seed of its own, 8 for character 1 up to 11 for character 4, so
    // a failure can be repeated.
    start(n, 7u + static_cast<uint32_t>(n));
    auto* worn = w->rig().wornClothes();
    auto* loose = w->rig().looseClothes();
    const std::string clean = eng::format("Char%d_ClothClean.png", n);

    walkIn();
    EXPECT_EQ(w->state().clothesState, 1);
    EXPECT_TRUE(worn->isVisible());
    EXPECT_TRUE(w->hintHand().isRunning());

    clothesIntoDrum();
    const double dropped = now();
    EXPECT_EQ(w->state().clothesState, 2);
    EXPECT_EQ(w->state().heldItem, 0);
    EXPECT_FALSE(worn->isVisible());
    expectNear(w->state().clothesReturnPoint, app::dp(PlayArea_3Wash::kClothesHome));
    // The falling clothes are drawn at order 50 and must have moved back to order 6 before the
    // door closes over them.
    EXPECT_EQ(loose->zOrder(), 50);
    game->wait(0.75);
    EXPECT_EQ(loose->zOrder(), 6);
    EXPECT_FALSE(w->closedDoor()->isVisible());
    // About 0.75 s has passed since the mark, so this waits roughly 0.27 s more and lands just
    // after the door closes at 1 s.
    game->wait(1.0 - (now() - dropped) + 0.02);
    expectNear(loose->position(), app::dp(241, 212));
    EXPECT_NEAR(loose->scaleX(), 0.5f * app::designScaleX(), kEps);
    EXPECT_TRUE(w->closedDoor()->isVisible());
    EXPECT_FALSE(w->openDoor()->isVisible());
    EXPECT_EQ(effectCount("Washing Machine Door close.ogg"), 1);
    EXPECT_EQ(effectCount("Use the detergent.ogg"), 1);
    EXPECT_EQ(w->state().powderState, 1);

    pourDetergent();
    const double poured = now();
    EXPECT_EQ(w->state().powderState, 2);
    EXPECT_TRUE(w->powderStream()->isActive());
    EXPECT_EQ(w->drawer()->pictureName(), "WM_window2.png");
    EXPECT_EQ(w->state().machineState, 0);
    game->wait(0.95 - (now() - poured));
    EXPECT_EQ(w->state().machineState, 1);
    EXPECT_EQ(effectCount("Switch on the machine.ogg"), 1);
    EXPECT_EQ(effectCount(Completion::kSmallSound), 1);
    // An emitter configured for zero particles is accepted even when it is not active.
    EXPECT_TRUE(w->completion().sparkle()->isActive() ||
                w->completion().sparkle()->config().maxParticles == 0);
    expectNear(w->completion().sparkle()->position(), app::dp(229, 436));
    EXPECT_EQ(w->drawer()->pictureName(), "WM_window1.png");
    EXPECT_FALSE(w->heap()->isVisible());
    EXPECT_FALSE(w->powderStream()->isActive());

    pressPower();
    const double on = now();
    EXPECT_EQ(w->state().machineState, 2);
    EXPECT_EQ(w->powerButton()->pictureName(), "WM_power2.png");
    EXPECT_EQ(effectCount("Washing Machine Working.ogg"), 1);
    // A short wait gives the shaking time to turn the group away from zero; the exact angle does
    // not matter here.
    game->wait(0.05);
    EXPECT_NE(w->machineGroup()->rotation(), 0);
    // At 4.42 s the clothes already show the clean picture while the machine still counts as
    // washing; state 3 comes at about 5 s.
    game->wait(4.42 - (now() - on));
    EXPECT_FALSE(w->foam()->isActive());
    EXPECT_EQ(loose->pictureName(), clean);
    EXPECT_EQ(w->state().machineState, 2);
    game->wait(5.02 - (now() - on));
    EXPECT_EQ(w->state().machineState, 3);
    // The rotations are compared with exactly 0: the shaking has to end upright, not merely near
    // it, or the parts would stay tilted.
    EXPECT_EQ(w->machineGroup()->rotation(), 0);
    EXPECT_EQ(w->closedDoor()->rotation(), 0);
    EXPECT_EQ(loose->rotation(), 0);
    EXPECT_TRUE(w->hintHand().isRunning());

    // Cleared for the sake of the transitions counted at the end. The sound counts are not reset
    // by this: the machine sound played before it is still counted once below.
    events.events.clear();
    pressPower();
    const double off = now();
    EXPECT_EQ(w->state().machineState, 4);
    EXPECT_EQ(w->powerButton()->pictureName(), "WM_power1.png");
    EXPECT_TRUE(w->openDoor()->isVisible());
    EXPECT_FALSE(w->closedDoor()->isVisible());
    EXPECT_EQ(worn->pictureName(), clean);
    EXPECT_FALSE(worn->isVisible());
    // The clean clothes change places half a second after the press: the loose picture is hidden
    // and the worn one shown, so both are never meant to be seen together at this point.
    game->wait(0.52 - (now() - off));
    EXPECT_TRUE(worn->isVisible());
    EXPECT_FALSE(loose->isVisible());
    expectNear(loose->position(), app::dp(PlayArea_3Wash::kClothesHome));
    // Which praise line is spoken is left open; a sum of 1 means that exactly one of them was
    // played, and once.
    int praised = 0;
    for (const char* line : Completion::kPraise)
        praised += effectCount(line);
    EXPECT_EQ(praised, 1);
    EXPECT_EQ(effectCount(Completion::kBigSound), 1);
    EXPECT_EQ(effectCount("Washing Machine Working.ogg"), 1);

    // This ends about 0.52 + 1.6 = 2.12 s after the press, past a fade that starts at 1.5 s and
    // lasts 0.5 s.
    game->wait(1.6);
    EXPECT_EQ(game->screenName(), "PlayArea_1");
    auto transitions = events.of("transition");
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_EQ(LaundryEvents::str(transitions[0], "kind"), "fade");
    EXPECT_NEAR(LaundryEvents::num(transitions[0], "duration"), 0.5, 1e-4);
    EXPECT_NEAR(LaundryEvents::num(transitions[0], "t") - off, 1.5, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Characters, LaundryPath, ::testing::Values(1, 2, 3, 4));

TEST_F(LaundryTest, TheClothesCannotBeTakenBeforeTheCharacterHasTurned) {
    game->wait(0.5);
    // Where the worn clothes will be once the character faces the child.
    tapAt(app::dp(813, 257));
    EXPECT_EQ(w->state().heldItem, 0);
    EXPECT_FALSE(w->rig().looseClothes()->isVisible());
    // Brings the total to 1.1 s, just past the 1.05 s that walkIn() allows for the walk and the
    // turn.
    game->wait(0.6);
    tapAt(centre(*w->rig().wornClothes()));
    // 2 stands for the clothes. It remains after the tap has ended, because letting go outside the
    // drum does not put them down.
    EXPECT_EQ(w->state().heldItem, 2);
    EXPECT_TRUE(w->rig().looseClothes()->isVisible());
}

TEST_F(LaundryTest, TheClothesTestRunsAlsoWhenTheTouchPressedAnotherElement) {
    walkIn();
    // Put the language button over the worn clothes: one touch presses both.
    const Vec2 c = centre(*w->rig().wornClothes());
    w->languageButton()->setPosition(c);
    tapAt(c);
    // 10 is the value while the language popup is open. Both checks together show that a button
    // taking the press does not stop the clothes from being tested for the same touch.
    EXPECT_EQ(var_lang_open, 10);
    EXPECT_EQ(w->state().heldItem, 2);
}

TEST_F(LaundryTest, ClothesDroppedOutsideTheDrumFollowTheNextDragWhereverItStarts) {
    walkIn();
    auto* loose = w->rig().looseClothes();
    dragTo(centre(*w->rig().wornClothes()), app::dp(700, 600));
    EXPECT_EQ(w->state().heldItem, 2);
    expectNear(loose->position(), app::dp(700, 600));
    // No timer may put the clothes back on the character: after 3 s they are still off, and the
    // step is still open at state 1.
    game->wait(3.0);
    EXPECT_FALSE(w->rig().wornClothes()->isVisible());
    EXPECT_EQ(w->state().clothesState, 1);

    // A drag that starts on nothing moves them again, and into the drum.
    dragTo(app::dp(900, 100), centre(*w->drum()));
    EXPECT_EQ(w->state().clothesState, 2);
    EXPECT_EQ(w->state().heldItem, 0);
    EXPECT_FALSE(w->rig().wornClothes()->isVisible());
}

// Both drops happen during the drag, as soon as the rectangles meet.
TEST_F(LaundryTest, DropAndPourHappenDuringTheDragNotOnRelease) {
    walkIn();
    // The finger stays down, so a drop that waited for the release would leave the state at 1
    // here.
    dragTo(centre(*w->rig().wornClothes()), centre(*w->drum()), 10, false);
    EXPECT_EQ(w->state().clothesState, 2);
    const Vec2 p = centre(*w->drum());
    game->up(p.x, p.y);
    doorCloses();
    dragTo(centre(*w->powderBox()), centre(*w->drawer()), 10, false);
    EXPECT_EQ(w->state().powderState, 2);
    EXPECT_EQ(effectCount("Powder Pouring.ogg"), 1);
    // Either place is right: the box may still overlap the drawer, or may already have been set to
    // its pouring place.
    EXPECT_TRUE(w->powderBox()->boundingBox().intersectsRect(w->drawerRect()) ||
                w->powderBox()->position() == app::dp(354, 502));
    const Vec2 q = centre(*w->drawer());
    game->up(q.x, q.y);
    // Letting go after the pour does not send the box home at once: it tips over first.
    EXPECT_EQ(w->powderBox()->position(), app::dp(354, 502));
}

// Tries the box in four stages: before the clothes are in, while the door is open, once it is
// usable, and after the pour. In the first two and the last it must neither move nor be held.
TEST_F(LaundryTest, TheBoxWorksOnlyAfterTheDoorClosedAndBeforeThePour) {
    walkIn();
    const Vec2 home = app::dp(PlayArea_3Wash::kBoxHome);
    tapAt(centre(*w->powderBox()));
    EXPECT_EQ(w->state().heldItem, 0);
    clothesIntoDrum();
    game->wait(0.5); // the door is still open
    dragTo(home, app::dp(600, 300));
    EXPECT_EQ(w->powderBox()->position(), home);
    EXPECT_EQ(w->state().powderState, 0);
    // Together with the 0.5 s above this passes the 1 s at which the door closes and the powder
    // becomes usable.
    game->wait(0.6);
    ASSERT_EQ(w->state().powderState, 1);

    // Let go outside the drawer: home at once, still usable.
    dragTo(home, app::dp(600, 300));
    EXPECT_EQ(w->state().heldItem, 0);
    EXPECT_EQ(w->state().powderState, 1);
    EXPECT_EQ(w->powderBox()->position(), home);

    pourDetergent();
    // Leaves time for the box to tip over and return, so that the next drag really starts on it.
    game->wait(3.0);
    EXPECT_EQ(w->powderBox()->position(), home);
    dragTo(home, centre(*w->drawer()));
    EXPECT_EQ(w->state().heldItem, 0);
    EXPECT_EQ(effectCount("Powder Pouring.ogg"), 1);
    EXPECT_EQ(w->powderBox()->position(), home);
}

// A second finger that comes and goes does not make the first one drop the box.
TEST_F(LaundryTest, TheBoxStaysWithTheFingerThatTookIt) {
    walkIn();
    clothesIntoDrum();
    doorCloses();
    const Vec2 box = centre(*w->powderBox());
    game->down(box.x, box.y, 0);
    game->frames(1);
    game->down(700, 100, 1);
    game->frames(1);
    // Lifting finger 1 must not count as letting go of the box, which finger 0 took; held item 1
    // is the box.
    game->up(700, 100, 1);
    EXPECT_EQ(w->state().heldItem, 1);
    const Vec2 drawer = centre(*w->drawer());
    // One jump straight to the drawer is enough to pour, so the test for the drawer looks at where
    // the finger's move leaves the box and needs no steps between.
    game->move(drawer.x, drawer.y, 0);
    EXPECT_EQ(w->state().powderState, 2);
    game->up(drawer.x, drawer.y, 0);
}

TEST_F(LaundryTest, ThePouringSoundStopsAfterSixTenthsAndTheHeapGrowsOnlyFourTenths) {
    walkIn();
    clothesIntoDrum();
    doorCloses();
    pourDetergent();
    // The pour happened during the drag, when the pouring sound started.
    double poured = -1;
    // The drag goes on after the pour, so the start is read from the sound's own event and not
    // from now(). The -1 remains if no such event was recorded, and the assertion then ends the
    // test.
    for (const auto& e : events.of("effect"))
        if (LaundryEvents::str(e, "file") == "Powder Pouring.ogg")
            poured = LaundryEvents::num(e, "t");
    ASSERT_GE(poured, 0);
    unsigned handle = w->state().powderSoundId;
    EXPECT_NE(handle, 0u);
    // The heap is still flat at 0.48 s, partly grown at 0.85 s and put away by 0.92 s, so it never
    // gets to its full height in between.
    game->wait(poured + 0.48 - now());
    EXPECT_EQ(w->heap()->scaleY(), 0);
    game->wait(poured + 0.85 - now());
    const float grown = w->heap()->scaleY();
    EXPECT_GT(grown, 0);
    EXPECT_LT(grown, app::designScaleY());
    game->wait(poured + 0.92 - now());
    EXPECT_FALSE(w->heap()->isVisible());
    expectNear(w->heap()->position(), app::offScreen());

    int stops = 0;
    for (const auto& e : events.of("effect")) {
        // Plays and stops share one event kind and differ in "op". Exactly one stop is expected,
        // for the pouring sound's handle and 0.6 s after its start.
        if (LaundryEvents::str(e, "op") != "stop") continue;
        EXPECT_EQ(static_cast<unsigned>(LaundryEvents::num(e, "handle")), handle);
        EXPECT_NEAR(LaundryEvents::num(e, "t") - poured, 0.6, 0.02);
        ++stops;
    }
    EXPECT_EQ(stops, 1);
}

// The power button only answers when the machine is ready or washed; otherwise a press
// falls through and makes no sound at all.
TEST_F(LaundryTest, ThePowerButtonIsDeafWhileNotReadyWashingOrFinished) {
    // Compares the click count with the one taken just before the press, so the helper works at
    // any stage, even after presses that did click.
    auto deafPress = [&](const char* when, int state) {
        SCOPED_TRACE(when);
        const int clicks = effectCount("buttons.ogg");
        pressPower();
        EXPECT_EQ(w->state().machineState, state);
        EXPECT_EQ(effectCount("buttons.ogg"), clicks);
    };
    walkIn();
    deafPress("not ready", 0);
    clothesIntoDrum();
    doorCloses();
    pourDetergent();
    drawerCloses();
    pressPower();
    game->wait(1.0);
    deafPress("washing", 2);
    // 1.0 + 4.1 s is just past the 5 s wash, so this press is answered and moves the machine from
    // 3 to 4.
    game->wait(4.1);
    pressPower();
    ASSERT_EQ(w->state().machineState, 4);
    // Short enough to stay on this screen, which is left 1.5 s after the second press.
    game->wait(0.2);
    deafPress("finished", 4);
    // The machine sound was played once and never stopped.
    EXPECT_EQ(effectCount("Washing Machine Working.ogg"), 1);
    double machineHandle = -1;
    for (const auto& e : events.of("effect"))
        if (LaundryEvents::str(e, "file") == "Washing Machine Working.ogg")
            machineHandle = LaundryEvents::num(e, "handle");
    // The pouring sound's stop is among these events and is allowed; what must not appear is a
    // stop with the machine sound's handle.
    for (const auto& e : events.of("effect"))
        if (LaundryEvents::str(e, "op") == "stop") {
            EXPECT_NE(LaundryEvents::num(e, "handle"), machineHandle);
        }
}

TEST_F(LaundryTest, TheHintHandShowsEachNextStep) {
    auto* hand = w->hintHand().sprite();
    walkIn();
    // The hand is already in motion by now, hence the tolerance of 2 for its place.
    game->wait(0.25); // into the loop: at the clothes hint's start
    EXPECT_TRUE(w->hintHand().isRunning());
    expectNear(hand->position(), app::dp(685, 332), 2);
    const Vec2 clothes = centre(*w->rig().wornClothes());
    game->down(clothes.x, clothes.y);
    // Touching the clothes sends the hand away in the same call, with no frame run in between.
    expectNear(hand->position(), app::offScreen());
    EXPECT_FALSE(w->hintHand().isRunning());
    game->up(clothes.x, clothes.y);
    dragTo(clothes, centre(*w->drum()));
    doorCloses();
    game->wait(0.22);
    expectNear(hand->position(), app::dp(452, 556), 2);
    pourDetergent();
    drawerCloses();
    game->wait(0.22);
    expectNear(hand->position(), app::dp(86, 526), 2);
    EXPECT_NEAR(hand->rotation(), 90, kEps);
}

TEST_F(LaundryTest, AnythingLetGoShortOfItsGoalHasTheHandPointAgain) {
    auto* hand = w->hintHand().sprite();
    walkIn();
    dragTo(centre(*w->rig().wornClothes()), app::dp(700, 600));
    ASSERT_EQ(w->state().heldItem, 2);
    ASSERT_TRUE(w->hintHand().isRunning());
    // The hand's position is not where it points: the tip offset for its current rotation has to
    // be added before comparing with the clothes.
    game->wait(0.25);
    // The clothes hint, from where the clothes lie.
    expectNear(hand->position() + w->hintHand().tipOffset(hand->rotation()), app::dp(700, 600), 2);
    // The next drag carries the clothes on and sends the hand away.
    const Vec2 elsewhere = app::dp(900, 100);
    game->down(elsewhere.x, elsewhere.y);
    EXPECT_FALSE(w->hintHand().isRunning());
    dragTo(elsewhere, centre(*w->drum()));
    doorCloses();
    dragTo(centre(*w->powderBox()), app::dp(600, 300));
    ASSERT_EQ(w->state().powderState, 1);
    ASSERT_TRUE(w->hintHand().isRunning());
    game->wait(0.25);
    // Unlike the clothes, the box goes home when it is let go, so its hint starts from the usual
    // place.
    expectNear(hand->position(), app::dp(452, 556), 2); // the detergent hint
}

TEST_F(LaundryTest, TheEyesFollowTheFingerEvenDuringTheIdleReaction) {
    game->wait(8.3); // the idle reaction is running
    // Guards the test's premise: without a running reaction the eye check would prove nothing
    // about it.
    ASSERT_EQ(w->rig().busy(), 1);
    const Vec2 home = w->rig().home(CharacterRig::RightEyeball);
    const Vec2 p = app::dp(1000, 700);
    game->down(p.x, p.y);
    // The eyeball moves 1.5 % of the way from its home to the finger: a finger 200 to the right
    // shifts it by 3. Such small shifts need the tight tolerance.
    expectNear(w->rig().part(CharacterRig::RightEyeball)->position(), home + (p - home) * 0.015f,
               0.01f);
    game->up(p.x, p.y);
}

TEST_F(LaundryTest, LanguageButtonOpensThePopupAndTheBackKeyClosesItFirst) {
    walkIn();
    tapAt(centre(*w->languageButton()));
    EXPECT_EQ(var_lang_open, 10);
    // The global is a weak pointer, so it has to be locked before use; it yields null when no
    // popup is alive.
    auto popup = langauge4.lock();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), w);
    game->wait(0.6);
    expectNear(w->languageButton()->position(), app::dp(925, 641));
    // The first back press is used up by the popup and the screen stays; the second one leaves it.
    game->back();
    game->frames(1);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(game->screenName(), "PlayArea_3Wash");
    game->back();
    game->frames(1);
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

// Leaving in the middle of the wash takes every pending step with the scene.
TEST_F(LaundryTest, BackKeyWhileWashingLeavesAtOnceAndNothingRunsLater) {
    readyMachine();
    pressPower();
    game->wait(1.0);
    game->back();
    game->frames(1);
    EXPECT_EQ(game->screenName(), "Character_Selection");
    events.events.clear();
    // Longer than the 4 s that were left of the wash, so a step that survived the scene would have
    // come due. From here on the checks ask the game and not w, whose screen has been left.
    game->wait(6.0);
    EXPECT_EQ(game->screenName(), "Character_Selection");
    EXPECT_TRUE(events.of("transition").empty());
}

// The worn clothes are tested in the character's own space, which follows the lowered
// view; the other elements are tested at their unscaled places.
TEST_F(LaundryTest, ALowerViewStillFindsTheClothesWhereTheyAreDrawn) {
    // The scale has to be set before the screen is opened anew. The value used is one less than
    // the given one: "80" becomes 79, and the view is scaled by 0.79.
    app::hostScaleMyView("80");
    app::changeScreen("PlayArea_3Wash");
    game->frames(1);
    // w refers to the fixture's own screen pointer, so assigning it makes walkIn() and the other
    // moves work on the new screen. The cast gives null if another screen is running.
    w = dynamic_cast<PlayArea_3Wash*>(game->screen());
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->scaleY(), 0.79f, 1e-5);
    walkIn();
    // Above the clothes as drawn, though inside their unscaled rectangle: no hit.
    tapAt(app::dp(813, 430));
    // The view shrinks towards its bottom edge, so a height of 430 on the screen is about 430 /
    // 0.79 = 544 in the view's own measure, above the clothes.
    EXPECT_EQ(w->state().heldItem, 0);
    tapAt(centre(*w->rig().wornClothes()));
    EXPECT_EQ(w->state().heldItem, 2);
}

} // namespace

namespace {

// Random touches all over the laundry (away from the settings and language buttons)
// lose nothing: afterwards the task can still be played to its end.
TEST_F(LaundryTest, RandomTouchesNeverStickTheTask) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // Seeds 1, 2 and 3 give characters 2, 3 and 4.
        start(1 + static_cast<int>(seed % 4), seed);
        std::mt19937 rnd(seed);
        // Draws whole design coordinates again and again until one lies outside the barred areas;
        // (100, 300), for example, is in the settings panel and is drawn anew.
        auto point = [&] {
            for (;;) {
                Vec2 p{static_cast<float>(rnd() % 1024), static_cast<float>(rnd() % 768)};
                if (p.x < 170 && p.y > 250 && p.y < 640) continue; // the settings panel
                if (p.x > 860 && p.y > 560) continue;              // the language button
                if (std::abs(p.x - 85) < 50 && std::abs(p.y - 409) < 50) continue;
                return app::dp(p);
            }
        };
        for (int i = 0; i < 150 && game->screenName() == "PlayArea_3Wash"; ++i) {
            switch (rnd() % 3) {
            case 0:
                tapAt(point());
                break;
            case 1:
                // Drags take 1 to 8 steps, and about one in four leaves the finger down, so later
                // touches also begin in that condition.
                dragTo(point(), point(), 1 + static_cast<int>(rnd() % 8), rnd() % 4 != 0);
                break;
            default:
                game->wait(0.1 * static_cast<double>(rnd() % 12));
            }
        }
        Vec2 anywhere = app::dp(600, 700);
        // Lifts a finger that the last drag may have left down. A held box goes home with this,
        // while held clothes stay where they are.
        game->up(anywhere.x, anywhere.y);
        ASSERT_EQ(game->screenName(), "PlayArea_3Wash");
        game->wait(1.1);
        // A reference into the running screen: the checks below see the counters change without
        // fetching them again, and it is not read after the screen has been left.
        const WashState& s = w->state();
        if (s.clothesState == 1) {
            // Clothes already taken off follow a drag from anywhere, while worn ones must be
            // grabbed where they are.
            if (s.heldItem == 2)
                dragTo(anywhere, centre(*w->drum()));
            else
                clothesIntoDrum();
        }
        ASSERT_EQ(s.clothesState, 2);
        game->wait(1.1);
        // Skipped when the random touches have already poured; the assertion below covers both
        // ways.
        if (s.powderState == 1) pourDetergent();
        ASSERT_EQ(s.powderState, 2);
        game->wait(1.0);
        // Holds only if the random touches have not started the machine, since a press while it is
        // ready would have taken it to 2.
        ASSERT_EQ(s.machineState, 1);
        pressPower();
        game->wait(5.1);
        pressPower();
        ASSERT_EQ(s.machineState, 4);
        // The new screen's name is already reported once the fade has begun at 1.5 s; the fade
        // need not be over.
        game->wait(1.6);
        EXPECT_EQ(game->screenName(), "PlayArea_1");
    }
}

} // namespace
