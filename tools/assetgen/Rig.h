#pragma once
// Whole-character drawing for pictures that show a character outside the rig.

#include "tools/assetgen/Paint.h"

namespace assetgen {

// Draws character `ch` (1..4) facing the child, in design-space coordinates (y up), body and
// face parts at their home positions, with the given eyelid and lips frames.
void drawCharacter(cairo_t* cr, int ch, int lidFrame, int lipsFrame);
// The character's signature colour.
Rgb characterColor(int ch);

} // namespace assetgen
