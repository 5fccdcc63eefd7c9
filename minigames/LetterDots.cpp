/*
 * Gives the alphabet game its point data for a letter, as dots and as strokes. Three rows of dots
 * are written out here and the rest come from the sampled table, so letterDots chooses the source
 * and letterDot takes one point from its row. letterStrokes goes another way: it cuts polylines
 * out of one flat point array by a table of spans. The letter number is checked before it reaches
 * a table, and a bad one ends in a log line and an empty kind of answer.
 */
#include "minigames/LetterDots.h"

#include "engine/Engine.h"

namespace {

// Design point of the pictures parked out of sight.
constexpr eng::Vec2 kOffScreen{1000000, 1000000};

// A: up the left stroke (0..11), down the right one (12..25), across the bar (26..31).
// I: down the stem (0..21), then a sparser second pass (22..31); 13 and 14 share a point.
// O: anticlockwise from the top; 22, 23 and 24 share a point.
constexpr LetterDotRow kA{{
    {190.50032f, 107.409752f},  {179.637741f, 135.376816f}, {169.585815f, 167.316025f},
    {166.505386f, 203.227356f}, {168.613052f, 242.138062f}, {179.475616f, 277.07663f},
    {186.447113f, 308.04306f},  {201.525009f, 342.008881f}, {216.440781f, 371.921478f},
    {236.382523f, 399.88855f},  {256.324249f, 427.855591f}, {282.426849f, 449.823944f},
    {318.257111f, 454.768829f}, {336.253326f, 430.85498f},  {354.249512f, 402.887909f},
    {358.302734f, 405.887268f}, {373.218506f, 373.948059f}, {384.243195f, 354.006348f},
    {393.160217f, 321.986053f}, {398.186188f, 296.045593f}, {400.131714f, 263.133636f},
    {403.212158f, 234.193787f}, {404.184937f, 201.20076f},  {402.23938f, 171.288162f},
    {394.295135f, 139.348953f}, {385.215973f, 110.409119f}, {209.469284f, 254.135529f},
    {250.487656f, 254.135529f}, {284.372375f, 257.134888f}, {319.392029f, 260.134277f},
    {354.249512f, 260.134277f}, {382.297668f, 262.160858f},
}};

// A row must list all 32 points: a shorter list still compiles and leaves the remaining dots at
// their default value. Dots that share a point are marked in the same move, since their distance
// to the finger is equal.
constexpr LetterDotRow kI{{
    {280.319183f, 531.698547f}, {277.400879f, 520.673828f}, {278.373657f, 505.677002f},
    {274.320465f, 482.735901f}, {274.320465f, 459.7948f},   {264.430664f, 433.85434f},
    {262.322998f, 414.885376f}, {259.404694f, 387.891083f}, {262.322998f, 369.975922f},
    {257.459137f, 342.008881f}, {257.459137f, 321.013306f}, {263.457886f, 298.072205f},
    {259.404694f, 272.131714f}, {263.457886f, 249.190628f}, {263.457886f, 249.190628f},
    {263.457886f, 226.168457f}, {261.51236f, 200.227997f},  {267.348969f, 176.314117f},
    {264.430664f, 152.319183f}, {274.482574f, 140.321716f}, {278.373657f, 119.407219f},
    {277.400879f, 88.440788f},  {280.481323f, 92.412918f},  {275.455353f, 119.407219f},
    {265.403412f, 435.799866f}, {257.459137f, 391.944275f}, {263.457886f, 339.009491f},
    {259.404694f, 274.077271f}, {266.37619f, 238.165924f},  {269.456604f, 195.283096f},
    {267.511078f, 162.290054f}, {274.482574f, 137.322357f},
}};

constexpr LetterDotRow kO{{
    {279.346436f, 446.824585f}, {256.324249f, 433.85434f},  {232.491455f, 415.858124f},
    {220.493988f, 393.889801f}, {207.523743f, 371.921478f}, {198.44458f, 349.953125f},
    {191.473083f, 326.039276f}, {181.583282f, 302.044342f}, {181.583282f, 278.130463f},
    {183.528809f, 248.136795f}, {188.554779f, 222.19632f},  {199.579483f, 201.20076f},
    {215.468018f, 177.286896f}, {242.543381f, 164.31665f},  {266.37619f, 147.293228f},
    {295.397095f, 152.319183f}, {326.363525f, 158.317917f}, {348.250793f, 168.288788f},
    {369.327423f, 193.256485f}, {382.297668f, 217.170364f}, {386.188721f, 246.191254f},
    {381.16275f, 268.159607f},  {384.243195f, 296.045593f}, {384.243195f, 296.045593f},
    {384.243195f, 296.045593f}, {380.190002f, 313.069031f}, {373.218506f, 340.955048f},
    {367.219757f, 365.922729f}, {352.303986f, 385.945526f}, {338.198853f, 409.859406f},
    {322.310333f, 428.828369f}, {304.314117f, 442.852448f},
}};
} // namespace

const LetterDotRow* letterDots(int letter) {
    // Zero has to be refused here, because slot 0 exists in the sampled table and would pass for a
    // real row.
    if (letter < 1 || letter > kLetterCount) {
        eng::logf("Letter dots: no letter %d (1..26)", letter);
        return nullptr;
    }
    switch (letter) {
    case 1:
        return &kA;
    case 9:
        return &kI;
    case 15:
        return &kO;
    default:
        // The letter is the index as it stands, since the table has 27 slots: 26 (Z) is the last.
        // The cases above must agree with isFixedLetter, as the table's own rows for those letters
        // are unused.
        return &kSampledLetterDots[static_cast<size_t>(letter)];
    }
}

eng::Vec2 letterDot(int letter, int dot) {
    const LetterDotRow* row = letterDots(letter);
    // letterDots has already logged the bad letter.
    if (!row) return kOffScreen;
    if (dot < 0 || dot >= kLetterDots) {
        eng::logf("Letter dots: no dot %d (0..31) on letter %d", dot, letter);
        return kOffScreen;
    }
    return (*row)[static_cast<size_t>(dot)];
}

std::vector<std::vector<eng::Vec2>> letterStrokes(int letter) {
    std::vector<std::vector<eng::Vec2>> out;
    if (letter < 1 || letter > kLetterCount) {
        eng::logf("Letter strokes: no letter %d (1..26)", letter);
        return out;
    }
    // The whole table is scanned, so a letter's spans need not be adjacent; their order in the
    // table becomes the stroke order.
    for (int n = 0; n < kLetterStrokeSpanCount; ++n) {
        const LetterStrokeSpan& span = kLetterStrokeSpans[n];
        if (span.letter != letter) continue;
        // Copies the half-open range: first 10 and count 4 give points 10 to 13.
        out.emplace_back(kLetterStrokePoints + span.first,
                         kLetterStrokePoints + span.first + span.count);
    }
    // A valid letter without spans also comes back empty, but unlogged; a LetterTrace built from
    // that is never done.
    return out;
}
