// The main screen: language art, sound switch, title timing, the scrolling band, the play
// button and the back key.

#include "Fixtures.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "platform/demoClass.h"
#include "screens/MainScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// Builds the main screen in a windowless game, steps it by frames and checks what it shows, plays,
// stores in globals and tells the host. The screen reads the store and status_sound while it is
// built, so tests set them after creating the game and before calling enterMain. Positions are
// given in design units and converted with the app's dp, dx and dy. Time moves only when a test
// advances it, at 60 frames a second, which makes the timing checks exact. mainOf gives null while
// another screen is showing.
MainScreen* mainOf(HeadlessGame& g) {
    return dynamic_cast<MainScreen*>(g.screen());
}

// A game showing a freshly built main screen.
void enterMain(HeadlessGame& g) {
    // A failed ASSERT leaves only this helper, not the calling test, and it needs a function that
    // returns void.
    ASSERT_TRUE(app::changeScreen("MainScreen"));
    g.frames(1);
    ASSERT_NE(mainOf(g), nullptr);
}

// Counts since the game was created, so the opening jingle is included in the count of Title.ogg.
int effectCount(HeadlessGame& g, const std::string& file) {
    const auto& e = g.audio().effectsPlayed();
    return static_cast<int>(std::count(e.begin(), e.end(), file));
}

void tapNode(HeadlessGame& g, const eng::Node& n) {
    eng::Vec2 c = g.centreOf(n);
    g.tap(c.x, c.y);
}

// What the store holds at entry and what the screen must make of it. languageId is the language
// after any fallback, so it differs from code where the code is refused; titleX is in design
// units, as titles of different widths start at different places.
struct ArtCase {
    bool chosen;
    int code;
    const char* title;
    float titleX;
    const char* bottom;
    int languageId;
    bool hasCode = true;
    const char* logged = nullptr; // a line that must be logged
};

void PrintTo(const ArtCase& c, std::ostream* os) {
    *os << (c.chosen ? "chosen" : "not chosen") << " code " << c.code << " " << c.title;
}

class MainLanguageArt : public ::testing::TestWithParam<ArtCase> {};

TEST_P(MainLanguageArt, PicksTheStoredLanguagesPictures) {
    const auto& c = GetParam();
    // A window unlike the 1024x768 design in size and shape shows up any position left unscaled.
    HeadlessGame g(windowOf(1280, 800));
    g.memoryStore()->setBool("IsLocalAppLanguage", c.chosen);
    // Left unwritten when hasCode is false, so that the store has the choice flag without a code.
    if (c.hasCode) g.memoryStore()->setInt("MyLanguageCode", c.code);
    g.host().clear();
    enterMain(g);
    MainScreen* m = mainOf(g);
    EXPECT_EQ(LanguageID, c.languageId);
    EXPECT_EQ(m->title()->pictureName(), c.title);
    EXPECT_EQ(m->title()->position(), app::dp(c.titleX, 114));
    EXPECT_EQ(m->title()->anchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(m->title()->zOrder(), 3);
    EXPECT_EQ(m->bottomText()->pictureName(), c.bottom);
    EXPECT_EQ(m->bottomText()->position(), app::dp(176, 22));
    EXPECT_EQ(m->bottomText()->zOrder(), 4);
    const auto& calls = g.host().calls();
    // Telling the host the language is the last call of the build, hence the look at the back of
    // the list.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().method, "call_multilang");
    EXPECT_EQ(calls.back().signature, "(Ljava/lang/String;)V");
    EXPECT_EQ(calls.back().className, host_classes::mainActivity());
    ASSERT_EQ(calls.back().args.size(), 1u);
    // The number goes out as decimal text and after the fallback: a stored code 11 is sent as
    // "10".
    EXPECT_EQ(std::get<std::string>(calls.back().args[0]), std::to_string(c.languageId));
    if (c.logged) {
        bool found = false;
        // The expected text is only a piece of the line, so each line is searched for it rather
        // than compared whole.
        for (const auto& l : g.log().lines())
            found = found || l.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.logged;
    }
}

// Valid codes run from 0 to 10, so 11 is the first one past the end. The last case matters because
// 0 is itself a language, Chinese: a missing code taken for 0 would choose it instead of English.
INSTANTIATE_TEST_SUITE_P(
    Languages, MainLanguageArt,
    ::testing::Values(ArtCase{true, 6, "Title_jaopanese.png", 140, "BottomText_japanese.png", 6},
                      ArtCase{true, 4, "Title_russian.png", 90, "BottomText_russian.png", 4},
                      ArtCase{true, 0, "Title_chinese.png", 90, "BottomText_chinese.png", 0},
                      ArtCase{true, 7, "Title_dutch.png", 50, "BottomText_dutch.png", 7},
                      // Codes outside the 11 languages are English, and logged.
                      ArtCase{true, 11, "Title_English.png", 140, "BottomText_english.png", 10,
                              true, "code 11 is not one of the 11 languages"},
                      ArtCase{true, -3, "Title_English.png", 140, "BottomText_english.png", 10},
                      ArtCase{true, 99999, "Title_English.png", 140, "BottomText_english.png", 10},
                      ArtCase{true, INT_MIN, "Title_English.png", 140, "BottomText_english.png", 10,
                              true, "code -2147483648 is not one"},
                      ArtCase{false, 4, "Title_English.png", 140, "BottomText_english.png", 10},
                      // A choice whose code was never written is no choice.
                      ArtCase{true, 0, "Title_English.png", 140, "BottomText_english.png", 10,
                              false, "no language code"}),
    [](const auto& info) {
        // Widened because INT_MIN has no positive counterpart in int. Test names allow no minus
        // sign, so -3 becomes ChosenCodeMinus3, and "Missing" keeps the two cases with code 0
        // apart.
        const long long code = info.param.code;
        return eng::format("%sCode%s%lld%s", info.param.chosen ? "Chosen" : "NotChosen",
                           code < 0 ? "Minus" : "", code < 0 ? -code : code,
                           info.param.hasCode ? "" : "Missing");
    });

TEST(MainScreenBuild, TellsTheHostAndStartsTheMusic) {
    HeadlessGame g;
    g.host().clear();
    enterMain(g);
    // The list was cleared after the game's start, so these are all the calls of the build, in
    // order.
    EXPECT_EQ(g.host().methods(),
              (std::vector<std::string>{"mainScreenTrue", "showMore", "call_multilang"}));
    EXPECT_EQ(View, 1);
    EXPECT_EQ(g.audio().music(), "BG.ogg");
    EXPECT_TRUE(g.audio().musicLoops());
    EXPECT_FLOAT_EQ(g.audio().musicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(g.audio().effectsVolume(), 1.0f);
    EXPECT_TRUE(g.log().contains(
        "Analytics (not sent): ?v=1&ul=en-us&t=appview&sr=1024x768&an=Little%20Habits"
        "&a=448166238&tid=UA-00000000-1&aid=com.littlehabits.game"
        "&cid=Little%20HabitsUA-00000000-1&_u=.sB&av=1.1.4&_v=ma1b3&cd=Mainview"
        "&qt=2500&z=185"));
    // The title's jingle comes a moment after entry, so the clock must move before it can be
    // counted.
    g.wait(0.2);
    EXPECT_EQ(effectCount(g, "Title.ogg"), 1);
}

TEST(MainScreenSound, SwitchOffThenOnUsesTheUsualMusicVolume) {
    HeadlessGame g;
    enterMain(g);
    g.wait(2.0);
    MainScreen* m = mainOf(g);
    tapNode(g, *m->soundButton());
    EXPECT_EQ(status_sound, 0);
    EXPECT_EQ(m->soundButton()->pictureName(), "Main_soundoff.png");
    // Switching off mutes both volumes; the music is not stopped, so switching on needs only to
    // restore them.
    EXPECT_EQ(g.audio().musicVolume(), 0);
    EXPECT_EQ(g.audio().effectsVolume(), 0);
    // By now the button's reaction to the tap is over and it must be exactly at its own place
    // again.
    g.wait(0.6);
    EXPECT_EQ(m->soundButton()->position(), app::dp(943, 450));
    int buttons = effectCount(g, "buttons.ogg");
    tapNode(g, *m->soundButton());
    EXPECT_EQ(status_sound, 1);
    EXPECT_EQ(m->soundButton()->pictureName(), "Main_soundon.png");
    EXPECT_FLOAT_EQ(g.audio().musicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(g.audio().effectsVolume(), 1.0f);
    EXPECT_EQ(effectCount(g, "buttons.ogg"), buttons + 1);
    // A second entry must set the same music volume again, not one changed by the switching.
    enterMain(g);
    EXPECT_FLOAT_EQ(g.audio().musicVolume(), 0.2f);
}

TEST(MainScreenSound, SoundOffAtEntryStillStartsTheMusicSilently) {
    HeadlessGame g;
    // Set between creating the game and building the screen, which reads it.
    status_sound = 0;
    enterMain(g);
    EXPECT_EQ(mainOf(g)->soundButton()->pictureName(), "Main_soundoff.png");
    EXPECT_EQ(g.audio().music(), "BG.ogg");
    EXPECT_EQ(g.audio().musicVolume(), 0);
    EXPECT_EQ(g.audio().effectsVolume(), 0);
}

// Taps come at 1, 2, 3 and 4 s. The opening jingle blocks the title for the first 2 s, the tap at
// 2 s blocks it until 4 s, and the refused taps at 1 and 3 s do not lengthen the wait.
TEST(MainScreenTitle, TapsAreAcceptedOnlyTwoSecondsApart) {
    HeadlessGame g;
    enterMain(g);
    MainScreen* m = mainOf(g);
    g.wait(1.0);
    tapNode(g, *m->title());
    EXPECT_EQ(m->titleBusy(), 1);
    EXPECT_EQ(effectCount(g, "Title.ogg"), 1); // only the opening jingle
    g.wait(1.0);
    EXPECT_EQ(m->titleBusy(), 0);
    tapNode(g, *m->title());
    EXPECT_EQ(m->titleBusy(), 1);
    EXPECT_EQ(effectCount(g, "Title.ogg"), 2);
    g.wait(1.0);
    tapNode(g, *m->title());
    EXPECT_EQ(effectCount(g, "Title.ogg"), 2);
    g.wait(1.0);
    EXPECT_EQ(m->titleBusy(), 0);
    tapNode(g, *m->title());
    EXPECT_EQ(effectCount(g, "Title.ogg"), 3);
}

TEST(MainScreenTitle, ATapDuringAHopRestartsFromTheTitlesPlace) {
    HeadlessGame g;
    enterMain(g);
    MainScreen* m = mainOf(g);
    g.wait(6.2); // the second loop's hop runs from 6.1 s to 6.3 s
    // Makes sure that the title really is in the air; a tap on a resting title would prove
    // nothing.
    ASSERT_GT(m->title()->position().y, app::dy(114) + 1);
    tapNode(g, *m->title());
    g.wait(0.8); // the new loop's hop has landed
    // If the new loop started from the height reached in the hop, the title would come down too
    // high and climb with each such tap.
    EXPECT_NEAR(m->title()->position().y, app::dy(114), 1e-3);
    EXPECT_NEAR(m->title()->position().x, app::dx(140), 1e-3);
}

TEST(MainScreenTitle, StaysInsideTheFrameThroughItsHopsInEveryLanguageAndShape) {
    // The frame's inner edge is 26 design units in from the right.
    for (auto [w, h] : {std::pair{768, 1024}, {1024, 768}, {1280, 720}}) {
        for (int language = 0; language <= 10; ++language) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " language " << language);
            HeadlessGame g(windowOf(w, h));
            g.memoryStore()->setBool("IsLocalAppLanguage", true);
            g.memoryStore()->setInt("MyLanguageCode", language);
            enterMain(g);
            MainScreen* m = mainOf(g);
            // The frame scales with the window's width: 998 design units are 748.5 pixels at 768
            // wide and 1247.5 at 1280.
            const float edge = (1024 - 26) * w / 1024.0f;
            float right = 0;
            // 125 frames are just over 2 s, so the title takes taps again; the remaining 50 cover
            // the tapped hop. The second Title.ogg below proves that the tap counted.
            for (int frame = 0; frame < 175; ++frame) { // the opening hop, then a tapped one
                if (frame == 125) tapNode(g, *m->title());
                g.frames(1);
                // The largest right edge of all frames is kept, since the title may reach furthest
                // in the middle of a hop.
                right = std::max(right, m->title()->boundingBox().maxX());
            }
            EXPECT_EQ(effectCount(g, "Title.ogg"), 2);
            EXPECT_LE(right, edge);
            EXPECT_GT(right, edge - w / 2.0f); // still a big title
        }
    }
}

TEST(MainScreenBand, StripsChainWithTwoUnitsOverlapAndWrapAtMinus1998) {
    HeadlessGame g(windowOf(1280, 800));
    enterMain(g);
    MainScreen* m = mainOf(g);
    // Where strip i must start: at the right end of the strip before it, less 2 design units, so
    // that no gap shows. The strip before is passed in because the four form a ring, and strip 0
    // follows strip 3.
    auto follows = [&](int i, int before) {
        return m->strip(before)->position().x + m->strip(before)->boundingBox().size.width -
               app::dx(2);
    };
    EXPECT_EQ(m->strip(0)->position(), app::dp(0, 384));
    for (int i = 1; i < 4; ++i) {
        EXPECT_FLOAT_EQ(m->strip(i)->position().x, follows(i, i - 1));
        EXPECT_FLOAT_EQ(m->strip(i)->position().y, app::dy(384));
        EXPECT_EQ(m->strip(i)->zOrder(), 1);
        EXPECT_EQ(m->strip(i)->anchorPoint(), eng::Vec2(0, 0.5f));
    }
    // Just right of the limit: stays.
    m->strip(0)->setPositionX(app::dx(-1997.9f));
    // A step wraps strips at once but moves them over the following frames. With no frame run in
    // between, the position shows the wrapping alone.
    m->Background_Move();
    EXPECT_FLOAT_EQ(m->strip(0)->position().x, app::dx(-1997.9f));
    // Exactly at the limit: goes behind strip 4.
    m->strip(0)->setPositionX(app::dx(-1998));
    m->Background_Move();
    EXPECT_FLOAT_EQ(m->strip(0)->position().x, follows(0, 3));
    // Strip 2 wraps behind strip 1.
    m->strip(1)->setPositionX(app::dx(-2500));
    m->Background_Move();
    // Strip 0 was itself sent behind strip 3 above, so strip 1 now becomes the last of the chain.
    EXPECT_FLOAT_EQ(m->strip(1)->position().x, follows(1, 0));
}

TEST(MainScreenBand, DriftsTenUnitsPerStep) {
    HeadlessGame g;
    enterMain(g);
    MainScreen* m = mainOf(g);
    EXPECT_TRUE(m->isScheduled("Background_Move"));
    // Stops the regular steps, so that only the two made by hand count.
    m->unschedule("Background_Move");
    float x0 = m->strip(2)->position().x;
    m->Background_Move();
    m->Background_Move(); // a second step while the first move runs: they add up
    // Long enough for both moves to finish: 2 * 10 = 20 units in a window of the design's size.
    g.wait(0.3);
    EXPECT_NEAR(x0 - m->strip(2)->position().x, 20, 1e-3);
    EXPECT_FLOAT_EQ(m->strip(2)->position().y, 384);
}

TEST(MainScreenPlay, LeadsToTheCharacterSelectionAfterHalfASecondWithAFade) {
    HeadlessGame g;
    enterMain(g);
    g.wait(0.5);
    MainScreen* m = mainOf(g);
    int buttons = effectCount(g, "buttons.ogg");
    eng::Vec2 c = g.centreOf(*m->playButton());
    g.down(c.x, c.y);
    // The click sounds when the finger goes down, before it is lifted.
    EXPECT_EQ(effectCount(g, "buttons.ogg"), buttons + 1);
    g.frames(1);
    g.up(c.x, c.y);
    // Starts at 1 for the frame already run with the finger down. Half a second is 30 frames; the
    // limit of 40 ends the loop if nothing happens.
    int frames = 1;
    bool known = app::hasScreen("Character_Selection");
    while (frames < 40 && !g.director().isInTransition() && g.screenName() == "MainScreen") {
        g.frames(1);
        ++frames;
    }
    // Without such a screen, Play must leave the main screen in place and log the fact.
    if (!known) {
        EXPECT_TRUE(g.log().contains("Screen not available: Character_Selection"));
        EXPECT_EQ(g.screenName(), "MainScreen");
        return;
    }
    EXPECT_NEAR(frames, 30, 1);
    ASSERT_TRUE(g.director().isInTransition());
    // The fade also takes half a second: two frames before its end it still runs, and three frames
    // later it is over.
    g.wait(0.5 - 2 * HeadlessGame::kFrame);
    EXPECT_TRUE(g.director().isInTransition());
    g.frames(3);
    EXPECT_FALSE(g.director().isInTransition());
    EXPECT_EQ(g.screenName(), "Character_Selection");
}

TEST(MainScreenBack, HandsTheBackKeyToTheHost) {
    HeadlessGame g;
    enterMain(g);
    g.host().clear();
    g.back();
    g.frames(1);
    EXPECT_EQ(g.host().methods(), std::vector<std::string>{"getInstance"});
    EXPECT_EQ(g.screenName(), "MainScreen");
}

TEST(MainScreenBack, WithoutAHostGetInstanceDoesNothing) {
    HeadlessGame g;
    enterMain(g);
    // With getInstance missing, the back key must stop there: no other host call, no "Back Key
    // Click" line and no change of screen.
    g.host().setMissing("getInstance");
    g.host().clear();
    size_t lines = g.log().lines().size();
    g.back();
    g.frames(1);
    EXPECT_TRUE(g.host().methods().empty());
    EXPECT_FALSE(g.log().contains("Back Key Click"));
    EXPECT_EQ(g.screenName(), "MainScreen");
    EXPECT_LE(g.log().lines().size(), lines + 1); // at most "Open Web View......"
}

} // namespace

// A child hammering Play at ten taps a second goes on after the screen has changed: the
// burst is dropped whole on the character selection (whichever character lies under the
// finger), and the first tap after a half-second pause there chooses.
TEST(MainScreenPlay, HammeringPlayStopsAtTheCharacterSelection) {
    HeadlessGame g;
    enterMain(g);
    g.wait(0.5);
    // The point is copied, as taps go on at the same place after the button's screen is gone.
    const eng::Vec2 c = g.centreOf(*mainOf(g)->playButton());
    SelectedCharacter = 0;
    // A tap takes one frame and the pause five, so taps are 0.1 s apart. The new screen is up
    // after about 1 s, which leaves some 3 s of taps landing on it, none after a pause of half a
    // second.
    for (int i = 0; i < 40; ++i) { // 4 s
        g.tap(c.x, c.y);
        g.frames(5);
    }
    // Gives a choice made by a late tap time to show before the check that none was made.
    g.wait(2);
    ASSERT_EQ(g.screenName(), "Character_Selection");
    EXPECT_EQ(SelectedCharacter, 0);
    // A pause, then one deliberate tap on the first character.
    g.wait(0.4);
    eng::Node* first = g.find("Char_Sel_CHaracter1_1.png");
    ASSERT_NE(first, nullptr);
    const eng::Vec2 p = g.centreOf(*first);
    g.tap(p.x, p.y);
    EXPECT_EQ(SelectedCharacter, 1);
}
