#include "engine/Renderer.h"

#include "engine/Director.h"

#include <algorithm>
#include <cmath>

namespace eng {

AffineTransform worldToFrame(const Director& director) {
    float s = director.viewScale();
    Vec2 off = director.viewOffset();
    float h = director.winSize().height;
    return {s, 0, 0, -s, off.x, h * s + off.y};
}

PixelRect designArea(const Director& d, int outW, int outH) {
    float s = d.viewScale();
    Vec2 off = d.viewOffset();
    Size win = d.winSize();
    int x0 = std::clamp(static_cast<int>(std::lround(off.x)), 0, outW);
    int y0 = std::clamp(static_cast<int>(std::lround(off.y)), 0, outH);
    int x1 = std::clamp(static_cast<int>(std::lround(off.x + win.width * s)), 0, outW);
    int y1 = std::clamp(static_cast<int>(std::lround(off.y + win.height * s)), 0, outH);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace eng
