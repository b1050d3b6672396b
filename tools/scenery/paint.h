// Small drawing kit shared by the landscape, prop, effect and bonus pictures:
// colours, a fixed-seed random source, the outlined and lit shape used for every
// solid object, and periodic curves for the scrolling planes.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/asset_writer.h"

namespace scenery {

// A picture of the asset list being drawn: its surface, a context on it and
// its size. Written out by Save.
class Canvas {
 public:
  explicit Canvas(const std::string& gameName);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  void Save(AssetWriter& out);
  cairo_t* cr() const { return cr_; }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  std::string name_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  int w_, h_;
};

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// "#rrggbb" as written in the palette.
Rgb Hex(const char* hex);
// t = 0 gives a, t = 1 gives b.
Rgb Mix(const Rgb& a, const Rgb& b, double t);
Rgb Darker(const Rgb& c, double amount);    // towards black
Rgb Lighter(const Rgb& c, double amount);   // towards a warm white
// The near-black outline colour tinted to the colour it surrounds.
Rgb OutlineOf(const Rgb& c);
void SetColor(cairo_t* cr, const Rgb& c, double alpha = 1.0);

// Deterministic generator (splitmix64): the same seed draws the same picture.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double Uniform();                    // [0, 1)
  double Range(double lo, double hi);  // [lo, hi)
  int Int(int n);                      // 0 .. n-1

 private:
  std::uint64_t state_;
};

using PathFn = std::function<void(cairo_t*)>;

// A solid object: filled with `base`, a lighter band along its upper-left
// edges and a darker one along its lower-right edges (light from the upper
// left), then a bold outline with round joins. `band` is the band width in
// pixels, `outline` the outline width.
void LitShape(cairo_t* cr, const PathFn& path, const Rgb& base, double band, double outline);
// The same with explicit highlight and shade colours.
void LitShape(cairo_t* cr, const PathFn& path, const Rgb& base, const Rgb& light, const Rgb& shade, double band,
              double outline, const Rgb& line);

// A closed curve through the points (Catmull-Rom turned into Bezier pieces).
void SmoothClosed(cairo_t* cr, const std::vector<double>& xy);
// An open curve through the points.
void SmoothOpen(cairo_t* cr, const std::vector<double>& xy);

// A height profile repeating every `period` pixels: a smooth curve through
// control points given for one period. Used so that scrolling planes join.
class PeriodicProfile {
 public:
  PeriodicProfile(double period, std::vector<double> xs, std::vector<double> ys);
  double At(double x) const;
  double Period() const { return period_; }

 private:
  double period_;
  std::vector<double> xs_, ys_;
};

// An outline width of 1/40 of the smaller side of a w x h picture.
double OutlineFor(double w, double h);

// Fills text centred on (cx, cy) with an outline, in the bold sans face.
void OutlinedText(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Rgb& fill,
                  const Rgb& line, double lineWidth);

// Uncompressed 32-bit DDS (BGRA rows top to bottom) of straight-alpha pixels
// given as RGBA bytes.
std::vector<std::uint8_t> EncodeDds(int width, int height, const std::vector<std::uint8_t>& rgba);

// Clears a rectangle to full transparency.
void ClearRect(cairo_t* cr, double x, double y, double w, double h);

}  // namespace scenery
