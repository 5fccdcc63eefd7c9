// The four characters: bodies, the fourteen face parts, seated poses, clothes and the
// character-selection portraits. Everything is drawn in design-space coordinates (y up)
// around the home positions the rig places the parts at, so that the parts drawn one over
// the other at their homes form one face.

#include "tools/assetgen/Rig.h"
#include "tools/assetgen/Kinds.h"

#include <cmath>

namespace assetgen {

namespace {

// Draws four characters from vector parts whose shapes branch on the species and whose colours
// come from a Look row. Part functions use absolute y-up design coordinates; a picture function
// first calls useDesignSpace to bring the wanted region to the picture's centre, then calls them.
// drawCharacter runs the same functions back to front to build a whole figure, so a change to a
// part appears both in its own texture and in the portrait. The tables are constant, and the
// scattered stains are seeded from the picture's name. registerRigKinds enters the picture
// functions in the kind table.
enum Species { Bear = 1, Cat = 2, Bunny = 3, Girl = 4 };

// One character's species and colours. The table in look() fills the fields by position, so a new
// or moved field has to change in all four rows.
struct Look {
    Species species;
    // For the Girl, fur is the skin colour. hair and accent are used for her hair and bow alone;
    // the animals' tufts are painted in fur.
    Rgb fur, furDark, muzzle, earInner, nose, brow, shirt, shorts, hair, accent;
};

// Characters count from 1, and a number outside 1 to 4 gets the first row. The table is static, so
// the reference stays valid.
const Look& look(int ch) {
    static const Look looks[4] = {
        {Bear, hex(0xb5764a), hex(0x8f5632), hex(0xf0cfa4), hex(0xe8a98a), hex(0x4a2e22),
         hex(0x5a3624), hex(0x4f9be8), hex(0xffd84d), hex(0x9a5f38), hex(0xffffff)},
        {Cat, hex(0xf7a440), hex(0xd97f1f), hex(0xfff1dc), hex(0xf7a8c4), hex(0xef7a9a),
         hex(0x9a5420), hex(0x6cc46c), hex(0x4f9be8), hex(0xf7a440), hex(0xd97f1f)},
        {Bunny, hex(0xf4eef6), hex(0xd6cadd), hex(0xffffff), hex(0xf7a8c4), hex(0xef7a9a),
         hex(0x9a8aa8), hex(0xa57be0), hex(0xf7a8c4), hex(0xf4eef6), hex(0xffffff)},
        {Girl, hex(0xf8cfae), hex(0xe0a985), hex(0xf8cfae), hex(0xe8a98a), hex(0xd98b6a),
         hex(0x6b3e26), hex(0xef5b5b), hex(0x4f9be8), hex(0x7a4a2a), hex(0xf77fb0)},
    };
    return looks[(ch >= 1 && ch <= 4 ? ch : 1) - 1];
}

constexpr double kLine = 4.0;

// Home positions of the face parts (shared by all characters except the hair).
constexpr Pt kFace{510, 342}, kEarL{444, 320}, kEarR{573, 324}, kNose{510, 324}, kWhiteL{475, 348},
    kWhiteR{544, 346}, kBallL{475, 348}, kBallR{544, 348}, kLidL{475, 351}, kLidR{544, 351},
    kBrowL{467, 376}, kBrowR{553, 377}, kLips{510, 292};
// Radii of the eye white. drawEyelid derives the lid from them, so the lid follows when they
// change.
constexpr double kWhiteRx = 18, kWhiteRy = 22;

// Centre of the hair picture, different for each character because the hair shapes differ. It uses
// the same fallback to character 1 as look().
Pt hairHome(int ch) {
    static const Pt homes[4] = {{512, 396}, {509, 381}, {510, 414}, {537, 384}};
    return homes[(ch >= 1 && ch <= 4 ? ch : 1) - 1];
}

// The x of the body's middle line. bodyPicture gives the same value to useDesignSpace and to
// drawBody, so the body stands in the middle of its picture.
double bodyX(int ch) {
    return ch == 1 ? 512 : 507;
}

// ---------------------------------------------------------------------------------------
// Face parts

void drawEar(cairo_t* cr, const Look& L, bool left) {
    const double s = left ? -1 : 1; // side: -1 left, +1 right
    const double cx = 510;
    // The ears are placed relative to the head's centre line at 510, mirrored by s. kEarL and
    // kEarR only centre the picture and do not enter into these shapes.
    switch (L.species) {
    case Bear: {
        Pt c{cx + s * 76, 414};
        ellipsePath(cr, c.x, c.y, 30, 30);
        fillOutline(cr, L.fur, kLine);
        ellipsePath(cr, c.x, c.y - 2, 16, 16);
        fillOnly(cr, L.earInner);
        break;
    }
    case Cat: {
        polyPath(cr, {{cx + s * 88, 468}, {cx + s * 28, 412}, {cx + s * 94, 380}});
        fillOutline(cr, L.fur, kLine);
        polyPath(cr, {{cx + s * 82, 448}, {cx + s * 44, 412}, {cx + s * 86, 392}});
        fillOnly(cr, L.earInner);
        break;
    }
    case Bunny: {
        cairo_save(cr);
        cairo_translate(cr, cx + s * 40, 468);
        // About 9 degrees outwards: with y up a positive angle turns anticlockwise, so the right
        // ear needs a negative one and the left a positive one.
        cairo_rotate(cr, -s * 0.16);
        ellipsePath(cr, 0, 0, 24, 64);
        fillOutline(cr, L.fur, kLine);
        ellipsePath(cr, 0, -4, 12, 48);
        fillOnly(cr, L.earInner);
        cairo_restore(cr);
        break;
    }
    case Girl: {
        Pt c{cx + s * 88, 326};
        ellipsePath(cr, c.x, c.y, 14, 19);
        fillOutline(cr, L.fur, kLine);
        // The inner ear is shifted 2 towards the head, whichever side it is on.
        ellipsePath(cr, c.x - s * 2, c.y, 6, 10);
        fillOnly(cr, L.furDark);
        break;
    }
    }
}

void drawFace(cairo_t* cr, const Look& L) {
    const Pt c = kFace;
    switch (L.species) {
    case Bear:
        ellipsePath(cr, c.x, c.y, 92, 86);
        fillOutline(cr, L.fur, kLine);
        ellipsePath(cr, 510, 302, 46, 34);
        fillOnly(cr, L.muzzle);
        break;
    case Cat:
        // A round head with a fluffy cheek on each side.
        smoothClosedPath(cr, {{510, 424},
                              {566, 414},
                              {600, 370},
                              {608, 320},
                              {620, 296},
                              {596, 282},
                              {560, 262},
                              {510, 256},
                              {460, 262},
                              {424, 282},
                              {400, 296},
                              {412, 320},
                              {420, 370},
                              {454, 414}});
        fillOutline(cr, L.fur, kLine);
        // Stripes on the forehead.
        for (double dx : {-18.0, 0.0, 18.0}) {
            cairo_move_to(cr, 510 + dx, 422);
            // The outer stripes lean inwards and end at about y = 405, while the middle one
            // reaches down to 398.
            cairo_line_to(cr, 510 + dx * 0.8, 398 + std::fabs(dx) * 0.4);
        }
        strokeOnly(cr, L.furDark, 6);
        ellipsePath(cr, 492, 302, 22, 17);
        ellipsePath(cr, 528, 302, 22, 17);
        fillOnly(cr, L.muzzle);
        // Whiskers.
        for (int side : {-1, 1}) {
            for (int k = 0; k < 3; ++k) {
                cairo_move_to(cr, 510 + side * 38, 308 - k * 6);
                // The three whiskers on a side fan out: they start 6 apart, at y 308, 302 and 296,
                // and end 12 apart, at 316, 304 and 292.
                cairo_line_to(cr, 510 + side * 84, 316 - k * 12);
            }
        }
        strokeOnly(cr, L.brow, 2.5);
        break;
    case Bunny:
        ellipsePath(cr, c.x, c.y, 88, 84);
        fillOutline(cr, L.fur, kLine);
        ellipsePath(cr, 510, 300, 38, 28);
        fillOnly(cr, L.muzzle);
        ellipsePath(cr, 448, 306, 16, 10);
        ellipsePath(cr, 572, 306, 16, 10);
        // Both cheeks are in one path and filled together, slightly see-through so that the fur
        // tints them.
        fillOnly(cr, withAlpha(L.earInner, 0.8));
        break;
    case Girl:
        ellipsePath(cr, c.x, c.y, 86, 90);
        fillOutline(cr, L.fur, kLine);
        ellipsePath(cr, 452, 306, 16, 10);
        ellipsePath(cr, 568, 306, 16, 10);
        fillOnly(cr, withAlpha(hex(0xf59a9a), 0.7));
        break;
    }
}

void drawNose(cairo_t* cr, const Look& L) {
    const Pt c = kNose;
    switch (L.species) {
    case Bear:
        ellipsePath(cr, c.x, c.y + 2, 15, 10);
        fillOutline(cr, L.nose, 2.5);
        ellipsePath(cr, c.x - 5, c.y + 6, 4, 2.5);
        fillOnly(cr, withAlpha(pal::white, 0.7));
        break;
    case Cat:
    case Bunny:
        polyPath(cr, {{c.x - 10, c.y + 6}, {c.x + 10, c.y + 6}, {c.x, c.y - 5}});
        fillOutline(cr, L.nose, 2.5);
        break;
    case Girl:
        cairo_new_sub_path(cr);
        // With y up, going from 0.1 pi down to -1.1 pi passes through the bottom of the circle,
        // which leaves a small open U as the nose.
        cairo_arc_negative(cr, c.x, c.y + 4, 7, M_PI * 0.1, -M_PI * 1.1);
        strokeOnly(cr, L.nose, 3);
        break;
    }
}

void drawWhite(cairo_t* cr, Pt c) {
    ellipsePath(cr, c.x, c.y, kWhiteRx, kWhiteRy);
    fillOutline(cr, pal::white, 3);
}

void drawEyeball(cairo_t* cr, Pt c) {
    ellipsePath(cr, c.x, c.y, 10, 12);
    fillOnly(cr, pal::black);
    // The larger highlight sits up and to the right in both eyes instead of being mirrored, so the
    // light seems to come from one side.
    ellipsePath(cr, c.x + 3.5, c.y + 4.5, 3.5, 3.5);
    fillOnly(cr, pal::white);
    ellipsePath(cr, c.x - 3.5, c.y - 4, 1.6, 1.6);
    fillOnly(cr, pal::white);
}

// Eyelid frame 1 (open) to 10 (closed): the lid comes down over the eye white step by step.
void drawEyelid(cairo_t* cr, const Look& L, Pt white, int frame, bool left) {
    // Frames outside 1 to 10 are clamped, which keeps f between 0 and 1.
    frame = std::max(1, std::min(10, frame));
    const double f = (frame - 1) / 9.0;
    // The lid is 2.5 larger than the white all round. The white's outline reaches 1.5 past its
    // radius, so a closed lid hides that too.
    const double rx = kWhiteRx + 2.5, ry = kWhiteRy + 2.5;
    const double top = white.y + ry, bottom = white.y - ry;
    // The height of the lid's lower edge, sinking from the top of the eye to the bottom. For the
    // left eye, with its centre at 348 and ry 24.5, frame 4 has f = 1/3 and the edge at 372.5 - 49
    // / 3, about 356.2.
    const double edge = top - f * (top - bottom);
    if (frame > 1) {
        cairo_save(cr);
        ellipsePath(cr, white.x, white.y, rx, ry);
        cairo_clip(cr);
        // A plain rectangle from the edge upwards; the elliptical clip gives it the eye's shape.
        // The extra 2 and 4 only make sure that it reaches past the clip.
        cairo_rectangle(cr, white.x - rx - 2, edge, 2 * rx + 4, top - edge + 4);
        fillOnly(cr, L.fur);
        cairo_restore(cr);
    }
    const double side = left ? -1 : 1;
    if (frame >= 10) {
        // Closed: a curved lash line across the middle.
        cairo_move_to(cr, white.x - 17, white.y + 2);
        cairo_curve_to(cr, white.x - 8, white.y - 9, white.x + 8, white.y - 9, white.x + 17,
                       white.y + 2);
        strokeOnly(cr, pal::outline, 4);
    } else if (frame == 1) {
        // Open: the upper lash arc along the top of the eye.
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, white.x, white.y);
        cairo_scale(cr, kWhiteRx + 0.5, kWhiteRy + 0.5);
        cairo_arc(cr, 0, 0, 1, M_PI * 0.15, M_PI * 0.85);
        // Restoring before the stroke undoes the uneven scale while the path stays. Stroked under
        // the scale, the line would be about twenty times too thick and of uneven width.
        cairo_restore(cr);
        strokeOnly(cr, pal::outline, 4.5);
    } else {
        // The lid's lower edge, as wide as the eye is at that height.
        const double t = (edge - white.y) / ry;
        // Half the width of the ellipse at the lid's edge, less 1 to stay inside. In frame 4, t is
        // 1/3 and half is 20.5 * 0.943 - 1, about 18.3. The max keeps a rounding error from
        // putting a negative number under the root.
        const double half = rx * std::sqrt(std::max(0.0, 1 - t * t)) - 1;
        cairo_move_to(cr, white.x - half, edge);
        cairo_curve_to(cr, white.x - half / 2, edge - 3, white.x + half / 2, edge - 3,
                       white.x + half, edge);
        strokeOnly(cr, pal::outline, 4);
    }
    // The Girl's lashes ride down with the lid but stop 8 above the eye's centre, which holds them
    // still in frames 5 to 9. In frame 10 they drop to the height where the closed lash line ends.
    if (L.species == Girl) {
        // Lashes at the outer corner.
        const double y = frame >= 10 ? white.y + 2 : std::max(edge, white.y + 8);
        const double x = white.x + side * 18;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + side * 7, y + 5);
        cairo_move_to(cr, x - side * 2, y + 5);
        cairo_line_to(cr, x + side * 2, y + 10);
        strokeOnly(cr, pal::outline, 2.5);
    }
}

void drawBrow(cairo_t* cr, const Look& L, Pt c, bool left) {
    const double s = left ? -1 : 1;
    // The curve starts at its left end, which is the outer end of the left brow but the inner end
    // of the right one. The opposite offsets make both brows slope 2 down towards the outside: 374
    // to 372 on the left, 377 to 375 on the right.
    cairo_move_to(cr, c.x - 15, c.y - 2 + (left ? -2 : 2));
    cairo_curve_to(cr, c.x - 6, c.y + 5, c.x + 6, c.y + 5, c.x + 15, c.y - 2 - s * 0);
    strokeOnly(cr, L.brow, 5.5);
}

// Lips frames: 5 small open smile, 11 flat, 12 half smile, 13 wide open (brushing),
// 14 neutral smile, 15 chewing (closed, cheeks full), 16 chewing (open), 17 big smile.
void drawLips(cairo_t* cr, const Look& L, int frame) {
    const Pt c = kLips;
    const Rgb mouth = hex(0x8a2f3a), tongue = hex(0xf27d8c);
    const Rgb line = L.species == Girl ? hex(0xc2455a) : pal::outline;
    // A mouth with a flat top at yTop and a rounded bottom. The controls lie 1.3 * ry below the
    // top and the curve reaches three quarters of that, so the opening is about ry deep.
    auto openMouth = [&](double rx, double ry, double yTop, bool teeth) {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, c.x - rx, yTop);
        cairo_curve_to(cr, c.x - rx, yTop - ry * 1.3, c.x + rx, yTop - ry * 1.3, c.x + rx, yTop);
        cairo_close_path(cr);
        // fillOutline uses up the path, so a copy is kept to clip the tongue and teeth to the
        // mouth. The copy belongs to this function and is destroyed at its end.
        cairo_path_t* path = cairo_copy_path(cr);
        fillOutline(cr, mouth, 3.5, line);
        cairo_save(cr);
        cairo_append_path(cr, path);
        cairo_clip(cr);
        // The tongue is centred just below the mouth's lower edge, so the clip leaves only its
        // upper part showing.
        ellipsePath(cr, c.x, yTop - ry * 1.05, rx * 0.6, ry * 0.45);
        fillOnly(cr, tongue);
        if (teeth) {
            cairo_rectangle(cr, c.x - rx, yTop - ry * 0.28, 2 * rx, ry * 0.3);
            fillOnly(cr, pal::white);
        }
        cairo_restore(cr);
        cairo_path_destroy(path);
    };
    // A closed smile. The line sags three quarters of depth: frame 14 has its ends at y = 296 and
    // its lowest point 9 below, at 287.
    auto curve = [&](double half, double depth, double y) {
        cairo_move_to(cr, c.x - half, y);
        cairo_curve_to(cr, c.x - half / 2, y - depth, c.x + half / 2, y - depth, c.x + half, y);
        strokeOnly(cr, line, 4.5);
    };
    switch (frame) {
    case 5:
        openMouth(14, 12, c.y + 4, false);
        break;
    case 11:
        curve(16, 1, c.y);
        break;
    case 12:
        curve(19, 7, c.y + 2);
        break;
    case 13: {
        ellipsePath(cr, c.x, c.y - 2, 22, 18);
        fillOutline(cr, mouth, 3.5, line);
        cairo_save(cr);
        ellipsePath(cr, c.x, c.y - 2, 22, 18);
        cairo_clip(cr);
        // Upper teeth, then lower teeth: plain bars cut to the mouth's ellipse by the clip.
        cairo_rectangle(cr, c.x - 22, c.y + 8, 44, 10);
        fillOnly(cr, pal::white);
        cairo_rectangle(cr, c.x - 22, c.y - 20, 44, 7);
        fillOnly(cr, pal::white);
        cairo_restore(cr);
        break;
    }
    case 14:
        curve(22, 12, c.y + 4);
        break;
    case 15:
        // Cheeks full, mouth a small wavy line.
        ellipsePath(cr, c.x - 30, c.y + 4, 12, 9);
        ellipsePath(cr, c.x + 30, c.y + 4, 12, 9);
        fillOnly(cr, withAlpha(hex(0xf59a9a), 0.6));
        cairo_move_to(cr, c.x - 16, c.y);
        // Two mirrored curves meet at the centre, one arching up and one down, to form the wave.
        cairo_curve_to(cr, c.x - 10, c.y + 6, c.x - 4, c.y + 6, c.x, c.y);
        cairo_curve_to(cr, c.x + 4, c.y - 6, c.x + 10, c.y - 6, c.x + 16, c.y);
        strokeOnly(cr, line, 4.5);
        break;
    case 16:
        ellipsePath(cr, c.x - 30, c.y + 4, 12, 9);
        ellipsePath(cr, c.x + 30, c.y + 4, 12, 9);
        fillOnly(cr, withAlpha(hex(0xf59a9a), 0.6));
        ellipsePath(cr, c.x, c.y - 1, 13, 10);
        fillOutline(cr, mouth, 3.5, line);
        ellipsePath(cr, c.x, c.y - 6, 7, 3.5);
        fillOnly(cr, tongue);
        break;
    case 17:
    // A frame that has no case of its own also gets the big smile.
    default:
        openMouth(26, 20, c.y + 8, true);
        break;
    }
}

void drawHair(cairo_t* cr, const Look& L, int ch) {
    switch (L.species) {
    case Bear:
        // A little tuft of fur on the crown.
        smoothClosedPath(cr, {{486, 424},
                              {494, 440},
                              {504, 432},
                              {512, 446},
                              {520, 432},
                              {532, 442},
                              {538, 424},
                              {512, 418}});
        fillOutline(cr, L.fur, 3.5);
        break;
    case Cat:
        smoothClosedPath(cr, {{482, 418},
                              {490, 438},
                              {500, 428},
                              {509, 444},
                              {518, 428},
                              {530, 438},
                              {536, 418},
                              {509, 412}});
        fillOutline(cr, L.fur, 3.5);
        break;
    case Bunny:
        smoothClosedPath(cr, {{490, 422},
                              {496, 440},
                              {506, 430},
                              {512, 444},
                              {520, 430},
                              {530, 438},
                              {532, 420},
                              {510, 414}});
        fillOutline(cr, L.fur, 3.5);
        break;
    case Girl: {
        // A cap of hair with a side-swept fringe above the brows and a bow on the right.
        cairo_new_sub_path(cr);
        // One closed outline: up over the crown from the left temple to the right, then back along
        // the fringe to the starting point at (420, 330).
        cairo_move_to(cr, 420, 330);
        cairo_curve_to(cr, 404, 420, 460, 446, 512, 446);
        cairo_curve_to(cr, 570, 446, 616, 420, 602, 330);
        cairo_curve_to(cr, 596, 350, 590, 372, 584, 388);
        cairo_curve_to(cr, 560, 392, 530, 400, 500, 420);
        cairo_curve_to(cr, 490, 404, 470, 394, 440, 392);
        cairo_curve_to(cr, 434, 372, 428, 350, 420, 330);
        cairo_close_path(cr);
        fillOutline(cr, L.hair, kLine);
        cairo_move_to(cr, 470, 430);
        cairo_curve_to(cr, 490, 436, 510, 436, 530, 430);
        strokeOnly(cr, shade(L.hair, 0.25), 3);
        // Bow.
        const Pt b{590, 430};
        polyPath(cr, {{b.x, b.y}, {b.x - 26, b.y + 20}, {b.x - 26, b.y - 18}});
        fillOutline(cr, L.accent, 3);
        polyPath(cr, {{b.x, b.y}, {b.x + 26, b.y + 20}, {b.x + 26, b.y - 18}});
        fillOutline(cr, L.accent, 3);
        // The knot covers the point where the two triangles of the bow meet.
        ellipsePath(cr, b.x, b.y, 8, 8);
        fillOutline(cr, shade(L.accent, -0.15), 3);
        break;
    }
    }
    (void)ch;
}

// ---------------------------------------------------------------------------------------
// Bodies

enum class Dress { Full, Underwear, ClothesDirty, ClothesClean };

// One line stroked twice: the outline first, 4 wider on each side, then the colour. The preserving
// stroke keeps the path for the second pass. The round line cap stays set on the context
// afterwards.
void limb(cairo_t* cr, Pt from, Pt to, double width, Rgb color) {
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    setColor(cr, pal::outline);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width + 2 * kLine);
    cairo_stroke_preserve(cr);
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// With y up, a positive angle turns anticlockwise. A point 134 straight below the pivot, turned by
// 22 degrees, moves about 50 to the right and rises by about 10, which is what a leg does at full
// swing.
Pt rotateAbout(Pt p, Pt pivot, double deg) {
    const double a = deg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return {pivot.x + (p.x - pivot.x) * c - (p.y - pivot.y) * s,
            pivot.y + (p.x - pivot.x) * s + (p.y - pivot.y) * c};
}

// The outline is mirrored about bx. narrow scales the widths but not the heights, so at 0.78 the
// hem's half-width goes from 88 to about 69 while the shirt stays equally long.
void shirtPath(cairo_t* cr, double bx, double narrow) {
    const double k = narrow;
    polyPath(cr, {{bx - 58 * k, 254},
                  {bx - 98 * k, 222},
                  {bx - 116 * k, 172},
                  {bx - 86 * k, 158},
                  {bx - 88 * k, 22},
                  {bx + 88 * k, 22},
                  {bx + 86 * k, 158},
                  {bx + 116 * k, 172},
                  {bx + 98 * k, 222},
                  {bx + 58 * k, 254},
                  {bx + 26 * k, 246},
                  {bx, 236},
                  {bx - 26 * k, 246}});
}

// The waist at y = 38 lies above the shirt's hem at 22, so the shirt, drawn later, overlaps it and
// leaves no gap.
void shortsPath(cairo_t* cr, double bx, double narrow) {
    const double k = narrow;
    polyPath(cr, {{bx - 90 * k, 38},
                  {bx + 90 * k, 38},
                  {bx + 74 * k, -58},
                  {bx + 8 * k, -58},
                  {bx, -22},
                  {bx - 8 * k, -58},
                  {bx - 74 * k, -58}});
}

// Draws shorts, shirt and emblem, then adds stains or sparkles depending on dress; Full gets
// neither. The seed matters for stains only.
void drawClothes(cairo_t* cr, const Look& L, double bx, double narrow, Dress dress, int seed) {
    shortsPath(cr, bx, narrow);
    fillOutline(cr, L.shorts, kLine);
    shirtPath(cr, bx, narrow);
    fillOutline(cr, L.shirt, kLine);
    // A friendly emblem on the shirt.
    if (L.species == Girl)
        heartPath(cr, bx, 150, 44);
    else
        starPath(cr, bx, 140, 24, 11, 5);
    fillOutline(cr, pal::white, 3);
    if (dress == Dress::ClothesDirty) {
        // The same seed gives the same nine stains, so drawing a picture again does not move them.
        Rand r(static_cast<uint32_t>(seed));
        for (int i = 0; i < 9; ++i) {
            double x = bx + r.uniform(-70, 70) * narrow, y = r.uniform(-40, 220);
            double s = r.uniform(8, 18);
            // Six uneven offsets, all scaled by s, make an irregular blob between 8 and 18 in
            // radius.
            smoothClosedPath(cr, {{x - s, y},
                                  {x - s * 0.4, y + s * 0.8},
                                  {x + s * 0.7, y + s * 0.6},
                                  {x + s, y - s * 0.2},
                                  {x + s * 0.2, y - s * 0.9},
                                  {x - s * 0.8, y - s * 0.6}});
            fillOnly(cr, withAlpha(hex(0x7a5230), 0.8));
        }
    } else if (dress == Dress::ClothesClean) {
        for (Pt p : {Pt{bx - 60 * narrow, 220}, Pt{bx + 64 * narrow, 60}, Pt{bx + 40, 200}}) {
            // Four points and no rotation, which makes a small sparkle and not the five-pointed
            // emblem.
            starPath(cr, p.x, p.y, 12, 4, 4, 0);
            fillOnly(cr, pal::white);
        }
    }
}

// Pose of the walking/standing body: leg swing in degrees (0 for the front pose).
void drawBody(cairo_t* cr, const Look& L, double bx, double swing, bool side, Dress dress,
              int seed) {
    // In the side view the body, the spread of the limbs and the clothes are drawn at 78% width.
    const double narrow = side ? 0.78 : 1.0;
    const Rgb skin = L.fur;
    const double bob = 0; // the body does not bob, whatever the swing
    // The two clothes looks are garments alone, with no body under them.
    if (dress == Dress::ClothesDirty || dress == Dress::ClothesClean) {
        drawClothes(cr, L, bx, narrow, dress, seed);
        return;
    }
    // Tail behind everything.
    if (L.species == Cat) {
        // The tail is drawn before the legs and torso so that the torso hides its root. It swaps
        // sides with the view: behind on the left in the side view, on the right from the front.
        cairo_move_to(cr, bx + (side ? -60 : 70), 10);
        cairo_curve_to(cr, bx + (side ? -130 : 130), 20, bx + (side ? -120 : 130), 110,
                       bx + (side ? -90 : 100), 130);
        setColor(cr, pal::outline);
        cairo_set_line_width(cr, 26);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        setColor(cr, L.fur);
        cairo_set_line_width(cr, 18);
        cairo_stroke(cr);
    } else if (L.species == Bunny && side) {
        ellipsePath(cr, bx - 74, 10, 22, 22);
        fillOutline(cr, pal::white, kLine);
    }
    // Legs.
    const Pt hipL{bx - 28 * narrow, 6}, hipR{bx + 28 * narrow, 6};
    auto leg = [&](Pt hip, double deg, double footDir) {
        // Despite its name, knee is the lower end of a straight leg: a point 134 below the hip,
        // turned about it. The foot hangs from that point, so it moves with the swing.
        Pt knee = rotateAbout({hip.x, -128}, hip, deg);
        limb(cr, hip, knee, 38, skin);
        ellipsePath(cr, knee.x + footDir * 8, knee.y - 10, 28, 14);
        fillOutline(cr, L.species == Girl ? hex(0xef5b5b) : L.furDark, kLine);
    };
    if (side) {
        // The two legs get opposite angles. The second one is drawn over the first and so looks
        // nearer.
        leg({bx - 6, 6}, -swing, 1);
        leg({bx + 8, 6}, swing, 1);
    } else {
        leg(hipL, swing, -0.5);
        leg(hipR, -swing, 0.5);
    }
    // Torso.
    const double k = narrow;
    // The side view adds up to 16 on the right half only, which gives the body a belly facing
    // right.
    smoothClosedPath(cr, {{bx - 58 * k, 252},
                          {bx - 80 * k, 180},
                          {bx - 86 * k, 70},
                          {bx - 72 * k, -4},
                          {bx, -20},
                          {bx + 72 * k + (side ? 14 : 0), -4},
                          {bx + 86 * k + (side ? 16 : 0), 70},
                          {bx + 80 * k, 180},
                          {bx + 58 * k, 252},
                          {bx, 266}});
    fillOutline(cr, skin, kLine);
    if (L.species != Girl) {
        ellipsePath(cr, bx + (side ? 20 : 0), 90, 52 * k, 68);
        fillOnly(cr, L.muzzle);
    }
    // Arms swing against the legs.
    auto arm = [&](double s, double deg) {
        // s is both the side and the distance from the middle: -1 and 1 put the arms at the
        // shoulders, while the 0.1 of the side view puts its single arm almost on the middle line.
        Pt shoulder{bx + s * 80 * k, 214};
        Pt hand = rotateAbout({bx + s * 112 * k, 70}, shoulder, deg);
        limb(cr, shoulder, hand, 32, skin);
        ellipsePath(cr, hand.x, hand.y, 20, 20);
        fillOutline(cr, skin, kLine);
    };
    if (side) {
        arm(0.1, -swing * 0.8);
    } else {
        // The arm turns against the leg on its own side and 80% as far: a 22-degree step gives
        // 17.6.
        arm(-1, -swing * 0.8);
        arm(1, swing * 0.8);
    }
    if (dress == Dress::Underwear) {
        polyPath(cr, {{bx - 86 * k, 26},
                      {bx + 86 * k, 26},
                      {bx + 70 * k, -20},
                      {bx + 12, -34},
                      {bx - 12, -34},
                      {bx - 70 * k, -20}});
        fillOutline(cr, pal::white, kLine);
        return;
    }
    // The clothes go on after the arms so that the sleeves cover the shoulders. Underwear has
    // returned before this point.
    drawClothes(cr, L, bx + (side ? 6 : 0), narrow, Dress::Full, seed);
    (void)bob;
}

// Seated on the toilet, drawn in screen design coordinates (the head sits at (707, 542)).
void drawSitting(cairo_t* cr, const Look& L, int frame) {
    static const double swings[5] = {0, 12, 22, 12, 0};
    // Frames 1 to 5 swing out and back, and frame 6 starts again. Adding 5 keeps the index from
    // going negative for frame 0.
    const double sw = swings[(frame - 1 + 5) % 5];
    const double bx = 704;
    const Rgb skin = L.fur;
    // Lower legs hang from the knees, swinging.
    auto shin = [&](double kx, double deg, double dir) {
        Pt knee{kx, 220};
        Pt foot = rotateAbout({kx, 118}, knee, deg);
        limb(cr, knee, foot, 36, skin);
        ellipsePath(cr, foot.x + dir * 8, foot.y - 8, 26, 13);
        fillOutline(cr, L.species == Girl ? hex(0xef5b5b) : L.furDark, kLine);
    };
    // The shins swing outwards in opposite directions, the right one 30% less, so they do not look
    // like mirror images. They are drawn first, so the thighs cover the knees.
    shin(bx - 36, -sw, -1);
    shin(bx + 36, sw * 0.7, 1);
    // Torso.
    smoothClosedPath(cr, {{bx - 54, 448},
                          {bx - 78, 380},
                          {bx - 90, 290},
                          {bx - 80, 236},
                          {bx, 226},
                          {bx + 80, 236},
                          {bx + 90, 290},
                          {bx + 78, 380},
                          {bx + 54, 448},
                          {bx, 462}});
    fillOutline(cr, skin, kLine);
    // Thighs, seen from the front.
    ellipsePath(cr, bx - 38, 236, 36, 26);
    fillOutline(cr, L.shorts, kLine);
    ellipsePath(cr, bx + 38, 236, 36, 26);
    fillOutline(cr, L.shorts, kLine);
    // Shirt.
    polyPath(cr, {{bx - 56, 452},
                  {bx - 94, 420},
                  {bx - 108, 376},
                  {bx - 82, 364},
                  {bx - 86, 258},
                  {bx + 86, 258},
                  {bx + 82, 364},
                  {bx + 108, 376},
                  {bx + 94, 420},
                  {bx + 56, 452},
                  {bx, 434}});
    fillOutline(cr, L.shirt, kLine);
    if (L.species == Girl)
        heartPath(cr, bx, 350, 40);
    else
        starPath(cr, bx, 340, 22, 10, 5);
    fillOutline(cr, pal::white, 3);
    // Arms rest on the knees.
    auto arm = [&](double s) {
        Pt shoulder{bx + s * 78, 410};
        // The hands rise by 6 in frame 3, the frame in which the legs swing furthest.
        Pt hand{bx + s * 64, frame == 3 ? 268.0 : 262.0};
        limb(cr, shoulder, hand, 30, skin);
        ellipsePath(cr, hand.x, hand.y, 18, 18);
        fillOutline(cr, skin, kLine);
    };
    arm(-1);
    arm(1);
}

// ---------------------------------------------------------------------------------------
// Picture kinds

void facePart(Pic& pic) {
    const int ch = pic.p().integer("char", 1);
    const std::string part = pic.p().str("part");
    const int frame = pic.p().integer("frame", 1);
    const Look& L = look(ch);
    cairo_t* cr = pic.cr;
    // Each branch centres the picture on the part's home and then draws the part at its absolute
    // coordinates. The two have to agree: moving a home without its shape shifts the part within
    // its texture. An unknown part name draws nothing and reports nothing.
    if (part == "ear_L") {
        useDesignSpace(pic, kEarL.x, kEarL.y);
        drawEar(cr, L, true);
    } else if (part == "ear_R") {
        useDesignSpace(pic, kEarR.x, kEarR.y);
        drawEar(cr, L, false);
    } else if (part == "face") {
        useDesignSpace(pic, kFace.x, kFace.y);
        drawFace(cr, L);
    } else if (part == "nose") {
        useDesignSpace(pic, kNose.x, kNose.y);
        drawNose(cr, L);
    } else if (part == "white_L") {
        useDesignSpace(pic, kWhiteL.x, kWhiteL.y);
        drawWhite(cr, kWhiteL);
    } else if (part == "white_R") {
        useDesignSpace(pic, kWhiteR.x, kWhiteR.y);
        drawWhite(cr, kWhiteR);
    } else if (part == "eyeball_L") {
        useDesignSpace(pic, kBallL.x, kBallL.y);
        drawEyeball(cr, kBallL);
    } else if (part == "eyeball_R") {
        useDesignSpace(pic, kBallR.x, kBallR.y);
        drawEyeball(cr, kBallR);
    } else if (part == "lid_L") {
        useDesignSpace(pic, kLidL.x, kLidL.y);
        // The lid is shaped around the eye white, not around its own home, because it has to fit
        // over the white. The lid's home, 3 above the white here and 5 on the right, only sets
        // where the picture is centred.
        drawEyelid(cr, L, kWhiteL, frame, true);
    } else if (part == "lid_R") {
        useDesignSpace(pic, kLidR.x, kLidR.y);
        drawEyelid(cr, L, kWhiteR, frame, false);
    } else if (part == "brow_L") {
        useDesignSpace(pic, kBrowL.x, kBrowL.y);
        drawBrow(cr, L, kBrowL, true);
    } else if (part == "brow_R") {
        useDesignSpace(pic, kBrowR.x, kBrowR.y);
        drawBrow(cr, L, kBrowR, false);
    } else if (part == "lips") {
        useDesignSpace(pic, kLips.x, kLips.y);
        drawLips(cr, L, frame);
    } else if (part == "hair") {
        const Pt h = hairHome(ch);
        useDesignSpace(pic, h.x, h.y);
        drawHair(cr, L, ch);
    }
}

// Any other word, misspelt ones included, means fully dressed.
Dress dressOf(const std::string& s) {
    if (s == "underwear") return Dress::Underwear;
    if (s == "dirty") return Dress::ClothesDirty;
    if (s == "clean") return Dress::ClothesClean;
    return Dress::Full;
}

void bodyPicture(Pic& pic) {
    const int ch = pic.p().integer("char", 1);
    const double bx = bodyX(ch);
    // Every pose and dress shares one centre, so swapping the pictures keeps the body in place.
    useDesignSpace(pic, bx, 56);
    const std::string pose = pic.p().str("pose", "front");
    const Dress dress = dressOf(pic.p().str("dress", "full"));
    double swing = 0;
    bool side = false;
    // Tests for a prefix, so any pose name that begins with "walk" takes this branch. Walking uses
    // the front view with swinging legs, "stand" the side view with still ones, and other names
    // the still front view.
    if (pose.rfind("walk", 0) == 0) {
        static const double swings[4] = {22, 8, -22, -8};
        // Frames 1 to 4 give 22, 8, -22 and -8 degrees, and frame 5 repeats frame 1. Frames are
        // expected to start at 1.
        swing = swings[(pic.p().integer("frame", 1) - 1) % 4];
    } else if (pose == "stand") {
        side = true;
    }
    // Seeding from the picture's name keeps its stains the same from run to run.
    drawBody(pic.cr, look(ch), bx, swing, side, dress, static_cast<int>(seedOf(pic.name)));
}

void sittingPicture(Pic& pic) {
    // The seat is drawn in screen coordinates and reduced here, 120 design units becoming 100
    // pixels. The body's middle line at 704 falls about 32 pixels right of the picture's centre.
    useDesignSpace(pic, 666, 272, 1 / 1.2);
    drawSitting(pic.cr, look(pic.p().integer("char", 1)), pic.p().integer("frame", 1));
}

} // namespace

// Expects a context already in design space. The order is the layering: the face covers the roots
// of the ears, each eye goes white, ball, lid, and the hair comes last, over the brows and
// forehead. The fixed seed has no effect because a fully dressed body has no stains.
void drawCharacter(cairo_t* cr, int ch, int lidFrame, int lipsFrame) {
    const Look& L = look(ch);
    const double bx = bodyX(ch);
    drawBody(cr, L, bx, 0, false, Dress::Full, 1);
    drawEar(cr, L, true);
    drawEar(cr, L, false);
    drawFace(cr, L);
    drawNose(cr, L);
    drawWhite(cr, kWhiteL);
    drawWhite(cr, kWhiteR);
    drawEyeball(cr, kBallL);
    drawEyeball(cr, kBallR);
    drawEyelid(cr, L, kWhiteL, lidFrame, true);
    drawEyelid(cr, L, kWhiteR, lidFrame, false);
    drawBrow(cr, L, kBrowL, true);
    drawBrow(cr, L, kBrowR, false);
    drawLips(cr, L, lipsFrame);
    drawHair(cr, L, ch);
}

// The shirt's colour stands for the character. An unknown number gives that of character 1.
Rgb characterColor(int ch) {
    return look(ch).shirt;
}

namespace {

void charSelPicture(Pic& pic) {
    const int ch = pic.p().integer("char", 1);
    const int frame = pic.p().integer("frame", 1);
    cairo_t* cr = pic.cr;
    // A soft coloured disc behind the character.
    ellipsePath(cr, pic.w / 2.0, pic.h * 0.62, pic.w * 0.46, pic.h * 0.36);
    // The disc is painted before useDesignSpace because its position is in pixels with y down;
    // 0.62 of the height is therefore below the middle.
    fillOnly(cr, withAlpha(shade(look(ch).shirt, 0.55), 0.9));
    // 730 design units fill the height, from y = -165 to 565 around the centre at 200. That leaves
    // room for the feet, near -152, and for the Bunny's ears, which end a little above 530.
    useDesignSpace(pic, 510, 200, pic.h / 730.0);
    // Frame 2 closes the eyes (lid 10) with the big smile (17). Any other frame has open eyes and
    // the neutral smile.
    drawCharacter(cr, ch, frame == 2 ? 10 : 1, frame == 2 ? 17 : 14);
}

} // namespace

// These names are the keys under which the pictures are found; assigning to one that already
// exists replaces its function.
void registerRigKinds(KindTable& kinds) {
    kinds["face_part"] = facePart;
    kinds["body"] = bodyPicture;
    kinds["sitting"] = sittingPicture;
    kinds["charsel"] = charSelPicture;
}

} // namespace assetgen
