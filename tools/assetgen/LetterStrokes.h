#pragma once
// Reader and sampler of the letter stroke file (assets/letters/strokes.txt).
//
// Each non-comment line is one stroke of one capital letter, in design-space points
// (the letter picture stands centred at (289, 300), y up):
//   <Letter> line x1 y1 x2 y2 ...           a polyline of two or more points
//   <Letter> arc cx cy rx ry a0 a1          an elliptic arc from angle a0 to a1 (degrees,
//                                           anticlockwise; a1 < a0 runs clockwise)
// The strokes of a letter are kept in file order. Arcs are flattened into short segments.

#include <array>
#include <string>
#include <vector>

namespace assetgen {

struct StrokePoint {
    double x = 0, y = 0;
};

// One stroke as a polyline.
using Stroke = std::vector<StrokePoint>;

class LetterStrokes {
  public:
    // Parses the file's text. Lines that cannot be read are reported in `errors` (one
    // message each, with the line number) and skipped.
    static LetterStrokes parse(const std::string& text, std::vector<std::string>* errors = nullptr);
    // Reads and parses a file; an unreadable file gives an empty set and an error.
    static LetterStrokes load(const std::string& path, std::vector<std::string>* errors = nullptr);

    // Strokes of a letter, 1 (A) to 26 (Z); empty when the letter has none.
    const std::vector<Stroke>& strokes(int letter) const;
    // Total length of a letter's strokes, in design points.
    double length(int letter) const;
    // `n` points spread evenly along the strokes by arc length: each stroke (in file order)
    // gets a share of the points in proportion to its length, each point in the middle of its
    // part of the stroke.
    std::vector<StrokePoint> sample(int letter, int n) const;
    // Distance from a point to the nearest stroke of the letter (infinity if none).
    double distanceTo(int letter, StrokePoint p) const;

  private:
    std::array<std::vector<Stroke>, 27> letters_;
};

} // namespace assetgen
