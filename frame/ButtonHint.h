#pragma once
// The idle hint of a screen that waits for one press: the screens before play (the splash,
// the title, the character selection, the mini-game menu). When nobody has touched the
// screen for kIdleDelay seconds, the pointing hand presses the button the screen names; the
// first touch stops it and the wait starts again.
//
// Twelve seconds, not the play areas' four: on these screens a child may be looking at the
// pictures or listening to the music, and the hand is only there for one who is lost.
//
// The scene layer owns it (a std::unique_ptr member made in init()); its hand and timer are
// the layer's and end with it.

#include "engine/Layer.h"
#include "frame/HintHand.h"
#include "frame/IdleHint.h"

#include <functional>
#include <memory>
#include <optional>

class ButtonHint {
  public:
    static constexpr float kIdleDelay = 12;
    // The hand above everything else on the screen.
    static constexpr int kZ = 2000;

    // `target`: the node to press now (its centre); null while there is nothing to press.
    ButtonHint(eng::Layer& scene, std::function<const eng::Node*()> target);
    ButtonHint(const ButtonHint&) = delete;
    ButtonHint& operator=(const ButtonHint&) = delete;

    // The press the hand shows now, if any.
    std::optional<HintStep> nextStep() const;
    HintHand& hand() const { return *hand_; }
    const IdleHint& idle() const { return *idle_; }

  private:
    std::function<const eng::Node*()> target_;
    std::unique_ptr<HintHand> hand_;
    std::unique_ptr<IdleHint> idle_;
};
