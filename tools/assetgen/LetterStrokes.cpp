/*
 * Turns a text description of capital letters into polylines and answers geometric questions about
 * them. Text goes through parse, which files each stroke under its letter's number, 1 for A to 26
 * for Z, and flattens arcs to points, so the later steps handle nothing but straight segments.
 * Length, dot placement and distance all read the strokes through one range-checked lookup, so a
 * number outside 1 to 26 acts like a letter with no strokes.
 */
#include "tools/assetgen/LetterStrokes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace assetgen {

namespace {

double segLength(const StrokePoint& a, const StrokePoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

double strokeLength(const Stroke& s) {
    double len = 0;
    for (size_t i = 1; i < s.size(); ++i)
        len += segLength(s[i - 1], s[i]);
    return len;
}

Stroke flattenArc(double cx, double cy, double rx, double ry, double a0, double a1) {
    const double sweep = a1 - a0;
    // One step per 4 degrees or finer, with at least 8: a sweep of 360 gives 90 steps and 91
    // points, while a sweep of 20 would give 5 and is raised to 8. The sign of the sweep is kept,
    // so a1 below a0 draws the arc backwards.
    const int steps = std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / 4.0)));
    Stroke s;
    for (int i = 0; i <= steps; ++i) {
        double a = (a0 + sweep * i / steps) * M_PI / 180.0;
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return s;
}

} // namespace

// A faulty line is reported with its number and dropped, and parsing goes on with the next one, so
// the result holds every stroke that could be read. Errors may be null, in which case faults are
// skipped silently.
LetterStrokes LetterStrokes::parse(const std::string& text, std::vector<std::string>* errors) {
    LetterStrokes out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (errors) errors->push_back("strokes line " + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string letter, kind;
        if (!(ls >> letter)) continue;
        if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') {
            fail("not a capital letter: " + letter);
            continue;
        }
        if (!(ls >> kind)) {
            fail("missing stroke kind");
            continue;
        }
        std::vector<double> nums;
        std::string tok;
        bool bad = false;
        while (ls >> tok) {
            char* end = nullptr;
            double v = std::strtod(tok.c_str(), &end);
            // The whole token must be used up, so "1.5x" is refused rather than read as 1.5.
            if (end == tok.c_str() || *end != '\0') {
                bad = true;
                break;
            }
            nums.push_back(v);
        }
        if (bad) {
            fail("not a number: " + tok);
            continue;
        }
        const int index = letter[0] - 'A' + 1;
        if (kind == "line") {
            if (nums.size() < 4 || nums.size() % 2 != 0) {
                fail("a line needs pairs of coordinates, at least two points");
                continue;
            }
            Stroke s;
            for (size_t i = 0; i < nums.size(); i += 2)
                s.push_back({nums[i], nums[i + 1]});
            out.letters_[index].push_back(std::move(s));
        } else if (kind == "arc") {
            if (nums.size() != 6) {
                fail("an arc needs cx cy rx ry a0 a1");
                continue;
            }
            out.letters_[index].push_back(
                flattenArc(nums[0], nums[1], nums[2], nums[3], nums[4], nums[5]));
        } else {
            fail("unknown stroke kind: " + kind);
        }
    }
    return out;
}

// An unreadable file gives an empty set plus one error, so a caller that passes no error list sees
// only letters without strokes.
LetterStrokes LetterStrokes::load(const std::string& path, std::vector<std::string>* errors) {
    std::ifstream f(path);
    if (!f) {
        if (errors) errors->push_back("cannot read " + path);
        return {};
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), errors);
}

const std::vector<Stroke>& LetterStrokes::strokes(int letter) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<Stroke> none;
    if (letter < 1 || letter > 26) return none;
    return letters_[letter];
}

double LetterStrokes::length(int letter) const {
    double len = 0;
    for (const Stroke& s : strokes(letter))
        len += strokeLength(s);
    return len;
}

std::vector<StrokePoint> LetterStrokes::sample(int letter, int n) const {
    std::vector<StrokePoint> out;
    const auto& all = strokes(letter);
    const double total = length(letter);
    if (n <= 0 || total <= 0) return out;
    // Shares per stroke in proportion to its length (largest remainder), so that no stroke
    // end lies further than half a share from a dot.
    std::vector<int> count(all.size());
    std::vector<std::pair<double, size_t>> rest;
    int given = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // With n = 5 and strokes of length 3 and 1, the exact shares are 3.75 and 1.25. Rounding
        // down gives 3 and 1, and the dot left over goes to the first stroke for its larger
        // remainder.
        const double exact = n * strokeLength(all[i]) / total;
        count[i] = static_cast<int>(exact);
        given += count[i];
        rest.emplace_back(exact - count[i], i);
    }
    // Stable, so equal remainders favour the stroke listed first and the result is repeatable.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; given < n; k = (k + 1) % rest.size(), ++given)
        ++count[rest[k].second];
    for (size_t i = 0; i < all.size(); ++i) {
        const Stroke& s = all[i];
        const double len = strokeLength(s);
        double walked = 0;
        size_t seg = 1;
        for (int j = 0; j < count[i]; ++j) {
            // Dots sit in the middle of equal parts: 4 dots on a length of 10 land at 1.25, 3.75,
            // 6.25 and 8.75. Targets only grow, so walked and seg carry over from dot to dot.
            const double target = (j + 0.5) * len / count[i];
            // Stops at the last segment even if rounding leaves the target slightly beyond it.
            while (seg + 1 < s.size() && walked + segLength(s[seg - 1], s[seg]) < target) {
                walked += segLength(s[seg - 1], s[seg]);
                ++seg;
            }
            const double sl = s.size() > 1 ? segLength(s[seg - 1], s[seg]) : 0;
            const double t = sl > 0 ? std::min(1.0, (target - walked) / sl) : 0;
            const StrokePoint& a = s[s.size() > 1 ? seg - 1 : 0];
            const StrokePoint& b = s[s.size() > 1 ? seg : 0];
            out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    return out;
}

double LetterStrokes::distanceTo(int letter, StrokePoint p) const {
    // Stays infinite for a letter without strokes.
    double best = std::numeric_limits<double>::infinity();
    for (const Stroke& s : strokes(letter)) {
        for (size_t i = 0; i < s.size(); ++i) {
            if (i == 0) {
                best = std::min(best, segLength(s[0], p));
                continue;
            }
            const StrokePoint& a = s[i - 1];
            const StrokePoint& b = s[i];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
            // Keeps the nearest point on the segment. From (0,0) to (10,0) with p at (13,4), t is
            // 1.3, cut to 1, and the distance is 5, measured to the end point.
            t = std::fmax(0.0, std::fmin(1.0, t));
            best = std::min(best, std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y));
        }
    }
    return best;
}

} // namespace assetgen
