#pragma once
// A touch as delivered to layers and menus.

#include "engine/Geometry.h"

namespace eng {

// A touch point as the platform reports it: window pixels, origin top-left.
struct ViewTouch {
    int id = 0;
    float x = 0, y = 0;
};

struct Touch {
    int id = 0;
    Vec2 view;             // window pixels, origin top-left
    Vec2 location;         // world point, origin bottom-left, design units
    Vec2 previousLocation; // world point of the previous event of this touch
    Vec2 startLocation;    // world point where it began
};

} // namespace eng
