#pragma once
// What to draw: the scene tree flattened into textured quads in draw order.
// Backends (the SDL renderer, the CPU canvas of render textures) consume the list.

#include "engine/Node.h"
#include "engine/Picture.h"

#include <array>
#include <functional>
#include <vector>

namespace eng {

struct DrawQuad {
    const Picture* picture = nullptr; // null: a solid quad of `color`
    // Maps the quad's local rectangle (0,0)-(w,h) to world points.
    AffineTransform toWorld;
    float w = 0, h = 0;
    Color4F color; // multiplies the picture (alpha = opacity)
    bool flipY = false;
    bool additive = false;
};

// One corner of a quad in a target space, with its texture coordinates (v = 0 is the
// picture's top row).
struct QuadCorner {
    Vec2 position;
    float u = 0, v = 0;
};

// The four corners of `q` mapped by `m` (local quad space to the target: a target
// transform composed with `q.toWorld`), in the order bottom-left, bottom-right, top-right,
// top-left, so that triangles 0-1-2 and 0-2-3 cover the quad. The picture's top row is at
// local y = h unless the quad is flipped vertically.
std::array<QuadCorner, 4> quadCorners(const DrawQuad& q, const AffineTransform& m);
// The same for the part of the quad that shows texture coordinates [u0, u1] x [v0, v1]
// (v = 0 the picture's top row): what lies outside it is drawn as it would be, or not at all.
std::array<QuadCorner, 4> quadCorners(const DrawQuad& q, const AffineTransform& m, float u0,
                                      float v0, float u1, float v1);

// Appends the quads of `root` and its visible subtree, in draw order, with transforms
// composed with `base`, which maps root's parent space to the target space (identity
// for a scene: world space; for a node inside a tree pass its parent's world transform).
// Draw order: children with negative z, then the node itself, then the other children.
// Opacity and colour multiply down the tree. Particles are drawn in the space of their
// system's parent.
void collectDrawList(const Node& root, std::vector<DrawQuad>& out,
                     const AffineTransform& base = AffineTransform::identity());

// The first of `quads` that is not hidden: the last one that covers the whole pixel
// rectangle (x0, y0)-(x1, y1) under `worldToPixels` with a picture without a transparent
// texel (`opaque` says which), upright, at full opacity and not added; 0 when none does.
// What lies under it need not be drawn.
size_t firstUnhidden(const std::vector<DrawQuad>& quads, const AffineTransform& worldToPixels,
                     float x0, float y0, float x1, float y1,
                     const std::function<bool(const Picture&)>& opaque);

enum class Sampling { Bilinear, Nearest };

// Software rasteriser: draws quads into an RGBA8 canvas whose pixel (0,0) is the top-left
// and whose world-to-canvas mapping is `worldToCanvas` (y up in world, down in the canvas).
// A pixel is covered when its centre lies inside the quad; blending is "over" on straight
// alpha, or adding light for additive quads.
void rasterize(const std::vector<DrawQuad>& quads, Image& canvas,
               const AffineTransform& worldToCanvas, Sampling sampling = Sampling::Bilinear);

} // namespace eng
