/*
 * Appends shapes to a cairo context, paints them, fits Pango text to a box and writes the finished
 * surface as a PNG. The path builders only add to the current path, so several can run before
 * fillOutline, fillOnly or strokeOnly paints the result and clears it. Colour and line settings
 * stay on the context after a painter returns. useDesignSpace replaces the transform that later
 * coordinates pass through, and drawText and textScale measure text in the same way so that their
 * scales agree.
 */
#include "tools/assetgen/Paint.h"

#include <pango/pangocairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace assetgen {

Rgb hex(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

// Moves each channel a fraction |k| of the way to 1 or 0: from 0.4, k = 0.25 gives 0.55 and k =
// -0.25 gives 0.3. With k in -1..1 the channels stay in 0..1; alpha is kept.
Rgb shade(Rgb c, double k) {
    auto f = [k](double v) { return k >= 0 ? v + (1 - v) * k : v * (1 + k); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

Rgb withAlpha(Rgb c, double a) {
    c.a = a;
    return c;
}

namespace pal {
const Rgb outline = hex(0x4a3535);
const Rgb white = hex(0xffffff);
const Rgb black = hex(0x2b2226);
const Rgb cream = hex(0xfff4dc);
const Rgb sky = hex(0x9fdcf5);
const Rgb skyDeep = hex(0x5fb8e8);
const Rgb grass = hex(0x8fd16a);
const Rgb grassDeep = hex(0x5cab45);
const Rgb wood = hex(0xd9a066);
const Rgb woodDark = hex(0xa86f3e);
const Rgb tile = hex(0xe6f4f7);
const Rgb tileLine = hex(0xc3dde3);
const Rgb red = hex(0xef5b5b);
const Rgb orange = hex(0xf7a440);
const Rgb yellow = hex(0xffd84d);
const Rgb green = hex(0x6cc46c);
const Rgb blue = hex(0x4f9be8);
const Rgb purple = hex(0xa57be0);
const Rgb pink = hex(0xf7a8c4);
const Rgb teal = hex(0x4cc3b5);
const Rgb grey = hex(0xc9ccd3);
const Rgb greyDark = hex(0x8a8f99);
const Rgb water = hex(0x7fd0f5, 0.85);
const Rgb waterDeep = hex(0x3fa6e0);
const Rgb foam = hex(0xf5fbff);
const Rgb gold = hex(0xffc61a);
const Rgb brownDark = hex(0x6b4329);
} // namespace pal

std::string Params::str(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

// The fallback is for an absent key only. Text that does not start with a number gives 0, while
// 12px gives 12.
int Params::integer(const std::string& key, int fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : std::atoi(it->second.c_str());
}

double Params::number(const std::string& key, double fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : std::atof(it->second.c_str());
}

void setColor(cairo_t* cr, Rgb c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// The fill keeps the path, so the stroke then lies over its edge: lineWidth 4 covers 2 units of
// fill and adds 2 outside.
void fillOutline(cairo_t* cr, Rgb fill, double lineWidth, Rgb line) {
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void fillOnly(cairo_t* cr, Rgb fill) {
    setColor(cr, fill);
    cairo_fill(cr);
}

void strokeOnly(cairo_t* cr, Rgb line, double lineWidth) {
    setColor(cr, line);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The scale applies only while the points are added; restoring it before the caller strokes keeps
// the line equally thick all round. The new sub-path stops cairo from joining the arc to an
// earlier point.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A zero radius would make the matrix singular and put the context into an error state.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
}

void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Half the shorter side is the limit, so the corner arcs cannot overlap: w = 10, h = 40, r = 8
    // gives 5.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void polyPath(cairo_t* cr, const std::vector<Pt>& pts, bool close) {
    if (pts.empty()) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i)
        cairo_line_to(cr, pts[i].x, pts[i].y);
    if (close) cairo_close_path(cr);
}

void smoothClosedPath(cairo_t* cr, const std::vector<Pt>& p) {
    const size_t n = p.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 0; i < n; ++i) {
        const Pt& p0 = p[(i + n - 1) % n];
        const Pt& p1 = p[i];
        const Pt& p2 = p[(i + 1) % n];
        const Pt& p3 = p[(i + 2) % n];
        // The tangent at p1 is half of p2 - p0 and a Bezier handle is a third of that, hence the
        // 6. With p0 = (0, 0), p1 = (10, 0), p2 = (12, 6) the first handle is (12, 1).
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6,
                       p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double ro, double ri, int points,
              double rotationDeg) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = (rotationDeg + i * 180.0 / points) * M_PI / 180;
        double r = i % 2 == 0 ? ro : ri;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.15, cx - s * 0.45, cy - s * 0.75, cx, cy - s * 0.3);
    cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.75, cx + s * 0.9, cy - s * 0.15, cx,
                   cy + s * 0.45);
    cairo_close_path(cr);
}

void setVerticalGradient(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(g, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(g, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
}

void useDesignSpace(Pic& pic, double cx, double cy, double scale) {
    // Earlier transforms are dropped. Cairo applies the last call first: subtract the centre,
    // scale and flip y, then move to the middle. On a 200 x 100 picture with centre (510, 342) and
    // scale 1, (520, 352) lands on pixel (110, 40).
    cairo_identity_matrix(pic.cr);
    cairo_translate(pic.cr, pic.w / 2.0, pic.h / 2.0);
    cairo_scale(pic.cr, scale, -scale);
    cairo_translate(pic.cr, -cx, -cy);
}

namespace {

// Lays the text out at a fixed size of 100 units, which callers scale afterwards. The caller owns
// the layout and must release it with g_object_unref.
PangoLayout* textLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoContext* ctx = pango_layout_get_context(layout);
    if (!style.language.empty()) {
        pango_context_set_language(ctx, pango_language_from_string(style.language.c_str()));
        pango_layout_context_changed(layout);
    }
    PangoFontDescription* desc = pango_font_description_from_string(style.font.c_str());
    pango_font_description_set_absolute_size(desc, 100 * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    pango_font_description_free(desc);
    return layout;
}

// The padded ink size of a layout.
Pt paddedSize(PangoLayout* layout, const TextStyle& style, PangoRectangle& ink) {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    const double pad = style.outlineWidth;
    // A minimum of 1 keeps later divisions finite when there is no visible ink; the padding leaves
    // room for the outline on both sides.
    return {std::max(1, ink.width) + 2 * pad, std::max(1, ink.height) + 2 * pad};
}

} // namespace

double textScale(cairo_t* cr, const std::string& text, const TextStyle& style, double maxW,
                 double maxH) {
    PangoLayout* layout = textLayout(cr, text, style);
    PangoRectangle ink;
    Pt size = paddedSize(layout, style, ink);
    g_object_unref(layout);
    // Not capped at 1, so small text grows to its box: a 200 x 100 size in 400 x 150 gives min(2,
    // 1.5) = 1.5.
    return std::min(maxW / size.x, maxH / size.y);
}

Pt drawText(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy,
            double maxW, double maxH) {
    PangoLayout* layout = textLayout(cr, text, style);
    PangoRectangle ink;
    Pt size = paddedSize(layout, style, ink);
    const double tw = size.x, th = size.y;
    double k = std::min(maxW / tw, maxH / th);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, k, k);
    // Puts the centre of the visible ink, not of the line box, on the origin, which the calls
    // above scale and move to (cx, cy).
    cairo_translate(cr, -(ink.x + ink.width / 2.0), -(ink.y + ink.height / 2.0));
    pango_cairo_layout_path(cr, layout);
    if (style.outlineWidth > 0) {
        setColor(cr, style.outline);
        // Twice the width, since the fill painted afterwards covers the inner half: outlineWidth 6
        // strokes 12 and leaves 6 outside the glyphs.
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, style.fill);
    cairo_fill(cr);
    cairo_restore(cr);
    g_object_unref(layout);
    return {tw * k, th * k};
}

bool writePng(cairo_surface_t* surface, const std::string& path) {
    // Written with libpng rather than cairo so that opaque pictures stay RGBA too, and so
    // that nothing but the pixels (no time, no text chunks) goes into the file.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Created before setjmp so that a jump out of libpng does not skip its destructor.
    std::vector<unsigned char> row(static_cast<size_t>(w) * 4);
    bool ok = png && info;
    // libpng reports errors by jumping back here with a nonzero value; ok then turns false and
    // control goes on to the clean-up below.
    if (ok && setjmp(png_jmpbuf(png)))
        ok = false;
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) {
            const uint32_t* src =
                reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = src[x];
                const unsigned a = p >> 24;
                unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
                // Cairo stores colour multiplied by alpha, PNG wants it plain. Alpha 128 with red
                // 64 gives (64 * 255 + 64) / 128 = 128. Alpha 0 is left out to avoid dividing by
                // zero, and 255 needs no change.
                if (a > 0 && a < 255) {
                    r = (r * 255 + a / 2) / a;
                    g = (g * 255 + a / 2) / a;
                    b = (b * 255 + a / 2) / a;
                }
                unsigned char* d = &row[static_cast<size_t>(x) * 4];
                d[0] = static_cast<unsigned char>(std::min(r, 255u));
                d[1] = static_cast<unsigned char>(std::min(g, 255u));
                d[2] = static_cast<unsigned char>(std::min(b, 255u));
                d[3] = static_cast<unsigned char>(a);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that it runs even after an error. It can fail too, since buffered
    // bytes are written then.
    return std::fclose(f) == 0 && ok;
}

uint32_t Rand::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

double Rand::uniform(double lo, double hi) {
    return lo + (hi - lo) * (next() / 4294967295.0);
}

uint32_t seedOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    // Setting the low bit makes the seed odd and so never 0; hashes that differ only in that bit
    // share a seed.
    return h | 1;
}

} // namespace assetgen
