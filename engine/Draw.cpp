/*
 * Flattens a node tree into a list of quads, paints such a list on the CPU, and gives backends
 * corner geometry and a test for hidden quads. Transform and tint travel down the tree by value,
 * so a node's quads already carry everything inherited from the nodes above it. The order of the
 * list is the order of painting, and both the rasteriser and the hidden-quad test rely on that.
 * Quads hold bare picture pointers, so the pictures must outlive the list.
 */
#include "engine/Draw.h"

#include "engine/Menu.h"
#include "engine/Particles.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

#include <cmath>

namespace eng {

namespace {

// Colour and opacity inherited down the tree, as straight factors; all ones leaves a picture
// unchanged.
struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
};

// Scales the node's 0..255 values to 0..1 and multiplies them in: a parent alpha of 0.5 and a node
// opacity of 128 give about 0.25.
Tint combine(const Tint& parent, const Node& n) {
    Color3B c = n.color();
    return {parent.r * c.r / 255.0f, parent.g * c.g / 255.0f, parent.b * c.b / 255.0f,
            parent.a * n.opacity() / 255.0f};
}

void pictureQuad(const Picture* pic, const AffineTransform& t, Size size, const Tint& tint,
                 bool flipY, std::vector<DrawQuad>& out) {
    // A null picture must stop here, because a DrawQuad without a picture means a solid rectangle.
    if (!pic || size.width <= 0 || size.height <= 0 || tint.a <= 0) return;
    DrawQuad q;
    q.picture = pic;
    q.toWorld = t;
    q.w = size.width;
    q.h = size.height;
    q.color = {tint.r, tint.g, tint.b, tint.a};
    q.flipY = flipY;
    out.push_back(q);
}

// Unlike pictureQuad, this lets a null texture through, so particles without one become solid
// squares. The system's own scale resizes each square but does not move its position.
void particleQuads(const ParticleSystem& ps, const AffineTransform& parentT, const Tint& tint,
                   std::vector<DrawQuad>& out) {
    const Picture* tex = ps.texture().get();
    bool additive = ps.config().additive;
    for (const Particle& p : ps.particles()) {
        if (p.size <= 0) continue;
        float half = p.size / 2;
        DrawQuad q;
        q.picture = tex;
        // Read from right to left: centre the square on the origin, turn it, scale it, then move
        // it to its position. A particle of size 8 is first shifted by -4, so it turns about its
        // middle and not its corner.
        q.toWorld = parentT * AffineTransform::translation(p.pos.x, p.pos.y) *
                    AffineTransform::scaling(ps.scaleX(), ps.scaleY()) *
                    AffineTransform::rotation(p.rotation) *
                    AffineTransform::translation(-half, -half);
        q.w = q.h = p.size;
        // The particle's colour is clamped before the tint is applied; a value of 1.5 under a tint
        // of 0.5 gives 0.5, not 0.75.
        q.color = {
            std::clamp(p.color.r, 0.0f, 1.0f) * tint.r, std::clamp(p.color.g, 0.0f, 1.0f) * tint.g,
            std::clamp(p.color.b, 0.0f, 1.0f) * tint.b, std::clamp(p.color.a, 0.0f, 1.0f) * tint.a};
        q.additive = additive;
        if (q.color.a > 0) out.push_back(q);
    }
}

// Appends only what the node itself shows. A node that matches none of these types adds nothing,
// though walk still visits its children.
void drawSelf(const Node& n, const AffineTransform& t, const AffineTransform& parentT,
              const Tint& tint, std::vector<DrawQuad>& out) {
    if (auto* s = dynamic_cast<const Sprite*>(&n)) {
        pictureQuad(s->picture().get(), t, n.contentSize(), tint, s->flipY(), out);
    } else if (auto* ps = dynamic_cast<const ParticleSystem*>(&n)) {
        particleQuads(*ps, parentT, tint, out);
    } else if (auto* rt = dynamic_cast<const RenderTexture*>(&n)) {
        // The quad takes its size from the canvas, one unit per pixel, and not from the node's
        // content size.
        const Picture* pic = rt->canvas().get();
        if (pic)
            pictureQuad(pic, t,
                        Size(static_cast<float>(pic->width()), static_cast<float>(pic->height())),
                        tint, false, out);
    } else if (auto* mi = dynamic_cast<const MenuItemImage*>(&n)) {
        // The item's picture is drawn here only when it is not one of its children.
        Sprite* img = mi->currentImage();
        // Such an image is not reached by walk through this item, so its visibility, transform and
        // tint have to be applied by hand. Drawing it when it is a child would paint it twice.
        if (img && img->parent() != &n && img->isVisible()) {
            AffineTransform it = t * img->nodeToParentTransform();
            pictureQuad(img->picture().get(), it, img->contentSize(), combine(tint, *img),
                        img->flipY(), out);
        }
    }
}

// An invisible node cuts off its whole subtree. The children must be sorted by z: the first loop
// stops at the first child with z of 0 or more, and a negative one after it would land in front of
// the node.
void walk(const Node& n, const AffineTransform& parentT, const Tint& parentTint,
          std::vector<DrawQuad>& out) {
    if (!n.isVisible()) return;
    AffineTransform t = parentT * n.nodeToParentTransform();
    Tint tint = combine(parentTint, n);
    const auto& kids = n.children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->zOrder() < 0; ++i)
        walk(*kids[i], t, tint, out);
    drawSelf(n, t, parentT, tint, out);
    for (; i < kids.size(); ++i)
        walk(*kids[i], t, tint, out);
}

struct Px {
    float r, g, b, a; // premultiplied, 0..1
};

// Coordinates outside the image take the nearest edge texel. The image must not be empty, which
// rasterize checks before sampling. Premultiplying keeps the hidden colour of transparent texels
// from bleeding into their neighbours when sample mixes them.
Px texel(const Image& img, int x, int y) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) +
                                  static_cast<size_t>(x)) *
                                 4];
    float a = p[3] / 255.0f;
    return {p[0] / 255.0f * a, p[1] / 255.0f * a, p[2] / 255.0f * a, a};
}

Px sample(const Image& img, float tx, float ty, Sampling s) {
    if (s == Sampling::Nearest)
        return texel(img, static_cast<int>(std::floor(tx)), static_cast<int>(std::floor(ty)));
    // Texel centres lie at half coordinates, hence the shift. A tx of 2.75 becomes 2.25, which
    // mixes three quarters of texel 2 with one quarter of texel 3. floor is needed near the edge:
    // -0.3 must give -1 with weight 0.7, while a plain cast would give 0 and a negative weight.
    float fx = tx - 0.5f, fy = ty - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float wx = fx - static_cast<float>(x0), wy = fy - static_cast<float>(y0);
    Px p00 = texel(img, x0, y0), p10 = texel(img, x0 + 1, y0);
    Px p01 = texel(img, x0, y0 + 1), p11 = texel(img, x0 + 1, y0 + 1);
    auto lerp = [](float a, float b, float w) { return a + (b - a) * w; };
    auto mix = [&](float Px::*c) {
        return lerp(lerp(p00.*c, p10.*c, wx), lerp(p01.*c, p11.*c, wx), wy);
    };
    return {mix(&Px::r), mix(&Px::g), mix(&Px::b), mix(&Px::a)};
}

uint8_t toByte(float v) {
    // Rounds half away from zero like lround, without the library call: x is in [0, 255],
    // so its whole part and fraction are exact.
    float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    // An input of 0.5 gives 127.5, so whole is 127 and the remaining 0.5 rounds it up to 128.
    int whole = static_cast<int>(x);
    return static_cast<uint8_t>(x - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole);
}

} // namespace

// Starts from a neutral tint, so the colour and opacity of root's ancestors do not count; base
// brings in only their transform.
void collectDrawList(const Node& root, std::vector<DrawQuad>& out, const AffineTransform& base) {
    walk(root, base, Tint{}, out);
}

void rasterize(const std::vector<DrawQuad>& quads, Image& canvas,
               const AffineTransform& worldToCanvas, Sampling sampling) {
    const int W = canvas.width, H = canvas.height;
    // The pixel indexing below has no bounds checks of its own and relies on the buffer being
    // exactly W * H * 4 bytes.
    if (W <= 0 || H <= 0 ||
        canvas.rgba.size() != static_cast<size_t>(W) * static_cast<size_t>(H) * 4)
        return;
    for (const DrawQuad& q : quads) {
        if (q.w <= 0 || q.h <= 0) continue;
        AffineTransform m = worldToCanvas * q.toWorld;
        // A quad squashed to a line or a point has no usable inverse and covers no area.
        if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) continue;
        AffineTransform inv = m.inverse();
        Rect bounds = m.applyToRect(Rect(0, 0, q.w, q.h));
        // Only the part of the bounding box on the canvas is visited: bounds from 2.3 to 5.6 give
        // pixels 2 to 5. For a quad wholly outside, the range is empty and the loops do not run.
        int x0 = std::max(0, static_cast<int>(std::floor(bounds.minX())));
        int x1 = std::min(W, static_cast<int>(std::ceil(bounds.maxX())));
        int y0 = std::max(0, static_cast<int>(std::floor(bounds.minY())));
        int y1 = std::min(H, static_cast<int>(std::ceil(bounds.maxY())));
        if (q.picture) q.picture->keepPixels();
        const Image* tex = q.picture ? &q.picture->image() : nullptr;
        if (tex && (tex->width <= 0 || tex->height <= 0)) continue;
        for (int py = y0; py < y1; ++py) {
            for (int px = x0; px < x1; ++px) {
                Vec2 l = inv.apply({static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f});
                // The far edges are excluded, so a pixel centre exactly on the border of two
                // abutting upright quads is not blended twice.
                if (l.x < 0 || l.x >= q.w || l.y < 0 || l.y >= q.h) continue;
                Px s{1, 1, 1, 1};
                if (tex) {
                    // Row 0 is the picture's top while local y runs up, so an unflipped quad reads
                    // 1 - y / h. At l.y = 0 that gives the full height, one row too far, which
                    // texel clamps back.
                    float tx = l.x / q.w * static_cast<float>(tex->width);
                    float ty =
                        (q.flipY ? l.y / q.h : 1.0f - l.y / q.h) * static_cast<float>(tex->height);
                    s = sample(*tex, tx, ty, sampling);
                }
                // The sample is already multiplied by its own alpha, so only the quad's colour and
                // alpha are still to be applied.
                float sa = s.a * q.color.a;
                if (sa <= 0) continue;
                // Premultiplied source colour.
                float sr = s.r * q.color.r * q.color.a, sg = s.g * q.color.g * q.color.a,
                      sb = s.b * q.color.b * q.color.a;
                uint8_t* d = &canvas.rgba[(static_cast<size_t>(py) * static_cast<size_t>(W) +
                                           static_cast<size_t>(px)) *
                                          4];
                // The canvas stores straight alpha: its colour is premultiplied for the blend and
                // divided by the new alpha afterwards. Half-transparent white over opaque black
                // gives 0.5 with alpha 1, stored as 128.
                float da = d[3] / 255.0f;
                float dr = d[0] / 255.0f * da, dg = d[1] / 255.0f * da, db = d[2] / 255.0f * da;
                float oa, orr, og, ob;
                if (q.additive) {
                    orr = dr + sr;
                    og = dg + sg;
                    ob = db + sb;
                    oa = std::min(1.0f, da + sa);
                } else {
                    orr = sr + dr * (1 - sa);
                    og = sg + dg * (1 - sa);
                    ob = sb + db * (1 - sa);
                    oa = sa + da * (1 - sa);
                }
                if (oa <= 0) {
                    d[0] = d[1] = d[2] = d[3] = 0;
                    continue;
                }
                d[0] = toByte(orr / oa);
                d[1] = toByte(og / oa);
                d[2] = toByte(ob / oa);
                d[3] = toByte(oa);
            }
        }
    }
}

// A flip leaves the positions alone and only exchanges the v values.
std::array<QuadCorner, 4> quadCorners(const DrawQuad& q, const AffineTransform& m) {
    const Vec2 local[4] = {{0, 0}, {q.w, 0}, {q.w, q.h}, {0, q.h}};
    const float us[4] = {0, 1, 1, 0};
    const float vs[4] = {1, 1, 0, 0};
    std::array<QuadCorner, 4> out;
    for (size_t i = 0; i < 4; ++i)
        out[i] = QuadCorner{m.apply(local[i]), us[i], q.flipY ? 1.0f - vs[i] : vs[i]};
    return out;
}

// Works back from texture range to local rectangle, matching the mapping in rasterize. With h =
// 100 and v from 0.25 to 0.5, the strip spans y 50 to 75, or 25 to 50 when flipped. The full range
// 0..1 gives the same corners as the other overload.
std::array<QuadCorner, 4> quadCorners(const DrawQuad& q, const AffineTransform& m, float u0,
                                      float v0, float u1, float v1) {
    // Local y runs up from the picture's bottom row unless the quad is flipped.
    const float yBottom = q.flipY ? v0 * q.h : (1 - v1) * q.h,
                yTop = q.flipY ? v1 * q.h : (1 - v0) * q.h;
    const Vec2 local[4] = {
        {u0 * q.w, yBottom}, {u1 * q.w, yBottom}, {u1 * q.w, yTop}, {u0 * q.w, yTop}};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {q.flipY ? v0 : v1, q.flipY ? v0 : v1, q.flipY ? v1 : v0,
                         q.flipY ? v1 : v0};
    std::array<QuadCorner, 4> out;
    for (size_t i = 0; i < 4; ++i)
        out[i] = QuadCorner{m.apply(local[i]), us[i], vs[i]};
    return out;
}

size_t firstUnhidden(const std::vector<DrawQuad>& quads, const AffineTransform& worldToPixels,
                     float x0, float y0, float x1, float y1,
                     const std::function<bool(const Picture&)>& opaque) {
    // Searches from the topmost quad down, so the first hit hides the most. The cheap tests come
    // first and the caller's opaque test last. A quad passed over here costs only some extra
    // drawing.
    for (size_t i = quads.size(); i-- > 0;) {
        const DrawQuad& q = quads[i];
        if (!q.picture || q.additive || q.color.a < 1 || q.w <= 0 || q.h <= 0) continue;
        AffineTransform m = worldToPixels * q.toWorld;
        // The bounding box of a turned quad is larger than the quad, so the box covering the
        // target would prove nothing.
        if (std::fabs(m.b) > 1e-6f || std::fabs(m.c) > 1e-6f) continue; // turned
        Rect b = m.applyToRect(Rect(0, 0, q.w, q.h));
        if (b.minX() > x0 || b.minY() > y0 || b.maxX() < x1 || b.maxY() < y1) continue;
        if (opaque(*q.picture)) return i;
    }
    return 0;
}

} // namespace eng
