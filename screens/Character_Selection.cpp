/*
 * Builds the four characters, the back and language buttons and a parked particle effect, then
 * waits for a touch. A touch that begins on a character goes through chooseCharacter, which stores
 * the number in the global SelectedCharacter, locks the screen and starts the timer that leads to
 * PlayArea_1. The back button takes a similar route through BackAction and Back to MainScreen.
 * Both routes switch off touches and the back menu before arming their timer, so a second press
 * cannot start another departure during the wait.
 */
#include "screens/Character_Selection.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "frame/LanguageButton.h"
#include "platform/demoClass.h"

using namespace eng;

DEFINE_SCREEN(Character_Selection);

namespace {

struct CharacterInfo {
    Vec2 place;
    float blinkPause;
};
// Row n - 1 belongs to character n: character 3 reads row 2, at {453, 180} with a 2.5 s pause. The
// pauses differ so that the four do not blink in step.
constexpr std::array<CharacterInfo, Character_Selection::kCharacters> kCharacterInfo{{
    {{291, 526}, 2.0f},
    {{657, 520}, 3.0f},
    {{453, 180}, 2.5f},
    {{858, 180}, 4.0f},
}};

constexpr Vec2 kBackPlace{72, 602};
constexpr Vec2 kLanguagePlace{925, 601};
constexpr float kHopHeight = 10; // design units
constexpr float kBlinkFrame = 0.05f;

std::string framePicture(int n, int frame) {
    return format("Char_Sel_CHaracter%d_%d.png", n, frame);
}

} // namespace

Vec2 Character_Selection::characterPlace(int n) {
    // A number outside 1..4 gives a zero point instead of reading past the table; blinkPause
    // guards its index in the same way.
    if (n < 1 || n > kCharacters) return {};
    return kCharacterInfo[static_cast<size_t>(n - 1)].place;
}

float Character_Selection::blinkPause(int n) {
    if (n < 1 || n > kCharacters) return 0;
    return kCharacterInfo[static_cast<size_t>(n - 1)].blinkPause;
}

bool Character_Selection::init() {
    if (!Layer::init()) return false;

    demoClass::ShowFullScreenAd();
    demoClass::ORBPromotion_ShowHomeScreenPopup(false);
    demoClass::ORBPromotion_ShowMoreButton();

    setKeypadEnabled(true);
    // The language popup reads this value when it closes: 2 brings back the More button but not
    // the home screen popup, which belongs to the main screen.
    View = 2;

    background_ = app::placeSprite(*this, "Char_Sel_ipad_bg.png", {512, 384}, 1);

    for (int n = 1; n <= kCharacters; ++n) {
        auto c = app::placeSprite(*this, framePicture(n, 1), characterPlace(n), 10);
        c->runAction(repeatForever(
            sequence(delay(blinkPause(n)),
                     animate({framePicture(n, 1), framePicture(n, 2), framePicture(n, 1)},
                             kBlinkFrame, true))));
        // Each character hops on its own rhythm, new on each entry: 3 to 5 s between hops.
        float d = 2.0f * static_cast<float>(static_cast<double>(random32()) / 4294967295.0) + 3.0f;
        // The random value divided by its maximum gives 0..1, so d is 3 + 2 * that: 0.25 gives 3.5
        // s. It is kept so that hopPause(n) reports the pause really used.
        hopPause_[static_cast<size_t>(n - 1)] = d;
        c->runAction(
            repeatForever(sequence(delay(d), jumpBy(1.0f, {0, 0}, app::dy(kHopHeight), 3))));
        characters_[static_cast<size_t>(n - 1)] = c;
    }

    backItem_ = MenuItemImage::create("Setting_previous.png", "Setting_previous.png",
                                      [this](MenuItem* item) { BackAction(item); });
    app::setDesignScale(*backItem_);
    backMenu_ = Menu::create(backItem_);
    backMenu_->setPosition(app::dp(kBackPlace));
    addChild(backMenu_, 10);

    language_ = addLanguageButton(*this, kLanguagePlace, 4);

    particle_ = ParticleSystem::create("Char_Sel_Particle.plist");
    app::setDesignScale(*particle_);
    // The effect stays stopped and off screen until chooseCharacter moves it to the chosen
    // character.
    particle_->stopSystem();
    particle_->setPosition(app::offScreen());
    addChild(particle_, 20);

    setTouchEnabled(true);
    hint_ = std::make_unique<ButtonHint>(
        *this, [this]() -> const eng::Node* { return characters_[0].get(); });
    return true;
}

void Character_Selection::onTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touchPoint_ = touches.front().location;
    for (int n = 1; n <= kCharacters; ++n) {
        // The first match wins, so where two boxes overlap the lower number is chosen, and the
        // language button is tested only when no character was hit.
        if (character(n)->boundingBox().containsPoint(touchPoint_)) {
            chooseCharacter(n);
            return;
        }
    }
    if (language_->boundingBox().containsPoint(touchPoint_)) openLanguage();
}

void Character_Selection::onTouchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touchPoint_ = touches.front().location;
    debugf("POSX*%.0f,POSY*%.0f", touchPoint_.x, touchPoint_.y);
}

void Character_Selection::onTouchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touchPoint_ = touches.front().location;
}

void Character_Selection::chooseCharacter(int n) {
    audio().playEffect("buttons.ogg");
    SelectedCharacter = n;
    // One choice only, and no back button while leaving.
    setTouchEnabled(false);
    backMenu_->setEnabled(false);

    Sprite* c = character(n);
    particle_->stopSystem();
    particle_->setPosition(c->position());
    // The restart comes after the move, so the new burst starts at the chosen character and not at
    // the parking place.
    particle_->resetSystem();
    audio().playEffect("Partical_Small.ogg");
    c->runAction(jumpBy(0.5f, {0, 0}, app::dy(kHopHeight), 3));
    scheduleOnce(
        kNavigate, [this](float) { navigate(); }, 1.0f);
}

void Character_Selection::openLanguage() {
    pressLanguageButton(*this, *language_, {925, 621}, langauge1);
}

void Character_Selection::keyBackClicked() {
    audio().stopAllEffects();
    // When the popup was open, the key only closes it and this screen stays.
    if (closeLanguagePopupOnBack(langauge1)) {
        demoClass::ORBPromotion_ShowMoreButton();
        return;
    }
    app::changeScreen("MainScreen");
}

void Character_Selection::navigate() {
    app::changeScreen("PlayArea_1", Transition::fade(0.5f));
}

void Character_Selection::BackAction(MenuItem*) {
    audio().playEffect("buttons.ogg");
    setTouchEnabled(false);
    backMenu_->setEnabled(false);
    // The bounce is multiplied by the design scales so that it ends at the size init gave the
    // button. It takes 0.2 + 0.2 = 0.4 s and is over before Back fires at 0.5 s.
    const float sx = app::designScaleX(), sy = app::designScaleY();
    backItem_->stopAllActions();
    backItem_->runAction(sequence(scaleTo(0.2f, 1.1f * sx, 1.1f * sy), scaleTo(0.2f, sx, sy)));
    scheduleOnce(
        kBack, [this](float) { Back(); }, 0.5f);
}

void Character_Selection::Back() {
    app::changeScreen("MainScreen", Transition::fade(0.5f));
}
