#include "minigames/LetterTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

using eng::Vec2;

namespace {

// Most samples one move is cut into: a swipe across the whole screen is about 160.
constexpr int kMaxSamples = 512;
// A line of a stroke shorter than this is judged with its neighbour.
constexpr float kShortest = 40;
// Path points on either side of a point over which its turn is measured (24 points).
constexpr size_t kCornerSpan = 3;

// Nearest place on a polyline: distance and arc length from its start.
struct Place {
    float distance = std::numeric_limits<float>::infinity();
    float arc = 0;
};

Place nearest(const std::vector<Vec2>& pts, Vec2 p) {
    Place best;
    if (pts.size() == 1) return {p.distance(pts[0]), 0};
    float walked = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const Vec2 a = pts[i - 1], ab = pts[i] - a;
        const float len = std::hypot(ab.x, ab.y);
        float t = 0;
        if (len > 1e-6f)
            t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / (len * len), 0.0f, 1.0f);
        const float d = p.distance(a + ab * t);
        if (d < best.distance) best = {d, walked + t * len};
        walked += len;
    }
    return best;
}

// Points every `step` along a polyline, from its start, and its end.
std::vector<Vec2> resample(const std::vector<Vec2>& line, float step) {
    std::vector<Vec2> out;
    if (line.empty()) return out;
    out.push_back(line.front());
    float carried = 0; // way since the last point put out
    for (size_t i = 1; i < line.size(); ++i) {
        const Vec2 a = line[i - 1], b = line[i];
        const float len = a.distance(b);
        float at = step - carried;
        while (len > 0 && at <= len) {
            out.push_back(a + (b - a) * (at / len));
            at += step;
        }
        carried = len - (at - step);
    }
    if (out.back().distance(line.back()) > 0.25f * step) out.push_back(line.back());
    return out;
}

} // namespace

float LetterTrace::weight(float d) {
    if (!(d < kReachEnd)) return 0;
    if (d <= kReach) return 1;
    return (kReachEnd - d) / (kReachEnd - kReach);
}

float LetterTrace::strayWeight(float d) {
    if (!(d > kStrayFrom)) return 0;
    if (d >= kStrayTo) return 1;
    return (d - kStrayFrom) / (kStrayTo - kStrayFrom);
}

namespace {

// Path points cut at the stroke's corners into its lines. A corner is where the way over
// the last kCornerSpan points and the way over the next turn by more than `corner` degrees
// (the sharpest point of the turn), so a small hook of the drawn stroke is no corner; a line
// shorter than kShortest stays with its neighbour.
std::vector<std::vector<Vec2>> lines(const std::vector<Vec2>& pts, float corner) {
    const float cosCorner = std::cos(corner * 3.14159265f / 180);
    const size_t k = kCornerSpan;
    std::vector<float> turn(pts.size(), 1.0f); // cosine of the turn at each point
    for (size_t i = k; i + k < pts.size(); ++i) {
        const Vec2 a = pts[i] - pts[i - k], b = pts[i + k] - pts[i];
        const float la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
        if (la > 0 && lb > 0) turn[i] = (a.x * b.x + a.y * b.y) / (la * lb);
    }
    std::vector<std::vector<Vec2>> out(1);
    for (size_t i = 0; i < pts.size(); ++i) {
        out.back().push_back(pts[i]);
        const bool sharpest = turn[i] < cosCorner && (i == 0 || turn[i] <= turn[i - 1]) &&
                              (i + 1 >= pts.size() || turn[i] < turn[i + 1]);
        if (sharpest && i + 1 < pts.size()) out.push_back({pts[i]});
    }
    auto length = [](const std::vector<Vec2>& l) {
        float sum = 0;
        for (size_t i = 1; i < l.size(); ++i)
            sum += l[i - 1].distance(l[i]);
        return sum;
    };
    std::vector<std::vector<Vec2>> merged;
    for (auto& l : out) {
        if (!merged.empty() && (length(l) < kShortest || length(merged.back()) < kShortest))
            merged.back().insert(merged.back().end(), l.begin() + 1, l.end());
        else
            merged.push_back(std::move(l));
    }
    return merged;
}

} // namespace

LetterTrace::LetterTrace(const std::vector<std::vector<Vec2>>& strokes) {
    std::vector<std::vector<Vec2>> parts;
    for (const auto& stroke : strokes)
        for (auto& line : lines(resample(stroke, kPathStep), kCorner))
            if (line.size() >= 2) parts.push_back(std::move(line));
    for (auto& line : parts) {
        Stroke s;
        s.points = std::move(line);
        if (s.points.empty()) continue;
        s.best.assign(s.points.size(), 0.0f);
        float walked = 0;
        for (size_t i = 0; i < s.points.size(); ++i) {
            if (i > 0) walked += s.points[i - 1].distance(s.points[i]);
            s.arcs.push_back(walked);
        }
        strokes_.push_back(std::move(s));
    }
}

void LetterTrace::down(int id, Vec2 p) {
    Piece piece;
    piece.at = p;
    piece.marks.resize(strokes_.size());
    for (size_t s = 0; s < strokes_.size(); ++s)
        piece.marks[s].assign(strokes_[s].points.size(), 0.0f);
    piece.cursor.assign(strokes_.size(), std::nullopt);
    piece.anchor.assign(strokes_.size(), 0.0f);
    piece.wayAtAnchor.assign(strokes_.size(), 0.0f);
    piece.weightAtCursor.assign(strokes_.size(), 0.0f);
    sample(piece, p, 0);
    pieces_[id] = std::move(piece);
}

void LetterTrace::move(int id, Vec2 p) {
    auto it = pieces_.find(id);
    if (it == pieces_.end() || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    Piece& piece = it->second;
    const float len = piece.at.distance(p);
    if (!(len > 0)) return;
    const int n = std::clamp(static_cast<int>(std::ceil(len / kPathStep)), 1, kMaxSamples);
    const Vec2 from = piece.at;
    for (int k = 1; k <= n; ++k)
        sample(piece, from + (p - from) * (static_cast<float>(k) / static_cast<float>(n)),
               len / static_cast<float>(n));
    if (clean(piece)) commit(piece);
}

void LetterTrace::up(int id) {
    pieces_.erase(id);
}

void LetterTrace::sample(Piece& piece, Vec2 p, float step) {
    piece.at = p;
    piece.way += step;
    float nearestStroke = std::numeric_limits<float>::infinity();
    for (size_t s = 0; s < strokes_.size(); ++s) {
        const auto& pts = strokes_[s].points;
        const Place here = nearest(pts, p);
        nearestStroke = std::min(nearestStroke, here.distance);
        std::optional<float>& cursor = piece.cursor[s];
        const float w = weight(here.distance);
        if (w <= 0) {
            cursor.reset(); // out of reach: the next approach starts afresh
            continue;
        }
        if (cursor) {
            const float lo = std::min(*cursor, here.arc), hi = std::max(*cursor, here.arc);
            // Along the stroke, not leaping across it: since the finger came near, its place
            // on the stroke has moved on no further than the finger went (and likewise since
            // the last sample); every path point passed counts.
            const float sinceNear = piece.way - piece.wayAtAnchor[s];
            const bool along =
                hi - lo <= kStretch * step + kSlack &&
                std::fabs(here.arc - piece.anchor[s]) <= kStretch * sinceNear + kSlack;
            if (along) {
                auto& marks = piece.marks[s];
                const auto& arcs = strokes_[s].arcs;
                // Each path point stands for the way half a step on either side of it.
                auto i = static_cast<size_t>(
                    std::lower_bound(arcs.begin(), arcs.end(), lo - kPathStep / 2) - arcs.begin());
                for (; i < arcs.size() && arcs[i] <= hi + kPathStep / 2; ++i)
                    marks[i] = std::max(marks[i], std::min(w, piece.weightAtCursor[s]));
            } else {
                cursor.reset(); // a leap: the way along starts again from here
            }
        }
        if (!cursor) {
            piece.anchor[s] = here.arc;
            piece.wayAtAnchor[s] = piece.way;
        }
        cursor = here.arc;
        piece.weightAtCursor[s] = w;
    }
    piece.stray += step * strayWeight(nearestStroke);
}

LetterTrace::Ink LetterTrace::ink(int id) const {
    auto it = pieces_.find(id);
    if (it == pieces_.end()) return {};
    return {it->second.way, it->second.stray};
}

bool LetterTrace::clean(const Piece& piece) const {
    return piece.stray <= kStrayShare * piece.way + kStraySlack;
}

void LetterTrace::commit(const Piece& piece) {
    for (size_t s = 0; s < strokes_.size(); ++s) {
        auto& best = strokes_[s].best;
        for (size_t i = 0; i < best.size(); ++i)
            best[i] = std::max(best[i], piece.marks[s][i]);
    }
}

float LetterTrace::followed(int s) const {
    if (s < 0 || s >= strokeCount()) return 0;
    const Stroke& st = strokes_[static_cast<size_t>(s)];
    const float length = st.arcs.empty() ? 0 : st.arcs.back();
    // The ends are free on a line long enough to keep most of its length.
    const float free = length > 4 * kFreeEnd ? kFreeEnd : 0;
    float sum = 0;
    int n = 0;
    for (size_t i = 0; i < st.best.size(); ++i) {
        if (st.arcs[i] < free || st.arcs[i] > length - free) continue;
        sum += st.best[i];
        ++n;
    }
    return n == 0 ? 0 : sum / static_cast<float>(n);
}

bool LetterTrace::done() const {
    if (strokes_.empty()) return false;
    for (int s = 0; s < strokeCount(); ++s)
        if (!counts(s)) return false;
    return true;
}

std::optional<int> LetterTrace::nextStroke() const {
    for (int s = 0; s < strokeCount(); ++s)
        if (!counts(s)) return s;
    return std::nullopt;
}
