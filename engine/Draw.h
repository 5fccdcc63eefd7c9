#pragma once
// What to draw: the scene tree flattened into textured quads in draw order.
// Backends (the SDL renderer, the CPU canvas of render textures) consume the list.

#include "engine/Node.h"
#include "engine/Picture.h"

#include <vector>

namespace eng {

struct DrawQuad {
    const Picture* picture = nullptr; // null: a solid quad of `color`
    // Maps the quad's local rectangle (0,0)-(w,h) to world points.
    AffineTransform toWorld;
    float w = 0, h = 0;
    Color4F color;     // multiplies the picture (alpha = opacity)
    bool flipY = false;
    bool additive = false;
};

// Appends the quads of `root` and its visible subtree, in draw order, with transforms
// composed with `base` (identity: world space).
void collectDrawList(const Node& root, std::vector<DrawQuad>& out,
                     const AffineTransform& base = AffineTransform::identity());

// Software rasteriser: draws quads into an RGBA8 canvas whose pixel (0,0) is the top-left
// and whose world-to-canvas mapping is `worldToCanvas` (y up in world, down in the canvas).
void rasterize(const std::vector<DrawQuad>& quads, Image& canvas,
               const AffineTransform& worldToCanvas);

} // namespace eng
