#pragma once
// The game's process-wide state. Plain variables used on the engine's thread only,
// except ScalePixels / IsScaleWithAnimation, which the host may write from its own thread.

#include "engine/Layer.h"

#include <atomic>
#include <memory>

// A popup held by the screen that opened it. Weak: the popup is owned by its screen, and
// the slot reads empty once the popup is gone, so it can never dangle.
using PopupRef = std::weak_ptr<eng::Layer>;

extern int SelectedCharacter;                  // 1..4, the character being played
extern int LanguageID;                         // 0..10, 10 is English
extern int status_sound;                       // 1 sound on, 0 off
extern int Alphabet_Counter;                   // 1..26, the current letter
extern int View;                               // number of the screen shown (1 main .. 8 alphabet)
extern int var_lang_open;                      // 10 while a language popup is open, else 0
extern PopupRef langauge;                      // popup opened by the main screen
extern PopupRef langauge1;                     // ... character selection
extern PopupRef langauge2;                     // ... kitchen
extern PopupRef langauge3;                     // ... tooth brushing
extern PopupRef langauge4;                     // ... laundry
extern PopupRef langauge5;                     // ... toilet
extern PopupRef langauge6;                     // ... alphabet tracing
extern std::atomic<float> ScalePixels;         // wanted view height in percent
extern std::atomic<bool> IsScaleWithAnimation; // a new view height waits to be applied
extern const int Iphone_Scale;                 // constant factor 1

namespace app {
// Puts every global back to its initial value, as a new process would have them.
void resetGlobals();
} // namespace app
