// The alphabet game tells a child's trace of a letter from a scribble over it: one table of
// the ways a child's finger goes over every letter, honest traces and not.

#include "MiniGamesSupport.h"

#include "app/Design.h"
#include "minigames/LetterTrace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using eng::Vec2;

namespace {

constexpr float kPi = 3.14159265f;

using Way = std::vector<Vec2>;    // one touch, design points, down to up
using Gesture = std::vector<Way>; // the touches, one after another
struct Place {
    Vec2 at, normal; // a point of a stroke and its left-hand normal
    float arc = 0;
};

// Places every `spacing` points along a polyline, by arc length, and its end.
std::vector<Place> along(const std::vector<Vec2>& line, float spacing) {
    std::vector<Place> out;
    float walked = 0, next = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        const Vec2 a = line[i - 1], b = line[i];
        const float len = a.distance(b);
        if (len <= 0) continue;
        const Vec2 n{-(b.y - a.y) / len, (b.x - a.x) / len};
        while (next <= walked + len) {
            out.push_back({a + (b - a) * ((next - walked) / len), n, next});
            next += spacing;
        }
        walked += len;
    }
    if (!out.empty()) out.push_back({line.back(), out.back().normal, walked});
    return out;
}

// A stroke followed at `spacing`, the finger `off(arc)` points to its left (negative: right).
Way follow(const std::vector<Vec2>& line, float spacing, const std::function<float(float)>& off) {
    Way w;
    for (const Place& p : along(line, spacing))
        w.push_back(p.at + p.normal * off(p.arc));
    // The finger lands on the line; the offset shows from the next sample on.
    if (!w.empty()) w.front() = line.front();
    return w;
}

std::vector<Vec2> reversed(std::vector<Vec2> line) {
    std::reverse(line.begin(), line.end());
    return line;
}

// One touch per stroke, in drawing order.
Gesture honest(int letter, float spacing, const std::function<float(float)>& off,
               bool backwards = false) {
    Gesture g;
    for (const auto& s : letterStrokes(letter))
        g.push_back(follow(backwards ? reversed(s) : s, spacing, off));
    return g;
}

// Every stroke lifted halfway and resumed 10 points further on.
Gesture broken(int letter) {
    Gesture g;
    for (const auto& s : letterStrokes(letter)) {
        const Way w = follow(s, 10, [](float) { return 0.0f; });
        const auto half = static_cast<long>(w.size() / 2);
        g.emplace_back(w.begin(), w.begin() + half + 1);
        if (half + 1 < static_cast<long>(w.size())) g.emplace_back(w.begin() + half + 1, w.end());
    }
    return g;
}

struct Box {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
};

Box boxOf(int letter) {
    Box b;
    for (const auto& s : letterStrokes(letter))
        for (Vec2 p : s) {
            b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
            b.bottom = std::min(b.bottom, p.y), b.top = std::max(b.top, p.y);
        }
    return b;
}

// Points every `spacing` along the polyline through `corners`.
Way through(const std::vector<Vec2>& corners, float spacing) {
    Way w;
    for (const Place& p : along(corners, spacing))
        w.push_back(p.at);
    return w;
}

// A scribble over the letter's box, one touch: `passes` runs from side to side, stepping
// from the top down (or, `upright`, from left to right across). `slanted`: each run goes
// on down to the next row (a zig-zag); else the runs are level, joined along the side.
Gesture scribble(int letter, int passes, bool upright, bool slanted) {
    const Box b = boxOf(letter);
    std::vector<Vec2> corners;
    for (int k = 0; k <= passes; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(passes);
        const bool far = k % 2 == 1;
        if (slanted) {
            const float u =
                upright ? b.left + (b.right - b.left) * t : b.top - (b.top - b.bottom) * t;
            corners.push_back(upright ? Vec2{u, far ? b.top : b.bottom}
                                      : Vec2{far ? b.right : b.left, u});
        } else if (k < passes) {
            const float u =
                passes == 1 ? 0.5f : static_cast<float>(k) / static_cast<float>(passes - 1);
            const float across =
                upright ? b.left + (b.right - b.left) * u : b.top - (b.top - b.bottom) * u;
            const bool back = k % 2 == 1;
            const float from = upright ? (back ? b.top : b.bottom) : (back ? b.right : b.left);
            const float to = upright ? (back ? b.bottom : b.top) : (back ? b.left : b.right);
            corners.push_back(upright ? Vec2{across, from} : Vec2{from, across});
            corners.push_back(upright ? Vec2{across, to} : Vec2{to, across});
        }
    }
    return {through(corners, 20)};
}

// One straight swipe from `a` to `b`, going 80 points past both.
Gesture swipe(Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    const float len = std::hypot(d.x, d.y);
    const Vec2 u = d * (80 / len);
    return {through({a - u, b + u}, 20)};
}

// Straight swipes over the letter: up and down at five places across its box, across it at
// five heights, and corner to corner both ways.
std::vector<Gesture> swipes(int letter) {
    const Box b = boxOf(letter);
    std::vector<Gesture> out;
    for (int k = 0; k <= 4; ++k) {
        const float x = b.left + (b.right - b.left) * static_cast<float>(k) / 4;
        const float y = b.bottom + (b.top - b.bottom) * static_cast<float>(k) / 4;
        out.push_back(swipe({x, b.top}, {x, b.bottom}));
        out.push_back(swipe({b.left, y}, {b.right, y}));
    }
    out.push_back(swipe({b.left, b.top}, {b.right, b.bottom}));
    out.push_back(swipe({b.left, b.bottom}, {b.right, b.top}));
    return out;
}

// 100 taps anywhere over the letter's box.
Gesture taps(int letter) {
    const Box b = boxOf(letter);
    std::mt19937 rng(static_cast<unsigned>(letter));
    std::uniform_real_distribution<float> x(b.left - 20, b.right + 20),
        y(b.bottom - 20, b.top + 20);
    Gesture g;
    for (int i = 0; i < 100; ++i)
        g.push_back({{x(rng), y(rng)}});
    return g;
}

struct Case {
    std::string name;
    std::function<std::vector<Gesture>(int)> make; // per letter, each one a fresh scene
    bool completes = true;
    int framesPerSample = 1;
    bool palm = false; // a second finger rests on the letter meanwhile
};

} // namespace

// Honest traces complete every letter: a finger 20, 28 and 35 points beside the line (on
// either side), one wobbling 25 points about it with a wavelength of 60, samples 60 points
// apart at 30 a second, every stroke backwards, every stroke lifted halfway and resumed 10
// points on, and a palm resting on the picture all the while. Scribbles over the letter's
// box (3, 6 and 10 passes, level or zig-zag, across or up and down), straight swipes past
// it in every direction and 100 random taps complete none.
TEST_F(MiniGamesTest, TracingTableHonestTracesCompleteScribblesSwipesAndTapsDoNot) {
    auto constant = [](float d) { return [d](float) { return d; }; };
    auto one = [](auto make) {
        return [make](int letter) { return std::vector<Gesture>{make(letter)}; };
    };
    std::vector<Case> cases{
        {"20 off", one([&](int l) { return honest(l, 25, constant(20)); })},
        {"28 off right", one([&](int l) { return honest(l, 25, constant(-28)); })},
        {"35 off", one([&](int l) { return honest(l, 25, constant(35)); })},
        {"35 off right", one([&](int l) { return honest(l, 25, constant(-35)); })},
        {"wobble 25 / 60", one([](int l) {
             return honest(l, 6, [](float arc) { return 25 * std::sin(2 * kPi * arc / 60); });
         })},
        {"60-point samples", one([&](int l) { return honest(l, 60, constant(0)); }), true, 2},
        {"backwards 20 off", one([&](int l) { return honest(l, 25, constant(20), true); })},
        {"broken and resumed", one([](int l) { return broken(l); })},
        {"resting palm", one([&](int l) { return honest(l, 25, constant(0)); }), true, 1, true},
    };
    for (int passes : {3, 6, 10})
        for (bool upright : {false, true})
            for (bool slanted : {false, true})
                cases.push_back(
                    {testing::PrintToString(passes) + (slanted ? " zig-zag" : " level") +
                         (upright ? " passes up and down" : " passes across"),
                     one([=](int l) { return scribble(l, passes, upright, slanted); }), false, 0});
    cases.push_back({"straight swipes", [](int l) { return swipes(l); }, false, 0});
    cases.push_back({"100 random taps", one([](int l) { return taps(l); }), false, 0});

    alphabet(1);
    for (const Case& c : cases) {
        std::string missed;
        for (int letter = 1; letter <= kLetterCount; ++letter) {
            for (const Gesture& g : c.make(letter)) {
                SCOPED_TRACE(testing::Message() << c.name << ", letter " << letter);
                Alphabet_Counter = letter;
                app::changeScreen("PlayArea_6Mini");
                game->wait(1.1);
                PlayArea_6Mini* a = current();
                ASSERT_NE(a, nullptr);
                game->tap(289, 300); // the letter picture: tracing is on
                if (c.palm) game->down(app::dp(440, 60).x, app::dp(440, 60).y, 1);
                int palmMoves = 0;
                for (const Way& w : g) {
                    const Vec2 first = app::dp(w.front());
                    game->down(first.x, first.y);
                    for (size_t i = 1; i < w.size(); ++i) {
                        game->frames(c.framesPerSample);
                        const Vec2 p = app::dp(w[i]);
                        game->move(p.x, p.y);
                        if (c.palm && ++palmMoves % 5 == 0) {
                            // The palm shifts a little now and then.
                            const Vec2 q = app::dp(440 + static_cast<float>(palmMoves % 3), 60);
                            game->move(q.x, q.y, 1);
                        }
                    }
                    const Vec2 last = app::dp(w.back());
                    game->up(last.x, last.y);
                }
                if (c.palm) game->up(app::dp(440, 60).x, app::dp(440, 60).y, 1);
                // (The last letter opens the panel when it is done.)
                if (a->state().isLetterDone == 0) {
                    ASSERT_EQ(a->panel().panelOpen(), 0) << "a touch went to the gear";
                }
                if ((a->state().isLetterDone == 1) != c.completes)
                    missed += static_cast<char>('A' + letter - 1);
            }
        }
        EXPECT_EQ(missed, "") << c.name << (c.completes ? ": not completed" : ": completed");
    }
}
// Beyond a finger's reach acceptance fades with the distance, it does not stop at one value:
// traces held further and further beside every letter (the finger shifted down and to the
// right, so each line sees its own distance) complete fewer letters step by step, from all
// 26 within the reach to none well beyond it.
TEST(LetterTrace, AcceptanceFallsOffGraduallyWithDistance) {
    std::vector<int> done;
    for (float d = 35; d <= 80; d += 5) {
        int n = 0;
        for (int letter = 1; letter <= kLetterCount; ++letter) {
            LetterTrace t(letterStrokes(letter));
            for (const auto& stroke : letterStrokes(letter)) {
                const Way w = follow(stroke, 25, [](float) { return 0.0f; });
                t.down(0, w.front());
                for (size_t i = 1; i < w.size(); ++i)
                    t.move(0, w[i] + Vec2{d, -d} * 0.7071f);
                t.up(0);
            }
            n += t.done() ? 1 : 0;
        }
        done.push_back(n);
    }
    EXPECT_EQ(done.front(), kLetterCount);
    EXPECT_EQ(done.back(), 0);
    for (size_t i = 1; i < done.size(); ++i) {
        EXPECT_LE(done[i], done[i - 1]) << testing::PrintToString(done);
        EXPECT_LE(done[i - 1] - done[i], 10) << "a cliff: " << testing::PrintToString(done);
    }
}
