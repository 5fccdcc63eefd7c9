#pragma once
// The runner's `shot FILE` command needs a renderer; the headless runner has none. A
// backend that can draw sets this hook; it writes the current frame to the file and
// returns false (after logging why) if it could not.

#include "engine/Engine.h"

#include <functional>
#include <string>

using ScreenshotHook = std::function<bool(eng::Engine&, const std::string& file)>;

// The registered hook (empty: screenshots are not available).
inline ScreenshotHook& screenshotHook() {
    static ScreenshotHook hook;
    return hook;
}
