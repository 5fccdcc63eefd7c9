/*
 * Drives the mini-game menu on the headless game and checks what it reports when built, how its
 * play button behaves and which screen a tap or the back key leads to. The fixture clears the
 * recorder once the menu is up, so the scenes counted later come from the test's own moves. Time
 * passes only through wait and frames, which lets a delayed change be checked before and after it
 * is due.
 */
#include "MiniGamesSupport.h"

#include "app/Design.h"

namespace {

TEST_F(MiniGamesTest, MenuBuildTellsTheHostAndStartsAtTheFirstLetter) {
    start("PlayArea_5Mini_Main", 7);
    EXPECT_EQ(View, 7);
    EXPECT_EQ(Alphabet_Counter, 1);
    EXPECT_EQ(lastHostCalls(*game, 2), (std::vector<std::string>{"mainScreenFalse", "hideMore"}));
    EXPECT_TRUE(viewReported(*game, "cd=playarea5minimain"));
    EXPECT_TRUE(menu()->isTouchEnabled());
    EXPECT_TRUE(menu()->isKeypadEnabled());
    EXPECT_EQ(menu()->playButton()->position(), app::dp(512, 450));
    // The button breathes.
    EXPECT_EQ(menu()->playButton()->numberOfRunningActions(), 1u);
    game->wait(0.8);
    EXPECT_NEAR(menu()->playButton()->scaleX(), 0.9f, 1e-3);
    EXPECT_NEAR(menu()->playButton()->scaleY(), 1.1f, 1e-3);
}

TEST_F(MiniGamesTest, PlayLeadsToTheAlphabetOnceAfterHalfASecondThroughAFade) {
    start("PlayArea_5Mini_Main", 9);
    const eng::Vec2 play = game->centreOf(*menu()->playButton());
    tapAt(play);
    EXPECT_EQ(effectCount("buttons.ogg"), 1);
    game->wait(0.2);
    tapAt(play); // a second tap squashes and clicks but adds no change
    EXPECT_EQ(effectCount("buttons.ogg"), 2);
    game->wait(0.2);
    // About 0.4 s after the first tap nothing may have been requested; the next wait passes the
    // half second. A change of its own from the second tap would fall due near 0.7 s, so the count
    // taken after the 0.6 s wait would show it.
    EXPECT_EQ(countOf(rec.scenes(), "PlayArea_6Mini"), 0);
    game->wait(0.2);
    EXPECT_EQ(countOf(rec.scenes(), "PlayArea_6Mini"), 1);
    EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_6Mini", 0.5));
    game->wait(0.6);
    EXPECT_EQ(game->screenName(), "PlayArea_6Mini");
    EXPECT_EQ(countOf(rec.scenes(), "PlayArea_6Mini"), 1);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->letter(), 1);
}

TEST_F(MiniGamesTest, TapBesidePlayDoesNothing) {
    start("PlayArea_5Mini_Main");
    tapAt({100, 100});
    game->wait(1.5);
    EXPECT_EQ(effectCount("buttons.ogg"), 0);
    EXPECT_EQ(game->screenName(), "PlayArea_5Mini_Main");
    EXPECT_FALSE(menu()->isScheduled(PlayArea_5Mini_Main::kPlay));
}

TEST_F(MiniGamesTest, MenuBackKeyLeavesForTheCharacterSelectionAtOnce) {
    start("PlayArea_5Mini_Main");
    game->back();
    game->frames(1);
    EXPECT_TRUE(changeRequested(*game, rec, "Character_Selection", 0));
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

TEST_F(MiniGamesTest, MenuMovesAreLogged) {
    start("PlayArea_5Mini_Main");
    game->down(300, 200);
    game->move(310, 220);
    EXPECT_TRUE(game->log().contains("POSX*310,POSY*220"));
    game->up(310, 220);
}

} // namespace
