#pragma once
// The host's view-height request: the host asks for the view to be N percent high, so a
// strip at the top stays free for a banner. A one-slot mailbox read by the screens.

#include "engine/Layer.h"

#include <string>

namespace app {

// The host's call: parses the leading decimal digits of `text` (0 if none), sets
// ScalePixels to N - 1 and raises IsScaleWithAnimation; logs "%d View Scale".
// Safe from any thread.
void hostScaleMyView(const std::string& text);
// The vertical scale the request asks for: |trunc(ScalePixels)| / 100.
float requestedViewScale();
// Anchors the layer at its bottom middle and applies the requested height at once.
void ScaleMyView_Init(eng::Layer& layer);
// If a request is pending: animates the layer to it in 0.5 s (scale x 1.0) and clears it.
void ScaleMyView(eng::Layer& layer);

} // namespace app
