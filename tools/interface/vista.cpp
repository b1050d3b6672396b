/*
 * Paints a night landscape back to front on a Cairo context, so each layer covers the ones before
 * it. The layers are a sky gradient, stars and a haloed moon, two far ridges, a crag with a
 * castle, hills and ground, two bare trees, and a darkening vignette. Ridge and Tower only add to
 * the current path and leave the fill to the caller. DeadTree strokes its own branches inside a
 * save/restore. Nearly every colour is multiplied by `light`. TitleWord fits "GRIMVALE" to a
 * width, then draws a shadow, a dark outline and a gold gradient fill.
 */
#include "tools/interface/vista.h"

#include <algorithm>
#include <cmath>

#include "tools/interface/paint.h"

namespace {

// A jagged ridge line across the picture, closed down to the bottom edge.
void Ridge(cairo_t* cr, double w, double h, double baseY, double amplitude, int peaks, std::uint32_t seed) {
  Lcg rng(seed);
  // Starting at the bottom-left corner and ending at the bottom-right means the closed shape
  // covers everything below the ridge line.
  cairo_move_to(cr, 0, h);
  cairo_line_to(cr, 0, baseY);
  // Each of the `peaks` slots of width `step` gets a summit 30–60% of the way into the slot, then
  // a low point at the slot's end; with w = 800 and peaks = 8 the step is 100. `peaks` must be
  // positive.
  const double step = w / peaks;
  for (int i = 0; i < peaks; ++i) {
    const double x = i * step;
    cairo_line_to(cr, x + step * rng.Range(0.3, 0.6), baseY - amplitude * rng.Range(0.4, 1.0));
    cairo_line_to(cr, x + step, baseY - amplitude * rng.Range(0.0, 0.3));
  }
  // The last low point already falls on x = w, so this drops straight down to the corner.
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
}

void Tower(cairo_t* cr, double x, double base, double width, double height, double roof) {
  // The walls are centred on x; the roof triangle is 1.3 times the wall width, so it overhangs by
  // 0.15 width on each side.
  cairo_rectangle(cr, x - width / 2, base - height, width, height);
  cairo_move_to(cr, x - width * 0.65, base - height);
  cairo_line_to(cr, x, base - height - roof);
  cairo_line_to(cr, x + width * 0.65, base - height);
  cairo_close_path(cr);
}

void DeadTree(cairo_t* cr, double x, double base, double s, Rgb color) {
  // Save/restore keeps this function's line cap, colour and widths from reaching later drawing.
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColor(cr, color);
  struct Branch {
    double x0, y0, x1, y1, width;
  };
  // Coordinates and widths are in units of `s`, relative to (x, base), with negative y upward; the
  // tallest twig reaches 1.02 s.
  const Branch branches[] = {
      {0, 0, 0.05, -0.55, 0.09},       {0.05, -0.55, -0.25, -0.85, 0.05}, {0.04, -0.5, 0.3, -0.8, 0.05},
      {-0.25, -0.85, -0.4, -0.95, 0.025}, {-0.2, -0.8, -0.15, -1.0, 0.025}, {0.3, -0.8, 0.45, -0.88, 0.025},
      {0.28, -0.78, 0.3, -1.02, 0.022}, {0.02, -0.3, -0.2, -0.42, 0.035},  {0.05, -0.55, 0.08, -0.95, 0.035},
  };
  for (const Branch& b : branches) {
    cairo_move_to(cr, x + b.x0 * s, base + b.y0 * s);
    cairo_line_to(cr, x + b.x1 * s, base + b.y1 * s);
    cairo_set_line_width(cr, b.width * s);
    // Each branch is stroked on its own because each has its own line width.
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace

void PaintVista(cairo_t* cr, double w, double h, double light) {
  cairo_save(cr);
  // The horizon sits two thirds of the way down; the sky gradient ends there.
  const double horizon = h * 0.66;
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
  const Rgb top = Hex(0x1d1b3a), low = Hex(0x6b2f4a);
  // Every stop is multiplied by `light`, so light 0 gives a black sky.
  cairo_pattern_add_color_stop_rgb(sky, 0, top.r * light, top.g * light, top.b * light);
  cairo_pattern_add_color_stop_rgb(sky, 0.6, 0.22 * light, 0.15 * light, 0.3 * light);
  cairo_pattern_add_color_stop_rgb(sky, 1, low.r * light, low.g * light, low.b * light);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  Lcg rng(7);
  for (int i = 0; i < 140; ++i) {
    // Stars are kept to the upper 55% of the sky; radii scale with w / 1600, so a 1600-wide
    // picture gets stars 0.6–1.8 pixels across.
    const double x = rng.Range(0, w), y = rng.Range(0, horizon * 0.55), r = rng.Range(0.6, 1.8) * w / 1600;
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.95, 0.85, rng.Range(0.3, 0.8) * light);
    cairo_fill(cr);
  }
  // Moon with a soft halo, upper left (the light of every picture comes from there).
  const double mx = w * 0.1, my = h * 0.36, mr = w * 0.04;
  // The halo runs from the moon's rim to four radii out and fades to transparent. Painting the
  // whole surface with it only adds the ring.
  cairo_pattern_t* halo = cairo_pattern_create_radial(mx, my, mr, mx, my, mr * 4);
  cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.9, 0.75, 0.25 * light);
  cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.9, 0.75, 0);
  cairo_set_source(cr, halo);
  cairo_paint(cr);
  cairo_pattern_destroy(halo);
  cairo_arc(cr, mx, my, mr, 0, 2 * M_PI);
  SetColor(cr, Scale(Hex(0xf2e2c0), light));
  cairo_fill(cr);
  // A smaller, darker disc, up and to the right inside the moon.
  cairo_arc(cr, mx + mr * 0.35, my - mr * 0.2, mr * 0.22, 0, 2 * M_PI);
  SetColor(cr, Scale(Hex(0xd8c6a2), light));
  cairo_fill(cr);

  // Far mountains, cold slate; a lighter snow cap band is left out on purpose:
  // the far plane stays low-contrast.
  Ridge(cr, w, h, horizon, h * 0.16, 9, 31);
  SetColor(cr, Scale(Hex(0x3a3f5c), light));
  cairo_fill(cr);
  // The second ridge is lower and flatter and has more peaks; it is drawn after the first so that
  // it lies in front.
  Ridge(cr, w, h, horizon + h * 0.05, h * 0.09, 13, 32);
  SetColor(cr, Scale(Hex(0x2c3048), light));
  cairo_fill(cr);

  // The crag and its castle, right of the middle column.
  const double cx = w * 0.83, plateau = h * 0.47;
  cairo_move_to(cr, w * 0.66, h);
  cairo_line_to(cr, w * 0.72, h * 0.7);
  cairo_line_to(cr, w * 0.745, h * 0.58);
  cairo_line_to(cr, w * 0.75, plateau);
  cairo_line_to(cr, w * 0.93, plateau);
  cairo_line_to(cr, w * 0.95, h * 0.6);
  cairo_line_to(cr, w, h * 0.64);
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
  SetColor(cr, Scale(Hex(0x241f30), light));
  // The preserved path is stroked next as the crag's dark edge.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, w / 400);
  SetColor(cr, Scale(Hex(0x0c0a10), light));
  cairo_stroke(cr);
  const Rgb stone = Scale(Hex(0x17131f), light);
  SetColor(cr, stone);
  // The curtain wall stands 0.07 h tall on the flat top.
  cairo_rectangle(cr, w * 0.76, plateau - h * 0.07, w * 0.16, h * 0.07);
  cairo_fill(cr);
  Tower(cr, cx - w * 0.055, plateau, w * 0.035, h * 0.15, h * 0.06);
  Tower(cr, cx + w * 0.06, plateau, w * 0.03, h * 0.12, h * 0.05);
  Tower(cr, cx, plateau, w * 0.045, h * 0.21, h * 0.08);
  // All three towers share one path and one fill.
  cairo_fill(cr);
  // Battlements.
  for (double x = w * 0.76; x < w * 0.92; x += w * 0.016) {
    // Each merlon spans 0.085 h to 0.069 h above the plateau, so it slightly overlaps the wall
    // top.
    cairo_rectangle(cr, x, plateau - h * 0.085, w * 0.009, h * 0.016);
  }
  cairo_fill(cr);
  // A handful of lit windows.
  const double windows[][2] = {{-0.055, 0.1}, {0, 0.17}, {0, 0.12}, {0.06, 0.08}, {-0.03, 0.04}, {0.03, 0.045}};
  for (const auto& wv : windows) {
    cairo_rectangle(cr, cx + wv[0] * w - w * 0.004, plateau - wv[1] * h, w * 0.008, h * 0.016);
  }
  // The windows stay at least 0.7 bright however dark the scene gets.
  SetColor(cr, Scale(Hex(0xffc45a), std::max(light, 0.7)));
  cairo_fill(cr);

  // Middle hills, dark moss, and the nearest ground.
  Ridge(cr, w, h, h * 0.8, h * 0.07, 6, 33);
  // The hills take 0.8 of `light`, so they sit darker than the other layers.
  SetColor(cr, Scale(Hex(0x2f4a35), light * 0.8));
  cairo_fill(cr);
  Ridge(cr, w, h, h * 0.9, h * 0.04, 5, 34);
  SetColor(cr, Scale(Hex(0x1a1410), light));
  cairo_fill(cr);
  DeadTree(cr, w * 0.09, h * 0.9, h * 0.42, Scale(Hex(0x120e0c), light));
  DeadTree(cr, w * 0.22, h * 0.86, h * 0.2, Scale(Hex(0x181214), light));

  // Vignette.
  cairo_pattern_t* v = cairo_pattern_create_radial(w / 2, h / 2, h * 0.35, w / 2, h / 2, w * 0.72);
  cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.55);
  cairo_set_source(cr, v);
  cairo_paint(cr);
  cairo_pattern_destroy(v);
  cairo_restore(cr);
}

void TitleWord(cairo_t* cr, double cx, double midY, double size, double maxWidth) {
  const Typefaces& tf = Typefaces::Shared();
  TextStyle s;
  s.face = Face::Display;
  s.size = size;
  s.squeeze = 1.0;
  const double width = TextWidth(cr, tf, s, "GRIMVALE");
  // The size shrinks in proportion: size 100 measuring 500 against a maxWidth of 400 becomes 80.
  if (width > maxWidth) s.size *= maxWidth / width;
  // The baseline is set 0.36 of the size below midY so the capitals sit centred on midY.
  const double baseline = midY + s.size * 0.36;
  cairo_save(cr);
  cairo_set_font_face(cr, tf.Get(Face::Display));
  cairo_set_font_size(cr, s.size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, "GRIMVALE", &e);
  // Centring uses Cairo's own advance at the final size.
  const double left = cx - e.x_advance / 2;
  // Shadow, thick dark outline, then a gold fill lit from above.
  cairo_move_to(cr, left + s.size * 0.04, baseline + s.size * 0.04);
  cairo_text_path(cr, "GRIMVALE");
  cairo_set_line_width(cr, s.size * 0.09);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, left, baseline);
  cairo_text_path(cr, "GRIMVALE");
  SetColor(cr, Hex(0x0c0a10));
  // The dark stroke is kept in the path; the gold fill then covers its inner half, leaving an
  // outline.
  cairo_stroke_preserve(cr);
  // The gradient runs from about the capital tops (0.75 size above the baseline) down to the
  // baseline, lighter at the top.
  cairo_pattern_t* gold = cairo_pattern_create_linear(0, baseline - s.size * 0.75, 0, baseline);
  cairo_pattern_add_color_stop_rgb(gold, 0, 1.0, 0.9, 0.6);
  cairo_pattern_add_color_stop_rgb(gold, 0.5, 0.85, 0.6, 0.25);
  cairo_pattern_add_color_stop_rgb(gold, 1, 0.55, 0.3, 0.1);
  cairo_set_source(cr, gold);
  cairo_fill(cr);
  cairo_pattern_destroy(gold);
  cairo_restore(cr);
}
