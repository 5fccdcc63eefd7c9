#pragma once
// The language popup: a layer added over the screen that opened it, at z-order 1000.

#include "app/Globals.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

#include <memory>

class LanguageSelection : public eng::Layer {
  public:
    // The layer factory (builds the popup; sends its analytics hit).
    static std::shared_ptr<LanguageSelection> create();
    bool init() override;
    void Button_TouchMethod(eng::MenuItem* item);
    void Replace_Scene();
    void onTouchesBegan(const std::vector<eng::Touch>& t) override;
    void onTouchesMoved(const std::vector<eng::Touch>& t) override;
    void onTouchesEnded(const std::vector<eng::Touch>& t) override;
    void onExit() override;
    const char* typeName() const override { return "LanguageSelection"; }

  private:
    eng::Vec2 touchPoint_;
};

// Opens the popup over `screen`: var_lang_open = 10, the popup stored in `slot`, added
// at z-order 1000. Every screen with a language button uses this.
std::shared_ptr<LanguageSelection> openLanguagePopup(eng::Layer& screen, PopupRef& slot);
// The language button ("Main_multi.png") at full-screen scale at the design point `place`,
// added to `screen` at z-order `z`.
eng::SpritePtr addLanguageButton(eng::Layer& screen, eng::Vec2 place, int z);
// The language button's press, the same on every screen that has one: "buttons.ogg", the
// button squashes, hops back to its place `home` (a design point) 25 design units high and
// settles at `endScale` times the mean design scale; then the popup opens over `screen`.
std::shared_ptr<LanguageSelection> pressLanguageButton(eng::Layer& screen, eng::Node& button,
                                                       eng::Vec2 home, PopupRef& slot,
                                                       float endScale = 1.0f);
// The back key's popup rule: if a popup is open, removes the one in `slot` from its
// screen, sets var_lang_open = 0 and returns true (the back key does nothing else).
bool closeLanguagePopupOnBack(PopupRef& slot);
