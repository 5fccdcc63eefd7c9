/*
 * Keeps status_sound and its stored flag in step; only a value of 1 saves as on.
 */
#include "app/SoundSwitch.h"

#include "app/Globals.h"
#include "engine/Engine.h"

namespace app {

void loadSoundSwitch() {
    status_sound = eng::store().getBool(kSoundSwitchKey, true) ? 1 : 0;
}

void rememberSoundSwitch(int on) {
    status_sound = on;
    eng::store().setBool(kSoundSwitchKey, on == 1);
    eng::store().flush();
}

} // namespace app
