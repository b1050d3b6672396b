// The three scrolling planes, the grass strip and the lava. Every plane is laid
// side by side with copies of itself, so anything that crosses its left or
// right edge is drawn a second time one width away and the content repeats.
#include <cmath>

#include "tools/scenery/paint.h"
#include "tools/scenery/scenery.h"

namespace scenery {
namespace {

const Rgb kSkyTop = Hex("#1d1b3a");
const Rgb kHorizon = Hex("#6b2f4a");
const Rgb kSlate = Hex("#3a3f5c");
const Rgb kMoss = Hex("#2f4a35");
const Rgb kEarth = Hex("#4a3324");
const Rgb kGrass = Hex("#3f6b2a");

constexpr double kPi = 3.14159265358979323846;

// Runs draw(x) at x and at its copies one width left and right.
template <typename F>
void Wrapped(double width, double x, F draw) {
  for (double off : {-width, 0.0, width}) draw(x + off);
}

// ---------------------------------------------------------------- far plane

struct Peak {
  double x, top, half;
};

// One mountain: a jagged triangle whose left face catches the light.
void Mountain(cairo_t* cr, const Peak& p, double base, const Rgb& body, const Rgb& lit, const Rgb& snow, Rng& rng) {
  std::vector<double> left, right;
  const int steps = 5;
  for (int i = 1; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    left.push_back(p.x - p.half * t + rng.Range(-0.06, 0.06) * p.half);
    left.push_back(p.top + (base - p.top) * t + rng.Range(-0.05, 0.03) * (base - p.top));
    right.push_back(p.x + p.half * t + rng.Range(-0.06, 0.06) * p.half);
    right.push_back(p.top + (base - p.top) * t + rng.Range(-0.05, 0.03) * (base - p.top));
  }
  // Body.
  cairo_new_path(cr);
  cairo_move_to(cr, p.x - p.half * 1.05, base);
  for (int i = static_cast<int>(left.size()) - 2; i >= 0; i -= 2) cairo_line_to(cr, left[i], left[i + 1]);
  cairo_line_to(cr, p.x, p.top);
  for (std::size_t i = 0; i < right.size(); i += 2) cairo_line_to(cr, right[i], right[i + 1]);
  cairo_line_to(cr, p.x + p.half * 1.05, base);
  cairo_close_path(cr);
  SetColor(cr, body);
  cairo_fill(cr);
  // Lit face: from the summit down the left edge, back up a crease.
  const double creaseBase = p.x + p.half * rng.Range(-0.25, 0.05);
  cairo_new_path(cr);
  cairo_move_to(cr, p.x, p.top);
  for (std::size_t i = 0; i < left.size(); i += 2) cairo_line_to(cr, left[i], left[i + 1]);
  cairo_line_to(cr, p.x - p.half * 1.05, base);
  cairo_line_to(cr, creaseBase, base);
  for (int i = steps - 1; i >= 1; --i) {
    const double t = static_cast<double>(i) / steps;
    cairo_line_to(cr, p.x + (creaseBase - p.x) * t, p.top + (base - p.top) * t);
  }
  cairo_close_path(cr);
  SetColor(cr, lit);
  cairo_fill(cr);
  // A thin cap of old snow on the tall ones.
  if (snow.r > 0) {
    const double depth = (base - p.top) * 0.16;
    const double w = p.half * 0.16;
    cairo_new_path(cr);
    cairo_move_to(cr, p.x, p.top);
    cairo_line_to(cr, p.x - w, p.top + depth);
    cairo_line_to(cr, p.x - w * 0.4, p.top + depth * 0.75);
    cairo_line_to(cr, p.x, p.top + depth * 1.05);
    cairo_line_to(cr, p.x + w * 0.5, p.top + depth * 0.7);
    cairo_line_to(cr, p.x + w, p.top + depth);
    cairo_close_path(cr);
    SetColor(cr, snow);
    cairo_fill(cr);
  }
}

void FarPlane(AssetWriter& out) {
  Canvas c("data\\ThirdPlane.png");
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(0x7417d);

  // Sky: indigo at the top to dusky violet-red at the horizon.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, H);
  cairo_pattern_add_color_stop_rgb(sky, 0.0, kSkyTop.r, kSkyTop.g, kSkyTop.b);
  const Rgb mid = Mix(kSkyTop, kHorizon, 0.45);
  cairo_pattern_add_color_stop_rgb(sky, 0.45, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(sky, 0.76, kHorizon.r, kHorizon.g, kHorizon.b);
  const Rgb low = Mix(kHorizon, Hex("#8a3a48"), 0.5);
  cairo_pattern_add_color_stop_rgb(sky, 1.0, low.r, low.g, low.b);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);

  // Sparse stars, fading towards the horizon.
  for (int i = 0; i < 70; ++i) {
    const double x = rng.Range(0, W);
    const double y = rng.Range(15, 560);
    const double r = rng.Range(0.9, 2.2);
    const double a = (1.0 - y / 620.0) * rng.Range(0.45, 0.95);
    Wrapped(W, x, [&](double sx) {
      cairo_new_path(cr);
      cairo_arc(cr, sx, y, r, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 0.92, 0.9, 1.0, a);
      cairo_fill(cr);
      if (r > 1.9) {
        cairo_set_line_width(cr, 0.8);
        cairo_move_to(cr, sx - r * 3, y);
        cairo_line_to(cr, sx + r * 3, y);
        cairo_move_to(cr, sx, y - r * 3);
        cairo_line_to(cr, sx, y + r * 3);
        cairo_set_source_rgba(cr, 0.92, 0.9, 1.0, a * 0.5);
        cairo_stroke(cr);
      }
    });
  }

  // The moon, pale, with a faint halo.
  const double mx = 960, my = 250, mr = 58;
  cairo_pattern_t* halo = cairo_pattern_create_radial(mx, my, mr * 0.8, mx, my, mr * 4);
  cairo_pattern_add_color_stop_rgba(halo, 0, 0.95, 0.85, 0.8, 0.22);
  cairo_pattern_add_color_stop_rgba(halo, 1, 0.95, 0.85, 0.8, 0.0);
  cairo_set_source(cr, halo);
  cairo_arc(cr, mx, my, mr * 4, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(halo);
  cairo_arc(cr, mx, my, mr, 0, 2 * kPi);
  cairo_set_source_rgb(cr, 0.93, 0.88, 0.8);
  cairo_fill(cr);
  // The dark side, lower right, away from the light.
  cairo_save(cr);
  cairo_arc(cr, mx, my, mr, 0, 2 * kPi);
  cairo_clip(cr);
  cairo_arc(cr, mx + mr * 0.55, my + mr * 0.2, mr * 0.95, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0.55, 0.45, 0.55, 0.45);
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {
    cairo_arc(cr, mx + rng.Range(-0.6, 0.3) * mr, my + rng.Range(-0.5, 0.5) * mr, rng.Range(0.08, 0.2) * mr, 0,
              2 * kPi);
    cairo_set_source_rgba(cr, 0.6, 0.52, 0.55, 0.35);
    cairo_fill(cr);
  }
  cairo_restore(cr);

  // Long thin clouds across the lower sky.
  for (int i = 0; i < 9; ++i) {
    const double x = rng.Range(0, W);
    const double y = rng.Range(380, 720);
    const double len = rng.Range(160, 420);
    const double th = rng.Range(6, 16);
    const double a = rng.Range(0.18, 0.32);
    const double lean = rng.Range(-0.3, 0.3);
    Wrapped(W, x, [&](double sx) {
      // Layered puffs: a wide faint one and denser ones inside it read as a
      // soft-edged streak of cloud.
      const Rgb cl = Mix(kHorizon, Hex("#b05a6a"), 0.4);
      const double layers[3][4] = {{1.0, 1.0, 0.0, 0.45}, {0.7, 0.7, lean, 0.6}, {0.45, 0.5, -lean, 0.7}};
      for (const auto& l : layers) {
        cairo_save(cr);
        cairo_translate(cr, sx + l[2] * len, y - (1 - l[1]) * th * 0.6);
        cairo_scale(cr, len * l[0], th * l[1]);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetColor(cr, cl, a * l[3]);
        cairo_fill(cr);
      }
    });
  }

  // Two ranges of mountains: the far one paler, the near one cold slate.
  const Rgb farBody = Mix(kSlate, kHorizon, 0.42);
  const Rgb nearBody = kSlate;
  struct Range {
    Rgb body;
    double topLo, topHi;
    int count;
    double halfLo, halfHi;
    std::uint64_t seed;
  };
  const Range ranges[] = {{farBody, 520, 700, 9, 260, 420, 11}, {nearBody, 620, 820, 11, 200, 360, 23}};
  for (const Range& r : ranges) {
    Rng mr2(r.seed);
    std::vector<Peak> peaks;
    for (int i = 0; i < r.count; ++i) {
      const double x = (i + mr2.Range(0.1, 0.9)) * W / r.count;
      peaks.push_back({x, mr2.Range(r.topLo, r.topHi), mr2.Range(r.halfLo, r.halfHi)});
    }
    const Rgb lit = Mix(r.body, Hex("#8d8fb0"), 0.22);
    const Rgb snow = Mix(r.body, Hex("#c8c6dc"), 0.38);
    for (const Peak& p : peaks) {
      const std::uint64_t peakSeed = mr2.Next();
      Wrapped(W, p.x, [&](double sx) {
        Rng local(peakSeed);  // identical jags on every copy
        Mountain(cr, {sx, p.top, p.half}, H, r.body, lit, p.top < r.topLo + 70 ? snow : Rgb{}, local);
      });
    }
  }

  // Mist rising from the valley: the mountains fade into the dusk near the hills.
  cairo_pattern_t* mist = cairo_pattern_create_linear(0, 760, 0, H);
  cairo_pattern_add_color_stop_rgba(mist, 0, kHorizon.r, kHorizon.g, kHorizon.b, 0.0);
  cairo_pattern_add_color_stop_rgba(mist, 1, kHorizon.r, kHorizon.g, kHorizon.b, 0.7);
  cairo_set_source(cr, mist);
  cairo_rectangle(cr, 0, 760, W, H - 760);
  cairo_fill(cr);
  cairo_pattern_destroy(mist);

  c.Save(out);
}

// ------------------------------------------------------------- middle plane

// The houses of the level stand on the middle plane at four slots per piece: a
// slot at level pixel 200, 600, 1000, 1400 of a segment and world height -10,
// -9.2, -6.4, -8 puts the bottom edge of the 1.6-unit house picture at these
// columns and rows. The cottage is drawn a few pixels above its bottom edge, so
// the near hills' crest runs just under that.
const double kHouseX[4] = {400, 1200, 2000, 2800};
const double kHouseBase[4] = {265, 225, 85, 165};

PeriodicProfile NearHills() {
  std::vector<double> xs, ys;
  const double between[4][2] = {{800, 205}, {1600, 150}, {2400, 105}, {3150, 232}};
  for (int i = 0; i < 4; ++i) {
    // A short flat shoulder under each house.
    xs.insert(xs.end(), {kHouseX[i] - 55, kHouseX[i], kHouseX[i] + 55});
    ys.insert(ys.end(), {kHouseBase[i] - 2, kHouseBase[i] - 4, kHouseBase[i] - 2});
    xs.push_back(between[i][0]);
    ys.push_back(between[i][1]);
  }
  return PeriodicProfile(3200, xs, ys);
}

PeriodicProfile BackHills() {
  return PeriodicProfile(3200, {0, 330, 700, 1050, 1400, 1750, 2150, 2500, 2870},
                         {110, 62, 120, 48, 95, 40, 70, 30, 95});
}

void HillFill(cairo_t* cr, const PeriodicProfile& p, double W, double bottom) {
  cairo_new_path(cr);
  cairo_move_to(cr, -4, bottom);
  for (double x = -4; x <= W + 4; x += 4) cairo_line_to(cr, x, p.At(x));
  cairo_line_to(cr, W + 4, bottom);
  cairo_close_path(cr);
}

void HillRidge(cairo_t* cr, const PeriodicProfile& p, double W, double dy) {
  cairo_new_path(cr);
  cairo_move_to(cr, -4, p.At(-4) + dy);
  for (double x = -4; x <= W + 4; x += 4) cairo_line_to(cr, x, p.At(x) + dy);
}

// A roofed cottage silhouette with one warm window, standing at (x, ground).
void CottageSilhouette(cairo_t* cr, double x, double ground, double s, const Rgb& col, bool lit) {
  cairo_new_path(cr);
  cairo_move_to(cr, x - 13 * s, ground + 4);
  cairo_line_to(cr, x - 13 * s, ground - 12 * s);
  cairo_line_to(cr, x - 17 * s, ground - 12 * s);
  cairo_line_to(cr, x - 2 * s, ground - 27 * s);
  cairo_line_to(cr, x + 17 * s, ground - 12 * s);
  cairo_line_to(cr, x + 13 * s, ground - 12 * s);
  cairo_line_to(cr, x + 13 * s, ground + 4);
  cairo_close_path(cr);
  cairo_rectangle(cr, x + 6 * s, ground - 27 * s, 4 * s, 10 * s);  // chimney
  SetColor(cr, col);
  cairo_fill(cr);
  if (lit) {
    cairo_rectangle(cr, x - 7 * s, ground - 9 * s, 5 * s, 5 * s);
    cairo_set_source_rgba(cr, 1.0, 0.78, 0.35, 0.9);
    cairo_fill(cr);
  }
}

void PineSilhouette(cairo_t* cr, double x, double ground, double h, const Rgb& col) {
  cairo_new_path(cr);
  const double w = h * 0.32;
  cairo_move_to(cr, x, ground - h);
  for (int tier = 0; tier < 3; ++tier) {
    const double y = ground - h + h * (tier + 1) * 0.28;
    cairo_line_to(cr, x + w * (0.5 + tier * 0.25), y);
    cairo_line_to(cr, x + w * (0.2 + tier * 0.12), y - h * 0.04);
  }
  cairo_line_to(cr, x + w * 0.12, ground + 4);
  cairo_line_to(cr, x - w * 0.12, ground + 4);
  for (int tier = 2; tier >= 0; --tier) {
    const double y = ground - h + h * (tier + 1) * 0.28;
    cairo_line_to(cr, x - w * (0.2 + tier * 0.12), y - h * 0.04);
    cairo_line_to(cr, x - w * (0.5 + tier * 0.25), y);
  }
  cairo_close_path(cr);
  SetColor(cr, col);
  cairo_fill(cr);
}

void MiddlePlane(AssetWriter& out) {
  Canvas c("data\\SecondPlane.png");
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(0x5ec0d);
  const PeriodicProfile back = BackHills();
  const PeriodicProfile near = NearHills();
  const Rgb backCol = Mix(kMoss, kSlate, 0.55);
  const Rgb backDark = Darker(backCol, 0.3);
  const Rgb nearDark = Darker(kMoss, 0.35);

  // Back row of hills with a few roofs and pines on the skyline.
  HillFill(cr, back, W, H);
  SetColor(cr, backCol);
  cairo_fill(cr);
  HillRidge(cr, back, W, 2.5);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Mix(backCol, Hex("#9a7d9a"), 0.25));
  cairo_stroke(cr);
  for (int i = 0; i < 16; ++i) {
    const double x = rng.Range(0, W);
    const int kind = rng.Int(3);
    const double s = rng.Range(0.7, 1.0);
    const bool lit = rng.Int(2) == 0;
    const double h = rng.Range(26, 46);
    Wrapped(W, x, [&](double sx) {
      const double g = back.At(sx) + 3;
      if (kind == 0) {
        CottageSilhouette(cr, sx, g, s, backDark, lit);
      } else {
        PineSilhouette(cr, sx, g, h, backDark);
      }
    });
  }

  // Near hills: the houses of the level stand on these.
  HillFill(cr, near, W, H);
  SetColor(cr, kMoss);
  cairo_fill(cr);
  // Shade in the hollows: lower slopes darken towards the valley floor.
  cairo_pattern_t* hollow = cairo_pattern_create_linear(0, 80, 0, 290);
  cairo_pattern_add_color_stop_rgba(hollow, 0, 0, 0, 0, 0.0);
  cairo_pattern_add_color_stop_rgba(hollow, 1, 0.03, 0.05, 0.04, 0.45);
  HillFill(cr, near, W, H);
  cairo_set_source(cr, hollow);
  cairo_fill(cr);
  cairo_pattern_destroy(hollow);
  // Copses and pines on the near hills, kept clear of the house slots.
  for (int i = 0; i < 22; ++i) {
    double x = rng.Range(0, W);
    bool clear = true;
    for (double hx : kHouseX) {
      double d = std::fabs(x - hx);
      d = std::min(d, W - d);
      if (d < 120) clear = false;
    }
    const double h = rng.Range(30, 60);
    const bool round = rng.Int(3) == 0;
    if (!clear) continue;
    Wrapped(W, x, [&](double sx) {
      const double g = near.At(sx) + 4;
      if (round) {
        cairo_new_path(cr);
        cairo_arc(cr, sx, g - h * 0.55, h * 0.32, 0, 2 * kPi);
        cairo_arc(cr, sx - h * 0.22, g - h * 0.38, h * 0.24, 0, 2 * kPi);
        cairo_arc(cr, sx + h * 0.22, g - h * 0.36, h * 0.25, 0, 2 * kPi);
        cairo_rectangle(cr, sx - 2, g - h * 0.3, 4, h * 0.3 + 4);
        SetColor(cr, nearDark);
        cairo_fill(cr);
      } else {
        PineSilhouette(cr, sx, g, h, nearDark);
      }
    });
  }
  // A lit rim along the crest, then a dark outline above it.
  HillRidge(cr, near, W, 3);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Lighter(kMoss, 0.22));
  cairo_stroke(cr);
  HillRidge(cr, near, W, 0);
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, OutlineOf(kMoss));
  cairo_stroke(cr);

  // Below the ground line: only seen through the lava pits, as the pit's dark,
  // warm inside.
  cairo_pattern_t* pit = cairo_pattern_create_linear(0, 276, 0, H);
  const Rgb pitTop = Darker(kMoss, 0.5);
  cairo_pattern_add_color_stop_rgb(pit, 0, pitTop.r, pitTop.g, pitTop.b);
  cairo_pattern_add_color_stop_rgb(pit, 0.3, 0.16, 0.08, 0.05);
  cairo_pattern_add_color_stop_rgb(pit, 1, 0.3, 0.1, 0.03);
  cairo_set_source(cr, pit);
  cairo_rectangle(cr, 0, 286, W, H - 286);
  cairo_fill(cr);
  cairo_pattern_destroy(pit);

  c.Save(out);
}

// ------------------------------------------------------------- ground strip

void GroundStrip(AssetWriter& out) {
  Canvas c("data\\FirstPlane.png");
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(0x9a0d);

  // Earth: a lighter topsoil, the plain colour, a darker underside.
  cairo_pattern_t* soil = cairo_pattern_create_linear(0, 0, 0, H);
  const Rgb top = Lighter(kEarth, 0.12);
  const Rgb under = Darker(kEarth, 0.5);
  cairo_pattern_add_color_stop_rgb(soil, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(soil, 0.3, kEarth.r, kEarth.g, kEarth.b);
  cairo_pattern_add_color_stop_rgb(soil, 1, under.r, under.g, under.b);
  cairo_set_source(cr, soil);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_fill(cr);
  cairo_pattern_destroy(soil);

  // Layers in the soil: wavy darker bands that repeat exactly across the width.
  for (int i = 0; i < 3; ++i) {
    const double y0 = 30 + i * 16;
    const int cycles = 5 + i * 3;
    const double phase = rng.Range(0, 2 * kPi);
    cairo_new_path(cr);
    for (double x = 0; x <= W; x += 8) {
      const double y = y0 + 3 * std::sin(2 * kPi * cycles * x / W + phase) +
                       1.5 * std::sin(2 * kPi * (cycles * 3 + 1) * x / W);
      if (x == 0) {
        cairo_move_to(cr, x, y);
      } else {
        cairo_line_to(cr, x, y);
      }
    }
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, Darker(kEarth, 0.35), 0.45);
    cairo_stroke(cr);
  }

  // Roots reaching down from the grass.
  for (int i = 0; i < 40; ++i) {
    const double x = rng.Range(0, W);
    const double len = rng.Range(10, 30);
    const double bend = rng.Range(-10, 10);
    Wrapped(W, x, [&](double sx) {
      cairo_new_path(cr);
      cairo_move_to(cr, sx, 0);
      cairo_curve_to(cr, sx + bend, len * 0.4, sx - bend, len * 0.7, sx + bend * 0.5, len);
      cairo_set_line_width(cr, 1.6);
      SetColor(cr, Darker(kEarth, 0.55), 0.8);
      cairo_stroke(cr);
    });
  }

  // Stones in the soil.
  const Rgb stoneCols[] = {Hex("#6e6258"), Hex("#5c5450"), Hex("#7a6a58"), Hex("#585c62")};
  for (int i = 0; i < 110; ++i) {
    const double x = rng.Range(0, W);
    const double y = rng.Range(10, 74);
    const double rx = rng.Range(3, 11) * (y > 50 ? 0.8 : 1.0);
    const double ry = rx * rng.Range(0.55, 0.85);
    const double rot = rng.Range(-0.4, 0.4);
    const Rgb col = Darker(stoneCols[rng.Int(4)], y / 200.0);
    if (x > kGapLeft - 14 && x < kGapRight + 14) continue;
    Wrapped(W, x, [&](double sx) {
      LitShape(
          cr,
          [&](cairo_t* k) {
            cairo_save(k);
            cairo_translate(k, sx, y);
            cairo_rotate(k, rot);
            cairo_scale(k, rx, ry);
            cairo_arc(k, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(k);
          },
          col, std::max(1.0, rx * 0.25), 1.6);
    });
  }

  // The walls of the lava pit: dark rock lit orange by the glow below.
  for (int side = 0; side < 2; ++side) {
    const double edge = side == 0 ? kGapLeft : kGapRight;
    const double dir = side == 0 ? -1 : 1;
    cairo_pattern_t* glow = cairo_pattern_create_linear(edge, 0, edge + dir * 46, 0);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.42, 0.05, 0.75);
    cairo_pattern_add_color_stop_rgba(glow, 0.35, 0.85, 0.25, 0.05, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0.6, 0.2, 0.05, 0.0);
    cairo_set_source(cr, glow);
    cairo_rectangle(cr, std::min(edge, edge + dir * 46), 0, 46, H);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // A crumbling rim.
    cairo_new_path(cr);
    cairo_move_to(cr, edge, 0);
    for (double y = 6; y <= H; y += 6) cairo_line_to(cr, edge + dir * rng.Range(1.5, 5), y);
    cairo_line_to(cr, edge, H);
    cairo_close_path(cr);
    SetColor(cr, Hex("#24140c"));
    cairo_fill(cr);
  }
  ClearRect(cr, kGapLeft, 0, kGapRight - kGapLeft, H);
  c.Save(out);
}

// -------------------------------------------------------------------- grass

void GrassStrip(AssetWriter& out) {
  Canvas c("data\\Grass.png");
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(0x96a55);
  const Rgb turf = Darker(kGrass, 0.25);

  // Turf over the top of the ground, its lower edge ragged with hanging roots.
  cairo_new_path(cr);
  cairo_move_to(cr, -8, 20);
  for (double x = -8; x <= W + 8; x += 8) cairo_line_to(cr, x, 20 - 1.2 * std::sin(2 * kPi * 40 * x / W));
  for (double x = W + 8; x >= -8; x -= 8) {
    cairo_line_to(cr, x, 33 + 2.5 * std::sin(2 * kPi * 97 * x / W) + 1.5 * std::sin(2 * kPi * 211 * x / W));
  }
  cairo_close_path(cr);
  SetColor(cr, turf);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1.6);
  SetColor(cr, OutlineOf(kGrass));
  cairo_stroke(cr);
  // Lit top of the turf.
  cairo_new_path(cr);
  for (double x = -8; x <= W + 8; x += 8) cairo_line_to(cr, x, 22 - 1.2 * std::sin(2 * kPi * 40 * x / W));
  cairo_set_line_width(cr, 3);
  SetColor(cr, kGrass);
  cairo_stroke(cr);

  // Blades in tufts with bare stretches between them, so feet still show.
  struct Blade {
    double x, base, h, lean, w;
    Rgb col;
  };
  std::vector<Blade> blades;
  double x = 0;
  while (x < W) {
    const int n = 5 + rng.Int(9);
    const double spread = rng.Range(14, 34);
    const double tall = rng.Range(0.5, 1.0);
    for (int i = 0; i < n; ++i) {
      const double bx = x + rng.Range(0, spread);
      const double h = rng.Range(6, 19) * tall;
      const double shade = rng.Range(0, 1);
      const Rgb col = shade < 0.3 ? Darker(kGrass, 0.2) : shade < 0.8 ? kGrass : Lighter(kGrass, 0.2);
      blades.push_back({bx, rng.Range(21, 25), h, rng.Range(-0.5, 0.5) * h, rng.Range(2.2, 3.4), col});
    }
    x += spread + rng.Range(6, 30);
  }
  auto bladePath = [](cairo_t* k, const Blade& b, double sx) {
    cairo_move_to(k, sx - b.w / 2, b.base);
    cairo_curve_to(k, sx - b.w / 2, b.base - b.h * 0.5, sx + b.lean * 0.5, b.base - b.h * 0.8, sx + b.lean,
                   b.base - b.h);
    cairo_curve_to(k, sx + b.lean * 0.5 + b.w * 0.3, b.base - b.h * 0.7, sx + b.w / 2, b.base - b.h * 0.4,
                   sx + b.w / 2, b.base);
    cairo_close_path(k);
  };
  // Outlines first for every blade, then the fills, so a tuft reads as one mass.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Blade& b : blades) {
      Wrapped(W, b.x, [&](double sx) {
        if (sx < -30 || sx > W + 30) return;
        cairo_new_path(cr);
        bladePath(cr, b, sx);
        if (pass == 0) {
          cairo_set_line_width(cr, 2.2);
          cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
          SetColor(cr, OutlineOf(kGrass));
          cairo_stroke(cr);
        } else {
          SetColor(cr, b.col);
          cairo_fill(cr);
        }
      });
    }
  }
  // A few pale dusk flowers.
  for (int i = 0; i < 26; ++i) {
    const double fx = rng.Range(0, W);
    const double fy = rng.Range(10, 18);
    const bool violet = rng.Int(2) == 0;
    Wrapped(W, fx, [&](double sx) {
      cairo_new_path(cr);
      cairo_move_to(cr, sx, 23);
      cairo_line_to(cr, sx, fy);
      cairo_set_line_width(cr, 1.2);
      SetColor(cr, Darker(kGrass, 0.3));
      cairo_stroke(cr);
      cairo_arc(cr, sx, fy, 2.4, 0, 2 * kPi);
      if (violet) {
        cairo_set_source_rgb(cr, 0.7, 0.55, 0.85);
      } else {
        cairo_set_source_rgb(cr, 0.9, 0.85, 0.6);
      }
      cairo_fill(cr);
    });
  }
  ClearRect(cr, kGapLeft, 0, kGapRight - kGapLeft, H);
  c.Save(out);
}

// --------------------------------------------------------------------- lava

void Lava(AssetWriter& out) {
  Canvas c("data\\lava.png");
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(0x1a7a);
  auto surface = [&](double x) { return 8 + 1.8 * std::sin(x * 0.09) + 1.2 * std::sin(x * 0.23 + 1.0); };

  // Glow rising off the lava into the dark pit.
  cairo_pattern_t* glow = cairo_pattern_create_linear(0, 0, 0, 10);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.35, 0.0, 0.15);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.45, 0.05, 0.7);
  cairo_set_source(cr, glow);
  cairo_rectangle(cr, 0, 0, W, 11);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);

  // The molten body: yellow at the surface to orange and deep red below.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, surface(0));
  for (double x = 0; x <= W; x += 4) cairo_line_to(cr, x, surface(x));
  cairo_line_to(cr, W, H);
  cairo_line_to(cr, 0, H);
  cairo_close_path(cr);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 6, 0, H);
  cairo_pattern_add_color_stop_rgb(body, 0, 1.0, 0.82, 0.23);
  cairo_pattern_add_color_stop_rgb(body, 0.35, 1.0, 0.55, 0.05);
  cairo_pattern_add_color_stop_rgb(body, 0.7, 1.0, 0.35, 0.0);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.72, 0.14, 0.0);
  cairo_set_source(cr, body);
  cairo_fill(cr);
  cairo_pattern_destroy(body);

  // Cooling crust plates drifting on it, ragged, with glowing seams around them.
  for (int i = 0; i < 10; ++i) {
    const double cx = rng.Range(0, W);
    const double cy = rng.Range(19, 36);
    const double rx = rng.Range(9, 18), ry = rng.Range(2.5, 4.5);
    std::vector<double> pts;
    for (int k = 0; k < 7; ++k) {
      const double a = 2 * kPi * k / 7;
      const double j = rng.Range(0.7, 1.0);
      pts.insert(pts.end(), {cx + std::cos(a) * rx * j, cy + std::sin(a) * ry * j});
    }
    cairo_new_path(cr);
    SmoothClosed(cr, pts);
    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgba(cr, 1.0, 0.9, 0.45, 0.9);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.1, 0.03);
    cairo_fill(cr);
    // The crust's upper-left edge catches the glow.
    cairo_new_path(cr);
    cairo_move_to(cr, pts[8], pts[9]);
    cairo_line_to(cr, pts[10], pts[11]);
    cairo_line_to(cr, pts[12], pts[13]);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgba(cr, 0.85, 0.35, 0.1, 0.9);
    cairo_stroke(cr);
  }
  // Bubbles breaking the surface.
  for (int i = 0; i < 7; ++i) {
    const double bx = rng.Range(8, W - 8);
    const double r = rng.Range(2.2, 4.5);
    const double by = surface(bx) + r * 0.3;
    cairo_arc(cr, bx, by, r, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 1.0, 0.7, 0.15);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_set_source_rgb(cr, 0.75, 0.2, 0.0);
    cairo_stroke(cr);
    cairo_arc(cr, bx - r * 0.35, by - r * 0.35, r * 0.35, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 1.0, 0.97, 0.75);
    cairo_fill(cr);
  }
  // The bright skin of the surface.
  cairo_new_path(cr);
  for (double x = 0; x <= W; x += 4) cairo_line_to(cr, x, surface(x) + 1);
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgb(cr, 1.0, 0.95, 0.6);
  cairo_stroke(cr);
  c.Save(out);
}

}  // namespace

double NearHillTop(double x) {
  static const PeriodicProfile near = NearHills();
  return near.At(x);
}

void WriteLandscape(AssetWriter& out) {
  FarPlane(out);
  MiddlePlane(out);
  GroundStrip(out);
  GrassStrip(out);
  Lava(out);
}

}  // namespace scenery
