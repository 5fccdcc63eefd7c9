#pragma once
// The generated part of the letter dot table (minigames/LetterDotsSampled.cpp): the dots
// of every letter but the fixed ones, sampled from the stroke file the letter pictures
// are drawn from. The `letter_dots` build target writes the file; the dot table's test
// checks that it is current.
//
// Sampling: 32 points spread evenly by arc length over the letter's strokes; C is sampled
// with 31 points and repeats its last one, so that its dots 30 and 31 share a point. The file
// also holds every letter's strokes, flattened, by which the game judges a trace.

#include "tools/assetgen/LetterStrokes.h"

#include <string>
#include <vector>

namespace letterdots {

// The dots `letter` (1..26) gets from its strokes.
std::vector<assetgen::StrokePoint> sampleLetter(const assetgen::LetterStrokes& s, int letter);
// The whole text of minigames/LetterDotsSampled.cpp for these strokes.
std::string tableSource(const assetgen::LetterStrokes& s);

} // namespace letterdots
