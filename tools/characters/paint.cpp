/*
 * Implements the kit's colours, painters and path builders on cairo. Lit, Shaded, Dim and Ink are
 * all linear blends by Mix toward fixed tints. Shape paints a surface as three clipped layers and
 * then outlines it with Line, sizing its bands in device pixels so they look alike under any scale
 * or rotation the caller has set. The path builders only append sub-paths, while Shape, Fill and
 * Line start a new path and consume it.
 */
#include <cmath>

#include "tools/characters/kit.h"

namespace chars {

// Takes the top, middle and low bytes as red, green and blue over 255, so 0xff8000 gives {1.0,
// 0.502, 0.0}.
Rgb Hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A warm light: highlights lean slightly yellow, shades slightly violet, which
// keeps the characters in the dusk palette of the landscape.
Rgb Lit(Rgb c) { return Mix(c, Rgb{1.0, 0.97, 0.86}, 0.28); }
Rgb Shaded(Rgb c) { return Mix(c, Rgb{0.08, 0.05, 0.14}, 0.32); }
Rgb Dim(Rgb c, double t) { return Mix(c, Rgb{0.06, 0.05, 0.09}, t); }
Rgb Ink(Rgb c) { return Mix(c, Rgb{0.05, 0.04, 0.06}, 0.85); }

void SetColor(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// In cairo's y-down space, 0 degrees gives (0, 1), straight down, and 90 gives (1, 0), toward the
// front.
Pt Down(double deg) { return {std::sin(Rad(deg)), std::cos(Rad(deg))}; }

namespace {

// Builds the path shifted by a device-space offset, so the light stays at the
// upper left whatever rotation the caller has set.
void ShiftedPath(cairo_t* cr, const PathFn& path, double dx, double dy) {
  // The offset is converted from device pixels to user units before translating; cairo keeps a
  // built path in device space, so the path outlives the restore that drops the translation.
  cairo_device_to_user_distance(cr, &dx, &dy);
  cairo_save(cr);
  cairo_translate(cr, dx, dy);
  cairo_new_path(cr);
  path(cr);
  cairo_restore(cr);
}

double DeviceWidth(cairo_t* cr, double lw) {
  double x = lw, y = 0;
  cairo_user_to_device_distance(cr, &x, &y);
  return std::hypot(x, y);
}

}  // namespace

void Shape(cairo_t* cr, double lw, const PathFn& path, Rgb base, double band) {
  const double dev = DeviceWidth(cr, lw);
  const double hi = band > 0 ? band * 0.6 : dev * 0.9;
  const double sh = band > 0 ? band : dev * 1.5;
  cairo_save(cr);
  cairo_new_path(cr);
  path(cr);
  // Each later clip intersects this one: lit everywhere, then shade where the shape overlaps
  // itself shifted down-right, leaving a lit upper-left rim, then base where it also overlaps
  // itself shifted up-left, leaving a shaded lower-right rim.
  cairo_clip(cr);
  SetColor(cr, Lit(base));
  cairo_paint(cr);
  ShiftedPath(cr, path, hi, hi);
  cairo_clip(cr);
  SetColor(cr, Shaded(base));
  cairo_paint(cr);
  ShiftedPath(cr, path, -sh, -sh);
  SetColor(cr, base);
  cairo_fill(cr);
  cairo_restore(cr);
  Line(cr, lw, path, Ink(base));
}

void Fill(cairo_t* cr, const PathFn& path, Rgb c, double alpha) {
  cairo_new_path(cr);
  path(cr);
  SetColor(cr, c, alpha);
  cairo_fill(cr);
}

void Line(cairo_t* cr, double lw, const PathFn& path, Rgb c, double alpha) {
  cairo_new_path(cr);
  path(cr);
  SetColor(cr, c, alpha);
  cairo_set_line_width(cr, lw);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void CapsulePath(cairo_t* cr, Pt a, Pt b, double ra, double rb) {
  const double th = std::atan2(b.y - a.y, b.x - a.x);
  cairo_new_sub_path(cr);
  cairo_arc(cr, a.x, a.y, ra, th + kPi / 2, th + 3 * kPi / 2);
  cairo_arc(cr, b.x, b.y, rb, th - kPi / 2, th + kPi / 2);
  cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void PolyPath(cairo_t* cr, std::initializer_list<Pt> pts) {
  bool first = true;
  for (const Pt& p : pts) {
    if (first) {
      cairo_new_sub_path(cr);
      cairo_move_to(cr, p.x, p.y);
      first = false;
    } else {
      cairo_line_to(cr, p.x, p.y);
    }
  }
  cairo_close_path(cr);
}

void SmoothPath(cairo_t* cr, const std::vector<Pt>& pts) {
  const std::size_t n = pts.size();
  if (n < 3) return;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (std::size_t i = 0; i < n; ++i) {
    const Pt p0 = pts[(i + n - 1) % n], p1 = pts[i], p2 = pts[(i + 1) % n], p3 = pts[(i + 2) % n];
    // The Catmull-Rom segment from p1 to p2 as a Bezier, with control points a sixth of the
    // neighbours' chord from each end; the modulo wraps so the last segment returns to pts[0].
    const Pt c1 = p1 + (p2 - p0) * (1.0 / 6.0);
    const Pt c2 = p2 - (p3 - p1) * (1.0 / 6.0);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p2.x, p2.y);
  }
  cairo_close_path(cr);
}

void Eye(cairo_t* cr, Pt c, double r, Rgb glow) {
  Fill(cr, [&](cairo_t* k) { EllipsePath(k, c.x, c.y, r * 2.0, r * 1.7); }, glow, 0.28);
  Fill(cr, [&](cairo_t* k) { EllipsePath(k, c.x, c.y, r, r * 0.8); }, glow);
  Fill(cr, [&](cairo_t* k) { EllipsePath(k, c.x + r * 0.15, c.y - r * 0.1, r * 0.45, r * 0.4); },
       Mix(glow, Rgb{1, 1, 0.9}, 0.7));
}

double Rng::Next() {
  // Multiplies and adds mod 2^32 through unsigned wrap-around, then divides the top 24 bits by
  // 2^24, giving values in [0, 1).
  s_ = s_ * 1664525u + 1013904223u;
  return (s_ >> 8) / 16777216.0;
}

}  // namespace chars
