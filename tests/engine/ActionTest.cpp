#include "EngineFixture.h"

#include "engine/Action.h"
#include "engine/Easing.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace eng;

namespace {

class Actions : public EngineFixture {
  protected:
    // The node has to be a child of the staged scene, or its actions would never step.
    Actions() : scene_(stage()), node_(Node::create()) {
        node_->setPosition(100, 100);
        scene_->addChild(node_);
    }
    ScenePtr scene_;
    NodePtr node_;
};

} // namespace

// callFunc takes no time, so each callback runs in the frame that ends the part before it: 0.2 +
// 0.1 s is frame 18, and 0.2 s more is frame 30.
TEST_F(Actions, SequenceCompletesOnTheExactFrame) {
    // 0.2 s wait, 0.1 s scale, 0.2 s jump: done at 0.5 s, frame 30.
    int scaledAt = 0, doneAt = 0;
    node_->runAction(sequence(delay(0.2f), scaleTo(0.1f, 2),
                              callFunc([&] { scaledAt = frameNo(); }), jumpBy(0.2f, {0, 0}, 25, 1),
                              callFunc([&] { doneAt = frameNo(); })));
    frames(29);
    EXPECT_EQ(node_->numberOfRunningActions(), 1u);
    EXPECT_GT(node_->position().y, 100); // still in the air
    frames(1);
    EXPECT_EQ(scaledAt, 18);
    EXPECT_EQ(doneAt, 30);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node_->scaleX(), 2);
    EXPECT_FLOAT_EQ(node_->position().y, 100);
}

// The first delay ends at 0.2 s, frame 12. The second must count from the moment it was started
// and not lose a frame to its late first step.
TEST_F(Actions, CallFuncAfterDelayFiresWhenTheDelayIsReached) {
    std::vector<int> at;
    node_->runAction(sequence(delay(0.2f), callFunc([&] { at.push_back(frameNo()); })));
    // Started from a timer during frame 6 (0.1 s): first step in frame 7, fires at 0.3 s.
    node_->scheduleOnce(
        "later",
        [&](float) {
            node_->runAction(sequence(delay(0.2f), callFunc([&] { at.push_back(frameNo()); })));
        },
        0.1f);
    frames(40);
    EXPECT_EQ(at, (std::vector<int>{12, 18}));
}

// One loop is 6 frames, so 600 frames hold exactly 100. If each loop lost a single frame it would
// take 7, and only 85 would fit.
TEST_F(Actions, LongRepeatedTimelineDoesNotDrift) {
    int loops = 0;
    node_->runAction(repeatForever(sequence(delay(0.1f), callFunc([&] { ++loops; }))));
    frames(600); // 10 s
    EXPECT_EQ(loops, 100);
}

// Each move adds its own share to the position instead of writing an absolute one. After 12 frames
// the first has given -10 and the second, half done, -5, so x is 85.
TEST_F(Actions, ConcurrentMovesStack) {
    node_->runAction(moveBy(0.2f, {-10, 0}));
    frames(6);
    node_->runAction(moveBy(0.2f, {-10, 0}));
    frames(6);
    EXPECT_NEAR(node_->position().x, 85, 1e-3); // first done, second half way
    frames(12);
    EXPECT_NEAR(node_->position().x, 80, 1e-3);
    EXPECT_FLOAT_EQ(node_->position().y, 100);
}

// The move takes 15 frames and the jump 30. Three hops must still end at the target height, with
// nothing left over from the arc.
TEST_F(Actions, MoveToAndJumpToEndOnTarget) {
    node_->runAction(moveTo(0.25f, {300, 50}));
    auto other = Node::create();
    scene_->addChild(other);
    other->runAction(jumpTo(0.5f, {40, 0}, 30, 3));
    frames(15);
    EXPECT_FLOAT_EQ(node_->position().x, 300);
    EXPECT_FLOAT_EQ(node_->position().y, 50);
    frames(15);
    EXPECT_NEAR(other->position().x, 40, 1e-4);
    EXPECT_NEAR(other->position().y, 0, 1e-4);
}

// Each hop of a jump rises to its height half way and comes back down to the line between
// start and end: three hops of 30 over 0.6 s (36 frames), 60 to the right.
TEST_F(Actions, EachHopOfAJumpRisesAndComesDown) {
    node_->runAction(jumpBy(0.6f, {60, 0}, 30, 3));
    struct At {
        int frame;
        float height; // above the line
    } const path[] = {{3, 22.5f}, {6, 30}, {9, 22.5f}, {12, 0}, {18, 30}, {24, 0}, {27, 22.5f}};
    int done = 0;
    for (const At& a : path) {
        frames(a.frame - done);
        done = a.frame;
        SCOPED_TRACE(testing::Message() << "frame " << a.frame);
        EXPECT_NEAR(node_->position().x, 100 + 60.0f * a.frame / 36, 1e-3);
        EXPECT_NEAR(node_->position().y, 100 + a.height, 1e-3);
    }
}

// An action or a timer that is over lets go of what it holds (a callback may hold a
// screen's nodes) by the end of the frame, whether it ended, was stopped or cancelled
// while its node was being stepped.
TEST_F(Actions, WhatIsOverLetsGoOfWhatItHolds) {
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    node_->runAction(sequence(delay(0.1f), callFunc([token] {})));
    Action* endless = node_->runAction(repeatForever(sequence(delay(0.05f), callFunc([token] {}))));
    node_->scheduleOnce(
        "once", [token](float) {}, 0.1f);
    node_->schedule(
        "every", [token](float) {}, 0.05f);
    // Stopped and cancelled from inside a step of the node's actions and timers.
    node_->runAction(
        sequence(delay(0.2f), callFunc([this, endless] { node_->stopAction(endless); })));
    node_->scheduleOnce(
        "cancel", [this](float) { node_->unschedule("every"); }, 0.2f);
    token.reset();
    frames(6);
    EXPECT_FALSE(watch.expired()) << "still running";
    frames(10);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
    EXPECT_TRUE(watch.expired());
}

// From 350 to 10 is 20 degrees forwards or 340 back. Half of the short way gives 360, and at the
// end the rotation reads 10 as asked, not 370.
TEST_F(Actions, RotateToTurnsTheShorterWay) {
    node_->setRotation(350);
    node_->runAction(rotateTo(0.2f, 10));
    frames(6);
    EXPECT_NEAR(node_->rotation(), 360, 1e-3); // through 360, not back through 180
    frames(6);
    EXPECT_FLOAT_EQ(node_->rotation(), 10);
}

// The fade covers the 155 steps left from 100 to 255, so half way is 177.5. A fade starting from 0
// would show about 128 there.
TEST_F(Actions, FadeFromCurrentOpacity) {
    node_->setOpacity(100);
    node_->runAction(fadeIn(0.1f));
    frames(3);
    EXPECT_NEAR(node_->opacity(), 178, 1);
    frames(3);
    EXPECT_EQ(node_->opacity(), 255);
}

// The callback stops the very sequence that is running it, along with the endless rotation added
// after it. The rest of the sequence must not run in that same step.
TEST_F(Actions, StopAllFromInsideACallbackIsSafe) {
    int after = 0;
    node_->runAction(
        sequence(callFunc([&] { node_->stopAllActions(); }), callFunc([&] { ++after; })));
    node_->runAction(repeatForever(rotateBy(0.1f, 10)));
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

// The callback drops the last handles to the node while the node's own action is being stepped.
// The rest of the sequence must not run, and the expired weak pointer shows that nothing keeps the
// node alive afterwards.
TEST_F(Actions, RemovingTheNodeFromItsOwnCallbackIsSafe) {
    std::weak_ptr<Node> weak = node_;
    int after = 0;
    node_->runAction(sequence(callFunc([this] {
                                  node_->removeFromParent();
                                  node_.reset();
                              }),
                              callFunc([&] { ++after; })));
    frames(2);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(weak.expired());
}

// The ten frames off stage are longer than the 6-frame move. If they counted, the node would have
// moved before it was added.
TEST_F(Actions, ActionsWaitUntilOnStage) {
    auto n = Node::create();
    n->runAction(moveBy(0.1f, {10, 0}));
    frames(10);
    EXPECT_FLOAT_EQ(n->position().x, 0);
    scene_->addChild(n);
    frames(6);
    EXPECT_FLOAT_EQ(n->position().x, 10);
}

TEST_F(Actions, SpawnEndsWithItsLongestPart) {
    bool after = false;
    node_->runAction(
        sequence(spawn(moveBy(0.1f, {10, 0}), scaleTo(0.3f, 3)), callFunc([&] { after = true; })));
    // Frame 17 is 0.283 s: the move ended long ago, at frame 6, but the sequence goes on only when
    // the 0.3 s scale ends in frame 18.
    frames(17);
    EXPECT_FALSE(after);
    EXPECT_FLOAT_EQ(node_->position().x, 110);
    frames(1);
    EXPECT_TRUE(after);
    EXPECT_FLOAT_EQ(node_->scaleX(), 3);
}

// A spawn lasts as long as its longest part, so an ease over it shapes that time: at a
// quarter of the way in (eased in, squared) the long part is a sixteenth done.
TEST_F(Actions, SpawnLastsAsLongAsItsLongestPartAlsoWhenEased) {
    // A spawn takes the maximum of its parts wherever the longest stands, and a sequence adds up:
    // max(0.2, 0.4) + 0.1 = 0.5.
    EXPECT_FLOAT_EQ(spawn(moveBy(0.1f, {10, 0}), scaleTo(0.3f, 3))->duration(), 0.3f);
    EXPECT_FLOAT_EQ(spawn(scaleTo(0.3f, 3), delay(0.5f), moveBy(0.2f, {1, 0}))->duration(), 0.5f);
    EXPECT_FLOAT_EQ(sequence(spawn(delay(0.2f), delay(0.4f)), delay(0.1f))->duration(), 0.5f);

    node_->setPosition(0, 0);
    // The ease bends the spawn's whole second, and the shorter part sees that bent time. At eased
    // 1/4 the move is at 160 / 4 = 40, while the 0.5 s scale is half way from 1 to 3.
    node_->runAction(easeIn(spawn(moveTo(1, {160, 0}), scaleTo(0.5f, 3)), 2));
    frames(15); // t = 0.25 of 1 s, eased 1/16
    EXPECT_NEAR(node_->position().x, 10, 1e-3);
    frames(15); // t = 0.5, eased 1/4: the half-second part is half done
    EXPECT_NEAR(node_->position().x, 40, 1e-3);
    EXPECT_NEAR(node_->scaleX(), 2, 1e-3);
    frames(30);
    EXPECT_FLOAT_EQ(node_->position().x, 160);
    EXPECT_FLOAT_EQ(node_->scaleX(), 3);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

// Three rounds of 0.05 s are over after 9 frames, and n must stay at 3 for the remaining 21.
TEST_F(Actions, RepeatRunsTheInnerActionTheGivenTimes) {
    int n = 0;
    node_->runAction(repeat(sequence(delay(0.05f), callFunc([&] { ++n; })), 3));
    // A zero-length inner runs once per step, never in a tight loop.
    int m = 0;
    node_->runAction(repeatForever(callFunc([&] { ++m; })));
    frames(30);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(m, 30);
}

// --- Easing ------------------------------------------------------------------------

namespace {
// Holds a plain function of one argument, so the curves that also need an exponent go through the
// small wrappers below, which fix it at 2.
struct Curve {
    const char* name;
    float (*f)(float);
};
float in2(float t) {
    return easing::in(t, 2);
}
float out2(float t) {
    return easing::out(t, 2);
}
float inOut2(float t) {
    return easing::inOut(t, 2);
}
const Curve kCurves[] = {
    {"linear", easing::linear},
    {"in", in2},
    {"out", out2},
    {"inOut", inOut2},
    {"backIn", easing::backIn},
    {"backOut", easing::backOut},
    {"backInOut", easing::backInOut},
    {"bounceIn", easing::bounceIn},
    {"bounceOut", easing::bounceOut},
    {"bounceInOut", easing::bounceInOut},
};
} // namespace

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (const auto& c : kCurves) {
        SCOPED_TRACE(c.name);
        // Compared exactly, not nearly: an eased action relies on the curve's ends to start and
        // finish on its values.
        EXPECT_EQ(c.f(0), 0);
        EXPECT_EQ(c.f(1), 1);
    }
}

// Squaring 0.5 gives 0.25, which is why easing in lies below the straight line there. The in-out
// curves join two mirrored halves, so their middle is 0.5.
TEST(Easing, Shapes) {
    EXPECT_LT(easing::backIn(0.2f), 0);                 // pulls back first
    EXPECT_GT(easing::backOut(0.8f), 1);                // overshoots
    EXPECT_NEAR(easing::bounceOut(1 / 2.75f), 1, 1e-5); // first landing
    EXPECT_LT(easing::in(0.5f, 2), 0.5f);
    EXPECT_GT(easing::out(0.5f, 2), 0.5f);
    EXPECT_NEAR(easing::inOut(0.5f, 3), 0.5f, 1e-6);
    EXPECT_NEAR(easing::bounceInOut(0.5f), 0.5f, 1e-6);
}

// The overshoot lasts only a few frames and the final position does not show it, so the largest x
// is sampled every frame. It needs a progress above 1 to reach the move unclamped.
TEST_F(Actions, EasedActionOvershootsAndEndsOnTarget) {
    node_->runAction(easeBackOut(moveTo(0.5f, {200, 100})));
    float maxX = 0;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        maxX = std::max(maxX, node_->position().x);
    }
    EXPECT_GT(maxX, 200);
    EXPECT_FLOAT_EQ(node_->position().x, 200);
    EXPECT_EQ(node_->numberOfRunningActions(), 0u);
}

TEST_F(Actions, EasedSpawnAndSequence) {
    // A letter flies in while hopping, the whole eased.
    node_->setPosition(-300, 300);
    // The move and the jump both change the position and have to add up. The ease also passes them
    // progress above 1 before the end, and none of that may remain at the target.
    node_->runAction(easeBackOut(spawn(moveTo(1, {289, 300}), jumpBy(1, {0, 0}, 10, 5))));
    auto other = Node::create();
    scene_->addChild(other);
    int called = 0;
    // Easing must not skip or repeat the callback. It sits half way through 0.4 s, and since the
    // square of 0.707 is 0.5, it is reached at about 0.28 s.
    other->runAction(easeIn(
        sequence(moveBy(0.2f, {10, 0}), callFunc([&] { ++called; }), moveBy(0.2f, {0, 10})), 2));
    frames(60);
    EXPECT_NEAR(node_->position().x, 289, 1e-3);
    EXPECT_NEAR(node_->position().y, 300, 1e-3);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(other->position().x, 10, 1e-4);
    EXPECT_NEAR(other->position().y, 10, 1e-4);
}

// --- Frame animation ---------------------------------------------------------------

TEST_F(Actions, AnimateShowsEachFrameAndRestores) {
    auto s = Sprite::create("base.png");
    scene_->addChild(s);
    // Each picture lasts 6 frames. The checks at frames 7 and 13 fall just after a change, and
    // frame 18 ends the animation and brings back the earlier picture.
    s->runAction(animate({"f1.png", "f2.png", "f3.png"}, 0.1f, true));
    frames(1);
    EXPECT_EQ(s->pictureName(), "f1.png");
    frames(6); // 0.1167 s
    EXPECT_EQ(s->pictureName(), "f2.png");
    frames(6);
    EXPECT_EQ(s->pictureName(), "f3.png");
    frames(5); // 0.3 s: done
    EXPECT_EQ(s->pictureName(), "base.png");
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
}

TEST_F(Actions, AnimateWithoutRestoreStaysOnTheLastFrame) {
    auto s = Sprite::create("base.png");
    scene_->addChild(s);
    s->runAction(animate({"f1.png", "f2.png"}, 0.05f, false));
    frames(6);
    EXPECT_EQ(s->pictureName(), "f2.png");
}

TEST_F(Actions, AnimateWithZeroDelayEndsOnTheLastFrameAtOnce) {
    auto s = Sprite::create("base.png");
    scene_->addChild(s);
    // The whole animation has no length, so its first step must also be its last, ending on the
    // final picture.
    s->runAction(animate({"f1.png", "f2.png", "f3.png"}, 0, false));
    frames(1);
    EXPECT_EQ(s->pictureName(), "f3.png");
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
}

TEST_F(Actions, StoppingAnAnimationEarlyRestores) {
    auto s = Sprite::create("base.png");
    scene_->addChild(s);
    // The loop never ends by itself, so only the stop can restore the picture. At frame 8, 0.133
    // s, the second picture is showing.
    s->runAction(repeatForever(animate({"w1.png", "w2.png"}, 0.1f, true)));
    frames(8);
    EXPECT_EQ(s->pictureName(), "w2.png");
    s->stopAllActions();
    EXPECT_EQ(s->pictureName(), "base.png");
}

TEST_F(Actions, StartValuesAreTakenAtTheFirstStep) {
    // Built, given its action, placed, then put on stage: the move still ends on target.
    auto n = Sprite::create("a.png");
    n->runAction(moveTo(0.1f, {50, 60}));
    // The picture to restore is likewise noted at the first step: had it been noted here, the
    // sprite would end on a.png.
    n->runAction(animate({"f1.png"}, 0.1f, true));
    n->setPosition(500, 500);
    n->setPicture("b.png");
    scene_->addChild(n);
    frames(6);
    EXPECT_FLOAT_EQ(n->position().x, 50);
    EXPECT_FLOAT_EQ(n->position().y, 60);
    EXPECT_EQ(n->pictureName(), "b.png");
}

// Fades and tints round every frame; the fast rounding must give what lround and a clamp
// give for every float the progress can produce, halves and ends included.
TEST(RoundToByte, MatchesLroundAndAClamp) {
    // The reference to compare with. lround takes halves away from zero, so 2.5 gives 3, and -0.5
    // gives -1, which the clamp lifts to 0. The limits are longs to match its result.
    auto slow = [](float v) {
        return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
    };
    // A sweep, and every float within 64 steps of each whole number and each half.
    for (float v = -3.0f; v < 260.0f; v += 1.0f / 1024)
        ASSERT_EQ(eng::roundToByte(v), slow(v)) << v;
    // The range runs a little past 0 and 255 so that both clamped ends are covered too.
    for (int k = -3; k <= 259; ++k) {
        for (float c : {static_cast<float>(k), k + 0.5f}) {
            float v = c;
            // Steps back 64 floats first, so the 129 checks that follow cover 64 below the centre,
            // the centre itself and 64 above.
            for (int i = 0; i < 64; ++i)
                v = std::nextafter(v, -1e9f);
            for (int i = 0; i < 129; ++i, v = std::nextafter(v, 1e9f))
                ASSERT_EQ(eng::roundToByte(v), slow(v)) << v;
        }
    }
    EXPECT_EQ(eng::roundToByte(-0.0f), 0);
    // Beyond what lround can return it still clamps (lround's result is unspecified).
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(eng::roundToByte(-1e30f), 0);
    EXPECT_EQ(eng::roundToByte(-inf), 0);
    EXPECT_EQ(eng::roundToByte(1e30f), 255);
    EXPECT_EQ(eng::roundToByte(inf), 255);
    // NaN compares false with every number, so ordinary range checks do not catch it by
    // themselves; the rule here is that it gives 0.
    EXPECT_EQ(eng::roundToByte(std::numeric_limits<float>::quiet_NaN()), 0);
}
