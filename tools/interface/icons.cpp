/*
 * Draws with cairo the small pictures used on the help pages: weapons, monster and boss heads,
 * flyers, bonuses, obstacles, spell medallions, keycaps, a mouse and a trophy. Each function takes
 * a position and a size s and derives every coordinate and line width from s, so a caller enlarges
 * an icon by scaling s alone. Shapes are built as paths and finished by the local helpers: FillInk
 * fills and then outlines, Ink only outlines, and both consume the path. Bonuses are not drawn
 * here; they are rendered by the scenery code into a picture that is then scaled into place.
 */
#include "tools/interface/icons.h"

#include <algorithm>
#include <cmath>

#include "tools/interface/paint.h"
#include "tools/scenery/scenery.h"

namespace {

// The dark outline colour shared by the icons; the medallion letter's outline uses it too.
const Rgb kInk = Hex(0x0c0a10);

// Strokes and clears the current path. The round join set here stays on the context until an
// enclosing restore, so later strokes also get rounded corners.
void Ink(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, kInk);
  cairo_stroke(cr);
}

// fill_preserve keeps the path, so the same shape can then be outlined. Stroking after filling
// lets the outline's inner half cover the fill's edge.
void FillInk(cairo_t* cr, Rgb c, double width) {
  SetColor(cr, c);
  cairo_fill_preserve(cr);
  Ink(cr, width);
}

// Starts a new sub-path first, so the circle is not joined by a line to the current point. Several
// circles can then share one path, as the club's knots do.
void Circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
}

// A handle from (0, s/2) to (0, -s/2) in the weapon's own frame.
void Handle(cairo_t* cr, double s, double top, Rgb c) {
  // The bar is 0.07·s wide, centred on x 0, and runs from top down to 0.45·s; top is negative.
  // Example: s 54 with top −0.42·s spans y −22.7 to 24.3.
  cairo_rectangle(cr, -s * 0.035, top, s * 0.07, s * 0.45 - top);
  FillInk(cr, c, s * 0.025);
}

void Eyes(cairo_t* cr, double x, double y, double s, double gap, Rgb glow) {
  // The squash to 60% height applies only while the path is built. Restoring before FillInk keeps
  // the outline's width even. With gap 0 both ellipses land on one spot, so a single eye is drawn
  // twice.
  for (double dx : {-gap, gap}) {
    cairo_save(cr);
    cairo_translate(cr, x + dx, y);
    cairo_scale(cr, 1, 0.6);
    Circle(cr, 0, 0, s * 0.07);
    cairo_restore(cr);
    FillInk(cr, glow, s * 0.015);
  }
}

}  // namespace

void DrawWeapon(cairo_t* cr, Weapon w, double x, double y, double s) {
  // Each weapon is drawn upright in its own frame with its head toward negative y, and the 45°
  // turn lays it diagonally. The final restore undoes both the transform and the colours.
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, M_PI / 4);
  const Rgb wood = Hex(0x7a4a22), steel = Hex(0xb9c0c8), gold = Hex(0xc89a3a);
  const double lw = s * 0.025;
  switch (w) {
    case Weapon::Club:
      cairo_move_to(cr, -s * 0.04, s * 0.45);
      cairo_line_to(cr, s * 0.04, s * 0.45);
      cairo_line_to(cr, s * 0.11, -s * 0.4);
      cairo_arc(cr, 0, -s * 0.4, s * 0.11, 0, M_PI);
      cairo_close_path(cr);
      FillInk(cr, wood, lw);
      // The two knots go into one path and are filled darker, with no outline.
      Circle(cr, s * 0.03, -s * 0.25, s * 0.025);
      Circle(cr, -s * 0.04, -s * 0.05, s * 0.02);
      SetColor(cr, Hex(0x4a2a12));
      cairo_fill(cr);
      break;
    case Weapon::Sword:
      cairo_move_to(cr, -s * 0.05, s * 0.15);
      cairo_line_to(cr, -s * 0.05, -s * 0.38);
      cairo_line_to(cr, 0, -s * 0.47);
      cairo_line_to(cr, s * 0.05, -s * 0.38);
      cairo_line_to(cr, s * 0.05, s * 0.15);
      cairo_close_path(cr);
      FillInk(cr, steel, lw);
      cairo_rectangle(cr, -s * 0.17, s * 0.15, s * 0.34, s * 0.06);
      FillInk(cr, gold, lw);
      cairo_rectangle(cr, -s * 0.035, s * 0.21, s * 0.07, s * 0.2);
      FillInk(cr, wood, lw);
      Circle(cr, 0, s * 0.44, s * 0.045);
      FillInk(cr, gold, lw);
      break;
    case Weapon::Axe:
      Handle(cr, s, -s * 0.42, wood);
      cairo_move_to(cr, s * 0.03, -s * 0.38);
      cairo_curve_to(cr, s * 0.2, -s * 0.45, s * 0.3, -s * 0.4, s * 0.32, -s * 0.3);
      cairo_curve_to(cr, s * 0.3, -s * 0.15, s * 0.2, -s * 0.1, s * 0.03, -s * 0.18);
      cairo_close_path(cr);
      FillInk(cr, steel, lw);
      break;
    case Weapon::Hammer:
      Handle(cr, s, -s * 0.3, wood);
      cairo_rectangle(cr, -s * 0.2, -s * 0.45, s * 0.4, s * 0.18);
      FillInk(cr, Hex(0x8a9098), lw);
      break;
    case Weapon::Mace:
      Handle(cr, s, -s * 0.25, wood);
      // Eight spikes, one every 45°. Each triangle runs from radius 0.1·s out to a tip at 0.2·s,
      // 0.2 rad further round, and back to 0.1·s at 0.4 rad. All spikes share one fill and
      // outline, and the ball of radius 0.12·s is drawn over their inner ends.
      for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4;
        cairo_move_to(cr, std::cos(a) * s * 0.1, -s * 0.32 + std::sin(a) * s * 0.1);
        cairo_line_to(cr, std::cos(a + 0.2) * s * 0.2, -s * 0.32 + std::sin(a + 0.2) * s * 0.2);
        cairo_line_to(cr, std::cos(a + 0.4) * s * 0.1, -s * 0.32 + std::sin(a + 0.4) * s * 0.1);
        cairo_close_path(cr);
      }
      FillInk(cr, steel, lw * 0.7);
      Circle(cr, 0, -s * 0.32, s * 0.12);
      FillInk(cr, Hex(0x8a9098), lw);
      break;
    case Weapon::GreatAxe:
      Handle(cr, s, -s * 0.48, wood);
      // The blade is mirrored by side, so the great axe has two.
      for (int side : {-1, 1}) {
        cairo_move_to(cr, side * s * 0.03, -s * 0.4);
        cairo_curve_to(cr, side * s * 0.2, -s * 0.52, side * s * 0.32, -s * 0.42, side * s * 0.3, -s * 0.28);
        cairo_curve_to(cr, side * s * 0.32, -s * 0.12, side * s * 0.2, -s * 0.04, side * s * 0.03, -s * 0.16);
        cairo_close_path(cr);
        FillInk(cr, steel, lw);
      }
      break;
    case Weapon::Crossbow:
      // The crossbow undoes the diagonal turn and lies level, with its stock along x from −0.42·s
      // to 0.38·s.
      cairo_rotate(cr, -M_PI / 4);
      cairo_rectangle(cr, -s * 0.42, -s * 0.04, s * 0.8, s * 0.08);
      FillInk(cr, wood, lw);
      cairo_move_to(cr, s * 0.22, -s * 0.36);
      cairo_curve_to(cr, s * 0.38, -s * 0.2, s * 0.38, s * 0.2, s * 0.22, s * 0.36);
      // The bow limb is stroked twice on one path, first wide in ink and then narrower in steel,
      // which gives an outlined curve with no fill. DrawTrophy's handles use the same two strokes.
      cairo_set_line_width(cr, s * 0.07);
      SetColor(cr, kInk);
      cairo_stroke_preserve(cr);
      cairo_set_line_width(cr, s * 0.035);
      SetColor(cr, steel);
      cairo_stroke(cr);
      // The string runs from both limb tips to the centre. The bolt then lies along the stock with
      // its tip at 0.46·s.
      cairo_move_to(cr, s * 0.22, -s * 0.36);
      cairo_line_to(cr, 0, 0);
      cairo_line_to(cr, s * 0.22, s * 0.36);
      cairo_set_line_width(cr, s * 0.012);
      SetColor(cr, Hex(0xe0d8c0));
      cairo_stroke(cr);
      cairo_move_to(cr, -s * 0.05, 0);
      cairo_line_to(cr, s * 0.46, 0);
      cairo_set_line_width(cr, s * 0.025);
      SetColor(cr, Hex(0xe0d8c0));
      cairo_stroke(cr);
      break;
  }
  cairo_restore(cr);
}

void DrawMonsterHead(cairo_t* cr, Monster m, double x, double y, double s) {
  struct Look {
    Rgb skin;
    double size;
    bool bigEars, tusks, helmet, horns, bones;
    Rgb eyes;
  };
  // One look per monster kind, indexed by the enum's integer value, so the rows must stay in the
  // same order as Monster's values and every value passed in must have a row. size scales the
  // head's radius, from 0.3·s up to 0.44·s.
  const Look looks[] = {
      {Hex(0x6fae3c), 0.3, true, false, false, false, false, Hex(0xffe040)},
      {Hex(0x6b7a3a), 0.34, false, true, false, false, false, Hex(0xffd040)},
      {Hex(0x5a6b4a), 0.37, false, true, true, false, false, Hex(0xff6030)},
      {Hex(0x3f5a3a), 0.4, false, true, true, true, false, Hex(0xff3020)},
      {Hex(0xb07a4a), 0.42, false, false, false, false, true, Hex(0xff3020)},
      {Hex(0x5b6a7a), 0.44, false, true, false, false, false, Hex(0xffd040)},
  };
  const Look& l = looks[static_cast<int>(m)];
  const double r = s * l.size, lw = s * 0.025;
  cairo_save(cr);
  // Ears and horns are drawn before the head disc, so the disc covers their roots.
  if (l.bigEars) {
    for (int side : {-1, 1}) {
      cairo_move_to(cr, x + side * r * 0.8, y - r * 0.1);
      cairo_line_to(cr, x + side * r * 1.7, y - r * 0.7);
      cairo_line_to(cr, x + side * r * 0.85, y + r * 0.35);
      cairo_close_path(cr);
      FillInk(cr, l.skin, lw);
    }
  }
  if (l.horns) {
    for (int side : {-1, 1}) {
      cairo_move_to(cr, x + side * r * 0.5, y - r * 0.7);
      cairo_curve_to(cr, x + side * r * 0.9, y - r * 1.2, x + side * r * 1.2, y - r * 1.1, x + side * r * 1.3,
                     y - r * 1.45);
      cairo_curve_to(cr, x + side * r * 1.0, y - r * 0.9, x + side * r * 0.9, y - r * 0.7, x + side * r * 0.85,
                     y - r * 0.45);
      cairo_close_path(cr);
      FillInk(cr, Hex(0xd8ccb0), lw);
    }
  }
  Circle(cr, x, y, r);
  FillInk(cr, l.skin, lw);
  // Shade on the lower right.
  cairo_save(cr);
  Circle(cr, x, y, r);
  cairo_clip(cr);
  Circle(cr, x - r * 0.25, y - r * 0.25, r * 1.05);
  Circle(cr, x, y, r * 2);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  SetColor(cr, Scale(l.skin, 0.7));
  cairo_fill(cr);
  cairo_restore(cr);
  // The outline is stroked again because the shade painted over the inner half of the first one.
  Circle(cr, x, y, r);
  Ink(cr, lw);
  if (l.helmet) {
    // Angles π to 2π run across the top in cairo's y-down frame, so this is the upper half-disc,
    // 2% wider than the head and closed along its base.
    cairo_arc(cr, x, y - r * 0.05, r * 1.02, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    FillInk(cr, Hex(0x7d8590), lw);
  }
  // Eye size follows s while eye spacing follows the head radius.
  Eyes(cr, x, y - r * 0.05, s, r * 0.38, l.eyes);
  // Angry brows.
  for (int side : {-1, 1}) {
    // Each brow slopes from high at the outside to low near the centre. Both brows go into one
    // path and are stroked once, thicker than the outline.
    cairo_move_to(cr, x + side * r * 0.62, y - r * 0.32);
    cairo_line_to(cr, x + side * r * 0.12, y - r * 0.18);
  }
  Ink(cr, lw * 1.6);
  // Mouth and teeth.
  cairo_move_to(cr, x - r * 0.45, y + r * 0.45);
  cairo_curve_to(cr, x - r * 0.2, y + r * 0.3, x + r * 0.2, y + r * 0.3, x + r * 0.45, y + r * 0.45);
  Ink(cr, lw);
  if (l.tusks) {
    for (int side : {-1, 1}) {
      cairo_move_to(cr, x + side * r * 0.35, y + r * 0.42);
      cairo_line_to(cr, x + side * r * 0.42, y + r * 0.05);
      cairo_line_to(cr, x + side * r * 0.2, y + r * 0.38);
      cairo_close_path(cr);
      FillInk(cr, Hex(0xf0e8d0), lw * 0.6);
    }
  }
  if (l.bones) {
    // Three squashed discs hang below the chin at 1.05·r, half a radius apart.
    for (double dx : {-0.5, 0.0, 0.5}) {
      cairo_save(cr);
      cairo_translate(cr, x + dx * r, y + r * 1.05);
      cairo_scale(cr, 1, 0.55);
      Circle(cr, 0, 0, r * 0.18);
      cairo_restore(cr);
      FillInk(cr, Hex(0xf0e8d0), lw * 0.6);
    }
  }
  cairo_restore(cr);
}

void DrawFlyer(cairo_t* cr, Flyer f, double x, double y, double s) {
  const double lw = s * 0.022;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  Rgb body, wing;
  // The default branch gives the dragon's colours.
  switch (f) {
    case Flyer::Rat: body = Hex(0x7a5a3a); wing = Hex(0x4a3428); break;
    case Flyer::Dino: body = Hex(0x9a9a4a); wing = Hex(0x6a6a30); break;
    default: body = Hex(0xb0281c); wing = Hex(0x7a1a14); break;
  }
  // Wings spread up.
  for (int side : {-1, 1}) {
    cairo_move_to(cr, side * s * 0.05, -s * 0.02);
    cairo_line_to(cr, side * s * 0.45, -s * 0.32);
    cairo_line_to(cr, side * s * 0.38, -s * 0.12);
    cairo_line_to(cr, side * s * 0.48, -s * 0.05);
    cairo_line_to(cr, side * s * 0.3, 0);
    cairo_line_to(cr, side * s * 0.36, s * 0.08);
    cairo_line_to(cr, side * s * 0.1, s * 0.06);
    cairo_close_path(cr);
    FillInk(cr, wing, lw);
  }
  cairo_save(cr);
  // The body ellipse is built under a 1.5 horizontal scale that is undone before the outline, so
  // the stroke keeps an even width.
  cairo_scale(cr, 1.5, 1);
  Circle(cr, 0, s * 0.05, s * 0.12);
  cairo_restore(cr);
  FillInk(cr, body, lw);
  // Head facing right.
  switch (f) {
    case Flyer::Rat:
      Circle(cr, s * 0.22, s * 0.02, s * 0.09);
      FillInk(cr, body, lw);
      cairo_move_to(cr, s * 0.16, -s * 0.05);
      cairo_line_to(cr, s * 0.16, -s * 0.16);
      cairo_line_to(cr, s * 0.23, -s * 0.07);
      cairo_close_path(cr);
      FillInk(cr, body, lw);
      cairo_move_to(cr, -s * 0.17, s * 0.08);
      cairo_curve_to(cr, -s * 0.3, s * 0.2, -s * 0.4, s * 0.1, -s * 0.45, s * 0.22);
      Ink(cr, lw * 1.2);
      break;
    case Flyer::Dino:
      Circle(cr, s * 0.22, -s * 0.02, s * 0.08);
      FillInk(cr, body, lw);
      cairo_move_to(cr, s * 0.27, -s * 0.05);
      cairo_line_to(cr, s * 0.5, s * 0.02);
      cairo_line_to(cr, s * 0.27, s * 0.03);
      cairo_close_path(cr);
      FillInk(cr, Hex(0xd8b060), lw);
      cairo_move_to(cr, s * 0.16, -s * 0.06);
      cairo_line_to(cr, s * 0.05, -s * 0.2);
      cairo_line_to(cr, s * 0.2, -s * 0.09);
      cairo_close_path(cr);
      FillInk(cr, wing, lw);
      break;
    case Flyer::Dragon:
      Circle(cr, s * 0.23, -s * 0.02, s * 0.1);
      FillInk(cr, body, lw);
      for (double dx : {0.17, 0.24}) {
        cairo_move_to(cr, s * dx, -s * 0.1);
        cairo_line_to(cr, s * (dx - 0.06), -s * 0.24);
        cairo_line_to(cr, s * (dx + 0.04), -s * 0.11);
        cairo_close_path(cr);
        FillInk(cr, Hex(0xe0d0b0), lw * 0.7);
      }
      cairo_move_to(cr, s * 0.33, -s * 0.01);
      cairo_curve_to(cr, s * 0.42, -s * 0.08, s * 0.48, 0, s * 0.5, -s * 0.02);
      cairo_curve_to(cr, s * 0.46, s * 0.06, s * 0.4, s * 0.05, s * 0.33, s * 0.03);
      cairo_close_path(cr);
      FillInk(cr, Hex(0xffa020), lw * 0.6);
      break;
  }
  // Passing s · 0.5 and gap 0 gives one eye of radius 0.035·s at (0.25·s, −0.02·s), on the head of
  // each flyer; it is drawn twice on one spot.
  Eyes(cr, s * 0.25, -s * 0.02, s * 0.5, 0, Hex(0xffe040));
  cairo_restore(cr);
}

// The level's own bonus picture, fitted into an s x s box centred on (x, y):
// what the help says a bonus looks like is what the player meets.
void DrawBonus(cairo_t* cr, Bonus b, double x, double y, double s) {
  const char* name = "";
  switch (b) {
    case Bonus::Score100: name = "data\\+100.png"; break;
    case Bonus::Life25: name = "data\\+50l.png"; break;
    case Bonus::Minus50: name = "data\\-50.png"; break;
    case Bonus::TimeSlow: name = "data\\timeslower.png"; break;
    case Bonus::Elixir: name = "data\\elixir.png"; break;
  }
  // The picture is rendered afresh into its own surface by the scenery painter. The temporary
  // context is destroyed before the surface's size is read.
  cairo_surface_t* picture = NewPictureSurface(name);
  cairo_t* k = cairo_create(picture);
  scenery::PaintBonus(k, name);
  cairo_destroy(k);
  const double w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  // Scaling by the longer side keeps the aspect ratio inside the s × s box. Example: a 64 × 48
  // picture at s 76.8 gives fit 1.2, drawn 76.8 × 57.6 from (x − 38.4, y − 28.8).
  const double fit = s / std::max(w, h);
  cairo_save(cr);
  cairo_translate(cr, x - w * fit / 2, y - h * fit / 2);
  cairo_scale(cr, fit, fit);
  cairo_set_source_surface(cr, picture, 0, 0);
  // The filter is set after set_source_surface because it applies to the pattern that call just
  // made; it governs how the scaled picture is sampled.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(picture);
}

void DrawObstacle(cairo_t* cr, Obstacle o, double x, double y, double s) {
  const double lw = s * 0.03;
  cairo_save(cr);
  switch (o) {
    // The stump is a trapezoid that narrows upward, with its cut top an ellipse squashed to 35% at
    // −0.2·s.
    case Obstacle::Stub:
      cairo_move_to(cr, x - s * 0.3, y + s * 0.3);
      cairo_line_to(cr, x - s * 0.22, y - s * 0.2);
      cairo_line_to(cr, x + s * 0.22, y - s * 0.2);
      cairo_line_to(cr, x + s * 0.3, y + s * 0.3);
      cairo_close_path(cr);
      FillInk(cr, Hex(0x6a4424), lw);
      cairo_save(cr);
      cairo_translate(cr, x, y - s * 0.2);
      cairo_scale(cr, 1, 0.35);
      Circle(cr, 0, 0, s * 0.22);
      cairo_restore(cr);
      FillInk(cr, Hex(0xc8a070), lw);
      break;
    case Obstacle::Stone:
      cairo_move_to(cr, x - s * 0.38, y + s * 0.3);
      cairo_curve_to(cr, x - s * 0.42, y - s * 0.1, x - s * 0.2, y - s * 0.35, x + s * 0.05, y - s * 0.3);
      cairo_curve_to(cr, x + s * 0.35, y - s * 0.25, x + s * 0.42, y + s * 0.05, x + s * 0.38, y + s * 0.3);
      cairo_close_path(cr);
      FillInk(cr, Hex(0x7a7a82), lw);
      cairo_move_to(cr, x - s * 0.2, y - s * 0.15);
      cairo_curve_to(cr, x - s * 0.1, y - s * 0.25, x, y - s * 0.25, x + s * 0.1, y - s * 0.22);
      cairo_set_line_width(cr, lw);
      SetColor(cr, Hex(0xb0b0b8));
      cairo_stroke(cr);
      break;
    case Obstacle::Fire:
      // Two logs are crossed at ±0.3 rad under the flame. Each rotated rectangle is built under a
      // save and restored before FillInk, so the outline is not rotated.
      for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, x, y + s * 0.3);
        cairo_rotate(cr, side * 0.3);
        cairo_rectangle(cr, -s * 0.35, -s * 0.06, s * 0.7, s * 0.12);
        cairo_restore(cr);
        FillInk(cr, Hex(0x6a4424), lw);
      }
      cairo_move_to(cr, x - s * 0.22, y + s * 0.22);
      cairo_curve_to(cr, x - s * 0.3, y - s * 0.1, x - s * 0.05, y - s * 0.2, x, y - s * 0.45);
      cairo_curve_to(cr, x + s * 0.1, y - s * 0.2, x + s * 0.32, y - s * 0.1, x + s * 0.22, y + s * 0.22);
      cairo_close_path(cr);
      FillInk(cr, Hex(0xff7a10), lw);
      // The inner flame is filled with no outline.
      cairo_move_to(cr, x - s * 0.1, y + s * 0.2);
      cairo_curve_to(cr, x - s * 0.12, y, x, y - s * 0.05, x, y - s * 0.2);
      cairo_curve_to(cr, x + s * 0.05, y - s * 0.05, x + s * 0.14, y, x + s * 0.1, y + s * 0.2);
      cairo_close_path(cr);
      SetColor(cr, Hex(0xffd23a));
      cairo_fill(cr);
      break;
    case Obstacle::Lava: {
      cairo_rectangle(cr, x - s * 0.45, y - s * 0.05, s * 0.9, s * 0.35);
      // The gradient uses the caller's y coordinates, so it spans the pit from top to bottom.
      // cairo holds its own reference to the pattern, which is why it can be destroyed right after
      // the fill.
      cairo_pattern_t* p = cairo_pattern_create_linear(0, y - s * 0.05, 0, y + s * 0.3);
      cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.82, 0.23);
      cairo_pattern_add_color_stop_rgb(p, 1, 1, 0.35, 0);
      cairo_set_source(cr, p);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(p);
      Ink(cr, lw);
      for (double dx : {-0.25, 0.1, 0.3}) {
        Circle(cr, x + dx * s, y - s * 0.1, s * 0.05);
        FillInk(cr, Hex(0xffa020), lw * 0.6);
      }
      // Ground walls either side of the pit.
      for (int side : {-1, 1}) {
        // The left wall is shifted a further 0.05·s left and the right wall starts at the edge, so
        // each lies just outside the pit. With x 0 and s 76, the walls cover −38.0 to −34.2 and
        // 34.2 to 38.0.
        cairo_rectangle(cr, x + side * s * 0.45 - (side > 0 ? 0 : s * 0.05), y - s * 0.2, s * 0.05, s * 0.5);
        FillInk(cr, Hex(0x4a3324), lw * 0.6);
      }
      break;
    }
  }
  cairo_restore(cr);
}

void DrawSpellMedallion(cairo_t* cr, const std::string& letter, double x, double y, double s) {
  // A dark disc with a gold ring inside it, and the letter fitted to 0.6·s across. There is no
  // save or restore, so the caller's colour and line width are left changed.
  Circle(cr, x, y, s * 0.42);
  FillInk(cr, Hex(0x2a2238), s * 0.04);
  Circle(cr, x, y, s * 0.34);
  cairo_set_line_width(cr, s * 0.04);
  SetColor(cr, Hex(0xc09a50));
  cairo_stroke(cr);
  TextStyle t;
  t.face = Face::Display;
  t.size = s * 0.52;
  t.fill = {0.85, 0.35, 0.8};
  t.outline = s * 0.02;
  t.outlineColor = kInk;
  DrawTextFitted(cr, Typefaces::Shared(), t, x, y, s * 0.6, letter, Align::Centre);
}

double DrawKeycap(cairo_t* cr, const std::string& name, double left, double y, double h) {
  TextStyle t;
  t.face = Face::Sans;
  t.size = h * 0.52;
  t.fill = Hex(0x1a1410);
  // The width is the larger of h and the label width plus h/2, so a short label gives a square
  // key. Example: h 38 with a label 50 wide gives 69.
  const double w = std::max(h, TextWidth(cr, Typefaces::Shared(), t, name) + h * 0.5);
  RoundedRect(cr, left, y - h / 2, w, h, h * 0.18);
  SetColor(cr, Hex(0x8a7a60));
  cairo_fill(cr);
  // The lighter top is inset 0.07·h at the sides and is 0.78·h tall, so the dark base shows as a
  // thicker lower edge. The outline is then stroked over both layers.
  RoundedRect(cr, left + h * 0.07, y - h / 2 + h * 0.05, w - h * 0.14, h * 0.78, h * 0.14);
  SetColor(cr, Hex(0xe0d4b8));
  cairo_fill(cr);
  RoundedRect(cr, left, y - h / 2, w, h, h * 0.18);
  cairo_set_line_width(cr, 2.5);
  SetColor(cr, kInk);
  cairo_stroke(cr);
  // The label is raised 0.06·h above centre to sit on the lighter top, and fitted to the face
  // width less 0.1·h on each side. The returned width lets the caller place the next cap.
  DrawTextFitted(cr, Typefaces::Shared(), t, left + w / 2, y - h * 0.06, w - h * 0.2, name, Align::Centre);
  return w;
}

void DrawMouse(cairo_t* cr, double x, double y, double s, bool leftButton) {
  const double w = s * 0.5, h = s * 0.8, lw = s * 0.04;
  RoundedRect(cr, x - w / 2, y - h / 2, w, h, w * 0.48);
  FillInk(cr, Hex(0xe0d4b8), lw);
  // The lit button is the left half of the top 40% of the body. It is clipped to the rounded
  // outline so its corner follows the curve.
  if (leftButton) {
    cairo_save(cr);
    RoundedRect(cr, x - w / 2, y - h / 2, w, h, w * 0.48);
    cairo_clip(cr);
    cairo_rectangle(cr, x - w / 2, y - h / 2, w / 2, h * 0.4);
    SetColor(cr, Hex(0xff5a30));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // The divider lines meet the lit area's lower edge, 0.4·h below the top (y − 0.1·h). The body
  // outline is stroked again last to cover the lit fill's edge.
  cairo_move_to(cr, x - w / 2, y - h * 0.1);
  cairo_line_to(cr, x + w / 2, y - h * 0.1);
  cairo_move_to(cr, x, y - h / 2);
  cairo_line_to(cr, x, y - h * 0.1);
  Ink(cr, lw * 0.7);
  RoundedRect(cr, x - w / 2, y - h / 2, w, h, w * 0.48);
  Ink(cr, lw);
}

void DrawTrophy(cairo_t* cr, double x, double y, double s) {
  const Rgb gold = Hex(0xe0b040);
  const double l = s * 0.03;
  // The handles are two rings stroked twice, wide in ink and then narrower in gold, centred at
  // ±0.25·s and 0.18·s above y.
  for (int side : {-1, 1}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + side * s * 0.25, y - s * 0.18, s * 0.1, 0, 2 * M_PI);
    cairo_set_line_width(cr, s * 0.07);
    SetColor(cr, kInk);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, s * 0.035);
    SetColor(cr, gold);
    cairo_stroke(cr);
  }
  // One closed path for the cup, stem and foot, symmetric about x; the highlight stroke is drawn
  // on top of it without an outline. Like the medallion, the trophy leaves colour and line width
  // changed.
  cairo_move_to(cr, x - s * 0.28, y - s * 0.35);
  cairo_line_to(cr, x + s * 0.28, y - s * 0.35);
  cairo_curve_to(cr, x + s * 0.28, y, x + s * 0.1, y + s * 0.08, x + s * 0.05, y + s * 0.12);
  cairo_line_to(cr, x + s * 0.05, y + s * 0.25);
  cairo_line_to(cr, x + s * 0.18, y + s * 0.3);
  cairo_line_to(cr, x + s * 0.18, y + s * 0.4);
  cairo_line_to(cr, x - s * 0.18, y + s * 0.4);
  cairo_line_to(cr, x - s * 0.18, y + s * 0.3);
  cairo_line_to(cr, x - s * 0.05, y + s * 0.25);
  cairo_line_to(cr, x - s * 0.05, y + s * 0.12);
  cairo_curve_to(cr, x - s * 0.1, y + s * 0.08, x - s * 0.28, y, x - s * 0.28, y - s * 0.35);
  cairo_close_path(cr);
  FillInk(cr, gold, l);
  cairo_move_to(cr, x - s * 0.18, y - s * 0.3);
  cairo_curve_to(cr, x - s * 0.18, y - s * 0.1, x - s * 0.12, y, x - s * 0.06, y + s * 0.04);
  cairo_set_line_width(cr, l * 1.2);
  SetColor(cr, Hex(0xfff0a0));
  cairo_stroke(cr);
}
