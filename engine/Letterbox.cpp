/*
 * Fits a design area into a frame by working out one scale and offset, which the conversions, the
 * drawing transform and the clamping all read, so they agree with each other.
 */
#include "engine/Letterbox.h"

namespace eng {

Letterbox Letterbox::fit(Size design, Size frame) {
    Letterbox l;
    l.design = design;
    if (design.width <= 0 || design.height <= 0 || frame.width <= 0 || frame.height <= 0) return l;
    // The tighter axis decides: a 480x320 design in a 1000x640 frame gets min(2.08, 2) = 2,
    // leaving 40 spare pixels across and so an x offset of 20.
    l.scale = std::min(frame.width / design.width, frame.height / design.height);
    l.offset = {(frame.width - design.width * l.scale) / 2,
                (frame.height - design.height * l.scale) / 2};
    return l;
}

Vec2 Letterbox::toWorld(Vec2 frame) const {
    return {(frame.x - offset.x) / scale, design.height - (frame.y - offset.y) / scale};
}

Vec2 Letterbox::toFrame(Vec2 world) const {
    return {world.x * scale + offset.x, (design.height - world.y) * scale + offset.y};
}

AffineTransform Letterbox::worldToFrame() const {
    // This is toFrame multiplied out, so the two must change together.
    return {scale, 0, 0, -scale, offset.x, design.height * scale + offset.y};
}

Rect Letterbox::area() const {
    return {offset.x, offset.y, design.width * scale, design.height * scale};
}

Vec2 Letterbox::clampToArea(Vec2 frame) const {
    Rect a = area();
    return {std::clamp(frame.x, a.minX(), a.maxX()), std::clamp(frame.y, a.minY(), a.maxY())};
}

} // namespace eng
