#pragma once
// Looping sound effects that belong to a screen (the brushing loop, the running water).
//
// A loop belongs to the node that starts it, normally the screen's layer. It ends when
// that screen's leaving starts, that is when a change of screen is asked for
// (app::changeScreen), not when a fade has carried the screen off; and when every effect
// is stopped on a screen that stays (the back key that only closes the language popup),
// app::replayLoops starts the screen's loops again, so what a screen shows running
// (a tap drawn open) still sounds.
//
// The id a loop is known by stays the same when it is replayed; stop it with stopLoop.

#include "engine/Node.h"

#include <string>

namespace app {

// Starts `file` looping for `owner`; returns the loop's id (positive).
unsigned playLoop(const eng::Node& owner, const std::string& file);
// Stops the loop `id` if it still plays, and sets `id` to 0. 0 or a loop already
// ended (its screen left) does nothing.
void stopLoop(unsigned& id);
// Stops the loops of every screen on stage (changeScreen calls it before the change).
void stopStageLoops();
// After the audio's stopAllEffects: the loops of the screens on stage play again.
void replayLoops();

} // namespace app
