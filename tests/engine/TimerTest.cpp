#include "EngineFixture.h"

#include "engine/Action.h"

using namespace eng;

namespace {

class Timers : public EngineFixture {
  protected:
    Timers() : scene_(stage()), node_(Node::create()) { scene_->addChild(node_); }
    ScenePtr scene_;
    NodePtr node_;
};

} // namespace

TEST_F(Timers, IntervalFiresOnTheFramesWhereItIsDue) {
    std::vector<int> at;
    std::vector<float> args;
    node_->schedule(
        "tick",
        [&](float dt) {
            at.push_back(frameNo());
            args.push_back(dt);
        },
        0.19f);
    frames(60);
    // 0.19, 0.38, 0.57, 0.76, 0.95 s reached at these frames of 1/60 s.
    EXPECT_EQ(at, (std::vector<int>{12, 23, 35, 46, 57}));
    EXPECT_FLOAT_EQ(args.front(), 0.19f);
}

TEST_F(Timers, ZeroIntervalFiresEveryFrameWithDt) {
    int n = 0;
    node_->schedule("frame", [&](float dt) {
        ++n;
        EXPECT_NEAR(dt, kFrame, 1e-6);
    });
    frames(10);
    EXPECT_EQ(n, 10);
}

TEST_F(Timers, RepeatAndDelayCountFires) {
    std::vector<int> at;
    node_->schedule(
        "r", [&](float) { at.push_back(frameNo()); }, 0.1f, 2, 0.5f);
    frames(120);
    EXPECT_EQ(at, (std::vector<int>{30, 36, 42})); // first after the delay, then 2 repeats
    EXPECT_FALSE(node_->isScheduled("r"));
}

TEST_F(Timers, PendingKeyIsNeitherDoubledNorRestarted) {
    std::vector<std::string> fired;
    node_->schedule(
        "a", [&](float) { fired.push_back("first:" + std::to_string(frameNo())); }, 0.5f);
    frames(20);
    node_->schedule(
        "a", [&](float) { fired.push_back("second"); }, 0.5f);
    node_->scheduleOnce(
        "a", [&](float) { fired.push_back("once"); }, 0.1f);
    frames(10);
    EXPECT_EQ(fired, (std::vector<std::string>{"first:30"}));
}

TEST_F(Timers, OnceFiresOnceAndCanBeScheduledAgainAfterwards) {
    std::vector<int> at;
    node_->scheduleOnce(
        "o", [&](float) { at.push_back(frameNo()); }, 0.3f);
    EXPECT_TRUE(node_->isScheduled("o"));
    frames(40);
    EXPECT_EQ(at, (std::vector<int>{18}));
    EXPECT_FALSE(node_->isScheduled("o"));
    // Scheduling the same key from its own callback is allowed.
    node_->scheduleOnce(
        "o",
        [&](float) {
            at.push_back(frameNo());
            node_->scheduleOnce(
                "o", [&](float) { at.push_back(frameNo()); }, 0.1f);
        },
        0.1f);
    frames(20);
    EXPECT_EQ(at, (std::vector<int>{18, 46, 52}));
}

TEST_F(Timers, UnscheduleInsideACallback) {
    int self = 0, victim = 0, added = 0;
    node_->schedule("self", [&](float) {
        if (++self == 3) node_->unschedule("self");
        if (self == 1) {
            node_->unschedule("victim"); // due this very frame, later in the list
            node_->schedule("added", [&](float) { ++added; });
        }
    });
    node_->schedule("victim", [&](float) { ++victim; });
    frames(10);
    EXPECT_EQ(self, 3);
    EXPECT_EQ(victim, 0);
    EXPECT_EQ(added, 9); // added in frame 1, counted from frame 2
}

TEST_F(Timers, NodeRemovedMidFrameNeverFiresAgain) {
    auto victim = Node::create();
    scene_->addChild(victim);
    int victimFired = 0;
    bool moved = false;
    victim->schedule(
        "v", [&](float) { ++victimFired; }, 0.1f);
    victim->runAction(sequence(delay(0.2f), callFunc([&] { moved = true; })));
    std::weak_ptr<Node> weak = victim;
    // node_ comes first in the walk and removes the victim in the frame the victim is due.
    node_->scheduleOnce(
        "kill",
        [&](float) {
            victim->removeFromParent();
            victim.reset();
        },
        0.1f);
    frames(30);
    EXPECT_EQ(victimFired, 0);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(weak.expired());
}

TEST_F(Timers, WaitUntilOnStageAndStopWhenRemoved) {
    auto n = Node::create();
    int once = 0, every = 0;
    n->scheduleOnce(
        "once", [&](float) { ++once; }, 0.1f);
    n->schedule("every", [&](float) { ++every; });
    frames(30);
    EXPECT_EQ(once + every, 0);
    scene_->addChild(n);
    frames(5);
    EXPECT_EQ(once, 0);
    frames(1);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(every, 6);
    n->removeFromParent();
    EXPECT_FALSE(n->isScheduled("every"));
    scene_->addChild(n);
    frames(5);
    EXPECT_EQ(every, 6);
}

TEST_F(Timers, ActionsStepBeforeTimers) {
    std::vector<std::string> order;
    node_->runAction(repeatForever(callFunc([&] { order.push_back("action"); })));
    node_->schedule("t", [&](float) { order.push_back("timer"); });
    frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"action", "timer", "action", "timer"}));
}

TEST_F(Timers, WhatStepsFollowsEachChangeOfTheTree) {
    std::vector<std::string> order;
    auto tick = [&](const NodePtr& n, std::string name) {
        n->schedule("t", [&order, name](float) { order.push_back(name); });
    };
    auto step = [&] {
        order.clear();
        frames(1);
        return order;
    };
    using Names = std::vector<std::string>;
    auto a = Node::create(), b = Node::create(), idle = Node::create();
    scene_->addChild(a, 1);
    scene_->addChild(b, 2);
    scene_->addChild(idle, 3);
    tick(a, "a");
    tick(b, "b");
    EXPECT_EQ(step(), (Names{"a", "b"}));
    a->setZOrder(5);
    EXPECT_EQ(step(), (Names{"b", "a"}));
    // A node that had nothing to step gains an action (actions step before timers).
    idle->runAction(repeatForever(callFunc([&] { order.push_back("idle"); })));
    EXPECT_EQ(step(), (Names{"idle", "b", "a"}));
    // Removed between frames: gone at once, and never stepped again.
    std::weak_ptr<Node> weakB = b;
    b->removeFromParent();
    b.reset();
    EXPECT_TRUE(weakB.expired());
    EXPECT_EQ(step(), (Names{"idle", "a"}));
    auto child = Node::create();
    tick(child, "child");
    a->addChild(child);
    EXPECT_EQ(step(), (Names{"idle", "a", "child"}));
    // A node whose only action is over leaves the list and comes back with its next one.
    auto once = Node::create();
    scene_->addChild(once, 9);
    auto say = [&] { return callFunc([&] { order.push_back("once"); }); };
    once->runAction(say());
    EXPECT_EQ(step(), (Names{"idle", "once", "a", "child"}));
    EXPECT_EQ(step(), (Names{"idle", "a", "child"}));
    once->runAction(say());
    EXPECT_EQ(step(), (Names{"idle", "once", "a", "child"}));
    // A node with timers only gains an action; one with actions only gains a timer.
    a->runAction(callFunc([&] { order.push_back("a's action"); }));
    tick(idle, "idle's timer");
    EXPECT_EQ(step(), (Names{"idle", "a's action", "idle's timer", "a", "child"}));
}

TEST_F(Timers, ASubtreeRemovedMidFrameEndsAfterTheSteps) {
    // The parent has nothing to step; its child is stepped after node_ in the same frame.
    auto parent = Node::create(), child = Node::create();
    scene_->addChild(parent);
    parent->addChild(child);
    int childFired = 0;
    child->schedule("c", [&](float) { ++childFired; });
    std::weak_ptr<Node> weakParent = parent, weakChild = child;
    node_->scheduleOnce(
        "drop",
        [&](float) {
            parent->removeFromParent();
            parent.reset();
            child.reset();
        },
        0.1f);
    frames(30);
    EXPECT_EQ(childFired, 5); // frames 2 to 6; in frame 7 it was removed before its turn
    EXPECT_TRUE(weakParent.expired());
    EXPECT_TRUE(weakChild.expired());
}
