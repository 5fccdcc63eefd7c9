/*
 * Checks node geometry, sibling order and the lifecycle on stage. The transform tests build loose
 * nodes without an engine and compare boxes and converted points with figures worked out by hand.
 * The layer and lifecycle tests use the engine fixture, since the layer is expected to match the
 * frame's size and nodes enter, step and leave through a running scene.
 */
#include "EngineFixture.h"

#include "engine/Action.h"
#include "engine/Layer.h"
#include "engine/Node.h"

using namespace eng;

namespace {

struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Vec2 scale;
    float rotation;
    // When set, position places the unscaled lower left corner, and the anchor serves only as the
    // pivot for scale and rotation.
    bool ignoreAnchor;
    Rect box;    // expected bounding box in the parent
    // Differs from the box's corner once the node is mirrored or turned: mirrored about x = 200,
    // the local origin lands on 250 while the box still starts at 150.
    Vec2 origin; // expected parent point of the local origin
};

// Worked for a node of 100 x 50. Scaled by 2 about its centre at (200, 100), the corner lies at
// 200 - 0.5 * 100 * 2 = 100 and 100 - 0.5 * 50 * 2 = 50. Turned 90 clockwise, the origin's offset
// from the pivot goes from (-50, -25) to (-25, 50), hence (175, 150).
const TransformCase kTransformCases[] = {
    {"centre anchor", {200, 100}, {0.5f, 0.5f}, {1, 1}, 0, false, {150, 75, 100, 50}, {150, 75}},
    {"corner anchor", {200, 100}, {0, 0}, {1, 1}, 0, false, {200, 100, 100, 50}, {200, 100}},
    {"top-right anchor", {200, 100}, {1, 1}, {1, 1}, 0, false, {100, 50, 100, 50}, {100, 50}},
    {"scaled about the centre",
     {200, 100},
     {0.5f, 0.5f},
     {2, 2},
     0,
     false,
     {100, 50, 200, 100},
     {100, 50}},
    {"non-uniform about the bottom",
     {200, 100},
     {0.5f, 0},
     {1, 0.5f},
     0,
     false,
     {150, 100, 100, 25},
     {150, 100}},
    {"mirrored in x", {200, 100}, {0.5f, 0.5f}, {-1, 1}, 0, false, {150, 75, 100, 50}, {250, 75}},
    {"turned 90 clockwise",
     {200, 100},
     {0.5f, 0.5f},
     {1, 1},
     90,
     false,
     {175, 50, 50, 100},
     {175, 150}},
    {"ignore anchor, centre", {10, 20}, {0.5f, 0.5f}, {1, 1}, 0, true, {10, 20, 100, 50}, {10, 20}},
    {"ignore anchor, moved anchor",
     {10, 20},
     {0.5f, 0},
     {1, 1},
     0,
     true,
     {10, 20, 100, 50},
     {10, 20}},
    {"ignore anchor, squashed about the bottom",
     {0, 0},
     {0.5f, 0},
     {1, 0.5f},
     0,
     true,
     {0, 0, 100, 25},
     {0, 0}},
};

void expectNear(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3) << what;
}

} // namespace

TEST(NodeTransform, BoundingBoxesAndConversions) {
    for (const auto& c : kTransformCases) {
        SCOPED_TRACE(c.name);
        auto n = Node::create();
        n->setContentSize({100, 50});
        n->setPosition(c.position);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scale.x, c.scale.y);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        Rect b = n->boundingBox();
        expectNear(b.origin, c.box.origin, "box origin");
        EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3);
        // The node has no parent, so its world space is the space the expected origin is given in.
        expectNear(n->convertToWorldSpace({0, 0}), c.origin, "local origin");
        // World to node undoes node to world.
        Vec2 local{30, 10};
        expectNear(n->convertToNodeSpace(n->convertToWorldSpace(local)), local, "round trip");
    }
}

TEST(NodeTransform, ComposesUpTheParentChain) {
    auto parent = Node::create();
    parent->setAnchorPoint({0, 0});
    parent->setContentSize({10, 10});
    parent->setPosition(100, 100);
    parent->setScale(2);
    auto child = Node::create();
    child->setAnchorPoint({0, 0});
    child->setContentSize({4, 4});
    child->setPosition(5, 5);
    parent->addChild(child);
    // The parent's scale applies to the child's position as well: 100 + 2 * 5 = 110, the far
    // corner 100 + 2 * (5 + 4) = 118, and back again (114 - 100) / 2 - 5 = 2.
    expectNear(child->convertToWorldSpace({0, 0}), {110, 110}, "child origin");
    expectNear(child->convertToWorldSpace({4, 4}), {118, 118}, "child corner");
    expectNear(child->convertToNodeSpace({114, 114}), {2, 2}, "world to child");
    Touch t;
    t.location = {110, 110};
    expectNear(child->convertTouchToNodeSpace(t), {0, 0}, "touch");
}

TEST_F(EngineFixture, LayerAnchorOnlyPivots) {
    auto layer = Layer::create();
    EXPECT_EQ(layer->contentSize(), Size(1024, 768));
    Rect before = layer->boundingBox();
    // A plain node's box would move with its anchor; a layer behaves as if the anchor were ignored
    // for position.
    layer->setAnchorPoint({0.5f, 0});
    EXPECT_EQ(layer->boundingBox(), before);
    EXPECT_EQ(before, Rect(0, 0, 1024, 768));
    // Squashed about the bottom edge: the top comes down, the bottom stays.
    layer->setScaleY(0.89f);
    Rect b = layer->boundingBox();
    EXPECT_NEAR(b.minY(), 0, 1e-3);
    EXPECT_NEAR(b.maxY(), 768 * 0.89f, 1e-3);
}

TEST(NodeTree, EqualZKeepsArrivalAndSetZOrderArrivesLast) {
    auto p = Node::create();
    auto a = Node::create(), b = Node::create(), c = Node::create(), d = Node::create();
    p->addChild(a, 0);
    p->addChild(b, 1);
    p->addChild(c, 0);
    p->addChild(d, -1);
    auto order = [&] {
        std::vector<Node*> v;
        for (auto& n : p->children())
            v.push_back(n.get());
        return v;
    };
    EXPECT_EQ(order(), (std::vector<Node*>{d.get(), a.get(), c.get(), b.get()}));
    // The z is the one it already has, yet the call has an effect: a moves behind c, the other
    // node at 0.
    a->setZOrder(0);
    EXPECT_EQ(order(), (std::vector<Node*>{d.get(), c.get(), a.get(), b.get()}));
    b->setZOrder(-1);
    EXPECT_EQ(order(), (std::vector<Node*>{d.get(), b.get(), c.get(), a.get()}));
}

namespace {
// Keeps a reference to the log, so the log must outlive the node's time on stage. The overrides do
// not call Node's versions, and the test shows that children are still entered and left.
struct Tracer : Node {
    Tracer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void onEnter() override { log_.push_back("enter " + name_); }
    void onExit() override { log_.push_back("exit " + name_); }
    std::vector<std::string>& log_;
    std::string name_;
};
} // namespace

TEST_F(EngineFixture, LifecycleOrderAndRemovalCleansUp) {
    std::vector<std::string> log;
    auto parent = std::make_shared<Tracer>(log, "parent");
    auto child = std::make_shared<Tracer>(log, "child");
    parent->addChild(child);
    auto scene = stage();
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"enter parent", "enter child"}));
    EXPECT_TRUE(child->isRunning());

    int fired = 0;
    child->schedule("tick", [&](float) { ++fired; });
    child->runAction(moveBy(1, {10, 0}));
    frames(2);
    EXPECT_EQ(fired, 2);
    log.clear();
    // The test still holds both nodes, so what is checked below comes from leaving the stage and
    // not from destruction.
    scene->removeChild(parent.get());
    EXPECT_EQ(log, (std::vector<std::string>{"exit child", "exit parent"}));
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(parent->parent(), nullptr);
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    frames(2);
    EXPECT_EQ(fired, 2);
    // The child still hangs under its parent, but the chain no longer leads to a scene.
    EXPECT_EQ(child->root(), nullptr);
}
