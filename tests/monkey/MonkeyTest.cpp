// The monkey takes the running screen's next step: a screen that offers one (a WaitingScreen)
// is tapped where a touch step's fingertip ends, and a carry is dragged along the
// fingertip's way and held at its end; a screen that offers none gets random play only.
// An executable of its own: the screen it registers must not join the game's screens that
// the runner's tests walk.

#include "support/ActivitiesSupport.h"

#include "app/ScreenFlow.h"
#include "frame/WaitingScreen.h"
#include "tools/runner/lib/Runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// What the test screen offers as its next step.
std::optional<HintGesture>& offered() {
    static std::optional<HintGesture> g;
    return g;
}

class StepScreen : public eng::Layer, public WaitingScreen {
  public:
    bool init() override {
        if (!Layer::init()) return false;
        hand_ = std::make_unique<HintHand>(*this);
        setTouchEnabled(true);
        return true;
    }
    std::optional<HintStep> nextStep() const override {
        if (!offered()) return std::nullopt;
        return HintStep{hand_.get(), *offered()};
    }
    const HintHand& hand() const { return *hand_; }

  private:
    std::unique_ptr<HintHand> hand_;
};

const bool registered = app::registerScreen(
    "MonkeyStepScreen", [] { return app::createSceneWith<StepScreen>("MonkeyStepScreen"); });

eng::Vec2 pointOf(const eng::Json& p) {
    if (!p.isArray() || p.items().size() != 2) return {-1, -1};
    return {static_cast<float>(p.items()[0].number()), static_cast<float>(p.items()[1].number())};
}

eng::Vec2 pointOf(const eng::Json& ev, const char* key) {
    const eng::Json* p = ev.find(key);
    return p ? pointOf(*p) : eng::Vec2{-1, -1};
}

eng::Vec2 rounded(eng::Vec2 p) {
    return {std::round(p.x), std::round(p.y)};
}

struct Played {
    int taps = 0, drags = 0, onStep = 0; // inputs, and those that took the step
};

// Runs the monkey on the step screen and counts the inputs that match `isStep`.
template <class IsStep> Played play(IsStep isStep) {
    EXPECT_TRUE(registered);
    EventRecorder rec;
    HeadlessOptions o;
    o.sink = &rec;
    o.start = "MonkeyStepScreen";
    HeadlessGame game(o);
    auto* screen = dynamic_cast<StepScreen*>(game.screen());
    EXPECT_NE(screen, nullptr);
    if (!screen) return {};
    // The way as the screen's hand would show it, taken before any input moves anything.
    std::vector<eng::Vec2> way;
    if (offered())
        for (eng::Vec2 p : screen->hand().fingertipPath(*offered()))
            way.push_back(rounded(p));
    // The back key and the host's callbacks leave a bare screen alone.
    runMonkey(game, 200, 3);
    Played out;
    for (const eng::Json& ev : rec.of("input")) {
        const std::string op = EventRecorder::str(ev, "op");
        if (op == "tap") ++out.taps;
        if (op == "drag") ++out.drags;
        if (isStep(ev, op, way)) ++out.onStep;
    }
    return out;
}

TEST(MonkeyStep, ATouchStepIsTappedWhereTheFingertipEnds) {
    offered() = HintGesture::press({300, 200});
    Played p = play([](const eng::Json& ev, const std::string& op, const auto& way) {
        return op == "tap" && pointOf(ev, "at") == way.back();
    });
    // Half of the monkey's events take the step.
    EXPECT_GT(p.onStep, 70) << p.taps << " taps";
    offered().reset();
}

TEST(MonkeyStep, ACarryIsDraggedAlongTheWayAndHeld) {
    HintGesture g = HintGesture::carry({200, 150}, 90, {700, 500}, 150);
    g.legs.push_back(HintLeg{0.5f, {800, 300}, 150.0f, std::nullopt, true});
    offered() = g;
    Played p = play([](const eng::Json& ev, const std::string& op, const auto& way) {
        if (op != "drag" || pointOf(ev, "from") != way.front() || pointOf(ev, "to") != way.back())
            return false;
        const eng::Json* through = ev.find("through");
        // The carry's rest at its start is one point; the turn at (700, 500) is passed.
        return through && through->items().size() == 1 && pointOf(through->items()[0]) == way[2] &&
               EventRecorder::num(ev, "hold") >= 5;
    });
    EXPECT_GT(p.onStep, 70) << p.drags << " drags";
    offered().reset();
}

TEST(MonkeyStep, AScreenWithoutAStepGetsRandomPlayOnly) {
    offered().reset();
    Played p = play([](const eng::Json& ev, const std::string& op, const auto&) {
        return op == "drag" && ev.find("hold");
    });
    EXPECT_EQ(p.onStep, 0);
    EXPECT_GT(p.taps, 0);
}

} // namespace
