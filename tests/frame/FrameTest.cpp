// The settings panel, the back key, the sound switch and the hint hand on a bare test
// screen, on the virtual clock. The window is 2048 x 1152 (design scale 2 x 1.5).

#include "frame/HintHand.h"
#include "frame/IdleHint.h"
#include "frame/SettingsPanel.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "app/SoundSwitch.h"
#include "engine/Engine.h"
#include "frame/LanguageButton.h"
#include "tools/runner/lib/HeadlessGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using eng::Vec2;

namespace {

// Selects which real screen's panel settings FrameArea copies. PlayArea leaves the defaults apart
// from the screen to leave to.
enum class Kind { PlayArea, Kitchen, Alphabet };

struct AreaSetup {
    Kind kind = Kind::PlayArea;
};
// Screens are created by name through a factory without arguments, so the wanted kind reaches
// init() through this shared object. It lives on from test to test, which is why start() writes it
// before every build.
AreaSetup& areaSetup() {
    static AreaSetup s;
    return s;
}

// A play area reduced to its frame: the panel, a mini-game button, a hint hand, a back key.
class FrameArea : public eng::Layer {
  public:
    static eng::ScenePtr scene() { return app::createSceneWith<FrameArea>("FrameArea"); }
    // Builds the parts in the order they need one another: the idle hint is given raw pointers to
    // the hand and the panel, so both must exist before it.
    bool init() override {
        if (!Layer::init()) return false;
        // The panel's rows as the kitchen, the alphabet and the other play areas give them.
        PanelConfig cfg;
        cfg.leaveTo = "Character_Selection";
        // Evaluated at each call and not at build time, so a test can open and close the book on a
        // running screen by changing isBookOpen.
        if (areaSetup().kind == Kind::Kitchen) cfg.blocked = [this] { return isBookOpen == 1; };
        if (areaSetup().kind == Kind::Alphabet) {
            cfg.gearStaysEnabled = true;
            cfg.soundResumesMusic = true;
        }
        panel = std::make_unique<SettingsPanel>(*this, cfg);
        panel->fun_setSettings();
        mini = eng::MenuItemImage::create("Mini_button.png", "Mini_button.png", {});
        mini->setPosition(app::dp(135, 359));
        addChild(eng::Menu::create(mini), 5);
        // Only a panel that has been given the button can switch it off while open. In the other
        // kinds the button stays enabled throughout.
        if (areaSetup().kind == Kind::Kitchen) panel->setMiniGameButton(mini);
        hand = std::make_unique<HintHand>(*this);
        // The function hands out the current value of step whenever it is asked. Tests can
        // therefore set a step after the build, and an empty one means there is nothing to show.
        idle = std::make_unique<IdleHint>(
            *this, std::vector<HintHand*>{hand.get()}, [this] { return step; }, panel.get());
        // Brings the sound button's picture and the audio volumes in line with status_sound. Tests
        // that change the switch without the button have to call this again.
        panel->applySoundSwitch();
        setKeypadEnabled(true);
        setTouchEnabled(true);
        return true;
    }
    // The same function the test calls directly further down. It deals with an open language popup
    // before it leaves for the character selection.
    void keyBackClicked() override { playAreaBackKey(langauge3, "Character_Selection"); }
    void onTouchesBegan(const std::vector<eng::Touch>&) override { idle->touched(); }

    std::optional<HintStep> step; // what the area waits for
    std::unique_ptr<IdleHint> idle;
    int isBookOpen = 0;
    std::unique_ptr<SettingsPanel> panel;
    std::unique_ptr<HintHand> hand;
    eng::MenuItemImagePtr mini;
};
// Makes the screen known by its name, which is how start() asks for it.
REGISTER_SCREEN(FrameArea);

// The character selection, when the real one is not part of this build.
class DummySelection : public eng::Layer {
  public:
    // The scene carries the real screen's name, so checks on screenName() read the same whether
    // the real selection or this one is registered.
    static eng::ScenePtr scene() {
        return app::createSceneWith<DummySelection>("Character_Selection");
    }
};

// Tolerance for positions, scales and angles that come out of float arithmetic over many frames.
constexpr float kEps = 1e-3f;
// One step of the virtual clock. Adding it to or taking it from a deadline checks the frame just
// after or just before.
constexpr double kFrame = 1.0 / 60;

// Fixture for all tests here. start() builds a game and brings up a fresh FrameArea, then at() and
// mark() move the clock to exact frames, so timelines can be checked to the sixtieth of a second.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!app::hasScreen("Character_Selection"))
            app::registerScreen("Character_Selection", [] { return DummySelection::scene(); });
    }
    // Can be called several times in one test, as the table-driven ones do. Each call replaces the
    // game, the screen and the frame count, so pointers taken from the earlier area are no longer
    // valid.
    void start(Kind kind = Kind::PlayArea, int sound = 1) {
        areaSetup().kind = kind;
        HeadlessOptions o;
        o.width = 2048;
        o.height = 1152;
        // Destroys the old game before the next one is constructed. The assignment below would on
        // its own build the new game first, and two would exist for a moment.
        game.reset();
        game = std::make_unique<HeadlessGame>(o);
        status_sound = sound;
        app::changeScreen("FrameArea");
        // The requested screen becomes the current one during this frame. Before it, screen()
        // would not yet give the FrameArea.
        game->frames(1);
        area = dynamic_cast<FrameArea*>(game->screen());
        ASSERT_NE(area, nullptr);
        frame = 0;
    }
    SettingsPanel& panel() { return *area->panel; }
    // Runs frames until `seconds` have passed since the build (or since mark()).
    void at(double seconds) {
        // Rounded to the nearest frame, since sums such as 0.6 - kFrame are not exact in binary:
        // (0.6 - 1/60) * 60 has to become 35 and must not be cut to 34.
        int target = static_cast<int>(std::lround(seconds * 60));
        // Runs only the difference, so times in a test are absolute: at(0.7) after at(0.1) runs 42
        // - 6 = 36 frames. Times should therefore rise between two marks.
        game->frames(target - frame);
        frame = std::max(frame, target);
    }
    // Makes the present moment time zero for at(), usually straight after the press whose timeline
    // is checked.
    void mark() { frame = 0; }
    // Taps a button at a point inside its picture (anchored at its bottom middle).
    void tap(eng::Node* button) {
        Vec2 p = game->centreOf(*button);
        game->tap(p.x, p.y);
    }
    // Counts every click since the game was created, not since the last call, so expected values
    // add up within a test: 1 after opening, 2 after closing.
    int clicks() {
        const auto& e = game->audio().effectsPlayed();
        return static_cast<int>(std::count(e.begin(), e.end(), std::string("buttons.ogg")));
    }
    // The mean design scale on the 2048 x 1152 window: (2048 / 1024 + 1152 / 768) / 2.
    static constexpr float sbar() { return 1.75f; }

    std::unique_ptr<HeadlessGame> game;
    // Not owned: it points at the screen inside game. Once a test has left FrameArea it must ask
    // the game for the screen and no longer use this.
    FrameArea* area = nullptr;
    int frame = 0;
};

// --- Settings panel ---------------------------------------------------------------------

TEST_F(FrameTest, PanelIsBuiltClosed) {
    start();
    // One row for each button with the state expected right after the build. The two hidden
    // buttons have scale 0 and a menu that takes no touches; the gear is full size and live.
    struct Row {
        eng::MenuItemImage* item;
        eng::Menu* menu;
        const char* picture;
        Vec2 at;
        int z;
        float scale;
        bool touches;
    } rows[] = {
        {panel().gearButton(),
         panel().gearMenu(),
         "Setting_setting.png",
         {100, 520},
         100,
         sbar(),
         true},
        {panel().menuButton(), panel().menuMenu(), "Setting_menu.png", {100, 400}, 99, 0, false},
        {panel().soundButton(),
         panel().soundMenu(),
         "Setting_soundon.png",
         {100, 280},
         99,
         0,
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.picture);
        ASSERT_NE(r.item, nullptr);
        EXPECT_EQ(r.item->pictureName(), r.picture);
        EXPECT_EQ(r.item->parent(), r.menu);
        EXPECT_EQ(r.menu->parent(), area);
        EXPECT_EQ(r.menu->children().size(), 1u);
        EXPECT_EQ(r.menu->zOrder(), r.z);
        // The items are anchored at the bottom middle, so that point of the picture is where the
        // item was placed. It stays put at any scale, which lets the hidden buttons be checked
        // too.
        EXPECT_NEAR(r.item->convertToWorldSpace({r.item->contentSize().width / 2, 0}).x,
                    app::dx(r.at.x), kEps);
        EXPECT_NEAR(r.item->convertToWorldSpace({r.item->contentSize().width / 2, 0}).y,
                    app::dy(r.at.y), kEps);
        EXPECT_EQ(r.item->anchorPoint(), Vec2(0.5f, 0));
        EXPECT_FLOAT_EQ(r.item->scaleX(), r.scale);
        EXPECT_EQ(r.menu->isEnabled(), r.touches);
    }
    EXPECT_EQ(panel().panelOpen(), 0);
    EXPECT_EQ(panel().navigation(), 0);
}

TEST_F(FrameTest, OpeningAndClosingFollowTheirTimeline) {
    start();
    tap(panel().gearButton());
    mark();
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(panel().panelOpen(), 1);
    EXPECT_FALSE(panel().gearMenu()->isEnabled());
    EXPECT_TRUE(area->mini->isEnabled()); // only the kitchen's panel disables it

    // The buttons come out one after the other: sound is full size by 0.7 s and menu by 0.8 s.
    at(0.1);
    EXPECT_FLOAT_EQ(panel().soundButton()->scaleX(), 0);
    at(0.7);
    EXPECT_NEAR(panel().soundButton()->scaleX(), sbar(), kEps);
    at(0.8);
    EXPECT_NEAR(panel().menuButton()->scaleX(), sbar(), kEps);
    EXPECT_NEAR(panel().gearButton()->scaleX(), sbar(), kEps);

    // Still deaf during the first second: a second press on the gear does nothing.
    tap(panel().gearButton());
    // at() knows only the frames it ran itself. The frame spent on this tap is added by hand so
    // that the later times still hold.
    frame += 1;
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(panel().panelOpen(), 1);
    // Frame 59 is deaf and frame 60 takes touches, which pins the wake-up to a single frame for
    // all three menus.
    at(1.0 - kFrame);
    EXPECT_FALSE(panel().gearMenu()->isEnabled());
    EXPECT_FALSE(panel().soundMenu()->isEnabled());
    EXPECT_FALSE(panel().menuMenu()->isEnabled());
    at(1.0);
    EXPECT_TRUE(panel().gearMenu()->isEnabled());
    EXPECT_TRUE(panel().soundMenu()->isEnabled());
    EXPECT_TRUE(panel().menuMenu()->isEnabled());

    // Closing: touches off at once, menu gone by 0.6 s, sound by 0.7 s.
    at(2.0);
    tap(panel().gearButton());
    mark();
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(panel().panelOpen(), 0);
    EXPECT_FALSE(panel().soundMenu()->isEnabled());
    EXPECT_FALSE(panel().menuMenu()->isEnabled());
    EXPECT_TRUE(panel().gearMenu()->isEnabled());
    at(0.6 - kFrame); // still settling (the eased shrink overshoots through 0)
    // The overshoot can make the scale negative, so its size is compared and not its signed value.
    EXPECT_GT(std::abs(panel().menuButton()->scaleX()), 0.01f);
    at(0.6);
    EXPECT_NEAR(panel().menuButton()->scaleX(), 0, kEps);
    // Closing runs in the opposite order to opening: menu has settled at frame 36 while sound is
    // still moving until frame 42.
    EXPECT_GT(std::abs(panel().soundButton()->scaleX()), 0.01f);
    at(0.7);
    EXPECT_NEAR(panel().soundButton()->scaleX(), 0, kEps);
    // The pending touch-on of the opening was cancelled.
    at(2.0);
    EXPECT_FALSE(panel().soundMenu()->isEnabled());
}

TEST_F(FrameTest, ClosingBeforeTheButtonsWakeCancelsTheirTouches) {
    start(Kind::Alphabet);
    tap(panel().gearButton());
    mark();
    // With gearStaysEnabled the gear has no deaf second, which is what makes an early close
    // possible in this test.
    EXPECT_TRUE(panel().gearMenu()->isEnabled()); // the alphabet's gear stays enabled
    at(0.5);
    tap(panel().gearButton()); // so a second press closes at once
    mark();
    EXPECT_EQ(panel().panelOpen(), 0);
    EXPECT_EQ(clicks(), 2);
    // The opening would have woken the buttons one second after the first press, about 0.5 s on
    // this new count. Looking at 1.5 s leaves a full second for a wake-up that was not cancelled
    // to show itself.
    at(1.5);
    EXPECT_FALSE(panel().soundMenu()->isEnabled());
    EXPECT_FALSE(panel().menuMenu()->isEnabled());
    EXPECT_NEAR(panel().soundButton()->scaleX(), 0, kEps);
}

TEST_F(FrameTest, KitchenPanelDoesNothingWhileTheMenuBookIsOpen) {
    start(Kind::Kitchen);
    area->isBookOpen = 1;
    tap(panel().gearButton());
    // Called directly because the closed panel's sound and menu buttons cannot be tapped. Each
    // entry point has to ask the blocked function for itself.
    panel().fun_SoundAction();
    panel().fun_MenuAction();
    at(1);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(panel().panelOpen(), 0);
    EXPECT_EQ(panel().navigation(), 0);
    EXPECT_EQ(status_sound, 1);

    area->isBookOpen = 0;
    tap(panel().gearButton());
    EXPECT_EQ(panel().panelOpen(), 1);
    EXPECT_FALSE(area->mini->isEnabled());
    // The count still runs from start(), so this goes from frame 60 to frame 180. Those two
    // seconds take the open panel past its deaf first second, and the next press on the gear is
    // accepted.
    at(3);
    tap(panel().gearButton());
    EXPECT_EQ(panel().panelOpen(), 0);
    EXPECT_TRUE(area->mini->isEnabled());
}

// --- Sound switch -----------------------------------------------------------------------

TEST_F(FrameTest, BuildAppliesTheSoundSwitch) {
    // Each value gets a game of its own, so volumes left by the first round cannot make the second
    // one pass.
    for (int sound : {0, 1}) {
        SCOPED_TRACE(sound);
        start(Kind::PlayArea, sound);
        // The build ran before status_sound was set here; apply it as a build would.
        panel().applySoundSwitch();
        EXPECT_EQ(panel().soundButton()->pictureName(),
                  sound ? "Setting_soundon.png" : "Setting_soundoff.png");
        // Music on means 0.2 and not full volume, while effects go to 1.0.
        EXPECT_FLOAT_EQ(game->audio().musicVolume(), sound ? 0.2f : 0.0f);
        EXPECT_FLOAT_EQ(game->audio().effectsVolume(), sound ? 1.0f : 0.0f);
    }
}

TEST_F(FrameTest, SoundButtonTogglesVolumesAndPicture) {
    struct Case {
        Kind kind;
        float musicOff, musicOn; // music volume after switching off, then on again
    } cases[] = {{Kind::PlayArea, 0.0f, 0.2f}, {Kind::Alphabet, 0.0f, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        start(c.kind, 1);
        panel().applySoundSwitch();
        panel().fun_SoundAction();
        EXPECT_EQ(status_sound, 0);
        // The default passed in is the opposite of the value expected, here and after switching on
        // again. A switch that was never stored would therefore fail the check.
        EXPECT_FALSE(eng::store().getBool(app::kSoundSwitchKey, true));
        EXPECT_EQ(clicks(), 0); // no click when switching off
        EXPECT_EQ(panel().soundButton()->pictureName(), "Setting_soundoff.png");
        EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 0);
        EXPECT_FLOAT_EQ(game->audio().musicVolume(), c.musicOff);
        // The picture holds while the button is pressed, too.
        panel().soundButton()->selected();
        // A pressed item shows a separate image, so the toggle has to change both. Changing only
        // the normal one would bring the old picture back under the finger.
        EXPECT_EQ(panel().soundButton()->currentImage()->pictureName(), "Setting_soundoff.png");
        panel().soundButton()->unselected();

        panel().fun_SoundAction();
        EXPECT_EQ(status_sound, 1);
        EXPECT_TRUE(eng::store().getBool(app::kSoundSwitchKey, false));
        // The click is heard only when switching on, so after off and on the total is one.
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(panel().soundButton()->pictureName(), "Setting_soundon.png");
        EXPECT_FLOAT_EQ(game->audio().effectsVolume(), 1.0f);
        EXPECT_FLOAT_EQ(game->audio().musicVolume(), c.musicOn);
    }
}

// --- Navigation and the back key -----------------------------------------------------------

TEST_F(FrameTest, MenuButtonLeavesAfterSixTenthsThroughAFade) {
    start();
    panel().fun_MenuAction();
    mark();
    EXPECT_EQ(panel().navigation(), 1);
    EXPECT_EQ(clicks(), 1);
    // 0.6 s is frame 36. The checks at frames 35 and 37 leave the deadline itself one frame of
    // play on either side.
    at(0.6 - kFrame);
    EXPECT_FALSE(game->director().isInTransition());
    EXPECT_EQ(game->screenName(), "FrameArea");
    at(0.6 + kFrame);
    EXPECT_TRUE(game->director().isInTransition());
    // The fade takes one second: 36 + 60 + 1 gives frame 97, by which time the new screen stands
    // alone.
    at(0.6 + 1.0 + kFrame);
    EXPECT_FALSE(game->director().isInTransition());
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

TEST_F(FrameTest, NavigateWithoutTheMenuButtonStays) {
    start();
    // fun_MenuAction sets navigation() to 1 and this step depends on it. Called while it is still
    // 0, it leaves the screen as it is.
    panel().fun_Navigate();
    game->frames(2);
    EXPECT_EQ(game->screenName(), "FrameArea");
}

TEST_F(FrameTest, BackKeyWithinSixTenthsLeavesAtOnceAndThePendingNavigationDies) {
    start();
    panel().fun_MenuAction();
    mark();
    at(0.3);
    // A looping effect would go on sounding over the next screen, so the back key has to end it.
    // The loop is looked up by the id it was given here.
    unsigned loop = game->audio().playEffect("Brush.ogg", true);
    game->back();
    EXPECT_TRUE(game->audio().loopingEffects().count(loop) == 0);
    game->frames(1);
    EXPECT_EQ(game->screenName(), "Character_Selection");
    EXPECT_FALSE(game->director().isInTransition());
    // Kept to tell this screen from a second one of the same name, which screenName() could not
    // do.
    eng::Layer* selection = game->screen();
    // Well past both the 0.6 s deadline and the one-second fade that would follow it. A navigation
    // that had survived would have replaced the selection by now.
    at(2.0);
    EXPECT_FALSE(game->director().isInTransition());
    EXPECT_EQ(game->screen(), selection);
}

TEST_F(FrameTest, BackKeyClosesTheLanguagePopupFirst) {
    start();
    auto popup = openLanguagePopup(*area, langauge3);
    ASSERT_NE(popup, nullptr);
    // In this test 10 stands for an open popup and 0 for a closed one.
    EXPECT_EQ(var_lang_open, 10);
    game->back();
    game->frames(1);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(popup->parent(), nullptr);
    EXPECT_EQ(game->screenName(), "FrameArea");
    // Lets go of the test's own handle before the second back press takes away the screen the
    // popup was opened on.
    popup.reset();
    game->back();
    game->frames(1);
    EXPECT_EQ(game->screenName(), "Character_Selection");
}

TEST_F(FrameTest, UnknownSelectionScreenIsLoggedAndTheSceneStays) {
    start();
    // Without a registered character selection the change is refused with a log line.
    app::registerScreen("Character_Selection", nullptr);
    playAreaBackKey(langauge3, "Character_Selection");
    game->frames(1);
    EXPECT_EQ(game->screenName(), "FrameArea");
    const auto& lines = game->log().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Screen not available: Character_Selection"),
              lines.end());
    // Registrations are not part of the game object, so the name is given a working factory again
    // for whatever runs next.
    app::registerScreen("Character_Selection", [] { return DummySelection::scene(); });
}

// --- Hint hand --------------------------------------------------------------------------------

TEST_F(FrameTest, HintHandLoopsItsGesture) {
    start();
    eng::Sprite* hand = area->hand->sprite();
    EXPECT_EQ(hand->pictureName(), "Kitchen_HAND.png");
    EXPECT_EQ(hand->zOrder(), 10);
    EXPECT_FLOAT_EQ(hand->scaleX(), 0);

    area->hand->start({{142, 125}, 90}, {{464, 375}, 0});
    mark();
    // The expected pose at a moment of the loop. A scale of -1 means the hand is growing, and only
    // that it lies between nothing and full size is checked.
    struct Step {
        double t;
        Vec2 at;
        float rotation, scale;
    } steps[] = {
        {0.2 + kFrame, {142, 125}, 90, -1},       // turned and jumped, growing
        {0.4, {142, 125}, 90, 1},                 // full size
        {0.9, {464, 375}, 0, 1},                  // moved and turned
        {1.0, {464, 375}, 0, 1},                  // held
        {1.2, {464, 375}, 0, 0},                  // shrunk
        {1.2 + 0.2 + kFrame, {142, 125}, 90, -1}, // and again
        {1.2 + 0.9, {464, 375}, 0, 1},
    };
    // One round is 0.2 s of waiting, 0.2 growing, 0.5 moving, 0.1 holding and 0.2 shrinking, 1.2 s
    // in all. The last two rows repeat earlier moments 1.2 s later to prove that the second round
    // starts from the first pose again.
    for (const Step& s : steps) {
        at(s.t);
        SCOPED_TRACE(s.t);
        EXPECT_TRUE(hand->isVisible());
        EXPECT_NEAR(hand->position().x, app::dx(s.at.x), kEps);
        EXPECT_NEAR(hand->position().y, app::dy(s.at.y), kEps);
        EXPECT_NEAR(hand->rotation(), s.rotation, kEps);
        if (s.scale >= 0) {
            EXPECT_NEAR(hand->scaleX(), s.scale * sbar(), kEps);
        } else {
            EXPECT_GT(hand->scaleX(), 0);
            EXPECT_LT(hand->scaleX(), sbar());
        }
    }
    area->hand->stop();
    EXPECT_FALSE(area->hand->isRunning());
    EXPECT_EQ(hand->position(), app::offScreen());
    // More than two further rounds would fit into this time, so a loop that was still alive would
    // have moved the hand back on screen.
    at(5);
    EXPECT_EQ(hand->position(), app::offScreen());
}

TEST_F(FrameTest, HintHandPlaysLongerGesturesWithScaleLegs) {
    start();
    eng::Sprite* hand = area->hand->sprite();
    HintGesture press;
    press.start = {{86, 526}, 90};
    // Given as a factor of the design scale on each axis, so the hand is stretched with the window
    // here. A gesture without it uses the mean scale, as in the test above.
    press.startScale = Vec2{1, 1};
    // Moves to the new point in half a second and squashes the hand to 0.9 of its height. The
    // empty rotation leaves the angle alone.
    press.legs.push_back({0.5f, {86, 490}, std::nullopt, Vec2{1, 0.9f}});
    EXPECT_FLOAT_EQ(HintHand::loopDuration(press), 1.2f);
    area->hand->start(press);
    mark();
    at(0.2 + kFrame);
    // One frame into the growth of 0.2 s, or 12 frames, a twelfth of the way is done. From 1.5
    // towards 1.75 that is 1.5 + 0.25 / 12, about 1.521.
    EXPECT_NEAR(hand->scaleY(), app::designScaleY() + (sbar() - app::designScaleY()) / 12, kEps);
    at(0.9);
    EXPECT_NEAR(hand->scaleX(), app::designScaleX(), kEps);
    // The leg has just ended: 0.9 * 1.5 = 1.35 in height, while the width stays at the design
    // scale of 2.
    EXPECT_NEAR(hand->scaleY(), 0.9f * app::designScaleY(), kEps);
    EXPECT_NEAR(hand->position().y, app::dy(490), kEps);

    // Restarting replaces the loop rather than adding one.
    area->hand->start({{685, 332}, 0}, {{415, 299}, 110});
    EXPECT_EQ(hand->numberOfRunningActions(), 1u);
}

// --- The quiet wait -------------------------------------------------------------------------

TEST_F(FrameTest, AfterTheQuietWaitTheHandShowsTheNextStepAndAnyTouchStopsIt) {
    start();
    HintHand& hand = *area->hand;
    area->step = HintStep{&hand, HintGesture::press({300, 300})};
    const double wait = HintHand::kIdleDelay;
    // Two frames of slack on either side, because start() has already run a frame that at() does
    // not count.
    at(wait - 2 * kFrame);
    EXPECT_FALSE(hand.isRunning());
    at(wait + 2 * kFrame);
    ASSERT_TRUE(hand.isRunning());
    // The fingertip comes down on the step's point, whatever the window's shape.
    at(wait + HintHand::kPreWait + HintHand::kGrow + 0.3 + 2 * kFrame);
    EXPECT_NEAR(hand.fingertip().x, app::dx(300), 0.5f);
    EXPECT_NEAR(hand.fingertip().y, app::dy(300), 0.5f);

    // A finger down stops it at once and holds it off for as long as it stays.
    game->down(700, 600);
    EXPECT_FALSE(hand.isRunning());
    EXPECT_EQ(hand.sprite()->position(), app::offScreen());
    // Longer than the whole quiet wait. With the finger still down the time must not count.
    game->wait(wait + 2);
    EXPECT_FALSE(hand.isRunning());
    game->up(700, 600);
    // The wait is counted anew from the lifting of the finger: 0.1 s short of it the hand is still
    // away, and 0.1 s past it the hand is back.
    game->wait(wait - 0.1);
    EXPECT_FALSE(hand.isRunning());
    game->wait(0.2);
    ASSERT_TRUE(hand.isRunning());

    // A button's touch (a menu takes it, the layer never sees it) stops it as well.
    eng::Vec2 b = game->centreOf(*area->mini);
    game->down(b.x, b.y);
    game->frames(1);
    EXPECT_FALSE(hand.isRunning());
    game->up(b.x, b.y);
}

// A touch the host takes back (a call comes in, a system gesture) ends like a lifted one:
// the quiet wait starts and the hand comes back, for a touch of the layer and of a button.
TEST_F(FrameTest, ATouchTheHostCancelsEndsLikeALiftedOne) {
    start();
    HintHand& hand = *area->hand;
    area->step = HintStep{&hand, HintGesture::press({300, 300})};
    // The first point lies on the open layer and the second on a button, whose menu takes the
    // touch. Both have to end the same way.
    for (Vec2 p : {Vec2{700, 600}, game->centreOf(*area->mini)}) {
        SCOPED_TRACE(testing::Message() << "touch at " << p.x << "," << p.y);
        game->down(p.x, p.y);
        game->wait(1);
        EXPECT_FALSE(hand.isRunning());
        game->cancel(p.x, p.y);
        // A touch that stayed in this count would look like a finger still resting on the screen,
        // and a resting finger holds the hint off.
        EXPECT_EQ(eng::director().touchesHeld(), 0u);
        game->wait(HintHand::kIdleDelay - 0.1);
        EXPECT_FALSE(hand.isRunning());
        game->wait(0.2);
        EXPECT_TRUE(hand.isRunning());
    }
}

TEST_F(FrameTest, NoHintWhileTheSceneWaitsForNothing) {
    // Each case spoils one condition on a screen that would otherwise show its hint, since the
    // step is set first for all of them.
    struct Case {
        const char* name;
        std::function<void(FrameArea&)> set;
    } cases[] = {
        {"no step", [](FrameArea& a) { a.step.reset(); }},
        {"touches off", [](FrameArea& a) { a.setTouchEnabled(false); }},
        {"language popup open", [](FrameArea&) { var_lang_open = 10; }},
        {"settings panel open", [](FrameArea& a) { a.panel->setPanelOpen(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        area->step = HintStep{area->hand.get(), HintGesture::press({300, 300})};
        c.set(*area);
        // Three full waits, so a hint that was merely put off would be caught as well.
        game->wait(HintHand::kIdleDelay * 3);
        EXPECT_FALSE(area->hand->isRunning());
        // A global and not part of the area, so it is set back here instead of being carried into
        // the next case or test.
        var_lang_open = 0;
    }
}

} // namespace
