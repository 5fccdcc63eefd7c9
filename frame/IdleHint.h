#pragma once
// The rule every play area follows for its hint hand: while the scene waits for the child
// and no finger has touched the screen for HintHand::kIdleDelay seconds, the hand shows the
// next step; the first touch stops it. The scene says what its next step is (which hand
// and what gesture, or nothing while it is busy); the timing lives here.
//
// Typical use in a play area:
//     idle_ = std::make_unique<IdleHint>(*this, std::vector{hand_.get()},
//                                        [this] { return nextStep(); }, panel_.get());
//     ... at the top of onTouchesBegan: idle_->touched();
//     ... where a step starts or an item goes home: idle_->showNow();
//
// The scene layer owns it (a std::unique_ptr member); its timer ("IdleHint", every frame)
// is scheduled on that layer and ends with it.

#include "engine/Layer.h"
#include "frame/HintHand.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class SettingsPanel;

// A step the child can take now, shown by `hand` playing `gesture` (at z-order `z`, when
// given, so that it shows over what the step concerns).
struct HintStep {
    HintStep() = default;
    HintStep(HintHand* h, HintGesture g, std::optional<int> zOrder = std::nullopt)
        : hand(h), gesture(std::move(g)), z(zOrder) {}
    HintHand* hand = nullptr;
    HintGesture gesture;
    std::optional<int> z;
};

class IdleHint {
  public:
    static constexpr const char* kTimer = "IdleHint";
    using NextStep = std::function<std::optional<HintStep>()>;

    // `hands`: every hand of the scene (a touch stops them all). `panel`, if given: no hint
    // while it is open or leaving.
    IdleHint(eng::Layer& scene, std::vector<HintHand*> hands, NextStep next,
             const SettingsPanel* panel = nullptr);
    IdleHint(const IdleHint&) = delete;
    IdleHint& operator=(const IdleHint&) = delete;

    // A touch began on the scene: the hands stop and the quiet wait starts again.
    void touched();
    // Shows the next step at once (a step that has just begun, an item sent home); false
    // when the scene waits for nothing now.
    bool showNow();
    // True while the scene waits for the child: it takes touches, and neither the language
    // popup, nor the settings panel, nor a screen change is under way.
    bool waiting() const;
    // Seconds since the last finger left the screen (or since the build).
    float quiet() const { return quiet_; }
    // The quiet wait before the hand shows (HintHand::kIdleDelay unless set).
    void setDelay(float seconds) { delay_ = seconds; }
    float delay() const { return delay_; }

  private:
    void tick(float dt);

    eng::Layer* scene_;
    std::vector<HintHand*> hands_;
    NextStep next_;
    const SettingsPanel* panel_;
    float quiet_ = 0;
    float delay_ = HintHand::kIdleDelay;
    bool seenTouch_ = false; // the fingers now down were seen by the scene (or handled here)
    uint64_t lastBegun_ = 0; // the director's touch count at the last frame
};
