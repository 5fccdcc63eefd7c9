// Backgrounds and foregrounds of the screens. Pixel rows run top-down here; comments give
// the matching design heights (design y = 768 - row) where a scene places things on them.

#include "tools/assetgen/Kinds.h"
#include "tools/assetgen/Rig.h"

#include <cmath>

namespace assetgen {

namespace {

// Outline width for the larger shapes; small details such as knobs and leaves pass 3 instead.
constexpr double kLine = 4;

void fillRect(cairo_t* cr, double x, double y, double w, double h, Rgb c) {
    cairo_rectangle(cr, x, y, w, h);
    fillOnly(cr, c);
}

// Four overlapping ellipses go into one path and get one fill, so the 0.95 alpha applies once;
// separate fills would show denser patches where they overlap. All but the highest puff end 30 * s
// below y, which gives a level base. At s = 1 the cloud spans x - 81 to x + 88 and y - 50 to y +
// 30.
void cloud(cairo_t* cr, double x, double y, double s) {
    ellipsePath(cr, x, y, 60 * s, 30 * s);
    ellipsePath(cr, x - 45 * s, y + 8 * s, 36 * s, 22 * s);
    ellipsePath(cr, x + 48 * s, y + 6 * s, 40 * s, 24 * s);
    ellipsePath(cr, x + 6 * s, y - 22 * s, 38 * s, 28 * s);
    fillOnly(cr, withAlpha(pal::white, 0.95));
}

// The grid starts at the top left corner, and a tile that doesn't fit is cut short at the right or
// bottom. The kitchen floor, 1024 wide with size 52, has its last vertical line at 988 and a final
// column of 36, while its height of 208 gives exactly four rows. A size of zero would keep the
// loops from ending.
void tiles(cairo_t* cr, double x0, double y0, double w, double h, double size, Rgb a, Rgb line) {
    fillRect(cr, x0, y0, w, h, a);
    for (double x = x0; x <= x0 + w; x += size) {
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y0 + h);
    }
    for (double y = y0; y <= y0 + h; y += size) {
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x0 + w, y);
    }
    strokeOnly(cr, line, 2);
}

// The rectangle passed in is the glass; the white frame reaches 12 further on each side. The
// kitchen window at 140, 90 with size 250 by 200 therefore takes up 128 to 402 across and 78 to
// 302 down.
void window(cairo_t* cr, double x, double y, double w, double h) {
    roundRectPath(cr, x - 12, y - 12, w + 24, h + 24, 10);
    fillOutline(cr, pal::white, kLine);
    cairo_rectangle(cr, x, y, w, h);
    setVerticalGradient(cr, y, pal::skyDeep, y + h, pal::sky);
    // Keeps the rectangle as the current path so that the outline below can stroke it.
    cairo_fill_preserve(cr);
    strokeOnly(cr, pal::outline, 3);
    // The view is clipped to the glass because its parts are larger than it: the hill is 0.7 * w
    // to each side of the middle, and its centre lies 40 below the glass, so just the top 20 rows
    // of it show. The restore must come before the crossbars, or the clip would stay on for
    // everything drawn later.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cloud(cr, x + w * 0.35, y + h * 0.35, 0.6);
    ellipsePath(cr, x + w * 0.78, y + h * 0.25, 24, 24);
    fillOnly(cr, pal::yellow);
    ellipsePath(cr, x + w / 2, y + h + 40, w * 0.7, 60);
    fillOnly(cr, pal::grass);
    cairo_restore(cr);
    cairo_move_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w / 2, y + h);
    cairo_move_to(cr, x, y + h / 2);
    cairo_line_to(cr, x + w, y + h / 2);
    strokeOnly(cr, pal::white, 10);
}

// The point (x, y) lies inside the pot, not at its foot: the rim is 36 * s above y and the foot 20
// * s below. A plant at row 640 with scale 1.2 ends at row 664, so it stands on a floor that
// begins at 640.
void plant(cairo_t* cr, double x, double y, double s) {
    for (int i = -2; i <= 2; ++i) {
        cairo_save(cr);
        // Moves the origin to the point where the leaves meet, so each rotation fans a leaf about
        // its lower tip. The angles run from -0.7 to 0.7 radians, and save and restore keep one
        // leaf's turn from adding to the next.
        cairo_translate(cr, x, y - 30 * s);
        cairo_rotate(cr, i * 0.35);
        ellipsePath(cr, 0, -40 * s, 14 * s, 40 * s);
        // For i = -1 the remainder is -1, which still counts as true, so the colours are
        // symmetrical: leaves -1 and 1 are dark, and -2, 0 and 2 are light.
        fillOutline(cr, i % 2 ? pal::grassDeep : pal::green, 3);
        cairo_restore(cr);
    }
    // The pot comes after the leaves because its rim, at 36 * s above y, hides the tips that meet
    // at 30 * s.
    polyPath(cr, {{x - 34 * s, y - 36 * s},
                  {x + 34 * s, y - 36 * s},
                  {x + 24 * s, y + 20 * s},
                  {x - 24 * s, y + 20 * s}});
    fillOutline(cr, pal::orange, 3);
}

// The size is that of the outer wooden edge, and the picture is inset by 12 on each side, so w and
// h must both exceed 24. The sun is painted before the mountain so that the slope can cover part
// of it.
void frameOnWall(cairo_t* cr, double x, double y, double w, double h, Rgb inside) {
    roundRectPath(cr, x, y, w, h, 6);
    fillOutline(cr, pal::wood, kLine);
    cairo_rectangle(cr, x + 12, y + 12, w - 24, h - 24);
    fillOutline(cr, inside, 3);
    ellipsePath(cr, x + w / 2, y + h * 0.55, w * 0.2, h * 0.2);
    fillOnly(cr, pal::yellow);
    polyPath(cr, {{x + 12, y + h - 12}, {x + w * 0.35, y + h * 0.5}, {x + w * 0.6, y + h - 12}});
    fillOnly(cr, pal::grassDeep);
}

// ---------------------------------------------------------------------------------------

void kitchenBg(Pic& pic) {
    cairo_t* cr = pic.cr;
    fillRect(cr, 0, 0, 1024, 768, hex(0xfff0c9));
    // Stripes 32 wide at a step of 64 leave equal bands of the base colour between them, and they
    // stop at row 560, where the floor tiles begin.
    for (int x = 0; x < 1024; x += 64)
        fillRect(cr, x, 0, 32, 560, hex(0xffe7b3));
    tiles(cr, 0, 560, 1024, 208, 52, hex(0xfbd7a3), hex(0xf0c48a));
    window(cr, 140, 90, 250, 200);
    // Cupboards above the shelf, and the shelf the menu book stands on (design y ~330).
    for (int i = 0; i < 3; ++i) {
        // A step of 126 with a width of 116 leaves gaps of 10, and the third cupboard ends at 998,
        // inside the screen.
        roundRectPath(cr, 630 + i * 126, 30, 116, 170, 10);
        fillOutline(cr, pal::teal, kLine);
        // The knob sits 20 from the door's edge: on the left for the outer cupboards, and on the
        // right for the middle one, where 116 - 96 is again 20.
        ellipsePath(cr, 630 + i * 126 + (i == 1 ? 96 : 20), 140, 7, 7);
        fillOutline(cr, pal::yellow, 3);
    }
    roundRectPath(cr, 770, 436, 200, 18, 6);
    fillOutline(cr, pal::woodDark, kLine);
    // A clock and a hanging pan.
    ellipsePath(cr, 520, 110, 52, 52);
    fillOutline(cr, pal::white, kLine);
    cairo_move_to(cr, 520, 110);
    cairo_line_to(cr, 520, 76);
    cairo_move_to(cr, 520, 110);
    cairo_line_to(cr, 544, 118);
    strokeOnly(cr, pal::outline, 5);
    ellipsePath(cr, 80, 380, 46, 46);
    fillOutline(cr, pal::greyDark, kLine);
    roundRectPath(cr, 70, 250, 20, 90, 8);
    fillOutline(cr, pal::woodDark, kLine);
    plant(cr, 960, 430, 0.8);
}

void kitchenFg(Pic& pic) {
    // The table the character sits behind; its top edge at design y ~150.
    cairo_t* cr = pic.cr;
    // Runs from -20 to 1044 so that the rounded ends and side outlines fall outside the 1024 wide
    // screen and the table seems to go on.
    roundRectPath(cr, -20, 600, 1064, 60, 18);
    fillOutline(cr, pal::wood, kLine);
    cairo_rectangle(cr, -10, 640, 1044, 140);
    fillOutline(cr, pal::white, kLine);
    // The checked cloth comes from two sets of translucent bands, 24 wide at a step of 48. Where a
    // vertical band of 0.85 and a horizontal one of 0.45 cross, the red gets denser and forms the
    // squares.
    for (int x = -10; x < 1034; x += 48) {
        fillRect(cr, x, 640, 24, 140, withAlpha(pal::red, 0.85));
    }
    for (int y = 652; y < 768; y += 48) {
        fillRect(cr, -10, y, 1044, 24, withAlpha(pal::red, 0.45));
    }
    // The bands start at row 640 and paint over part of the cloth's top outline, so that edge is
    // drawn again after them.
    cairo_move_to(cr, -10, 642);
    cairo_line_to(cr, 1034, 642);
    strokeOnly(cr, pal::outline, kLine);
}

void bathBg(Pic& pic) {
    cairo_t* cr = pic.cr;
    tiles(cr, 0, 0, 1024, 768, 64, pal::tile, pal::tileLine);
    fillRect(cr, 0, 420, 1024, 12, pal::teal);
    // Mirror behind the character's head.
    ellipsePath(cr, 512, 300, 215, 240);
    fillOutline(cr, pal::wood, kLine);
    ellipsePath(cr, 512, 300, 192, 217);
    // The gradient from 80 to 520 just encloses the glass, which spans rows 83 to 517, so nearly
    // the whole colour range is seen. Moving the mirror means moving these rows too.
    setVerticalGradient(cr, 80, hex(0xdff3fb), 520, hex(0xb7e1f0));
    cairo_fill_preserve(cr);
    strokeOnly(cr, pal::outline, 3);
    cairo_move_to(cr, 400, 200);
    cairo_line_to(cr, 450, 140);
    cairo_move_to(cr, 420, 240);
    cairo_line_to(cr, 500, 150);
    strokeOnly(cr, withAlpha(pal::white, 0.9), 10);
    // Shelf with bottles, a towel ring.
    roundRectPath(cr, 60, 250, 200, 16, 6);
    fillOutline(cr, pal::white, kLine);
    const Rgb bottles[3] = {pal::pink, pal::purple, pal::yellow};
    for (int i = 0; i < 3; ++i) {
        // Top 170 plus height 80 puts the bottles' feet on row 250, the top of the shelf.
        roundRectPath(cr, 80 + i * 60, 170, 40, 80, 10);
        fillOutline(cr, bottles[i], kLine);
    }
    ellipsePath(cr, 880, 240, 50, 50);
    strokeOnly(cr, pal::greyDark, 8);
    // The towel is drawn after the ring and starts at row 270, hiding the ring's lowest 20 rows,
    // so it looks hung through it.
    roundRectPath(cr, 835, 270, 90, 150, 12);
    fillOutline(cr, pal::pink, kLine);
    fillRect(cr, 840, 380, 80, 12, withAlpha(pal::white, 0.8));
}

void bathFg(Pic& pic) {
    // The counter with its basin: top surface from design y ~132 down to 40, doors below.
    cairo_t* cr = pic.cr;
    roundRectPath(cr, -20, 630, 1064, 110, 18);
    fillOutline(cr, hex(0xf3f5f7), kLine);
    ellipsePath(cr, 505, 696, 120, 36);
    fillOutline(cr, hex(0xcfe3ec), kLine);
    ellipsePath(cr, 505, 702, 96, 24);
    fillOnly(cr, hex(0xb5d6e3));
    ellipsePath(cr, 505, 710, 10, 4);
    fillOnly(cr, pal::greyDark);
    // The cupboard front is painted after the counter and basin: it covers the counter's rounded
    // lower corners, which end at row 740, and the last rows of the basin's rim.
    cairo_rectangle(cr, -10, 728, 1044, 60);
    fillOutline(cr, pal::teal, kLine);
    // Four door panels, each 232 wide at a step of 256, which leaves 12 at the screen's sides and
    // 24 between neighbours.
    for (int x = 0; x < 1024; x += 256) {
        roundRectPath(cr, x + 12, 736, 232, 40, 8);
        strokeOnly(cr, shade(pal::teal, -0.2), 4);
    }
}

void laundryBg(Pic& pic) {
    cairo_t* cr = pic.cr;
    fillRect(cr, 0, 0, 1024, 640, hex(0xe2f5e4));
    for (int y = 0; y < 640; y += 80)
        fillRect(cr, 0, y, 1024, 40, hex(0xd5efd8));
    tiles(cr, 0, 640, 1024, 128, 64, hex(0xc9d8e6), hex(0xb0c2d4));
    window(cr, 690, 70, 220, 170);
    // A washing line with socks and a shirt.
    cairo_move_to(cr, 420, 60);
    cairo_curve_to(cr, 520, 110, 600, 110, 680, 60);
    strokeOnly(cr, pal::outline, 3);
    const Rgb cols[3] = {pal::red, pal::yellow, pal::purple};
    for (int i = 0; i < 3; ++i) {
        // The middle garment hangs 10 lower to follow the sag of the line, whose lowest part, near
        // x 557, is about row 97.
        const double x = 470 + i * 70, y = 84 + (i == 1 ? 10 : 0);
        polyPath(cr, {{x, y},
                      {x + 24, y},
                      {x + 24, y + 40},
                      {x + 40, y + 52},
                      {x + 30, y + 64},
                      {x, y + 50}});
        fillOutline(cr, cols[i], 3);
    }
    // Shelf with bottles above the machine's right.
    roundRectPath(cr, 440, 300, 180, 14, 5);
    fillOutline(cr, pal::woodDark, kLine);
    for (int i = 0; i < 3; ++i) {
        roundRectPath(cr, 456 + i * 56, 236, 40, 64, 10);
        fillOutline(cr, i == 1 ? pal::pink : pal::blue, kLine);
    }
    // A laundry basket on the floor.
    polyPath(cr, {{470, 600}, {620, 600}, {600, 700}, {490, 700}});
    fillOutline(cr, pal::wood, kLine);
    // Each slat is 5 shorter at both ends than the one above, to follow the basket's taper. At row
    // 622 the left side is at about 474 and the slat starts at 480; at row 682 they are at about
    // 486 and 495.
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, 480 + i * 5, 622 + i * 20);
        cairo_line_to(cr, 610 - i * 5, 622 + i * 20);
    }
    strokeOnly(cr, pal::woodDark, 3);
}

void toiletBg(Pic& pic) {
    // Twice the window wide: the hall scrolls by on the left; the toilet stands in the right
    // half, which fills the screen once the room has scrolled 1020 points (screen x = x - 1020).
    cairo_t* cr = pic.cr;
    // The wall, tiles, floor and stripes take their width from the picture, while the furniture
    // below has fixed positions that assume the scroll of 1020.
    const double W = pic.w;
    fillRect(cr, 0, 0, W, 640, hex(0xe6f0fb));
    for (int x = 0; x < W; x += 60)
        fillRect(cr, x, 0, 30, 640, hex(0xdce9f8));
    tiles(cr, 0, 420, W, 220, 55, pal::tile, pal::tileLine);
    tiles(cr, 0, 640, W, 128, 64, hex(0xd7c7b3), hex(0xc3b095));
    fillRect(cr, 0, 410, W, 14, pal::teal);
    // The hall: a door, pictures and plants.
    roundRectPath(cr, 180, 180, 200, 460, 16);
    fillOutline(cr, pal::wood, kLine);
    roundRectPath(cr, 205, 210, 150, 170, 10);
    strokeOnly(cr, pal::woodDark, 5);
    roundRectPath(cr, 205, 410, 150, 200, 10);
    strokeOnly(cr, pal::woodDark, 5);
    ellipsePath(cr, 350, 420, 10, 10);
    fillOutline(cr, pal::yellow, 3);
    frameOnWall(cr, 520, 150, 180, 130, pal::sky);
    plant(cr, 820, 640, 1.2);
    // The hall's last picture, out of the toilet's view: at its left edge stands the gear.
    frameOnWall(cr, 840, 140, 150, 120, hex(0xfde2f0));
    // The toilet (screen x ~690) with its high cistern (screen x ~740, at the top edge).
    const double tx = 1020 + 690;
    roundRectPath(cr, tx - 50, -20, 200, 84, 12);
    fillOutline(cr, pal::white, kLine);
    roundRectPath(cr, tx - 14, 60, 26, 470, 10);
    fillOutline(cr, pal::white, kLine);
    roundRectPath(cr, tx - 60, 440, 120, 100, 18);
    fillOutline(cr, pal::white, kLine);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, tx - 110, 530);
    cairo_curve_to(cr, tx - 110, 620, tx - 50, 640, tx - 40, 700);
    cairo_line_to(cr, tx + 40, 700);
    cairo_curve_to(cr, tx + 50, 640, tx + 110, 620, tx + 110, 530);
    cairo_close_path(cr);
    fillOutline(cr, pal::white, kLine);
    roundRectPath(cr, tx - 56, 696, 112, 22, 8);
    fillOutline(cr, pal::white, kLine);
    // The seat and water go on last, because they must cover the bowl's flat upper edge at row 530
    // and the foot of the lid behind it, which reaches row 540.
    ellipsePath(cr, tx, 530, 118, 24);
    fillOutline(cr, pal::sky, kLine);
    ellipsePath(cr, tx, 530, 88, 14);
    fillOutline(cr, hex(0x9fd6ee), 3);
    plant(cr, 1020 + 70, 640, 1.0);
}

void handwashBg(Pic& pic) {
    // Shown stretched by 1.3 horizontally: a close view of the wash basin.
    cairo_t* cr = pic.cr;
    tiles(cr, 0, 0, 1024, 768, 72, hex(0xe9f7fb), pal::tileLine);
    roundRectPath(cr, 640, 60, 300, 260, 20);
    fillOutline(cr, pal::wood, kLine);
    roundRectPath(cr, 660, 80, 260, 220, 14);
    setVerticalGradient(cr, 80, hex(0xdff3fb), 300, hex(0xb7e1f0));
    cairo_fill_preserve(cr);
    strokeOnly(cr, pal::outline, 3);
    // The basin under the hands.
    roundRectPath(cr, 60, 560, 904, 60, 24);
    fillOutline(cr, pal::white, kLine);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 120, 600);
    // With both control points at row 760 the curve bottoms out at row 720, and the teal strip
    // painted last hides what lies below 700.
    cairo_curve_to(cr, 140, 760, 880, 760, 900, 600);
    cairo_close_path(cr);
    fillOutline(cr, pal::white, kLine);
    ellipsePath(cr, 512, 600, 360, 28);
    fillOutline(cr, hex(0xcfe3ec), 3);
    fillRect(cr, 0, 700, 1024, 68, pal::teal);
}

void charselBg(Pic& pic) {
    cairo_t* cr = pic.cr;
    setVerticalGradient(cr, 0, pal::skyDeep, 768, hex(0xc9efff));
    cairo_paint(cr);
    // Sun rays from the centre.
    for (int i = 0; i < 16; ++i) {
        const double a0 = i * M_PI / 8, a1 = a0 + M_PI / 16;
        cairo_move_to(cr, 512, 384);
        cairo_line_to(cr, 512 + 1200 * std::cos(a0), 384 + 1200 * std::sin(a0));
        cairo_line_to(cr, 512 + 1200 * std::cos(a1), 384 + 1200 * std::sin(a1));
        cairo_close_path(cr);
        fillOnly(cr, withAlpha(pal::white, 0.15));
    }
    // The scatter is tied to the picture's name, not to the time of the run, so renaming the
    // picture also changes where the confetti falls.
    Rand r(seedOf(pic.name));
    const Rgb conf[5] = {pal::red, pal::yellow, pal::green, pal::purple, pal::orange};
    for (int i = 0; i < 60; ++i) {
        starPath(cr, r.uniform(0, 1024), r.uniform(0, 768), r.uniform(6, 12), 3.5, 5,
                 r.uniform(0, 90));
        fillOnly(cr, withAlpha(conf[i % 5], 0.8));
    }
    ellipsePath(cr, 512, 900, 800, 200);
    fillOnly(cr, pal::grass);
    // A round stage under each of the four characters, over the grass. The lower two
    // stand at the bottom edge: their stages are raised so that the whole stage, shadow
    // and outline included, stays on the screen.
    const Pt spots[4] = {{291, 526}, {657, 520}, {453, 180}, {858, 180}};
    for (int i = 0; i < 4; ++i) {
        // Turns a design height into a row and moves the stage 160 down, to the feet. Height 526
        // gives 768 - 526 + 160 = 402, while 180 gives 748 and is held at 726. The shadow then
        // ends at 726 + 8 + 30 = 764, above the last row.
        const double x = spots[i].x, y = std::min(726.0, 768 - spots[i].y + 160);
        ellipsePath(cr, x, y + 8, 130, 30);
        // Characters are numbered from 1, hence i + 1. The darker ellipse goes first and 8 lower,
        // so only its lower rim shows under the stage.
        fillOnly(cr, shade(characterColor(i + 1), -0.3));
        ellipsePath(cr, x, y, 130, 30);
        fillOutline(cr, characterColor(i + 1), kLine);
    }
}

void minimenuBg(Pic& pic) {
    cairo_t* cr = pic.cr;
    setVerticalGradient(cr, 0, hex(0xffe3f1), 768, hex(0xfff6d9));
    cairo_paint(cr);
    // A rainbow over the play button.
    const Rgb bands[6] = {pal::red, pal::orange, pal::yellow, pal::green, pal::blue, pal::purple};
    // The radius shrinks by 26 per band, the same as the stroke width, so the bands touch without
    // overlapping; change both together. Since y grows downwards, the angles from pi to 2 pi give
    // the upper half of the circle.
    for (int i = 0; i < 6; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 512, 420, 420 - i * 26, M_PI, 2 * M_PI);
        strokeOnly(cr, withAlpha(bands[i], 0.8), 26);
    }
    // Drawn after the rainbow so that the clouds cover most of its two feet, which end at row 420.
    cloud(cr, 120, 420, 1.2);
    cloud(cr, 900, 420, 1.2);
    ellipsePath(cr, 512, 860, 900, 240);
    fillOutline(cr, pal::grass, kLine);
    // Letter blocks on the grass.
    const char* letters[6] = {"A", "B", "C", "X", "Y", "Z"};
    const Rgb cols[6] = {pal::red, pal::blue, pal::green, pal::orange, pal::purple, pal::teal};
    const double xs[6] = {90, 200, 310, 714, 824, 934};
    for (int i = 0; i < 6; ++i) {
        // Odd blocks sit 20 higher, and the letter below uses the same shift. Its row 706 is the
        // block's top, 660, plus half of 92, so the two must move together.
        roundRectPath(cr, xs[i] - 46, 660 - (i % 2) * 20, 92, 92, 12);
        fillOutline(cr, cols[i], kLine);
        TextStyle st;
        drawText(cr, letters[i], st, xs[i], 706 - (i % 2) * 20, 70, 70);
    }
}

void miniBg(Pic& pic) {
    cairo_t* cr = pic.cr;
    fillRect(cr, 0, 0, 1024, 768, hex(0xa8dcf0));
    // A sheet of paper behind the letter and the companion picture.
    roundRectPath(cr, 40, 60, 944, 680, 30);
    fillOutline(cr, hex(0xfffdf5), kLine);
    for (int y = 130; y < 720; y += 46) {
        cairo_move_to(cr, 60, y);
        cairo_line_to(cr, 964, y);
    }
    strokeOnly(cr, hex(0xd8ecf5), 3);
    cairo_move_to(cr, 100, 70);
    cairo_line_to(cr, 100, 730);
    strokeOnly(cr, withAlpha(pal::red, 0.4), 3);
    // The holes use the background's own colour, which makes them look punched through the paper.
    // If the background changes, this colour has to follow.
    for (int i = 0; i < 8; ++i) {
        ellipsePath(cr, 70, 120 + i * 80, 9, 9);
        fillOutline(cr, hex(0xa8dcf0), 3);
    }
}

// The scrolling band of the main screen: its left and right edges match, so copies side by
// side form one endless landscape. Everything repeats with the band's width.
void mainBand(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double W = pic.w;
    setVerticalGradient(cr, 0, pal::skyDeep, 520, hex(0xd6f3ff));
    cairo_paint(cr);
    // Draws a shape at its place and one band width to either side, so whatever crosses one edge
    // comes back in at the other. The first tree, at x 40 with a crown 44 to each side, loses 4 on
    // the left, and its copy at W + 40 supplies them on the right.
    auto wrapped = [&](double x, const std::function<void(double)>& draw) {
        for (double dx : {-W, 0.0, W})
            draw(x + dx);
    };
    Rand r(seedOf(pic.name));
    for (int i = 0; i < 7; ++i) {
        // The random values are drawn once, outside the wrapped call, so the three copies agree in
        // height and size and the seam fits. The generator is shared with the flowers, so adding
        // or removing a draw here moves those as well.
        const double x = i * W / 7 + r.uniform(0, 120), y = r.uniform(80, 260),
                     s = r.uniform(0.8, 1.4);
        wrapped(x, [&](double xx) { cloud(cr, xx, y, s); });
    }
    // The wave counts n1 and n2 must be whole numbers: t runs from 0 to 2 pi over the width, so
    // both ends then have the same height. For the far hills that is 520 - 20 * sin(1), about row
    // 503. The crest stays within 1.5 * amp of base, here rows 460 to 580.
    auto hills = [&](double base, double amp, int n1, int n2, Rgb c) {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 0, 768);
        // Samples every 8 columns, so the last one lands on the right edge when the width is a
        // multiple of 8.
        for (int x = 0; x <= W; x += 8) {
            const double t = x / W * 2 * M_PI;
            cairo_line_to(cr, x, base - amp * std::sin(n1 * t) - amp * 0.5 * std::sin(n2 * t + 1));
        }
        cairo_line_to(cr, W, 768);
        cairo_close_path(cr);
        fillOutline(cr, c, 4);
    };
    hills(520, 40, 3, 5, pal::grassDeep);
    // Trees on the far hills.
    for (int i = 0; i < 9; ++i) {
        const double x = i * W / 9 + 40;
        wrapped(x, [&](double xx) {
            roundRectPath(cr, xx - 8, 470, 16, 70, 4);
            fillOutline(cr, pal::woodDark, 3);
            ellipsePath(cr, xx, 450, 44, 52);
            fillOutline(cr, i % 2 ? pal::green : hex(0x4fae5a), 3);
        });
    }
    // Painted after the trees, so the near hills lie in front of the far ones and anything
    // standing on them.
    hills(610, 30, 2, 7, pal::grass);
    const Rgb petals[4] = {pal::red, pal::yellow, pal::pink, pal::purple};
    for (int i = 0; i < 40; ++i) {
        // Position and colour are fixed before wrapping, for the same reason as with the clouds: a
        // flower cut by the edge needs an identical other half.
        const double x = r.uniform(0, W), y = r.uniform(640, 740);
        const Rgb c = petals[i % 4];
        wrapped(x, [&](double xx) {
            for (int k = 0; k < 5; ++k) {
                const double a = k * 2 * M_PI / 5;
                ellipsePath(cr, xx + 8 * std::cos(a), y + 8 * std::sin(a), 6, 6);
            }
            fillOnly(cr, c);
            ellipsePath(cr, xx, y, 5, 5);
            fillOnly(cr, pal::yellow);
        });
    }
}

void mainFrame(Pic& pic) {
    cairo_t* cr = pic.cr;
    // Under the even-odd rule the area inside both shapes counts as outside, so only the border
    // between them is painted and the middle stays see-through. With the winding rule, two
    // outlines running the same way would fill the whole screen.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, 1024, 768);
    roundRectPath(cr, 26, 26, 972, 716, 40);
    fillOnly(cr, pal::orange);
    // Puts back the usual rule for the shapes that follow, and the opening's path is built again
    // to get its outline.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundRectPath(cr, 26, 26, 972, 716, 40);
    strokeOnly(cr, pal::outline, 5);
    roundRectPath(cr, 10, 10, 1004, 748, 24);
    strokeOnly(cr, pal::yellow, 6);
    // Beads in the top and bottom borders, at rows 13 and 768 - 13, are collected into one path
    // and filled together after the loop.
    for (double x = 60; x < 1000; x += 90) {
        ellipsePath(cr, x, 13, 5, 5);
        ellipsePath(cr, x, 755, 5, 5);
    }
    fillOnly(cr, pal::white);
    // The corner stars come last, so they lie over the border, its lines and the rounded corners
    // of the opening.
    for (Pt p : {Pt{30, 30}, Pt{994, 30}, Pt{30, 738}, Pt{994, 738}}) {
        starPath(cr, p.x, p.y, 30, 13, 5);
        fillOutline(cr, pal::yellow, kLine);
    }
}

void splash(Pic& pic) {
    cairo_t* cr = pic.cr;
    const double w = pic.w, h = pic.h;
    // Any value other than exactly "portrait" gives the landscape layout, with the kite on the
    // left and the title to its right; portrait centres both, one above the other.
    const bool portrait = pic.p().str("orient") == "portrait";
    setVerticalGradient(cr, 0, hex(0x4aa8e8), h, hex(0xbfeaff));
    cairo_paint(cr);
    cloud(cr, w * 0.18, h * 0.2, 1.2);
    cloud(cr, w * 0.85, h * 0.32, 1.0);
    // A kite with its tail.
    const double kx = portrait ? w / 2 : w * 0.26, ky = portrait ? h * 0.26 : h * 0.36;
    // The tail starts at the kite's lower tip, ky + 110, and is drawn first so that the kite
    // covers the joint.
    cairo_move_to(cr, kx, ky + 110);
    cairo_curve_to(cr, kx + 60, ky + 180, kx - 80, ky + 230, kx + 30, ky + 300);
    strokeOnly(cr, pal::outline, 4);
    for (int i = 0; i < 3; ++i) {
        const double t = 0.3 + i * 0.25;
        // The bows follow the tail's sway with a sine instead of points on the curve. For t = 0.3,
        // 0.55 and 0.8 they lie about 29 right, 5 left and 30 left of the kite's middle, at 167,
        // 214.5 and 262 below ky.
        starPath(cr, kx + 30 * std::sin(t * 6), ky + 110 + t * 190, 14, 6, 4, 0);
        fillOutline(cr, i % 2 ? pal::yellow : pal::red, 3);
    }
    // The whole kite is filled orange first; the yellow upper right and red lower left quarters go
    // on top, and the other two stay orange. The cross drawn afterwards covers the seams.
    polyPath(cr, {{kx, ky - 120}, {kx + 85, ky}, {kx, ky + 110}, {kx - 85, ky}});
    fillOutline(cr, pal::orange, 5);
    polyPath(cr, {{kx, ky - 120}, {kx + 85, ky}, {kx, ky}});
    fillOnly(cr, pal::yellow);
    polyPath(cr, {{kx, ky + 110}, {kx - 85, ky}, {kx, ky}});
    fillOnly(cr, pal::red);
    cairo_move_to(cr, kx, ky - 120);
    cairo_line_to(cr, kx, ky + 110);
    cairo_move_to(cr, kx - 85, ky);
    cairo_line_to(cr, kx + 85, ky);
    strokeOnly(cr, pal::outline, 4);
    TextStyle st;
    st.fill = pal::white;
    st.outlineWidth = 8;
    const double tx = portrait ? w / 2 : w * 0.63;
    drawText(cr, "Bright Kite", st, tx, portrait ? h * 0.56 : h * 0.32,
             portrait ? w * 0.7 : w * 0.55, portrait ? 90 : 110);
    TextStyle small;
    small.fill = pal::yellow;
    small.outlineWidth = 6;
    drawText(cr, "games for little ones", small, tx, portrait ? h * 0.63 : h * 0.45, w * 0.5, 44);
}

// The physics demo: sky, a few clouds and a grass ground whose top edge is the world's
// ground (design y 48, row 720).
void physicsBg(Pic& pic) {
    cairo_t* cr = pic.cr;
    setVerticalGradient(cr, 0, pal::skyDeep, 720, hex(0xe6f6ff));
    cairo_paint(cr);
    cloud(cr, 180, 150, 1.1);
    cloud(cr, 560, 90, 0.8);
    cloud(cr, 860, 190, 1.0);
    fillRect(cr, 0, 720, 1024, 48, pal::grassDeep);
    // A lighter strip on the top 10 rows of the ground, so it must follow the darker fill. The
    // ground line comes after both and stays whole.
    fillRect(cr, 0, 720, 1024, 10, pal::grass);
    cairo_move_to(cr, 0, 720);
    cairo_line_to(cr, 1024, 720);
    strokeOnly(cr, pal::outline, 3);
}

} // namespace

// Links each kind name to the function that paints it into a given picture. Those functions are
// local to this file, so this table is the way to reach them, and a new scene needs an entry here.
void registerSceneKinds(KindTable& kinds) {
    kinds["physics_bg"] = physicsBg;
    kinds["kitchen_bg"] = kitchenBg;
    kinds["kitchen_fg"] = kitchenFg;
    kinds["bath_bg"] = bathBg;
    kinds["bath_fg"] = bathFg;
    kinds["laundry_bg"] = laundryBg;
    kinds["toilet_bg"] = toiletBg;
    kinds["handwash_bg"] = handwashBg;
    kinds["charsel_bg"] = charselBg;
    kinds["minimenu_bg"] = minimenuBg;
    kinds["mini_bg"] = miniBg;
    kinds["main_band"] = mainBand;
    kinds["main_frame"] = mainFrame;
    kinds["splash"] = splash;
}

} // namespace assetgen
