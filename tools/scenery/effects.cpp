// The lightning pictures and the two particle pictures.
#include <algorithm>
#include <cmath>

#include "tools/scenery/paint.h"
#include "tools/scenery/scenery.h"

namespace scenery {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A jagged path from a to b: each piece is split at a midpoint pushed sideways
// by a share of its length, down to pieces of `finest` pixels.
void Jag(std::vector<double>& pts, Rng& rng, double ax, double ay, double bx, double by, double rough,
         double finest) {
  const double len = std::hypot(bx - ax, by - ay);
  if (len < finest) {
    pts.insert(pts.end(), {bx, by});
    return;
  }
  const double nx = -(by - ay) / len, ny = (bx - ax) / len;
  const double off = rng.Range(-rough, rough) * len;
  const double mx = (ax + bx) / 2 + nx * off, my = (ay + by) / 2 + ny * off;
  Jag(pts, rng, ax, ay, mx, my, rough, finest);
  Jag(pts, rng, mx, my, bx, by, rough, finest);
}

void StrokeBolt(cairo_t* cr, const std::vector<double>& pts, double scale) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  struct Pass {
    double width, r, g, b, a;
  };
  // Wide faint glow, a bluer halo, the bright body, the white-hot core.
  const Pass passes[] = {{46, 0.45, 0.55, 1.0, 0.10},
                         {24, 0.55, 0.7, 1.0, 0.22},
                         {11, 0.75, 0.88, 1.0, 0.9},
                         {4.5, 1.0, 1.0, 1.0, 1.0}};
  for (const Pass& p : passes) {
    cairo_new_path(cr);
    cairo_move_to(cr, pts[0], pts[1]);
    for (std::size_t i = 2; i + 1 < pts.size(); i += 2) cairo_line_to(cr, pts[i], pts[i + 1]);
    cairo_set_line_width(cr, p.width * scale);
    cairo_set_source_rgba(cr, p.r, p.g, p.b, p.a);
    cairo_stroke(cr);
  }
}

// The bolt strikes from the top of the picture down to 88% of its height: the
// game centres the picture ten units above the struck monster, so that is the
// monster's middle.
void Lightning(AssetWriter& out, const char* name, std::uint64_t seed) {
  Canvas c(name);
  cairo_t* cr = c.cr();
  const double W = c.w(), H = c.h();
  Rng rng(seed);
  const double endX = W / 2, endY = H * 0.88;
  std::vector<double> main = {W / 2 + rng.Range(-60, 60), 0};
  // A few kinks on the way down, then fine jags between them.
  double x = main[0], y = 0;
  const int legs = 6;
  for (int i = 1; i <= legs; ++i) {
    const double ny = endY * i / legs;
    const double nx = i == legs ? endX : std::clamp(x + rng.Range(-90, 90), 120.0, W - 120);
    Jag(main, rng, x, y, nx, ny, 0.18, 14);
    x = nx;
    y = ny;
  }
  // Forks leaving the main bolt and dying out.
  std::vector<std::vector<double>> forks;
  for (int i = 0; i < 5; ++i) {
    const std::size_t at = 2 * (4 + rng.Int(static_cast<int>(main.size() / 2) - 30));
    const double fx = main[at], fy = main[at + 1];
    const double side = rng.Uniform() < 0.5 ? -1 : 1;
    const double len = rng.Range(120, 260);
    const double tx = std::clamp(fx + side * len * 0.6, 30.0, W - 30);
    std::vector<double> f = {fx, fy};
    Jag(f, rng, fx, fy, tx, fy + len * 0.8, 0.22, 10);
    forks.push_back(f);
  }
  for (const auto& f : forks) StrokeBolt(cr, f, 0.45);
  StrokeBolt(cr, main, 1.0);
  // The flash where it strikes.
  cairo_pattern_t* flash = cairo_pattern_create_radial(endX, endY, 4, endX, endY, 90);
  cairo_pattern_add_color_stop_rgba(flash, 0, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(flash, 0.25, 0.7, 0.85, 1, 0.55);
  cairo_pattern_add_color_stop_rgba(flash, 1, 0.5, 0.6, 1, 0);
  cairo_set_source(cr, flash);
  cairo_arc(cr, endX, endY, 90, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(flash);
  c.Save(out);
}

// A 64 x 64 white sprite whose alpha is `alpha(x, y)` for x, y in -1..1.
template <typename F>
std::vector<std::uint8_t> Particle(F alpha) {
  const int n = 64;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n) * n * 4);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double x = (i + 0.5) / n * 2 - 1, y = (j + 0.5) / n * 2 - 1;
      const double a = std::clamp(alpha(x, y), 0.0, 1.0);
      std::uint8_t* p = &px[(static_cast<std::size_t>(j) * n + i) * 4];
      // A touch of shade on the lower right keeps the cloud from looking flat.
      const double shade = 1.0 - 0.1 * std::clamp((x + y) * 0.5 + 0.3, 0.0, 1.0);
      p[0] = p[1] = static_cast<std::uint8_t>(std::lround(255 * shade));
      p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(255 * a));
    }
  }
  return px;
}

void Particles(AssetWriter& out) {
  // A cloud puff: a few soft lumps, fading to nothing well inside the square.
  struct Lump {
    double x, y, r, w;
  };
  const Lump lumps[] = {{-0.22, 0.08, 0.42, 0.8}, {0.2, 0.12, 0.4, 0.75}, {0.0, -0.2, 0.45, 0.85},
                        {0.05, 0.18, 0.5, 0.6},   {-0.3, -0.15, 0.3, 0.5}};
  const auto clot = Particle([&](double x, double y) {
    double sum = 0;
    for (const Lump& l : lumps) {
      const double d2 = ((x - l.x) * (x - l.x) + (y - l.y) * (y - l.y)) / (l.r * l.r);
      sum += l.w * std::exp(-d2 * 1.6);
    }
    const double edge = std::clamp((1.0 - std::hypot(x, y)) / 0.25, 0.0, 1.0);
    return std::min(1.0, sum * 0.9) * edge;
  });
  out.Bytes("data\\particle_clot.dds", EncodeDds(64, 64, clot));
  // A round glow: bright core, soft falloff to zero at the rim.
  const auto globe = Particle([](double x, double y) {
    const double r = std::hypot(x, y);
    if (r >= 1) return 0.0;
    const double fall = (1 - r) * (1 - r);
    return std::min(1.0, fall * 1.1 + std::exp(-r * r * 30) * 0.4);
  });
  out.Bytes("data\\particle_globe.dds", EncodeDds(64, 64, globe));
}

}  // namespace

void WriteEffects(AssetWriter& out) {
  Lightning(out, "data\\light1.png", 0x11a);
  Lightning(out, "data\\light2.png", 0x22b);
  Particles(out);
}

}  // namespace scenery
