/*
 * Runs a play area's gear, menu and sound buttons: their presses, animations, delayed steps and
 * touch state. A gear press flips the open flag, starts the fold animations and sets timers that
 * let the buttons take touches later. What each container wants is kept apart from whether the
 * panel is covered, and applyTouches combines the two, so timers and covering may come in either
 * order. The menu button leaves the screen through a timer, while the sound button changes picture
 * and volumes at once. The presses do nothing until fun_setSettings has built the buttons.
 */
#include "frame/SettingsPanel.h"

#include "app/Design.h"
#include "app/SceneLoops.h"
#include "app/ScreenFlow.h"
#include "app/SoundSwitch.h"
#include "engine/Action.h"
#include "engine/Engine.h"
#include "frame/LanguageButton.h"

#include <utility>

namespace {

constexpr const char* kClick = "buttons.ogg";
constexpr const char* kSoundOn = "Setting_soundon.png";
constexpr const char* kSoundOff = "Setting_soundoff.png";

float sbar() {
    return app::meanDesignScale();
}

// Scale to 0, overshoot back in, squash, settle at the button's own size.
eng::ActionPtr pop() {
    // Four steps of 0.1 s make 0.4 s in all. Iphone_Scale enters only in the last step, so the
    // button ends at the size the gear was built with.
    const float s = sbar();
    return eng::sequence(
        eng::scaleTo(0.1f, 0), eng::easeBackOut(eng::scaleTo(0.1f, s)),
        eng::easeBounceIn(eng::scaleTo(0.1f, 0.7f * s)),
        eng::easeBackOut(eng::scaleTo(0.1f, s * static_cast<float>(Iphone_Scale))));
}

// Six steps of 0.1 s follow the wait: with waits of 0.1 s and 0.2 s the sound button settles at
// 0.7 s and the menu button at 0.8 s, before touches come on at 1 s.
eng::ActionPtr foldOut(float wait) {
    const float s = sbar();
    return eng::sequence(
        eng::delay(wait), eng::scaleTo(0.1f, 0), eng::easeBackOut(eng::scaleTo(0.1f, s)),
        eng::easeBounceIn(eng::scaleTo(0.1f, 0.5f * s)), eng::easeBackOut(eng::scaleTo(0.1f, s)),
        eng::easeBounceIn(eng::scaleTo(0.1f, 0.8f * s)),
        eng::easeBackOut(eng::scaleTo(0.1f, s * static_cast<float>(Iphone_Scale))));
}

// Ends at scale 0, the size the hidden buttons were built with; it takes 0.4 s after the wait.
eng::ActionPtr foldIn(float wait) {
    const float s = sbar();
    return eng::sequence(
        eng::delay(wait), eng::scaleTo(0.1f, 0), eng::easeBackOut(eng::scaleTo(0.1f, s)),
        eng::easeBounceIn(eng::scaleTo(0.1f, 0.7f * s)), eng::easeBackOut(eng::scaleTo(0.1f, 0)));
}

// An animation still running would go on setting the scale against the new one, so callers stop it
// first.
void stopBoth(eng::Node* button, eng::Node* menu) {
    if (button) button->stopAllActions();
    if (menu) menu->stopAllActions();
}

} // namespace

// The scene must already be held by a shared_ptr, as it is in init(). In the scene's own
// constructor weak_from_this() would be empty, and the destructor would then skip the timers.
SettingsPanel::SettingsPanel(eng::Layer& scene, PanelConfig config)
    : scene_(&scene), sceneWeak_(scene.weak_from_this()), config_(std::move(config)) {}

// The timers and button callbacks capture this panel, and the scene can keep both after the panel
// is gone, so each is cut here. The weak pointer matters when the scene itself is being destroyed:
// the lock fails and the scene is left alone.
SettingsPanel::~SettingsPanel() {
    // A layer that lives on without its panel must not call into it from a timer.
    if (auto s = sceneWeak_.lock()) {
        for (const char* k : {kSettingOn, kTouchOn, kTouchOff, kNavigate})
            s->unschedule(k);
    }
    for (auto* item : {gear_.get(), menu_.get(), sound_.get()})
        if (item) item->setCallback({});
}

// Hands the container back through `menu`. Each button gets its own, so touches can be switched
// for one without the others. The anchor at the bottom centre makes a button grow upwards from its
// place.
eng::MenuItemImagePtr SettingsPanel::makeButton(const char* picture, float x, float y, int z,
                                                float scale, bool touches, eng::MenuCallback cb,
                                                eng::MenuPtr& menu) {
    auto item = eng::MenuItemImage::create(picture, picture, std::move(cb));
    item->setAnchorPoint({0.5f, 0});
    item->setPosition(app::dp(x, y));
    item->setScale(scale);
    menu = eng::Menu::create(item);
    menu->setEnabled(touches);
    scene_->addChild(menu, z);
    return item;
}

void SettingsPanel::fun_setSettings() {
    // A second build would add another set of containers to the scene while the panel kept track
    // of only the new ones.
    if (gear_) {
        eng::logf("settings panel already built");
        return;
    }
    // The touch arguments below must match the starting values of gearTouches_ (true) and
    // buttonTouches_ (false), because applyTouches does not run here.
    const float s = sbar();
    gear_ = makeButton(
        "Setting_setting.png", 100, 520, 100, s * static_cast<float>(Iphone_Scale), true,
        [this](eng::MenuItem* i) { fun_SettingAction(i); }, gearMenu_);
    menu_ = makeButton(
        "Setting_menu.png", 100, 400, 99, 0, false, [this](eng::MenuItem* i) { fun_MenuAction(i); },
        menuMenu_);
    sound_ = makeButton(
        kSoundOn, 100, 280, 99, 0, false, [this](eng::MenuItem* i) { fun_SoundAction(i); },
        soundMenu_);
}

void SettingsPanel::setSoundPicture(bool on) {
    if (!sound_) return;
    // The normal and pressed pictures are the same; swap every picture the button
    // holds so it shows the new one whichever state it is in.
    const char* name = on ? kSoundOn : kSoundOff;
    for (const auto& child : sound_->children())
        if (auto* sprite = dynamic_cast<eng::Sprite*>(child.get())) sprite->setPicture(name);
    if (auto* shown = sound_->currentImage()) shown->setPicture(name);
}

// The volumes come from the free function of the same name; without the leading :: the call would
// find this method again and never end.
void SettingsPanel::applySoundSwitch() {
    setSoundPicture(status_sound != 0);
    ::applySoundSwitch();
}

void SettingsPanel::fun_SettingAction(eng::MenuItem*) {
    if (!gear_) return;
    if (config_.blocked && config_.blocked()) return;
    eng::audio().playEffect(kClick);
    stopBoth(gear_.get(), gearMenu_.get());
    stopBoth(menu_.get(), menuMenu_.get());
    stopBoth(sound_.get(), soundMenu_.get());
    gear_->runAction(eng::sequence(eng::delay(0), pop()));
    // Only 0 counts as closed, so a scene that clears the flag makes the next press open the
    // panel.
    if (open_ == 0) {
        open_ = 1;
        if (auto mini = miniGame_.lock()) mini->setEnabled(false);
        sound_->runAction(foldOut(0.1f));
        menu_->runAction(foldOut(0.2f));
        if (!config_.gearStaysEnabled) {
            gearTouches_ = false;
            applyTouches();
        }
        // Gives the gear its touches back after 1 s, once the fold-out is over. When the gear
        // stays enabled this changes nothing.
        scene_->scheduleOnce(
            kSettingOn, [this](float) { fun_SettingOn(); }, 1.0f);
        scene_->unschedule(kTouchOn);
        scene_->scheduleOnce(
            kTouchOn, [this](float) { fun_settingTouchOn(); }, 1.0f);
    } else {
        if (auto mini = miniGame_.lock()) mini->setEnabled(true);
        open_ = 0;
        sound_->runAction(foldIn(0.3f));
        menu_->runAction(foldIn(0.2f));
        // With a gear that stays enabled, a press 0.5 s after opening closes the panel while this
        // timer is pending; left alone, it would turn touches on for the folded buttons.
        scene_->unschedule(kTouchOn);
        scene_->unschedule(kTouchOff);
        fun_settingTouchOff();
    }
}

void SettingsPanel::fun_SettingOn() {
    gearTouches_ = true;
    applyTouches();
}

void SettingsPanel::fun_settingTouchOn() {
    buttonTouches_ = true;
    applyTouches();
}

void SettingsPanel::fun_settingTouchOff() {
    buttonTouches_ = false;
    applyTouches();
}

void SettingsPanel::setCovered(bool covered) {
    covered_ = covered;
    applyTouches();
}

// Example: the panel is covered 0.5 s after opening and the timer fires at 1 s. buttonTouches_
// becomes true but the containers stay disabled, and setCovered(false) then enables them without
// another timer.
void SettingsPanel::applyTouches() {
    if (gearMenu_) gearMenu_->setEnabled(gearTouches_ && !covered_);
    if (menuMenu_) menuMenu_->setEnabled(buttonTouches_ && !covered_);
    if (soundMenu_) soundMenu_->setEnabled(buttonTouches_ && !covered_);
}

void SettingsPanel::fun_SoundAction(eng::MenuItem*) {
    if (!sound_) return;
    if (config_.blocked && config_.blocked()) return;
    stopBoth(sound_.get(), soundMenu_.get());
    sound_->runAction(pop());
    auto& audio = eng::audio();
    if (status_sound == 1) {
        setSoundPicture(false);
        audio.setMusicVolume(0);
        audio.setEffectsVolume(0);
        app::rememberSoundSwitch(0);
    } else if (status_sound == 0) {
        setSoundPicture(true);
        // Sound off silences the music too, so switching on always gives its volume back.
        if (config_.soundResumesMusic) audio.resumeMusic();
        // The effects volume is raised before the click, which would otherwise play at volume 0.
        // Switching off plays no click.
        audio.setMusicVolume(0.2f);
        audio.setEffectsVolume(1.0f);
        audio.playEffect(kClick);
        app::rememberSoundSwitch(1);
    }
}

void SettingsPanel::fun_MenuAction(eng::MenuItem*) {
    if (!menu_) return;
    if (config_.blocked && config_.blocked()) return;
    eng::audio().playEffect(kClick);
    stopBoth(menu_.get(), menuMenu_.get());
    menu_->runAction(pop());
    navigate_ = 1;
    // The 0.6 s wait lets the 0.4 s pop finish before the fade begins.
    scene_->scheduleOnce(
        kNavigate, [this](float) { fun_Navigate(); }, 0.6f);
}

void SettingsPanel::fun_Navigate() {
    if (navigate_ == 1) app::changeScreen(config_.leaveTo, eng::Transition::fade(1.0f));
}

void applySoundSwitch() {
    auto& audio = eng::audio();
    if (status_sound == 0) {
        audio.setMusicVolume(0);
        audio.setEffectsVolume(0);
    } else {
        audio.setMusicVolume(0.2f);
        audio.setEffectsVolume(1.0f);
    }
}

void playAreaBackKey(PopupRef& slot, const std::string& leaveTo) {
    // Must come before replayLoops, or the loops started again there would be silenced at once.
    eng::audio().stopAllEffects();
    if (var_lang_open == 10) {
        closeLanguagePopupOnBack(slot);
        var_lang_open = 0;
        // The screen stays: what it shows running (a tap drawn open) sounds again.
        app::replayLoops();
        return;
    }
    app::changeScreen(leaveTo);
}
