#pragma once
// Plays the game through every screen that exists, with real touches into the engine on
// the virtual clock, writing a screenshot per step (software renderer, no display) and
// ending with a contact sheet of them all.

#include "engine/Engine.h"

#include <string>
#include <vector>

namespace desktop {

struct AutoplayReport {
    std::vector<std::string> shots;   // PNG files written, in order
    std::vector<std::string> screens; // screens seen, in order of arrival
    std::vector<std::string> skipped; // steps skipped (screen not built, target not found)
    std::string contactSheet;         // "" if it could not be written
};

// Drives `engine`, already started with app::nativeInit, through the screens. Files go to
// `dir` (created if needed). Progress lines go to the engine's log.
AutoplayReport autoplay(eng::Engine& engine, const std::string& dir);

// A grid of thumbnails of `pngs` (in order, `columns` per row, each `thumbWidth` pixels
// wide) written to `out`. False (logged) if nothing could be read or written.
bool writeContactSheet(const std::vector<std::string>& pngs, const std::string& out,
                       int columns = 4, int thumbWidth = 320);

// Visits every registered screen in turn, a few frames each (for benchmarks and smoke
// tests); returns how many were visited.
int visitAllScreens(eng::Engine& engine, double secondsEach = 1.0);

} // namespace desktop
