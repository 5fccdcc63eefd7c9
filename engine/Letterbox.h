#pragma once
// The design area shown whole in a frame (window or canvas pixels, origin top-left, y
// down) with one uniform scale, centred, the rest of the frame left as bars. This is the
// one mapping between frame pixels and world points (origin bottom-left, design units):
// renderers draw through it and touches are read back through it, so a touch lands on
// what is drawn under it at any frame size. Pure maths, no backend.

#include "engine/Geometry.h"

namespace eng {

struct Letterbox {
    Size design;     // the world shown, in design units
    float scale = 1; // frame pixels per design unit
    Vec2 offset;     // the design area's top-left corner in the frame

    // `design` fitted into `frame`; an empty design or frame gives scale 1, no offset.
    static Letterbox fit(Size design, Size frame);

    // Frame point to world point and back.
    Vec2 toWorld(Vec2 frame) const;
    Vec2 toFrame(Vec2 world) const;
    // World to frame pixels, for drawing.
    AffineTransform worldToFrame() const;
    // The design area in frame pixels (origin = top-left corner).
    Rect area() const;
    // The nearest frame point inside the design area (a press in a bar, or a drag that
    // leaves the area, stays on its edge).
    Vec2 clampToArea(Vec2 frame) const;
};

} // namespace eng
