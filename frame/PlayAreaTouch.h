#pragma once
// Which finger a play area follows in a touch set.

#include "engine/Touch.h"

#include <vector>

// While `held`, the touch with id `heldId` (the first touch when that finger is not in the
// set); otherwise the first touch. Null for an empty set.
const eng::Touch* followedTouch(const std::vector<eng::Touch>& touches, bool held, int heldId);
