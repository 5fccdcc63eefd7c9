// The language popup over the main screen: opening, choosing, closing, the back key, and a
// popup whose screen is replaced under it.

#include "Fixtures.h"
#include "support/ActivitiesSupport.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "engine/Menu.h"
#include "engine/Picture.h"
#include "frame/LanguageButton.h"
#include "screens/LanguageSelection.h"
#include "screens/MainScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// Runs the game without a window and checks the language popup by its traces: the weak slot
// `langauge`, var_lang_open (10 while open, 0 once closed), host calls, sounds and the store. Most
// tests go through openOnMain, which builds the main screen and taps its language button, then act
// by a tap, the back key or a screen change. Some effects come frames later, so tests step the
// clock before they look. mainOf gives null while another kind of screen is showing.
MainScreen* mainOf(HeadlessGame& g) {
    return dynamic_cast<MainScreen*>(g.screen());
}

// Enters the main screen and opens its popup with the language button; the host's call
// list is cleared just before the tap.
LanguageSelection* openOnMain(HeadlessGame& g) {
    // The new screen is asked for only after a frame has run, since mainOf looks at the screen now
    // on stage.
    app::changeScreen("MainScreen");
    g.frames(1);
    g.wait(2.0); // the language button has grown in
    // Building the main screen makes host calls of its own (mainScreenTrue among them). Dropping
    // them here lets tests compare the whole list with what the popup sent.
    g.host().clear();
    tapNode(g, *mainOf(g)->languageButton());
    // The lock lasts only for this statement, so the plain pointer is good only while the scene
    // still holds the popup. It is null if the tap opened nothing.
    return dynamic_cast<LanguageSelection*>(langauge.lock().get());
}

// Counts over the whole life of the game, so tests take the count before an action and expect one
// more after it.
int effectCount(HeadlessGame& g, const std::string& file) {
    return countOf(g.audio().effectsPlayed(), file);
}

TEST(LanguagePopup, OpensOverTheMainScreenAndTellsTheHost) {
    HeadlessGame g;
    openOnMain(g);
    // Holding the lock keeps the popup alive through the checks below.
    auto popup = langauge.lock();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(var_lang_open, 10);
    EXPECT_EQ(popup->parent(), g.screen());
    EXPECT_EQ(popup->zOrder(), 1000);
    EXPECT_EQ(g.host().methods(), (std::vector<std::string>{"mainScreenFalse", "hideMore"}));
    EXPECT_NE(g.find("PopUp_Box.png"), nullptr);
    EXPECT_TRUE(g.log().contains("Analytics (not sent): ?v=1&ul=en-us&t=appview&sr=1024x768"
                                 "&an=Little%20Habits&a=448166238&tid=UA-00000000-1"
                                 "&aid=com.littlehabits.game&cid=Little%20HabitsUA-00000000-1"
                                 "&_u=.sB&av=1.1.4&_v=ma1b3&cd=Languageview&qt=2500&z=185"));
}

// One window and what the popup must look like in it. Positions are in design units of the chosen
// orientation, 1024x768 for landscape and 768x1024 otherwise; the test scales them to the window.
struct LayoutCase {
    int w, h;
    const char* background;
    int item;
    eng::Vec2 at; // design position before the orientation's scale
    eng::Vec2 close;
    float boxRotation;
    float mean; // the mean design scale, (w / 1024 + h / 768) / 2, worked out by hand
};

// GoogleTest finds this by argument lookup and prints the case in readable form when a check
// fails.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "window " << c.w << "x" << c.h << " " << c.background << " item " << c.item;
}

class PopupLayout : public ::testing::TestWithParam<LayoutCase> {};

// Opens the popup straight over the game's first screen, without the main screen, so only the
// window's shape decides the layout.
TEST_P(PopupLayout, PlacesItemsForTheOrientation) {
    const auto& c = GetParam();
    HeadlessGame g(windowOf(c.w, c.h));
    auto screen = g.screen();
    auto popup = openLanguagePopup(*screen, langauge);
    ASSERT_NE(popup, nullptr);
    // A square window counts as portrait because the comparison is strict: 900x900 gives sx = 900
    // / 768 = 1.171875 and sy = 900 / 1024 = 0.87890625.
    const bool landscape = c.w > c.h;
    const float sx = landscape ? c.w / 1024.0f : c.w / 768.0f;
    const float sy = landscape ? c.h / 768.0f : c.h / 1024.0f;
    eng::Node* bg = g.find(c.background);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->tag(), 1000);
    // The place is set on the parent, the scale on the picture's own node, so the two are read
    // from different nodes here and below.
    EXPECT_EQ(bg->parent()->position(), eng::Vec2(c.w / 2.0f, c.h / 2.0f));
    EXPECT_FLOAT_EQ(bg->scaleX(), sx);
    EXPECT_FLOAT_EQ(bg->scaleY(), sy);
    eng::Node* box = g.find("PopUp_Box.png");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parent(), bg);
    EXPECT_FLOAT_EQ(box->rotation(), c.boxRotation);
    eng::Node* item = g.find(eng::format("Language_%d.png", c.item));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tag(), c.item);
    EXPECT_EQ(item->parent()->position(), eng::Vec2(c.at.x * sx, c.at.y * sy));
    // Language buttons use the mean of the landscape scales even in portrait. At 768x1024 that is
    // 0.6 * 1.0416667 = 0.625, while the close button, which averages sx and sy, stays at 1.
    EXPECT_FLOAT_EQ(item->scaleX(), 0.6f * c.mean);
    eng::Node* close = g.find("PopUp_Close.png");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->tag(), 1001);
    EXPECT_EQ(close->parent()->position(), eng::Vec2(c.close.x * sx, c.close.y * sy));
    EXPECT_FLOAT_EQ(close->scaleX(), (sx + sy) / 2);
}

// The windows are both design sizes, a wide landscape and a square. At 1280x800, sx is 1.25 and sy
// 1.0416667, so item 10 at {605, 121} lands at about (756.25, 126.04).
INSTANTIATE_TEST_SUITE_P(
    Windows, PopupLayout,
    ::testing::Values(
        LayoutCase{1024, 768, "popupScreen_bg.png", 5, {440, 313}, {880, 611}, 90, 1.0f},
        LayoutCase{1280, 800, "popupScreen_bg.png", 10, {605, 121}, {880, 611}, 90, 1.1458333f},
        LayoutCase{768, 1024, "Complete_PopupBg.png", 9, {180, 240}, {675, 850}, 0, 1.0416667f},
        LayoutCase{900, 900, "Complete_PopupBg.png", 2, {580, 740}, {675, 850}, 0, 1.0253906f}),
    [](const auto& info) { return eng::format("Window%dx%d", info.param.w, info.param.h); });

// Follows one choice from the tap to the rebuilt main screen. The sink goes into the options
// before the game is built so that it records the store's events.
TEST(LanguagePopup, ChoosingStoresFlushesAndReturnsToTheMainScreen) {
    EventLog events;
    HeadlessOptions o;
    o.sink = &events;
    HeadlessGame g(o);
    LanguageSelection* popup = openOnMain(g);
    ASSERT_NE(popup, nullptr);
    int flushes = g.memoryStore()->flushes();
    int buttons = effectCount(g, "buttons.ogg");
    // Kept only to be compared with the later screen, not to be used after the change.
    eng::Layer* before = g.screen();
    tapNode(g, *g.find("Language_4.png"));
    EXPECT_EQ(LanguageID, 4);
    EXPECT_EQ(effectCount(g, "buttons.ogg"), buttons + 1);
    EXPECT_TRUE(g.memoryStore()->getBool("IsLocalAppLanguage"));
    EXPECT_EQ(g.memoryStore()->getInt("MyLanguageCode"), 4);
    // Both keys go in one flush: a crash keeps the old choice or the new one whole.
    EXPECT_EQ(g.memoryStore()->flushes(), flushes + 1);
    // A store event with a key is noted by its key, one without by its operation. The list thus
    // shows the order as well: both keys are written before the flush.
    std::vector<std::string> writes;
    for (const auto& e : events.events)
        if (e.find("ev")->string() == "store")
            writes.push_back(e.find("key") ? e.find("key")->string() : e.find("op")->string());
    EXPECT_EQ(writes, (std::vector<std::string>{"IsLocalAppLanguage", "MyLanguageCode", "flush"}));
    // After a choice the popup is moved far out of the window but not yet removed, so it still
    // counts as open until the screen is replaced.
    EXPECT_EQ(popup->position(), eng::Vec2(564654592, 56456456));
    EXPECT_EQ(var_lang_open, 10);
    // The return comes 0.1 s after the tap. The extra frame brings the new screen on stage.
    g.wait(0.1 - HeadlessGame::kFrame); // the tap took one frame already
    g.frames(1);
    ASSERT_NE(g.screen(), before);
    EXPECT_EQ(g.screenName(), "MainScreen");
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(mainOf(g)->title()->pictureName(), "Title_russian.png");
}

TEST(LanguagePopup, AButtonTakesAFingerAHundredPointsTall) {
    // The buttons are shown 96 points tall; each takes 100 about its middle.
    for (float dy : {49.0f, -49.0f}) {
        // Names the offset in a failure, as both passes share the same checks. Each pass needs its
        // own game because a choice ends the popup.
        SCOPED_TRACE(dy);
        HeadlessGame g;
        openOnMain(g);
        const eng::Vec2 c = g.centreOf(*g.find("Language_4.png"));
        // 49 lies past the picture's half height of 48 but within the touch area's 50. The offset
        // is in design points, so it is scaled to the window first.
        g.tap(c.x, c.y + dy * app::designScaleY());
        EXPECT_EQ(LanguageID, 4);
        EXPECT_EQ(g.memoryStore()->getInt("MyLanguageCode"), 4);
    }
}

// A new game starts with language 10, so this choice changes nothing visible; it must still be
// written, because a stored choice differs from no choice.
TEST(LanguagePopup, ChoosingTheCurrentLanguageStillStoresAndReturns) {
    HeadlessGame g;
    openOnMain(g);
    eng::Layer* before = g.screen();
    tapNode(g, *g.find("Language_10.png"));
    EXPECT_EQ(g.memoryStore()->getInt("MyLanguageCode"), 10);
    g.wait(0.2);
    EXPECT_NE(g.screen(), before);
    EXPECT_EQ(mainOf(g)->title()->pictureName(), "Title_English.png");
}

// The value put in View before closing, and the exact host calls expected in order. An empty list
// means that no call may be made.
struct CloseCase {
    int view;
    std::vector<std::string> calls;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << "View " << c.view << " calls";
    if (c.calls.empty()) *os << " nothing";
    for (const std::string& call : c.calls)
        *os << " " << call;
}

class PopupClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(PopupClose, TellsTheHostByScreenAndRemovesThePopup) {
    const auto& c = GetParam();
    HeadlessGame g;
    ASSERT_NE(openOnMain(g), nullptr);
    // Set after opening, because building the main screen sets View to 1. The main screen stays on
    // stage in every case; only this number selects the calls.
    View = c.view;
    g.host().clear();
    int buttons = effectCount(g, "buttons.ogg");
    tapNode(g, *g.find("PopUp_Close.png"));
    EXPECT_EQ(g.host().methods(), c.calls);
    EXPECT_EQ(effectCount(g, "buttons.ogg"), buttons + 1);
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(g.find("PopUp_Box.png"), nullptr);
    // The popup leaves the scene with the tap itself, but the weak slot is checked only after one
    // more frame.
    g.frames(1);
    EXPECT_TRUE(langauge.expired()); // the slot keeps its value but can never dangle
    EXPECT_EQ(g.screenName(), "MainScreen");
}

// View 1 sends both calls, 2 only showMore, and 3 and 8 none.
INSTANTIATE_TEST_SUITE_P(Views, PopupClose,
                         ::testing::Values(CloseCase{1, {"mainScreenTrue", "showMore"}},
                                           CloseCase{2, {"showMore"}}, CloseCase{3, {}},
                                           CloseCase{8, {}}),
                         [](const auto& info) { return eng::format("View%d", info.param.view); });

TEST(LanguagePopup, OpenThenBackSendsNotShownHideShownShow) {
    HeadlessGame g;
    openOnMain(g);
    g.back();
    g.frames(1);
    // Nothing was cleared since the opening tap, so the list holds the opening pair followed by
    // the closing pair.
    EXPECT_EQ(g.host().methods(), (std::vector<std::string>{"mainScreenFalse", "hideMore",
                                                            "mainScreenTrue", "showMore"}));
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_EQ(g.find("PopUp_Box.png"), nullptr);
    // A second back key goes to the host.
    g.host().clear();
    g.back();
    EXPECT_EQ(g.host().methods(), std::vector<std::string>{"getInstance"});
}

// A folder of art that shadows the generated pictures by name, for one test.
class ArtOverride {
  public:
    // Create this before the game that is to show the art. The picture is filled with one byte
    // value, four bytes per pixel; the sizes are widened before multiplying so that the product is
    // not an int.
    ArtOverride(const std::string& name, int w, int h) {
        dir_ = std::filesystem::path(HABITS_BINARY_DIR) / "test-screens-art";
        std::filesystem::create_directories(dir_);
        eng::Image img;
        img.width = w;
        img.height = h;
        img.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 128);
        eng::writePng((dir_ / name).string(), img);
        // The old value is copied first, since setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("HABITS_ART_DIR")) old_ = old;
        setenv("HABITS_ART_DIR", dir_.c_str(), 1);
    }
    // Puts the environment back for later tests, also when a failed ASSERT leaves the test early.
    ~ArtOverride() {
        if (old_)
            setenv("HABITS_ART_DIR", old_->c_str(), 1);
        else
            unsetenv("HABITS_ART_DIR");
    }

  private:
    std::filesystem::path dir_;
    // Empty if the variable was not set, which is not the same as set to an empty string.
    std::optional<std::string> old_;
};

// The node's content area as an upright box in window coordinates, with the scale and place of all
// its parents applied, so boxes from different parents can be compared.
eng::Rect worldBox(const eng::Node& n) {
    eng::Size s = n.contentSize();
    return n.nodeToWorldTransform().applyToRect({0, 0, s.width, s.height});
}

// A point of `target` that none of the popup's buttons covers.
std::optional<eng::Vec2> uncoveredPoint(HeadlessGame& g, const eng::Node& target) {
    // Tries points on a grid of 4 units, starting 2 units inside the box, and returns the first
    // one free of buttons. Gives nothing if all tried points are covered; a gap narrower than the
    // grid can be missed.
    std::vector<eng::Rect> buttons;
    for (int i = 0; i < 11; ++i)
        if (eng::Node* n = g.find(eng::format("Language_%d.png", i)))
            buttons.push_back(worldBox(*n));
    if (eng::Node* n = g.find("PopUp_Close.png")) buttons.push_back(worldBox(*n));
    eng::Rect box = worldBox(target);
    for (float y = box.minY() + 2; y < box.maxY(); y += 4)
        for (float x = box.minX() + 2; x < box.maxX(); x += 4) {
            eng::Vec2 p{x, y};
            if (std::none_of(buttons.begin(), buttons.end(),
                             [&](const eng::Rect& r) { return r.containsPoint(p); }))
                return p;
        }
    return std::nullopt;
}

TEST(LanguagePopup, TheBackgroundSwallowsTouches) {
    ArtOverride art("popupScreen_bg.png", 1024, 768); // the full-window background
    HeadlessGame g;
    ASSERT_NE(openOnMain(g), nullptr);
    eng::Node* bg = g.find("popupScreen_bg.png");
    ASSERT_NE(bg, nullptr);
    MainScreen* m = mainOf(g);
    // With no popup button at these points, only the background stands between the finger and the
    // main screen's buttons.
    auto onPlay = uncoveredPoint(g, *m->playButton());
    auto onSound = uncoveredPoint(g, *m->soundButton());
    ASSERT_TRUE(onPlay && onSound);
    ASSERT_TRUE(worldBox(*bg).containsPoint(*onPlay));
    int buttons = effectCount(g, "buttons.ogg");
    g.tap(onPlay->x, onPlay->y);
    g.tap(onSound->x, onSound->y);
    g.tap(5, 5);
    // Play acts half a second after its tap, so a touch that got through would show by now.
    g.wait(1.0);
    EXPECT_EQ(effectCount(g, "buttons.ogg"), buttons);
    EXPECT_EQ(status_sound, 1);
    EXPECT_FALSE(g.director().isInTransition());
    EXPECT_EQ(g.screenName(), "MainScreen");
    EXPECT_EQ(var_lang_open, 10);
    EXPECT_FALSE(g.log().contains("X==5.000000 ,5.000000")); // not even the popup's own layer
}

TEST(LanguagePopup, AReplacedScreenTakesItsOpenPopupAlong) {
    HeadlessGame g;
    ASSERT_NE(openOnMain(g), nullptr);
    app::changeScreen("SplashActivity", eng::Transition::fade(0.5f));
    // Two frames into a fade of 0.5 s both screens exist; the wait of 0.6 s below runs past its
    // end.
    g.frames(2);
    EXPECT_EQ(var_lang_open, 10); // the old screen is still on stage during the fade
    g.wait(0.6);
    EXPECT_EQ(g.screenName(), "SplashActivity");
    EXPECT_EQ(var_lang_open, 0);
    EXPECT_TRUE(langauge.expired());
    // The next main screen's back key goes to the host, not to a popup that is gone.
    app::changeScreen("MainScreen");
    g.frames(1);
    g.host().clear();
    g.back();
    EXPECT_EQ(g.host().methods(), std::vector<std::string>{"getInstance"});
}

TEST(LanguagePopup, AnOldPopupLeavingDoesNotCloseANewerOne) {
    HeadlessGame g;
    ASSERT_NE(openOnMain(g), nullptr);
    // Opening the second popup overwrites the slot, so this lock is what still reaches the first
    // one.
    auto first = langauge.lock();
    // A second popup opened over the same screen becomes the open one.
    ASSERT_NE(openLanguagePopup(*g.screen(), langauge), nullptr);
    first->removeFromParent();
    // The first popup's leaving may reset the state only if the slot still refers to it.
    EXPECT_EQ(var_lang_open, 10);
}

TEST(LanguagePopup, AFreshProcessComesUpInTheChosenLanguage) {
    auto dir = std::filesystem::path(HABITS_BINARY_DIR) / "test-screens-language";
    // Clears what an earlier run stored, so that the choice read back can only come from this
    // test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    HeadlessOptions o;
    o.dataDir = dir.string();
    {
        // The inner scope ends the first game before the second opens the same folder, as a
        // process ending and starting again would.
        HeadlessGame g(o);
        openOnMain(g);
        tapNode(g, *g.find("Language_9.png"));
        g.wait(0.2);
        EXPECT_EQ(mainOf(g)->title()->pictureName(), "Title_hindi.png");
    }
    HeadlessGame g(o);
    EXPECT_EQ(LanguageID, 10); // until the main screen reads the store
    eng::Node* play = g.find("play_portrait.png");
    ASSERT_NE(play, nullptr);
    // The second game begins on the screen before the main one; its play button leads there within
    // a frame.
    tapNode(g, *play);
    g.frames(1);
    ASSERT_NE(mainOf(g), nullptr);
    EXPECT_EQ(LanguageID, 9);
    EXPECT_EQ(mainOf(g)->title()->pictureName(), "Title_hindi.png");
    EXPECT_EQ(mainOf(g)->bottomText()->pictureName(), "BottomText_hindi.png");
}

} // namespace
