/*
 * Drives the character selection on a headless game: taps land on node centres, and the outcome is
 * read from the globals, the host's calls, the audio's effect list and the recorder `rec`. The
 * fixture starts every test directly on this screen, and a parameterised one repeats the choice
 * for characters 1 to 4. A choice or the back button only starts a delayed change of screen, while
 * the back key acts at once, so the tests step time to either side of each delay.
 */
#include "support/ScreenFixture.h"

#include "activities/PlayArea_1.h"
#include "app/Design.h"
#include "app/Globals.h"
#include "screens/Character_Selection.h"

#include <gtest/gtest.h>

#include <memory>

using eng::Vec2;

namespace {

class CharacterSelection : public HeadlessTest {
  protected:
    // The recorder goes in with the options, before the game exists, so what the screen does while
    // it is built is recorded too. The build test needs this when it looks for an http record.
    void SetUp() override {
        HeadlessOptions o;
        o.start = "Character_Selection";
        o.sink = &rec;
        game = std::make_unique<HeadlessGame>(o);
    }
    // Looks up the running screen at each call and gives null once another screen has taken over,
    // so a kept pointer and a fresh call can differ after a change.
    Character_Selection* screen() { return dynamic_cast<Character_Selection*>(game->screen()); }
    std::vector<std::string> effects() { return game->audio().effectsPlayed(); }
};

TEST_F(CharacterSelection, BuildAsksForAnAdAndShowsThePromotionButton) {
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(lastHostCalls(*game, 3),
              (std::vector<std::string>{"showInterstitialAd", "mainScreenFalse", "showMore"}));
    EXPECT_EQ(View, 2);
    EXPECT_TRUE(screen()->isKeypadEnabled());
    EXPECT_TRUE(screen()->isTouchEnabled());
    // No analytics hit from this screen.
    EXPECT_TRUE(rec.of("http").empty());
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(screen()->character(n)->position(),
                  app::dp(Character_Selection::characterPlace(n)));
        EXPECT_GE(screen()->hopPause(n), 3.0f);
        EXPECT_LE(screen()->hopPause(n), 5.0f);
    }
    EXPECT_FALSE(screen()->particle()->isActive());
    EXPECT_EQ(screen()->particle()->position(), app::offScreen());
}

TEST_F(CharacterSelection, TheCharactersStandOverTheBackground) {
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(drawnOver(*screen()->character(n), *screen()->background())) << n;
    EXPECT_TRUE(drawnOver(*screen()->languageButton(), *screen()->background()));
}

TEST_F(CharacterSelection, CharactersBlinkOnTheirOwnRhythm) {
    ASSERT_NE(screen(), nullptr);
    // Character 1 blinks after 2 s, character 4 only after 4 s.
    game->wait(2.06);
    EXPECT_EQ(screen()->character(1)->pictureName(), "Char_Sel_CHaracter1_2.png");
    EXPECT_EQ(screen()->character(4)->pictureName(), "Char_Sel_CHaracter4_1.png");
    // At 2.26 s the open picture is back, so the blink that showed at 2.06 s is over by then.
    game->wait(0.2);
    EXPECT_EQ(screen()->character(1)->pictureName(), "Char_Sel_CHaracter1_1.png");
}

// Inherits the fixture's SetUp, so each parameter value gets a fresh game.
class EachCharacter : public CharacterSelection, public ::testing::WithParamInterface<int> {};

TEST_P(EachCharacter, TouchChoosesItAndTheKitchenShowsIt) {
    const int n = GetParam();
    ASSERT_NE(screen(), nullptr);
    Vec2 at = game->centreOf(*screen()->character(n));
    // Empties only the recorder. effects() reads the audio's own list, so the counts of 1 below
    // cover the whole run since the start.
    rec.clear();
    game->tap(at.x, at.y);
    EXPECT_EQ(SelectedCharacter, n);
    EXPECT_EQ(countOf(effects(), "buttons.ogg"), 1);
    EXPECT_EQ(countOf(effects(), "Partical_Small.ogg"), 1);
    EXPECT_TRUE(restarted(*screen()->particle()));
    EXPECT_EQ(screen()->particle()->position(), app::dp(Character_Selection::characterPlace(n)));
    // The layer's touch flag and the menu's enabled flag are separate state; both must go off, or
    // one way out would stay open during the delay.
    EXPECT_FALSE(screen()->isTouchEnabled());
    EXPECT_FALSE(screen()->backMenu()->isEnabled());

    // A second choice is ignored.
    int other = n == 1 ? 2 : 1;
    // `other` always differs from n: 2 when n is 1, else 1. A second choice that got through would
    // therefore change SelectedCharacter.
    Vec2 o = game->centreOf(*screen()->character(other));
    game->tap(o.x, o.y);
    EXPECT_EQ(SelectedCharacter, n);

    // Leaves 1.0 s after the touch, through a 0.5 s fade.
    game->wait(0.9);
    EXPECT_TRUE(rec.of("transition").empty());
    // 0.9 + 0.15 = 1.05 s after the touch, just past the delay.
    game->wait(0.15);
    EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_1", 0.5));
    // Outlasts the 0.5 s fade, so the kitchen is the running screen when it is looked up.
    game->wait(0.6);
    auto* kitchen = dynamic_cast<PlayArea_1*>(game->screen());
    ASSERT_NE(kitchen, nullptr);
    EXPECT_EQ(kitchen->rig().character(), n);
    EXPECT_EQ(kitchen->rig().frontBody()->pictureName(), eng::format("CHAR%d_FRONT.png", n));
}

INSTANTIATE_TEST_SUITE_P(Characters, EachCharacter, ::testing::Values(1, 2, 3, 4));

TEST_F(CharacterSelection, BackButtonBouncesAndLeavesForTheMainScreen) {
    ASSERT_NE(screen(), nullptr);
    rec.clear();
    tapNode(*game, *screen()->backItem());
    EXPECT_EQ(countOf(effects(), "buttons.ogg"), 1);
    EXPECT_FALSE(screen()->isTouchEnabled());
    // No character can be chosen while leaving.
    tapNode(*game, *screen()->character(2));
    // Character 2 is tapped because the selection stands at 1; an accepted tap would show as 2.
    EXPECT_EQ(SelectedCharacter, 1);
    game->wait(0.2);
    EXPECT_NEAR(screen()->backItem()->scaleX(), 1.1f * app::designScaleX(), 0.02f);
    game->wait(0.25);
    EXPECT_TRUE(rec.of("transition").empty());
    // Nothing may happen at 0.2 + 0.25 = 0.45 s, and the change must be there at 0.55 s.
    game->wait(0.1);
    EXPECT_TRUE(changeRequested(*game, rec, "MainScreen", 0.5));
}

TEST_F(CharacterSelection, BackKeyLeavesAtOnceAndStopsEffects) {
    ASSERT_NE(screen(), nullptr);
    rec.clear();
    game->back();
    // This local hides the fixture's effects(). It holds the raw records, which also carry
    // operations such as stopAll and not just the sounds played.
    auto effects = rec.of("effect");
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.front().find("op")->string(), "stopAll");
    EXPECT_TRUE(changeRequested(*game, rec, "MainScreen", 0));
}

TEST_F(CharacterSelection, BackKeyWhileLeavingForTheKitchenWins) {
    ASSERT_NE(screen(), nullptr);
    tapNode(*game, *screen()->character(2));
    // Half of the 1.0 s delay, so the way to the kitchen is still pending when the back key comes.
    game->wait(0.5);
    rec.clear();
    game->back();
    game->frames(1);
    EXPECT_TRUE(changeRequested(*game, rec, "MainScreen", 0));
    // The pending way to the kitchen belonged to the old screen.
    game->wait(1.5);
    EXPECT_EQ(countOf(rec.scenes(), "PlayArea_1"), 0);
}

TEST_F(CharacterSelection, LanguagePopupOpensAndTheBackKeyClosesIt) {
    ASSERT_NE(screen(), nullptr);
    Character_Selection* cs = screen();
    tapNode(*game, *cs->languageButton());
    EXPECT_EQ(var_lang_open, 10);
    // The global is a weak pointer. Locking it keeps the popup alive after the screen drops it, so
    // its parent can still be checked for null below.
    auto popup = langauge1.lock();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parent(), cs);
    EXPECT_EQ(popup->zOrder(), 1000);
    // The button ends 20 design units higher.
    game->wait(0.7);
    EXPECT_EQ(cs->languageButton()->position(), app::dp(925, 621));

    // Both logs are emptied so that the exact comparisons below see only what the back key caused.
    game->host().clear();
    rec.clear();
    game->back();
    game->frames(1);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(popup->parent(), nullptr);
    EXPECT_EQ(game->host().methods(), (std::vector<std::string>{"showMore"}));
    ASSERT_EQ(rec.of("effect").size(), 1u);
    EXPECT_EQ(rec.of("effect")[0].find("op")->string(), "stopAll");
    EXPECT_EQ(game->screenName(), "Character_Selection");
    EXPECT_TRUE(rec.of("transition").empty());

    // With the flag back at 0, the same key now leaves the screen.
    game->back();
    EXPECT_TRUE(changeRequested(*game, rec, "MainScreen", 0));
}

TEST_F(CharacterSelection, TouchMovesAreLogged) {
    ASSERT_NE(screen(), nullptr);
    game->down(20, 20);
    game->move(30, 40);
    game->up(30, 40);
    // The finger went down at 20, 20, so a line with 30, 40 cannot come from the press.
    EXPECT_TRUE(game->log().contains("POSX*30,POSY*40"));
}

} // namespace
