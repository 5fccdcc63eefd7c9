/*
 * Defines the process-wide variables and restores their starting values. The initialisers and
 * resetGlobals spell out the same numbers separately, so a new default must go in both.
 */
#include "app/Globals.h"

int SelectedCharacter = 1;
int LanguageID = 10;
int status_sound = 1;
int Alphabet_Counter = 1;
int View = 0;
int var_lang_open = 0;
PopupRef langauge;
PopupRef langauge1;
PopupRef langauge2;
PopupRef langauge3;
PopupRef langauge4;
PopupRef langauge5;
PopupRef langauge6;
std::atomic<float> ScalePixels{100.0f};
std::atomic<bool> IsScaleWithAnimation{false};
const int Iphone_Scale = 1;

namespace app {

void resetGlobals() {
    SelectedCharacter = 1;
    LanguageID = 10;
    status_sound = 1;
    Alphabet_Counter = 1;
    View = 0;
    var_lang_open = 0;
    for (PopupRef* slot :
         {&langauge, &langauge1, &langauge2, &langauge3, &langauge4, &langauge5, &langauge6})
        slot->reset();
    // 100 makes requestedViewScale return 1.0, the full height.
    ScalePixels.store(100.0f);
    IsScaleWithAnimation.store(false);
}

} // namespace app
