#pragma once
// The letter dot table: for each capital letter, 1 (A) to 26 (Z), the 32 invisible dots
// the alphabet game lays along the letter's strokes. A letter is traced once the finger
// has passed over all of them, in any order.
//
// Points are design-space points in the alphabet layer's own coordinates, where the
// 368 x 520 letter picture stands centred at (289, 300); all lie within x 145..428 and
// y 88..532.
//
// A, I and O are fixed (LetterDots.cpp). The other 23 letters are sampled from the stroke
// file the letter pictures are drawn from (assets/letters/strokes.txt) and compiled in from
// LetterDotsSampled.cpp, a file written by tools/letterdots (the sampling rule is there).
// After editing the strokes, regenerate it with
//     cmake --build --preset asan --target letter_dots
// (any preset); the test LetterDotsTable.MatchesStrokeFile fails while it is stale.

#include "engine/Geometry.h"

#include <array>
#include <vector>

constexpr int kLetterCount = 26;
constexpr int kLetterDots = 32;

using LetterDotRow = std::array<eng::Vec2, kLetterDots>;

// The row of `letter` (1..26); null, with a log line, for any other number.
const LetterDotRow* letterDots(int letter);
// Dot `dot` (0..31) of `letter` (1..26); out of range: a log line and the off-screen
// design point (1000000, 1000000).
eng::Vec2 letterDot(int letter, int dot);
// True for the letters whose dots are fixed rather than sampled from the strokes (A, I, O).
constexpr bool isFixedLetter(int letter) {
    return letter == 1 || letter == 9 || letter == 15;
}

// The sampled rows, indexed by letter 1..26 (index 0 and the fixed letters are unused and
// all zero). Defined in the generated LetterDotsSampled.cpp.
extern const std::array<LetterDotRow, kLetterCount + 1> kSampledLetterDots;

// A letter's (1..26) strokes as polylines of design points, in drawing order, as the stroke
// file draws them (arcs flattened); empty, with a log line, for any other number.
std::vector<std::vector<eng::Vec2>> letterStrokes(int letter);

// The flattened strokes of every letter, in the generated LetterDotsSampled.cpp: stroke
// number n of the table is kLetterStrokePoints[first .. first + count) of its span.
struct LetterStrokeSpan {
    int letter = 0;
    int first = 0;
    int count = 0;
};
extern const eng::Vec2 kLetterStrokePoints[];
extern const LetterStrokeSpan kLetterStrokeSpans[];
extern const int kLetterStrokeSpanCount;
