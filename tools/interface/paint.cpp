/*
 * Implements the shared drawing toolkit for the interface pictures: colour arithmetic, the
 * process-wide FreeType faces wrapped for Cairo, text measuring and placing, rounded boxes, stone
 * and parchment surfaces, rivets, the per-thread English-pass flag and the Canvas that owns one
 * picture's surface and context. Text calls go through Select, which sets face and size on a saved
 * context state, so they leave the caller's font untouched. The English flag must be set before a
 * Canvas is built, because the picture's name is fixed in the constructor. Save refuses to write a
 * picture whose context has gone into an error state.
 */
#include "tools/interface/paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "tools/common/asset_writer.h"

// Linear blend with t unclamped: t = 0 gives a, t = 1 gives b, t = 0.5 the midpoint of each
// channel.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb c, double k) {
  return {std::clamp(c.r * k, 0.0, 1.0), std::clamp(c.g * k, 0.0, 1.0), std::clamp(c.b * k, 0.0, 1.0)};
}
void SetColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

namespace {
// Indexed by the Face enum's value, so the order here must match Display, Sans, SansRegular,
// Plain.
const char* const kFaceFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
};
constexpr int kFaceCount = 4;
}  // namespace

struct Typefaces::Impl {
  FT_Library lib = nullptr;
  std::vector<FT_Face> ft;
  std::vector<cairo_font_face_t*> cairo;
};

// Throws on the first face that cannot be opened, so a successful construction holds all
// kFaceCount faces.
Typefaces::Typefaces() : impl_(new Impl) {
  if (FT_Init_FreeType(&impl_->lib) != 0) throw std::runtime_error("cannot start FreeType");
  for (int i = 0; i < kFaceCount; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(impl_->lib, kFaceFiles[i], 0, &face) != 0) {
      throw std::runtime_error(std::string("cannot read font ") + kFaceFiles[i]);
    }
    impl_->ft.push_back(face);
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
    impl_->cairo.push_back(cf);
  }
}

const Typefaces& Typefaces::Shared() {
  // Built on first call and deliberately leaked, so the FreeType faces outlive every Cairo font
  // that may still reference them.
  static const Typefaces* const shared = new Typefaces;
  return *shared;
}

// No range check: the index comes straight from the enum value.
cairo_font_face_t* Typefaces::Get(Face face) const { return impl_->cairo[static_cast<int>(face)]; }

namespace {
void Select(cairo_t* cr, const Typefaces& faces, const TextStyle& style) {
  cairo_set_font_face(cr, faces.Get(style.face));
  cairo_matrix_t m;
  // Squeeze narrows only the horizontal axis, so the height stays at size; e.g. size 40 with
  // squeeze 0.8 gives 32 by 40 pixel glyphs.
  cairo_matrix_init_scale(&m, style.size * style.squeeze, style.size);
  cairo_set_font_matrix(cr, &m);
}
}  // namespace

// Measures with the same font setup DrawText uses, then restores the context; the result is the
// advance, so trailing spaces count.
double TextWidth(cairo_t* cr, const Typefaces& faces, const TextStyle& style, const std::string& utf8) {
  cairo_save(cr);
  Select(cr, faces, style);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  cairo_restore(cr);
  return e.x_advance;
}

void DrawText(cairo_t* cr, const Typefaces& faces, const TextStyle& style, double x, double y, const std::string& utf8,
              Align align) {
  cairo_save(cr);
  Select(cr, faces, style);
  cairo_text_extents_t e;
  cairo_text_extents(cr, utf8.c_str(), &e);
  double left = x;
  // Alignment uses the advance: centring a 100 pixel text at x 300 starts it at 250.
  if (align == Align::Centre) left = x - e.x_advance / 2;
  if (align == Align::Right) left = x - e.x_advance;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The shadow goes first, offset down right, so the real text covers it.
  if (style.shadow > 0) {
    cairo_new_path(cr);
    cairo_move_to(cr, left + style.shadow, y + style.shadow);
    cairo_text_path(cr, utf8.c_str());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    if (style.outline > 0) {
      // A stroke straddles the path, so twice the width leaves outline pixels outside the glyph;
      // the fill drawn afterwards hides the inner half.
      cairo_set_line_width(cr, style.outline * 2);
      cairo_stroke_preserve(cr);
    }
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, left, y);
  cairo_text_path(cr, utf8.c_str());
  if (style.outline > 0) {
    SetColor(cr, style.outlineColor);
    cairo_set_line_width(cr, style.outline * 2);
    cairo_stroke_preserve(cr);
  }
  SetColor(cr, style.fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawTextFitted(cairo_t* cr, const Typefaces& faces, TextStyle style, double x, double midY, double maxWidth,
                    const std::string& utf8, Align align) {
  const double w = TextWidth(cr, faces, style, utf8);
  // Shrinks proportionally: width 200 against a limit of 150 cuts the size by 0.75. The w > 0 test
  // keeps an empty text from dividing by zero.
  if (w > maxWidth && w > 0) style.size *= maxWidth / w;
  // Capital height of these faces is about 0.72 em.
  DrawText(cr, faces, style, x, midY + style.size * 0.36, utf8, align);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // The radius is capped at half the shorter side so the corner arcs never overlap; a 40 by 20 box
  // asked for radius 16 gets 10.
  const double r = std::min(radius, std::min(w, h) / 2);
  // A new sub-path keeps the first arc from being joined by a line to any earlier current point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void StoneSlab(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb base, std::uint32_t seed,
               double blockH) {
  // Every block draws from rng in a fixed order, so one seed always yields the same slab.
  Lcg rng(seed);
  cairo_save(cr);
  RoundedRect(cr, x, y, w, h, radius);
  cairo_clip(cr);
  SetColor(cr, Scale(base, 0.55));  // mortar
  // The whole clipped area is painted in mortar first; blocks drawn over it leave mortar showing
  // only in the gaps.
  cairo_paint(cr);
  const double mortar = std::max(1.5, blockH * 0.07);
  int row = 0;
  for (double by = y; by < y + h; by += blockH, ++row) {
    // Rows start left of x so no gap shows at the left edge; odd rows are shifted by a further 0.9
    // block heights so joints stagger between rows.
    double bx = x - (row % 2 ? blockH * 0.9 : 0) - rng.Range(0, blockH * 0.5);
    while (bx < x + w) {
      const double bw = blockH * rng.Range(1.4, 2.6);
      const Rgb c = Scale(base, rng.Range(0.88, 1.12));
      const double x0 = bx + mortar / 2, y0 = by + mortar / 2, ww = bw - mortar, hh = blockH - mortar;
      RoundedRect(cr, x0, y0, ww, hh, mortar);
      SetColor(cr, c);
      cairo_fill(cr);
      // One highlight on the upper-left edges, one shade on the lower right.
      const double e = std::max(1.0, blockH * 0.09);
      SetColor(cr, Scale(c, 1.35));
      cairo_rectangle(cr, x0 + mortar * 0.5, y0 + mortar * 0.3, ww - mortar, e);
      cairo_fill(cr);
      SetColor(cr, Scale(c, 0.7));
      cairo_rectangle(cr, x0 + mortar * 0.5, y0 + hh - e - mortar * 0.3, ww - mortar, e);
      cairo_fill(cr);
      // A few pits and cracks so the slab reads as stone rather than tiles.
      for (int k = 0; k < 2; ++k) {
        const double px = x0 + rng.Range(0.1, 0.9) * ww, py = y0 + rng.Range(0.25, 0.75) * hh;
        SetColor(cr, Scale(c, 0.75), 0.8);
        cairo_arc(cr, px, py, std::max(0.8, blockH * rng.Range(0.03, 0.06)), 0, 2 * M_PI);
        cairo_fill(cr);
      }
      bx += bw;
    }
  }
  // Whole-slab bevel: light upper left, shade lower right.
  const double bevel = std::max(2.0, std::min(w, h) * 0.05);
  cairo_pattern_t* lit = cairo_pattern_create_linear(x, y, x + bevel * 1.5, y + bevel * 1.5);
  cairo_pattern_add_color_stop_rgba(lit, 0, 1, 0.95, 0.85, 0.22);
  cairo_pattern_add_color_stop_rgba(lit, 1, 1, 0.95, 0.85, 0);
  cairo_set_source(cr, lit);
  cairo_paint(cr);
  cairo_pattern_destroy(lit);
  cairo_set_line_width(cr, bevel);
  RoundedRect(cr, x + bevel / 2, y + bevel / 2, w - bevel, h - bevel, radius);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_stroke(cr);
  cairo_move_to(cr, x + radius, y + bevel * 0.5);
  cairo_line_to(cr, x + w - radius, y + bevel * 0.5);
  cairo_move_to(cr, x + bevel * 0.5, y + radius);
  cairo_line_to(cr, x + bevel * 0.5, y + h - radius);
  cairo_set_line_width(cr, bevel * 0.6);
  cairo_set_source_rgba(cr, 1, 0.92, 0.8, 0.25);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void DarkParchment(cairo_t* cr, double x, double y, double w, double h, double radius) {
  cairo_save(cr);
  RoundedRect(cr, x, y, w, h, radius);
  // The clip is preserved as the path so the fill below uses it.
  cairo_clip_preserve(cr);
  SetColor(cr, Hex(0x1d1828));
  cairo_fill(cr);
  // Faint vignette: lighter middle, darker rim; keeps the area dark throughout.
  cairo_pattern_t* v = cairo_pattern_create_radial(x + w * 0.45, y + h * 0.4, 0, x + w / 2, y + h / 2,
                                                   std::max(w, h) * 0.7);
  cairo_pattern_add_color_stop_rgba(v, 0, 0.17, 0.14, 0.22, 1);
  cairo_pattern_add_color_stop_rgba(v, 1, 0.07, 0.06, 0.1, 1);
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
  // Fibres: a handful of faint horizontal strokes.
  Lcg rng(static_cast<std::uint32_t>(w * 7 + h * 13));
  cairo_set_line_width(cr, 1.0);
  // One fibre per 9 pixels of height: 400 pixels gives 44 strokes.
  for (int i = 0; i < static_cast<int>(h / 9); ++i) {
    const double yy = y + rng.Range(0, h);
    const double xx = x + rng.Range(0, w);
    cairo_move_to(cr, xx, yy);
    cairo_line_to(cr, xx + rng.Range(w * 0.05, w * 0.25), yy + rng.Range(-2, 2));
    cairo_set_source_rgba(cr, 0.5, 0.42, 0.35, 0.05);
    cairo_stroke(cr);
  }
  // Restoring here drops the first clip before the next one is set.
  cairo_restore(cr);
  // Inner shadow along the upper-left edge: the area is sunk into the frame.
  cairo_save(cr);
  RoundedRect(cr, x, y, w, h, radius);
  // The clip keeps only the part of the wide stroke that falls inside the area.
  cairo_clip(cr);
  cairo_set_line_width(cr, 10);
  RoundedRect(cr, x - 2, y - 2, w + 1, h + 1, radius);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_stroke(cr);
  cairo_restore(cr);
  // Thin tarnished-gold trim.
  cairo_save(cr);
  RoundedRect(cr, x, y, w, h, radius);
  // Unclipped, so half of the 3 pixel trim falls outside the area.
  cairo_set_line_width(cr, 3);
  SetColor(cr, Hex(0x8a6a3a), 0.85);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Outline(cairo_t* cr, double x, double y, double w, double h, double radius, double width) {
  cairo_save(cr);
  RoundedRect(cr, x, y, w, h, radius);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, Hex(0x0c0a10));
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Three discs: a dark rim, a grey body and a small highlight offset up and left.
void Rivet(cairo_t* cr, double cx, double cy, double r) {
  cairo_save(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  SetColor(cr, Hex(0x0c0a10));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, r * 0.75, 0, 2 * M_PI);
  SetColor(cr, Hex(0x6e6a66));
  cairo_fill(cr);
  cairo_arc(cr, cx - r * 0.25, cy - r * 0.25, r * 0.35, 0, 2 * M_PI);
  SetColor(cr, Hex(0xb8b2a8));
  cairo_fill(cr);
  cairo_restore(cr);
}

namespace {
// Per thread, so the flag must be set on the thread that draws the pictures.
thread_local bool tEnglishPass = false;
}

void SetEnglishPass(bool on) { tEnglishPass = on; }
bool EnglishPass() { return tEnglishPass; }
const char* L(const char* russian, const char* english) { return tEnglishPass ? english : russian; }

Canvas::Canvas(const std::string& gameName, double cx, double cy)
    : name_(tEnglishPass ? "en\\" + gameName : gameName), cx_(cx), cy_(cy) {
  surface = NewPictureSurface(name_);
  cr = cairo_create(surface);
  w = cairo_image_surface_get_width(surface);
  h = cairo_image_surface_get_height(surface);
  // These become the defaults for everything drawn on this canvas.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
  // The context is destroyed before the surface it draws on.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void Canvas::Save(AssetWriter& out) {
  // Cairo errors persist on the context, so any failed drawing call since construction is caught
  // here, before a picture is written.
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("drawing failed for " + name_ + ": " + cairo_status_to_string(cairo_status(cr)));
  }
  out.Png(name_, surface);
}
