/*
 * Takes the director's letterbox to output pixels, as a transform or a pixel rectangle.
 */
#include "engine/Renderer.h"

#include "engine/Director.h"

#include <algorithm>
#include <cmath>

namespace eng {

AffineTransform worldToFrame(const Director& director) {
    return director.letterbox().worldToFrame();
}

PixelRect designArea(const Director& d, int outW, int outH) {
    Rect a = d.letterbox().area();
    // Edges are rounded, not the size: 10.4 to 20.6 gives 10 and 21, so w is 11. An area wholly
    // outside the output gets zero width or height.
    int x0 = std::clamp(static_cast<int>(std::lround(a.minX())), 0, outW);
    int y0 = std::clamp(static_cast<int>(std::lround(a.minY())), 0, outH);
    int x1 = std::clamp(static_cast<int>(std::lround(a.maxX())), 0, outW);
    int y1 = std::clamp(static_cast<int>(std::lround(a.maxY())), 0, outH);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace eng
