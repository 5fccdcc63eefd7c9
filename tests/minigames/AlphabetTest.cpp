#include "MiniGamesSupport.h"

#include "app/Design.h"
#include "app/ViewScale.h"
#include "engine/Engine.h"
#include "tools/assetgen/LetterStrokes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using eng::Vec2;

namespace {

// A canvas pixel at canvas point (x, y), y up.
std::array<int, 4> pixel(const eng::RenderTexture& canvas, float x, float y) {
    const eng::Image& img = canvas.canvas()->image();
    const int px = static_cast<int>(std::floor(x));
    const int row = img.height - 1 - static_cast<int>(std::floor(y));
    if (px < 0 || px >= img.width || row < 0 || row >= img.height) return {0, 0, 0, 0};
    const size_t i =
        (static_cast<size_t>(row) * static_cast<size_t>(img.width) + static_cast<size_t>(px)) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

// Red and mostly opaque, with some room for the brush's soft edge.
bool painted(const eng::RenderTexture& canvas, Vec2 p) {
    auto c = pixel(canvas, p.x, p.y);
    return c[3] > 128 && c[0] > 200 && c[1] < 60 && c[2] < 60;
}

bool blank(const eng::RenderTexture& canvas, Vec2 p) {
    return pixel(canvas, p.x, p.y)[3] == 0;
}

int visitedCount(const PlayArea_6Mini& a) {
    int n = 0;
    for (int v : a.state().dotVisited)
        n += v;
    return n;
}

const assetgen::LetterStrokes& strokes() {
    static const assetgen::LetterStrokes s = assetgen::LetterStrokes::load(
        std::string(HABITS_SOURCE_DIR) + "/assets/letters/strokes.txt");
    return s;
}

// Points every `spacing` design points along a stroke, by arc length, and its end.
std::vector<Vec2> along(const assetgen::Stroke& stroke, double spacing) {
    std::vector<Vec2> out;
    double next = 0, walked = 0;
    for (size_t i = 1; i < stroke.size(); ++i) {
        const auto& a = stroke[i - 1];
        const auto& b = stroke[i];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        while (len > 0 && next <= walked + len) {
            const double t = (next - walked) / len;
            out.push_back({static_cast<float>(a.x + (b.x - a.x) * t),
                           static_cast<float>(a.y + (b.y - a.y) * t)});
            next += spacing;
        }
        walked += len;
    }
    out.push_back({static_cast<float>(stroke.back().x), static_cast<float>(stroke.back().y)});
    return out;
}

// Traces every stroke of the letter as a child would: one touch per stroke, lifted between
// strokes, a move every `spacing` design points along it and, with `perFrame`, one frame
// between moves. Each touch lands a point inside the stroke's start, so that W's corner,
// which touches the gear button's, is not taken for a press of the gear. With `off`, every
// point of the finger's way is that far beside the path.
void traceLetter(HeadlessGame& g, int letter, Vec2 off = {0, 0}, double spacing = 4,
                 bool perFrame = false) {
    // Design points (the strokes' and the offset's) to the window's.
    auto at = [&off](Vec2 p) { return app::dp(p + off); };
    for (const auto& stroke : strokes().strokes(letter)) {
        ASSERT_GE(stroke.size(), 2u);
        std::vector<Vec2> way = along(stroke, spacing);
        const Vec2 first = at(along(stroke, 1).at(1));
        g.down(first.x, first.y);
        for (size_t i = 1; i < way.size(); ++i) {
            if (perFrame) g.frames(1);
            const Vec2 p = at(way[i]);
            g.move(p.x, p.y);
        }
        const Vec2 last = at(way.back());
        g.up(last.x, last.y);
    }
}

TEST_F(MiniGamesTest, AlphabetBuildLaysOutTheLetterAndWaitsASecond) {
    start("PlayArea_6Mini", 4);
    PlayArea_6Mini* a = current();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(View, 8);
    EXPECT_TRUE(game->audio().effectsPlayed().size() >= 1);
    EXPECT_EQ(effectCount("Sound_Word_4.ogg"), 1);
    EXPECT_TRUE(viewReported(*game, "cd=alphabetgame"));
    EXPECT_FALSE(a->isTouchEnabled());
    EXPECT_TRUE(a->isKeypadEnabled());
    EXPECT_EQ(a->letterPicture()->pictureName(), "mini_4_1.png");
    EXPECT_FALSE(a->sparkle()->isActive());
    EXPECT_EQ(a->canvas()->coverage(), 0);
    EXPECT_EQ(a->canvas()->position(), app::dp(289, 300));
    const eng::Size cs = a->canvas()->contentSize();
    EXPECT_EQ(cs.width, 368);
    EXPECT_EQ(cs.height, 520);

    // A touch in the first second does not start tracing.
    game->down(289, 300);
    game->up(289, 300);
    EXPECT_EQ(a->state().isDrawing, 0);

    game->wait(1.05);
    EXPECT_TRUE(a->isTouchEnabled());
    EXPECT_EQ(a->letterPicture()->pictureName(), "mini_4_2.png");
    EXPECT_EQ(a->letterPicture()->position(), app::dp(289, 300));
    EXPECT_EQ(a->companion()->position(), app::dp(714, 285));
    EXPECT_EQ(a->label()->position(), app::dp(634, 565));
}

TEST_F(MiniGamesTest, EveryLetterLaysThirtyTwoDotsOnScreen) {
    for (int letter = 1; letter <= kLetterCount; ++letter) {
        SCOPED_TRACE(letter);
        start("PlayArea_6Mini", letter);
        PlayArea_6Mini* a = current();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(game->findAll("Round_Dot.png").size(), static_cast<size_t>(kLetterDots));
        for (int k = 0; k < kLetterDots; ++k) {
            const Vec2 p = a->dot(k)->position();
            EXPECT_EQ(p, app::dp(letterDot(letter, k))) << k;
            EXPECT_TRUE(p.x >= 0 && p.x <= 1024 && p.y >= 0 && p.y <= 768) << k;
            EXPECT_FALSE(a->dot(k)->isVisible());
        }
    }
}

TEST_F(MiniGamesTest, LetterOutOfRangeIsShownClampedAndLogged) {
    for (auto [given, shown] : {std::pair{0, 1}, std::pair{27, 26}, std::pair{-5, 1}}) {
        start("PlayArea_6Mini", given);
        EXPECT_EQ(current()->letter(), shown);
        EXPECT_EQ(Alphabet_Counter, shown);
        EXPECT_TRUE(game->log().contains("out of 1..26"));
    }
}

TEST_F(MiniGamesTest, OVisitsThreeDotsOnOnePoint) {
    PlayArea_6Mini* a = alphabet(15);
    game->down(289, 300); // on the letter: tracing starts, no dot yet
    EXPECT_EQ(a->state().isDrawing, 1);
    EXPECT_EQ(visitedCount(*a), 0);
    game->move(384.243195f, 296.045593f);
    // The three on that point count at once, with their neighbours within a finger's reach.
    EXPECT_GE(visitedCount(*a), 3);
    EXPECT_LE(visitedCount(*a), 5);
    for (int k : {22, 23, 24})
        EXPECT_EQ(a->state().dotVisited[static_cast<size_t>(k)], 1) << k;
    for (int k : {22, 23, 24})
        EXPECT_TRUE(game->log().contains(std::to_string(k)));
}

TEST_F(MiniGamesTest, TracingEachLetterAlongItsStrokesCompletesIt) {
    alphabet(1);
    for (int letter = 1; letter <= kLetterCount; ++letter) {
        SCOPED_TRACE(letter);
        if (letter > 1) {
            // The same game, as Next would do it.
            Alphabet_Counter = letter;
            app::changeScreen("PlayArea_6Mini");
            game->wait(1.1);
        }
        PlayArea_6Mini* a = current();
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->letter(), letter);
        traceLetter(*game, letter);
        EXPECT_EQ(visitedCount(*a), kLetterDots);
        EXPECT_EQ(a->state().isLetterDone, 1);
        EXPECT_EQ(effectCount(eng::format("Sound_Alpha_%d.ogg", letter)), 1);
        EXPECT_EQ(effectCount("Partical_Big.ogg"), letter);
        EXPECT_TRUE(restarted(*a->sparkle()));
    }
    EXPECT_TRUE(game->log().contains("Done"));
}

// One move carries the finger from where the touch began to the top of I's stem: every dot
// on the way counts, not only those under the end point; the stem follows, but I is not
// done while its bars are not.
TEST_F(MiniGamesTest, OneFastMoveVisitsEveryDotOnItsWay) {
    PlayArea_6Mini* a = alphabet(9);
    game->down(272, 90);
    EXPECT_EQ(visitedCount(*a), 0);
    game->move(272, 530);
    EXPECT_EQ(visitedCount(*a), kLetterDots);
    EXPECT_FALSE(a->trace().counts(0)); // the top bar
    EXPECT_TRUE(a->trace().counts(1));  // the stem
    EXPECT_EQ(a->state().isLetterDone, 0);
}

// A traced left and right stroke of A without its bar leave the letter unfinished: no
// sound, no pulse; the bar then finishes it.
TEST_F(MiniGamesTest, APartlyTracedLetterIsNotDone) {
    PlayArea_6Mini* a = alphabet(1);
    const auto& legs = strokes().strokes(1).at(0);
    game->down(static_cast<float>(legs[0].x), static_cast<float>(legs[0].y));
    for (const Vec2 p : along(legs, 25)) {
        game->frames(1);
        game->move(p.x, p.y);
    }
    game->up(static_cast<float>(legs.back().x), static_cast<float>(legs.back().y));
    EXPECT_GT(visitedCount(*a), 20);
    EXPECT_LT(visitedCount(*a), kLetterDots);
    for (int k : {27, 28, 29, 30})
        EXPECT_EQ(a->state().dotVisited[static_cast<size_t>(k)], 0) << k;
    game->wait(0.5);
    EXPECT_EQ(a->state().isLetterDone, 0);
    EXPECT_EQ(effectCount("Sound_Alpha_1.ogg"), 0);
    EXPECT_EQ(a->nextButton()->numberOfRunningActions(), 0u);
    game->drag(209, 254, 382, 262, 0.12);
    EXPECT_EQ(a->state().isLetterDone, 1);
    EXPECT_EQ(effectCount("Sound_Alpha_1.ogg"), 1);
}

// The hand shows the way: once the letter is on, and again after four quiet seconds with
// the finger lifted and the letter unfinished, along the first stroke that does not count
// yet, from its start; a touch stops it, and a finished letter shows none.
TEST_F(MiniGamesTest, TheHandShowsTheWayAtTheStartAndAfterAQuietSpell) {
    PlayArea_6Mini* a = alphabet(1);
    HintHand& hand = a->hint();
    EXPECT_TRUE(hand.isRunning());
    EXPECT_EQ(a->hintStroke(), 0);
    // Where the fingertip points once the hand has grown.
    auto pointsAt = [&](Vec2 design) {
        const Vec2 tip = hand.sprite()->position() + hand.tipOffset(hand.sprite()->rotation());
        return tip.distance(app::dp(design)) < 3;
    };
    // The hand appears at the legs' start (the left foot) and moves on up the left leg.
    game->wait(0.3);
    EXPECT_TRUE(hand.sprite()->isVisible());
    EXPECT_GT(hand.sprite()->scaleX(), 0);
    EXPECT_TRUE(pointsAt(letterDot(1, 0)));
    const Vec2 shown = hand.sprite()->position();
    game->wait(0.5);
    EXPECT_GT(hand.sprite()->position().distance(shown), 30);
    EXPECT_GT(hand.sprite()->position().y, shown.y); // up the stroke

    // The first touch stops it; the legs traced, the finger lifts at the right foot.
    const auto& legs = strokes().strokes(1).at(0);
    game->down(static_cast<float>(legs[0].x), static_cast<float>(legs[0].y));
    EXPECT_FALSE(hand.isRunning());
    EXPECT_EQ(hand.sprite()->position(), app::offScreen());
    for (const Vec2 p : along(legs, 25)) {
        game->frames(1);
        game->move(p.x, p.y);
    }
    game->up(385, 110);
    // Judged line by line: the left leg, the right leg, the bar.
    ASSERT_EQ(a->trace().strokeCount(), 3);
    ASSERT_TRUE(a->trace().counts(0));
    ASSERT_TRUE(a->trace().counts(1));
    ASSERT_FALSE(a->trace().counts(2));
    game->wait(3.9);
    EXPECT_FALSE(hand.isRunning());
    game->wait(0.2);
    EXPECT_TRUE(hand.isRunning());
    EXPECT_EQ(a->hintStroke(), 2); // the bar, from its left end
    game->wait(0.3);
    EXPECT_TRUE(pointsAt(letterDot(1, 26)));
    game->wait(0.5);
    EXPECT_GT(hand.sprite()->position().x, app::dp(260, 0).x); // along the bar

    // A tap stops the hand; a touch within the wait starts the wait again.
    game->tap(200, 200);
    EXPECT_FALSE(hand.isRunning());
    game->wait(3.0);
    game->tap(200, 200);
    game->wait(3.0);
    EXPECT_FALSE(hand.isRunning());
    game->wait(1.1);
    EXPECT_TRUE(hand.isRunning());
    EXPECT_EQ(a->hintStroke(), 2);

    // Done: the hand goes and stays away.
    game->drag(209, 254, 382, 262, 0.12);
    ASSERT_EQ(a->state().isLetterDone, 1);
    EXPECT_FALSE(hand.isRunning());
    game->wait(5);
    EXPECT_FALSE(hand.isRunning());
}

TEST_F(MiniGamesTest, CompletionRunsOncePulsesNextAndThePressStopsThePulse) {
    PlayArea_6Mini* a = alphabet(12);
    traceLetter(*game, 12);
    ASSERT_EQ(a->state().isLetterDone, 1);
    EXPECT_GT(a->nextButton()->numberOfRunningActions(), 0u);
    game->wait(0.2);
    EXPECT_NEAR(a->nextButton()->scaleX(), 1.1f, 1e-3);
    // Tracing on draws but repeats nothing.
    const double before = a->canvas()->coverage();
    game->drag(150, 500, 420, 100, 0.3);
    EXPECT_GT(a->canvas()->coverage(), before);
    EXPECT_EQ(effectCount("Sound_Alpha_12.ogg"), 1);
    EXPECT_EQ(effectCount("Partical_Big.ogg"), 1);

    a->NextAction();
    EXPECT_EQ(a->nextButton()->numberOfRunningActions(), 1u); // the press, not the pulse
}

TEST_F(MiniGamesTest, LastLetterOpensThePanelAndPulsesItsMenuButton) {
    for (const TestWindow& w : kLayoutWindows) {
        SCOPED_TRACE(w);
        window = w;
        PlayArea_6Mini* a = alphabet(26);
        traceLetter(*game, 26);
        ASSERT_EQ(a->state().isLetterDone, 1);
        EXPECT_EQ(a->panel().panelOpen(), 1);
        EXPECT_EQ(a->nextButton()->numberOfRunningActions(), 0u);
        game->wait(1.2); // the fold-out ends; the pulse goes on
        EXPECT_GT(a->panel().menuButton()->numberOfRunningActions(), 0u);
        const float s = w.meanScale;
        float lo = 10, hi = 0;
        for (int i = 0; i < 30; ++i) {
            game->frames(1);
            lo = std::min(lo, a->panel().menuButton()->scaleX());
            hi = std::max(hi, a->panel().menuButton()->scaleX());
        }
        EXPECT_NEAR(lo, s, 0.03);
        EXPECT_NEAR(hi, 1.1f * s, 0.03);
        // The pulsing button leads to the character selection.
        rec.clear();
        tapNode(*game, *a->panel().menuButton());
        game->wait(0.65);
        EXPECT_TRUE(changeRequested(*game, rec, "Character_Selection", 1.0));
    }
}

TEST_F(MiniGamesTest, TracingStartsOnlyOnTheLetterThenDragsAnywhereDraw) {
    PlayArea_6Mini* a = alphabet(1);
    // Off the letter: nothing is drawn and no dot counts.
    game->drag(600, 700, 190, 107, 0.3);
    EXPECT_EQ(a->state().isDrawing, 0);
    EXPECT_EQ(visitedCount(*a), 0);
    EXPECT_EQ(a->canvas()->coverage(), 0);
    // A touch on the letter starts it.
    game->tap(289, 300);
    EXPECT_EQ(a->state().isDrawing, 1);
    // From now on a drag that begins anywhere draws and visits.
    game->drag(600, 700, 190.50032f, 107.409752f, 0.3);
    EXPECT_EQ(a->state().dotVisited[0], 1);
}

TEST_F(MiniGamesTest, CanvasIsPaintedWhereTheFingerWent) {
    PlayArea_6Mini* a = alphabet(1);
    const eng::RenderTexture& c = *a->canvas();
    game->down(200, 300);
    // The print under the finger at the touch's start.
    EXPECT_TRUE(painted(c, {95, 260}));
    for (int x = 200; x <= 380; x += 4)
        game->move(static_cast<float>(x), 300);
    game->up(380, 300);
    for (float x = 95; x <= 275; x += 7) {
        EXPECT_TRUE(painted(c, {x, 260})) << x;
        EXPECT_TRUE(blank(c, {x, 300})) << x;
        EXPECT_TRUE(blank(c, {x, 220})) << x;
    }
    EXPECT_TRUE(blank(c, {40, 260}));
    EXPECT_TRUE(blank(c, {330, 260}));
    // A fast move in one event still leaves a continuous line.
    game->down(150, 450);
    game->move(400, 450);
    for (float x = 45; x <= 295; x += 5)
        EXPECT_TRUE(painted(c, {x, 410})) << x;
}

TEST_F(MiniGamesTest, WithTheViewScaledTheLineStaysUnderTheFinger) {
    HeadlessOptions o;
    o.start = "MainScreen";
    game = std::make_unique<HeadlessGame>(o);
    app::hostScaleMyView("90"); // the view is 0.89 high
    Alphabet_Counter = 1;
    app::changeScreen("PlayArea_6Mini");
    game->wait(1.1);
    PlayArea_6Mini* a = current();
    ASSERT_NE(a, nullptr);
    ASSERT_NEAR(a->scaleY(), 0.89f, 1e-4);
    const Vec2 finger{300, 250};
    game->down(finger.x, finger.y);
    game->move(finger.x + 10, finger.y);
    const Vec2 under = a->convertToNodeSpace(finger) - Vec2{105, 40};
    EXPECT_TRUE(painted(*a->canvas(), under));
    EXPECT_TRUE(painted(*a->canvas(), under + Vec2{10, 0}));
    EXPECT_TRUE(blank(*a->canvas(), finger - Vec2{105, 40}));
}

TEST_F(MiniGamesTest, NextPreviousAndReplayRebuildTheSceneAfterAFifthOfASecond) {
    struct Case {
        int from;
        const char* button;
        int to;
    } cases[] = {
        {1, "next", 2}, {5, "previous", 4}, {25, "next", 26}, {2, "previous", 1}, {7, "replay", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.from));
        PlayArea_6Mini* a = alphabet(c.from);
        const std::string button = c.button;
        eng::MenuItemImage* item = button == "next"       ? a->nextButton()
                                   : button == "previous" ? a->previousButton()
                                                          : a->replayButton();
        game->tap(290, 300); // something to clear on replay
        ASSERT_EQ(a->state().isDrawing, 1);
        tapNode(*game, *item);
        EXPECT_EQ(effectCount("buttons.ogg"), 1);
        EXPECT_EQ(current(), a);
        game->wait(0.2);
        ASSERT_NE(current(), nullptr);
        EXPECT_NE(current(), a);
        EXPECT_TRUE(changeRequested(*game, rec, "PlayArea_6Mini", 0));
        EXPECT_EQ(Alphabet_Counter, c.to);
        EXPECT_EQ(current()->letter(), c.to);
        EXPECT_EQ(current()->state().isDrawing, 0);
        EXPECT_EQ(current()->canvas()->coverage(), 0);
    }
}

TEST_F(MiniGamesTest, PreviousAtTheFirstAndNextAtTheLastDoNotReact) {
    struct Case {
        int letter;
        bool next;
    } cases[] = {{1, false}, {26, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        PlayArea_6Mini* a = alphabet(c.letter);
        eng::MenuItemImage* item = c.next ? a->nextButton() : a->previousButton();
        eng::Menu* m = c.next ? a->nextMenu() : a->previousMenu();
        EXPECT_FALSE(m->isEnabled());
        EXPECT_EQ(item->opacity(), 100);
        tapNode(*game, *item);
        game->wait(0.5);
        EXPECT_EQ(effectCount("buttons.ogg"), 0);
        EXPECT_EQ(current(), a);
        EXPECT_EQ(Alphabet_Counter, c.letter);
        // The other button still works.
        eng::MenuItemImage* other = c.next ? a->previousButton() : a->nextButton();
        EXPECT_EQ(other->opacity(), 255);
        // Called directly, the bounds still hold.
        if (c.next)
            a->Next();
        else
            a->Pre();
        EXPECT_EQ(Alphabet_Counter, c.letter);
    }
}

TEST_F(MiniGamesTest, AlphabetBackKeyClosesThePopupFirstThenLeaves) {
    PlayArea_6Mini* a = alphabet(3);
    tapNode(*game, *a->languageButton());
    EXPECT_EQ(var_lang_open, 10);
    ASSERT_FALSE(langauge6.expired());
    EXPECT_EQ(langauge6.lock()->parent(), a);
    EXPECT_EQ(effectCount("buttons.ogg"), 1);
    game->back();
    game->frames(1);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_TRUE(langauge6.expired());
    EXPECT_EQ(game->screenName(), "PlayArea_6Mini");
    game->back();
    game->frames(1);
    EXPECT_TRUE(changeRequested(*game, rec, "Character_Selection", 0));
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

TEST_F(MiniGamesTest, AlphabetSoundSwitchSilencesAllAndResumesMusic) {
    PlayArea_6Mini* a = alphabet(2, 0);
    EXPECT_EQ(a->panel().soundButton()->pictureName(), "Setting_soundoff.png");
    EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 0);
    EXPECT_FLOAT_EQ(game->audio().musicVolume(), 0);

    a = alphabet(2, 1);
    EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 1);
    EXPECT_FLOAT_EQ(game->audio().musicVolume(), 0.2f);
    tapNode(*game, *a->panel().gearButton());
    game->wait(1.05);
    tapNode(*game, *a->panel().soundButton());
    EXPECT_EQ(status_sound, 0);
    EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 0);
    EXPECT_FLOAT_EQ(game->audio().musicVolume(), 0); // sound off is silent here too
    const int clicks = effectCount("buttons.ogg");
    game->wait(0.5);
    tapNode(*game, *a->panel().soundButton());
    EXPECT_EQ(status_sound, 1);
    EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 1);
    EXPECT_FLOAT_EQ(game->audio().musicVolume(), 0.2f);
    EXPECT_EQ(effectCount("buttons.ogg"), clicks + 1);
}

TEST_F(MiniGamesTest, AlphabetGearClosesAgainWithinTheFirstSecond) {
    PlayArea_6Mini* a = alphabet(2);
    tapNode(*game, *a->panel().gearButton());
    EXPECT_EQ(a->panel().panelOpen(), 1);
    game->wait(0.3);
    tapNode(*game, *a->panel().gearButton());
    EXPECT_EQ(a->panel().panelOpen(), 0);
}

} // namespace
