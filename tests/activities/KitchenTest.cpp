/*
 * Plays the kitchen on the headless game from its build to its ways out: the request bubble, the
 * mini-game button, the settings panel's menu button and the back key. The fixture supplies the
 * child's moves and `k`, the running kitchen. Timing shapes the tests: the character turns at 1 s,
 * which walkIn() waits out, and the menu button leaves only after a delay that other input can
 * overtake. An open book blocks the bubble, the language button and the mini-game, and an open
 * language popup takes the first back key for itself.
 */
#include "KitchenFixture.h"

#include "app/Globals.h"
#include "app/ViewScale.h"
#include "frame/LanguageButton.h"

#include <set>

using eng::Vec2;

namespace {

TEST_F(KitchenTest, BuildTellsTheHostAndReportsTheView) {
    EXPECT_EQ(lastHostCalls(*game, 2), (std::vector<std::string>{"mainScreenFalse", "hideMore"}));
    EXPECT_EQ(View, 3);
    // The analytics hit (sent, or only logged when no endpoint is configured).
    EXPECT_TRUE(viewReported(*game, "cd=Playarea1"));

    const auto& s = k->menuBook().state();
    EXPECT_EQ(s.nextPlate, 1);
    EXPECT_EQ(s.isBookOpen, 0);
    EXPECT_GE(s.bubbleAfter, 1);
    EXPECT_LE(s.bubbleAfter, 4);
    // The closed book is parked 1500 design units up; opening it brings the layer to 0, 0.
    EXPECT_EQ(k->menuBook().book().layer->position(), app::dp(0, 1500));
    for (int i = 0; i < kPlates; ++i) {
        // Scale 0 keeps a plate out of sight although its dish already stands at its place. The
        // bubble below is hidden the same way.
        EXPECT_EQ(k->menuBook().plate(i)->scaleX(), 0);
        EXPECT_EQ(k->menuBook().plateDish(i)->position(), app::dp(platePlace(i)));
    }
    EXPECT_EQ(k->bubble()->scaleX(), 0);
    EXPECT_FALSE(k->crumbs()->isActive());
    EXPECT_FALSE(k->sparkle()->isActive());
    EXPECT_EQ(k->sparkle()->startSize(), 5);
    EXPECT_EQ(k->sparkle()->endSize(), 15);
    EXPECT_TRUE(k->isTouchEnabled());
    EXPECT_TRUE(k->isKeypadEnabled());
    // The middle of the bottom edge: scaling the layer's height then leaves its bottom where it is
    // and lowers what stands above.
    EXPECT_EQ(k->anchorPoint(), (Vec2{0.5f, 0}));
}

TEST_F(KitchenTest, TheCharacterAsksForFoodAndTheHandPointsAtTheBook) {
    game->wait(0.15);
    EXPECT_EQ(effectCount("MAy I have something to eat please.ogg"), 0);
    EXPECT_FALSE(k->hintHand().isRunning());
    game->wait(0.1);
    // The hand comes with the words, and the turn at 1 s leaves its loop running on.
    EXPECT_EQ(effectCount("MAy I have something to eat please.ogg"), 1);
    EXPECT_TRUE(k->hintHand().isRunning());
    // This reaches 0.95 s, just before the turn. The next 0.1 s crosses it to 1.05 s, and a larger
    // x shows that the hand is still moving.
    game->wait(0.7);
    EXPECT_TRUE(k->hintHand().sprite()->isVisible());
    const float x = k->hintHand().sprite()->position().x;
    game->wait(0.1);
    EXPECT_GT(k->hintHand().sprite()->position().x, x);
}

TEST_F(KitchenTest, BubbleAfterIsOneToFourWithEveryValueSeen) {
    std::set<int> seen;
    // Fixed seeds make the run repeatable, and the loop ends early once four different values have
    // turned up.
    for (uint32_t seed = 1; seed <= 24 && seen.size() < 4; ++seed) {
        start(1, seed);
        seen.insert(k->menuBook().state().bubbleAfter);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

class KitchenCharacter4 : public KitchenTest {
  protected:
    // Replaces the inherited start, so the kitchen is built for character 4 from the outset.
    void SetUp() override { start(4); }
};

TEST_F(KitchenCharacter4, ShowsCharacterFoursBodyAndHair) {
    EXPECT_EQ(k->rig().character(), 4);
    EXPECT_EQ(k->rig().bodyPosition(), app::dp(507, 56));
    EXPECT_EQ(k->rig().part(CharacterRig::Hair)->position(), app::dp(537, 384));
    EXPECT_EQ(k->rig().walkingBody()->pictureName(), "CHAR4_WALK1.png");
    walkIn();
    EXPECT_TRUE(k->rig().frontBody()->isVisible());
    EXPECT_EQ(k->rig().frontBody()->pictureName(), "CHAR4_FRONT.png");
    EXPECT_EQ(k->rig().frontBody()->position(), app::dp(507, 56));
}

TEST_F(KitchenTest, MenuBookButtonOpensTheBookAndSendsTheHandAway) {
    walkIn();
    openBook();
    EXPECT_EQ(effectCount("Menu openning.ogg"), 1);
    EXPECT_EQ(k->menuBook().state().isBookOpen, 1);
    EXPECT_EQ(k->menuBook().book().layer->position(), (Vec2{0, 0}));
    EXPECT_FALSE(k->hintHand().isRunning());
    // Stopping the loop is not enough: the sprite must also be moved away, or the hand would stay
    // in the picture.
    EXPECT_EQ(k->hintHand().sprite()->position(), app::offScreen());
}

TEST_F(KitchenTest, BookOpenedBeforeTheTurnKeepsTheHandAway) {
    openBook();
    // Long enough to pass both moments that could bring the hand, the spoken request before 0.25 s
    // and the turn at 1 s.
    game->wait(1.5);
    EXPECT_FALSE(k->hintHand().isRunning());
    EXPECT_EQ(k->hintHand().sprite()->position(), app::offScreen());
}

TEST_F(KitchenTest, WhileTheBookIsOpenThePopupAndLanguageButtonDoNotReact) {
    walkIn();
    openBook();
    // The bubble is shown directly and given 0.7 s to grow from scale 0, so the tap below has
    // something to hit.
    k->showPopup(1);
    game->wait(0.7);
    rec.clear();
    tapNode(*game, *k->bubble());
    tapNode(*game, *k->languageButton());
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_TRUE(rec.of("transition").empty());
    // A change to a screen that is not available leaves this log line and no transition, so both
    // traces have to be absent. Kind 1 would lead to PlayArea_2Brush.
    EXPECT_FALSE(game->log().contains("Screen not available: PlayArea_2Brush"));
}

struct PopupCase {
    int kind;
    const char* target;
    const char* picture;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PopupCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const PopupCase& c, std::ostream* os) {
    *os << "kind " << c.kind << " " << c.picture << " to " << c.target;
}

class KitchenPopup : public KitchenTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(KitchenPopup, EachKindLeadsToItsActivity) {
    const PopupCase c = GetParam();
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        startOn(w);
        walkIn();
        EXPECT_EQ(k->bubble()->scaleX(), 0);
        k->showPopup(c.kind);
        game->wait(0.7);
        // The bubble's full size is the window's mean scale, not 1, so the expected value changes
        // with each window.
        EXPECT_NEAR(k->bubble()->scaleX(), w.meanScale, 1e-4);
        EXPECT_EQ(k->bubble()->pictureName(), c.picture);
        rec.clear();
        // Counted before the tap and compared as a difference, so earlier clicks do not matter.
        int clicks = effectCount("buttons.ogg");
        tapNode(*game, *k->bubble());
        EXPECT_EQ(effectCount("buttons.ogg"), clicks + 1);
        EXPECT_TRUE(changeRequested(*game, rec, c.target, 0.5));
    }
}

// The last argument names each case after its target. GoogleTest accepts only letters, digits and
// underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Kinds, KitchenPopup,
                         ::testing::Values(PopupCase{1, "PlayArea_2Brush", "popup_1.png"},
                                           PopupCase{2, "PlayArea_3Wash", "popup_2.png"},
                                           PopupCase{3, "PlayArea_4Toilet", "popup_3.png"}),
                         [](const auto& info) { return std::string(info.param.target); });

TEST_F(KitchenTest, RandomPopupPicksAKindOneToThree) {
    std::set<int> seen;
    // If the three kinds are equally likely, one given kind stays away for 40 draws with a chance
    // of (2/3)^40, about 1 in 10 million. The set comparison also rejects any kind outside 1 to 3.
    for (int i = 0; i < 40; ++i) {
        k->Show_Random_Popup();
        seen.insert(k->state().bubbleKind);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST_F(KitchenTest, MiniGameButtonPulsesAndLeaves) {
    walkIn();
    rec.clear();
    tapNode(*game, *k->miniGameButton());
    EXPECT_EQ(effectCount("buttons.ogg"), 1);
    EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_5Mini_Main", 0.5));
}

TEST_F(KitchenTest, MiniGameButtonUnderTheOpenBookDoesNothing) {
    walkIn();
    openBook();
    rec.clear();
    // Called directly rather than tapped, so the test covers the action's own check of the book
    // and not merely the book lying over the button.
    k->fun_MiniAction();
    EXPECT_TRUE(rec.of("transition").empty());
    EXPECT_FALSE(game->log().contains("Screen not available: PlayArea_5Mini_Main"));
}

// Opens the settings panel and waits until its buttons take touches.
void openPanel(HeadlessGame& g, PlayArea_1& k) {
    tapNode(g, *k.panel().gearButton());
    g.wait(1.1);
}

TEST_F(KitchenTest, MenuButtonLeavesForTheCharacterSelectionAfterADelay) {
    walkIn();
    openPanel(*game, *k);
    rec.clear();
    tapNode(*game, *k->panel().menuButton());
    game->wait(0.5);
    EXPECT_TRUE(rec.of("transition").empty());
    // 0.5 + 0.15 = 0.65 s after the tap; the change has to come between the two checks.
    game->wait(0.15);
    EXPECT_TRUE(changeRequested(*game, rec, "Character_Selection", 1.0));
}

TEST_F(KitchenTest, BackKeyBeatsTheMenuButtonsPendingNavigation) {
    walkIn();
    openPanel(*game, *k);
    tapNode(*game, *k->panel().menuButton());
    game->wait(0.3);
    rec.clear();
    game->back();
    game->frames(1);
    EXPECT_EQ(game->screenName(), "Character_Selection");
    ASSERT_EQ(rec.of("transition").size(), 1u);
    // Both ways lead to the character selection, so the screen's name cannot tell which one won.
    // The kind "none" marks the back key's change, as the menu button's has a 1.0 s fade.
    EXPECT_EQ(rec.of("transition")[0].find("kind")->string(), "none");
    // Runs to 1.3 s after the tap, well past the button's own moment, to show that its change died
    // with the old kitchen.
    game->wait(1.0);
    EXPECT_EQ(rec.of("transition").size(), 1u);
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

TEST_F(KitchenTest, LanguageButtonOpensThePopupAndTheBackKeyClosesIt) {
    walkIn();
    tapNode(*game, *k->languageButton());
    EXPECT_EQ(var_lang_open, 10);
    auto popup = langauge2.lock();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), k);
    game->wait(0.6);
    EXPECT_EQ(k->languageButton()->position(), app::dp(925, 621));
    game->back();
    game->frames(1);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(game->screenName(), "PlayArea_1");
    // The first press was used up by the popup; only this one leaves.
    game->back();
    game->frames(1);
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

// The menu button's navigation may fire while the popup is open: the popup goes with
// its screen and the next screen does not believe a popup is still open.
TEST_F(KitchenTest, NavigationWithThePopupOpenLeavesNoPopupFlagBehind) {
    walkIn();
    openPanel(*game, *k);
    tapNode(*game, *k->panel().menuButton());
    game->frames(1);
    tapNode(*game, *k->languageButton());
    EXPECT_EQ(var_lang_open, 10);
    // Covers the button's delay of at most 0.65 s and the 1.0 s fade, together 1.65 s.
    game->wait(2.0);
    EXPECT_EQ(game->screenName(), "Character_Selection");
    EXPECT_EQ(var_lang_open, 0);
    // The pointer is deliberately not locked in this test: a shared owner here would keep the
    // popup alive and this check would fail.
    EXPECT_TRUE(langauge2.expired());
}

} // namespace

namespace {

TEST_F(KitchenTest, ALowerViewIsHitTestedAtTheUnscaledPlaces) {
    // The request comes before the change of screen because the kitchen takes the view height only
    // while it is built. The new one starts at 0.89, and the request for 50 further down leaves it
    // there.
    app::hostScaleMyView("90");
    app::changeScreen("PlayArea_1");
    game->frames(1);
    // The change went past the fixture's start(), so `k` has to be pointed at the new kitchen by
    // hand.
    k = dynamic_cast<PlayArea_1*>(game->screen());
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->scaleY(), 0.89f, 1e-5);
    // Later requests are not followed here.
    app::hostScaleMyView("50");
    game->wait(1.0);
    EXPECT_NEAR(k->scaleY(), 0.89f, 1e-5);
    // The button is drawn lower, but a touch at its design place still finds it.
    tapAt(app::dp(925, 611));
    // The flag turns 10 only if the touch reached the language button, which proves the hit test
    // ignored the lowered view.
    EXPECT_EQ(var_lang_open, 10);
}

} // namespace
