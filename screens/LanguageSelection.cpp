/*
 * Shows eleven language buttons and a close button over the screen below, laid out for a landscape
 * or portrait window. The menu items share one callback, Button_TouchMethod, which tells them
 * apart by tag. Closing removes the popup and leaves the language alone; choosing a language
 * stores it, moves the popup out of sight and reloads MainScreen, whose init reads the stored
 * choice. The globals View and var_lang_open link the popup with the screens: the first says which
 * promotions to bring back, the second is set to 0 on both ways out.
 */
#include "screens/LanguageSelection.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Sprite.h"
#include "frame/LanguageButton.h"
#include "platform/GoogleAnalytics.h"
#include "platform/demoClass.h"

using namespace eng;

namespace {

// The tags 0 to 10 are the language codes themselves, so these two must stay outside that range.
constexpr int kBackgroundTag = 1000;
constexpr int kCloseTag = 1001;
constexpr int kLanguages = 11;

// Language button centres in design units, landscape and portrait layouts.
constexpr Vec2 kLandscapeButtons[kLanguages] = {
    {269, 514}, {440, 514}, {605, 514}, {765, 514}, {269, 313}, {440, 313},
    {605, 313}, {765, 313}, {269, 121}, {440, 121}, {605, 121},
};
constexpr Vec2 kPortraitButtons[kLanguages] = {
    {180, 740}, {380, 740}, {580, 740}, {180, 570}, {380, 570}, {580, 570},
    {180, 400}, {380, 400}, {580, 400}, {180, 240}, {380, 240},
};

// The initialiser runs during static initialisation and is there for its side effect: it enters
// the factory in the popup registry under the popup's name. The bool itself carries no
// information.
const bool registered =
    app::registerPopup(app::kLanguagePopup, [] { return LanguageSelection::create(); });

} // namespace

std::shared_ptr<LanguageSelection> LanguageSelection::create() {
    auto popup = std::make_shared<LanguageSelection>();
    if (!popup->init()) return nullptr;
    return popup;
}

bool LanguageSelection::init() {
    if (!Layer::init()) return false;
    reportScreenView(*this, "Languageview");

    demoClass::ORBPromotion_ShowHomeScreenPopup(false);
    demoClass::ORBPromotion_HideMoreButton();

    setTouchEnabled(true);
    const Size win = director().winSize();
    const bool landscape = win.width > win.height;
    // The design size is 1024 x 768 in landscape and 768 x 1024 in portrait. A 2048 x 1536 window
    // gives sx = sy = 2, and so does 1536 x 2048.
    const float sx = landscape ? win.width / 1024 : win.width / 768;
    const float sy = landscape ? win.height / 768 : win.height / 1024;
    auto onItem = [this](MenuItem* item) { Button_TouchMethod(item); };

    const char* bgPicture = landscape ? "popupScreen_bg.png" : "Complete_PopupBg.png";
    auto background = MenuItemImage::create(bgPicture, bgPicture, onItem);
    background->setScale(sx, sy);
    // This tag matches neither branch of Button_TouchMethod, so a press on the background changes
    // nothing.
    background->setTag(kBackgroundTag);
    auto box = Sprite::create("PopUp_Box.png");
    const Size bg = background->contentSize();
    if (landscape) {
        box->setPosition(bg.width / 2, bg.height / 2 - 30 * win.width / 1024);
        box->setRotation(90);
    } else {
        box->setPosition(bg.width / 2, bg.height / 2);
    }
    background->addChild(box);
    auto backgroundMenu = Menu::create(background);
    backgroundMenu->setPosition(win.width / 2, win.height / 2);
    addChild(backgroundMenu);

    auto close = MenuItemImage::create("PopUp_Close.png", "PopUp_Close.png", onItem);
    close->setScale((sx + sy) / 2);
    close->setTag(kCloseTag);
    auto closeMenu = Menu::create(close);
    closeMenu->setPosition(landscape ? Vec2{880 * sx, 611 * sy} : Vec2{675 * sx, 850 * sy});
    addChild(closeMenu);

    const float itemScale = 0.6f * app::meanDesignScale();
    for (int i = 0; i < kLanguages; ++i) {
        auto item = MenuItemImage::create(format("Language_%d.png", i), {}, onItem);
        // The item is drawn scaled, so the minimum hit size below is divided by the same scale to
        // come out right on screen: with all screen scales at 1, 100 / 0.6 is about 167 item
        // units.
        item->setScale(itemScale);
        // Shown at 156 x 96 design points: the hit area takes the full 100 in height.
        item->setMinimumHitSize({app::kMinTouch * sx / itemScale, app::kMinTouch * sy / itemScale});
        item->setTag(i);
        // Each item gets a menu of its own, so placing the menu places the button.
        auto menu = Menu::create(item);
        const Vec2 at = landscape ? kLandscapeButtons[i] : kPortraitButtons[i];
        menu->setPosition(at.x * sx, at.y * sy);
        addChild(menu);
    }
    return true;
}

void LanguageSelection::Button_TouchMethod(MenuItem* item) {
    if (!item) return;
    const int tag = item->tag();
    if (tag == kCloseTag) {
        audio().playEffect("buttons.ogg");
        // View 1 is the main screen, which shows both promotions; View 2 is the character
        // selection, which has only the More button. Other values bring back neither.
        if (View == 1) demoClass::ORBPromotion_ShowHomeScreenPopup(true);
        if (View == 1 || View == 2) demoClass::ORBPromotion_ShowMoreButton();
        // The menu that called us is inside this popup: keep it alive until the next frame
        // so the menu can finish handling the touch after the popup has left the screen.
        Engine::get().post([keep = shared_from_this()] {});
        removeFromParent();
        var_lang_open = 0;
        return;
    }
    if (tag >= 0 && tag < kLanguages) {
        LanguageID = tag;
        audio().playEffect("buttons.ogg");
        // Both keys in one flush, so a crash keeps the old choice or the new one.
        store().setBool("IsLocalAppLanguage", true);
        store().setInt("MyLanguageCode", tag);
        store().flush();
        // The popup is moved far outside the window instead of being removed, because the timer
        // that replaces the scene is scheduled on this layer.
        setPosition(564654592, 56456456);
        scheduleOnce(
            "Replace_Scene", [this](float) { Replace_Scene(); }, 0.1f);
    }
}

void LanguageSelection::Replace_Scene() {
    // Cleared before the change, or the new main screen could take the popup for open: its back
    // key tests this global for 10.
    var_lang_open = 0;
    app::changeScreen("MainScreen");
}

void LanguageSelection::onTouchesBegan(const std::vector<Touch>& t) {
    // An empty touch list leaves the last point as it was.
    if (!t.empty()) touchPoint_ = t.front().location;
}

void LanguageSelection::onTouchesMoved(const std::vector<Touch>& t) {
    if (!t.empty()) touchPoint_ = t.front().location;
}

void LanguageSelection::onTouchesEnded(const std::vector<Touch>& t) {
    if (t.empty()) return;
    touchPoint_ = t.front().location;
    debugf("X==%f ,%f", touchPoint_.x, touchPoint_.y);
}

void LanguageSelection::onExit() {
    languagePopupLeft(*this);
}
