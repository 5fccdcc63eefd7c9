#pragma once
// The language button that the front screens and the play areas share: its build, its
// press (which opens the language popup over the screen) and the back key's popup rule.
//
// The popup itself is a screens/ piece; it registers its layer factory with the screen
// flow under the name app::kLanguagePopup, so nothing reaches it by including it. The
// screen owns the popup (a child at z-order 1000); the screen's popup global (`slot`,
// langauge .. langauge6) holds it weakly.

#include "app/Globals.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

// The language button ("Main_multi.png") at full-screen scale at the design point `place`,
// added to `screen` at z-order `z`.
eng::SpritePtr addLanguageButton(eng::Layer& screen, eng::Vec2 place, int z);
// The button's press, the same on every screen that has one: "buttons.ogg", the button
// squashes, hops back to its place `home` (a design point) 25 design units high and
// settles at `endScale` times the mean design scale; then the popup opens over `screen`.
eng::LayerPtr pressLanguageButton(eng::Layer& screen, eng::Node& button, eng::Vec2 home,
                                  PopupRef& slot, float endScale = 1.0f);
// Opens the popup over `screen`: var_lang_open = 10, the popup stored in `slot`, added at
// z-order 1000. Null (one log line, var_lang_open back to 0) if it could not be built.
eng::LayerPtr openLanguagePopup(eng::Layer& screen, PopupRef& slot);
// The back key's popup rule: if a popup is open, removes the one in `slot` from its
// screen, sets var_lang_open = 0 and returns true (the back key does nothing else).
bool closeLanguagePopupOnBack(PopupRef& slot);
// Called by the popup when it leaves the stage. If it is the open one (its screen was
// replaced under it), the open state ends, so the next screen's back key and touches do
// not think a popup is still there.
void languagePopupLeft(const eng::Layer& popup);
