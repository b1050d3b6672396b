// Weapons, drawn around their grip with the business end pointing up, then
// turned through the swing.
#include <algorithm>
#include <cmath>

#include "tools/characters/kit.h"

namespace chars {

namespace {

// Palette shared by the painters; Shape derives each part's highlight, shade and outline from
// these bases.
const Rgb kWood = Hex(0x7a4a24);
const Rgb kDarkWood = Hex(0x5a3418);
const Rgb kBlade = Hex(0xc3cad3);
const Rgb kRust = Hex(0x8a6a55);
const Rgb kIronDark = Hex(0x5a616b);
const Rgb kGoldW = Hex(0xc9a23a);
const Rgb kGripLeather = Hex(0x4a2c1a);
const Rgb kBoneW = Hex(0xe2d7b8);
const Rgb kStone = Hex(0x7d7a74);

// How far a weapon reaches beside its axis, as fractions of its length:
// the head's extent toward the front and the back, where the head begins, and
// how far the handle sticks out below the grip.
struct Extent {
  double front, back, headStart, butt;
};

// Rough outline of each weapon for Fits, loosely matching its painter: Axe's front of 0.42 means
// its blade reaches 0.42 L ahead of the axis. The final return is reached only for a value outside
// the enum.
Extent ExtentOf(Weapon w) {
  switch (w) {
    case Weapon::Club: return {0.1, 0.1, 0.8, 0.14};
    case Weapon::Sword: return {0.17, 0.17, 0.2, 0.2};
    case Weapon::Axe: return {0.42, 0.14, 0.6, 0.12};
    case Weapon::Hammer: return {0.25, 0.25, 0.75, 0.12};
    case Weapon::Mace: return {0.2, 0.2, 0.68, 0.12};
    case Weapon::GreatAxe: return {0.36, 0.36, 0.58, 0.1};
    case Weapon::Dagger: return {0.12, 0.12, 0.2, 0.3};
    case Weapon::Cleaver: return {0.3, 0.05, 0.45, 0.1};
    case Weapon::Chopper: return {0.28, 0.08, 0.35, 0.14};
    case Weapon::Poleaxe: return {0.34, 0.15, 0.62, 0.08};
    case Weapon::BoneClub: return {0.15, 0.15, 0.7, 0.18};
    case Weapon::Maul: return {0.3, 0.3, 0.7, 0.1};
  }
  return {0.2, 0.2, 0.7, 0.1};
}

// Rotates eight sample points (the tip, the head's four corners, the butt end and two points
// beside it) about the grip by deg, and fails if any lands within margin of an edge. At 90 degrees
// the tip (0, -L) lands at (grip.x + L, grip.y), pointing straight to the front. Only these points
// are tested.
bool Fits(Weapon w, double size, Pt grip, double L, double deg, double margin) {
  const Extent e = ExtentOf(w);
  const Pt pts[] = {{0, -L}, {e.front * L, -L}, {-e.back * L, -L}, {e.front * L, -e.headStart * L},
                    {-e.back * L, -e.headStart * L}, {0, e.butt * L}, {0.06 * L, e.butt * L}, {-0.06 * L, e.butt * L}};
  const double c = std::cos(Rad(deg)), s = std::sin(Rad(deg));
  for (const Pt& p : pts) {
    const double x = grip.x + p.x * c - p.y * s, y = grip.y + p.x * s + p.y * c;
    if (x < margin || y < margin || x > size - margin || y > size - margin) return false;
  }
  return true;
}

// ---------------------------------------------------------------- painters

void Haft(cairo_t* cr, double lw, double L, double butt, double top, double r, Rgb c) {
  // Callers draw this first so the head covers the haft's top. The capsule runs from butt L below
  // the grip to top L above it, and the wrap spans from 0.07 L above the grip to 0.09 L below it.
  Shape(cr, lw, [&](cairo_t* k) { CapsulePath(k, {0, butt * L}, {0, -top * L}, r, r); }, c);
  // Leather wrap where the hand holds it.
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, -r * 1.15, -0.07 * L, r * 2.3, 0.16 * L); }, kGripLeather);
}

void Club(cairo_t* cr, double lw, double L) {
  Shape(cr, lw, [&](cairo_t* k) {
    std::vector<Pt> pts = {{-0.045 * L, 0.14 * L}, {0.045 * L, 0.14 * L}, {0.07 * L, -0.4 * L}, {0.11 * L, -0.8 * L},
                           {0.08 * L, -0.98 * L},  {-0.04 * L, -1.0 * L}, {-0.1 * L, -0.82 * L}, {-0.07 * L, -0.4 * L}};
    SmoothPath(k, pts);
  }, kWood);
  // Three knots at 0.5, 0.65 and 0.8 L up the club, alternating sides by i % 2.
  for (int i = 0; i < 3; ++i) {
    const double y = -L * (0.5 + 0.15 * i);
    Line(cr, lw * 0.7, [&](cairo_t* k) { EllipsePath(k, (i % 2 ? -0.03 : 0.03) * L, y, 0.025 * L, 0.018 * L); },
         Ink(kWood), 0.8);
  }
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, -0.06 * L, -0.06 * L, 0.12 * L, 0.14 * L); }, kGripLeather);
}

void Sword(cairo_t* cr, double lw, double L) {
  // Drawn as blade, fuller, grip, then guard and pommel, so the guard at -0.1 L hides the joint of
  // blade and grip.
  Shape(cr, lw, [&](cairo_t* k) {
    PolyPath(k, {{-0.045 * L, -0.1 * L}, {0.045 * L, -0.1 * L}, {0.045 * L, -0.88 * L}, {0, -L}, {-0.045 * L, -0.88 * L}});
  }, kBlade);
  Line(cr, lw * 0.7, [&](cairo_t* k) {
    cairo_move_to(k, 0, -0.14 * L);
    cairo_line_to(k, 0, -0.82 * L);
  }, Shaded(kBlade));
  Shape(cr, lw, [&](cairo_t* k) { CapsulePath(k, {0, 0.14 * L}, {0, -0.08 * L}, 0.03 * L, 0.03 * L); }, kGripLeather);
  Shape(cr, lw, [&](cairo_t* k) { CapsulePath(k, {-0.17 * L, -0.1 * L}, {0.17 * L, -0.1 * L}, 0.03 * L, 0.03 * L); },
        kGoldW);
  Shape(cr, lw, [&](cairo_t* k) { EllipsePath(k, 0, 0.16 * L, 0.045 * L, 0.045 * L); }, kGoldW);
}

void Axe(cairo_t* cr, double lw, double L) {
  // The blade is on +x, the front, matching the larger front extent; the spike is behind on -x,
  // and the edge line is brightened twice.
  Haft(cr, lw, L, 0.12, 0.98, 0.035 * L, kWood);
  Shape(cr, lw, [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, 0.02 * L, -0.9 * L);
    cairo_curve_to(k, 0.15 * L, -0.92 * L, 0.3 * L, -1.0 * L, 0.38 * L, -1.0 * L);
    cairo_curve_to(k, 0.45 * L, -0.86 * L, 0.45 * L, -0.72 * L, 0.38 * L, -0.6 * L);
    cairo_curve_to(k, 0.28 * L, -0.62 * L, 0.15 * L, -0.7 * L, 0.02 * L, -0.74 * L);
    cairo_close_path(k);
  }, kBlade);
  Shape(cr, lw, [&](cairo_t* k) { PolyPath(k, {{-0.02 * L, -0.88 * L}, {-0.14 * L, -0.82 * L}, {-0.02 * L, -0.76 * L}}); },
        kIronDark);
  Line(cr, lw * 0.8, [&](cairo_t* k) {
    cairo_move_to(k, 0.38 * L, -0.98 * L);
    cairo_curve_to(k, 0.43 * L, -0.86 * L, 0.43 * L, -0.74 * L, 0.37 * L, -0.62 * L);
  }, Lit(Lit(kBlade)));
}

void Hammer(cairo_t* cr, double lw, double L) {
  // The haft stops at 0.8 L and the head spans -L to -0.76 L, so the head hides the haft's end.
  Haft(cr, lw, L, 0.12, 0.8, 0.035 * L, kWood);
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, -0.24 * L, -1.0 * L, 0.48 * L, 0.24 * L); }, kIronDark);
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, 0.16 * L, -1.02 * L, 0.09 * L, 0.28 * L); }, Hex(0x7b838d));
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, -0.25 * L, -1.02 * L, 0.09 * L, 0.28 * L); }, Hex(0x7b838d));
}

void Mace(cairo_t* cr, double lw, double L) {
  Haft(cr, lw, L, 0.12, 0.75, 0.035 * L, kDarkWood);
  const Pt c{0, -0.84 * L};
  const double r = 0.13 * L;
  // Eight spikes at 45 degree steps offset by 22.5, so none points along the handle. Each is a
  // triangle with its base 0.7 r out and 0.6 r wide and its tip at 1.55 r, about 0.2 L from the
  // centre, the Extent front value. The spikes come before the ball so their bases are hidden
  // under it.
  for (int i = 0; i < 8; ++i) {
    const double a = Rad(i * 45 + 22.5);
    const Pt d{std::cos(a), std::sin(a)};
    const Pt n{-d.y, d.x};
    Shape(cr, lw * 0.8, [&](cairo_t* k) {
      PolyPath(k, {c + d * (r * 0.7) + n * (r * 0.3), c + d * (r * 1.55), c + d * (r * 0.7) - n * (r * 0.3)});
    }, kBlade);
  }
  Shape(cr, lw, [&](cairo_t* k) { EllipsePath(k, c.x, c.y, r, r); }, kIronDark);
  Shape(cr, lw * 0.8, [&](cairo_t* k) { cairo_rectangle(k, -0.05 * L, -0.72 * L, 0.1 * L, 0.05 * L); }, kGoldW);
}

void GreatAxe(cairo_t* cr, double lw, double L) {
  Haft(cr, lw, L, 0.1, 1.0, 0.04 * L, kDarkWood);
  // The same blade is drawn for side -1 and +1, mirrored across the haft.
  for (int side = -1; side <= 1; side += 2) {
    const double s = side;
    Shape(cr, lw, [&](cairo_t* k) {
      cairo_new_sub_path(k);
      cairo_move_to(k, s * 0.03 * L, -0.9 * L);
      cairo_curve_to(k, s * 0.15 * L, -0.95 * L, s * 0.25 * L, -1.0 * L, s * 0.33 * L, -1.0 * L);
      cairo_curve_to(k, s * 0.4 * L, -0.85 * L, s * 0.4 * L, -0.7 * L, s * 0.33 * L, -0.58 * L);
      cairo_curve_to(k, s * 0.25 * L, -0.6 * L, s * 0.15 * L, -0.66 * L, s * 0.03 * L, -0.7 * L);
      cairo_close_path(k);
    }, kBlade);
  }
  // The socket covers the blades' roots, and a spike follows up to 1.06 L.
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, -0.05 * L, -0.92 * L, 0.1 * L, 0.24 * L); }, kIronDark);
  Shape(cr, lw, [&](cairo_t* k) { PolyPath(k, {{-0.03 * L, -0.98 * L}, {0, -1.06 * L}, {0.03 * L, -0.98 * L}}); },
        kBlade);
}

void Dagger(cairo_t* cr, double lw, double L) {
  // A jagged rusty blade; the bone hilt reaches 0.28 L below the grip plus its radius, close to
  // the 0.3 butt extent.
  Shape(cr, lw, [&](cairo_t* k) {
    PolyPath(k, {{-0.06 * L, -0.14 * L}, {0.07 * L, -0.14 * L}, {0.1 * L, -0.5 * L}, {0.05 * L, -0.55 * L},
                 {0.08 * L, -0.75 * L}, {0, -L}, {-0.06 * L, -0.7 * L}});
  }, kRust);
  Shape(cr, lw, [&](cairo_t* k) { CapsulePath(k, {0, 0.28 * L}, {0, -0.1 * L}, 0.045 * L, 0.045 * L); }, kBoneW);
  Line(cr, lw * 0.8, [&](cairo_t* k) {
    cairo_move_to(k, -0.05 * L, -0.02 * L);
    cairo_line_to(k, 0.05 * L, 0.04 * L);
    cairo_move_to(k, -0.05 * L, 0.08 * L);
    cairo_line_to(k, 0.05 * L, 0.14 * L);
  }, kGripLeather);
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, -0.11 * L, -0.16 * L, 0.22 * L, 0.05 * L); }, kIronDark);
}

void Cleaver(cairo_t* cr, double lw, double L) {
  // The haft stops at 0.5 L, inside the blade's span from 0.42 L to L, so the blade drawn after it
  // hides the haft's top.
  Haft(cr, lw, L, 0.1, 0.5, 0.04 * L, kWood);
  Shape(cr, lw, [&](cairo_t* k) {
    PolyPath(k, {{-0.04 * L, -0.42 * L}, {0.2 * L, -0.45 * L}, {0.32 * L, -0.98 * L}, {-0.04 * L, -L}});
  }, kRust);
  Fill(cr, [&](cairo_t* k) { EllipsePath(k, 0.04 * L, -0.88 * L, 0.035 * L, 0.035 * L); }, Hex(0x1a1410));
  Line(cr, lw * 0.8, [&](cairo_t* k) {
    cairo_move_to(k, 0.21 * L, -0.48 * L);
    cairo_line_to(k, 0.31 * L, -0.95 * L);
  }, Lit(Lit(kRust)));
}

void Chopper(cairo_t* cr, double lw, double L) {
  // Blade and tang form one path starting just above the grip; the grip and guard drawn after it
  // cover the tang's base.
  Shape(cr, lw, [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, -0.05 * L, -0.12 * L);
    cairo_line_to(k, 0.06 * L, -0.12 * L);
    cairo_curve_to(k, 0.2 * L, -0.45 * L, 0.32 * L, -0.7 * L, 0.24 * L, -0.95 * L);
    cairo_line_to(k, 0.12 * L, -L);
    cairo_line_to(k, 0.1 * L, -0.88 * L);
    cairo_line_to(k, 0.02 * L, -0.92 * L);
    cairo_curve_to(k, -0.04 * L, -0.6 * L, -0.07 * L, -0.35 * L, -0.05 * L, -0.12 * L);
    cairo_close_path(k);
  }, Hex(0x9aa0a6));
  Shape(cr, lw, [&](cairo_t* k) { CapsulePath(k, {0, 0.14 * L}, {0, -0.1 * L}, 0.04 * L, 0.04 * L); }, kGripLeather);
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, -0.1 * L, -0.15 * L, 0.22 * L, 0.05 * L); }, kIronDark);
}

void Poleaxe(cairo_t* cr, double lw, double L) {
  // The haft runs the full length, with the head at the front, the fluke behind, and a spike up to
  // 1.08 L.
  Haft(cr, lw, L, 0.08, 1.0, 0.035 * L, kDarkWood);
  Shape(cr, lw, [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, 0.02 * L, -0.86 * L);
    cairo_line_to(k, 0.32 * L, -0.95 * L);
    cairo_curve_to(k, 0.37 * L, -0.82 * L, 0.36 * L, -0.7 * L, 0.3 * L, -0.62 * L);
    cairo_line_to(k, 0.02 * L, -0.7 * L);
    cairo_close_path(k);
  }, Hex(0x8a9099));
  Shape(cr, lw, [&](cairo_t* k) { PolyPath(k, {{-0.02 * L, -0.82 * L}, {-0.15 * L, -0.76 * L}, {-0.02 * L, -0.72 * L}}); },
        kIronDark);
  Shape(cr, lw, [&](cairo_t* k) { PolyPath(k, {{-0.03 * L, -0.95 * L}, {0, -1.08 * L}, {0.03 * L, -0.95 * L}}); },
        Hex(0x8a9099));
}

void BoneClub(cairo_t* cr, double lw, double L) {
  // Shaft, two head knobs and two butt knobs form one path, so Shape shades them as one surface
  // and strokes every sub-path's full outline over the others.
  Shape(cr, lw, [&](cairo_t* k) {
    CapsulePath(k, {0, 0.1 * L}, {0, -0.85 * L}, 0.06 * L, 0.09 * L);
    EllipsePath(k, -0.07 * L, -0.9 * L, 0.09 * L, 0.1 * L);
    EllipsePath(k, 0.07 * L, -0.92 * L, 0.09 * L, 0.1 * L);
    EllipsePath(k, -0.05 * L, 0.14 * L, 0.06 * L, 0.06 * L);
    EllipsePath(k, 0.05 * L, 0.14 * L, 0.06 * L, 0.06 * L);
  }, kBoneW);
  // Teeth hammered into the head.
  for (int i = 0; i < 3; ++i) {
    // Three teeth at 0.6, 0.7 and 0.8 L, jutting toward the front.
    const double y = -L * (0.6 + 0.1 * i);
    Shape(cr, lw * 0.7, [&](cairo_t* k) { PolyPath(k, {{0.06 * L, y}, {0.16 * L, y - 0.03 * L}, {0.07 * L, y - 0.06 * L}}); },
          Hex(0xf4f0e0));
  }
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, -0.07 * L, -0.06 * L, 0.14 * L, 0.14 * L); }, kGripLeather);
}

void Maul(cairo_t* cr, double lw, double L) {
  Haft(cr, lw, L, 0.1, 0.75, 0.045 * L, kWood);
  // Stone head as a smooth closed curve, with two lashings and a crack drawn over it.
  Shape(cr, lw, [&](cairo_t* k) {
    std::vector<Pt> pts = {{-0.28 * L, -0.98 * L}, {0.0, -1.0 * L},      {0.3 * L, -0.97 * L},
                           {0.29 * L, -0.72 * L},  {0.0, -0.7 * L},       {-0.28 * L, -0.73 * L}};
    SmoothPath(k, pts);
  }, kStone);
  Line(cr, lw * 1.6, [&](cairo_t* k) {
    cairo_move_to(k, -0.08 * L, -0.99 * L);
    cairo_line_to(k, -0.08 * L, -0.71 * L);
    cairo_move_to(k, 0.08 * L, -0.99 * L);
    cairo_line_to(k, 0.08 * L, -0.71 * L);
  }, Hex(0x8a7040));
  Line(cr, lw * 0.7, [&](cairo_t* k) {
    cairo_move_to(k, 0.18 * L, -0.92 * L);
    cairo_line_to(k, 0.22 * L, -0.84 * L);
    cairo_line_to(k, 0.17 * L, -0.78 * L);
  }, Ink(kStone), 0.7);
}

}  // namespace

Swing FitSwing(Weapon w, double size, Pt grip, double preferLen, double startDeg, double sweepDeg) {
  // The margin equals the outline width DrawWeapon uses, size / 40.
  const double margin = size / 40.0;
  Swing best{grip, 0, startDeg, sweepDeg};
  // Try a few raised angles near the wished one; keep the longest weapon,
  // slightly preferring the wished angle.
  double bestScore = -1e9;
  // Tries five raised angles, from startDeg - 15 to startDeg + 15 in 7.5 degree steps. For each, L
  // drops 1 px at a time from preferLen until all 13 samples of the sweep fit, stopping at 0.15
  // size. A preferLen already at or below that floor is kept untested.
  for (int k = -2; k <= 2; ++k) {
    const double start = startDeg + k * 7.5;
    double L = preferLen;
    for (; L > size * 0.15; L -= 1.0) {
      bool ok = true;
      for (int s = 0; s <= 12 && ok; ++s) ok = Fits(w, size, grip, L, start + sweepDeg * s / 12.0, margin);
      if (ok) break;
    }
    // Each step away from the wished angle costs 4 px: L 60 at k = 0 scores 60 and beats L 66 at k
    // = 2 (58), but L 70 at k = 2 (62) wins. On equal scores the angle tried first, the lower one,
    // is kept.
    const double score = L - std::fabs(k) * 4.0;
    if (score > bestScore) {
      bestScore = score;
      best = {grip, L, start, sweepDeg};
    }
  }
  return best;
}

void DrawWeapon(cairo_t* cr, Weapon w, double size, const Swing& s, int frame, int frames) {
  const double lw = size / 40.0;
  const double L = s.length;
  // Frames spread the sweep linearly, and max stops a single frame from dividing by zero. With
  // start -30, sweep 120 and 4 frames, frame 2 sits at -30 + 120 * 2 / 3 = 50 degrees.
  const double deg = s.startDeg + s.sweepDeg * frame / std::max(1, frames - 1);
  cairo_save(cr);
  cairo_translate(cr, s.grip.x, s.grip.y);
  // Painters draw the tip at -y; a positive angle turns it clockwise on screen, toward the front.
  cairo_rotate(cr, Rad(deg));
  switch (w) {
    case Weapon::Club: Club(cr, lw, L); break;
    case Weapon::Sword: Sword(cr, lw, L); break;
    case Weapon::Axe: Axe(cr, lw, L); break;
    case Weapon::Hammer: Hammer(cr, lw, L); break;
    case Weapon::Mace: Mace(cr, lw, L); break;
    case Weapon::GreatAxe: GreatAxe(cr, lw, L); break;
    case Weapon::Dagger: Dagger(cr, lw, L); break;
    case Weapon::Cleaver: Cleaver(cr, lw, L); break;
    case Weapon::Chopper: Chopper(cr, lw, L); break;
    case Weapon::Poleaxe: Poleaxe(cr, lw, L); break;
    case Weapon::BoneClub: BoneClub(cr, lw, L); break;
    case Weapon::Maul: Maul(cr, lw, L); break;
  }
  cairo_restore(cr);
}

// The crossbow and its bolt fill only part of their picture: the picture is
// large so the crossbow can turn to aim without leaving it.
constexpr double kBowScale = 0.62;

void DrawCrossbow(cairo_t* cr, double S) {
  // Dividing by the scale cancels the cairo_scale below, so the outline is S / 40 picture pixels
  // like the weapons'. The picture is centred and shrunk, so the butt at -0.44 S lands 0.27 S from
  // the centre.
  const double lw = S / 40.0 / kBowScale;
  cairo_save(cr);
  cairo_translate(cr, S / 2, S / 2);
  cairo_scale(cr, kBowScale, kBowScale);
  // String drawn cocked back to the nut, behind the stock.
  Line(cr, lw * 0.6, [&](cairo_t* k) {
    cairo_move_to(k, 0.2 * S, -0.3 * S);
    cairo_line_to(k, -0.04 * S, 0);
    cairo_line_to(k, 0.2 * S, 0.3 * S);
  }, Hex(0xe8e0c8));
  // Stock: butt at the back, the groove along its top edge through the centre.
  Shape(cr, lw, [&](cairo_t* k) {
    PolyPath(k, {{-0.44 * S, 0.0}, {0.32 * S, 0.0}, {0.32 * S, 0.055 * S}, {0.17 * S, 0.055 * S},
                 {0.15 * S, 0.16 * S}, {0.1 * S, 0.16 * S}, {0.1 * S, 0.055 * S}, {-0.2 * S, 0.06 * S},
                 {-0.44 * S, 0.12 * S}});
  }, kWood);
  Line(cr, lw * 0.8, [&](cairo_t* k) {
    cairo_move_to(k, -0.3 * S, 0.01 * S);
    cairo_line_to(k, 0.3 * S, 0.01 * S);
  }, Hex(0x2a1a10));
  // Trigger.
  Line(cr, lw * 0.8, [&](cairo_t* k) {
    cairo_move_to(k, 0.05 * S, 0.055 * S);
    cairo_curve_to(k, 0.04 * S, 0.1 * S, 0.07 * S, 0.11 * S, 0.08 * S, 0.1 * S);
  }, kIronDark);
  // The steel prod bent forward.
  Shape(cr, lw, [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, 0.19 * S, -0.31 * S);
    cairo_curve_to(k, 0.3 * S, -0.18 * S, 0.31 * S, -0.05 * S, 0.31 * S, 0);
    cairo_curve_to(k, 0.31 * S, 0.05 * S, 0.3 * S, 0.18 * S, 0.19 * S, 0.31 * S);
    cairo_curve_to(k, 0.26 * S, 0.18 * S, 0.27 * S, 0.05 * S, 0.27 * S, 0);
    cairo_curve_to(k, 0.27 * S, -0.05 * S, 0.26 * S, -0.18 * S, 0.19 * S, -0.31 * S);
    cairo_close_path(k);
  }, Hex(0x8a929c));
  Shape(cr, lw, [&](cairo_t* k) { cairo_rectangle(k, 0.25 * S, -0.04 * S, 0.08 * S, 0.1 * S); }, kIronDark);
  cairo_restore(cr);
}

void DrawBolt(cairo_t* cr, double S) {
  // Uses the same transform as DrawCrossbow, so a bolt picture of the same size overlays the
  // groove.
  const double lw = S / 40.0 / kBowScale;
  cairo_save(cr);
  cairo_translate(cr, S / 2, S / 2);
  cairo_scale(cr, kBowScale, kBowScale);
  // The shaft's radius is 0.012 S, so its underside sits at -0.006 S, just above the stock's top
  // edge at 0.
  const double y = -0.018 * S;  // lying in the groove, on top of the stock
  // Fletching comes first, then the shaft over it, then the head, whose tip reaches 0.3 S.
  Shape(cr, lw * 0.8, [&](cairo_t* k) {
    PolyPath(k, {{-0.22 * S, y - 0.05 * S}, {-0.12 * S, y}, {-0.22 * S, y + 0.05 * S}, {-0.16 * S, y}});
  }, Hex(0xc83a2a));
  Shape(cr, lw * 0.8, [&](cairo_t* k) { CapsulePath(k, {-0.2 * S, y}, {0.2 * S, y}, 0.012 * S, 0.012 * S); }, kWood);
  Shape(cr, lw * 0.8, [&](cairo_t* k) {
    PolyPath(k, {{0.18 * S, y - 0.03 * S}, {0.3 * S, y}, {0.18 * S, y + 0.03 * S}});
  }, kBlade);
  cairo_restore(cr);
}

}  // namespace chars
