#include "engine/Director.h"

#include "engine/Engine.h"
#include "engine/Menu.h"
#include "engine/Particles.h"

#include <algorithm>

namespace eng {

namespace {

// Marks of the directors' lists of nodes to step, unique across directors.
uint64_t gBusyMarks = 0;

// The subtree's layers and menus, each in draw order.
void collectReceivers(Node& n, std::vector<Node*>& layers, std::vector<Node*>& menus) {
    if (n.role() == Node::Role::Layer) layers.push_back(&n);
    if (n.role() == Node::Role::Menu) menus.push_back(&n);
    for (auto& c : n.children())
        collectReceivers(*c, layers, menus);
}

// Owning pointers to the listed nodes, so that a handler removing one of them (or the
// whole screen) leaves the rest of the dispatch on live nodes.
template <class T> std::vector<std::shared_ptr<T>> held(const std::vector<Node*>& nodes) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(nodes.size());
    for (Node* n : nodes)
        out.push_back(std::static_pointer_cast<T>(n->shared_from_this()));
    return out;
}

} // namespace

Director::Director(Engine& engine) : engine_(engine) {}

// The nodes of the subtree, in draw order (a parent, then its children by z), that have
// something to step: actions, particles and timers, each list's nodes marked `mark`.
// Anything started during a frame gets its first step in the next one, so the others
// can be left out until the next change.
void Director::collectBusy(Node& n, uint64_t mark, Busy& out) {
    bool listed = false;
    if (!n.actions_.empty()) {
        out.actions.push_back(&n);
        listed = true;
    }
    if (n.role() == Node::Role::Particles) {
        out.particles.push_back(static_cast<ParticleSystem*>(&n));
        listed = true;
    }
    if (!n.timers_.empty()) {
        out.timers.push_back(&n);
        listed = true;
    }
    if (listed) n.steppedMark_ = mark;
    for (auto& c : n.children_)
        collectBusy(*c, mark, out);
}

Director::~Director() {
    // Stop what the trees still run, so callbacks holding nodes release them. No onExit
    // hooks here: the engine around us is going away.
    if (running_) running_->cleanup();
    if (fade_.from) fade_.from->cleanup();
    for (auto& p : pending_)
        if (p.scene) p.scene->cleanup();
}

// --- Window and design resolution ------------------------------------------------

void Director::setFrameSize(Size pixels) {
    frameSize_ = pixels;
}

void Director::setDesignResolution(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        logf("setDesignResolution: %gx%g is not a size; ignored", design.width, design.height);
        return;
    }
    design_ = design;
    designSet_ = true;
}

Size Director::winSize() const {
    return designSet_ ? design_ : frameSize_;
}

Letterbox Director::letterbox() const {
    return Letterbox::fit(winSize(), frameSize_);
}

float Director::viewScale() const {
    return letterbox().scale;
}

Vec2 Director::viewOffset() const {
    return letterbox().offset;
}

Vec2 Director::viewToWorld(Vec2 view) const {
    return letterbox().toWorld(view);
}

Vec2 Director::worldToView(Vec2 world) const {
    return letterbox().toFrame(world);
}

// --- Scenes --------------------------------------------------------------------------

void Director::runWithScene(ScenePtr scene) {
    if (!scene) {
        logf("runWithScene: null scene ignored");
        return;
    }
    if (scene == running_) return;
    ScenePtr old = std::move(running_);
    exitScene(old);
    running_ = std::move(scene);
    old.reset();
    enterScene(running_);
}

void Director::replaceScene(ScenePtr scene, Transition t) {
    if (!scene) {
        logf("replaceScene: null scene ignored");
        return;
    }
    bool fade = t.kind == Transition::Kind::Fade && t.duration > 0;
    Json fields = Json::object();
    fields.set("kind", fade ? "fade" : "none").set("duration", fade ? t.duration : 0.0f);
    engine_.emit("transition", std::move(fields));
    pending_.push_back({std::move(scene), fade ? t : Transition::none()});
}

float Director::fadeAlpha() const {
    if (!fade_.active || fade_.duration <= 0) return 0;
    double p = std::clamp(fade_.elapsed / fade_.duration, 0.0, 1.0);
    return static_cast<float>(p < 0.5 ? 2 * p : 2 * (1 - p));
}

Scene* Director::sceneToDraw() const {
    if (fade_.active && fade_.elapsed < fade_.duration / 2) return fade_.from.get();
    return running_.get();
}

void Director::enterScene(const ScenePtr& s) {
    if (s && !s->isRunning()) s->setRunningRecursive(true);
}

void Director::exitScene(const ScenePtr& s) {
    if (!s) return;
    if (s->isRunning()) s->setRunningRecursive(false);
    s->cleanup();
}

void Director::applyPending() {
    if (pending_.empty() || fade_.active) return;
    auto requests = std::move(pending_);
    pending_.clear();
    Pending next = std::move(requests.back());
    requests.pop_back();
    // Scenes asked for and overtaken by a later request never go on stage.
    for (auto& r : requests)
        if (r.scene && r.scene != next.scene && r.scene != running_) r.scene->cleanup();
    requests.clear();
    if (next.scene == running_) return;

    // Touches in progress belong to the scene that is leaving.
    touches_.clear();
    ScenePtr old = running_;
    if (next.t.kind == Transition::Kind::Fade && old) {
        running_ = std::move(next.scene);
        enterScene(running_);
        fade_.active = true;
        fade_.from = std::move(old);
        fade_.elapsed = 0;
        fade_.duration = next.t.duration;
    } else {
        exitScene(old);
        running_ = std::move(next.scene);
        old.reset();
        enterScene(running_);
    }
}

// --- Frame ----------------------------------------------------------------------------

void Director::update(double dt) {
    if (paused_) return;
    Node::beginUpdatePass();
    float fdt = static_cast<float>(dt);
    if (ScenePtr stage = running_) {
        if (!busyStamp_.current(stage)) {
            busy_.actions.clear();
            busy_.particles.clear();
            busy_.timers.clear();
            busyMark_ = ++gBusyMarks;
            collectBusy(*stage, busyMark_, busy_);
            busyStamp_.take(stage);
        }
        // The list stands for the whole frame, so nodes added or removed meanwhile
        // change nothing this frame; the removed stay alive in held_ until the end.
        Node::openStepping(busyMark_, &held_);
        bool over = false;
        const size_t count = busy_.actions.size();
        for (size_t i = 0; i < count; ++i) {
            Node* n = busy_.actions[i];
            // The next node and its first action, while this one steps: most of a
            // frame's nodes each run one looping action, and fetching them in turn
            // would wait on memory for each.
            if (i + 1 < count) {
                const Node* next = busy_.actions[i + 1];
                __builtin_prefetch(next);
                if (!next->actions_.empty())
                    __builtin_prefetch(next->actions_.front().action.get());
            }
            n->stepActions(fdt);
            over = over || n->actions_.empty();
        }
        for (ParticleSystem* p : busy_.particles)
            if (p->isRunning()) p->updateParticles(fdt);
        // Nodes whose actions (or timers) are all over leave that list; they come back
        // with the change their next action or timer makes. (Actions started by a timer
        // below are a change too.)
        if (over) std::erase_if(busy_.actions, [](const Node* n) { return n->actions_.empty(); });
        over = false;
        for (Node* n : busy_.timers) {
            n->stepTimers(fdt);
            over = over || n->timers_.empty();
        }
        if (over) std::erase_if(busy_.timers, [](const Node* n) { return n->timers_.empty(); });
        Node::closeStepping();
        auto held = std::move(held_);
        held_.clear();
    }
    bool left = false;
    if (settleLeft_ > 0) settleLeft_ = std::max(0.0, settleLeft_ - dt);
    if (fade_.active) {
        fade_.elapsed += dt;
        if (fade_.elapsed >= fade_.duration - 1e-6) {
            ScenePtr old = std::move(fade_.from);
            fade_ = Fade{};
            settleLeft_ = settleTime_;
            exitScene(old);
            left = true;
        }
    }
    ScenePtr before = running_;
    applyPending();
    left = left || (before && before != running_ && !fade_.active);
    before.reset();
    // The scene that left is gone with its nodes: so are the pictures only it used.
    if (left) engine_.resources().dropUnused();
}

// --- Input ---------------------------------------------------------------------------

void Director::touchesBegan(std::span<const ViewTouch> touches) {
    dispatch(Phase::Began, touches);
}
void Director::touchesMoved(std::span<const ViewTouch> touches) {
    dispatch(Phase::Moved, touches);
}
void Director::touchesEnded(std::span<const ViewTouch> touches) {
    dispatch(Phase::Ended, touches);
}
void Director::touchesCancelled(std::span<const ViewTouch> touches) {
    dispatch(Phase::Cancelled, touches);
}

const Director::Receivers& Director::receivers(const ScenePtr& stage) {
    Receivers& r = receivers_;
    if (!r.stamp.current(stage)) {
        r.layers.clear();
        r.menus.clear();
        collectReceivers(*stage, r.layers, r.menus);
        r.stamp.take(stage);
    }
    return r;
}

void Director::dispatch(Phase phase, std::span<const ViewTouch> touches) {
    ScenePtr scene = running_; // handlers may replace or drop nodes; keep the tree alive
    bool blocked = !scene || fade_.active;
    std::vector<Touch> unclaimed;
    for (const ViewTouch& vt : touches) {
        Vec2 view{vt.x, vt.y};
        Vec2 world = viewToWorld(view);
        if (phase == Phase::Began) {
            if (blocked || settleLeft_ > 0) {
                // A burst of taps that began on the last screen: the settle time runs
                // again from each of them, so only a tap after a pause reaches the new one.
                if (!blocked) settleLeft_ = settleTime_;
                // Dropped with everything that follows from it.
                touches_.erase(vt.id);
                continue;
            }
            // A began for an id still held means its end was lost: cancel the old one.
            if (auto stale = touches_.find(vt.id); stale != touches_.end()) {
                auto held = stale->second.menu.lock();
                auto m = held && held->role() == Node::Role::Menu
                             ? std::static_pointer_cast<Menu>(held)
                             : nullptr;
                Touch old = stale->second.touch;
                touches_.erase(stale);
                if (m) m->touchCancelled(old);
            }
            TouchState st;
            st.touch = Touch{vt.id, view, world, world, world};
            auto menus = held<Menu>(receivers(scene).menus);
            for (auto it = menus.rbegin(); it != menus.rend(); ++it) {
                Menu& m = **it;
                if (!m.isRunning() || !m.isEnabled() || !m.isVisibleInTree()) continue;
                if (m.touchBegan(st.touch)) {
                    st.claimed = true;
                    st.menu = *it;
                    break;
                }
            }
            if (!st.claimed) unclaimed.push_back(st.touch);
            touches_[vt.id] = std::move(st);
            ++touchesBegun_;
            continue;
        }
        auto it = touches_.find(vt.id);
        if (it == touches_.end()) continue;
        TouchState& st = it->second;
        st.touch.view = view;
        st.touch.previousLocation = st.touch.location;
        st.touch.location = world;
        Touch touch = st.touch;
        bool claimed = st.claimed;
        auto menuNode = st.menu.lock();
        if (phase == Phase::Ended || phase == Phase::Cancelled) touches_.erase(it);
        if (blocked) continue;
        if (!claimed) {
            unclaimed.push_back(touch);
            continue;
        }
        auto* menu = menuNode && menuNode->role() == Node::Role::Menu
                         ? static_cast<Menu*>(menuNode.get())
                         : nullptr;
        if (!menu || !menu->isRunning()) continue;
        switch (phase) {
        case Phase::Moved:
            menu->touchMoved(touch);
            break;
        case Phase::Ended:
            menu->touchEnded(touch);
            break;
        case Phase::Cancelled:
            menu->touchCancelled(touch);
            break;
        case Phase::Began:
            break;
        }
    }
    if (blocked || unclaimed.empty()) return;
    auto layers = held<Layer>(receivers(scene).layers);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        Layer& l = **it;
        if (!l.isRunning() || !l.isTouchEnabled()) continue;
        switch (phase) {
        case Phase::Began:
            l.onTouchesBegan(unclaimed);
            break;
        case Phase::Moved:
            l.onTouchesMoved(unclaimed);
            break;
        case Phase::Ended:
            l.onTouchesEnded(unclaimed);
            break;
        case Phase::Cancelled:
            l.onTouchesCancelled(unclaimed);
            break;
        }
    }
}

void Director::backKey() {
    if (!running_ || fade_.active) return;
    ScenePtr scene = running_;
    for (auto& l : held<Layer>(receivers(scene).layers))
        if (l->isRunning() && l->isKeypadEnabled()) l->keyBackClicked();
}

} // namespace eng
