// Things on the ground the hero meets: the stump, the two stones, the camp
// fire's logs and flame, and the rolling stone of the stone spell. Each stands
// with its base on the picture's bottom edge, which the game puts on the ground.
#include <cmath>
#include <cstdio>

#include "tools/scenery/paint.h"
#include "tools/scenery/scenery.h"

namespace scenery {
namespace {

constexpr double kPi = 3.14159265358979323846;

const Rgb kStoneGrey = Hex("#6c6864");
const Rgb kMossy = Hex("#4d6b3a");

// A lumpy closed outline: `n` points around (cx, cy) at radii jittered by the
// given amount, turned by `turn` radians, with the bottom pressed flat at
// `floor` (or left round when floor <= 0).
std::vector<double> Lump(Rng& rng, double cx, double cy, double rx, double ry, int n, double jitter, double turn,
                         double floor) {
  std::vector<double> pts;
  for (int i = 0; i < n; ++i) {
    const double a = turn + 2 * kPi * i / n;
    const double k = 1.0 - rng.Range(0, jitter);
    double x = cx + std::cos(a) * rx * k;
    double y = cy + std::sin(a) * ry * k;
    if (floor > 0 && y > floor) y = floor;
    pts.insert(pts.end(), {x, y});
  }
  return pts;
}

// Moss on the lit top of a stone: a soft-edged cap clipped to the stone.
void MossCap(cairo_t* cr, const PathFn& stone, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_new_path(cr);
  stone(cr);
  cairo_clip(cr);
  LitShape(
      cr,
      [&](cairo_t* k) {
        cairo_save(k);
        cairo_translate(k, cx, cy);
        cairo_scale(k, rx, ry);
        cairo_arc(k, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(k);
      },
      kMossy, ry * 0.25, 0);
  cairo_restore(cr);
}

void Crack(cairo_t* cr, const std::vector<double>& xy, double width, const Rgb& stone) {
  cairo_new_path(cr);
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) cairo_line_to(cr, xy[i], xy[i + 1]);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, OutlineOf(stone));
  cairo_stroke(cr);
}

void Stub(AssetWriter& out) {
  Canvas c("data\\stub.png");
  cairo_t* cr = c.cr();
  const double o = OutlineFor(c.w(), c.h());
  const Rgb bark = Hex("#5a4030"), wood = Hex("#b88c5a");
  // Trunk and roots as one piece; its top is the cut face where the hero stands.
  auto body = [&](cairo_t* k) {
    cairo_move_to(k, 50, 15);
    cairo_curve_to(k, 49, 40, 46, 56, 30, 66);
    cairo_curve_to(k, 22, 71, 12, 74, 8, 78);
    cairo_line_to(k, 150, 78);
    cairo_curve_to(k, 142, 73, 132, 70, 124, 64);
    cairo_curve_to(k, 114, 56, 110, 40, 110, 15);
    cairo_close_path(k);
  };
  LitShape(cr, body, bark, 5, o);
  // Root divisions and bark furrows.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColor(cr, OutlineOf(bark));
  cairo_set_line_width(cr, 2);
  for (double x : {62.0, 74.0, 88.0, 99.0}) {
    cairo_move_to(cr, x, 26);
    cairo_curve_to(cr, x - 1, 42, x + 1, 54, x + (x - 80) * 0.4, 70);
  }
  cairo_move_to(cr, 40, 70);
  cairo_curve_to(cr, 46, 66, 52, 62, 56, 56);
  cairo_move_to(cr, 122, 70);
  cairo_curve_to(cr, 114, 66, 108, 62, 104, 56);
  cairo_stroke(cr);
  // The cut face with its growth rings.
  auto face = [&](cairo_t* k) {
    cairo_save(k);
    cairo_translate(k, 80, 15);
    cairo_scale(k, 30, 9);
    cairo_arc(k, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(k);
  };
  LitShape(cr, face, wood, Lighter(wood, 0.3), Darker(wood, 0.25), 2.5, o, OutlineOf(bark));
  cairo_set_line_width(cr, 1.2);
  SetColor(cr, Darker(wood, 0.35));
  for (double r : {0.72, 0.45, 0.2}) {
    cairo_save(cr);
    cairo_translate(cr, 82, 15.5);
    cairo_scale(cr, 30 * r, 9 * r);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 82, 15);
  cairo_line_to(cr, 104, 12);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // A shelf fungus on the shaded side.
  LitShape(
      cr,
      [&](cairo_t* k) {
        cairo_move_to(k, 109, 36);
        cairo_curve_to(k, 118, 33, 124, 37, 122, 42);
        cairo_curve_to(k, 117, 43, 112, 43, 108, 42);
        cairo_close_path(k);
      },
      Hex("#c9b07a"), 1.5, 1.6);
  c.Save(out);
}

void SmallStone(AssetWriter& out) {
  Canvas c("data\\lstone.png");
  cairo_t* cr = c.cr();
  const double o = OutlineFor(c.w(), c.h());
  Rng rng(0x157);
  const std::vector<double> pts = Lump(rng, 40, 44, 35, 37, 10, 0.1, 0.2, 77);
  auto stone = [&](cairo_t* k) { SmoothClosed(k, pts); };
  LitShape(cr, stone, kStoneGrey, 5, o);
  MossCap(cr, stone, 30, 6, 24, 10);
  Crack(cr, {52, 30, 47, 42, 52, 52, 49, 60}, 1.8, kStoneGrey);
  c.Save(out);
}

void BigStone(AssetWriter& out) {
  Canvas c("data\\bstone.png");
  cairo_t* cr = c.cr();
  const double o = OutlineFor(c.w(), c.h());
  Rng rng(0xb57);
  const Rgb grey = Hex("#625e5c");
  const std::vector<double> pts = Lump(rng, 80, 86, 74, 80, 11, 0.09, 0.3, 156);
  auto stone = [&](cairo_t* k) { SmoothClosed(k, pts); };
  LitShape(cr, stone, grey, 9, o);
  // Facets: a lit plane on the upper left and a shaded one lower right.
  cairo_save(cr);
  cairo_new_path(cr);
  stone(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 30, 60);
  cairo_line_to(cr, 70, 34);
  cairo_line_to(cr, 92, 70);
  cairo_line_to(cr, 52, 96);
  cairo_close_path(cr);
  SetColor(cr, Lighter(grey, 0.12));
  cairo_fill(cr);
  cairo_move_to(cr, 100, 96);
  cairo_line_to(cr, 150, 90);
  cairo_line_to(cr, 160, 160);
  cairo_line_to(cr, 96, 160);
  cairo_close_path(cr);
  SetColor(cr, Darker(grey, 0.18));
  cairo_fill(cr);
  cairo_restore(cr);
  MossCap(cr, stone, 58, 14, 52, 20);
  Crack(cr, {92, 70, 100, 96, 94, 120, 102, 140}, 2.6, grey);
  Crack(cr, {30, 60, 52, 96, 46, 124}, 2.2, grey);
  // Lichen specks.
  for (int i = 0; i < 9; ++i) {
    cairo_arc(cr, rng.Range(40, 130), rng.Range(60, 140), rng.Range(1.5, 3.5), 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.72, 0.74, 0.5, 0.8);
    cairo_fill(cr);
  }
  c.Save(out);
}

void Logs(AssetWriter& out) {
  Canvas c("data\\drova.png");
  cairo_t* cr = c.cr();
  const double o = 1.6;
  Rng rng(0xd0a);
  const Rgb log = Hex("#5e3e24"), ring = Hex("#b08a5a"), ember = Hex("#ff7a1a");
  // Two crossed logs, charred in the middle where the flame sits.
  for (int i = 0; i < 2; ++i) {
    const double angle = i == 0 ? -0.28 : 0.28;
    cairo_save(cr);
    cairo_translate(cr, 42, 26);
    cairo_rotate(cr, angle);
    LitShape(cr, [&](cairo_t* k) { cairo_rectangle(k, -32, -6, 64, 12); }, log, 2.5, o);
    // Cut end with rings.
    const double endX = i == 0 ? -32 : 32;
    LitShape(
        cr,
        [&](cairo_t* k) {
          cairo_save(k);
          cairo_translate(k, endX, 0);
          cairo_scale(k, 3.5, 6);
          cairo_arc(k, 0, 0, 1, 0, 2 * kPi);
          cairo_restore(k);
        },
        ring, 1, o);
    // Char.
    cairo_rectangle(cr, -12, -6 + o / 2, 24, 12 - o);
    cairo_set_source_rgba(cr, 0.1, 0.06, 0.05, 0.85);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // Glowing embers in the char.
  for (int i = 0; i < 7; ++i) {
    cairo_arc(cr, rng.Range(32, 52), rng.Range(20, 32), rng.Range(1.2, 2.4), 0, 2 * kPi);
    SetColor(cr, i % 2 ? ember : Hex("#ffd23a"));
    cairo_fill(cr);
  }
  // A ring of hearth stones in front.
  for (int i = 0; i < 6; ++i) {
    const double x = 8 + i * 13 + rng.Range(-1, 1);
    const double r = rng.Range(5, 6.5);
    LitShape(
        cr,
        [&](cairo_t* k) {
          cairo_save(k);
          cairo_translate(k, x, 39 - r * 0.7);
          cairo_scale(k, r, r * 0.7);
          cairo_arc(k, 0, 0, 1, 0, 2 * kPi);
          cairo_restore(k);
        },
        kStoneGrey, 1.2, o);
  }
  c.Save(out);
}

// One flame layer: a tongue of fire rising from the base, its sides rippling
// with the phase so seven frames loop.
void FlameLayer(cairo_t* cr, double cx, double base, double halfW, double height, double phase, double sway,
                const Rgb& col, double alpha) {
  const int n = 24;
  std::vector<double> left, right;
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    // Narrow at the base, widest low down, tapering to the tip, rippling.
    const double taper = std::pow(1 - t, 0.7);
    const double ripple = 1 + 0.22 * std::sin(t * 9 - phase * 2);
    const double belly = 0.35 + 0.65 * std::sqrt(std::sin(kPi * std::min(1.0, t * 1.6 + 0.35)));
    const double w = halfW * taper * ripple * belly;
    const double mid = cx + sway * t * t * std::sin(phase + t * 2.5);
    const double y = base - height * t;
    left.insert(left.end(), {mid - w, y});
    right.insert(right.end(), {mid + w, y});
  }
  cairo_new_path(cr);
  cairo_move_to(cr, left[0], left[1]);
  for (std::size_t i = 2; i < left.size(); i += 2) cairo_line_to(cr, left[i], left[i + 1]);
  for (int i = static_cast<int>(right.size()) - 2; i >= 0; i -= 2) cairo_line_to(cr, right[i], right[i + 1]);
  cairo_arc(cr, cx, base, halfW, 0, kPi);
  cairo_close_path(cr);
  SetColor(cr, col, alpha);
  cairo_fill(cr);
}

void Flames(AssetWriter& out) {
  for (int f = 1; f <= 7; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "data\\fire%d.png", f);
    Canvas c(name);
    cairo_t* cr = c.cr();
    const double W = c.w(), H = c.h();
    const double phase = 2 * kPi * (f - 1) / 7.0;
    // The logs sit a little right of the flame picture's centre.
    const double cx = W * 0.5 + 5;
    const double base = H - 10;
    // Warm glow behind.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, base - 18, 4, cx, base - 18, 46);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.55, 0.1, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.4, 0.05, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    const double h = 66 + 8 * std::sin(phase) + 4 * std::sin(2 * phase + 1);
    // Dark red rim, then the layers from the outside in.
    FlameLayer(cr, cx, base, 25, h + 3, phase, 9, Hex("#7a1400"), 0.9);
    FlameLayer(cr, cx, base, 23, h, phase, 9, Hex("#ff5a00"), 1.0);
    FlameLayer(cr, cx, base, 17, h * 0.72, phase + 1.3, 7, Hex("#ff9a1a"), 1.0);
    FlameLayer(cr, cx, base, 11, h * 0.5, phase + 2.4, 5, Hex("#ffd23a"), 1.0);
    FlameLayer(cr, cx, base, 6, h * 0.28, phase + 3.1, 3, Hex("#fff4c0"), 1.0);
    // A loose lick of flame that breaks off and rises over the cycle.
    const double rise = std::fmod((f - 1) / 7.0 + 0.3, 1.0);
    const double ly = base - h * (0.75 + 0.3 * rise);
    const double lx = cx + 6 * std::sin(phase + 2);
    const double lr = 5 * (1 - rise) + 1.5;
    cairo_new_path(cr);
    cairo_move_to(cr, lx, ly - lr * 2.4);
    cairo_curve_to(cr, lx + lr, ly - lr, lx + lr, ly + lr, lx, ly + lr);
    cairo_curve_to(cr, lx - lr, ly + lr, lx - lr, ly - lr, lx, ly - lr * 2.4);
    SetColor(cr, Hex("#ff7a10"), 0.9 * (1 - rise * 0.6));
    cairo_fill(cr);
    // Sparks drifting up.
    for (int k = 0; k < 4; ++k) {
      const double t = std::fmod((f - 1) / 7.0 + k / 4.0, 1.0);
      const double sx = cx + (k % 2 ? 1 : -1) * (6 + 10 * t) + 4 * std::sin(phase + k);
      const double sy = base - 20 - t * (H - 30);
      cairo_arc(cr, sx, sy, 2.0 * (1 - t) + 0.6, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 1.0, 0.85, 0.4, 1 - t);
      cairo_fill(cr);
    }
    c.Save(out);
  }
}

// The spell's boulder, turned a third of a circle clockwise per frame, so
// frames 1, 2, 3, 1 roll it to the right. The light stays upper left.
void RollingStones(AssetWriter& out) {
  const Rgb grey = Hex("#7a726a");
  for (int f = 1; f <= 3; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "data\\stone%d.png", f);
    Canvas c(name);
    cairo_t* cr = c.cr();
    const double o = OutlineFor(c.w(), c.h());
    const double cx = 80, cy = 82, r = 74;
    const double turn = (f - 1) * 2 * kPi / 3;
    Rng rng(0x5701e);
    const std::vector<double> local = Lump(rng, 0, 0, r, r, 9, 0.07, 0, 0);
    auto stone = [&](cairo_t* k) {
      cairo_save(k);
      cairo_translate(k, cx, cy);
      cairo_rotate(k, turn);
      SmoothClosed(k, local);
      cairo_restore(k);
    };
    LitShape(cr, stone, grey, 9, o);
    // Markings that turn with the stone: cracks, a dark pit, moss.
    cairo_save(cr);
    cairo_new_path(cr);
    stone(cr);
    cairo_clip(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_save(cr);
    cairo_translate(cr, -20, -44);
    cairo_scale(cr, 30, 16);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColor(cr, kMossy);
    cairo_fill(cr);
    cairo_arc(cr, 30, 22, 11, 0, 2 * kPi);
    SetColor(cr, Darker(grey, 0.45));
    cairo_fill(cr);
    cairo_arc(cr, 27, 19, 6, 0, 2 * kPi);
    SetColor(cr, Darker(grey, 0.7));
    cairo_fill(cr);
    Crack(cr, {-60, 10, -30, 4, -10, 26, 6, 30}, 3, grey);
    Crack(cr, {-10, 26, -16, 54}, 2.5, grey);
    Crack(cr, {40, -40, 28, -12, 50, 0}, 2.5, grey);
    cairo_restore(cr);
    c.Save(out);
  }
}

}  // namespace

void WriteObstacles(AssetWriter& out) {
  Stub(out);
  SmallStone(out);
  BigStone(out);
  Logs(out);
  Flames(out);
  RollingStones(out);
}

}  // namespace scenery
