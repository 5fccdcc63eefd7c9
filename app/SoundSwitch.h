#pragma once
// The sound switch kept across launches: status_sound is saved in the store under
// kSoundSwitchKey whenever a switch changes it, and read back at start-up. A store written
// before the key existed has none, and that reads as sound on.

namespace app {

inline constexpr const char* kSoundSwitchKey = "IsSoundOn";

// Sets status_sound from the store (on when the key is absent).
void loadSoundSwitch();
// Sets status_sound to `on` (1 or 0) and saves it at once.
void rememberSoundSwitch(int on);

} // namespace app
