#pragma once
// The scene graph's base node.
//
// Ownership: a parent owns its children through shared_ptr; a child knows its parent
// only by a raw back pointer that the parent clears when it lets the child go. A node
// owns its actions and its timers, so they end with it. Removing a node from its
// parent takes it off stage: its actions and timers stop at once (cleanup) and its
// callbacks never run again.
//
// Lifecycle order: when a subtree goes on stage, a parent's onEnter runs before its
// children's; when it leaves, children's onExit run before the parent's.
//
// Time: actions and timers advance only while the node is on stage (inside the
// running scene, or the incoming scene of a transition). Each frame the director
// first steps the actions of every node that has some, then the particles, then the
// timers, in draw order (parent first, children by z). It does not walk the tree for
// this: it keeps lists of those nodes, made again only when treeChanges() has moved on
// (docs/architecture.md). Something started during a frame gets its first step in the
// next frame, so an action of duration d started at virtual time t completes exactly at
// t + d (to the frame).
//
// Actions run and timers scheduled on a node that is not yet on stage wait and start
// when it enters (build a sprite, give it actions, then add it).
//
// Changing children while the nodes are stepped is allowed: a frame steps the nodes it
// began with, a node removed meanwhile is kept alive until the steps end, and one added
// meanwhile is first stepped in the next frame.

#include "engine/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Action;
class Node;
struct Touch;
using NodePtr = std::shared_ptr<Node>;
using ActionPtr = std::unique_ptr<Action>;

class Node : public std::enable_shared_from_this<Node> {
  public:
    static constexpr int kInvalidTag = -1;
    // A repeat count meaning "until cancelled".
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- Hierarchy ----------------------------------------------------------
    // Adds `child` (which must have no parent) at z-order `z`; equal z keeps insertion order.
    void addChild(NodePtr child, int z = 0, int tag = kInvalidTag);
    // Removes `child`, stopping its (and its subtree's) actions and timers.
    void removeChild(Node* child);
    void removeFromParent();
    void removeAllChildren();
    Node* parent() const { return parent_; }
    // Children in draw order: by z, then by order of arrival.
    const std::vector<NodePtr>& children() const;
    Node* getChildByTag(int tag) const;
    // The scene at the root of this node's tree, or null.
    Node* root();

    // --- Geometry -----------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    Vec2 position() const { return position_; }
    // Normalised anchor: (0,0) bottom-left, (0.5,0.5) centre (the default).
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    // When true, the position places the node's bottom-left corner, and the anchor is
    // only the pivot of scale and rotation (layers, scenes and menus).
    void setIgnoreAnchorPointForPosition(bool v) { ignoreAnchor_ = v; }
    bool ignoresAnchorPointForPosition() const { return ignoreAnchor_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Degrees, positive clockwise.
    void setRotation(float deg) { rotation_ = deg; }
    float rotation() const { return rotation_; }
    void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }
    // Re-sorts the node among its siblings (it arrives last among equal z).
    void setZOrder(int z);
    int zOrder() const { return z_; }

    // Local space to parent space.
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    // The content rectangle transformed into the parent's space (axis-aligned).
    Rect boundingBox() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The touch's world location in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch& t) const;

    // --- Appearance ---------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t opacity() const { return opacity_; }
    // Multiplies the node's own colour (white leaves it unchanged).
    void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }

    // --- Actions ------------------------------------------------------------
    // Runs `action` on this node and returns it (owned by the node). The action takes its
    // start values (position, scale, picture...) at its first step, in the next frame
    // on stage, so a node may be placed after runAction and before it goes on stage.
    Action* runAction(ActionPtr action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // --- Timers -------------------------------------------------------------
    using TimerFn = std::function<void(float dt)>;
    // Calls `fn` every `interval` seconds (0: every frame) after an initial `delay`,
    // `repeat` + 1 times in all (kRepeatForever: until cancelled). Scheduling a key that
    // is already pending on this node does nothing: no second timer, no restart.
    void schedule(std::string key, TimerFn fn, float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0);
    // Calls `fn` once, `delay` seconds from now; same rule for a pending key.
    void scheduleOnce(std::string key, TimerFn fn, float delay);
    void unschedule(std::string_view key);
    void unscheduleAllTimers();
    bool isScheduled(std::string_view key) const;

    // --- Lifecycle ----------------------------------------------------------
    // True while the node is part of the running scene (or an incoming transition scene).
    bool isRunning() const { return running_; }
    // Hooks run as the node goes on / off stage; the engine walks the subtree itself
    // (parent's onEnter first, children's onExit first), so overrides need not call
    // the base, which does nothing.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    void cleanup();

    // --- Introspection (scripted runner dumps, tests) -----------------------
    virtual const char* typeName() const { return "Node"; }
    // The picture file this node shows, or "" (sprites, menu items, particles).
    virtual std::string pictureName() const { return {}; }
    // The class name of the screen whose layer this is, or "".
    void setScreenName(std::string n) { screenName_ = std::move(n); }
    const std::string& screenName() const { return screenName_; }

    // What the director looks for in a tree each frame and at each touch, told apart
    // without a type test per node.
    enum class Role : uint8_t { Plain, Layer, Menu, Particles };
    Role role() const { return role_; }

    // Engine-internal: advance actions / timers by dt (called by the director).
    void stepActions(float dt);
    void stepTimers(float dt);
    // Engine-internal: the director opens a new update pass each frame; actions and
    // timers started during a pass get their first step in the next one.
    static void beginUpdatePass();
    static uint64_t updatePass();
    // Engine-internal: a count that grows whenever a tree's shape or draw order changes
    // (a child added, removed or re-sorted) or a node without actions (or timers)
    // gains one. The director keeps the list of nodes it steps while the count
    // stands still, instead of walking the whole tree each frame.
    static uint64_t treeChanges();
    // Engine-internal: while the director steps the nodes it marked with `mark`, a
    // subtree holding one of them that is removed is kept alive in `held` (so the
    // director's plain pointers stay valid until it empties `held` after the steps).
    static void openStepping(uint64_t mark, std::vector<NodePtr>* held);
    static void closeStepping();

  protected:
    void setRole(Role r) { role_ = r; }

  private:
    friend class Director;
    struct Timer;
    struct ActionEntry {
        ActionPtr action;
        uint64_t pass;        // update pass in which it was run
        bool started = false; // start() runs just before the first step
    };
    void insertChild(NodePtr child);
    bool holdsMarked(uint64_t mark) const;
    void setRunningRecursive(bool entering);
    void retireAction(size_t index);
    // Out of the stepping loop (rare): erases the holes retired actions left.
    [[gnu::noinline]] void dropRetiredActions();

    // First what stepping actions reads and writes every frame, side by side, so a node
    // with a running action costs as few cache lines as may be.
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    bool running_ = false;
    bool actionHoles_ = false; // null entries wait in actions_
    bool visible_ = true;
    uint8_t opacity_ = 255;
    std::vector<ActionEntry> actions_; // null entries: retired while stepping
    int steppingActions_ = 0;
    Color3B color_;
    Role role_ = Role::Plain;

    Node* parent_ = nullptr;
    std::vector<NodePtr> children_; // kept sorted by (z, arrival)
    Vec2 anchor_{0.5f, 0.5f};
    bool ignoreAnchor_ = false;
    Size contentSize_;
    int z_ = 0;
    uint64_t arrival_ = 0;
    int tag_ = kInvalidTag;
    std::string screenName_;

    std::vector<ActionPtr> retiredActions_; // stopped while stepping; freed after the step
    std::vector<std::unique_ptr<Timer>> timers_;
    int steppingTimers_ = 0;
    bool deadTimers_ = false;  // dead timers wait in timers_
    uint64_t steppedMark_ = 0; // the director's list of nodes to step that holds this one
};

} // namespace eng
