// Buttons with icons, text pictures (titles, bottom lines, language buttons), popups,
// the pointing hand and other small interface pictures.

#include "tools/assetgen/Kinds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace assetgen {

namespace {

// The match is exact and case-sensitive, and a name that isn't listed gives blue instead of an
// error, so a misspelt colour shows up as a blue button. "grey" gives the dark grey, not
// pal::grey.
Rgb namedColor(const std::string& n) {
    if (n == "green") return pal::green;
    if (n == "blue") return pal::blue;
    if (n == "orange") return pal::orange;
    if (n == "purple") return pal::purple;
    if (n == "red") return pal::red;
    if (n == "yellow") return pal::yellow;
    if (n == "teal") return pal::teal;
    if (n == "pink") return pal::pink;
    if (n == "grey") return pal::greyDark;
    return pal::blue;
}

// Strokes the current path as a round-capped white line of `inner` width over an outline
// line of `outer` width, and clears the path.
void strokeOutlined(cairo_t* cr, double outer, double inner) {
    // The dark line must come first and keep the path, because the white stroke follows the same
    // path and consumes it. What stays visible is a rim of (outer - inner) / 2 on each side:
    // widths 20 and 12 leave 4. The round cap remains set on the context afterwards.
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, outer);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::white);
    cairo_set_line_width(cr, inner);
    cairo_stroke(cr);
}

// Icons are drawn white with an outline into a box of side `s` centred at (cx, cy).
void icon(cairo_t* cr, const std::string& name, double cx, double cy, double s) {
    // The outline grows with the icon but is never thinner than 3: a side of 100 gives 6, and
    // sides below 50 stay at 3. A name that matches no branch below draws nothing and reports
    // nothing.
    const double lw = std::max(3.0, s * 0.06);
    if (name == "play") {
        // The triangle runs from -0.26 s to 0.36 s, a little right of centre, because its weight
        // lies near the flat side. Centred by its box, its centroid would be about 0.10 s left of
        // cx; this way it is about 0.05 s.
        polyPath(
            cr,
            {{cx - s * 0.26, cy - s * 0.34}, {cx + s * 0.36, cy}, {cx - s * 0.26, cy + s * 0.34}});
        fillOutline(cr, pal::white, lw);
    } else if (name == "sound_on" || name == "sound_off") {
        polyPath(cr, {{cx - s * 0.38, cy - s * 0.13},
                      {cx - s * 0.2, cy - s * 0.13},
                      {cx + s * 0.02, cy - s * 0.33},
                      {cx + s * 0.02, cy + s * 0.33},
                      {cx - s * 0.2, cy + s * 0.13},
                      {cx - s * 0.38, cy + s * 0.13}});
        fillOutline(cr, pal::white, lw);
        if (name == "sound_on") {
            // Each arc opens to the right, 0.8 radians (about 46 degrees) above and below the
            // horizontal. The new sub-path keeps cairo_arc from drawing a line to the arc from an
            // earlier current point. With lw at 0.06 s the outer arc ends near 0.46 s, still
            // inside the half box of 0.5 s.
            for (double r : {0.2, 0.34}) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx + s * 0.04, cy, s * r, -0.8, 0.8);
                strokeOutlined(cr, lw * 2.6, lw * 1.2);
            }
        } else {
            // The two bars are outlined one after the other, so the second bar's dark rim crosses
            // the first bar's white. The cross spans 0.14 s to 0.40 s, clear of the speaker, which
            // ends at 0.02 s.
            for (int k = 0; k < 2; ++k) {
                const double d = s * 0.13;
                const double x = cx + s * 0.27;
                if (k == 0) {
                    cairo_move_to(cr, x - d, cy - d);
                    cairo_line_to(cr, x + d, cy + d);
                } else {
                    cairo_move_to(cr, x + d, cy - d);
                    cairo_line_to(cr, x - d, cy + d);
                }
                strokeOutlined(cr, lw * 2.6, lw * 1.2);
            }
        }
    } else if (name == "globe") {
        ellipsePath(cr, cx, cy, s * 0.36, s * 0.36);
        fillOutline(cr, pal::white, lw);
        // The inner ellipse and three straight lines gather in one path and are stroked together.
        // The upper and lower lines end at 0.31 s because that is half the chord of a circle of
        // radius 0.36 s at height 0.18 s: sqrt(0.36² - 0.18²) = 0.312.
        ellipsePath(cr, cx, cy, s * 0.15, s * 0.36);
        cairo_move_to(cr, cx - s * 0.36, cy);
        cairo_line_to(cr, cx + s * 0.36, cy);
        cairo_move_to(cr, cx - s * 0.31, cy - s * 0.18);
        cairo_line_to(cr, cx + s * 0.31, cy - s * 0.18);
        cairo_move_to(cr, cx - s * 0.31, cy + s * 0.18);
        cairo_line_to(cr, cx + s * 0.31, cy + s * 0.18);
        strokeOnly(cr, pal::outline, lw * 0.8);
    } else if (name == "gear") {
        cairo_new_sub_path(cr);
        const int teeth = 8;
        // Four points make one tooth: two on the outer radius, then two on the inner. With 8 teeth
        // the step is 11.25 degrees, so the first tooth's top runs from 0 to 11.25, the gap's
        // floor from 22.5 to 33.75, and the next tooth starts at 45. The 4.0 forces a
        // floating-point division; with integers the angle would stay 0.
        for (int i = 0; i < teeth * 4; ++i) {
            const double a = (i / (teeth * 4.0)) * 2 * M_PI;
            const double r = (i % 4 == 0 || i % 4 == 1) ? s * 0.4 : s * 0.3;
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        fillOutline(cr, pal::white, lw);
        // The hub is painted on top, not cut out, so it stays orange whatever colour the button
        // has.
        ellipsePath(cr, cx, cy, s * 0.12, s * 0.12);
        fillOutline(cr, pal::orange, lw);
    } else if (name == "menu") {
        // A little house: back to the character room.
        polyPath(cr, {{cx - s * 0.36, cy - s * 0.02},
                      {cx, cy - s * 0.36},
                      {cx + s * 0.36, cy - s * 0.02},
                      {cx + s * 0.25, cy - s * 0.02},
                      {cx + s * 0.25, cy + s * 0.32},
                      {cx - s * 0.25, cy + s * 0.32},
                      {cx - s * 0.25, cy - s * 0.02}});
        fillOutline(cr, pal::white, lw);
        // The door ends at 0.1 + 0.22 = 0.32 s, level with the foot of the walls, so the two must
        // be changed together.
        roundRectPath(cr, cx - s * 0.08, cy + s * 0.1, s * 0.16, s * 0.22, 3);
        fillOutline(cr, pal::purple, lw * 0.7);
    } else if (name == "next" || name == "previous") {
        // One outline serves both directions: d multiplies the horizontal offsets only, which
        // mirrors the arrow about cx. The point is at +0.38 s for "next" and at -0.38 s for
        // "previous".
        const double d = name == "next" ? 1 : -1;
        polyPath(cr, {{cx - d * s * 0.34, cy - s * 0.12},
                      {cx + d * s * 0.02, cy - s * 0.12},
                      {cx + d * s * 0.02, cy - s * 0.32},
                      {cx + d * s * 0.38, cy},
                      {cx + d * s * 0.02, cy + s * 0.32},
                      {cx + d * s * 0.02, cy + s * 0.12},
                      {cx - d * s * 0.34, cy + s * 0.12}});
        fillOutline(cr, pal::white, lw);
    } else if (name == "replay") {
        // A round arrow, open at the top right, its head pointing clockwise.
        const double r = s * 0.28, a0 = -M_PI * 0.25, a1 = M_PI * 1.45;
        cairo_new_sub_path(cr);
        // The arc starts at -45 degrees plus 0.35 radians, about -25, and ends at 261, which
        // leaves a gap of about 74 degrees. The 0.35 is repeated in the tip and in t below;
        // changing it in one place would part the head from the line.
        cairo_arc(cr, cx, cy, r, a0 + 0.35, a1);
        strokeOutlined(cr, s * 0.15 + 2 * lw, s * 0.15);
        const Pt tip{cx + r * std::cos(a0 + 0.35), cy + r * std::sin(a0 + 0.35)};
        const double t = a0 + 0.35 - M_PI / 2; // the arrow runs against the arc's direction
        // dir is the tangent at the arc's start, a quarter turn from the radius, and nrm is square
        // to it. The head reaches L beyond the tip and W to each side, so it is 0.4 s wide against
        // a line of 0.15 s.
        const Pt dir{std::cos(t), std::sin(t)};
        const Pt nrm{-dir.y, dir.x};
        const double L = s * 0.24, W = s * 0.2;
        polyPath(cr, {{tip.x + dir.x * L, tip.y + dir.y * L},
                      {tip.x + nrm.x * W, tip.y + nrm.y * W},
                      {tip.x - nrm.x * W, tip.y - nrm.y * W}});
        fillOutline(cr, pal::white, lw);
    } else if (name == "close") {
        for (int k = 0; k < 2; ++k) {
            const double d = s * 0.24;
            // The first bar falls from top left to bottom right, the second rises from bottom
            // left. Adding 2 * lw to the outer width makes the dark rim exactly lw on each side.
            cairo_move_to(cr, cx - d, cy + (k ? d : -d));
            cairo_line_to(cr, cx + d, cy + (k ? -d : d));
            strokeOutlined(cr, s * 0.16 + 2 * lw, s * 0.16);
        }
    } else if (name == "abc") {
        const Rgb cols[3] = {pal::red, pal::blue, pal::green};
        const char* letters[3] = {"A", "B", "C"};
        const Pt pos[3] = {
            {cx - s * 0.2, cy + s * 0.14}, {cx + s * 0.2, cy + s * 0.14}, {cx, cy - s * 0.2}};
        // A and B stand side by side with 0.04 s between them. C comes last because its lower
        // edge, at -0.02 s, overlaps their top edges at -0.04 s and has to cover them.
        for (int i = 0; i < 3; ++i) {
            roundRectPath(cr, pos[i].x - s * 0.18, pos[i].y - s * 0.18, s * 0.36, s * 0.36, 5);
            fillOutline(cr, cols[i], lw * 0.8);
            TextStyle st;
            st.outlineWidth = 4;
            drawText(cr, letters[i], st, pos[i].x, pos[i].y, s * 0.3, s * 0.3);
        }
    }
}

// A "pill" has a fixed play icon and the word PLAY, and ignores the "icon" parameter. Any other
// shape value draws the round button. Both are built from back to front: dark body, coloured face,
// pale highlight, then icon.
void button(Pic& pic) {
    cairo_t* cr = pic.cr;
    const Rgb base = namedColor(pic.p().str("color"));
    const std::string shape = pic.p().str("shape", "circle");
    const double w = pic.w, h = pic.h;
    const double lw = std::max(3.0, std::min(w, h) * 0.045);
    if (shape == "pill") {
        // The dark body has the face's size but lies 0.06 h lower, so a strip of it shows below as
        // the button's thickness. For h = 100 and lw = 4.5 the face spans 4.5 to 89.5 and the body
        // 10.5 to 95.5, which leaves lw free at the bottom.
        roundRectPath(cr, lw, lw + h * 0.06, w - 2 * lw, h - 2 * lw - h * 0.06, h / 2);
        fillOnly(cr, shade(base, -0.35));
        roundRectPath(cr, lw, lw, w - 2 * lw, h - 2 * lw - h * 0.06, h / 2);
        fillOutline(cr, base, lw);
        roundRectPath(cr, h * 0.3, lw * 2.5, w - h * 0.6, h * 0.22, h * 0.11);
        fillOnly(cr, withAlpha(pal::white, 0.35));
        // 0.47 h is the middle of the face, not of the picture: the face is 0.06 h shorter to make
        // room for the strip below. The word uses the same height to stay level with the icon.
        icon(cr, "play", h * 0.55, h * 0.47, h * 0.55);
        TextStyle st;
        drawText(cr, "PLAY", st, w * 0.6, h * 0.47, w * 0.5, h * 0.5);
        return;
    }
    // Taking lw off the radius keeps the outline inside the picture. The body reaches down to cy +
    // r and the face to cy + 0.88 r, so for r = 100 a band of 12 separates their lower edges.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - lw;
    ellipsePath(cr, cx, cy + r * 0.06, r, r * 0.94);
    fillOnly(cr, shade(base, -0.35));
    ellipsePath(cr, cx, cy - r * 0.04, r * 0.96, r * 0.92);
    fillOutline(cr, base, lw);
    ellipsePath(cr, cx, cy - r * 0.48, r * 0.55, r * 0.28);
    fillOnly(cr, withAlpha(pal::white, 0.3));
    // The icon shares the face's centre, 0.04 r above the picture's. A name that icon() doesn't
    // know leaves the button blank.
    icon(cr, pic.p().str("icon"), cx, cy - r * 0.04, r * 1.25);
}

void bookButton(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    // A closed menu book standing up, with a plate, fork and spoon on the cover.
    roundRectPath(cr, 18, 12, w - 30, h - 22, 12);
    // The back cover is the front cover moved 8 right and 6 down, so it shows as an edge along the
    // right and bottom. These offsets, the plate and the cutlery are fixed sizes that don't scale
    // with the picture.
    fillOutline(cr, shade(pal::red, -0.3), 4);
    roundRectPath(cr, 10, 6, w - 30, h - 22, 12);
    fillOutline(cr, pal::red, 4);
    cairo_rectangle(cr, 10, 6, 18, h - 22);
    fillOutline(cr, shade(pal::red, -0.2), 4);
    const double cx = w / 2 + 8, cy = h / 2 - 2;
    ellipsePath(cr, cx, cy, 34, 34);
    fillOutline(cr, pal::white, 3.5);
    ellipsePath(cr, cx, cy, 22, 22);
    strokeOnly(cr, pal::grey, 3);
    // strokeOutlined always puts white inside, so the yellow bars are built here from two strokes:
    // 9 dark, then 4.5 yellow, which leaves a rim of 2.25 on each side. At 48 from the centre they
    // clear the plate's radius of 34.
    for (double dx : {-48.0, 48.0}) {
        cairo_move_to(cr, cx + dx, cy - 30);
        cairo_line_to(cr, cx + dx, cy + 34);
        strokeOnly(cr, pal::outline, 9);
        cairo_move_to(cr, cx + dx, cy - 30);
        cairo_line_to(cr, cx + dx, cy + 34);
        strokeOnly(cr, pal::yellow, 4.5);
    }
    TextStyle st;
    st.outlineWidth = 5;
    st.fill = pal::yellow;
    drawText(cr, "MENU", st, cx, 28, w - 50, 26);
}

void langButton(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    static const uint32_t colors[11] = {0xef5b5b, 0x4f9be8, 0xf7a440, 0xffc61a, 0x6cc46c, 0xa57be0,
                                        0xf77fb0, 0xf79a3e, 0x4cc3b5, 0xff8c42, 0x5fb8e8};
    // Indexes count from 0 and wrap around, so 11 takes the first colour again. The divisor must
    // equal the length of the table.
    const Rgb base = hex(colors[pic.p().integer("index") % 11]);
    // The body ends at h - 4 and the face at h - 12, so 8 points of the darker colour show below.
    // The text sits at h / 2 - 4 because the face's middle is above the picture's.
    roundRectPath(cr, 6, 12, w - 12, h - 16, 30);
    fillOnly(cr, shade(base, -0.35));
    roundRectPath(cr, 6, 6, w - 12, h - 18, 30);
    fillOutline(cr, base, 5);
    roundRectPath(cr, 26, 14, w - 52, 22, 11);
    fillOnly(cr, withAlpha(pal::white, 0.3));
    TextStyle st;
    // Font and language come from the picture's parameters, so each button can be set in the
    // script of its own language.
    st.font = pic.p().str("font", "Noto Sans Bold");
    st.language = pic.p().str("lang");
    st.outlineWidth = 7;
    drawText(cr, pic.p().str("text"), st, w / 2, h / 2 - 4, w - 50, h - 60);
}

// `text` on two lines, broken at the space nearest its middle, when that draws it larger
// in maxW x maxH; else as it is.
std::string balancedLines(cairo_t* cr, const std::string& text, const TextStyle& st, double maxW,
                          double maxH) {
    size_t best = std::string::npos;
    // Twice the position is compared with the length to find the space nearest the middle without
    // halves; the 2.0 also avoids unsigned wrap-around below zero. In "Wash your hands" (15 long)
    // the spaces at 4 and 9 score 7 and 3, so the break falls at 9. On a tie the earlier space
    // stays. Positions count bytes, so in UTF-8 text the middle is that of the bytes, not of the
    // letters.
    for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
        if (best == std::string::npos ||
            std::abs(2.0 * i - text.size()) < std::abs(2.0 * best - text.size()))
            best = i;
    // Without a space there is nowhere to break. Empty text and scripts written without spaces
    // also leave here.
    if (best == std::string::npos) return text;
    std::string two = text.substr(0, best) + "\n" + text.substr(best + 1);
    // The newline replaces the space, so the second line has no leading blank. Two lines must be
    // strictly larger to win; at equal scale the text stays on one.
    return textScale(cr, two, st, maxW, maxH) > textScale(cr, text, st, maxW, maxH) ? two : text;
}

void title(Pic& pic) {
    cairo_t* cr = pic.cr;
    TextStyle st;
    st.font = pic.p().str("font", "Noto Sans Bold");
    st.language = pic.p().str("lang");
    st.outlineWidth = 9;
    st.outline = pal::outline;
    // The style's font, language and outline width must be set before this call, and the box must
    // match the one given to both drawText calls below. Otherwise the break would be chosen for a
    // size that isn't drawn.
    const std::string text = balancedLines(cr, pic.p().str("text"), st, pic.w - 30, pic.h - 30);
    // Drop shadow first, then the coloured text.
    TextStyle shadow = st;
    // Fill and outline take the same translucent colour, so the shadow reads as one silhouette.
    // The 30 taken off the box leaves 15 on each side, more than the shadow's shift of 6 right and
    // 8 down.
    shadow.fill = withAlpha(pal::outline, 0.35);
    shadow.outline = withAlpha(pal::outline, 0.35);
    drawText(cr, text, shadow, pic.w / 2.0 + 6, pic.h / 2.0 + 8, pic.w - 30, pic.h - 30);
    st.fill = pal::yellow;
    drawText(cr, text, st, pic.w / 2.0, pic.h / 2.0, pic.w - 30, pic.h - 30);
}

// Unlike title, this passes the text on unbroken and draws no shadow, with margins of only 4 at
// the sides and 2 above and below.
void bottomText(Pic& pic) {
    TextStyle st;
    st.font = pic.p().str("font", "Noto Sans Bold");
    st.language = pic.p().str("lang");
    st.outlineWidth = 6;
    drawText(pic.cr, pic.p().str("text"), st, pic.w / 2.0, pic.h / 2.0, pic.w - 8, pic.h - 4);
}

// Plain dark words on a clear ground, "|" breaking the lines: the desktop's own prompts.
void words(Pic& pic) {
    TextStyle st;
    st.fill = pal::outline;
    st.outlineWidth = 0;
    std::string text = pic.p().str("text");
    // Replacing single bytes is sound in UTF-8 too, since an ASCII "|" never occurs inside a
    // longer character. It changes the local copy, not the picture's parameter.
    std::replace(text.begin(), text.end(), '|', '\n');
    drawText(pic.cr, text, st, pic.w / 2.0, pic.h / 2.0, pic.w - 8, pic.h - 8);
}

// Covers the whole picture with one translucent colour and takes no parameters.
void dim(Pic& pic) {
    cairo_rectangle(pic.cr, 0, 0, pic.w, pic.h);
    fillOnly(pic.cr, hex(0x1e1830, 0.6));
}

void popupBox(Pic& pic) {
    // Drawn upright (portrait); landscape screens show it turned by 90 degrees.
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    // The shadow is the box moved down by 6: it ends at h - 8 and the box at h - 14.
    roundRectPath(cr, 8, 14, w - 16, h - 22, 40);
    fillOnly(cr, withAlpha(pal::outline, 0.4));
    roundRectPath(cr, 8, 8, w - 16, h - 22, 40);
    fillOutline(cr, pal::cream, 7);
    // The heights allow for the box ending 14 above the picture's edge. That puts the orange frame
    // 26 inside the box on all four sides, and the dotted one 16 further in.
    roundRectPath(cr, 34, 34, w - 68, h - 74, 26);
    strokeOnly(cr, pal::orange, 6);
    // The dash pattern belongs to the context's state; without save and restore, later strokes
    // would be dotted as well.
    cairo_save(cr);
    static const double dash[] = {2, 22};
    cairo_set_dash(cr, dash, 2, 0);
    roundRectPath(cr, 50, 50, w - 100, h - 106, 20);
    strokeOnly(cr, pal::yellow, 8);
    cairo_restore(cr);
}

// The hand's halo rings beyond its outline, in picture points: white, then a dark rim.
constexpr double kHaloWhite = 5, kHaloRim = 7;

void handPointer(Pic& pic) {
    // A hand whose index finger points right (rotation 0); the fingertip is at the right edge
    // of the hand, inside a ring of room for its halo. The halo, white with a dark rim,
    // sets the hand apart from any background: whatever lies behind, either the white or
    // the dark has 3:1 against it.
    cairo_t* cr = pic.cr;
    const Rgb skin = hex(0xffd9b8);
    // The hand has a fixed size of 140 x 100, and a larger picture only adds room around it: at
    // 160 x 120 both margins are 10. Thus w is 140 and h is 100 below. The cuff and the fingertip
    // need 5 points beyond that width for the halo (136 + 2 + 7 = 145), so a picture narrower than
    // 150 cuts it off.
    const double mx = (pic.w - 140) / 2.0, my = (pic.h - 100) / 2.0;
    const double w = pic.w - 2 * mx, h = pic.h - 2 * my;
    // From here on coordinates are the hand's own. The shift is not undone before the function
    // returns.
    cairo_translate(cr, mx, my);
    // Each part of the hand: its path, fill and outline width.
    struct Part {
        std::function<void()> path;
        Rgb fill;
        double line;
    };
    // Paths are stored as functions because each is traced three times: for the rim, for the white
    // and for the part itself. They capture locals by reference, so they must not outlive this
    // call. The order is the painting order: the fingers cover the fist, and the thumb comes last.
    const std::vector<Part> parts = {
        // Sleeve cuff.
        {[&] { roundRectPath(cr, 4, h * 0.28, 26, h * 0.5, 8); }, pal::blue, 4},
        // Fist.
        {[&] {
             smoothClosedPath(cr, {{28, h * 0.3},
                                   {64, h * 0.24},
                                   {88, h * 0.34},
                                   {86, h * 0.62},
                                   {72, h * 0.8},
                                   {40, h * 0.82},
                                   {28, h * 0.7}});
         },
         skin, 4},
        // Index finger.
        {[&] { roundRectPath(cr, 70, h * 0.26, w - 74, h * 0.2, h * 0.1); }, skin, 4},
        // Folded fingers.
        {[&] { roundRectPath(cr, 56, h * 0.46, 36, h * 0.13, h * 0.065); }, skin, 3.5},
        {[&] { roundRectPath(cr, 56, h * 0.58, 36, h * 0.13, h * 0.065); }, skin, 3.5},
        {[&] { roundRectPath(cr, 56, h * 0.70, 36, h * 0.13, h * 0.065); }, skin, 3.5},
        // Thumb.
        {[&] { roundRectPath(cr, 44, h * 0.16, 34, h * 0.18, h * 0.09); }, skin, 3.5},
    };
    // Round joins keep the wide halo strokes from growing points at corners.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The halo: a dark rim, then white, around the whole silhouette.
    for (const auto& [ring, colour] :
         {std::pair{kHaloRim, withAlpha(pal::outline, 0.9)}, std::pair{kHaloWhite, pal::white}})
        for (const Part& part : parts) {
            // Each ring goes round the whole hand before the next begins. If a part were finished
            // in one go, the halo of the next part would paint over it.
            part.path();
            setColor(cr, colour);
            cairo_fill_preserve(cr);
            // Half the stroke lies outside the path, so the ring is doubled and the part's own
            // line added. For a line of 4 the rim reaches 2 + 7 = 9 from the path and the white 2
            // + 5 = 7, which leaves 5 of white and 2 of dark beyond the outline.
            cairo_set_line_width(cr, part.line + 2 * ring);
            cairo_stroke(cr);
        }
    for (const Part& part : parts) {
        part.path();
        fillOutline(cr, part.fill, part.line);
    }
    // The pale spot lies on the finger's centre line: 0.26 h plus half of 0.2 h is 0.36 h.
    ellipsePath(cr, w - 14, h * 0.36, 5, 4);
    fillOnly(cr, hex(0xffeede));
}

void tick(Pic& pic) {
    cairo_t* cr = pic.cr;
    // The drawing is sized by the width alone, so it expects a square picture.
    const double s = pic.w;
    ellipsePath(cr, s / 2, s / 2, s / 2 - 4, s / 2 - 4);
    fillOutline(cr, pal::green, 4);
    cairo_move_to(cr, s * 0.26, s * 0.52);
    cairo_line_to(cr, s * 0.44, s * 0.7);
    cairo_line_to(cr, s * 0.76, s * 0.32);
    // The same line is drawn twice, wide and dark, then narrow and white. At s = 100 the widths
    // are 20 and 11, a rim of 4.5 on each side.
    strokeOnly(cr, pal::outline, s * 0.2);
    cairo_move_to(cr, s * 0.26, s * 0.52);
    cairo_line_to(cr, s * 0.44, s * 0.7);
    cairo_line_to(cr, s * 0.76, s * 0.32);
    strokeOnly(cr, pal::white, s * 0.11);
}

void stamp(Pic& pic) {
    // A rubber stamp seen from the side, handle up.
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    // The parts go from top to bottom, and each starts slightly above the end of the one before,
    // so no gap shows: the knob ends at 0.32 h and the handle starts at 0.26 h, the handle ends at
    // 0.60 h and the block starts at 0.58 h.
    ellipsePath(cr, w / 2, h * 0.18, w * 0.22, h * 0.14);
    fillOutline(cr, pal::red, 4);
    roundRectPath(cr, w * 0.42, h * 0.26, w * 0.16, h * 0.34, 6);
    fillOutline(cr, pal::woodDark, 4);
    roundRectPath(cr, w * 0.12, h * 0.58, w * 0.76, h * 0.18, 8);
    fillOutline(cr, pal::wood, 4);
    roundRectPath(cr, w * 0.08, h * 0.74, w * 0.84, h * 0.16, 5);
    fillOutline(cr, pal::green, 4);
}

void plate(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    ellipsePath(cr, w / 2, h / 2 + 4, w / 2 - 4, h / 2 - 8);
    fillOnly(cr, withAlpha(pal::outline, 0.25));
    ellipsePath(cr, w / 2, h / 2, w / 2 - 4, h / 2 - 8);
    fillOutline(cr, pal::white, 4);
    // The well is inset by 26 at the sides but only 12 above and below, which keeps the tilted
    // look. Its radii stay positive only in pictures wider than 60 and higher than 40.
    ellipsePath(cr, w / 2, h / 2, w / 2 - 30, h / 2 - 20);
    fillOutline(cr, hex(0xeef6fb), 3, pal::grey);
}

void bookPage(Pic& pic) {
    cairo_t* cr = pic.cr;
    // Any value other than "left" draws the right page.
    const bool left = pic.p().str("side") == "left";
    const double w = pic.w, h = pic.h;
    // The page's spine edge is at the right of the left page and the left of the right page.
    roundRectPath(cr, 4, 4, w - 8, h - 8, 24);
    fillOutline(cr, shade(pal::red, -0.2), 5);
    // The paper is 16 points further from the outer edge than from the spine, so the red cover
    // shows mainly on the outside.
    roundRectPath(cr, left ? 20 : 4, 18, w - 24, h - 36, 14);
    fillOutline(cr, pal::cream, 4);
    // The shade fades from the spine edge inwards over 40 points. The filled strip starts 4 points
    // in, where the alpha has dropped from 0.3 to 0.27, and its last 4 points lie past the end of
    // the gradient, where it stays clear.
    cairo_pattern_t* g = cairo_pattern_create_linear(left ? w : 0, 0, left ? w - 40 : 40, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, pal::outline.r, pal::outline.g, pal::outline.b, 0.3);
    cairo_pattern_add_color_stop_rgba(g, 1, pal::outline.r, pal::outline.g, pal::outline.b, 0);
    cairo_rectangle(cr, left ? w - 44 : 4, 20, 40, h - 40);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this releases only the one created
    // above.
    cairo_pattern_destroy(g);
    if (left) {
        TextStyle st;
        st.fill = pal::orange;
        drawText(cr, "MENU", st, w / 2, h * 0.2, w * 0.6, h * 0.14);
        // A cook's hat and crossed cutlery.
        const double cx = w / 2, cy = h * 0.55;
        // The three puffs are filled together, and the band drawn next covers their lower middle.
        ellipsePath(cr, cx - 40, cy - 30, 40, 36);
        ellipsePath(cr, cx + 40, cy - 30, 40, 36);
        ellipsePath(cr, cx, cy - 56, 46, 40);
        fillOutline(cr, pal::white, 4);
        roundRectPath(cr, cx - 56, cy - 20, 112, 70, 8);
        fillOutline(cr, pal::white, 4);
        cairo_move_to(cr, cx - 56, cy + 28);
        cairo_line_to(cr, cx + 56, cy + 28);
        strokeOnly(cr, pal::grey, 4);
        // The centres fall at 0.16, 0.33, 0.50, 0.67 and 0.84 of the width, even about the middle;
        // another count needs a new start or step.
        for (int i = 0; i < 5; ++i) {
            starPath(cr, w * (0.16 + i * 0.17), h * 0.86, 14, 6, 5);
            fillOutline(cr, pal::yellow, 3);
        }
    } else {
        // Dotted lines where the dishes sit.
        cairo_save(cr);
        static const double dash[] = {3, 12};
        cairo_set_dash(cr, dash, 2, 0);
        // Three lines at a quarter, half and three quarters of the height divide the page into
        // four equal rows.
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, 40, h * i / 4.0);
            cairo_line_to(cr, w - 30, h * i / 4.0);
        }
        strokeOnly(cr, pal::grey, 4);
        cairo_restore(cr);
    }
}

void popupBubble(Pic& pic) {
    // A speech bubble whose tail points to the character: bottom-left or bottom-right.
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    const bool tailLeft = pic.p().str("tail", "left") == "left";
    // The tail's horizontal positions are mirrored as w - x for the right-hand side. Any "tail"
    // value but "left" chooses the right.
    const double tx = tailLeft ? 14 : w - 14;
    cairo_new_sub_path(cr);
    polyPath(
        cr,
        {{tailLeft ? 60.0 : w - 60, h - 70}, {tx, h - 8}, {tailLeft ? 110.0 : w - 110, h - 58}});
    fillOutline(cr, pal::white, 5);
    roundRectPath(cr, 24, 8, w - 48, h - 66, 50);
    fillOutline(cr, pal::white, 5);
    // This smaller white triangle removes the outline between tail and bubble. It starts at h -
    // 62, 4 above the bubble's lower edge at h - 58, and its tip stops short of the tail's so the
    // outline there survives. It must come after both outlined shapes.
    polyPath(cr, {{tailLeft ? 58.0 : w - 58, h - 62},
                  {tx + (tailLeft ? 4 : -4), h - 14},
                  {tailLeft ? 108.0 : w - 108, h - 62}});
    fillOnly(cr, pal::white);
    // The centre of the bubble without its tail: the body spans 8 to h - 58, so for h = 258 it
    // runs from 8 to 200 and cy is 104. The icons below are fixed in size around this point, and
    // an unknown icon name leaves the bubble empty.
    const double cx = w / 2, cy = (h - 58) / 2 + 4;
    const std::string ic = pic.p().str("icon");
    if (ic == "brush") {
        cairo_save(cr);
        // Moving before turning makes the brush tilt about the bubble's centre, by about 29
        // degrees with its right end up. The restore has to come before the foam, which is placed
        // in picture coordinates.
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, -0.5);
        roundRectPath(cr, -70, -8, 120, 16, 8);
        fillOutline(cr, pal::teal, 4);
        roundRectPath(cr, 30, -26, 34, 20, 4);
        fillOutline(cr, pal::white, 3);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, 34 + i * 8, -26);
            cairo_line_to(cr, 34 + i * 8, -38);
        }
        strokeOnly(cr, pal::skyDeep, 4);
        cairo_restore(cr);
        for (Pt p : {Pt{cx + 50, cy - 40}, Pt{cx + 70, cy - 18}, Pt{cx + 36, cy - 58}}) {
            ellipsePath(cr, p.x, p.y, 9, 9);
            fillOutline(cr, pal::foam, 2.5, pal::skyDeep);
        }
    } else if (ic == "laundry") {
        roundRectPath(cr, cx - 50, cy - 52, 100, 104, 12);
        fillOutline(cr, pal::white, 4);
        cairo_rectangle(cr, cx - 50, cy - 52, 100, 20);
        fillOutline(cr, pal::grey, 4);
        ellipsePath(cr, cx, cy + 10, 32, 32);
        fillOutline(cr, pal::skyDeep, 4);
        ellipsePath(cr, cx - 8, cy + 2, 8, 8);
        fillOnly(cr, pal::foam);
    } else if (ic == "toilet") {
        roundRectPath(cr, cx - 30, cy - 56, 60, 40, 8);
        fillOutline(cr, pal::white, 4);
        ellipsePath(cr, cx, cy - 6, 50, 16);
        fillOutline(cr, pal::white, 4);
        // The bowl hides the lower half of the rim ellipse drawn before it. The water comes last
        // because it reaches 2 points below the bowl's upper edge.
        polyPath(cr, {{cx - 44, cy}, {cx + 44, cy}, {cx + 22, cy + 48}, {cx - 22, cy + 48}});
        fillOutline(cr, pal::white, 4);
        ellipsePath(cr, cx, cy - 6, 34, 8);
        fillOnly(cr, pal::sky);
    } else if (ic == "handwash") {
        for (int side : {-1, 1}) {
            // Adding side * 30 and taking off half the width of 48 gives two mirrored hands, -54
            // to -6 and 6 to 54, with a gap of 12. The foam follows so that it lies over them.
            roundRectPath(cr, cx + side * 30 - 24, cy - 30, 48, 70, 20);
            fillOutline(cr, hex(0xffd9b8), 4);
        }
        for (Pt p :
             {Pt{cx - 50, cy - 44}, Pt{cx, cy - 50}, Pt{cx + 48, cy - 40}, Pt{cx + 8, cy + 40}}) {
            ellipsePath(cr, p.x, p.y, 12, 12);
            fillOutline(cr, pal::foam, 2.5, pal::skyDeep);
        }
    }
}

} // namespace

// The drawing functions are local to this file, so the table is the way to reach them, and this
// must run before a kind is looked up. An entry already stored under one of these names is
// replaced.
void registerUiKinds(KindTable& kinds) {
    kinds["button"] = button;
    kinds["book_button"] = bookButton;
    kinds["lang_button"] = langButton;
    kinds["title"] = title;
    kinds["words"] = words;
    kinds["bottom_text"] = bottomText;
    kinds["dim"] = dim;
    kinds["popup_box"] = popupBox;
    kinds["hand_pointer"] = handPointer;
    kinds["tick"] = tick;
    kinds["stamp"] = stamp;
    kinds["plate"] = plate;
    kinds["book_page"] = bookPage;
    // "popup" is the speech bubble with an icon; the framed panel is "popup_box".
    kinds["popup"] = popupBubble;
}

} // namespace assetgen
