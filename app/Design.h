#pragma once
// The fixed 1024 x 768 design space and its mapping to the window.
// A design point (X, Y) is placed at (X * winW / 1024, Y * winH / 768).

#include "engine/Node.h"
#include "engine/Sprite.h"

#include <string_view>

namespace app {

constexpr float kDesignWidth = 1024, kDesignHeight = 768;

// The window size the screens lay out in (the director's design resolution).
eng::Size winSize();
float designScaleX();    // winW / 1024
float designScaleY();    // winH / 768
float meanDesignScale(); // average of the two
// Design point to window point.
eng::Vec2 dp(float x, float y);
inline eng::Vec2 dp(eng::Vec2 p) {
    return dp(p.x, p.y);
}
// Design distances to window distances.
float dx(float x);
float dy(float y);
// The off-screen point where pictures are parked, as a design point and in the window.
constexpr eng::Vec2 kOffScreen{1000000, 1000000};
eng::Vec2 offScreen();
// Full-screen scale (designScaleX, designScaleY) times k.
void setDesignScale(eng::Node& n, float k = 1.0f);
// The placement the screens repeat for their pictures, in one call: a sprite of `picture`
// at full-screen scale times `k`, at the design point `at`, added to `parent` at z-order `z`.
eng::SpritePtr placeSprite(eng::Node& parent, std::string_view picture, eng::Vec2 at, int z,
                           float k = 1.0f);
// True if the point lies on the node's rectangle in its parent's space and the node has
// an area: a picture at scale 0 (or squeezed to scale x 0) cannot be hit, not even on the
// single point it shrank to.
bool hitsArea(const eng::Node& node, eng::Vec2 point);
// The smallest area a small child's finger finds reliably, in design points each way.
constexpr float kMinTouch = 100;
// The node's rectangle in its parent's space (window points for a scene's picture), grown
// about its centre to at least kMinTouch design points each way: a picture smaller than a
// fingertip keeps its art and gets a larger hit area. A node with no area keeps none.
eng::Rect touchArea(const eng::Node& node);
// hitsArea on touchArea.
bool hitsTouchArea(const eng::Node& node, eng::Vec2 point);

} // namespace app
