#pragma once
// What every screen that waits for the child offers: the step the child can take now, as
// its hint hand shows it. The screen's idle hint shows it after a quiet wait, and the
// runner's monkey takes it, so random play walks each screen's own path; the screen holds
// that knowledge in one place.
//
// A screen layer derives from it beside eng::Layer; whoever holds the running screen finds
// it with a dynamic_cast, without including the screen.

#include "frame/IdleHint.h"

#include <optional>

class WaitingScreen {
  public:
    virtual ~WaitingScreen() = default;
    // The step the child can take now; none while the screen is busy or done. Changes
    // nothing, so it may be asked at any time.
    virtual std::optional<HintStep> nextStep() const = 0;
};
