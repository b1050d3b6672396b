// Trees, the bush and the cottage. Trees stand with their bottom part behind
// the ground strip, so the trunk runs down to the picture's bottom edge and the
// roots flare where the grass line crosses it.
#include <algorithm>
#include <cmath>

#include "tools/scenery/paint.h"
#include "tools/scenery/scenery.h"

namespace scenery {
namespace {

constexpr double kPi = 3.14159265358979323846;

const Rgb kBark = Hex("#4d3d36");
const Rgb kLeaf = Hex("#2c4a2f");

// One straight piece of a limb; limbs are chains of these.
struct Seg {
  double x0, y0, x1, y1, w;
};

// Grows a gnarled limb from (x, y) heading `angle` (radians, 0 = up, positive
// to the right), forking as it goes.
void Grow(std::vector<Seg>& out, Rng& rng, double x, double y, double angle, double length, double width,
          int depth) {
  const int pieces = 4;
  const double step = length / pieces;
  for (int i = 0; i < pieces; ++i) {
    angle += rng.Range(-0.45, 0.45);
    // Long limbs droop back towards level rather than curling under.
    angle = std::clamp(angle, -1.9, 1.9);
    const double nx = x + std::sin(angle) * step;
    const double ny = y - std::cos(angle) * step;
    const double w = width * (1.0 - 0.55 * (i + 1) / pieces);
    out.push_back({x, y, nx, ny, std::max(1.5, w)});
    x = nx;
    y = ny;
    if (depth > 0 && i >= 1 && i < pieces - 1 && rng.Uniform() < 0.35) {
      const double side = rng.Uniform() < 0.5 ? -1 : 1;
      Grow(out, rng, x, y, angle + side * rng.Range(0.45, 0.9), length * rng.Range(0.45, 0.65), w * 0.7, depth - 1);
    }
  }
  if (depth > 0) {
    Grow(out, rng, x, y, angle * 0.7 - rng.Range(0.4, 0.8), length * 0.55, width * 0.45, depth - 1);
    Grow(out, rng, x, y, angle * 0.7 + rng.Range(0.4, 0.8), length * 0.55, width * 0.45, depth - 1);
  }
}

// Draws limbs as one piece of wood: outline under everything, then the wood,
// then the shaded and the lit sides of each limb.
void DrawLimbs(cairo_t* cr, const std::vector<Seg>& segs, const Rgb& bark, double outline) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const Rgb light = Lighter(bark, 0.25), shade = Darker(bark, 0.35);
  for (int pass = 0; pass < 4; ++pass) {
    for (const Seg& s : segs) {
      double ox = 0, oy = 0, w = s.w;
      Rgb col = bark;
      if (pass == 0) {
        w = s.w + 2 * outline;
        col = OutlineOf(bark);
      } else if (pass == 2) {
        if (s.w < 4) continue;
        ox = oy = s.w * 0.22;
        w = s.w * 0.45;
        col = shade;
      } else if (pass == 3) {
        if (s.w < 4) continue;
        ox = oy = -s.w * 0.24;
        w = s.w * 0.35;
        col = light;
      }
      cairo_new_path(cr);
      cairo_move_to(cr, s.x0 + ox, s.y0 + oy);
      cairo_line_to(cr, s.x1 + ox, s.y1 + oy);
      cairo_set_line_width(cr, w);
      SetColor(cr, col);
      cairo_stroke(cr);
    }
  }
}

// Bends far-reaching limbs back inside the picture (near the trunk nothing
// changes, further out the reach is compressed smoothly), and presses the
// crown down towards the roots when it is too tall.
void FitInside(std::vector<Seg>& segs, double cx, double baseY, double w, double margin) {
  double minY = baseY;
  for (const Seg& s : segs) {
    minY = std::min({minY, s.y0 - s.w / 2, s.y1 - s.w / 2});
  }
  const double reach = w / 2 - margin;
  const double ky = minY < margin ? (baseY - margin) / (baseY - minY) : 1.0;
  for (Seg& s : segs) {
    s.x0 = cx + reach * std::tanh((s.x0 - cx) / reach);
    s.x1 = cx + reach * std::tanh((s.x1 - cx) / reach);
    s.y0 = baseY + (s.y0 - baseY) * ky;
    s.y1 = baseY + (s.y1 - baseY) * ky;
  }
}

// The trunk from below the picture's bottom up to `top`, roots flaring at `rootY`.
std::vector<Seg> Trunk(Rng& rng, double cx, double h, double rootY, double top, double width) {
  std::vector<Seg> segs;
  double x = cx, y = h + width;
  const int pieces = 9;
  const double lean = rng.Range(-0.12, 0.12);
  for (int i = 0; i < pieces; ++i) {
    const double t = static_cast<double>(i + 1) / pieces;
    const double ny = h + width + (top - h - width) * t;
    const double nx = cx + std::sin(t * 5.0 + rng.Range(-0.4, 0.4)) * width * 0.35 + lean * (h - ny);
    segs.push_back({x, y, nx, ny, width * (1.0 - 0.45 * t)});
    x = nx;
    y = ny;
  }
  // Roots spreading sideways and down into the soil.
  for (int side = -1; side <= 1; side += 2) {
    for (int k = 0; k < 2; ++k) {
      double rx = cx + side * width * 0.2, ry = rootY - width * (0.6 + 0.4 * k);
      double a = side * rng.Range(1.9, 2.5) - side * k * 0.35;
      double w = width * (0.55 - 0.15 * k);
      for (int i = 0; i < 4; ++i) {
        const double len = width * 0.55;
        const double nx = rx + std::sin(a) * len;
        const double ny = ry - std::cos(a) * len;
        segs.push_back({rx, ry, nx, ny, w});
        rx = nx;
        ry = ny;
        w *= 0.72;
        a += side * 0.18;
      }
    }
  }
  return segs;
}

void BigTree(AssetWriter& out) {
  Canvas c("data\\BigTree.png");
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(0xb16);
  const double cx = W * 0.5;
  const double rootY = H * 7.0 / 8.0;
  std::vector<Seg> segs = Trunk(rng, cx, H, rootY, H * 0.45, 40);
  // Main limbs from the upper trunk.
  const Seg top = segs[8];
  std::vector<Seg> crown;
  Grow(crown, rng, top.x1, top.y1, -0.35, H * 0.2, 18, 2);
  Grow(crown, rng, segs[6].x1, segs[6].y1, -1.2, H * 0.24, 19, 2);
  Grow(crown, rng, segs[4].x1, segs[4].y1, 1.25, H * 0.22, 18, 2);
  Grow(crown, rng, segs[7].x1, segs[7].y1, 0.7, H * 0.2, 15, 2);
  Grow(crown, rng, segs[5].x1, segs[5].y1, -0.6, H * 0.16, 12, 1);
  FitInside(crown, cx, segs[5].y1, W, 8);
  segs.insert(segs.end(), crown.begin(), crown.end());
  DrawLimbs(cr, segs, kBark, OutlineFor(W, H));
  // Bark furrows and a knot hole on the trunk.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 6; ++i) {
    const Seg& s = segs[2 + rng.Int(5)];
    const double off = rng.Range(-0.25, 0.25) * s.w;
    cairo_new_path(cr);
    cairo_move_to(cr, s.x0 + off, s.y0 - 4);
    cairo_line_to(cr, s.x1 + off, s.y1 + 4);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, Darker(kBark, 0.45));
    cairo_stroke(cr);
  }
  const Seg& k = segs[4];
  cairo_save(cr);
  cairo_translate(cr, (k.x0 + k.x1) / 2 + 3, (k.y0 + k.y1) / 2);
  cairo_scale(cr, 6, 10);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  SetColor(cr, Darker(kBark, 0.8));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Lighter(kBark, 0.2));
  cairo_stroke(cr);
  c.Save(out);
}

// A crown of leaf clumps as one lit, outlined mass, with clump edges inside it.
void LeafMass(cairo_t* cr, const std::vector<double>& circles, const Rgb& leaf, double band, double outline) {
  auto path = [&](cairo_t* k) {
    for (std::size_t i = 0; i + 2 < circles.size(); i += 3) {
      cairo_new_sub_path(k);
      cairo_arc(k, circles[i], circles[i + 1], circles[i + 2], 0, 2 * kPi);
    }
  };
  LitShape(cr, path, leaf, band, outline);
  // Lower-right rims of the inner clumps, so the crown reads as bunches of leaves.
  cairo_save(cr);
  cairo_new_path(cr);
  path(cr);
  cairo_clip(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (std::size_t i = 0; i + 2 < circles.size(); i += 3) {
    cairo_new_path(cr);
    cairo_arc(cr, circles[i], circles[i + 1], circles[i + 2] * 0.9, 0.12 * kPi, 0.5 * kPi);
    cairo_set_line_width(cr, outline * 0.5);
    SetColor(cr, Darker(leaf, 0.3));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

std::vector<double> Clumps(Rng& rng, double cx, double cy, double rx, double ry, int n, double rLo, double rHi) {
  std::vector<double> c;
  for (int i = 0; i < n; ++i) {
    const double a = rng.Range(0, 2 * kPi);
    const double d = std::sqrt(rng.Uniform());
    const double r = rng.Range(rLo, rHi);
    c.insert(c.end(), {cx + std::cos(a) * d * (rx - r), cy + std::sin(a) * d * (ry - r), r});
  }
  // Bigger clumps drawn first read as behind; sort top to bottom for the rims.
  return c;
}

void SmallTree(AssetWriter& out) {
  Canvas c("data\\SmallTree.png");
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(0x5a11);
  const double cx = W * 0.5;
  const double rootY = H * 5.0 / 6.0;
  std::vector<Seg> segs = Trunk(rng, cx, H, rootY, H * 0.38, 26);
  std::vector<Seg> limbs;
  Grow(limbs, rng, segs[8].x1, segs[8].y1, -0.5, H * 0.16, 10, 1);
  Grow(limbs, rng, segs[8].x1, segs[8].y1, 0.55, H * 0.16, 10, 1);
  segs.insert(segs.end(), limbs.begin(), limbs.end());
  DrawLimbs(cr, segs, kBark, OutlineFor(W, H));
  const std::vector<double> crown = Clumps(rng, cx, H * 0.3, W * 0.48, H * 0.27, 16, 34, 58);
  LeafMass(cr, crown, kLeaf, 9, OutlineFor(W, H));
  c.Save(out);
}

void Bush(AssetWriter& out) {
  Canvas c("data\\Bush.png");
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(0xb054);
  std::vector<double> clumps;
  // A low mound: clumps along the base, fewer and smaller towards the top.
  for (int i = 0; i < 7; ++i) {
    const double x = W * (0.16 + 0.68 * i / 6.0) + rng.Range(-8, 8);
    const double r = rng.Range(42, 56) * (1.0 - std::fabs(i - 3) * 0.07);
    clumps.insert(clumps.end(), {x, H - r * 0.75, r});
  }
  clumps.insert(clumps.end(), {W * 0.5, H * 0.55, 70});
  for (int i = 0; i < 5; ++i) {
    const double x = W * (0.26 + 0.48 * i / 4.0) + rng.Range(-8, 8);
    const double r = rng.Range(36, 48);
    clumps.insert(clumps.end(), {x, H - 62 - r * 0.8 - (2 - std::fabs(i - 2)) * 18, r});
  }
  LeafMass(cr, clumps, Mix(kLeaf, Hex("#3f5a2a"), 0.35), 8, OutlineFor(W, H));
  // A few dark red berries.
  for (int i = 0; i < 9; ++i) {
    const double x = rng.Range(W * 0.2, W * 0.8), y = rng.Range(H * 0.35, H * 0.85);
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 4.5, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.55, 0.08, 0.12);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgb(cr, 0.15, 0.02, 0.04);
    cairo_stroke(cr);
    cairo_arc(cr, x - 1.5, y - 1.5, 1.4, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 0.95, 0.6, 0.6);
    cairo_fill(cr);
  }
  c.Save(out);
}

void House(AssetWriter& out) {
  Canvas c("data\\house.png");
  cairo_t* cr = c.cr();
  const double W = c.w();
  const double o = 2.2;
  const double base = 77;
  const Rgb wall = Hex("#8a7458"), timber = Hex("#3b2a1e"), roof = Hex("#4a3038"), stone = Hex("#6a645e");
  // Chimney behind the roof.
  LitShape(cr, [&](cairo_t* k) { cairo_rectangle(k, 50, 14, 8, 20); }, stone, 2, o);
  // Walls.
  LitShape(cr, [&](cairo_t* k) { cairo_rectangle(k, 14, 42, 52, base - 42); }, wall, 3, o);
  // Timber frame.
  cairo_set_line_width(cr, 2.6);
  SetColor(cr, timber);
  cairo_move_to(cr, 14, 50);
  cairo_line_to(cr, 66, 50);
  cairo_move_to(cr, 40, 42);
  cairo_line_to(cr, 40, base);
  cairo_move_to(cr, 14, 42);
  cairo_line_to(cr, 26, 50);
  cairo_move_to(cr, 66, 42);
  cairo_line_to(cr, 54, 50);
  cairo_stroke(cr);
  // Steep roof with an overhang.
  LitShape(
      cr,
      [&](cairo_t* k) {
        cairo_move_to(k, 6, 46);
        cairo_line_to(k, W * 0.5, 8);
        cairo_line_to(k, 74, 46);
        cairo_close_path(k);
      },
      roof, 3, o);
  // Warm light in the windows, with a soft spill around them.
  for (double wx : {20.0, 48.0}) {
    cairo_pattern_t* g = cairo_pattern_create_radial(wx + 6, 61, 2, wx + 6, 61, 14);
    cairo_pattern_add_color_stop_rgba(g, 0, 1.0, 0.8, 0.35, 0.5);
    cairo_pattern_add_color_stop_rgba(g, 1, 1.0, 0.8, 0.35, 0.0);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, wx - 8, 47, 28, 28);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    LitShape(
        cr, [&](cairo_t* k) { cairo_rectangle(k, wx, 55, 12, 12); }, Hex("#ffc85a"), Hex("#fff0b0"),
        Hex("#e09a30"), 2, o, timber);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, timber);
    cairo_move_to(cr, wx + 6, 55);
    cairo_line_to(cr, wx + 6, 67);
    cairo_move_to(cr, wx, 61);
    cairo_line_to(cr, wx + 12, 61);
    cairo_stroke(cr);
  }
  c.Save(out);
}

}  // namespace

void WriteVegetation(AssetWriter& out) {
  BigTree(out);
  SmallTree(out);
  Bush(out);
  House(out);
}

}  // namespace scenery
