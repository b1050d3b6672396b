/*
 * Shared painting helpers for the scenery pictures. A Canvas owns a cairo image surface and its
 * context, and passes the surface to an AssetWriter under its stored name. Colour helpers parse
 * and blend Rgb values, and a seeded generator gives repeatable randomness. Drawing code describes
 * shapes as PathFn callbacks, which LitShape replays several times to build the outline, the lit
 * band and the shaded band. Point lists become smooth cairo paths or a periodic profile, and
 * finished RGBA pixels can be packed into an uncompressed DDS file.
 */
#include "tools/scenery/paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace scenery {

// cr_ is created from surface_, so surface_ has to be declared ahead of cr_ in the class; the size
// is whatever surface NewPictureSurface returns for the name.
Canvas::Canvas(const std::string& gameName)
    : name_(gameName), surface_(NewPictureSurface(gameName)), cr_(cairo_create(surface_)) {
  w_ = cairo_image_surface_get_width(surface_);
  h_ = cairo_image_surface_get_height(surface_);
}

// Tears down in reverse order of creation: the context first, then the surface it draws on.
Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Canvas::Save(AssetWriter& out) { out.Png(name_, surface_); }

// The leading '#' is optional. For "#6c6864", v is 0x6c6864 and red is 0x6c/255, about 0.42. Text
// with no hex digits parses as 0, which gives black.
Rgb Hex(const char* hex) {
  if (hex[0] == '#') ++hex;
  const unsigned long v = std::strtoul(hex, nullptr, 16);
  return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

// Straight linear blend: t=0 gives a and t=1 gives b. t is not clamped.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Darker(const Rgb& c, double amount) { return Mix(c, {0, 0, 0}, amount); }

// Lightens toward a warm off-white rather than pure white.
Rgb Lighter(const Rgb& c, double amount) { return Mix(c, {1.0, 0.96, 0.88}, amount); }

// Darkens by 82%, then moves 40% toward a near-black tint. A channel of 1.0 becomes 0.18, then
// 0.18+(0.05-0.18)*0.4 ≈ 0.128.
Rgb OutlineOf(const Rgb& c) { return Mix(Darker(c, 0.82), {0.05, 0.03, 0.06}, 0.4); }

void SetColor(cairo_t* cr, const Rgb& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Adds a fixed odd step to the state and scrambles the sum, so equal seeds give equal sequences.
std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Uses the top 53 bits times 2^-53, so the result lies in [0, 1).
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

// Returns 0..n-1, or 0 when n is zero or negative.
int Rng::Int(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

void LitShape(cairo_t* cr, const PathFn& path, const Rgb& base, const Rgb& light, const Rgb& shade, double band,
              double outline, const Rgb& line) {
  // The outline goes first at twice its width and the body covers its inner
  // half, so shapes made of several overlapping pieces are outlined only where
  // they meet the outside.
  if (outline > 0) {
    // save/restore keeps the doubled width and round join/cap from leaking into the later fills.
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, outline * 2);
    SetColor(cr, line);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_save(cr);
  cairo_new_path(cr);
  path(cr);
  cairo_clip(cr);
  // Everything starts lit; whatever has shape up-left of it is shaded; whatever
  // also has shape down-right of it is the plain face. What is left is a lit
  // band on the upper-left edges and a shaded band on the lower-right ones.
  SetColor(cr, light);
  cairo_paint(cr);
  cairo_save(cr);
  cairo_translate(cr, band, band);
  cairo_new_path(cr);
  path(cr);
  // cairo fixes path coordinates when they are added, so the shifted path survives restoring the
  // matrix.
  cairo_restore(cr);
  SetColor(cr, shade);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_translate(cr, -band, -band);
  cairo_new_path(cr);
  path(cr);
  cairo_restore(cr);
  cairo_clip(cr);
  cairo_save(cr);
  cairo_translate(cr, band, band);
  cairo_new_path(cr);
  path(cr);
  cairo_restore(cr);
  SetColor(cr, base);
  cairo_fill(cr);
  cairo_restore(cr);
  // The clips were popped by the restore above; this also drops the last path so callers start
  // clean.
  cairo_new_path(cr);
}

// Light and shade default to 28% lighter and 32% darker than base, with the outline taken from
// OutlineOf.
void LitShape(cairo_t* cr, const PathFn& path, const Rgb& base, double band, double outline) {
  LitShape(cr, path, base, Lighter(base, 0.28), Darker(base, 0.32), band, outline, OutlineOf(base));
}

namespace {

// Uniform Catmull-Rom as Bezier segments: each control point sits a sixth of the neighbours'
// difference away from its end point. Closed lists wrap indices, while open lists clamp at the
// ends. For (0,0),(10,0),(20,0) open, the first control point is (1.67,0). Fewer than two points
// draw nothing.
void CatmullRom(cairo_t* cr, const std::vector<double>& xy, bool closed) {
  const int n = static_cast<int>(xy.size() / 2);
  if (n < 2) return;
  auto px = [&](int i) {
    if (closed) i = ((i % n) + n) % n;
    i = std::clamp(i, 0, n - 1);
    return xy[2 * i];
  };
  auto py = [&](int i) {
    if (closed) i = ((i % n) + n) % n;
    i = std::clamp(i, 0, n - 1);
    return xy[2 * i + 1];
  };
  cairo_move_to(cr, px(0), py(0));
  // A closed curve needs an extra segment from the last point back to the first.
  const int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    const double c1x = px(i) + (px(i + 1) - px(i - 1)) / 6.0;
    const double c1y = py(i) + (py(i + 1) - py(i - 1)) / 6.0;
    const double c2x = px(i + 1) - (px(i + 2) - px(i)) / 6.0;
    const double c2y = py(i + 1) - (py(i + 2) - py(i)) / 6.0;
    cairo_curve_to(cr, c1x, c1y, c2x, c2y, px(i + 1), py(i + 1));
  }
  if (closed) cairo_close_path(cr);
}

}  // namespace

void SmoothClosed(cairo_t* cr, const std::vector<double>& xy) { CatmullRom(cr, xy, true); }

void SmoothOpen(cairo_t* cr, const std::vector<double>& xy) { CatmullRom(cr, xy, false); }

// Throws unless xs and ys match in length and hold at least three points. At expects xs ascending
// within one period.
PeriodicProfile::PeriodicProfile(double period, std::vector<double> xs, std::vector<double> ys)
    : period_(period), xs_(std::move(xs)), ys_(std::move(ys)) {
  if (xs_.size() != ys_.size() || xs_.size() < 3) throw std::invalid_argument("profile needs 3+ points");
}

// Wraps x into [0, period) and scans for the bracketing pair, starting at the previous period's
// last point. It then applies cubic Hermite with central-difference slopes. With period 10 and xs
// {0,4,7}, x=12 becomes 2, and X(-1)=-3 and X(0)=0 give i=0 on [0,4] at t=0.5.
double PeriodicProfile::At(double x) const {
  const int n = static_cast<int>(xs_.size());
  x = std::fmod(x, period_);
  if (x < 0) x += period_;
  // Point k of the endless sequence: control point k mod n, shifted by whole periods.
  auto X = [&](int k) {
    // Floor division keeps negative k correct: k=-1 with n=3 gives w=-1, index 2, shifted back one
    // period.
    const int w = static_cast<int>(std::floor(static_cast<double>(k) / n));
    return xs_[k - w * n] + w * period_;
  };
  auto Y = [&](int k) {
    const int w = static_cast<int>(std::floor(static_cast<double>(k) / n));
    return ys_[k - w * n];
  };
  int i = -1;
  while (X(i + 1) <= x) ++i;
  const double x0 = X(i), x1 = X(i + 1);
  const double dx = x1 - x0;
  const double m0 = (Y(i + 1) - Y(i - 1)) / (X(i + 1) - X(i - 1));
  const double m1 = (Y(i + 2) - Y(i)) / (X(i + 2) - X(i));
  const double t = (x - x0) / dx;
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * Y(i) + (t3 - 2 * t2 + t) * dx * m0 + (-2 * t3 + 3 * t2) * Y(i + 1) +
         (t3 - t2) * dx * m1;
}

// A 160x80 picture gets outlines 2 units wide.
double OutlineFor(double w, double h) { return std::min(w, h) / 40.0; }

namespace {

// The bold face of the bonus labels, read straight from the font file so the
// result does not depend on the machine's font configuration. Loaded once and
// kept for the life of the program.
cairo_font_face_t* LabelFace() {
  // A function-local static is initialised once. If initialisation throws, it is retried on the
  // next call.
  static cairo_font_face_t* const face = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot start FreeType");
    FT_Face ft = nullptr;
    const char* file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (FT_New_Face(lib, file, 0, &ft) != 0) throw std::runtime_error(std::string("cannot read font ") + file);
    return cairo_ft_font_face_create_for_ft_face(ft, 0);
  }();
  return face;
}

}  // namespace

void OutlinedText(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Rgb& fill,
                  const Rgb& line, double lineWidth) {
  cairo_save(cr);
  cairo_set_font_face(cr, LabelFace());
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_new_path(cr);
  // Centres the ink box, not the pen origin, on (cx, cy) by subtracting the bearings.
  cairo_move_to(cr, cx - (ext.width / 2 + ext.x_bearing), cy - (ext.height / 2 + ext.y_bearing));
  cairo_text_path(cr, text.c_str());
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Stroking at double width and then filling over it leaves exactly lineWidth of border outside
  // the glyphs.
  cairo_set_line_width(cr, lineWidth * 2);
  SetColor(cr, line);
  cairo_stroke_preserve(cr);
  SetColor(cr, fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Writes the 4-byte magic and a 124-byte header, making 128 bytes, then the pixels. Throws when
// the buffer size is not width*height*4.
std::vector<std::uint8_t> EncodeDds(int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    throw std::invalid_argument("DDS pixels do not match the size");
  }
  std::vector<std::uint8_t> out;
  out.reserve(128 + rgba.size());
  auto u32 = [&](std::uint32_t v) {
    // Little-endian, low byte first.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  out.insert(out.end(), {'D', 'D', 'S', ' '});
  u32(124);                                  // header size
  u32(0x1 | 0x2 | 0x4 | 0x8 | 0x1000);       // caps, height, width, pitch, pixel format
  u32(static_cast<std::uint32_t>(height));
  u32(static_cast<std::uint32_t>(width));
  u32(static_cast<std::uint32_t>(width) * 4);  // pitch
  u32(0);                                    // depth
  u32(1);                                    // one mip level
  for (int i = 0; i < 11; ++i) u32(0);       // reserved
  u32(32);                                   // pixel format size
  u32(0x41);                                 // RGB with alpha
  u32(0);                                    // no four-cc
  u32(32);
  u32(0x00ff0000);
  u32(0x0000ff00);
  u32(0x000000ff);
  u32(0xff000000);
  u32(0x1000);  // texture
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  // Input is R,G,B,A; it is written B,G,R,A to match the channel masks above.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out.push_back(rgba[i + 2]);
    out.push_back(rgba[i + 1]);
    out.push_back(rgba[i]);
    out.push_back(rgba[i + 3]);
  }
  return out;
}

void ClearRect(cairo_t* cr, double x, double y, double w, double h) {
  cairo_save(cr);
  // CLEAR makes the rectangle fully transparent whatever the source is; the restore puts the
  // previous operator back.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace scenery
