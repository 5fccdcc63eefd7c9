/*
 * Changes nodes over time: position, scale, rotation, opacity, colour, visibility and sprite
 * pictures, alone or combined. The factories near the end build the actions; start() binds one to
 * a node and reads its start values, and step(dt) turns elapsed time into a progress that
 * update(t) applies. The containers Sequence, Spawn and Repeat can be driven in two ways: step()
 * passes real time to the children's own step(), while update(), used under Ease, passes them
 * progress only. start() also resets the run state, which is what lets Repeat run one object many
 * times. A callback may stop the container that is running it, so the flags around each child call
 * matter.
 */
#include "engine/Action.h"

#include "engine/Easing.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Tolerance in seconds for summed steps that fall just short. Three steps of 0.2f add up to about
// 0.600000009, a little less than 0.6f (about 0.600000024); without the tolerance a 0.6 s action
// would need a fourth step.
constexpr double kTimeEpsilon = 1e-6;

// Gives null for an action that has no update(t), so callers must check the result before passing
// progress on.
IntervalAction* asInterval(Action* a) {
    return dynamic_cast<IntervalAction*>(a);
}
} // namespace

void Action::start(Node* target) {
    target_ = target;
}

// Clears the clock and the done flag, so a finished action can be started again from zero.
void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
}

// With a duration of 1, 0.9 elapsed and a dt of 0.25, the action ends and returns 0.15. Once done,
// it uses no time and hands dt back whole.
float IntervalAction::step(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // A zero duration ends on the first step, even with dt 0, and so never reaches the division
    // below.
    if (duration_ <= 0 || elapsed_ >= duration_ - kTimeEpsilon) {
        // Set before update(1), so a callback fired from there already sees the action as done.
        done_ = true;
        // The last update gets exactly 1, not a quotient near it: ScaleTo and RotateTo compare
        // with 1 to write their exact end values.
        update(1);
        // The tolerance can end the action slightly before its duration, which would make the
        // difference negative; max keeps the leftover at zero or more.
        return static_cast<float>(std::max(0.0, elapsed_ - duration_));
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

namespace {

// --- Instant actions: no duration, act once when first updated -------------------

class Instant : public IntervalAction {
  public:
    Instant() : IntervalAction(0) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        // Rearmed on each start, so an instant action inside a repeat acts once per run.
        fired_ = false;
    }
    // Under easing, update() can come many times in one run, for example when this is the last
    // step of a sequence; fired_ lets only the first one act.
    void update(float) override {
        if (fired_ || !target_) return;
        // Set before fire(), so a callback that leads back here does not act twice.
        fired_ = true;
        fire();
    }

  protected:
    virtual void fire() = 0;

  private:
    bool fired_ = false;
};

class CallFunc final : public Instant {
  public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

  protected:
    void fire() override {
        // An empty function is allowed and does nothing.
        if (fn_) fn_();
    }

  private:
    std::function<void()> fn_;
};

class SetVisible final : public Instant {
  public:
    explicit SetVisible(bool v) : visible_(v) {}

  protected:
    void fire() override { target_->setVisible(visible_); }

  private:
    bool visible_;
};

class Place final : public Instant {
  public:
    explicit Place(Vec2 p) : pos_(p) {}

  protected:
    void fire() override { target_->setPosition(pos_); }

  private:
    Vec2 pos_;
};

// Changes nothing on the node; the waiting comes from the inherited step(), which counts the time
// and returns what is left over.
class Delay final : public IntervalAction {
  public:
    using IntervalAction::IntervalAction;
    void update(float) override {}
};

// --- Moves and jumps: relative, so concurrent ones on one node add up -------------

class MoveBy : public IntervalAction {
  public:
    // A jump is a move with arcs added to y. With height 0 or no jumps it is a plain move.
    MoveBy(float d, Vec2 delta, float height = 0, int jumps = 0)
        : IntervalAction(d), delta_(delta), height_(height), jumps_(jumps) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        start_ = previous_ = target->position();
    }
    // Example along one axis: from 100 with delta 50, t = 0.5 sets 125. If other code then moves
    // the node to 135, start_ becomes 110 and t = 1 ends at 160: the full 50 plus the other 10.
    void update(float t) override {
        Vec2 cur = target_->position();
        start_ += cur - previous_; // someone else moved the node meanwhile: keep that
        Vec2 p = start_ + delta_ * t;
        if (height_ != 0 && jumps_ > 0) {
            // The fraction of the jump: x less its whole part, as fmod(x, 1) gives it
            // (exactly, for any x the progress can reach), without the library call.
            float x = t * static_cast<float>(jumps_);
            float f = x - static_cast<float>(static_cast<int>(x));
            // A parabola that is 0 at take-off and landing and height_ in the middle. With 2 jumps
            // of height 40, t = 0.125 gives x = 0.25 and a lift of 30, t = 0.25 gives the full 40,
            // and t = 0.5 lands. At t = 1 f is 0, so the move ends without any lift.
            p.y += height_ * 4 * f * (1 - f);
        }
        target_->setPosition(p);
        // Must be the position just set; otherwise the next update would take this action's own
        // change for somebody else's.
        previous_ = p;
    }

  protected:
    Vec2 delta_;
    float height_;
    int jumps_;
    Vec2 start_, previous_;
};

// Becomes a relative move at start, when the distance is known. Movement added by other code while
// it runs therefore shifts the end point away from to_ by the same amount.
class MoveTo final : public MoveBy {
  public:
    MoveTo(float d, Vec2 to, float height = 0, int jumps = 0)
        : MoveBy(d, {}, height, jumps), to_(to) {}
    void start(Node* target) override {
        MoveBy::start(target);
        // Measured on each start, so a later step of a sequence goes from where the earlier steps
        // left the node.
        delta_ = to_ - target->position();
    }

  private:
    Vec2 to_;
};

// Writes absolute scales from values captured at start, so unlike moves, two of these running at
// once on one node do not add up: the later write wins.
class ScaleTo final : public IntervalAction {
  public:
    ScaleTo(float d, float sx, float sy, bool relative)
        : IntervalAction(d), endX_(sx), endY_(sy), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
        // A relative scale multiplies: from 2 with factor 1.5 the end is 3. Since the start value
        // is read anew on each start, repeating a factor of 2 goes 1, 2, 4, 8.
        toX_ = relative_ ? fromX_ * endX_ : endX_;
        toY_ = relative_ ? fromY_ * endY_ : endY_;
    }
    void update(float t) override {
        // Writes the end values themselves, free of the rounding in the interpolation.
        if (t == 1)
            target_->setScale(toX_, toY_);
        else
            target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
    }

  private:
    float endX_, endY_;
    bool relative_;
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

// For an absolute turn from 350 to 10 the difference of -340 becomes 20, so the node turns through
// 360 up to 370 and is then set to 10. A relative turn keeps its full angle, so 720 makes two
// whole turns.
class RotateTo final : public IntervalAction {
  public:
    RotateTo(float d, float angle, bool relative)
        : IntervalAction(d), angle_(angle), relative_(relative) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->rotation();
        // The shorter way round for rotateTo: a difference within [-180, 180].
        diff_ = relative_ ? angle_ : std::remainder(angle_ - from_, 360.0f);
    }
    void update(float t) override {
        // rotateTo ends on the exact angle asked for (the same direction modulo 360).
        if (t == 1 && !relative_)
            target_->setRotation(angle_);
        else
            target_->setRotation(from_ + diff_ * t);
    }

  private:
    float angle_;
    bool relative_;
    float from_ = 0, diff_ = 0;
};

class FadeTo final : public IntervalAction {
  public:
    FadeTo(float d, unsigned char to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->opacity();
    }
    // Interpolates in float and rounds only on writing, always from the opacity captured at start,
    // so rounding does not build up over the steps. From 255 to 0 at t = 0.25 the value before
    // rounding is 191.25.
    void update(float t) override {
        float v = from_ + (static_cast<float>(to_) - from_) * t;
        target_->setOpacity(roundToByte(v));
    }

  private:
    unsigned char to_;
    float from_ = 255;
};

class TintTo final : public IntervalAction {
  public:
    TintTo(float d, Color3B to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->color();
    }
    void update(float t) override {
        // Mixes one channel from its start value: 200 towards 100 at t = 0.5 gives 150.
        auto mix = [t](unsigned char a, unsigned char b) {
            float v = a + (static_cast<float>(b) - a) * t;
            return roundToByte(v);
        };
        target_->setColor({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
    }

  private:
    Color3B to_, from_;
};

class Animate final : public IntervalAction {
  public:
    // The base is initialised before the members, so names.size() is read before names is moved
    // from. Keep the count on the parameter, not on names_.
    Animate(std::vector<std::string> names, float delayPerFrame, bool restore)
        : IntervalAction(delayPerFrame * static_cast<float>(names.size())),
          names_(std::move(names)), restore_(restore) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        // No picture shown yet, so the first update sets one even when its index is 0.
        shown_ = -1;
        if (!sprite_) {
            logf("animate: target is a %s, not a sprite; the animation only waits",
                 target->typeName());
            return;
        }
        // Taken on each start, after an earlier run's stop() has had its chance to put the
        // original back.
        original_ = sprite_->picture();
        // Pictures are looked up on the first start and kept for later runs. With no current
        // engine the list stays empty and update() does nothing.
        if (frames_.empty() && Engine::current())
            for (auto& n : names_)
                frames_.push_back(resources().picture(n));
    }
    void update(float t) override {
        if (!sprite_ || frames_.empty()) return;
        int n = static_cast<int>(frames_.size());
        // Each picture gets an equal share of the progress. With 4 pictures, t = 0.6 gives 2.4 and
        // so index 2; t = 1 gives 4, which the clamp brings back to the last index, 3.
        int idx = std::clamp(static_cast<int>(std::floor(t * static_cast<float>(n))), 0, n - 1);
        if (idx == shown_) return;
        shown_ = idx;
        sprite_->setPicture(frames_[static_cast<size_t>(idx)]);
    }
    void stop() override {
        if (sprite_ && restore_) sprite_->setPicture(original_);
        // Makes a second stop() harmless: it cannot put the original back over a picture set
        // since. A new start() finds the sprite again.
        sprite_ = nullptr;
    }

  private:
    std::vector<std::string> names_;
    std::vector<PicturePtr> frames_;
    bool restore_;
    Sprite* sprite_ = nullptr;
    PicturePtr original_;
    int shown_ = -1;
};

// --- Containers --------------------------------------------------------------------
// Each container notices when it was stopped from inside one of its children's
// callbacks (halted_) and then stops stepping at once.

float totalDuration(const std::vector<ActionPtr>& v) {
    // Follows every pointer without a check; sequence() removes null steps before this runs. A
    // repeat without end counts as 0 here.
    float d = 0;
    for (auto& a : v)
        d += a->duration();
    return d;
}

float maxDuration(const std::vector<ActionPtr>& v) {
    float d = 0;
    for (auto& a : v)
        d = std::max(d, a->duration());
    return d;
}

// Only the current step is started; index_ moves forward only, and curStopped_ records whether
// that step has already had its stop().
class Sequence final : public IntervalAction {
  public:
    explicit Sequence(std::vector<ActionPtr> steps)
        : IntervalAction(totalDuration(steps)), steps_(std::move(steps)) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        index_ = 0;
        before_ = 0;
        halted_ = false;
        curStopped_ = false;
        // Later steps start when their turn comes, so they capture the node as the earlier steps
        // left it. An empty sequence starts nothing and is done on its first step().
        if (!steps_.empty()) steps_[0]->start(target);
    }
    // Stepping: leftover time of a finished step goes to the next in the same call.
    float step(float dt) override {
        if (done_) return dt;
        float left = dt;
        while (index_ < steps_.size()) {
            Action* cur = steps_[index_].get();
            // With steps of 0.5 and 1 second, a dt of 0.7 finishes the first, which returns 0.2,
            // and the second gets that 0.2 in the same call. Instant steps return all their time,
            // so several in a row act in one call.
            left = cur->step(left);
            // The step may have run a callback that stopped this sequence; going on would start
            // steps after the stop.
            if (halted_) return 0;
            if (!cur->isDone()) return 0;
            finishCurrent();
            if (halted_) return 0;
        }
        done_ = true;
        return left;
    }
    // Eased use: map overall progress onto the steps (forward only).
    void update(float t) override {
        // With steps of 1 and 3 seconds, t = 0.5 is time 2: the first step is brought to its end
        // and before_ becomes 1, then the second gets (2 - 1) / 3, a third of its way.
        double time = static_cast<double>(t) * duration_;
        while (index_ < steps_.size()) {
            Action* cur = steps_[index_].get();
            IntervalAction* iv = asInterval(cur);
            double d = cur->duration();
            bool last = index_ + 1 == steps_.size();
            // The last step is never finished here. It stays current, so a curve that passes 1 and
            // comes back can still move it; stop() ends it later.
            if (!last && time >= before_ + d - kTimeEpsilon) {
                // Progress can jump past a step between two calls; this brings the step to its
                // full end before it is left.
                if (iv) iv->update(1);
                if (halted_) return;
                before_ += d;
                finishCurrent();
                if (halted_) return;
                continue;
            }
            // A last step of zero length gets 1, which avoids dividing by zero.
            if (iv) iv->update(d > 0 ? static_cast<float>((time - before_) / d) : 1.0f);
            return;
        }
    }
    void stop() override {
        // Set first, so loops further up the call stack notice when the stop came from a child's
        // callback.
        halted_ = true;
        if (index_ < steps_.size() && !curStopped_) {
            curStopped_ = true;
            steps_[index_]->stop();
        }
    }

  private:
    // Stops the current step and starts the next one.
    void finishCurrent() {
        // Marked before the call, since the step's stop() may lead to this sequence's own stop(),
        // which must not stop the step a second time.
        curStopped_ = true;
        steps_[index_]->stop();
        if (halted_) return;
        ++index_;
        curStopped_ = false;
        if (index_ < steps_.size()) steps_[index_]->start(target_);
    }

    std::vector<ActionPtr> steps_;
    size_t index_ = 0;
    double before_ = 0; // summed duration of the finished steps (eased use)
    bool halted_ = false, curStopped_ = false;
};

class Spawn final : public IntervalAction {
  public:
    // The longest duration is read before the body moves the parts out of the vector.
    explicit Spawn(std::vector<ActionPtr> parts) : IntervalAction(maxDuration(parts)) {
        parts_.reserve(parts.size());
        for (auto& p : parts)
            parts_.push_back({std::move(p), false});
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        halted_ = false;
        // Every flag is cleared before any part starts, because a part's start may lead to stop(),
        // which reads them all.
        for (auto& p : parts_)
            p.stopped = false;
        for (auto& p : parts_) {
            p.action->start(target);
            if (halted_) return;
        }
    }
    float step(float dt) override {
        if (done_) return dt;
        float left = dt;
        bool all = true;
        // The parts never change once built, so their storage is read once.
        Part* const parts = parts_.data();
        const size_t n = parts_.size();
        for (size_t i = 0; i < n; ++i) {
            if (parts[i].stopped) continue;
            Action* p = parts[i].action.get();
            // Each running part gets the whole dt, as they run side by side.
            float l = p->step(dt);
            if (halted_) return 0;
            if (!p->isDone()) {
                all = false;
                continue;
            }
            // The spawn ends with its longest part, so the smallest leftover counts. Parts of 0.3
            // and 0.5 seconds with a dt of 0.6 leave 0.3 and 0.1, and 0.1 is returned.
            left = std::min(left, l);
            // Marked before stop(), so a stop of the whole spawn from inside that call skips this
            // part.
            parts[i].stopped = true;
            p->stop();
            if (halted_) return 0;
        }
        if (!all) return 0;
        done_ = true;
        return left;
    }
    void update(float t) override {
        for (auto& part : parts_) {
            if (part.stopped) continue;
            IntervalAction* iv = asInterval(part.action.get());
            if (!iv) continue;
            float d = iv->duration();
            // Shorter parts finish early and then hold their end.
            float local = d <= 0 ? 1.0f : (d >= duration_ ? t : std::min(1.0f, t * duration_ / d));
            // In a spawn of 2 seconds, a part of 0.5 gets 0.4 at t = 0.1 and reaches 1 at t =
            // 0.25. Parts as long as the spawn get t unlimited, so a curve going beyond 1 still
            // shows in them.
            iv->update(local);
            if (halted_) return;
            // A shorter part is stopped once at its end and not updated again in this run, even if
            // the curve falls back.
            if (d < duration_ && local >= 1) {
                part.stopped = true;
                iv->stop();
                if (halted_) return;
            }
        }
    }
    // When the stop comes during start(), this also reaches parts that were not started yet, so an
    // action's stop() has to cope with that.
    void stop() override {
        halted_ = true;
        for (auto& part : parts_) {
            if (part.stopped) continue;
            part.stopped = true;
            part.action->stop();
        }
    }

  private:
    // A part and whether it was stopped, side by side: both are read every step.
    struct Part {
        ActionPtr action;
        bool stopped;
    };
    std::vector<Part> parts_;
    bool halted_ = false;
};

// Runs `inner` `times` times (kRepeatForever: until stopped). The inner action restarts
// with the time its last run left over; a zero-length inner runs at most once per step.
class Repeat final : public IntervalAction {
  public:
    // An endless repeat reports 0, so a surrounding sequence or spawn counts no time for it. The
    // inner duration is read before inner is moved into the member.
    Repeat(ActionPtr inner, unsigned times)
        : IntervalAction(
              times == Node::kRepeatForever ? 0 : inner->duration() * static_cast<float>(times)),
          inner_(std::move(inner)), times_(times) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        count_ = 0;
        halted_ = false;
        innerStopped_ = false;
        // With a count of 0 the inner action is never started, so step() and stop() leave it alone
        // too.
        if (times_ == 0) return;
        inner_->start(target);
    }
    // Never done when repeated forever: done_ is only set by a count that ran out.
    float step(float dt) override {
        if (done_) return dt;
        if (times_ == 0) {
            done_ = true;
            return dt;
        }
        float left = dt;
        for (;;) {
            // With an inner of 0.4 seconds, 3 times, a dt of 1 runs it twice, leaving 0.6 and then
            // 0.2, and the third run begins with that 0.2.
            left = inner_->step(left);
            if (halted_ || !inner_->isDone()) return 0;
            innerStopped_ = true;
            inner_->stop();
            if (halted_) return 0;
            ++count_;
            if (times_ != Node::kRepeatForever && count_ >= times_) {
                done_ = true;
                return left;
            }
            inner_->start(target_);
            innerStopped_ = false;
            // A zero-length inner returns all the time it is given, so without this check an
            // endless repeat would never leave the loop.
            if (halted_ || inner_->duration() <= 0 || left <= 0) return 0;
        }
    }
    // Eased use (finite repeats only).
    void update(float t) override {
        IntervalAction* iv = asInterval(inner_.get());
        if (!iv || times_ == 0 || times_ == Node::kRepeatForever) return;
        // With 3 runs, t = 0.5 gives 1.5: run 1 (counted from 0) at half way. At t = 1 the value
        // is 3, but the run is capped at 2, so the last run gets progress 1 instead of a fourth
        // one starting. Negative progress is raised to 0 before the cast to unsigned.
        float scaled = t * static_cast<float>(times_);
        unsigned k =
            std::min(static_cast<unsigned>(std::max(0.0f, std::floor(scaled))), times_ - 1);
        // Runs that progress skipped are still brought to their end and restarted one by one, so
        // relative actions add their full change for each.
        while (count_ < k) {
            iv->update(1);
            if (halted_) return;
            iv->stop();
            if (halted_) return;
            ++count_;
            iv->start(target_);
            if (halted_) return;
        }
        iv->update(scaled - static_cast<float>(k));
    }
    void stop() override {
        halted_ = true;
        if (!innerStopped_ && times_ != 0) {
            innerStopped_ = true;
            inner_->stop();
        }
    }

  private:
    ActionPtr inner_;
    unsigned times_;
    unsigned count_ = 0;
    bool halted_ = false, innerStopped_ = false;
};

// Maps the progress of an interval action through an easing curve.
class Ease final : public IntervalAction {
  public:
    // Takes the inner duration as its own, read before inner is moved. The inherited step() keeps
    // the time here; the inner action's step() is not called, so its own clock stays at zero.
    Ease(std::unique_ptr<IntervalAction> inner, float (*curve)(float, float), float rate)
        : IntervalAction(inner->duration()), inner_(std::move(inner)), curve_(curve), rate_(rate) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        innerStopped_ = false;
        inner_->start(target);
    }
    // The curve's result is passed on without limits, so the inner action must accept progress
    // outside 0 to 1.
    void update(float t) override { inner_->update(curve_(t, rate_)); }
    void stop() override {
        if (innerStopped_) return;
        innerStopped_ = true;
        inner_->stop();
    }

  private:
    std::unique_ptr<IntervalAction> inner_;
    float (*curve_)(float, float);
    float rate_;
    bool innerStopped_ = false;
};

// Null stays null, which sequence() and spawn() then drop. An action without update(t) is returned
// as it was, with a log line under `name`.
ActionPtr ease(ActionPtr inner, float (*curve)(float, float), float rate, const char* name) {
    if (!inner) return nullptr;
    if (!asInterval(inner.get())) {
        logf("%s: only actions with a duration can be eased; running it uneased", name);
        return inner;
    }
    // The check above makes the static cast valid. Ownership goes straight from the released
    // pointer to the new one.
    std::unique_ptr<IntervalAction> iv(static_cast<IntervalAction*>(inner.release()));
    return std::make_unique<Ease>(std::move(iv), curve, rate);
}

} // namespace

// --- Factories --------------------------------------------------------------------

ActionPtr moveTo(float duration, Vec2 position) {
    return std::make_unique<MoveTo>(duration, position);
}
ActionPtr moveBy(float duration, Vec2 delta) {
    return std::make_unique<MoveBy>(duration, delta);
}
ActionPtr jumpBy(float duration, Vec2 delta, float height, int jumps) {
    return std::make_unique<MoveBy>(duration, delta, height, jumps);
}
ActionPtr jumpTo(float duration, Vec2 position, float height, int jumps) {
    return std::make_unique<MoveTo>(duration, position, height, jumps);
}
ActionPtr scaleTo(float duration, float scale) {
    return std::make_unique<ScaleTo>(duration, scale, scale, false);
}
ActionPtr scaleTo(float duration, float sx, float sy) {
    return std::make_unique<ScaleTo>(duration, sx, sy, false);
}
ActionPtr scaleBy(float duration, float sx, float sy) {
    return std::make_unique<ScaleTo>(duration, sx, sy, true);
}
ActionPtr rotateTo(float duration, float angle) {
    return std::make_unique<RotateTo>(duration, angle, false);
}
ActionPtr rotateBy(float duration, float delta) {
    return std::make_unique<RotateTo>(duration, delta, true);
}
// Starts from the opacity the node has, not from 0: a node already at 255 shows no change.
ActionPtr fadeIn(float duration) {
    return std::make_unique<FadeTo>(duration, 255);
}
ActionPtr fadeOut(float duration) {
    return std::make_unique<FadeTo>(duration, 0);
}
ActionPtr fadeTo(float duration, unsigned char opacity) {
    return std::make_unique<FadeTo>(duration, opacity);
}
ActionPtr tintTo(float duration, Color3B color) {
    return std::make_unique<TintTo>(duration, color);
}
ActionPtr show() {
    return std::make_unique<SetVisible>(true);
}
ActionPtr hide() {
    return std::make_unique<SetVisible>(false);
}
ActionPtr place(Vec2 position) {
    return std::make_unique<Place>(position);
}
ActionPtr delay(float duration) {
    return std::make_unique<Delay>(duration);
}
ActionPtr callFunc(std::function<void()> fn) {
    return std::make_unique<CallFunc>(std::move(fn));
}

ActionPtr sequence(std::vector<ActionPtr> steps) {
    // Lets callers pass null for a step they do not want; Sequence itself follows its pointers
    // without checking.
    std::erase(steps, nullptr);
    return std::make_unique<Sequence>(std::move(steps));
}
ActionPtr spawn(std::vector<ActionPtr> parts) {
    std::erase(parts, nullptr);
    return std::make_unique<Spawn>(std::move(parts));
}
ActionPtr repeat(ActionPtr inner, unsigned times) {
    if (!inner) return nullptr;
    return std::make_unique<Repeat>(std::move(inner), times);
}
ActionPtr repeatForever(ActionPtr inner) {
    return repeat(std::move(inner), Node::kRepeatForever);
}

ActionPtr animate(std::vector<std::string> pictures, float delayPerFrame, bool restoreOriginal) {
    // With a negative or zero delay the duration is 0, so the first step goes straight to progress
    // 1 and the last picture.
    return std::make_unique<Animate>(std::move(pictures), std::max(0.0f, delayPerFrame),
                                     restoreOriginal);
}

// --- Easing wrappers ----------------------------------------------------------------

namespace {
// These adapters give the easing functions one common signature, so Ease can hold any of them as a
// plain function pointer.
float inCurve(float t, float r) {
    return easing::in(t, r);
}
float outCurve(float t, float r) {
    return easing::out(t, r);
}
float inOutCurve(float t, float r) {
    return easing::inOut(t, r);
}
// The back and bounce curves have no rate; the parameter is ignored, and their factories below
// pass 0 for it.
float backInCurve(float t, float) {
    return easing::backIn(t);
}
float backOutCurve(float t, float) {
    return easing::backOut(t);
}
float backInOutCurve(float t, float) {
    return easing::backInOut(t);
}
float bounceInCurve(float t, float) {
    return easing::bounceIn(t);
}
float bounceOutCurve(float t, float) {
    return easing::bounceOut(t);
}
float bounceInOutCurve(float t, float) {
    return easing::bounceInOut(t);
}
} // namespace

ActionPtr easeIn(ActionPtr inner, float rate) {
    return ease(std::move(inner), inCurve, rate, "easeIn");
}
ActionPtr easeOut(ActionPtr inner, float rate) {
    return ease(std::move(inner), outCurve, rate, "easeOut");
}
ActionPtr easeInOut(ActionPtr inner, float rate) {
    return ease(std::move(inner), inOutCurve, rate, "easeInOut");
}
ActionPtr easeBackIn(ActionPtr inner) {
    return ease(std::move(inner), backInCurve, 0, "easeBackIn");
}
ActionPtr easeBackOut(ActionPtr inner) {
    return ease(std::move(inner), backOutCurve, 0, "easeBackOut");
}
ActionPtr easeBackInOut(ActionPtr inner) {
    return ease(std::move(inner), backInOutCurve, 0, "easeBackInOut");
}
ActionPtr easeBounceIn(ActionPtr inner) {
    return ease(std::move(inner), bounceInCurve, 0, "easeBounceIn");
}
ActionPtr easeBounceOut(ActionPtr inner) {
    return ease(std::move(inner), bounceOutCurve, 0, "easeBounceOut");
}
ActionPtr easeBounceInOut(ActionPtr inner) {
    return ease(std::move(inner), bounceInOutCurve, 0, "easeBounceInOut");
}

} // namespace eng
