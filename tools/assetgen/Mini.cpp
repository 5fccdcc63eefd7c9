// Alphabet game pictures: the letters drawn from the stroke file, a companion picture and a
// word label for each letter, the brush and dot pictures, and the particle textures.

#include "tools/assetgen/Kinds.h"
#include "tools/assetgen/LetterStrokes.h"

#include <cmath>
#include <map>

namespace assetgen {

namespace {

// Paints the alphabet game's textures with cairo, one function per picture kind, each working on a
// Pic that carries the context, the size and the recipe's parameters. registerMiniKinds enters
// these functions in the kind table. Letters depend on shared state: setLetterStrokes has to store
// a stroke set first, or letterPicture falls back to a typed glyph. Letters are drawn y up in
// design space, while companion objects are looked up by name and drawn y down in a 360-unit box
// that objectPicture scales to the picture. Shapes are layered back to front, so the order of
// calls decides what covers what.
constexpr double kLine = 4;
// The filled letter: its colour's band inside the outline, and how far its inner band is
// lightened towards white.
constexpr double kColourBand = 9;
constexpr double kInnerTint = 0.96;
// Borrowed, not owned: setLetterStrokes stores the caller's pointer, and it is null until then.
// letterPicture tests it before strokePaths dereferences it.
const LetterStrokes* gStrokes = nullptr;

// Gathers four overlapping ellipses in one path and paints them together. The factor s scales
// offsets and radii but not the outline: at s = 0.8 the main puff has radii 48 and 24 while the
// line stays 3 wide.
void cloud(cairo_t* cr, double x, double y, double s) {
    ellipsePath(cr, x, y, 60 * s, 30 * s);
    ellipsePath(cr, x - 45 * s, y + 8 * s, 36 * s, 22 * s);
    ellipsePath(cr, x + 48 * s, y + 6 * s, 40 * s, 24 * s);
    ellipsePath(cr, x + 6 * s, y - 22 * s, 38 * s, 28 * s);
    fillOutline(cr, pal::white, 3);
}

// Cycles through six colours, so letter 1 is red, letter 7 is red again and letter 26 is (26 - 1)
// % 6 = 1, orange. Expects n of 1 or more. letterPicture and wordLabel both call it, which keeps a
// letter and its label in the same colour.
const Rgb& letterColor(int n) {
    static const Rgb cols[6] = {pal::red,  pal::orange, pal::green,
                                pal::blue, pal::purple, pal::pink};
    return cols[(n - 1) % 6];
}

// Only builds the path; the caller sets colour and width and strokes it. cairo_stroke clears the
// path, so letterPicture calls this again before each layer. gStrokes must not be null here.
void strokePaths(cairo_t* cr, int letter) {
    for (const Stroke& s : gStrokes->strokes(letter)) {
        // An empty stroke has no s[0] to start from.
        if (s.empty()) continue;
        // A fresh move_to per stroke keeps separate strokes from being joined by a line.
        cairo_move_to(cr, s[0].x, s[0].y);
        for (size_t i = 1; i < s.size(); ++i)
            cairo_line_to(cr, s[i].x, s[i].y);
    }
}

// The letter as thick strokes: a dark outline around a white (1) or coloured (2) body, with
// a dashed guide along the centre line of the empty letter.
void letterPicture(Pic& pic) {
    cairo_t* cr = pic.cr;
    const int n = pic.p().integer("letter", 1);
    const bool filled = pic.p().integer("filled") != 0;
    // Without a stroke set, or for a letter that has no strokes, the capital is typed as text
    // within 80% of the picture: n = 3 gives 'A' + 2, which is 'C'. This happens before
    // useDesignSpace because the text position is in picture pixels. The "filled" parameter has no
    // effect on this path.
    if (!gStrokes || gStrokes->strokes(n).empty()) {
        TextStyle st;
        drawText(cr, std::string(1, static_cast<char>('A' + n - 1)), st, pic.w / 2.0, pic.h / 2.0,
                 pic.w * 0.8, pic.h * 0.8);
        return;
    }
    // The stroke coordinates are centred on (289, 300), so this puts the letter in the middle of
    // the picture. From here on y points up.
    useDesignSpace(pic, 289, 300);
    // Round caps and joins give the thick strokes soft ends and hide the corners between the short
    // segments of flattened arcs. The caps also shape the guide dashes further down.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double width = 58;
    // Soft shadow, outline, body.
    cairo_save(cr);
    // With y up, -6 moves the shadow down; it falls 5 to the right and 6 below the letter. The
    // save and restore around it keep the shift away from the layers that follow.
    cairo_translate(cr, 5, -6);
    // The whole letter is one path and one stroke call, so the translucent shadow does not get
    // darker where two strokes cross.
    strokePaths(cr, n);
    setColor(cr, withAlpha(pal::outline, 0.25));
    cairo_set_line_width(cr, width + 10);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The outline of the complete letter goes down before any of its body. Where strokes meet, the
    // body then covers the outline between them; painting stroke by stroke would leave dark seams
    // at the joins. The outline is 68 wide and the body 58, so 5 shows on each side.
    strokePaths(cr, n);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, width + 10);
    cairo_stroke(cr);
    strokePaths(cr, n);
    setColor(cr, filled ? letterColor(n) : pal::white);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    if (filled) {
        // The child's crayon is pure red: on a coloured body its line all but vanishes
        // (contrast 1.0 to 1.4, and less under colour blindness). The letter keeps its
        // colour in a band along the outline; the inner band, where the crayon goes, is a
        // faint tint of it, light enough for 3:1 against red in normal vision and under
        // protanopia, deuteranopia and tritanopia.
        strokePaths(cr, n);
        setColor(cr, shade(letterColor(n), kInnerTint));
        // 58 - 2 * 9 leaves an inner band 40 wide, with 9 of the full colour visible on either
        // side of it.
        cairo_set_line_width(cr, width - 2 * kColourBand);
        cairo_stroke(cr);
    } else {
        // Each dash is 2 long, but at line width 7 the round caps add 3.5 to both ends, which
        // makes it a near-round dot about 9 long. The 16 gap shrinks to about 9 for the same
        // reason.
        static const double dash[] = {2, 16};
        cairo_save(cr);
        cairo_set_dash(cr, dash, 2, 0);
        strokePaths(cr, n);
        setColor(cr, pal::grey);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// ---------------------------------------------------------------------------------------
// Companion pictures, one object for each letter's word, in a 360 x 360 box.

void leafShape(cairo_t* cr, double x, double y, double len, double wid, double angle, Rgb c) {
    // Draws the leaf along the x axis with its base at the origin and its tip at (len, 0), then
    // lets the transform place it. In the y-down object box a negative angle lifts the tip.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, 0);
    // The control points lie wid away from the axis, but such a curve reaches only three quarters
    // of that: wid = 22 gives a leaf 16.5 to each side of its vein.
    cairo_curve_to(cr, len * 0.3, -wid, len * 0.7, -wid, len, 0);
    cairo_curve_to(cr, len * 0.7, wid, len * 0.3, wid, 0, 0);
    cairo_close_path(cr);
    fillOutline(cr, c, kLine);
    // The vein stops 8 short of the tip and starts 4 from the base, so len has to be well above
    // 12.
    cairo_move_to(cr, 4, 0);
    cairo_line_to(cr, len - 8, 0);
    strokeOnly(cr, shade(c, -0.3), 3);
    cairo_restore(cr);
}

constexpr double kMid = 180; // centre of the 360 x 360 box

// The body's four curves mirror each other about x = 180, starting and ending in the notch at
// (180, 110). When moving a control point, move its partner at 360 - x too, or the apple becomes
// lopsided.
void drawApple(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, kMid, 110);
    cairo_curve_to(cr, 250, 60, 320, 150, 290, 230);
    cairo_curve_to(cr, 270, 300, 210, 320, kMid, 295);
    cairo_curve_to(cr, 150, 320, 90, 300, 70, 230);
    cairo_curve_to(cr, 40, 150, 110, 60, kMid, 110);
    cairo_close_path(cr);
    fillOutline(cr, pal::red, kLine);
    ellipsePath(cr, 120, 170, 18, 30);
    fillOnly(cr, withAlpha(pal::white, 0.45));
    cairo_move_to(cr, kMid, 112);
    cairo_curve_to(cr, kMid, 90, kMid + 6, 70, kMid + 16, 56);
    strokeOnly(cr, pal::woodDark, 10);
    leafShape(cr, kMid + 10, 84, 70, 22, -0.5, pal::green);
}

void drawBall(cairo_t* cr) {
    // A beach ball: six coloured segments around a white cap.
    const Rgb seg[3] = {pal::red, pal::yellow, pal::blue};
    // Even wedges take a colour and odd ones are white: red, white, yellow, white, blue, white.
    for (int i = 0; i < 6; ++i) {
        const double a0 = i * M_PI / 3, a1 = a0 + M_PI / 3;
        // Starting at the centre makes cairo_arc add the first radius as a line, and close_path
        // adds the second, which gives a 60-degree wedge.
        cairo_move_to(cr, kMid, kMid);
        cairo_arc(cr, kMid, kMid, 130, a0, a1);
        cairo_close_path(cr);
        fillOnly(cr, i % 2 ? pal::white : seg[(i / 2) % 3]);
    }
    // The rim is stroked after the wedges so that their fills do not cover it; the white cap then
    // hides the point where they meet.
    ellipsePath(cr, kMid, kMid, 130, 130);
    strokeOnly(cr, pal::outline, kLine);
    ellipsePath(cr, kMid, kMid, 26, 26);
    fillOutline(cr, pal::white, kLine);
    ellipsePath(cr, 120, 110, 26, 16);
    fillOnly(cr, withAlpha(pal::white, 0.6));
}

// The ears come first so that the head covers their lower corners.
void drawCat(cairo_t* cr) {
    polyPath(cr, {{90, 150}, {110, 50}, {160, 110}});
    fillOutline(cr, pal::orange, kLine);
    polyPath(cr, {{270, 150}, {250, 50}, {200, 110}});
    fillOutline(cr, pal::orange, kLine);
    ellipsePath(cr, kMid, 200, 120, 105);
    fillOutline(cr, pal::orange, kLine);
    for (double x : {135.0, 225.0}) {
        ellipsePath(cr, x, 185, 16, 22);
        fillOnly(cr, pal::black);
        ellipsePath(cr, x + 5, 177, 5, 5);
        fillOnly(cr, pal::white);
    }
    polyPath(cr, {{166, 225}, {194, 225}, {180, 240}});
    fillOutline(cr, pal::pink, 3);
    // s mirrors the whiskers left and right. The upper pair rises from y 240 to 230 and the lower
    // pair drops from 252 to 254. The four lines collect in one path and are stroked once after
    // the loops.
    for (int s : {-1, 1})
        for (int k = 0; k < 2; ++k) {
            cairo_move_to(cr, kMid + s * 40, 240 + k * 12);
            cairo_line_to(cr, kMid + s * 110, 230 + k * 24);
        }
    strokeOnly(cr, pal::outline, 3);
    cairo_move_to(cr, 160, 255);
    cairo_curve_to(cr, 170, 268, 180, 262, 180, 250);
    cairo_curve_to(cr, 180, 262, 190, 268, 200, 255);
    strokeOnly(cr, pal::outline, 4);
}

// Body, head, beak and wing are stacked in that order, the wing in a slightly darker yellow so
// that it stands out from the body.
void drawDuck(cairo_t* cr) {
    ellipsePath(cr, 190, 240, 130, 80);
    fillOutline(cr, pal::yellow, kLine);
    ellipsePath(cr, 120, 130, 70, 66);
    fillOutline(cr, pal::yellow, kLine);
    polyPath(cr, {{56, 130}, {10, 150}, {60, 160}});
    fillOutline(cr, pal::orange, kLine);
    ellipsePath(cr, 110, 112, 10, 12);
    fillOnly(cr, pal::black);
    leafShape(cr, 170, 230, 110, 34, -0.3, shade(pal::yellow, -0.1));
}

void drawEgg(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, kMid, 40);
    cairo_curve_to(cr, 290, 40, 300, 320, kMid, 320);
    cairo_curve_to(cr, 60, 320, 70, 40, kMid, 40);
    cairo_close_path(cr);
    fillOutline(cr, pal::cream, kLine);
    cairo_move_to(cr, 84, 190);
    // Zigzag in steps of 24 from x = 84 to 276, with y alternating between 210 and 170.
    for (int i = 0; i < 8; ++i)
        cairo_line_to(cr, 84 + (i + 1) * 24, 190 + (i % 2 ? -20 : 20));
    strokeOnly(cr, pal::blue, 10);
    ellipsePath(cr, 140, 110, 14, 24);
    fillOnly(cr, withAlpha(pal::white, 0.8));
}

// The tail goes first so that the body covers its point at x = 270.
void drawFish(cairo_t* cr) {
    polyPath(cr, {{270, 180}, {340, 110}, {340, 250}});
    fillOutline(cr, pal::orange, kLine);
    ellipsePath(cr, 170, 180, 130, 80);
    fillOutline(cr, pal::orange, kLine);
    ellipsePath(cr, 100, 160, 16, 16);
    fillOutline(cr, pal::white, 3);
    ellipsePath(cr, 102, 160, 7, 7);
    fillOnly(cr, pal::black);
    for (int i = 0; i < 3; ++i) {
        // Without a new sub-path, cairo_arc would draw a line to its start from any current point
        // that is left. The arcs bulge to the right, towards the tail.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 180 + i * 36, 180, 34, -0.9, 0.9);
        strokeOnly(cr, shade(pal::orange, -0.25), 4);
    }
}

void drawGrapes(cairo_t* cr) {
    cairo_move_to(cr, kMid, 90);
    cairo_line_to(cr, kMid + 10, 40);
    strokeOnly(cr, pal::woodDark, 10);
    leafShape(cr, kMid + 8, 60, 80, 26, -0.3, pal::green);
    const int rows[5] = {4, 4, 3, 2, 1};
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < rows[r]; ++k) {
            // Centres each row on kMid: four grapes run from 180 - 1.5 * 52 = 102 to 258, and a
            // single one sits at 180. Rows are 46 apart and a grape is 56 across, so later rows
            // overlap earlier ones.
            const double x = kMid + (k - (rows[r] - 1) / 2.0) * 52, y = 120 + r * 46;
            ellipsePath(cr, x, y, 28, 28);
            fillOutline(cr, pal::purple, kLine);
            ellipsePath(cr, x - 9, y - 9, 7, 5);
            fillOnly(cr, withAlpha(pal::white, 0.6));
        }
}

// The roof reaches down to y = 170, past the top of the walls at 160, and is drawn after them to
// hide that edge.
void drawHouse(cairo_t* cr) {
    roundRectPath(cr, 70, 160, 220, 160, 6);
    fillOutline(cr, pal::yellow, kLine);
    polyPath(cr, {{40, 170}, {kMid, 50}, {320, 170}});
    fillOutline(cr, pal::red, kLine);
    roundRectPath(cr, 150, 220, 60, 100, 6);
    fillOutline(cr, pal::woodDark, kLine);
    for (double x : {95.0, 230.0}) {
        cairo_rectangle(cr, x, 190, 40, 40);
        fillOutline(cr, pal::sky, kLine);
    }
}

// Built from the bottom up: each scoop covers the top of what lies under it, and the cherry comes
// last.
void drawIceCream(cairo_t* cr) {
    polyPath(cr, {{110, 170}, {250, 170}, {kMid, 340}});
    fillOutline(cr, pal::wood, kLine);
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, 120 + i * 30, 180);
        cairo_line_to(cr, 160 + i * 16, 280);
    }
    strokeOnly(cr, pal::woodDark, 3);
    ellipsePath(cr, kMid, 150, 80, 56);
    fillOutline(cr, pal::pink, kLine);
    ellipsePath(cr, kMid, 90, 60, 48);
    fillOutline(cr, pal::cream, kLine);
    ellipsePath(cr, kMid, 40, 16, 16);
    fillOutline(cr, pal::red, 3);
}

void drawJuice(cairo_t* cr) {
    polyPath(cr, {{110, 90}, {250, 90}, {235, 330}, {125, 330}});
    fillOutline(cr, hex(0xeaf7fb, 0.6), kLine);
    polyPath(cr, {{116, 140}, {244, 140}, {235, 326}, {125, 326}});
    fillOnly(cr, pal::orange);
    // The straw is the same line stroked twice, 16 wide in the outline colour and then 9 wide in
    // red, which leaves a 3.5 border on each side.
    cairo_move_to(cr, 210, 150);
    cairo_line_to(cr, 260, 30);
    strokeOnly(cr, pal::outline, 16);
    cairo_move_to(cr, 210, 150);
    cairo_line_to(cr, 260, 30);
    strokeOnly(cr, pal::red, 9);
    ellipsePath(cr, 110, 96, 34, 34);
    fillOutline(cr, pal::yellow, kLine);
}

void drawKite(cairo_t* cr) {
    cairo_move_to(cr, kMid, 300);
    cairo_curve_to(cr, 240, 330, 120, 340, 160, 358);
    strokeOnly(cr, pal::outline, 4);
    polyPath(cr, {{kMid, 20}, {290, 150}, {kMid, 300}, {70, 150}});
    fillOutline(cr, pal::red, kLine);
    polyPath(cr, {{kMid, 20}, {290, 150}, {kMid, 150}});
    fillOnly(cr, pal::yellow);
    polyPath(cr, {{kMid, 300}, {70, 150}, {kMid, 150}});
    fillOnly(cr, pal::yellow);
    // The two yellow panels cover the inner half of the kite's border, so the border is stroked
    // again on top.
    polyPath(cr, {{kMid, 20}, {290, 150}, {kMid, 300}, {70, 150}});
    strokeOnly(cr, pal::outline, kLine);
}

void drawLeaf(cairo_t* cr) {
    // At -0.8 radians the tip lands near (290, 63), so the leaf runs from lower left to upper
    // right.
    leafShape(cr, 60, 300, 330, 110, -0.8, pal::green);
}

void drawMoon(cairo_t* cr) {
    // A crescent: the full disc with a second, offset disc cut out of it.
    cairo_push_group(cr);
    ellipsePath(cr, kMid, kMid, 130, 130);
    fillOutline(cr, pal::yellow, kLine);
    // CLEAR erases whatever lies under the shape. Inside the group it can reach only the moon's
    // own disc; drawn straight onto the picture it would also wipe out what was there before.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    ellipsePath(cr, kMid + 70, kMid - 40, 110, 110);
    cairo_fill(cr);
    // Back to normal painting, or the outline of the cut would erase as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_save(cr);
    // Radius 132 is the disc's 130 plus half the outline, so the edge of the cut is drawn only
    // where it crosses the moon.
    ellipsePath(cr, kMid, kMid, 132, 132);
    cairo_clip(cr);
    ellipsePath(cr, kMid + 70, kMid - 40, 110, 110);
    strokeOnly(cr, pal::outline, kLine);
    cairo_restore(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    for (Pt p : {Pt{290, 270}, Pt{300, 90}, Pt{230, 320}}) {
        starPath(cr, p.x, p.y, 20, 8, 5);
        fillOutline(cr, pal::yellow, 3);
    }
}

// The eggs come first, and the bowl drawn over them hides their lower parts.
void drawNest(cairo_t* cr) {
    for (Pt p : {Pt{140, 170}, Pt{190, 160}, Pt{230, 180}}) {
        ellipsePath(cr, p.x, p.y, 34, 44);
        fillOutline(cr, pal::sky, kLine);
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 40, 190);
    cairo_curve_to(cr, 60, 330, 300, 330, 320, 190);
    cairo_close_path(cr);
    fillOutline(cr, pal::woodDark, kLine);
    for (int i = 0; i < 6; ++i) {
        // The twigs shorten as the bowl narrows: the first spans x 50 to 310, the sixth 100 to
        // 260.
        cairo_move_to(cr, 50 + i * 10, 200 + i * 18);
        cairo_line_to(cr, 310 - i * 10, 210 + i * 14);
    }
    strokeOnly(cr, pal::wood, 4);
}

void drawOrange(cairo_t* cr) {
    ellipsePath(cr, kMid, 190, 130, 125);
    fillOutline(cr, pal::orange, kLine);
    // A fixed seed, so repeated runs of a build put the pores in the same places.
    Rand r(7);
    for (int i = 0; i < 16; ++i) {
        ellipsePath(cr, r.uniform(90, 270), r.uniform(110, 280), 3, 3);
        fillOnly(cr, shade(pal::orange, -0.2));
    }
    leafShape(cr, kMid, 68, 80, 24, -0.4, pal::green);
    ellipsePath(cr, 120, 140, 20, 30);
    fillOnly(cr, withAlpha(pal::white, 0.4));
}

void drawPencil(cairo_t* cr) {
    // Drawn lying flat about the origin with the tip at x = 150, then turned by -0.7 radians
    // (about 40 degrees) so that it points to the upper right.
    cairo_save(cr);
    cairo_translate(cr, kMid, kMid);
    cairo_rotate(cr, -0.7);
    roundRectPath(cr, -120, -28, 200, 56, 6);
    fillOutline(cr, pal::yellow, kLine);
    roundRectPath(cr, -150, -28, 40, 56, 10);
    fillOutline(cr, pal::pink, kLine);
    // The grey band is drawn after the body and the eraser because it hides the seam where they
    // overlap.
    cairo_rectangle(cr, -120, -28, 20, 56);
    fillOutline(cr, pal::grey, kLine);
    polyPath(cr, {{80, -28}, {150, 0}, {80, 28}});
    fillOutline(cr, pal::wood, kLine);
    polyPath(cr, {{128, -9}, {150, 0}, {128, 9}});
    fillOnly(cr, pal::outline);
    cairo_restore(cr);
}

void drawQueen(cairo_t* cr) {
    polyPath(cr,
             {{60, 270}, {50, 110}, {120, 190}, {kMid, 80}, {240, 190}, {310, 110}, {300, 270}});
    fillOutline(cr, pal::gold, kLine);
    roundRectPath(cr, 56, 260, 248, 44, 10);
    fillOutline(cr, pal::gold, kLine);
    for (Pt p : {Pt{50, 104}, Pt{kMid, 72}, Pt{310, 104}}) {
        ellipsePath(cr, p.x, p.y, 14, 14);
        fillOutline(cr, pal::red, 3);
    }
    for (double x : {110.0, kMid, 250.0}) {
        ellipsePath(cr, x, 282, 12, 12);
        // Comparing doubles for equality works here because the list holds kMid itself, not a
        // computed value.
        fillOutline(cr, x == kMid ? pal::blue : pal::green, 3);
    }
}

void drawRainbow(cairo_t* cr) {
    const Rgb bands[6] = {pal::red, pal::orange, pal::yellow, pal::green, pal::blue, pal::purple};
    for (int i = 0; i < 6; ++i) {
        cairo_new_sub_path(cr);
        // The radii fall from 160 to 60 in steps of 20, equal to the line width, so neighbouring
        // bands touch: the first covers 150 to 170, the second 130 to 150. From pi to 2 pi is the
        // upper half because y points down. The clouds go on last, over the ends of the bands.
        cairo_arc(cr, kMid, 270, 160 - i * 20, M_PI, 2 * M_PI);
        strokeOnly(cr, bands[i], 20);
    }
    cloud(cr, 60, 280, 0.8);
    cloud(cr, 300, 280, 0.8);
}

void drawSun(cairo_t* cr) {
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        // The base of a ray sits at radius 100, inside the disc of radius 110 that is painted
        // later, so the rays seem to come from behind the sun.
        polyPath(cr, {{kMid + 100 * std::cos(a - 0.14), kMid + 100 * std::sin(a - 0.14)},
                      {kMid + 165 * std::cos(a), kMid + 165 * std::sin(a)},
                      {kMid + 100 * std::cos(a + 0.14), kMid + 100 * std::sin(a + 0.14)}});
        fillOutline(cr, pal::orange, 3);
    }
    ellipsePath(cr, kMid, kMid, 110, 110);
    fillOutline(cr, pal::yellow, kLine);
    for (double x : {145.0, 215.0}) {
        ellipsePath(cr, x, 160, 10, 14);
        fillOnly(cr, pal::black);
    }
    cairo_new_sub_path(cr);
    // With y down, this arc passes below its centre and so makes a smile.
    cairo_arc(cr, kMid, 200, 40, 0.3, M_PI - 0.3);
    strokeOnly(cr, pal::outline, 6);
}

void drawTree(cairo_t* cr) {
    roundRectPath(cr, 155, 200, 50, 140, 10);
    fillOutline(cr, pal::woodDark, kLine);
    // The crown as one shape: outline all the puffs first, then fill them over it.
    const Pt puffs[4] = {{120, 170}, {240, 170}, {kMid, 90}, {kMid, 180}};
    for (Pt p : puffs)
        ellipsePath(cr, p.x, p.y, 80, 70);
    // Twice the usual width, because the green fill covers the inner half as well as the lines
    // between the puffs; 4 stays visible around the crown.
    strokeOnly(cr, pal::outline, 2 * kLine);
    for (Pt p : puffs)
        ellipsePath(cr, p.x, p.y, 80, 70);
    fillOnly(cr, pal::green);
    for (Pt p : {Pt{120, 150}, Pt{230, 190}, Pt{190, 80}}) {
        ellipsePath(cr, p.x, p.y, 14, 14);
        fillOutline(cr, pal::red, 3);
    }
}

void drawUmbrella(cairo_t* cr) {
    cairo_move_to(cr, kMid, 120);
    cairo_line_to(cr, kMid, 300);
    cairo_curve_to(cr, kMid, 340, 230, 340, 230, 300);
    strokeOnly(cr, pal::outline, 14);
    cairo_move_to(cr, kMid, 120);
    cairo_line_to(cr, kMid, 300);
    cairo_curve_to(cr, kMid, 340, 230, 340, 230, 300);
    strokeOnly(cr, pal::woodDark, 7);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 30, 190);
    cairo_curve_to(cr, 40, 30, 320, 30, 330, 190);
    for (int i = 0; i < 4; ++i) {
        // Four scallops of 75 run back from x = 330 through 255, 180 and 105 to 30, which is where
        // the canopy began. Change the count and the step together, or the closing line will cut
        // across.
        const double x0 = 330 - i * 75, x1 = x0 - 75;
        cairo_curve_to(cr, x0 - 20, 170, x1 + 20, 170, x1, 190);
    }
    cairo_close_path(cr);
    fillOutline(cr, pal::purple, kLine);
    cairo_move_to(cr, kMid, 70);
    cairo_line_to(cr, kMid, 190);
    strokeOnly(cr, shade(pal::purple, -0.3), 4);
}

void drawVan(cairo_t* cr) {
    roundRectPath(cr, 30, 120, 300, 150, 24);
    fillOutline(cr, pal::blue, kLine);
    roundRectPath(cr, 220, 140, 90, 60, 10);
    fillOutline(cr, pal::sky, kLine);
    roundRectPath(cr, 60, 140, 130, 60, 10);
    fillOutline(cr, pal::sky, kLine);
    for (double x : {100.0, 260.0}) {
        ellipsePath(cr, x, 272, 36, 36);
        fillOutline(cr, pal::black, kLine);
        ellipsePath(cr, x, 272, 14, 14);
        fillOnly(cr, pal::grey);
    }
    ellipsePath(cr, 320, 240, 10, 8);
    fillOnly(cr, pal::yellow);
}

void drawWatermelon(cairo_t* cr) {
    cairo_new_sub_path(cr);
    // Going from pi down to 0 with y down sweeps the lower half, and close_path adds the flat cut.
    // The red half-disc has radius 140 against 160, which leaves 20 of green rind.
    cairo_arc_negative(cr, kMid, 130, 160, M_PI, 0);
    cairo_close_path(cr);
    fillOutline(cr, pal::green, kLine);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, kMid, 130, 140, M_PI, 0);
    cairo_close_path(cr);
    fillOnly(cr, pal::red);
    for (int i = 0; i < 7; ++i) {
        ellipsePath(cr, 80 + i * 33, 180 + (i % 2) * 30, 6, 10);
        fillOnly(cr, pal::black);
    }
}

void drawXylophone(cairo_t* cr) {
    const Rgb bars[6] = {pal::red, pal::orange, pal::yellow, pal::green, pal::blue, pal::purple};
    cairo_move_to(cr, 40, 120);
    cairo_line_to(cr, 320, 150);
    cairo_move_to(cr, 40, 260);
    cairo_line_to(cr, 320, 230);
    strokeOnly(cr, pal::woodDark, 10);
    for (int i = 0; i < 6; ++i) {
        // Bars shrink from 180 to 100 in steps of 16 and stay centred on y = 190, over the two
        // converging rails.
        const double x = 50 + i * 46, h = 180 - i * 16;
        roundRectPath(cr, x, 190 - h / 2, 36, h, 8);
        fillOutline(cr, bars[i], kLine);
    }
    cairo_move_to(cr, 220, 40);
    cairo_line_to(cr, 300, 110);
    strokeOnly(cr, pal::woodDark, 8);
    ellipsePath(cr, 212, 34, 16, 16);
    fillOutline(cr, pal::red, 3);
}

void drawYoyo(cairo_t* cr) {
    cairo_move_to(cr, kMid, 20);
    cairo_line_to(cr, kMid, 160);
    strokeOnly(cr, pal::outline, 3);
    ellipsePath(cr, kMid, 40, 12, 8);
    strokeOnly(cr, pal::outline, 3);
    ellipsePath(cr, kMid, 230, 120, 120);
    fillOutline(cr, pal::red, kLine);
    ellipsePath(cr, kMid, 230, 70, 70);
    fillOutline(cr, pal::yellow, kLine);
    ellipsePath(cr, kMid, 230, 16, 16);
    fillOutline(cr, pal::white, 3);
}

void drawZebra(cairo_t* cr) {
    ellipsePath(cr, kMid, 190, 90, 130);
    fillOutline(cr, pal::white, kLine);
    cairo_save(cr);
    // fillOutline has used up the path, so the head is traced again as a clip. The stripes start
    // at 92 from the centre, just outside the head's half-width of 90, and the clip trims them to
    // its curve.
    ellipsePath(cr, kMid, 190, 90, 130);
    cairo_clip(cr);
    for (int i = 0; i < 6; ++i) {
        for (int s : {-1, 1}) {
            const double y = 90.0 + i * 30;
            polyPath(cr, {{kMid + s * 92, y}, {kMid + s * 40, y + 10}, {kMid + s * 92, y + 20}});
            fillOnly(cr, pal::black);
        }
    }
    cairo_restore(cr);
    ellipsePath(cr, kMid, 280, 70, 46);
    fillOutline(cr, pal::grey, kLine);
    for (double x : {155.0, 205.0}) {
        ellipsePath(cr, x, 285, 8, 6);
        fillOnly(cr, pal::black);
    }
    for (double x : {135.0, 225.0}) {
        ellipsePath(cr, x, 170, 12, 16);
        fillOnly(cr, pal::black);
    }
    for (int s : {-1, 1}) {
        ellipsePath(cr, kMid + s * 60, 60, 18, 40);
        fillOutline(cr, pal::white, kLine);
    }
    polyPath(cr, {{150, 60}, {kMid, 30}, {210, 60}, {kMid, 90}});
    fillOutline(cr, pal::black, 3);
}

// Any other name: a plain yellow disc.
void drawFallback(cairo_t* cr) {
    ellipsePath(cr, kMid, kMid, 120, 120);
    fillOutline(cr, pal::yellow, kLine);
}

// The companion pictures by object name (the recipes' "obj").
const std::map<std::string, void (*)(cairo_t*)> kObjects = {
    {"apple", drawApple},
    {"ball", drawBall},
    {"cat", drawCat},
    {"duck", drawDuck},
    {"egg", drawEgg},
    {"fish", drawFish},
    {"grapes", drawGrapes},
    {"house", drawHouse},
    {"ice_cream", drawIceCream},
    {"juice", drawJuice},
    {"kite", drawKite},
    {"leaf", drawLeaf},
    {"moon", drawMoon},
    {"nest", drawNest},
    {"orange", drawOrange},
    {"pencil", drawPencil},
    {"queen", drawQueen},
    {"rainbow", drawRainbow},
    {"sun", drawSun},
    {"tree", drawTree},
    {"umbrella", drawUmbrella},
    {"van", drawVan},
    {"watermelon", drawWatermelon},
    {"xylophone", drawXylophone},
    {"yoyo", drawYoyo},
    {"zebra", drawZebra},
};

// A name that is not in kObjects, including the empty one from a recipe without "obj", gives the
// plain disc and no error, so a misspelt name shows up only in the picture.
void drawObject(cairo_t* cr, const std::string& o) {
    const auto it = kObjects.find(o);
    (it == kObjects.end() ? drawFallback : it->second)(cr);
}

void objectPicture(Pic& pic) {
    cairo_t* cr = pic.cr;
    // Width and height are scaled separately, so a picture that is not square stretches the
    // object. Line widths scale too: at 180 x 180 a 4-wide outline becomes 2.
    cairo_scale(cr, pic.w / 360.0, pic.h / 360.0);
    drawObject(cr, pic.p().str("obj"));
}

void wordLabel(Pic& pic) {
    cairo_t* cr = pic.cr;
    const int n = pic.p().integer("letter", 1);
    // A darker plate, 6 lower than the main one, shows as a rim along the bottom edge. It has to
    // be painted first.
    roundRectPath(cr, 6, 12, pic.w - 12, pic.h - 18, 30);
    fillOnly(cr, shade(letterColor(n), -0.35));
    roundRectPath(cr, 6, 6, pic.w - 12, pic.h - 18, 30);
    fillOutline(cr, letterColor(n), 5);
    TextStyle st;
    st.outlineWidth = 7;
    // The upper plate's centre is 3 above the picture's middle, so the text is raised by about as
    // much. At least 20 stays free on every side.
    drawText(cr, pic.p().str("text"), st, pic.w / 2.0, pic.h / 2.0 - 4, pic.w - 40, pic.h - 40);
}

void softDot(Pic& pic) {
    const double c = pic.w / 2.0;
    // The alpha is full out to 70% of the radius and fades to nothing at the edge. The colour
    // stays white throughout, so the fade does not turn grey. The size comes from the width, so
    // the picture should be square.
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
    cairo_set_source(pic.cr, g);
    cairo_paint(pic.cr);
    // Drops this function's reference; the context holds its own for as long as the pattern is its
    // source.
    cairo_pattern_destroy(g);
}

void roundDot(Pic& pic) {
    const double c = pic.w / 2.0;
    // Half of the 3-wide outline lies outside the radius, so a margin of 3 keeps it within the
    // picture.
    ellipsePath(pic.cr, c, c, c - 3, c - 3);
    fillOutline(pic.cr, pal::red, 3);
}

void particleTexture(Pic& pic) {
    cairo_t* cr = pic.cr;
    const std::string shape = pic.p().str("shape");
    const double c = pic.w / 2.0;
    if (shape == "star") {
        starPath(cr, c, c, c - 1, c * 0.42, 5);
        fillOnly(cr, pal::white);
    } else if (shape == "bubble") {
        ellipsePath(cr, c, c, c - 2, c - 2);
        fillOnly(cr, withAlpha(pal::white, 0.35));
        ellipsePath(cr, c, c, c - 2, c - 2);
        strokeOnly(cr, pal::white, 2.5);
        ellipsePath(cr, c - c * 0.35, c - c * 0.35, c * 0.22, c * 0.15);
        fillOnly(cr, pal::white);
    } else {
        // Any other shape name, or none at all, gives the soft dot.
        softDot(pic);
    }
}

} // namespace

// Keeps the pointer without copying, so the stroke set has to outlive the drawing of the letters.
// Passing null brings back the typed letters.
void setLetterStrokes(const LetterStrokes* strokes) {
    gStrokes = strokes;
}

// Assigns by name, so an entry already stored under one of these names is replaced.
void registerMiniKinds(KindTable& kinds) {
    kinds["letter"] = letterPicture;
    kinds["object"] = objectPicture;
    kinds["word_label"] = wordLabel;
    kinds["soft_dot"] = softDot;
    kinds["round_dot"] = roundDot;
    kinds["particle_texture"] = particleTexture;
}

} // namespace assetgen
