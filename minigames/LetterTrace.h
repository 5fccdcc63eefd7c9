#pragma once
// Judges a child's trace of one letter the way a teacher would: stroke by stroke, along
// the letter's shape, not by where the ink happens to pass.
//
// The rule, in design points (the letter picture's space, 1024 x 768 layout). The
// figures were tuned on the table of honest traces, scribbles, swipes and taps in
// tests/minigames/TracingTest.cpp; the margins are given with each.
// - Lines: each stroke of the stroke file is laid out as path points every kPathStep (8)
//   points and cut at its corners (a turn sharper than kCorner, 50 degrees, measured over
//   24 points either side, so a hook of the drawn stroke is no corner) into lines, each
//   judged on its own: L is its stem and its foot, E its four bars. A swipe down L's stem
//   is then one line of two, not two thirds of one stroke.
// - Following: a finger follows a line while it stays within reach of it and its place
//   along the line (its projection) moves on no further than the finger went, times
//   kStretch (1.6: the inside of a curve, 35 points in, runs 1.5 times slower than the
//   line) plus kSlack (16), both since the last sample and since it came near. So it runs
//   along the line, in either direction, as fast as it likes (a move is cut into samples
//   8 points apart, so a finger 60 points a sample skips nothing); a finger that crosses a
//   line, or leaps between two far parts of it (across O, across U's arms), follows only
//   the bit it crossed. The path points passed, half a step either side, are followed.
// - Reach: full up to kReach (40 points, a small child's fingertip and its wobble beside
//   the line), then falling off linearly to nothing at kReachEnd (75): a path point
//   followed at distance d counts with the weight w(d). Together with the share below, a
//   letter traced 45 points off still completes, 50 most of the time, 60 rarely: across
//   the 26 letters, a finger held d points down-right of every stroke completes 26 up to
//   45, then 17 (50), 11 (55), 4 (60), 1 (65), 0 (70), where the rule that counted dots
//   went from 26 at 40 to 0 at 45.
// - A line counts once its followed weight is at least kStrokeShare (0.86) of its path
//   points, leaving its ends free (kFreeEnd, 20 points each, on lines longer than 80): a
//   start a little inside the end and a cut corner lose nothing. The honest traces of the
//   table follow every line by 0.93 or more; the most line-like scribble (three passes up
//   and down over N, an italic N) reaches 0.84 on its worst line.
// - Stray ink: ink far from every line counts against the piece of trace (one touch, from
//   down to up) that made it: each bit of the way adds a share of its length that grows
//   from 0 at kStrayFrom (50) to 1 at kStrayTo (90 points from the nearest line). A
//   piece's follows count while its stray ink stays within kStrayShare (2 %) of its way
//   plus kStraySlack (30 points, a finger landing or lifting off the line). An honest
//   trace, even 45 points beside the line, has none; a scribble's turns and its passes
//   between the strokes, and a swipe running on past a letter's ends, spend it fast.
// - Pieces: a line may be traced in several pieces (lifted and resumed); each clean piece
//   adds what it followed. The letter is done when every line counts, in any order.
//
// Touches are kept apart by id, so a resting palm or second finger neither breaks nor
// feeds the tracing finger's piece.

#include "engine/Geometry.h"

#include <map>
#include <optional>
#include <vector>

class LetterTrace {
  public:
    static constexpr float kPathStep = 8;
    static constexpr float kReach = 40;
    static constexpr float kReachEnd = 75;
    static constexpr float kStretch = 1.6f;
    static constexpr float kSlack = 2 * kPathStep;
    static constexpr float kStrokeShare = 0.86f;
    static constexpr float kFreeEnd = 20;
    static constexpr float kCorner = 50;
    static constexpr float kStrayShare = 0.02f;
    static constexpr float kStraySlack = 30;
    static constexpr float kStrayFrom = 50;
    static constexpr float kStrayTo = 90;
    // Share (0..1) of a bit of way at distance `d` from every stroke that is stray ink.
    static float strayWeight(float d);

    // `strokes`: the letter's strokes as polylines of design points, in their drawing order.
    // Bad points cost nothing: a move to a point that is not finite is ignored.
    explicit LetterTrace(const std::vector<std::vector<eng::Vec2>>& strokes);

    // A touch `id` lands at design point `p` / moves on to `p` / lifts.
    void down(int id, eng::Vec2 p);
    void move(int id, eng::Vec2 p);
    void up(int id);

    // The lines judged (the strokes cut at their corners), in drawing order.
    int strokeCount() const { return static_cast<int>(strokes_.size()); }
    // Share (0..1) of line `s` followed so far by clean pieces, its free ends left out.
    float followed(int s) const;
    bool counts(int s) const { return followed(s) >= kStrokeShare; }
    // Every line counts.
    bool done() const;
    // The first line, in drawing order, that does not count yet; none once done.
    std::optional<int> nextStroke() const;
    // The path points of line `s`, from its start.
    const std::vector<eng::Vec2>& path(int s) const {
        return strokes_[static_cast<size_t>(s)].points;
    }
    // Way and stray ink so far of touch `id`'s piece (zeros when it is not down).
    struct Ink {
        float way = 0, stray = 0;
    };
    Ink ink(int id) const;
    // Weight of a path point followed at distance `d` from the finger.
    static float weight(float d);

  private:
    struct Stroke {
        std::vector<eng::Vec2> points; // every kPathStep along the stroke
        std::vector<float> arcs;       // per point: way along the stroke from its start
        std::vector<float> best;       // per point: weight followed by clean pieces
    };
    // One touch's trace.
    struct Piece {
        eng::Vec2 at;
        float way = 0, stray = 0;
        std::vector<std::vector<float>> marks;    // per stroke, per point: weight this piece
        std::vector<std::optional<float>> cursor; // per stroke: place (point index) last near
        std::vector<float> anchor;                // per stroke: place where the finger came near
        std::vector<float> wayAtAnchor;           // and the piece's way then
        std::vector<float> weightAtCursor;        // and the finger's weight there
    };
    // The finger at `p` after `step` more points of way.
    void sample(Piece& piece, eng::Vec2 p, float step);
    bool clean(const Piece& piece) const;
    void commit(const Piece& piece);

    std::vector<Stroke> strokes_;
    std::map<int, Piece> pieces_;
};
