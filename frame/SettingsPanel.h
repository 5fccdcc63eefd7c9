#pragma once
// The small settings panel in the play areas' left margin: a gear button that folds out
// a sound switch and a menu button (back to the character selection). Also the play
// areas' sound-switch step and back key.
//
// The scene layer owns its panel (a std::unique_ptr member, made in init()); the
// buttons' containers are children of that layer and the panel's timers are scheduled
// on it, keyed by the operation they call ("fun_SettingOn", "fun_settingTouchOn",
// "fun_settingTouchOff", "fun_Navigate"), so all of it ends with the scene.
//
// Typical use in a play area's init() (the config is the scene's own, filled in its file):
//     PanelConfig pc;
//     pc.leaveTo = "Some_Screen";
//     panel_ = std::make_unique<SettingsPanel>(*this, std::move(pc));
//     panel_->fun_setSettings();
//     ...
//     panel_->applySoundSwitch();
// and in keyBackClicked(): playAreaBackKey(langauge3, "Some_Screen");

#include "app/Globals.h"
#include "engine/Menu.h"

#include <functional>
#include <memory>
#include <string>

// What differs between the scenes that carry the panel.
struct PanelConfig {
    // True while the panel's buttons must do nothing (something of the scene lies over
    // them). Unset: never.
    std::function<bool()> blocked;
    // The gear stays enabled while the panel opens (so a second press closes it at once).
    bool gearStaysEnabled = false;
    // fun_SoundAction: switching on also resumes the music.
    bool soundResumesMusic = false;
    // The screen the menu button leads to.
    std::string leaveTo;
};

class SettingsPanel {
  public:
    static constexpr const char* kSettingOn = "fun_SettingOn";
    static constexpr const char* kTouchOn = "fun_settingTouchOn";
    static constexpr const char* kTouchOff = "fun_settingTouchOff";
    static constexpr const char* kNavigate = "fun_Navigate";

    // Binds the panel to its scene layer; builds nothing yet.
    SettingsPanel(eng::Layer& scene, PanelConfig config);
    ~SettingsPanel();
    SettingsPanel(const SettingsPanel&) = delete;
    SettingsPanel& operator=(const SettingsPanel&) = delete;

    // Builds the gear (520, z 100), menu (400, z 99) and sound (280, z 99) buttons at
    // design x 100, each alone in its container; closed: menu and sound at scale 0, deaf.
    void fun_setSettings();
    // The build-time sound switch: the sound button's picture for status_sound, then
    // the volumes (::applySoundSwitch).
    void applySoundSwitch();

    // Gear pressed: opens or closes the panel (nothing while blocked).
    void fun_SettingAction(eng::MenuItem* = nullptr);
    // Re-enables the gear's container.
    void fun_SettingOn();
    // Touches on / off for the menu and sound buttons' containers.
    void fun_settingTouchOn();
    void fun_settingTouchOff();
    // Sound button pressed: toggles status_sound, its picture and the volumes.
    void fun_SoundAction(eng::MenuItem* = nullptr);
    // Menu button pressed: pop, navigation flag 1, fun_Navigate once after 0.6 s.
    void fun_MenuAction(eng::MenuItem* = nullptr);
    // If the navigation flag is 1: to config.leaveTo through a 1 s fade.
    void fun_Navigate();

    // Something of the scene lies over the panel. While covered, the three containers
    // take no touches, so a swipe over them reaches the book; uncovered, each takes
    // touches again as the panel's own state (and its pending timers) want.
    void setCovered(bool covered);
    bool covered() const { return covered_; }

    // A button of the scene disabled while the panel is open. Held weakly.
    void setMiniGameButton(std::weak_ptr<eng::MenuItem> button) { miniGame_ = std::move(button); }
    // Panel open flag (0 closed, 1 open); a scene may clear it to force an opening.
    int panelOpen() const { return open_; }
    void setPanelOpen(int v) { open_ = v; }
    // Navigation flag (0 at build, 1 once the menu button was pressed).
    int navigation() const { return navigate_; }

    // The buttons and their containers (null before fun_setSettings).
    eng::MenuItemImage* gearButton() const { return gear_.get(); }
    eng::MenuItemImage* menuButton() const { return menu_.get(); }
    eng::MenuItemImage* soundButton() const { return sound_.get(); }
    eng::Menu* gearMenu() const { return gearMenu_.get(); }
    eng::Menu* menuMenu() const { return menuMenu_.get(); }
    eng::Menu* soundMenu() const { return soundMenu_.get(); }

  private:
    void setSoundPicture(bool on);
    void applyTouches();
    eng::MenuItemImagePtr makeButton(const char* picture, float x, float y, int z, float scale,
                                     bool touches, eng::MenuCallback cb, eng::MenuPtr& menu);

    eng::Layer* scene_;
    std::weak_ptr<eng::Node> sceneWeak_;
    PanelConfig config_;
    int open_ = 0;
    int navigate_ = 0;
    bool gearTouches_ = true;    // the gear's container wants touches
    bool buttonTouches_ = false; // the menu and sound containers want touches
    bool covered_ = false;
    eng::MenuItemImagePtr gear_, menu_, sound_;
    eng::MenuPtr gearMenu_, menuMenu_, soundMenu_;
    std::weak_ptr<eng::MenuItem> miniGame_;
};

// The sound-switch step: status_sound 1 sets music 0.2 and effects 1.0; 0 sets both 0.
void applySoundSwitch();

// The play areas' back key: stops all effects; if the language popup is open
// (var_lang_open == 10) it only closes the popup held in `slot`; otherwise it changes at
// once, without a transition, to the screen `leaveTo`.
void playAreaBackKey(PopupRef& slot, const std::string& leaveTo);
