// Objects the child handles in the care play areas: dishes bite by bite, the brushing set,
// the washing machine, the toilet things and the hand-washing things. Where a picture has
// to line up with another one placed elsewhere (the tap's outlet and its water stream, the
// mug and its water, the faucet and its water) the pixel positions follow from the design
// positions the scenes place them at.

#include "tools/assetgen/Kinds.h"

#include <cmath>

namespace assetgen {

namespace {

// Outline width of the main shapes; finer details pass their own widths, mostly between 2 and 3.5.
constexpr double kLine = 4;

// ---------------------------------------------------------------------------------------
// Dishes

void drawBurger(cairo_t* cr, double cx, double cy, bool dbl) {
    const Rgb bun = hex(0xf2b45a), patty = hex(0x8a4b2a), lettuce = pal::green,
              cheese = pal::yellow;
    // The burger is painted from the bottom up, because each later fill covers the edge of the
    // layer beneath it.
    ellipsePath(cr, cx, cy + 34, 62, 14);
    fillOutline(cr, bun, kLine);
    cairo_rectangle(cr, cx - 62, cy + 22, 124, 12);
    fillOutline(cr, bun, kLine);
    // y is the level the next layer sits on. It starts at cy + 18 and rises 20 per patty, ending
    // at cy - 2 for one and cy - 22 for two; the lettuce, upper bun and seeds are placed from it.
    double y = cy + 18;
    for (int i = 0; i < (dbl ? 2 : 1); ++i) {
        roundRectPath(cr, cx - 64, y - 16, 128, 20, 10);
        fillOutline(cr, patty, kLine);
        // Two cheese corners hang over the patty: the lower edge dips to y - 2 on the right and to
        // y on the left and touches the top edge in the middle.
        polyPath(
            cr,
            {{cx - 60, y - 16}, {cx + 60, y - 16}, {cx + 30, y - 2}, {cx, y - 16}, {cx - 34, y}});
        fillOutline(cr, cheese, 3);
        y -= 20;
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - 66, y);
    // Thirteen points 11 apart span the width from cx - 66 to cx + 66; odd ones lie 6 lower, which
    // gives the frilled edge.
    for (int i = 0; i <= 12; ++i)
        cairo_line_to(cr, cx - 66 + i * 11, y - 6 + (i % 2 ? 6 : 0));
    cairo_line_to(cr, cx + 66, y + 4);
    cairo_line_to(cr, cx - 66, y + 4);
    cairo_close_path(cr);
    fillOutline(cr, lettuce, 3);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - 64, y - 6);
    // A cubic curve reaches three quarters of the way to its control points, so the bun's top is
    // at about y - 51 and not y - 66. The highest seed, at y - 44, therefore still lies on it.
    cairo_curve_to(cr, cx - 64, y - 66, cx + 64, y - 66, cx + 64, y - 6);
    cairo_close_path(cr);
    fillOutline(cr, bun, kLine);
    for (Pt p : {Pt{cx - 30, y - 34}, Pt{cx, y - 44}, Pt{cx + 28, y - 32}, Pt{cx + 10, y - 26},
                 Pt{cx - 14, y - 22}}) {
        ellipsePath(cr, p.x, p.y, 4, 2.5);
        fillOnly(cr, pal::cream);
    }
}

// Paints one whole dish around (cx, cy), reaching at most about 90 units to either side. A name
// that matches no branch paints nothing, and dishPicture then finds no ink to bite from.
void drawDish(cairo_t* cr, const std::string& dish, double cx, double cy) {
    if (dish == "hotdog") {
        // The sausage goes first and is 12 longer at both ends than the bun halves, so its ends
        // stick out after they cover its middle.
        roundRectPath(cr, cx - 78, cy - 8, 156, 30, 15);
        fillOutline(cr, hex(0xc7573a), kLine);
        roundRectPath(cr, cx - 66, cy + 4, 132, 34, 17);
        fillOutline(cr, hex(0xf2b45a), kLine);
        roundRectPath(cr, cx - 66, cy - 24, 132, 26, 13);
        fillOutline(cr, hex(0xf7c676), kLine);
        cairo_move_to(cr, cx - 60, cy - 6);
        // Ten steps of 12 lead from cx - 60 to cx + 60, with y switching between cy - 14 and cy -
        // 6.
        for (int i = 0; i < 10; ++i)
            cairo_line_to(cr, cx - 60 + (i + 1) * 12, cy - 6 + (i % 2 ? 0 : -8));
        strokeOnly(cr, pal::yellow, 5);
    } else if (dish == "burger") {
        drawBurger(cr, cx, cy, false);
    } else if (dish == "burger2") {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The double burger is about 121 units tall against 101 for the single one; at 0.82 it
        // comes to about 99, so both fill a similar height. Moving the origin first lets the
        // scaling happen about the dish's centre.
        cairo_scale(cr, 0.82, 0.82);
        drawBurger(cr, 0, 8, true);
        cairo_restore(cr);
    } else if (dish == "choco_pastry") {
        polyPath(cr,
                 {{cx - 70, cy + 40}, {cx + 70, cy + 40}, {cx + 70, cy - 20}, {cx - 40, cy - 34}});
        fillOutline(cr, hex(0x6b3b22), kLine);
        polyPath(cr, {{cx - 70, cy + 12}, {cx + 70, cy + 12}, {cx + 70, cy}, {cx - 70, cy}});
        fillOnly(cr, pal::cream);
        polyPath(cr,
                 {{cx - 40, cy - 34}, {cx + 70, cy - 20}, {cx + 70, cy - 10}, {cx - 56, cy - 24}});
        fillOutline(cr, hex(0x8a4e2e), 3);
        ellipsePath(cr, cx + 20, cy - 40, 13, 13);
        fillOutline(cr, pal::red, 3);
        cairo_move_to(cr, cx + 20, cy - 52);
        cairo_curve_to(cr, cx + 24, cy - 60, cx + 30, cy - 62, cx + 34, cy - 58);
        strokeOnly(cr, pal::grassDeep, 3);
    } else if (dish == "pizza") {
        polyPath(cr, {{cx - 76, cy - 26}, {cx + 76, cy - 26}, {cx, cy + 46}});
        fillOutline(cr, pal::yellow, kLine);
        // The crust is painted after the slice so that it hides the slice's straight upper edge.
        roundRectPath(cr, cx - 80, cy - 40, 160, 22, 11);
        fillOutline(cr, hex(0xe0a052), kLine);
        for (Pt p : {Pt{cx - 34, cy - 6}, Pt{cx + 30, cy - 4}, Pt{cx, cy + 20}}) {
            ellipsePath(cr, p.x, p.y, 12, 12);
            fillOutline(cr, pal::red, 3);
        }
        ellipsePath(cr, cx + 4, cy - 8, 5, 5);
        fillOnly(cr, pal::grassDeep);
    } else if (dish == "cream_pastry") {
        polyPath(cr,
                 {{cx - 44, cy + 4}, {cx + 44, cy + 4}, {cx + 32, cy + 48}, {cx - 32, cy + 48}});
        fillOutline(cr, pal::teal, kLine);
        // The five folds are 14 apart at the top and 10 at the bottom, so they lean inwards with
        // the narrowing cup.
        for (int i = -2; i <= 2; ++i) {
            cairo_move_to(cr, cx + i * 14, cy + 8);
            cairo_line_to(cr, cx + i * 10, cy + 44);
        }
        strokeOnly(cr, shade(pal::teal, -0.25), 3);
        ellipsePath(cr, cx, cy - 2, 54, 20);
        ellipsePath(cr, cx, cy - 22, 40, 18);
        ellipsePath(cr, cx, cy - 40, 24, 14);
        fillOutline(cr, pal::pink, kLine);
        ellipsePath(cr, cx, cy - 56, 10, 10);
        fillOutline(cr, pal::red, 3);
    } else if (dish == "chicken") {
        // Each bone is stroked twice along the same line, 22 wide in the outline colour and then
        // 14 wide in white, which leaves a border of 4 on both sides. The body comes later and
        // covers the inner ends.
        for (int s : {-1, 1}) {
            cairo_move_to(cr, cx + s * 36, cy + 6);
            cairo_line_to(cr, cx + s * 74, cy - 26);
            strokeOnly(cr, pal::outline, 22);
            cairo_move_to(cr, cx + s * 36, cy + 6);
            cairo_line_to(cr, cx + s * 74, cy - 26);
            strokeOnly(cr, pal::white, 14);
            ellipsePath(cr, cx + s * 78, cy - 32, 9, 9);
            fillOutline(cr, pal::white, 3);
        }
        ellipsePath(cr, cx, cy + 8, 62, 40);
        fillOutline(cr, hex(0xc97a36), kLine);
        ellipsePath(cr, cx - 16, cy - 6, 22, 10);
        fillOnly(cr, hex(0xe49a52));
        for (int s : {-1, 1}) {
            ellipsePath(cr, cx + s * 40, cy + 30, 22, 14);
            fillOutline(cr, hex(0xb86a2c), 3);
        }
    } else if (dish == "strawberry") {
        for (int s : {-1, 1}) {
            // The left berry (s = -1) is painted first and sits 8 lower than the right one, which
            // then overlaps it.
            const double x = cx + s * 34, y = cy + 6 - s * 4;
            cairo_new_sub_path(cr);
            cairo_move_to(cr, x, y + 44);
            cairo_curve_to(cr, x - 44, y + 10, x - 40, y - 30, x, y - 28);
            cairo_curve_to(cr, x + 40, y - 30, x + 44, y + 10, x, y + 44);
            cairo_close_path(cr);
            fillOutline(cr, pal::red, kLine);
            // The seeds are gathered in one path and filled together by the call after the loop.
            for (Pt p : {Pt{x - 14, y - 6}, Pt{x + 12, y - 8}, Pt{x, y + 10}, Pt{x - 10, y + 22},
                         Pt{x + 12, y + 20}, Pt{x, y - 16}})
                ellipsePath(cr, p.x, p.y, 2.5, 3.5);
            fillOnly(cr, pal::yellow);
            starPath(cr, x, y - 30, 18, 7, 5);
            fillOutline(cr, pal::grassDeep, 3);
        }
    }
}

// Pictures 1 to 7 of one dish: whole, then one more bite gone each time, 7 only crumbs.
void dishPicture(Pic& pic) {
    cairo_t* cr = pic.cr;
    // A missing bite number means a whole dish, and numbers outside 1 to 7 are pulled to the
    // nearest end.
    const int bite = std::max(1, std::min(7, pic.p().integer("bite", 1)));
    const std::string dish = pic.p().str("dish");
    const double cx = pic.w / 2.0, cy = pic.h / 2.0 + 4;
    if (bite >= 7) {
        // The random numbers are seeded from the picture's name, so generating the same picture
        // again does not reshuffle its crumbs.
        Rand r(seedOf(pic.name));
        for (int i = 0; i < 5; ++i) {
            ellipsePath(cr, cx + r.uniform(-40, 40), cy + r.uniform(20, 40), r.uniform(2, 4),
                        r.uniform(2, 3));
            fillOnly(cr, hex(0xd08a40));
        }
        return;
    }
    // Draw the whole dish apart, find how far its ink reaches, then take each bite as a
    // scalloped slice off the right side, sized so that six bites leave a little piece.
    cairo_surface_t* food = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.w, pic.h);
    // The dish gets a transparent surface of its own, so its ink can be measured and bites erased
    // without touching anything already on the target picture.
    cairo_t* fc = cairo_create(food);
    cairo_translate(fc, cx, cy);
    // Shrinking to 0.88 leaves a margin: the widest dish reaches about 79 pixels from the centre
    // instead of 90.
    cairo_scale(fc, 0.88, 0.88);
    drawDish(fc, dish, 0, 0);
    cairo_destroy(fc);
    // Cairo requires a flush before the pixel memory is read directly, since drawing may still be
    // pending.
    cairo_surface_flush(food);
    // An ARGB32 pixel is one 32-bit word in the machine's byte order; on a little-endian machine
    // its byte 3 is the alpha. Rows are stride bytes apart, which can be more than 4 times the
    // width.
    const unsigned char* data = cairo_image_surface_get_data(food);
    const int stride = cairo_image_surface_get_stride(food);
    // The limits start crossed over, so the first inked pixel sets both. If there is no ink they
    // stay crossed and the bite is skipped.
    int xmin = pic.w, xmax = 0;
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x)
            if (data[y * stride + x * 4 + 3] > 0) {
                xmin = std::min(xmin, x);
                xmax = std::max(xmax, x);
            }
    if (bite > 1 && xmax > xmin) {
        // Each bite takes a seventh of the ink's width. With ink from 10 to 150, bite 2 puts the
        // edge at 130 and bite 6 puts it at 50, leaving 40 before the scallops cut in.
        const double edge = xmax - (bite - 1) * (xmax - xmin) / 7.0;
        cairo_t* bc = cairo_create(food);
        // CLEAR makes the covered pixels fully transparent whatever the source colour is, so no
        // colour is set.
        cairo_set_operator(bc, CAIRO_OPERATOR_CLEAR);
        // The rectangle may run past the right border, where it is clipped. The circles are 30
        // across and 26 apart, so they overlap into an unbroken scalloped edge reaching 13 left of
        // the straight cut.
        cairo_rectangle(bc, edge, 0, pic.w, pic.h);
        for (double y = 6; y < pic.h; y += 26)
            ellipsePath(bc, edge + 2, y, 15, 15);
        cairo_fill(bc);
        cairo_destroy(bc);
    }
    // The target context holds its own reference to the surface as its source, so releasing ours
    // after painting is allowed.
    cairo_set_source_surface(cr, food, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(food);
}

// ---------------------------------------------------------------------------------------
// Tooth brushing

void toothpaste(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double h = pic.h;
    // A tube lying down, cap to the right.
    cairo_new_sub_path(cr);
    // Heights are fractions of the picture, but lengths along the tube are fixed pixels: another
    // picture height stretches the tube, while another width just changes the space right of the
    // cap, which ends at 144.
    cairo_move_to(cr, 8, h * 0.15);
    cairo_line_to(cr, 110, h * 0.28);
    cairo_line_to(cr, 110, h * 0.78);
    cairo_line_to(cr, 8, h * 0.9);
    cairo_close_path(cr);
    fillOutline(cr, pal::white, kLine);
    cairo_rectangle(cr, 8, h * 0.15, 14, h * 0.75);
    fillOutline(cr, pal::red, 3);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 36, h * 0.42);
    cairo_line_to(cr, 96, h * 0.45);
    cairo_line_to(cr, 96, h * 0.62);
    cairo_line_to(cr, 36, h * 0.66);
    cairo_close_path(cr);
    fillOutline(cr, pal::skyDeep, 3);
    // The cap starts at 110, exactly where the tube's tapered end stops.
    roundRectPath(cr, 110, h * 0.34, 34, h * 0.38, 5);
    fillOutline(cr, pal::red, kLine);
}

void toothbrush(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double h = pic.h;
    // Head at the left (its tip about 80 points left of the centre), handle to the right.
    roundRectPath(cr, 50, h * 0.55, pic.w - 56, h * 0.3, h * 0.15);
    fillOutline(cr, pal::teal, kLine);
    roundRectPath(cr, 120, h * 0.6, 60, h * 0.1, h * 0.05);
    fillOnly(cr, withAlpha(pal::white, 0.5));
    // The head is painted over the handle, which starts at 50, inside the head's span from 6 to
    // 66, so the joint is hidden.
    roundRectPath(cr, 6, h * 0.52, 60, h * 0.3, 8);
    fillOutline(cr, pal::teal, kLine);
    // Six tufts 7 wide at steps of 9 run from 10 to 62 and so stay within the head.
    for (int i = 0; i < 6; ++i) {
        roundRectPath(cr, 10 + i * 9, h * 0.12, 7, h * 0.42, 3);
        fillOutline(cr, i % 2 ? pal::white : hex(0xbfe8ff), 2);
    }
    // A blob of paste on the bristles.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 12, h * 0.16);
    // One control point lies above the picture, but the curve itself climbs just to about 0.03 h,
    // so the blob is not cut off.
    cairo_curve_to(cr, 20, h * -0.02, 50, h * 0.0, 60, h * 0.14);
    cairo_close_path(cr);
    fillOutline(cr, pal::white, 2.5, pal::skyDeep);
}

// The tap stands at (422, 151); its outlet is at the design point (500, 146), where the
// separate water stream picture begins.
void tap(Pic& pic) {
    cairo_t* cr = pic.cr;
    const int frame = pic.p().integer("frame", 1);
    const Rgb chrome = hex(0xdfe6ee), chromeDark = hex(0x9aa7b5);
    // Column rising from the counter, with the knob's base at (28, 56).
    roundRectPath(cr, 10, 36, 38, 104, 10);
    fillOutline(cr, chrome, kLine);
    ellipsePath(cr, 28, 56, 28, 20);
    fillOutline(cr, chromeDark, kLine);
    // Arched spout ending over the basin.
    cairo_move_to(cr, 30, 50);
    // The spout is a single curve stroked twice. The preserving stroke keeps the path for the
    // second one, and 30 under 22 leaves an outline of 4 on both sides.
    cairo_curve_to(cr, 30, 6, 176, 0, 178, 62);
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, 30);
    // Flat caps end the pipe exactly at the end of its curve, where the outlet ellipse then closes
    // it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke_preserve(cr);
    setColor(cr, chrome);
    cairo_set_line_width(cr, 22);
    cairo_stroke(cr);
    cairo_move_to(cr, 44, 26);
    cairo_curve_to(cr, 70, 12, 120, 10, 150, 22);
    strokeOnly(cr, withAlpha(pal::white, 0.8), 5);
    ellipsePath(cr, 178, 68, 16, 7);
    fillOutline(cr, chromeDark, 3.5);
    // Frame 1, also the default, is the tap turned off, without water.
    if (frame > 1) {
        // Running: water pours from the outlet, its ripples shifting frame by frame.
        const double phase = (frame - 2) / 6.0 * 2 * M_PI;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 170, 70);
        // Down the left edge and back up the right one makes a closed band about 16 wide. The
        // right edge's wave is shifted by 1 radian, so the width pulses instead of the whole band
        // swaying.
        for (int y = 70; y <= 140; y += 5)
            cairo_line_to(cr, 170 + 2 * std::sin(phase + y * 0.2), y);
        for (int y = 140; y >= 70; y -= 5)
            cairo_line_to(cr, 186 + 2 * std::sin(phase + 1 + y * 0.2), y);
        cairo_close_path(cr);
        fillOnly(cr, pal::water);
        for (int i = 0; i < 3; ++i) {
            // Highlights move 9 pixels per frame and wrap within 60. In frame 2 the third one
            // gives 18 + 44 = 62, which wraps to 2, so y is 82.
            const double y = 80 + std::fmod(frame * 9.0 + i * 22, 60);
            ellipsePath(cr, 178 + (i - 1) * 4, y, 2.5, 5);
            fillOnly(cr, withAlpha(pal::white, 0.9));
        }
    }
}

void tapKnob(Pic& pic) {
    cairo_t* cr = pic.cr;
    // The 4 pixels taken off the radius leave room for the rim's outline, half of which lies
    // outside the circle.
    const double c = pic.w / 2.0, r = pic.w / 2.0 - 4;
    ellipsePath(cr, c, c, r, r);
    fillOutline(cr, hex(0xdfe6ee), kLine);
    for (int k = 0; k < 4; ++k) {
        // The eighth turn added to each quarter sets the arms diagonally, as an X.
        const double a = k * M_PI / 2 + M_PI / 4;
        cairo_move_to(cr, c, c);
        cairo_line_to(cr, c + r * 0.8 * std::cos(a), c + r * 0.8 * std::sin(a));
    }
    strokeOnly(cr, pal::outline, 14);
    // The arms are traced again because the first stroke used up the path; 7 over 14 leaves a dark
    // border of 3.5.
    for (int k = 0; k < 4; ++k) {
        const double a = k * M_PI / 2 + M_PI / 4;
        cairo_move_to(cr, c, c);
        cairo_line_to(cr, c + r * 0.8 * std::cos(a), c + r * 0.8 * std::sin(a));
    }
    strokeOnly(cr, hex(0x9aa7b5), 7);
    ellipsePath(cr, c, c, r * 0.3, r * 0.3);
    fillOutline(cr, pal::red, 3);
}

void waterStream(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, w * 0.3, 0);
    // The sides are mirror images in fractions of the width, such as 0.25 and 0.75, so the stream
    // stays symmetrical at any picture size.
    cairo_curve_to(cr, w * 0.25, h * 0.5, w * 0.35, h * 0.7, w * 0.15, h);
    cairo_line_to(cr, w * 0.85, h);
    cairo_curve_to(cr, w * 0.65, h * 0.7, w * 0.75, h * 0.5, w * 0.7, 0);
    cairo_close_path(cr);
    fillOnly(cr, pal::water);
    cairo_move_to(cr, w * 0.45, 4);
    cairo_line_to(cr, w * 0.42, h - 10);
    strokeOnly(cr, withAlpha(pal::white, 0.7), 3);
    // The splash ellipse ends 1 pixel above the lower border, so it is not cut off.
    ellipsePath(cr, w / 2, h - 6, w * 0.45, 5);
    fillOnly(cr, withAlpha(pal::white, 0.8));
}

// The tooth mug: its body is centred 16 points left of the picture centre (the handle is on
// the right), and its clear upper part begins 20 points above the centre, where the water
// picture stands.
void mug(Pic& pic) {
    cairo_t* cr = pic.cr;
    // Front and back are separate pictures, which lets the water picture be shown between them.
    // Any layer value other than "front" gives the back.
    const bool front = pic.p().str("layer") == "front";
    const double bx = pic.w / 2.0 - 16, top = 6, bottom = pic.h - 5, waterLine = pic.h / 2.0 - 20;
    // Traces the tapered outline without painting it. Since a fill, a clip or a stroke uses up the
    // path, it is called anew before each of them.
    auto body = [&]() {
        polyPath(cr, {{bx - 44, top}, {bx + 44, top}, {bx + 38, bottom}, {bx - 38, bottom}});
    };
    if (!front) {
        body();
        fillOnly(cr, hex(0xd7eef8, 0.55));
        ellipsePath(cr, bx, top + 3, 42, 6);
        fillOnly(cr, hex(0xb4dcee, 0.8));
        return;
    }
    // Handle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, bx + 42, pic.h * 0.55, 24, -M_PI / 2, M_PI / 2);
    setColor(cr, pal::outline);
    // Stroking 16 wide and then 8 wide on the same half circle leaves an outline of 4 on both
    // edges of the handle.
    cairo_set_line_width(cr, 16);
    cairo_stroke_preserve(cr);
    setColor(cr, pal::teal);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // Clear glass above the water line, a coloured sleeve below it.
    body();
    fillOnly(cr, hex(0xe8f6fc, 0.28));
    // The sleeve's rectangle is as wide as the picture, and the clip trims it to the mug's sloping
    // sides. The restore must come before the outline is stroked, or the clip would cut off its
    // outer half.
    cairo_save(cr);
    body();
    cairo_clip(cr);
    cairo_rectangle(cr, 0, waterLine, pic.w, pic.h);
    fillOnly(cr, pal::teal);
    for (int i = 0; i < 6; ++i) {
        // Six dots in two rows of three: i = 4 gives column 1 and row 1, the middle of the lower
        // row.
        const int column = i % 3, row = i / 3;
        ellipsePath(cr, bx - 30 + column * 30, waterLine + 22 + row * 30, 7, 7);
        fillOnly(cr, withAlpha(pal::white, 0.8));
    }
    cairo_restore(cr);
    body();
    strokeOnly(cr, pal::outline, kLine);
    cairo_move_to(cr, bx - 32, top + 10);
    cairo_line_to(cr, bx - 30, waterLine - 6);
    strokeOnly(cr, withAlpha(pal::white, 0.8), 5);
    // The rim is stroked last so that it lies over the upper line of the outline.
    ellipsePath(cr, bx, top, 44, 5);
    strokeOnly(cr, pal::outline, 3);
}

void mugWater(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    // The sides come in by 3 pixels from top to bottom, following the taper of the mug the water
    // stands in.
    polyPath(cr, {{2, 4}, {w - 2, 4}, {w - 5, h}, {5, h}});
    fillOnly(cr, hex(0x6cc8f0, 0.85));
    ellipsePath(cr, w / 2, 6, w / 2 - 3, 5);
    fillOnly(cr, hex(0xbfeaff, 0.95));
}

void mugTilted(Pic& pic) {
    // The mug tipped towards the mouth, water pouring from its rim (upper left).
    cairo_t* cr = pic.cr;
    // With the origin moved to the mug's middle and turned, the shapes below can be given as for
    // an upright mug. With y pointing down, a negative angle turns anticlockwise: -0.75 radians
    // leans it about 43 degrees to the left.
    cairo_translate(cr, pic.w * 0.55, pic.h * 0.52);
    cairo_rotate(cr, -0.75);
    polyPath(cr, {{-40, -56}, {40, -56}, {34, 60}, {-34, 60}});
    fillOnly(cr, hex(0xe8f6fc, 0.35));
    // As in the upright mug, the clip cuts the wide water and sleeve rectangles to the tapered
    // body and is lifted before the outline.
    cairo_save(cr);
    polyPath(cr, {{-40, -56}, {40, -56}, {34, 60}, {-34, 60}});
    cairo_clip(cr);
    cairo_rectangle(cr, -50, -56, 100, 34);
    fillOnly(cr, hex(0x6cc8f0, 0.9));
    cairo_rectangle(cr, -50, 0, 100, 70);
    fillOnly(cr, pal::teal);
    cairo_restore(cr);
    polyPath(cr, {{-40, -56}, {40, -56}, {34, 60}, {-34, 60}});
    strokeOnly(cr, pal::outline, kLine);
    // Starting a new subpath keeps the arc from being joined by a line to an earlier current
    // point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 40, 8, 20, -M_PI / 2, M_PI / 2);
    strokeOnly(cr, pal::outline, 14);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 40, 8, 20, -M_PI / 2, M_PI / 2);
    strokeOnly(cr, pal::teal, 7);
    // The shift and turn are dropped here, so the pour is given in plain picture pixels and does
    // not lean with the mug.
    cairo_identity_matrix(cr);
    // The pour.
    cairo_move_to(cr, 22, 30);
    cairo_curve_to(cr, 10, 50, 8, 70, 14, 96);
    strokeOnly(cr, pal::water, 10);
}

void spit(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    // Seeded by name, so the bubbles are scattered the same way when this picture is made again.
    Rand r(seedOf(pic.name));
    smoothClosedPath(cr, {{w * 0.1, h * 0.5},
                          {w * 0.3, h * 0.15},
                          {w * 0.5, h * 0.3},
                          {w * 0.72, h * 0.1},
                          {w * 0.9, h * 0.45},
                          {w * 0.75, h * 0.85},
                          {w * 0.5, h * 0.7},
                          {w * 0.25, h * 0.9}});
    fillOutline(cr, hex(0xd8f2ff, 0.9), 3, pal::skyDeep);
    for (int i = 0; i < 8; ++i) {
        ellipsePath(cr, r.uniform(8, w - 8), r.uniform(6, h - 6), r.uniform(3, 7), r.uniform(3, 7));
        fillOutline(cr, pal::foam, 2, pal::skyDeep);
    }
}

// ---------------------------------------------------------------------------------------
// Laundry. The machine body stands at (224, 320); the drum at (241, 242) shows through a
// round hole in it; the drawer sits at (222, 420) and the power button at (85, 409).

void machine(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    // These turn scene positions, with y upward, into picture pixels, with y downward. 34 and 535
    // are the left and top edges of a 380 by 430 picture centred at (224, 320), so a new size or
    // place needs new constants. The drum at (241, 242) lands on (207, 293).
    auto px = [](double x) { return x - 34; };
    auto py = [](double y) { return 535 - y; };
    const Pt hole{px(241), py(242)};
    // Feet.
    for (double x : {40.0, w - 60}) {
        roundRectPath(cr, x, h - 18, 24, 16, 4);
        fillOutline(cr, pal::greyDark, 3);
    }
    // Body with the drum hole.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Under the even-odd rule the circle lies inside two outlines and stays unfilled, which leaves
    // a transparent window for the drum picture.
    roundRectPath(cr, 4, 4, w - 8, h - 20, 26);
    ellipsePath(cr, hole.x, hole.y, 104, 104);
    fillOutline(cr, hex(0xf4f7fb), kLine);
    // Back to the default rule, or later shapes with overlapping outlines would get holes as well.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Control panel band with slots for the drawer and the power button.
    roundRectPath(cr, 12, py(470), w - 24, 96, 14);
    fillOutline(cr, hex(0xdbe6f0), 3);
    // The slots are centred on the scene positions of the drawer and the button, so those separate
    // pictures cover them; moving either in the scene means moving it here too.
    roundRectPath(cr, px(222) - 64, py(420) - 28, 128, 56, 8);
    fillOutline(cr, hex(0xb9c6d3), 3);
    ellipsePath(cr, px(85), py(409), 38, 38);
    fillOutline(cr, hex(0xb9c6d3), 3);
    // Dial and lights.
    ellipsePath(cr, px(352), py(420), 26, 26);
    fillOutline(cr, pal::white, 3);
    cairo_move_to(cr, px(352), py(420));
    cairo_line_to(cr, px(352) + 12, py(420) - 16);
    strokeOnly(cr, pal::outline, 4);
    // The three lights go down in steps of 18: green, yellow, red.
    for (int i = 0; i < 3; ++i) {
        ellipsePath(cr, px(300), py(448) + i * 18, 5, 5);
        fillOnly(cr, i == 0 ? pal::green : (i == 1 ? pal::yellow : pal::red));
    }
    // Ring around the drum.
    ellipsePath(cr, hole.x, hole.y, 112, 112);
    // A stroke 10 wide at radius 112 covers 107 to 117, and the thin circles at 117 and 104 then
    // edge the ring outside and at the hole.
    strokeOnly(cr, hex(0xc4d0dc), 10);
    ellipsePath(cr, hole.x, hole.y, 117, 117);
    strokeOnly(cr, pal::outline, 3);
    ellipsePath(cr, hole.x, hole.y, 104, 104);
    strokeOnly(cr, pal::outline, 3);
    cairo_move_to(cr, 30, py(470) - 14);
    cairo_line_to(cr, w - 30, py(470) - 14);
    strokeOnly(cr, withAlpha(pal::white, 0.9), 5);
}

void drum(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double c = pic.w / 2.0, r = pic.w / 2.0 - 2;
    // The gradient's bright inner circle is shifted 20 left and up from the drum's centre, so
    // light seems to fall from the upper left.
    cairo_pattern_t* g = cairo_pattern_create_radial(c - 20, c - 20, 10, c, c, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.62, 0.72);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.22, 0.27, 0.36);
    ellipsePath(cr, c, c, r, r);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context keeps its own reference to a pattern set as its source, so ours is given back
    // here.
    cairo_pattern_destroy(g);
    for (int i = 0; i < 40; ++i) {
        // The holes lie on three circles at 0.45, 0.60 and 0.75 of the radius in turn. Multiplying
        // the 9 degree step by 1.618 makes it about 14.6 degrees, which scatters them instead of
        // lining them up in spokes.
        const double a = i * 2 * M_PI / 40, rr = r * (0.45 + (i % 3) * 0.15);
        ellipsePath(cr, c + rr * std::cos(a * 1.618), c + rr * std::sin(a * 1.618), 3, 3);
        fillOnly(cr, withAlpha(pal::black, 0.35));
    }
    for (int k = 0; k < 3; ++k) {
        // Three ribs a third of a turn apart, the first at the top, run 30 pixels inwards from
        // near the wall. One stroke after the loop paints them together.
        const double a = k * 2 * M_PI / 3 - M_PI / 2;
        cairo_move_to(cr, c + (r - 4) * std::cos(a), c + (r - 4) * std::sin(a));
        cairo_line_to(cr, c + (r - 34) * std::cos(a), c + (r - 34) * std::sin(a));
    }
    strokeOnly(cr, hex(0xaab6c4), 12);
}

// Shared by both door pictures: separate radii give a circle for the closed door and a narrow
// ellipse for the open one.
void doorGlass(cairo_t* cr, double cx, double cy, double rx, double ry) {
    ellipsePath(cr, cx, cy, rx, ry);
    fillOutline(cr, hex(0xe3e9f0), kLine);
    ellipsePath(cr, cx, cy, rx * 0.8, ry * 0.8);
    fillOutline(cr, hex(0x8fd3f5, 0.35), 3);
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A unit arc under this uneven scale becomes part of an ellipse matching the pane. The scale
    // is undone before the stroke, so the shine keeps an even width of 6. The angles run from
    // about 189 to 261 degrees, the upper left.
    cairo_scale(cr, rx * 0.62, ry * 0.62);
    cairo_arc(cr, 0, 0, 1, M_PI * 1.05, M_PI * 1.45);
    cairo_restore(cr);
    strokeOnly(cr, withAlpha(pal::white, 0.9), 6);
}

void doorClosed(Pic& pic) {
    const double c = pic.w / 2.0;
    // The glass is moved 6 left and made smaller, so its right edge is at w - 20 and the catch,
    // which starts at w - 26, overlaps it.
    doorGlass(pic.cr, c - 6, c, c - 14, c - 14);
    roundRectPath(pic.cr, pic.w - 26, c - 26, 20, 52, 8);
    fillOutline(pic.cr, pal::greyDark, 3);
}

void doorOpen(Pic& pic) {
    // Swung open to the left on its hinge: seen from the side it is a narrow ellipse.
    cairo_t* cr = pic.cr;
    doorGlass(cr, pic.w / 2.0 - 8, pic.h / 2.0, pic.w / 2.0 - 22, pic.h / 2.0 - 8);
    roundRectPath(cr, pic.w - 26, pic.h / 2.0 - 30, 18, 60, 6);
    fillOutline(cr, pal::greyDark, 3);
}

void power(Pic& pic) {
    cairo_t* cr = pic.cr;
    const bool on = pic.p().integer("on") != 0;
    const double c = pic.w / 2.0;
    // The lit button has a glow 6 pixels wider than the button itself; it is painted first so that
    // just its rim shows.
    if (on) {
        ellipsePath(cr, c, c, c - 1, c - 1);
        fillOnly(cr, withAlpha(pal::yellow, 0.6));
    }
    ellipsePath(cr, c, c, c - 7, c - 7);
    fillOutline(cr, on ? pal::green : pal::red, kLine);
    cairo_new_sub_path(cr);
    // The arc runs from -54 to 234 degrees and leaves a gap of 72 degrees centred at the top.
    cairo_arc(cr, c, c, c * 0.42, -M_PI * 0.3, M_PI * 1.3);
    strokeOnly(cr, pal::white, 6);
    // The bar starts at 0.45 c, above the arc's radius line at 0.58 c, so it stands through the
    // gap.
    cairo_move_to(cr, c, c * 0.45);
    cairo_line_to(cr, c, c * 0.95);
    strokeOnly(cr, pal::white, 6);
}

void powderHeap(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 4, h - 3);
    // With both control points at 0.1 h the heap's top comes to about a third of the height. The
    // specks start at half the height, below that top.
    cairo_curve_to(cr, w * 0.2, h * 0.1, w * 0.8, h * 0.1, w - 4, h - 3);
    cairo_close_path(cr);
    fillOutline(cr, hex(0xe8f4ff), 3, pal::skyDeep);
    Rand r(seedOf(pic.name));
    for (int i = 0; i < 10; ++i) {
        ellipsePath(cr, r.uniform(20, w - 20), r.uniform(h * 0.5, h - 6), 2, 2);
        fillOnly(cr, pal::skyDeep);
    }
}

void drawer(Pic& pic) {
    cairo_t* cr = pic.cr;
    const bool open = pic.p().integer("open") != 0;
    const double w = pic.w, h = pic.h;
    // The open tray is painted first, and the front panel, reaching down to 20, covers its upper
    // edge at 16.
    if (open) {
        polyPath(cr, {{2, 16}, {w - 2, 16}, {w - 12, h - 4}, {12, h - 4}});
        fillOutline(cr, hex(0x7d8b99), 3);
        roundRectPath(cr, 10, 2, w - 20, 18, 5);
        fillOutline(cr, pal::blue, 3);
    } else {
        roundRectPath(cr, 4, 6, w - 8, h - 12, 7);
        fillOutline(cr, pal::blue, 3);
        // The closed drawer's grip is centred from the picture's size, so it stays in the middle
        // if that changes.
        roundRectPath(cr, w / 2 - 24, h / 2 - 5, 48, 10, 5);
        fillOutline(cr, shade(pal::blue, -0.3), 2.5);
    }
}

void powderBox(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    roundRectPath(cr, 6, 18, w - 12, h - 24, 10);
    fillOutline(cr, pal::orange, kLine);
    polyPath(cr, {{w * 0.55, 20}, {w * 0.85, 20}, {w * 0.8, 4}, {w * 0.6, 4}});
    fillOutline(cr, pal::white, 3);
    roundRectPath(cr, 14, h * 0.34, w - 28, h * 0.4, 8);
    fillOutline(cr, pal::white, 3);
    TextStyle st;
    st.fill = pal::blue;
    st.outline = pal::white;
    st.outlineWidth = 3;
    // The text is centred at 0.54 h, the middle of a label running from 0.34 h to 0.74 h, and its
    // width limit of w - 40 leaves 6 pixels free on both sides within the label.
    drawText(cr, "SOAP", st, w / 2, h * 0.54, w - 40, h * 0.2);
    for (Pt p : {Pt{w * 0.3, h * 0.25}, Pt{w * 0.7, h * 0.84}, Pt{w * 0.25, h * 0.86}}) {
        ellipsePath(cr, p.x, p.y, 8, 8);
        fillOutline(cr, pal::foam, 2.5, pal::skyDeep);
    }
}

// ---------------------------------------------------------------------------------------
// Toilet

void bin(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    polyPath(cr, {{14, 22}, {w - 14, 22}, {w - 22, h - 4}, {22, h - 4}});
    fillOutline(cr, pal::teal, kLine);
    // The ribs divide the top width and the narrower bottom width into quarters. For w = 128 the
    // first one goes from 39 to 43, leaning with the bin's side.
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, 14 + i * (w - 28) / 4.0, 30);
        cairo_line_to(cr, 22 + i * (w - 44) / 4.0, h - 10);
    }
    strokeOnly(cr, shade(pal::teal, -0.25), 3);
    // The lid is painted after the body and overlaps its top edge by 4 pixels, which hides the
    // ends of the body's outline.
    roundRectPath(cr, 6, 10, w - 12, 16, 8);
    fillOutline(cr, shade(pal::teal, -0.15), kLine);
    roundRectPath(cr, w / 2 - 14, 2, 28, 10, 5);
    fillOutline(cr, pal::greyDark, 3);
}

void chain(Pic& pic) {
    // Links hanging from above the screen, a pull handle at the bottom.
    cairo_t* cr = pic.cr;
    const double cx = pic.w / 2.0;
    // The links stop at the handle's top, 72 above the lower border, so a taller picture gets more
    // links and a handle of the same height.
    const double hw = pic.w * 0.44, handleTop = pic.h - 72;
    for (double y = 6; y < handleTop; y += 16) {
        // y starts at 6 and grows by 16, so the quotient counts the links: even ones show their
        // face, odd ones their narrow side. They are 22 and 18 tall, more than the step, so
        // neighbours overlap.
        const bool side = static_cast<int>(y / 16) % 2;
        if (side)
            roundRectPath(cr, cx - 3, y, 6, 18, 3);
        else
            ellipsePath(cr, cx, y + 9, 8, 11);
        // The first stroke uses up the path, so a copy is kept and appended again for the lighter,
        // narrower stroke on top. The copy belongs to the caller and has to be destroyed.
        cairo_path_t* link = cairo_copy_path(cr);
        strokeOnly(cr, pal::outline, 8);
        cairo_append_path(cr, link);
        strokeOnly(cr, hex(0xc9d2dc), 4);
        cairo_path_destroy(link);
    }
    // The corner radius is just under half the handle's width, which makes its ends almost half
    // round.
    roundRectPath(cr, cx - hw / 2, handleTop, hw, 64, hw / 2 - 1);
    fillOutline(cr, pal::wood, kLine);
    cairo_move_to(cr, cx - hw / 6, handleTop + 12);
    cairo_line_to(cr, cx - hw / 6, handleTop + 50);
    strokeOnly(cr, withAlpha(pal::white, 0.6), 4);
}

void paperRoll(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w;
    // Holder on the wall.
    roundRectPath(cr, 6, 20, w - 12, 14, 7);
    fillOutline(cr, pal::greyDark, 3);
    // Paper hanging from the roll, with its torn, perforated end.
    roundRectPath(cr, 26, 40, w - 52, 104, 4);
    // The sheet starts at 40, behind the roll painted later down to 72, so it seems to come from
    // the back of the roll.
    fillOutline(cr, pal::white, 3);
    for (int i = 0; i < 2; ++i) {
        static const double dash[] = {5, 6};
        // The dash pattern is part of the saved state, so the restore keeps it from breaking up
        // the outlines drawn afterwards.
        cairo_save(cr);
        cairo_set_dash(cr, dash, 2, 0);
        // The perforations are at 92 and 124, both below the roll and above the sheet's end at
        // 144.
        cairo_move_to(cr, 30, 92 + i * 32);
        cairo_line_to(cr, w - 30, 92 + i * 32);
        strokeOnly(cr, pal::grey, 2.5);
        cairo_restore(cr);
    }
    // The roll.
    roundRectPath(cr, 14, 26, w - 28, 46, 20);
    fillOutline(cr, pal::white, kLine);
    // The roll's end is painted over its right side, with the small dark core on top of it.
    ellipsePath(cr, w - 20, 49, 8, 20);
    fillOutline(cr, hex(0xe9e4da), 3);
    ellipsePath(cr, w - 20, 49, 3, 8);
    fillOnly(cr, pal::woodDark);
}

void tissue(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    // The used tissue is a picture of its own, a closed lump with creases; the return keeps the
    // flat sheet from being painted over it.
    if (pic.p().integer("crumpled")) {
        smoothClosedPath(cr, {{w * 0.2, h * 0.5},
                              {w * 0.3, h * 0.2},
                              {w * 0.55, h * 0.15},
                              {w * 0.8, h * 0.3},
                              {w * 0.82, h * 0.62},
                              {w * 0.6, h * 0.85},
                              {w * 0.3, h * 0.8}});
        fillOutline(cr, pal::white, kLine);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, w * (0.35 + i * 0.1), h * (0.3 + (i % 2) * 0.2));
            cairo_line_to(cr, w * (0.45 + i * 0.08), h * (0.5 + (i % 2) * 0.15));
        }
        strokeOnly(cr, pal::grey, 3);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 10, 8);
    cairo_line_to(cr, w - 10, 8);
    // Nine points go from right to left, odd ones 6 higher, for the torn lower edge; the closing
    // line is the left side.
    for (int i = 0; i <= 8; ++i)
        cairo_line_to(cr, w - 10 - i * (w - 20) / 8.0, h - 8 - (i % 2) * 6);
    cairo_close_path(cr);
    fillOutline(cr, pal::white, kLine);
    static const double dash[] = {5, 6};
    cairo_save(cr);
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, 14, h * 0.45);
    cairo_line_to(cr, w - 14, h * 0.45);
    strokeOnly(cr, pal::grey, 2.5);
    cairo_restore(cr);
}

void peeStream(Pic& pic) {
    // Anchored at its left middle; arcs to the right and down into the bowl.
    cairo_t* cr = pic.cr;
    cairo_move_to(cr, 2, pic.h / 2.0);
    // Both control points are higher than the start at half height, so the arc first rises a
    // little and then falls to the lower right corner.
    cairo_curve_to(cr, pic.w * 0.5, pic.h * 0.2, pic.w * 0.8, pic.h * 0.3, pic.w - 4, pic.h - 4);
    strokeOnly(cr, hex(0xf7e36a, 0.85), 8);
}

// ---------------------------------------------------------------------------------------
// Hand washing. The faucet stands at (370, 462): its pipe runs along the top of the picture
// from the wall at the left, its handle sits over (294, 531) and its outlet over (490, 523),
// where the water picture (centred at (490, 443)) begins.

void faucet(Pic& pic) {
    cairo_t* cr = pic.cr;
    // The same conversion as for the washing machine: 210 and 572 are the left and top edges of a
    // 320 by 220 picture centred at (370, 462). The outlet at (490, 520) becomes pixel (280, 52).
    auto px = [](double x) { return x - 210; };
    auto py = [](double y) { return 572 - y; };
    const Rgb chrome = hex(0xdfe6ee), chromeDark = hex(0x9aa7b5);
    roundRectPath(cr, 2, py(560), 34, 90, 10);
    fillOutline(cr, chromeDark, kLine);
    // The pipe runs level at pixel height 36 and bends down over its last 30 pixels. It is stroked
    // 34 and then 26 wide for an outline of 4, with flat caps so that it ends at the outlet.
    cairo_move_to(cr, 20, py(536));
    cairo_line_to(cr, px(460), py(536));
    cairo_curve_to(cr, px(484), py(536), px(490), py(532), px(490), py(518));
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, 34);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke_preserve(cr);
    setColor(cr, chrome);
    cairo_set_line_width(cr, 26);
    cairo_stroke(cr);
    cairo_move_to(cr, 30, py(544));
    cairo_line_to(cr, px(440), py(544));
    strokeOnly(cr, withAlpha(pal::white, 0.85), 5);
    // Painted after the pipe to cover its flat cut end.
    ellipsePath(cr, px(490), py(520), 19, 7);
    fillOutline(cr, chromeDark, 3);
    // Handle: a stem and a round cap with a red dot.
    roundRectPath(cr, px(294) - 7, py(566), 14, 20, 3);
    fillOutline(cr, chromeDark, 3);
    // The cap goes over the stem's upper part, and the red dot over the cap.
    ellipsePath(cr, px(294), py(562), 26, 9);
    fillOutline(cr, chrome, kLine);
    ellipsePath(cr, px(294), py(563), 6, 3);
    fillOnly(cr, pal::red);
}

void faucetWater(Pic& pic) {
    cairo_t* cr = pic.cr;
    const int frame = pic.p().integer("frame", 1);
    // Twelve frames make one full wave, so frame 13 would match frame 1.
    const double w = pic.w, h = pic.h, phase = frame / 12.0 * 2 * M_PI;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, w * 0.3, 0);
    // The left edge drifts outwards by 0.06 pixel per row while the right one does the opposite,
    // so the stream widens on its way down. Their waves are 2 radians apart, which varies the
    // width as well.
    for (int y = 0; y <= h; y += 8)
        cairo_line_to(cr, w * 0.28 - y * 0.06 + 3 * std::sin(phase + y * 0.12), y);
    for (int y = static_cast<int>(h); y >= 0; y -= 8)
        cairo_line_to(cr, w * 0.72 + y * 0.06 + 3 * std::sin(phase + 2 + y * 0.12), y);
    cairo_close_path(cr);
    fillOnly(cr, pal::water);
    for (int i = 0; i < 4; ++i) {
        // Each streak moves 13 pixels per frame and wraps within h - 10, and the four start 40
        // apart, so they do not fall as one row.
        const double y = std::fmod(frame * 13.0 + i * 40, h - 10) + 5;
        cairo_move_to(cr, w * (0.4 + 0.06 * (i % 3)), y);
        cairo_line_to(cr, w * (0.4 + 0.06 * (i % 3)), y + 18);
        strokeOnly(cr, withAlpha(pal::white, 0.85), 3);
    }
}

void washHand(Pic& pic) {
    // One open hand, fingers up, palm to the child, turned a little outwards; the left one
    // stands in front and to the left of the right one, together they fill the foam area.
    cairo_t* cr = pic.cr;
    // Any side other than "left" gives the right hand, with a slightly darker sleeve that sets it
    // apart where the hands overlap.
    const bool left = pic.p().str("side") == "left";
    const Rgb skin = hex(0xffd9b8), sleeve = left ? pal::blue : shade(pal::blue, -0.15);
    cairo_save(cr);
    if (!left) {
        // Shifting by the width and flipping x maps x to w - x, so one drawing serves both hands
        // and they stay exact mirror images.
        cairo_translate(cr, pic.w, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_translate(cr, pic.w / 2.0 - 14, pic.h / 2.0 + 6);
    cairo_rotate(cr, -0.22);
    roundRectPath(cr, -56, 82, 112, 50, 14);
    fillOutline(cr, sleeve, kLine);
    for (int i = 0; i < 4; ++i) {
        const double fx = -60 + i * 30;
        // The distance from 1.5 is 1.5, 0.5, 0.5 and 1.5, which starts the outer fingers 21 lower
        // and the inner two 7 lower, so the middle ones look longest.
        roundRectPath(cr, fx, -110 + std::fabs(i - 1.5) * 14, 29, 120, 14);
        fillOutline(cr, skin, kLine);
    }
    // The thumb turns about its own point within an inner save, and the restore returns to the
    // hand's axes for the palm.
    cairo_save(cr);
    cairo_translate(cr, 70, -10);
    cairo_rotate(cr, -0.6);
    roundRectPath(cr, -15, -56, 30, 84, 15);
    fillOutline(cr, skin, kLine);
    cairo_restore(cr);
    // The palm is painted after the fingers and the thumb because it has to cover their lower
    // ends.
    smoothClosedPath(cr, {{-64, -40}, {62, -40}, {66, 20}, {40, 86}, {-40, 86}, {-66, 20}});
    fillOutline(cr, skin, kLine);
    cairo_move_to(cr, -26, 20);
    cairo_curve_to(cr, -8, 34, 16, 34, 32, 16);
    strokeOnly(cr, hex(0xe8b896), 3);
    cairo_restore(cr);
}

void soap(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    const bool dish = pic.p().integer("dish") != 0;
    // Without a dish the bar fills the height less 8 at both ends. With one it is 24 shorter and
    // ends at h - 32, overlapping the dish, whose top is at h - 40, so it seems to lie in it.
    double top = 8, barH = h - 16;
    if (dish) {
        ellipsePath(cr, w / 2, h - 22, w / 2 - 4, 18);
        fillOutline(cr, pal::teal, kLine);
        barH = h - 40;
    }
    roundRectPath(cr, 14, top, w - 28, barH, barH * 0.4);
    fillOutline(cr, pal::pink, kLine);
    roundRectPath(cr, 28, top + 8, w * 0.4, barH * 0.22, barH * 0.11);
    fillOnly(cr, withAlpha(pal::white, 0.6));
    for (Pt p : {Pt{w * 0.8, top + 2}, Pt{w * 0.7, top - 2}}) {
        ellipsePath(cr, p.x, p.y + 6, 6, 6);
        fillOutline(cr, pal::foam, 2, pal::skyDeep);
    }
}

void towel(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    if (pic.p().integer("folded")) {
        // Three folds are stacked from the bottom up, 26 high at steps of 24, so each overlaps the
        // one before by 2; the colours go blue, yellow, blue.
        for (int i = 0; i < 3; ++i) {
            roundRectPath(cr, 8, h - 30 - i * 24, w - 16, 26, 10);
            fillOutline(cr, i % 2 ? pal::yellow : pal::blue, kLine);
        }
        return;
    }
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 8, 10);
    cairo_line_to(cr, w - 8, 10);
    cairo_line_to(cr, w - 14, h - 12);
    // Seven points from right to left, the odd ones 6 lower, make the wavy hem.
    for (int i = 0; i <= 6; ++i)
        cairo_line_to(cr, w - 14 - i * (w - 28) / 6.0, h - 12 + (i % 2 ? 6 : 0));
    cairo_close_path(cr);
    fillOutline(cr, pal::blue, kLine);
    for (int i = 0; i < 2; ++i) {
        cairo_rectangle(cr, 10, 28 + i * 22, w - 20, 8);
        fillOnly(cr, pal::yellow);
    }
}

void bubble(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double c = pic.w / 2.0;
    ellipsePath(cr, c, c, c - 3, c - 3);
    fillOutline(cr, hex(0xf5fbff, 0.95), 2.5, pal::skyDeep);
    // The shine sits up and to the left by 0.35 of the half width, so it keeps its place at any
    // bubble size.
    ellipsePath(cr, c - c * 0.35, c - c * 0.35, c * 0.22, c * 0.16);
    fillOnly(cr, pal::white);
}

void drop(Pic& pic) {
    cairo_t* cr = pic.cr;
    // Moving by 2 and taking 4 off the size leaves a margin around the drop, so its outline is not
    // cut at the border.
    cairo_translate(cr, 2, 2);
    const double w = pic.w - 4, h = pic.h - 4;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, w / 2, 2);
    cairo_curve_to(cr, w / 2 + 4, h * 0.35, w - 2, h * 0.55, w - 2, h * 0.68);
    // The two sides end at 0.68 h and this curve rounds off the bottom between them; the two side
    // curves are mirrored, so a change to one needs the same in the other.
    cairo_curve_to(cr, w - 2, h - 2, 2, h - 2, 2, h * 0.68);
    cairo_curve_to(cr, 2, h * 0.55, w / 2 - 4, h * 0.35, w / 2, 2);
    cairo_close_path(cr);
    fillOutline(cr, hex(0x8fd3f5), 2.5, pal::waterDeep);
    ellipsePath(cr, w * 0.38, h * 0.66, 2.5, 4);
    fillOnly(cr, pal::white);
}

// A toy box for the physics demo in one of the palette's colours: a rounded block with a
// lighter face, a shine and a star, so that its turning shows.
void toyBox(Pic& pic) {
    cairo_t* cr = pic.cr;
    const std::string name = pic.p().str("color");
    // A missing or unknown colour name keeps this blue.
    Rgb base = pal::blue;
    if (name == "red") base = pal::red;
    if (name == "orange") base = pal::orange;
    if (name == "yellow") base = pal::yellow;
    if (name == "green") base = pal::green;
    if (name == "purple") base = pal::purple;
    const double w = pic.w, h = pic.h, lw = 4;
    // The outline is centred on its path, so moving the path in by half the line width keeps the
    // whole stroke within the picture.
    roundRectPath(cr, lw / 2, lw / 2, w - lw, h - lw, w * 0.12);
    fillOutline(cr, shade(base, -0.25), lw);
    // The face covers the middle 76 percent and leaves the darker block showing around it as a
    // rim.
    roundRectPath(cr, w * 0.12, h * 0.12, w * 0.76, h * 0.76, w * 0.08);
    fillOnly(cr, base);
    roundRectPath(cr, w * 0.18, h * 0.16, w * 0.5, h * 0.1, h * 0.05);
    fillOnly(cr, withAlpha(pal::white, 0.45));
    starPath(cr, w / 2, h * 0.54, w * 0.22, w * 0.1, 5);
    fillOutline(cr, shade(base, 0.55), 3);
}

} // namespace

// Enters the painters of this file in the table under their kind names. They are local to the
// file, so this is the way they are reached from elsewhere; a new painter needs a line here. An
// entry that already has the same name is replaced.
void registerItemKinds(KindTable& kinds) {
    kinds["toy_box"] = toyBox;
    kinds["dish"] = dishPicture;
    kinds["toothpaste"] = toothpaste;
    kinds["toothbrush"] = toothbrush;
    kinds["tap"] = tap;
    kinds["tap_knob"] = tapKnob;
    kinds["water_stream"] = waterStream;
    kinds["mug"] = mug;
    kinds["mug_water"] = mugWater;
    kinds["mug_tilted"] = mugTilted;
    kinds["spit"] = spit;
    kinds["machine"] = machine;
    kinds["drum"] = drum;
    kinds["door_closed"] = doorClosed;
    kinds["door_open"] = doorOpen;
    kinds["power"] = power;
    kinds["powder_heap"] = powderHeap;
    kinds["drawer"] = drawer;
    kinds["powder_box"] = powderBox;
    kinds["bin"] = bin;
    kinds["chain"] = chain;
    kinds["paper_roll"] = paperRoll;
    kinds["tissue"] = tissue;
    kinds["pee_stream"] = peeStream;
    kinds["faucet"] = faucet;
    kinds["faucet_water"] = faucetWater;
    kinds["wash_hand"] = washHand;
    kinds["soap"] = soap;
    kinds["towel"] = towel;
    kinds["bubble"] = bubble;
    kinds["drop"] = drop;
}

} // namespace assetgen
