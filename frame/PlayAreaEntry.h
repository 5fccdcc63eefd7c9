#pragma once
// What every play area does first in its build.

#include "engine/Layer.h"

// Sends the play area's screen-view hit, tells the host that the main screen is not shown
// and hides its promotion button, and turns the back key on.
void announcePlayArea(eng::Layer& screen, const char* analyticsName);
