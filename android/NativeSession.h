#pragma once
// The game as a phone's host drives it: one engine for the life of the process, created by
// the first native initialisation, stepped a frame at a time, fed touches in view pixels,
// the back key, pause and resume. The JNI entry points are thin wrappers over these.

#include "engine/Engine.h"

#include <memory>

namespace native_session {

// Host-call backend used when the engine is created (the JNI one on a phone; tests may
// pass a recording one). Must be set before the first init; null keeps the default.
void setHostCallsFactory(std::function<std::unique_ptr<eng::HostCalls>()> factory);

// The renderer's native initialisation with the surface size in pixels.
void init(int width, int height);
// One frame of the director's frame interval.
void step();
void touchBegin(int id, float x, float y);
void touchMove(int id, float x, float y);
void touchEnd(int id, float x, float y);
// The system took the touch away (a gesture of its own, a dialog): it ends without effect.
void touchCancel(int id, float x, float y);
void keyBack();
void pause();
void resume();
// The engine, or null before the first init.
eng::Engine* engine();
// Tears the process-wide game down (tests only; a phone never does this).
void shutdown();

} // namespace native_session
