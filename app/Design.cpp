/*
 * Maps design coordinates to the window with a separate factor for each axis, so pictures stretch
 * when the window is not 4:3. The factors are worked out from the director's window size on every
 * call. Nodes already placed therefore keep their old position and scale if that size changes
 * later.
 */
#include "app/Design.h"

#include "engine/Engine.h"

#include <algorithm>

namespace app {

eng::Size winSize() {
    return eng::director().winSize();
}

float designScaleX() {
    return winSize().width / kDesignWidth;
}

float designScaleY() {
    return winSize().height / kDesignHeight;
}

float meanDesignScale() {
    return (designScaleX() + designScaleY()) / 2;
}

eng::Vec2 dp(float x, float y) {
    return {x * designScaleX(), y * designScaleY()};
}

float dx(float x) {
    return x * designScaleX();
}

float dy(float y) {
    return y * designScaleY();
}

eng::Vec2 offScreen() {
    return dp(kOffScreen);
}

void setDesignScale(eng::Node& n, float k) {
    n.setScale(k * designScaleX(), k * designScaleY());
}

eng::SpritePtr placeSprite(eng::Node& parent, std::string_view picture, eng::Vec2 at, int z,
                           float k) {
    auto sprite = eng::Sprite::create(picture);
    setDesignScale(*sprite, k);
    sprite->setPosition(dp(at));
    parent.addChild(sprite, z);
    return sprite;
}

bool hitsArea(const eng::Node& node, eng::Vec2 point) {
    eng::Rect r = node.boundingBox();
    return r.size.width > 0 && r.size.height > 0 && r.containsPoint(point);
}

eng::Rect touchArea(const eng::Node& node) {
    eng::Rect r = node.boundingBox();
    // Returns before the growth below, which would raise a side of 0 to the minimum and make a
    // picture shrunk to nothing touchable.
    if (r.size.width <= 0 || r.size.height <= 0) return r;
    // In a 1280 x 960 window both factors are 1.25, so the least side is 125: a box 60 wide
    // centred on x 200 grows to span 137.5 to 262.5.
    const float w = std::max(r.size.width, kMinTouch * designScaleX());
    const float h = std::max(r.size.height, kMinTouch * designScaleY());
    return {r.midX() - w / 2, r.midY() - h / 2, w, h};
}

bool hitsTouchArea(const eng::Node& node, eng::Vec2 point) {
    eng::Rect r = touchArea(node);
    return r.size.width > 0 && r.size.height > 0 && r.containsPoint(point);
}

} // namespace app
