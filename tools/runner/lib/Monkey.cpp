// The monkey: random events, half of them on the running screen's own path where it offers
// one.
#include "frame/WaitingScreen.h"
#include "tools/runner/lib/Runner.h"
#include "tools/runner/lib/RunnerParts.h"

#include <cmath>

using namespace runner_parts;

namespace {

// A small generator of our own, so a monkey seed means the same events everywhere.
class MonkeyRandom {
  public:
    explicit MonkeyRandom(uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {}
    uint32_t next() {
        // xorshift32 (never zero state)
        if (s_ == 0) s_ = 0x6d2b79f5u;
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }

  private:
    uint32_t s_;
};

// A picture shown in the running scene: its name and its centre in world points,
// rounded to whole points so that the monkey's choices do not hang on float details.
struct Shown {
    std::string picture;
    eng::Vec2 at;
};

// The pictures shown in the running scene (visible, of some size, centre inside the
// window), in draw order. `toWorld` is `n`'s world transform: each node's is its parent's
// times its own, worked out once a call (asking each node for nodeToWorldTransform() walks
// to the root from every one).
void shownPictures(const eng::Node& n, const eng::AffineTransform& toWorld, eng::Size win,
                   std::vector<Shown>& out) {
    for (const auto& c : n.children()) {
        if (!c->isVisible()) continue;
        const bool parent = !c->children().empty();
        std::string picture = c->pictureName();
        if (picture.empty() && !parent) continue;
        const eng::AffineTransform mine = toWorld * c->nodeToParentTransform();
        if (!picture.empty()) {
            eng::Size s = c->contentSize();
            eng::Vec2 a = mine.apply({0, 0}), b = mine.apply({s.width, s.height});
            eng::Vec2 p = mine.apply({s.width / 2, s.height / 2}); // as centreOf()
            p = eng::Vec2(std::round(p.x), std::round(p.y));
            bool sized = std::fabs(b.x - a.x) >= 1 && std::fabs(b.y - a.y) >= 1;
            if (sized && p.x >= 0 && p.y >= 0 && p.x <= win.width && p.y <= win.height)
                out.push_back({std::move(picture), p});
        }
        if (parent) shownPictures(*c, mine, win, out);
    }
}

// A step of the running screen's own path, which random taps almost never walk: the
// screen says where its next step is (as its hint hand would show it); a touch is tapped,
// a carry dragged along the fingertip's way and held at its end (a dish held to the mouth
// until it is eaten). Returns false when the screen offers no step now.
bool screenStep(HeadlessGame& g, MonkeyRandom& r) {
    const auto* screen = dynamic_cast<const WaitingScreen*>(g.screen());
    if (!screen) return false;
    std::optional<HintStep> step = screen->nextStep();
    if (!step || !step->hand) return false;
    // Whole points, so that the monkey's inputs do not hang on float details.
    std::vector<eng::Vec2> path = step->hand->fingertipPath(step->gesture);
    const eng::Size win = g.director().winSize();
    std::vector<eng::Vec2> way; // without a point repeated (a pause of the hand)
    for (eng::Vec2 p : path) {
        p = eng::Vec2(std::round(p.x), std::round(p.y));
        if (p.x < 0 || p.y < 0 || p.x > win.width || p.y > win.height) return false;
        if (way.empty() || way.back() != p) way.push_back(p);
    }
    path = std::move(way);
    if (!step->gesture.carries || path.size() < 2) {
        doTap(g, path.back().x, path.back().y);
        return true;
    }
    const double seconds = r.between(15, 45) / 60.0, hold = r.between(300, 540) / 60.0;
    doDragAlong(g, path, seconds, hold);
    return true;
}

} // namespace

void runMonkey(HeadlessGame& g, int n, uint32_t seed) {
    MonkeyRandom r(seed);
    note(g, "monkey", eng::Json::object().set("events", n).set("seed", seed));
    std::vector<Shown> shown;
    for (int i = 0; i < n; ++i) {
        eng::Size win = g.director().winSize();
        // Listed when first needed (a wait or a back key needs no list), before the event
        // changes anything.
        bool listed = false;
        auto shownNow = [&]() -> const std::vector<Shown>& {
            if (!listed) {
                listed = true;
                shown.clear();
                if (eng::Scene* s = g.director().runningScene())
                    shownPictures(*s, s->nodeToWorldTransform(), win, shown);
            }
            return shown;
        };
        auto randomPoint = [&] {
            // One draw per statement: the order of a call's arguments differs between compilers
            // and targets, and the same seed must give the same points everywhere.
            const float y = static_cast<float>(r.below(static_cast<int>(win.height) + 1));
            const float x = static_cast<float>(r.below(static_cast<int>(win.width) + 1));
            return eng::Vec2(x, y);
        };
        auto targetPoint = [&] {
            const std::vector<Shown>& on = shownNow();
            if (on.empty()) return randomPoint();
            return on[static_cast<size_t>(r.below(static_cast<int>(on.size())))].at;
        };
        // Half of the events walk a screen's path where it has one.
        if (r.below(100) < 50 && screenStep(g, r)) {
            g.frames(1);
            continue;
        }
        int roll = r.below(100);
        if (roll < 35) {
            eng::Vec2 p = targetPoint();
            doTap(g, p.x, p.y);
        } else if (roll < 48) {
            eng::Vec2 p = randomPoint();
            doTap(g, p.x, p.y);
        } else if (roll < 60) {
            eng::Vec2 a = targetPoint(), b = randomPoint();
            doDrag(g, a.x, a.y, b.x, b.y, r.between(2, 60) / 60.0);
        } else if (roll < 72) {
            double s = r.between(1, 90) / 60.0;
            note(g, "wait", eng::Json::object().set("seconds", s));
            g.wait(s);
        } else if (roll < 78) {
            doBack(g);
        } else if (roll < 81) {
            doBackground(g);
            g.frames(r.between(1, 30));
            doForeground(g);
        } else if (roll < 86) {
            doHostScale(g, std::to_string(r.between(50, 110)));
        } else if (roll < 89) {
            doHostAdAvailable(g);
        } else if (roll < 91) {
            doHostVideoShown(g);
        } else if (roll < 92) {
            doLostContext(g);
        } else {
            int k = r.between(1, 10);
            note(g, "frames", eng::Json::object().set("frames", k));
            g.frames(k);
        }
        g.frames(1);
    }
}
