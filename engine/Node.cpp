#include "engine/Node.h"

#include "engine/Action.h"
#include "engine/Engine.h"
#include "engine/Layer.h"
#include "engine/Touch.h"

#include <algorithm>

namespace eng {

namespace {
// Engine-wide counters: only one engine runs at a time and both only grow, so sharing
// them between engines in one process is harmless.
uint64_t gUpdatePass = 0;
uint64_t gArrival = 0;
uint64_t gTreeChanges = 0;
// While the director steps its list of nodes: the list's mark, and where removed
// subtrees holding a listed node wait until the steps are over.
uint64_t gSteppingMark = 0;
std::vector<NodePtr>* gHeld = nullptr;
constexpr double kTimeEpsilon = 1e-6;
} // namespace

struct Node::Timer {
    std::string key;
    TimerFn fn;
    double interval = 0;
    unsigned repeat = 0; // fires still to come after the next one (kRepeatForever: endless)
    double elapsed = 0;  // seconds counted since the timer started counting
    double nextDue = 0;  // elapsed time of the next firing
    uint64_t pass = 0;   // update pass in which it was scheduled
    bool dead = false;   // unscheduled or finished; erased once no step is on the stack
};

void Node::beginUpdatePass() {
    ++gUpdatePass;
}
uint64_t Node::updatePass() {
    return gUpdatePass;
}
uint64_t Node::treeChanges() {
    return gTreeChanges;
}
void Node::openStepping(uint64_t mark, std::vector<NodePtr>* held) {
    gSteppingMark = mark;
    gHeld = held;
}
void Node::closeStepping() {
    gSteppingMark = 0;
    gHeld = nullptr;
}

bool Node::holdsMarked(uint64_t mark) const {
    if (steppedMark_ == mark) return true;
    return std::any_of(children_.begin(), children_.end(),
                       [mark](const NodePtr& c) { return c->holdsMarked(mark); });
}

Node::Node() : arrival_(++gArrival) {}

Node::~Node() {
    for (auto& c : children_)
        c->parent_ = nullptr;
}

// --- Hierarchy ----------------------------------------------------------------

void Node::insertChild(NodePtr child) {
    // Arrival order only grows, so the upper bound by z keeps ties in arrival order.
    auto it = std::upper_bound(children_.begin(), children_.end(), child->z_,
                               [](int z, const NodePtr& n) { return z < n->z_; });
    children_.insert(it, std::move(child));
    ++gTreeChanges;
}

void Node::addChild(NodePtr child, int z, int tag) {
    if (!child) {
        logf("addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        logf("addChild: a %s already has a parent; ignored", child->typeName());
        return;
    }
    for (Node* p = this; p; p = p->parent_) {
        if (p == child.get()) {
            logf("addChild: a %s cannot be added below itself; ignored", child->typeName());
            return;
        }
    }
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = ++gArrival;
    if (tag != kInvalidTag) child->tag_ = tag;
    Node* raw = child.get();
    insertChild(std::move(child));
    if (running_ && !raw->running_) raw->setRunningRecursive(true);
}

void Node::removeChild(Node* child) {
    if (!child || child->parent_ != this) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const NodePtr& n) { return n.get() == child; });
    if (it == children_.end()) return;
    NodePtr keep = *it;
    if (child->running_) child->setRunningRecursive(false);
    child->cleanup();
    // onExit hooks may have changed the child list; look again.
    it = std::find_if(children_.begin(), children_.end(),
                      [child](const NodePtr& n) { return n.get() == child; });
    if (it != children_.end()) {
        children_.erase(it);
        ++gTreeChanges;
        // The director may be stepping a node of this subtree right now, or later in
        // this frame, through a plain pointer: the subtree ends after the steps.
        if (gSteppingMark && child->holdsMarked(gSteppingMark)) gHeld->push_back(keep);
    }
    child->parent_ = nullptr;
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
    auto snapshot = children_;
    for (auto& c : snapshot)
        removeChild(c.get());
}

const std::vector<NodePtr>& Node::children() const {
    return children_;
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return dynamic_cast<Scene*>(n) ? n : nullptr;
}

void Node::setZOrder(int z) {
    z_ = z;
    arrival_ = ++gArrival;
    if (!parent_) return;
    auto& sib = parent_->children_;
    auto it =
        std::find_if(sib.begin(), sib.end(), [this](const NodePtr& n) { return n.get() == this; });
    if (it == sib.end()) return;
    NodePtr self = std::move(*it);
    sib.erase(it);
    parent_->insertChild(std::move(self));
}

// --- Geometry -----------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    Vec2 anchorPts{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    Vec2 t = ignoreAnchor_ ? position_ + anchorPts : position_;
    return AffineTransform::translation(t.x, t.y) * AffineTransform::rotation(rotation_) *
           AffineTransform::scaling(scaleX_, scaleY_) *
           AffineTransform::translation(-anchorPts.x, -anchorPts.y);
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

AffineTransform Node::worldToNodeTransform() const {
    return nodeToWorldTransform().inverse();
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return worldToNodeTransform().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

Vec2 Node::convertTouchToNodeSpace(const Touch& t) const {
    return convertToNodeSpace(t.location);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- Actions ------------------------------------------------------------------

Action* Node::runAction(ActionPtr action) {
    if (!action) {
        logf("runAction: null action ignored");
        return nullptr;
    }
    Action* raw = action.get();
    if (actions_.empty()) ++gTreeChanges; // now actions to step
    actions_.push_back({std::move(action), gUpdatePass});
    return raw;
}

void Node::retireAction(size_t index) {
    ActionPtr a = std::move(actions_[index].action);
    if (steppingActions_ > 0) {
        // The action (or one that owns it) may be mid-step; keep it alive until the
        // step unwinds and leave a hole so indices stay valid.
        retiredActions_.push_back(std::move(a));
        actionHoles_ = true;
        retiredActions_.back()->stop();
    } else {
        actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(index));
        a->stop();
    }
}

void Node::stopAllActions() {
    for (size_t i = actions_.size(); i-- > 0;) {
        if (i >= actions_.size()) continue; // a stop() hook shrank the list
        if (actions_[i].action) retireAction(i);
    }
}

void Node::stopAction(Action* action) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].action.get() == action) {
            retireAction(i);
            return;
        }
    }
}

void Node::stopActionByTag(int tag) {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].action && actions_[i].action->tag() == tag) {
            retireAction(i);
            return;
        }
    }
}

Action* Node::getActionByTag(int tag) const {
    for (auto& e : actions_)
        if (e.action && e.action->tag() == tag) return e.action.get();
    return nullptr;
}

size_t Node::numberOfRunningActions() const {
    return static_cast<size_t>(
        std::count_if(actions_.begin(), actions_.end(),
                      [](const ActionEntry& e) { return e.action != nullptr; }));
}

// The director keeps the node alive through the step (a callback may drop its last
// owner: see openStepping).
void Node::stepActions(float dt) {
    if (!running_ || actions_.empty()) return;
    ++steppingActions_;
    // Actions started during this step are appended and skipped by their pass stamp.
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!running_) break;
        Action* a = actions_[i].action.get();
        if (!a || actions_[i].pass == gUpdatePass) continue;
        if (!actions_[i].started) {
            actions_[i].started = true;
            a->start(this);
        }
        a->step(dt);
        if (!a->isDone()) continue;
        // The action may have been stopped (and moved) by its own callbacks.
        if (i < actions_.size() && actions_[i].action.get() == a) retireAction(i);
    }
    if (--steppingActions_ == 0 && actionHoles_) dropRetiredActions();
}

void Node::dropRetiredActions() {
    actionHoles_ = false;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                  [](const ActionEntry& e) { return !e.action; }),
                   actions_.end());
    auto retired = std::move(retiredActions_);
    retiredActions_.clear();
}

// --- Timers -------------------------------------------------------------------

void Node::schedule(std::string key, TimerFn fn, float interval, unsigned repeat, float delay) {
    if (!fn) {
        logf("schedule: empty callback for \"%s\" ignored", key.c_str());
        return;
    }
    if (isScheduled(key)) return;
    if (timers_.empty()) ++gTreeChanges; // now timers to step
    auto t = std::make_unique<Timer>();
    t->key = std::move(key);
    t->fn = std::move(fn);
    t->interval = interval > 0 ? interval : 0;
    t->repeat = repeat;
    t->nextDue = delay > 0 ? delay : t->interval;
    t->pass = gUpdatePass;
    timers_.push_back(std::move(t));
}

void Node::scheduleOnce(std::string key, TimerFn fn, float delay) {
    schedule(std::move(key), std::move(fn), 0, 0, delay);
}

void Node::unschedule(std::string_view key) {
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i]->dead || timers_[i]->key != key) continue;
        if (steppingTimers_ > 0)
            timers_[i]->dead = deadTimers_ = true;
        else
            timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void Node::unscheduleAllTimers() {
    if (steppingTimers_ > 0) {
        for (auto& t : timers_)
            t->dead = true;
        deadTimers_ = !timers_.empty();
    } else {
        auto dropped = std::move(timers_);
        timers_.clear();
    }
}

bool Node::isScheduled(std::string_view key) const {
    return std::any_of(timers_.begin(), timers_.end(), [key](const std::unique_ptr<Timer>& t) {
        return !t->dead && t->key == key;
    });
}

void Node::stepTimers(float dt) {
    if (!running_ || timers_.empty()) return;
    ++steppingTimers_;
    // Timer objects are heap-allocated and only erased below, so a callback that
    // unschedules or schedules keys leaves `t` valid.
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (!running_) break;
        Timer& t = *timers_[i];
        if (t.dead || t.pass == gUpdatePass) continue;
        t.elapsed += dt;
        if (t.elapsed < t.nextDue - kTimeEpsilon) continue;
        float arg = t.interval > 0 ? static_cast<float>(t.interval) : dt;
        if (t.repeat == 0)
            t.dead = deadTimers_ =
                true; // before the call, so the callback may schedule the key again
        else if (t.repeat != kRepeatForever)
            --t.repeat;
        t.nextDue = t.interval > 0 ? t.nextDue + t.interval : t.elapsed;
        t.fn(arg);
    }
    if (--steppingTimers_ == 0 && deadTimers_) {
        deadTimers_ = false;
        // Move the dead out first: destroying a callback may release nodes whose
        // destructors touch this list.
        std::vector<std::unique_ptr<Timer>> dead;
        for (auto& t : timers_)
            if (t->dead) dead.push_back(std::move(t));
        timers_.erase(std::remove(timers_.begin(), timers_.end(), nullptr), timers_.end());
    }
}

// --- Lifecycle ----------------------------------------------------------------

void Node::onEnter() {}
void Node::onExit() {}

void Node::setRunningRecursive(bool entering) {
    auto keep = weak_from_this().lock();
    if (entering) {
        running_ = true;
        onEnter();
        auto snapshot = children_;
        for (auto& c : snapshot)
            if (running_ && c->parent_ == this && !c->running_) c->setRunningRecursive(true);
    } else {
        auto snapshot = children_;
        for (auto& c : snapshot)
            if (c->parent_ == this && c->running_) c->setRunningRecursive(false);
        onExit();
        running_ = false;
    }
}

void Node::cleanup() {
    auto keep = weak_from_this().lock();
    stopAllActions();
    unscheduleAllTimers();
    auto snapshot = children_;
    for (auto& c : snapshot)
        c->cleanup();
}

} // namespace eng
