#pragma once
// Drawing helpers shared by the picture recipes: the palette, filled and outlined shapes,
// text laid out with Pango, and a y-up "design space" transform so that rig parts and
// letters can be drawn in the coordinates the game places them at.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB to a colour; alpha 1.
Rgb hex(uint32_t rgb, double alpha = 1.0);
// The same colour lightened (k > 0) or darkened (k < 0) towards white or black.
Rgb shade(Rgb c, double k);
Rgb withAlpha(Rgb c, double a);

// The one palette every picture draws from.
namespace pal {
extern const Rgb outline, white, black, cream, sky, skyDeep, grass, grassDeep, wood, woodDark, tile,
    tileLine, red, orange, yellow, green, blue, purple, pink, teal, grey, greyDark, water,
    waterDeep, foam, gold, brownDark;
}

struct Pt {
    double x = 0, y = 0;
};

// Parameters of one recipe line (key=value pairs).
class Params {
  public:
    std::map<std::string, std::string> values;
    std::string str(const std::string& key, const std::string& fallback = "") const;
    int integer(const std::string& key, int fallback = 0) const;
    double number(const std::string& key, double fallback = 0) const;
    bool has(const std::string& key) const { return values.count(key) != 0; }
};

// One picture being drawn.
struct Pic {
    cairo_t* cr = nullptr;
    int w = 0, h = 0;
    const Params* params = nullptr;
    std::string name;
    const Params& p() const { return *params; }
};

void setColor(cairo_t* cr, Rgb c);
// Fills the current path with `fill`, then strokes it with the outline colour.
void fillOutline(cairo_t* cr, Rgb fill, double lineWidth = 4, Rgb line = pal::outline);
void fillOnly(cairo_t* cr, Rgb fill);
void strokeOnly(cairo_t* cr, Rgb line, double lineWidth);

void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
void polyPath(cairo_t* cr, const std::vector<Pt>& pts, bool close = true);
// A smooth closed curve through the points (Catmull-Rom turned into Bezier pieces).
void smoothClosedPath(cairo_t* cr, const std::vector<Pt>& pts);
void starPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points,
              double rotationDeg = -90);
void heartPath(cairo_t* cr, double cx, double cy, double size);

// Vertical linear gradient between two colours over y0..y1 (pixel space) used as source.
void setVerticalGradient(cairo_t* cr, double y0, Rgb top, double y1, Rgb bottom);

// Maps the design space (origin bottom-left, y up) onto the picture so that the design
// point (cx, cy) lands on the picture's centre, each design unit being `scale` pixels.
void useDesignSpace(Pic& pic, double cx, double cy, double scale = 1.0);

struct TextStyle {
    std::string font = "Noto Sans Bold";
    Rgb fill = pal::white;
    Rgb outline = pal::outline;
    double outlineWidth = 6;
    std::string language; // BCP-47 tag for script-specific shaping and glyph choice
};

// Lays `text` out with Pango and draws it centred at (cx, cy) in the current user space,
// shrunk to fit maxW x maxH. Returns the drawn size.
Pt drawText(cairo_t* cr, const std::string& text, const TextStyle& style, double cx, double cy,
            double maxW, double maxH);
// The scale drawText would draw `text` at to fit maxW x maxH.
double textScale(cairo_t* cr, const std::string& text, const TextStyle& style, double maxW,
                 double maxH);

// Writes the surface as RGBA PNG; false on failure.
bool writePng(cairo_surface_t* surface, const std::string& path);

// Deterministic pseudo-random numbers for scattered decoration.
class Rand {
  public:
    explicit Rand(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t next();
    double uniform(double lo, double hi);

  private:
    uint32_t state_;
};

// A stable seed from a picture name.
uint32_t seedOf(const std::string& name);

} // namespace assetgen
