// Drawing helpers shared by the interface pictures: the typefaces used for
// labels drawn into pictures, text placement, stone and parchment surfaces.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

struct Rgb {
  double r, g, b;
};
// "#rrggbb" style constant from a 0xRRGGBB integer.
constexpr Rgb Hex(std::uint32_t v) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb c, double k);
void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);

// Small fixed-seed generator: pictures must come out byte-identical every run.
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * (Next() & 0xFFFFFF) / 16777216.0; }

 private:
  std::uint32_t state_;
};

enum class Face { Display, Sans, SansRegular, Plain };

// The fonts Debian ships, opened once through FreeType and wrapped for Cairo.
// One instance for the whole process, never destroyed: Cairo caches scaled
// fonts past their last use, so the FreeType faces under them must stay.
class Typefaces {
 public:
  static const Typefaces& Shared();
  cairo_font_face_t* Get(Face face) const;

 private:
  Typefaces();
  struct Impl;
  Impl* impl_;
};

enum class Align { Left, Centre, Right };

struct TextStyle {
  Face face = Face::Display;
  double size = 40;  // pixels (em)
  Rgb fill{1, 1, 1};
  double outline = 0;  // stroke width in pixels, 0 for none
  Rgb outlineColor{0, 0, 0};
  double shadow = 0;  // drop-shadow offset in pixels (down right: light from the upper left)
  double squeeze = 1.0;  // horizontal scale of the glyphs
};

// Width in pixels of a UTF-8 text.
double TextWidth(cairo_t* cr, const Typefaces& faces, const TextStyle& style, const std::string& utf8);
// Draws a UTF-8 text with its baseline at y; x is its left end, centre or
// right end by `align`.
void DrawText(cairo_t* cr, const Typefaces& faces, const TextStyle& style, double x, double y, const std::string& utf8,
              Align align = Align::Left);
// Same, the text's capitals centred vertically on `midY`, and the size cut
// down so it is no wider than maxWidth.
void DrawTextFitted(cairo_t* cr, const Typefaces& faces, TextStyle style, double x, double midY, double maxWidth,
                    const std::string& utf8, Align align = Align::Centre);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

// A slab of dark dressed stone filling the current path's box (x, y, w, h):
// irregular blocks, mortar, a light upper-left bevel and a dark lower-right one.
void StoneSlab(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb base, std::uint32_t seed,
               double blockH);
// Dark parchment area where the game prints: plain and dark so red and
// purple text reads, with a faint vignette and a thin trim.
void DarkParchment(cairo_t* cr, double x, double y, double w, double h, double radius);
// Bold near-black outline round a rounded box.
void Outline(cairo_t* cr, double x, double y, double w, double h, double radius, double width);

// A five-pointed rivet/stud used on frames.
void Rivet(cairo_t* cr, double cx, double cy, double r);

class AssetWriter;

// A picture of the asset list being drawn. Every interface picture is drawn
// at 50 pixels per world unit; (cx, cy) is the world point its centre is
// shown at, so texts and regions given in world units can be placed directly.
// The English pass: the pictures that carry words are drawn a second time,
// with English words, under the "en" folder the game reads in English. Set per
// generator thread.
void SetEnglishPass(bool on);
bool EnglishPass();
// The words of the pass being drawn.
const char* L(const char* russian, const char* english);

// A picture of the asset list being drawn; in the English pass its name gets
// the "en\\" folder in front.
class Canvas {
 public:
  explicit Canvas(const std::string& gameName, double cx = 0, double cy = 0);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  double X(double wx) const { return (wx - cx_) * 50.0 + w / 2.0; }
  double Y(double wy) const { return h / 2.0 - (wy - cy_) * 50.0; }
  void Save(AssetWriter& out);

  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int w = 0, h = 0;

 private:
  std::string name_;
  double cx_, cy_;
};
