#pragma once
// The director: the window and design resolution, the running scene, scene replacement
// (at once or through a fade through black), the per-frame update and touch routing.

#include "engine/Layer.h"
#include "engine/Letterbox.h"
#include "engine/Touch.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace eng {

class Engine;
class Menu;
class ParticleSystem;

struct Transition {
    enum class Kind { None, Fade } kind = Kind::None;
    float duration = 0;
    static Transition none() { return {}; }
    static Transition fade(float seconds) { return {Kind::Fade, seconds}; }
};

class Director {
  public:
    explicit Director(Engine& engine);
    ~Director();

    // --- Window and design resolution ------------------------------------------
    // The frame (window / surface) size in pixels.
    void setFrameSize(Size pixels);
    Size frameSize() const { return frameSize_; }
    // Design resolution with the show-all policy: the whole design area is shown with
    // one uniform scale, letter-boxed (centred) in the frame.
    void setDesignResolution(Size design);
    // The size the game lays out in: the design resolution (the frame size until set).
    Size winSize() const;
    // The design area as shown in the frame; drawing and touches both go through it.
    Letterbox letterbox() const;
    // Pixels per design unit, and the letter-box offset of the design area in the frame.
    float viewScale() const;
    Vec2 viewOffset() const;
    // View point (pixels, origin top-left) to world point (origin bottom-left) and back.
    Vec2 viewToWorld(Vec2 view) const;
    Vec2 worldToView(Vec2 world) const;
    void setFrameInterval(double seconds) { frameInterval_ = seconds; }
    double frameInterval() const { return frameInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    void setDepthTest(bool on) { depthTest_ = on; }

    // --- Scenes -------------------------------------------------------------------
    // Starts the first scene (takes effect at once).
    void runWithScene(ScenePtr scene);
    // Replaces the running scene at the end of the current frame's update, at once or
    // through a fade through black. With a fade, the new scene is on stage (its timers
    // and actions run) from the start; the old one is paused, drawn during the first
    // half, and leaves when the fade ends. No input reaches either scene during a fade.
    // A request made during a fade takes effect when that fade ends; the last request wins.
    void replaceScene(ScenePtr scene, Transition t = Transition::none());
    // After a fade ends, touches that begin within `seconds` are dropped too (default 0),
    // and each one dropped starts that time again: a burst of taps that carries on from
    // the last screen is dropped whole, and the first tap after a pause of `seconds` acts.
    void setSettleTime(double seconds) { settleTime_ = seconds > 0 ? seconds : 0; }
    // True while a fade runs or its settle time after it has not passed.
    bool isSettling() const { return fade_.active || settleLeft_ > 0; }
    Scene* runningScene() const { return running_.get(); }
    ScenePtr runningScenePtr() const { return running_; }
    bool isInTransition() const { return fade_.active; }
    // During a fade: the outgoing scene (else null), black overlay alpha 0..1, and which
    // scene to draw now.
    Scene* outgoingScene() const { return fade_.active ? fade_.from.get() : nullptr; }
    float fadeAlpha() const;
    Scene* sceneToDraw() const;

    // --- Frame --------------------------------------------------------------------
    // One frame: actions, particles and timers of the scene(s) on stage, then any
    // pending replacement. Does nothing while paused.
    void update(double dt);
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // --- Input (engine thread) ----------------------------------------------------
    void touchesBegan(std::span<const ViewTouch> touches);
    void touchesMoved(std::span<const ViewTouch> touches);
    void touchesEnded(std::span<const ViewTouch> touches);
    void touchesCancelled(std::span<const ViewTouch> touches);
    void backKey();
    // Fingers on the screen now, whether a menu or the layers follow them.
    size_t touchesHeld() const { return touches_.size(); }
    // Touches begun since the start, counted when the scene takes them (none during a
    // fade). A tap whose down and up arrive between two frames leaves no finger held but
    // still moves this count on.
    uint64_t touchesBegun() const { return touchesBegun_; }

  private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void dispatch(Phase phase, std::span<const ViewTouch> touches);
    void applyPending();
    // What a list of the running scene's nodes was made from: the scene, known by owner
    // (a scene made after it went cannot pass for it, as a reused address could), and the
    // tree change count then. While both stand no listed node can have gone.
    struct SceneStamp {
        std::weak_ptr<const Scene> scene;
        uint64_t changes = 0;
        bool current(const ScenePtr& stage) const {
            return !scene.owner_before(stage) && !stage.owner_before(scene) &&
                   changes == Node::treeChanges();
        }
        void take(const ScenePtr& stage) {
            scene = stage;
            changes = Node::treeChanges();
        }
    };
    struct Busy {
        std::vector<Node*> actions, timers;
        std::vector<ParticleSystem*> particles;
    };
    static void collectBusy(Node& n, uint64_t mark, Busy& out);
    void enterScene(const ScenePtr& s);
    void exitScene(const ScenePtr& s);

    Engine& engine_;
    Size frameSize_;
    Size design_;
    bool designSet_ = false;
    double frameInterval_ = 1.0 / 60;
    bool displayStats_ = false, depthTest_ = true;
    bool paused_ = false;
    ScenePtr running_;
    struct Pending {
        ScenePtr scene;
        Transition t;
    };
    std::vector<Pending> pending_;
    struct Fade {
        bool active = false;
        ScenePtr from;
        double elapsed = 0, duration = 0;
    } fade_;
    double settleTime_ = 0, settleLeft_ = 0;
    struct TouchState {
        Touch touch;
        std::weak_ptr<Node> menu; // the menu that claimed it, if any
        bool claimed = false;
    };
    std::map<int, TouchState> touches_;
    uint64_t touchesBegun_ = 0;
    // The stage's nodes with something to step, in draw order: rebuilt only when a tree
    // changed (Node::treeChanges) or another scene runs, so between rebuilds no node of
    // the list can have gone (a removal is a change).
    Busy busy_;
    SceneStamp busyStamp_;
    uint64_t busyMark_ = 0;
    std::vector<NodePtr> held_; // subtrees removed while their nodes were being stepped
    // The running scene's layers and menus in draw order, for touches and the back key:
    // looked for again, as the busy lists are, only when their stamp no longer stands.
    struct Receivers {
        std::vector<Node*> layers, menus;
        SceneStamp stamp;
    } receivers_;
    const Receivers& receivers(const ScenePtr& stage);
};

} // namespace eng
