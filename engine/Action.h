#pragma once
// Timed actions on nodes.
//
// An action is owned by the node it runs on (Node::runAction) and holds that node as a
// plain pointer, valid for the action's whole life. step(dt) advances it and returns
// the part of dt it did not use once it is done, so a sequence hands leftover time to
// its next step and long timelines do not drift. Instant actions use no time.
//
// Moves and jumps are relative and stack: each step adds only its own change to the
// node's current position, so two moves running at once on one node add up.

#include "engine/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;
class Action;
using ActionPtr = std::unique_ptr<Action>;

class Action {
  public:
    virtual ~Action() = default;
    // Binds the action to its node and captures start values.
    virtual void start(Node* target);
    // Advances by dt seconds; returns the unused part of dt once done (else 0).
    virtual float step(float dt) = 0;
    // Asked after every step, so a plain flag rather than a virtual call.
    bool isDone() const { return done_; }
    // Called when the action is stopped early or after it completes.
    virtual void stop() {}
    virtual float duration() const { return 0; }
    Node* target() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }

  protected:
    Node* target_ = nullptr;
    int tag_ = -1;
    bool done_ = false;
};

// Base of actions with a duration; subclasses implement update(t) for t in [0, 1].
class IntervalAction : public Action {
  public:
    explicit IntervalAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    void start(Node* target) override;
    float step(float dt) override;
    float duration() const override { return duration_; }
    virtual void update(float t) = 0;

  protected:
    float duration_;
    double elapsed_ = 0;
};

// --- Factories -----------------------------------------------------------------
// All positions, heights and angles are in the target's parent space / degrees.

ActionPtr moveTo(float duration, Vec2 position);
ActionPtr moveBy(float duration, Vec2 delta);
// `jumps` arcs of `height`, ending at position + delta (jumpBy) or at `position` (jumpTo).
ActionPtr jumpBy(float duration, Vec2 delta, float height, int jumps);
ActionPtr jumpTo(float duration, Vec2 position, float height, int jumps);
ActionPtr scaleTo(float duration, float scale);
ActionPtr scaleTo(float duration, float sx, float sy);
ActionPtr scaleBy(float duration, float sx, float sy);
// Turns the shorter way round to `angle`.
ActionPtr rotateTo(float duration, float angle);
ActionPtr rotateBy(float duration, float delta);
ActionPtr fadeIn(float duration);  // opacity to 255
ActionPtr fadeOut(float duration); // opacity to 0
ActionPtr fadeTo(float duration, unsigned char opacity);
ActionPtr tintTo(float duration, Color3B color);
ActionPtr show();
ActionPtr hide();
ActionPtr place(Vec2 position);
ActionPtr delay(float duration);
ActionPtr callFunc(std::function<void()> fn);
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr spawn(std::vector<ActionPtr> parts);
ActionPtr repeat(ActionPtr inner, unsigned times);
ActionPtr repeatForever(ActionPtr inner);
// Shows each picture for `delayPerFrame` s; with `restoreOriginal` the node's first
// picture comes back at the end. A delay of 0 ends on the last picture at once.
// The target must be a Sprite.
ActionPtr animate(std::vector<std::string> pictures, float delayPerFrame, bool restoreOriginal);

// Variadic conveniences: sequence(a, b, c) and spawn(a, b).
template <class... A> ActionPtr sequence(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return sequence(std::move(v));
}
template <class... A> ActionPtr spawn(ActionPtr first, A&&... rest) {
    std::vector<ActionPtr> v;
    v.push_back(std::move(first));
    (v.push_back(std::forward<A>(rest)), ...);
    return spawn(std::move(v));
}

// --- Easing (wrap an interval action) ------------------------------------------
// The wrapped action may also be a sequence, a spawn or a finite repeat: the curve then
// maps the progress of the whole (a sequence's steps are passed forward only).
ActionPtr easeIn(ActionPtr inner, float rate);
ActionPtr easeOut(ActionPtr inner, float rate);
ActionPtr easeInOut(ActionPtr inner, float rate);
ActionPtr easeBackIn(ActionPtr inner);
ActionPtr easeBackOut(ActionPtr inner);
ActionPtr easeBackInOut(ActionPtr inner);
ActionPtr easeBounceIn(ActionPtr inner);
ActionPtr easeBounceOut(ActionPtr inner);
ActionPtr easeBounceInOut(ActionPtr inner);

} // namespace eng
