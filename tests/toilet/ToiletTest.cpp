/*
 * These tests play the toilet scene in simulated time and check its state numbers, node positions,
 * pictures and sound counts after each stage. The fixture's helpers (pose, takePaper, wipe,
 * pullChain, openHandWash) bring the scene to a stage, and the test then waits, taps or drags from
 * there. The stages run from arrival and sitting or standing through paper, flush and second
 * bubble to hand washing and the kitchen. Waits within a test add up, so changing one moves the
 * later checks along the timeline. Many checks come in pairs just before and just after an event,
 * which pins its time.
 */
#include "ToiletFixture.h"

#include "app/Globals.h"
#include "app/ViewScale.h"
#include "frame/LanguageButton.h"

using eng::Vec2;

namespace {

// Absolute tolerance for positions and scales that come out of float arithmetic; values set
// directly, such as a scale of 0, are compared exactly.
constexpr float kTol = 1e-3f;

// Takes design coordinates and converts them itself, so the same numbers serve in the tests that
// loop over several window sizes.
void expectAt(const eng::Node& n, Vec2 design) {
    EXPECT_NEAR(n.position().x, app::dp(design).x, kTol);
    EXPECT_NEAR(n.position().y, app::dp(design).y, kTol);
}

TEST_F(ToiletTest, BuildTellsTheHostReportsTheViewAndStartsDeaf) {
    EXPECT_EQ(lastHostCalls(*game, 2), (std::vector<std::string>{"mainScreenFalse", "hideMore"}));
    EXPECT_EQ(View, 6);
    EXPECT_TRUE(viewReported(*game, "cd=Toiletview"));

    const ToiletState& s = t->state();
    // One sum stands for four checks: it is 0 when the counters are all 0, given that none of them
    // goes negative.
    EXPECT_EQ(s.heldItem + s.tissueStage + s.flushStage + s.isFlushed, 0);
    const HandWashState& w = t->handWash().state();
    EXPECT_EQ(w.isHandWashOpen + w.heldItem, 0);
    EXPECT_EQ(w.isSoaped + w.isTapOpen + w.isRinsed + w.isDried + w.isSaveWaterPlayed, 0);
    // Touch is off during the arrival while the back key already works.
    EXPECT_FALSE(t->isTouchEnabled());
    EXPECT_TRUE(t->isKeypadEnabled());
    EXPECT_EQ(t->anchorPoint(), (Vec2{0.5f, 0}));
    // A scale of 0 is how the bin, roll and bubble are hidden until they pop up, so the later
    // tests read scaleX rather than visibility.
    EXPECT_EQ(t->bin()->scaleX(), 0);
    EXPECT_EQ(t->roll()->scaleX(), 0);
    EXPECT_EQ(t->bubble()->scaleX(), 0);
    expectAt(*t->chain(), {765, 1000});
    EXPECT_EQ(t->paper()->position(), app::offScreen());
    EXPECT_FALSE(t->wipeTarget()->isVisible());
    EXPECT_EQ(t->stream()->scaleX(), 0);
    EXPECT_FALSE(t->completion().doneBurst()->isActive());
    EXPECT_FALSE(t->completion().sparkle()->isActive());
    EXPECT_EQ(t->completion().doneBurst()->zOrder(), 100);
    EXPECT_EQ(t->handWash().view().layer->position(), app::offScreen());
    EXPECT_EQ(t->handWash().view().layer->zOrder(), 50);
    EXPECT_FALSE(t->rig().seatedBody()->isVisible());
}

// The waits add up to 5.0, 5.35, 5.45, 5.55, 5.75, 6.05, 6.15 and 6.55 s after the start. Touch is
// off at 5.45 s and on at 5.55 s, and the voice starts between 6.05 and 6.15 s.
TEST_F(ToiletTest, ArrivalTimeline) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        // Read after startOn, so that the scale belongs to the window of this round.
        const float sx = app::designScaleX();
        game->wait(5.0);
        expectAt(*t->background(), {-1020, 384});
        expectAt(*t->rig().root(), {0, 250});
        EXPECT_TRUE(t->rig().frontBody()->isVisible());
        EXPECT_EQ(t->bin()->scaleX(), 0);
        game->wait(0.35);
        EXPECT_NEAR(t->bin()->scaleX(), sx, kTol);
        game->wait(0.1);
        EXPECT_FALSE(t->isTouchEnabled());
        game->wait(0.1);
        expectAt(*t->chain(), {765, 750});
        EXPECT_TRUE(t->isTouchEnabled());
        EXPECT_EQ(t->bubble()->scaleX(), 0);
        game->wait(0.2);
        EXPECT_NEAR(t->roll()->scaleX(), sx, kTol);
        game->wait(0.3); // 6.05 s
        EXPECT_EQ(effectCount("I cant control now.ogg"), 0);
        game->wait(0.1);
        EXPECT_EQ(effectCount("I cant control now.ogg"), 1);
        game->wait(0.4);
        // The bubble grows to the window's mean scale, unlike the bin and the roll, which end at
        // the horizontal design scale.
        EXPECT_NEAR(t->bubble()->scaleX(), w.meanScale, kTol);
    }
}

TEST_F(ToiletTest, TheShrunkBubbleCannotBeHit) {
    // ArrivalTimeline finds touch enabled by 5.55 s, so silence at 5.7 s comes from the bubble's
    // zero scale and not from a deaf scene.
    game->wait(5.7);
    // Where the bubble will be, before it pops.
    tapAt(app::dp(820, 410));
    EXPECT_EQ(effectCount("Fart.ogg"), 0);
    EXPECT_EQ(effectCount("buttons.ogg"), 0);
    game->wait(1.0);
    tapAt(app::dp(820, 410));
    EXPECT_EQ(effectCount("Fart.ogg"), 1);
    EXPECT_EQ(t->bubble()->scaleX(), 0);
    // During the toilet steps it stays shrunk and deaf.
    game->wait(7.0);
    EXPECT_EQ(t->bubble()->scaleX(), 0);
    tapAt(app::dp(820, 410));
    EXPECT_EQ(effectCount("Fart.ogg"), 1);
}

// One draw and its expected outcome. The two flags differ where a character sits in spite of a
// standing draw: {2, true, false} means character 2 draws standing and still sits.
struct PoseCase {
    int character;
    bool standingDraw;
    bool stands;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PoseCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const PoseCase& c, std::ostream* os) {
    *os << "character " << c.character << (c.standingDraw ? " standing" : " sitting") << " draw"
        << (c.stands ? " stands" : " sits");
}

class ToiletPose : public ToiletTest, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(ToiletPose, OnlyCharactersOneAndThreeStandOnTheirDraw) {
    const PoseCase c = GetParam();
    // The character is chosen when the scene is built, so the scene is started again before the
    // pose is drawn.
    start(c.character);
    pose(c.standingDraw);
    CharacterRig& r = t->rig();
    EXPECT_FALSE(r.frontBody()->isVisible());
    if (c.stands) {
        EXPECT_EQ(effectCount("Fart.ogg"), 0);
        EXPECT_TRUE(r.walkingBody()->isVisible());
        EXPECT_EQ(r.walkingBody()->pictureName(), eng::format("CHAR%d_WALK5.png", c.character));
        EXPECT_FALSE(r.seatedBody()->isVisible());
    } else {
        EXPECT_EQ(effectCount("Fart.ogg"), 1);
        EXPECT_TRUE(r.seatedBody()->isVisible());
        EXPECT_EQ(r.seatedBody()->pictureName(), eng::format("CHAR%d_Sitting1.png", c.character));
        expectAt(*r.root(), {197, 200});
    }
}

// Characters 1 and 3 run with both draws because the outcome differs; 2 and 4 run with the
// standing draw, the one that could wrongly make them stand.
INSTANTIATE_TEST_SUITE_P(Characters, ToiletPose,
                         ::testing::Values(PoseCase{1, true, true}, PoseCase{1, false, false},
                                           PoseCase{2, true, false}, PoseCase{3, true, true},
                                           PoseCase{3, false, false}, PoseCase{4, true, false}),
                         [](const ::testing::TestParamInfo<PoseCase>& i) {
                             // Test names must be unique and made of letters, digits and
                             // underscores. Character and draw suffice: the first case becomes
                             // Character1StandingDraw.
                             return eng::format("Character%d%s", i.param.character,
                                                i.param.standingDraw ? "StandingDraw"
                                                                     : "SittingDraw");
                         });

TEST_F(ToiletTest, SeatedTheCharacterFidgetsAndThePaperHintComesFiveSecondsLater) {
    // From here the waits reach 1.0, 4.9 and 5.05 s, so the two roll checks lie on either side of
    // the hint's 5 s.
    pose(false);
    game->wait(1.0);
    EXPECT_NE(t->rig().seatedBody()->pictureName(), "CHAR2_Sitting1.png");
    // The roll does nothing before the hint.
    game->wait(3.9);
    tapOn(*t->roll());
    EXPECT_EQ(t->state().tissueStage, 0);
    EXPECT_EQ(effectCount("Toilet Paper.ogg"), 0);
    game->wait(0.15);
    EXPECT_EQ(t->state().tissueStage, 1);
    EXPECT_TRUE(t->hintHand().isRunning());
    const Vec2 roll = game->centreOf(*t->roll());
    // Press and release are separate because the paper must be taken and the hand must go at the
    // press, before the finger lifts.
    game->down(roll.x, roll.y);
    game->frames(1);
    EXPECT_EQ(effectCount("Toilet Paper.ogg"), 1);
    EXPECT_EQ(t->state().tissueStage, 2);
    EXPECT_EQ(t->state().heldItem, 1);
    EXPECT_TRUE(t->paper()->isVisible());
    EXPECT_FALSE(t->hintHand().isRunning());
    EXPECT_EQ(t->hintHand().sprite()->position(), app::offScreen());
    game->up(roll.x, roll.y);
    game->frames(1);
    // Taken once only.
    tapOn(*t->roll());
    EXPECT_EQ(effectCount("Toilet Paper.ogg"), 1);
}

TEST_F(ToiletTest, PaperLetGoShortOfTheTargetStaysAndAnyLaterDragMovesItAgain) {
    takePaper();
    game->down(300, 600);
    game->frames(1);
    game->move(310, 600);
    game->frames(1);
    game->up(310, 600);
    game->frames(1);
    EXPECT_EQ(t->paper()->position(), app::dp(310, 600));
    EXPECT_EQ(t->state().heldItem, 1);
    // Lying there, the paper is not forgotten: the hand points from the roll to the wipe.
    EXPECT_TRUE(t->hintHand().isRunning());
    // Three quiet seconds show that nothing carries the dropped paper back to the roll.
    game->wait(3);
    EXPECT_EQ(t->paper()->position(), app::dp(310, 600));
    // A drag starting anywhere brings it back under the finger.
    game->down(100, 700);
    game->frames(1);
    EXPECT_FALSE(t->hintHand().isRunning());
    game->move(120, 700);
    game->frames(1);
    EXPECT_EQ(t->paper()->position(), app::dp(120, 700));
    Vec2 to = game->centreOf(*t->wipeTarget());
    game->move(to.x, to.y);
    game->frames(1);
    EXPECT_EQ(t->state().heldItem, 0);
    EXPECT_EQ(t->paper()->pictureName(), "TLT_Tissue2.png");
}

TEST_F(ToiletTest, WipingSendsThePaperIntoTheBinAndTheFlushFollows) {
    wipe();
    EXPECT_EQ(t->wipeTarget()->position(), app::offScreen());
    EXPECT_EQ(t->paper()->pictureName(), "TLT_Tissue2.png");
    game->wait(0.2);
    // The flight to the bin is over 0.2 s after the wipe, but the chain's stage opens between 0.2
    // and 0.4 s, after the character is back on its feet.
    expectAt(*t->paper(), {759, 114});
    EXPECT_NEAR(t->paper()->scaleX(), 0.3f * app::designScaleX(), kTol);
    EXPECT_EQ(effectCount("Dont forget to flush.ogg"), 1);
    EXPECT_FALSE(t->rig().seatedBody()->isVisible());
    EXPECT_TRUE(t->rig().frontBody()->isVisible());
    expectAt(*t->rig().root(), {0, 250});
    EXPECT_EQ(t->state().flushStage, 0);
    game->wait(0.2);
    EXPECT_EQ(t->state().flushStage, 1);
    EXPECT_TRUE(t->hintHand().isRunning());
}

TEST_F(ToiletTest, TheChainWorksOnlyDuringTheFlushStep) {
    takePaper();
    tapOn(*t->chain());
    EXPECT_EQ(effectCount("Toilet flush.ogg"), 0);
    EXPECT_EQ(t->state().flushStage, 0);
    // A fresh scene, because the first half has left this one in the middle of the paper step.
    start();
    wipe();
    pullChain();
    EXPECT_EQ(effectCount("Toilet flush.ogg"), 1);
    EXPECT_EQ(effectCount("Sweet.ogg"), 1);
    EXPECT_EQ(t->state().flushStage, 2);
    EXPECT_EQ(t->state().isFlushed, 1);
    EXPECT_FALSE(t->hintHand().isRunning());
    // Three tugs downward, back where it hangs after 1 s.
    game->wait(0.1);
    // Design y grows upward, so a smaller y means that the chain has been pulled down.
    EXPECT_LT(t->chain()->position().y, app::dp(765, 750).y);
    game->wait(1.0);
    expectAt(*t->chain(), {765, 750});
    tapOn(*t->chain());
    EXPECT_EQ(effectCount("Toilet flush.ogg"), 1);
}

TEST_F(ToiletTest, AfterTheFlushTheBubbleAsksForHandWashing) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        wipe();
        pullChain();
        game->wait(1.05);
        EXPECT_EQ(t->bubble()->pictureName(), "popup_4.png");
        // Anchored at its lower right corner, the bubble extends left and up from (450, 290),
        // which is why the taps go to (300, 400).
        EXPECT_EQ(t->bubble()->anchorPoint(), (Vec2{1, 0}));
        expectAt(*t->bubble(), {450, 290});
        EXPECT_EQ(t->bubble()->scaleX(), 0);
        // Shrunk until 7 s after the flush.
        game->wait(5.5);
        tapAt(app::dp(300, 400));
        EXPECT_EQ(effectCount("Hand washing.ogg"), 0);
        game->wait(1.0);
        EXPECT_NEAR(t->bubble()->scaleX(), w.meanScale, kTol);
        // Earlier taps may have clicked too, so the check compares with the count taken just
        // before this one.
        int clicks = effectCount("buttons.ogg");
        tapAt(app::dp(300, 400));
        EXPECT_EQ(effectCount("buttons.ogg"), clicks + 1);
        EXPECT_EQ(t->bubble()->position(), app::offScreen());
        game->frames(1);
        EXPECT_EQ(effectCount("Hand washing.ogg"), 1);
        EXPECT_EQ(t->handWash().state().isHandWashOpen, 1);
        EXPECT_EQ(t->handWash().view().layer->position(), (Vec2{0, 0}));
        EXPECT_TRUE(t->handWash().view().hand->isRunning());
        // The bubble is gone for good.
        game->wait(8);
        EXPECT_EQ(t->bubble()->position(), app::offScreen());
    }
}

TEST_F(ToiletTest, StandingSkipsThePaperAndGoesToTheFlush) {
    start(1);
    pose(true);
    const float sx = app::designScaleX();
    // The waits reach 0.25, 1.75, 2.45, 2.55 and 2.95 s after the pose: the stream has come and
    // gone by 1.75 s, and the reminder falls between 2.45 and 2.55 s.
    game->wait(0.25);
    EXPECT_NEAR(t->stream()->scaleX(), sx, kTol);
    game->wait(1.5);
    EXPECT_EQ(t->stream()->scaleX(), 0);
    game->wait(0.7);
    EXPECT_EQ(effectCount("Dont forget to flush.ogg"), 0);
    game->wait(0.1);
    EXPECT_EQ(effectCount("Dont forget to flush.ogg"), 1);
    EXPECT_FALSE(t->rig().walkingBody()->isVisible());
    EXPECT_TRUE(t->rig().frontBody()->isVisible());
    EXPECT_EQ(t->state().flushStage, 0);
    game->wait(0.4);
    EXPECT_EQ(t->state().flushStage, 1);
    // No paper at any time.
    game->wait(5);
    EXPECT_EQ(t->state().tissueStage, 0);
    tapOn(*t->roll());
    EXPECT_EQ(effectCount("Toilet Paper.ogg"), 0);
    tapOn(*t->chain());
    EXPECT_EQ(t->state().isFlushed, 1);
}

TEST_F(ToiletTest, LanguageButtonAnswersInEveryStateAndTheBackKeyClosesThePopup) {
    // The back key must close an open popup and leave the screen alone; langauge5 expiring shows
    // that the popup object is really gone, not just hidden.
    const auto check = [&] {
        tapOn(*t->languageButton());
        EXPECT_EQ(var_lang_open, 10);
        EXPECT_FALSE(langauge5.expired());
        game->back();
        game->frames(1);
        EXPECT_EQ(var_lang_open, 0);
        EXPECT_TRUE(langauge5.expired());
        EXPECT_EQ(game->screenName(), "PlayArea_4Toilet");
    };
    arrive();
    check();
    takePaper();
    check();
    start();
    openHandWash();
    check();
    // Without the popup the back key leaves at once for the character selection.
    rec.clear();
    game->back();
    game->frames(1);
    EXPECT_EQ(game->screenName(), "Character_Selection");
    ASSERT_EQ(rec.of("transition").size(), 1u);
    EXPECT_EQ(rec.of("transition")[0].find("kind")->string(), "none");
}

TEST_F(ToiletTest, ThePaperWipesWhenItsHundredPointsReachTheTarget) {
    // The paper's picture is 90 points tall; it counts as 100 about the same middle.
    for (float dy : {62.0f, 66.0f}) {
        SCOPED_TRACE(dy);
        start();
        takePaper();
        const Vec2 target = game->centreOf(*t->wipeTarget());
        // The offset is in design points while centreOf gives screen positions, hence the vertical
        // scale. Counted as 90 points tall, the paper would reach 5 points less, and the 62 case
        // would no longer wipe.
        const float y = target.y + dy * app::designScaleY();
        game->down(target.x, y);
        game->frames(1);
        game->move(target.x, y);
        game->frames(1);
        EXPECT_EQ(t->state().heldItem, dy < 63.5f ? 0 : 1);
    }
}

TEST_F(ToiletTest, TheWholeVisitEndsInTheKitchen) {
    openHandWash();
    soapAndRinse();
    // Two moves more than there are drops, so the last drop is wiped even if a move misses.
    towelMoves(kDrops + 2);
    EXPECT_EQ(t->handWash().state().isDried, 1);
    // Earlier transitions are dropped from the record, so the empty check below covers just the
    // half second after drying.
    rec.clear();
    game->wait(0.5);
    EXPECT_EQ(effectCount("Partical_Big.ogg"), 1);
    EXPECT_TRUE(restarted(*t->completion().doneBurst()));
    EXPECT_TRUE(rec.of("transition").empty());
    game->wait(1.0);
    EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_1", 0.5));
    game->wait(0.6);
    EXPECT_EQ(game->screenName(), "PlayArea_1");
}

TEST_F(ToiletTest, FollowsTheHostsViewHeightWhileShown) {
    EXPECT_FLOAT_EQ(t->scaleY(), 1.0f);
    app::hostScaleMyView("90");
    game->frames(1);
    game->wait(0.55);
    EXPECT_NEAR(t->scaleY(), 0.89f, 1e-4f);
    EXPECT_FALSE(IsScaleWithAnimation.load());
}

TEST_F(ToiletTest, SoundOffAtTheBuildMutesTheScene) {
    // The game starts with sound on; a new toilet is built after it was switched off.
    status_sound = 0;
    app::changeScreen("PlayArea_4Toilet");
    game->frames(2);
    // The screen change replaces the scene, so the fixture's pointer has to be fetched again
    // before it is used.
    t = dynamic_cast<PlayArea_4Toilet*>(game->screen());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(game->audio().musicVolume(), 0);
    EXPECT_EQ(game->audio().effectsVolume(), 0);
    EXPECT_EQ(t->panel().soundButton()->pictureName(), "Setting_soundoff.png");
}

} // namespace
