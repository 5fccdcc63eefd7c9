/*
 * Runs the title screen: a drifting background band, title art in the current language, and play,
 * sound and language buttons that pop in one after another. init settles the language first,
 * because the art depends on it, then builds the nodes and starts the timers that drive the band,
 * the title sound and the play button's pulse. onTouchesBegan tests play, title, sound and
 * language in that order and acts on the first hit. titleBusy_ blocks the title for two seconds at
 * a time, and the global status_sound decides volumes and sound picture.
 */
#include "screens/MainScreen.h"

#include "app/Design.h"
#include "app/Globals.h"
#include "app/ScreenFlow.h"
#include "app/SoundSwitch.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "frame/LanguageButton.h"
#include "platform/GoogleAnalytics.h"
#include "platform/demoClass.h"

using namespace eng;

DEFINE_SCREEN(MainScreen);

namespace {

constexpr float kStripWrapX = -1998; // design units
constexpr float kStripOverlap = 2;   // design units
constexpr float kTitleY = 114;
const Vec2 kSoundPlace{943, 450};
const Vec2 kLanguagePlace{938, 596};

// One bounce of a button: squash, stretch, a hop of 25 design units, settle.
ActionPtr titleBounce(float m, float sx1, float sy1, float sx2, float sy2, float endScale) {
    // One cycle lasts 0.2 + 0.1 + 0.1 + 0.2 + 0.1 + 5.0 = 5.7 s, nearly all of it the closing
    // rest. The scales are factors of m, so the bounce keeps its shape at any window size.
    return sequence(delay(0.2f), scaleTo(0.1f, sx1 * m, sy1 * m), scaleTo(0.1f, sx2 * m, sy2 * m),
                    jumpBy(0.2f, {0, 0}, app::dy(25), 1), scaleTo(0.1f, endScale * m, endScale * m),
                    delay(5.0f));
}

// The language the child chose in the popup, or -1 if none was. A choice flag without
// a code (a write cut short) is no choice; a code outside the 11 languages is English.
int storedLanguage() {
    // English is also the highest valid code, so it serves below as both the range limit and the
    // replacement.
    constexpr int kEnglish = 10;
    Store& s = store();
    if (!s.getBool("IsLocalAppLanguage")) return -1;
    // Two fallbacks tell a missing key from a stored value.
    const int code = s.getInt("MyLanguageCode", -1);
    // A missing key returns whichever fallback is passed, so it reads -1 and then 0. A stored -1
    // reads -1 both times, passes this test and is turned into English by the range check below.
    if (code == -1 && s.getInt("MyLanguageCode", 0) == 0) {
        logf("Stored language choice has no language code; using the language in use");
        return -1;
    }
    if (code < 0 || code > kEnglish) {
        logf("Stored language code %d is not one of the 11 languages; using English", code);
        return kEnglish;
    }
    return code;
}

} // namespace

// The third value is the design x of the title's left edge, chosen per picture. Code 10 and any
// unknown code share the default, English.
MainScreen::LanguageArt MainScreen::languageArt(int languageId) {
    switch (languageId) {
    case 0:
        return {"BottomText_chinese.png", "Title_chinese.png", 90};
    case 1:
        return {"BottomText_french.png", "Title_french.png", 60};
    case 2:
        return {"BottomText_german.png", "Title_german.png", 70};
    case 3:
        return {"BottomText_Spanish.png", "Title_spanish.png", 100};
    case 4:
        return {"BottomText_russian.png", "Title_russian.png", 90};
    case 5:
        return {"BottomText_korian.png", "Title_korian.png", 100};
    case 6:
        return {"BottomText_japanese.png", "Title_jaopanese.png", 140};
    case 7:
        return {"BottomText_dutch.png", "Title_dutch.png", 50};
    case 8:
        return {"BottomText_arabic.png", "Title_arabic.png", 80};
    case 9:
        return {"BottomText_hindi.png", "Title_hindi.png", 95};
    default:
        return {"BottomText_english.png", "Title_English.png", 140};
    }
}

bool MainScreen::init() {
    if (!Layer::init()) return false;
    audio().setEffectsVolume(1.0f);
    audio().setMusicVolume(0.2f);
    audio().playMusic("BG.ogg", true);

    reportScreenView(*this, "Mainview");

    director().setDepthTest(false);

    demoClass::ORBPromotion_ShowHomeScreenPopup(true);
    demoClass::ORBPromotion_ShowMoreButton();

    setKeypadEnabled(true);
    // The language popup reads this on closing: 1 makes it show the home screen popup again as
    // well as the More button.
    View = 1;
    titleBusy_ = 1;

    // Without a stored choice LanguageID keeps the value it already has. This has to come before
    // languageArt and call_multilang, which both use it.
    if (const int stored = storedLanguage(); stored >= 0) LanguageID = stored;

    const float sx = app::designScaleX(), sy = app::designScaleY();
    for (size_t i = 0; i < strips_.size(); ++i) {
        auto s = Sprite::create("Main_BG.png");
        s->setScale(sx, sy);
        // With the anchor on the left edge, a strip's x is where it begins, and x plus width is
        // where the next one can start.
        s->setAnchorPoint({0, 0.5f});
        if (i == 0) {
            s->setPosition(app::dp(0, 384));
        } else {
            // Each strip begins 2 design units before the end of the previous one, so no gap shows
            // at the joint. At scale 1, a strip at 0 that is 1000 wide puts the next at 998.
            const auto& prev = strips_[i - 1];
            s->setPosition(prev->position().x + prev->boundingBox().size.width -
                               app::dx(kStripOverlap),
                           app::dy(384));
        }
        addChild(s, 1);
        strips_[i] = s;
    }
    // The step repeats every 0.19 s while each move lasts 0.2 s, so a new move starts just before
    // the last one ends and the band does not pause.
    schedule(
        "Background_Move", [this](float) { Background_Move(); }, 0.19f);

    frame_ = app::placeSprite(*this, "Main_Frame.png", {512, 384}, 2);

    const LanguageArt art = languageArt(LanguageID);
    titleX_ = art.titleX;
    title_ = app::placeSprite(*this, art.title, {titleX_, kTitleY}, 3, 0);
    // The position now means the lower left corner, which is why languageArt can give a left edge.
    title_->setAnchorPoint({0, 0});
    bottomText_ = app::placeSprite(*this, art.bottomText, {176, 22}, 4);

    demoClass::call_multilang(LanguageID);

    const float m = app::meanDesignScale();
    title_->runAction(repeatForever(titleBounce(m, 1.0f, 0.7f, 0.65f, 0.8f, 0.8f)));

    play_ = app::placeSprite(*this, "Main_play.png", {700, 484}, 4, 0);
    play_->runAction(sequence(delay(0.2f), scaleTo(0.1f, sx, sy)));
    // The entry takes 0.2 + 0.1 = 0.3 s, so the endless pulse takes over when the button has
    // reached full size.
    scheduleOnce(
        "play_Infinite", [this](float) { play_Infinite(); }, 0.3f);

    sound_ = app::placeSprite(*this, "Main_soundon.png", kSoundPlace, 4, 0);
    sound_->runAction(sequence(delay(1.4f), scaleTo(0.2f, sx, sy)));

    language_ = app::placeSprite(*this, "Main_multi.png", kLanguagePlace, 4, 0);
    language_->runAction(sequence(delay(1.6f), scaleTo(0.2f, 1.2f * sx, 1.2f * sy)));

    // Applied after the defaults at the top of init, so a sound switch that is off silences the
    // music started there. Any value other than 0 or 1 keeps those defaults.
    if (status_sound == 0) {
        sound_->setPicture("Main_soundoff.png");
        audio().setEffectsVolume(0);
        audio().setMusicVolume(0);
    } else if (status_sound == 1) {
        sound_->setPicture("Main_soundon.png");
        audio().setEffectsVolume(1.0f);
        audio().setMusicVolume(0.2f);
    }

    scheduleOnce(
        "First_Sound", [this](float) { First_Sound(); }, 0.2f);
    // titleBusy_ was set to 1 above, so a touch on the title is ignored for the first two seconds,
    // while the opening title sound starts.
    scheduleOnce(
        "reset_title", [this](float) { reset_title(); }, 2.0f);
    setTouchEnabled(true);
    hint_ =
        std::make_unique<ButtonHint>(*this, [this]() -> const eng::Node* { return play_.get(); });
    return true;
}

void MainScreen::play_Infinite() {
    const float sx = app::designScaleX(), sy = app::designScaleY();
    play_->runAction(repeatForever(sequence(easeOut(scaleTo(0.8f, 0.9f * sx, 1.1f * sy), 1.0f),
                                            easeOut(scaleTo(0.8f, 1.1f * sx, 0.9f * sy), 1.0f))));
}

void MainScreen::Background_Move() {
    // A move to (x - 10, y) from where the strip stands now, written as the relative move it
    // is: a move to a fixed point would lose whatever the still-running moves add before
    // it starts, and the band would drift less than 10 units per step.
    for (auto& s : strips_)
        s->runAction(moveBy(0.2f, {-app::dx(10), 0}));
    const float wrapX = app::dx(kStripWrapX);
    for (size_t i = 0; i < strips_.size(); ++i) {
        auto& s = strips_[i];
        // A strip stays in the band until its left edge reaches -1998 design units; then it is
        // moved behind the strip that precedes it in the ring.
        if (s->position().x > wrapX) continue;
        // Adding the size before subtracting 1 keeps the unsigned index from going below zero:
        // strip 0 follows the last strip, strip 1 follows strip 0.
        const auto& before = strips_[(i + strips_.size() - 1) % strips_.size()];
        s->setPositionX(before->position().x + before->boundingBox().size.width -
                        app::dx(kStripOverlap));
    }
}

void MainScreen::First_Sound() {
    audio().playEffect("Title.ogg");
}

void MainScreen::reset_title() {
    titleBusy_ = 0;
}

void MainScreen::Play() {
    app::changeScreen("Character_Selection", Transition::fade(0.5f));
}

void MainScreen::convertTouch(const std::vector<Touch>& touches) {
    if (!touches.empty()) touchPoint_ = touches.front().location;
}

void MainScreen::onTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    const Vec2 p = touchPoint_;
    const float sx = app::designScaleX(), sy = app::designScaleY(), m = app::meanDesignScale();

    if (play_->boundingBox().containsPoint(p)) {
        audio().playEffect("buttons.ogg");
        play_->runAction(sequence(easeOut(scaleTo(0.3f, 0.9f * sx, 1.1f * sy), 1.0f),
                                  easeOut(scaleTo(0.3f, 1.1f * sx, 0.9f * sy), 1.0f)));
        // The change starts at 0.5 s, slightly before the 0.6 s squash above has finished.
        scheduleOnce(
            "Play", [this](float) { Play(); }, 0.5f);
        return;
    }
    // While titleBusy_ is 1 the test fails and the touch falls through to the buttons below.
    if (titleBusy_ == 0 && title_->boundingBox().containsPoint(p)) {
        titleBusy_ = 1;
        scheduleOnce(
            "reset_title", [this](float) { reset_title(); }, 2.0f);
        audio().playEffect("Title.ogg");
        // The running loop never ends by itself, so it has to be stopped or two loops would pull
        // at the title's scale together.
        title_->stopAllActions();
        // A hop cut short would leave the title raised; the new loop hops from its place.
        title_->setPosition(app::dp(titleX_, kTitleY));
        // These factors are larger than those in init, and the title settles at 1.0 instead of
        // 0.8, so it stays bigger after its first touch.
        title_->runAction(repeatForever(titleBounce(m, 1.2f, 0.9f, 0.85f, 1.0f, 1.0f)));
        return;
    }
    if (sound_->boundingBox().containsPoint(p)) {
        // This also cancels an entry or bounce still running. The new sequence ends with absolute
        // targets, a jump to kSoundPlace and scale m, so an interrupted hop leaves no offset
        // behind.
        sound_->stopAllActions();
        sound_->runAction(
            sequence(delay(0.1f), scaleTo(0.1f, 1.2f * m, 0.9f * m), scaleTo(0.1f, 0.85f * m, m),
                     jumpTo(0.2f, app::dp(kSoundPlace), app::dy(25), 1), scaleTo(0.1f, m, m)));
        if (status_sound == 1) {
            sound_->setPicture("Main_soundoff.png");
            audio().setEffectsVolume(0);
            audio().setMusicVolume(0);
            app::rememberSoundSwitch(0);
        } else if (status_sound == 0) {
            sound_->setPicture("Main_soundon.png");
            // Volume is raised before the click is played, so the click can be heard. Switching
            // off plays no click.
            audio().setEffectsVolume(1.0f);
            audio().setMusicVolume(0.2f);
            audio().playEffect("buttons.ogg");
            app::rememberSoundSwitch(1);
        }
        return;
    }
    if (language_->boundingBox().containsPoint(p)) {
        // The last argument, 1.2, is the same enlargement that init gives this button at the end
        // of its entry.
        pressLanguageButton(*this, *language_, kLanguagePlace, langauge, 1.2f);
    }
}

void MainScreen::onTouchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    convertTouch(touches);
    debugf("POSX*%.0f,POSY*%.0f", touchPoint_.x, touchPoint_.y);
}

void MainScreen::onTouchesEnded(const std::vector<Touch>& touches) {
    convertTouch(touches);
}

void MainScreen::keyBackClicked() {
    // The value 10 marks an open popup. Closing it by key does not go through the popup's own
    // close button, so the promotions are brought back and the flag cleared here.
    if (var_lang_open == 10) {
        closeLanguagePopupOnBack(langauge);
        demoClass::ORBPromotion_ShowHomeScreenPopup(true);
        demoClass::ORBPromotion_ShowMoreButton();
        var_lang_open = 0;
        return;
    }
    demoClass::getInstance();
}
