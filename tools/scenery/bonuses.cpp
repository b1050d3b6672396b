// The five pickups lying on the ground: coins, the life potion, the cursed
// pouch, the hourglass and the murky elixir. Each rests on the bottom edge.
// The help page's bonus rows are painted by these same painters.
#include <cmath>

#include "tools/scenery/paint.h"
#include "tools/scenery/scenery.h"

namespace scenery {
namespace {

constexpr double kPi = 3.14159265358979323846;

const Rgb kGold = Hex("#e8b42c");
const Rgb kGlassLine = Hex("#1c1a26");
const Rgb kCork = Hex("#8a6438");

// Returns a path builder that traces a unit circle under a translate and scale, giving radii rx
// and ry. cairo_restore removes the transform but keeps the path, so a later stroke width is not
// squashed along with it.
PathFn Ellipse(double cx, double cy, double rx, double ry) {
  return [=](cairo_t* k) {
    cairo_save(k);
    cairo_translate(k, cx, cy);
    cairo_scale(k, rx, ry);
    cairo_arc(k, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(k);
  };
}

// Traces the four corner arcs clockwise from the top right, and close_path adds the left edge. The
// new sub-path keeps it from being joined to any earlier point. The corners only stay apart while
// r is at most half of w and of h.
PathFn RoundRect(double x, double y, double w, double h, double r) {
  return [=](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_arc(k, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(k, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(k, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(k, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(k);
  };
}

// A coin seen at a slant: its rim, then its face with a stamped mark.
void Coin(cairo_t* cr, double cx, double cy, double r, double o) {
  // The rim is the same ellipse 2 px lower in a darker gold. The face painted over it leaves only
  // a lower sliver visible, which reads as the coin's thickness.
  LitShape(cr, Ellipse(cx, cy + 2, r, r * 0.42), Darker(kGold, 0.3), 1, o);
  LitShape(cr, Ellipse(cx, cy, r, r * 0.42), kGold, 1.6, o);
  // Drops any leftover path so the stroke below outlines only the inner stamp.
  cairo_new_path(cr);
  Ellipse(cx, cy, r * 0.55, r * 0.22)(cr);
  cairo_set_line_width(cr, 1.2);
  SetColor(cr, Darker(kGold, 0.35));
  cairo_stroke(cr);
}

// A gleam: a small four-pointed star.
void Gleam(cairo_t* cr, double x, double y, double r) {
  // The tips sit r out along the axes and the inner corners only 0.22·r out on the diagonals,
  // which keeps the four arms thin.
  cairo_new_path(cr);
  cairo_move_to(cr, x, y - r);
  cairo_line_to(cr, x + r * 0.22, y - r * 0.22);
  cairo_line_to(cr, x + r, y);
  cairo_line_to(cr, x + r * 0.22, y + r * 0.22);
  cairo_line_to(cr, x, y + r);
  cairo_line_to(cr, x - r * 0.22, y + r * 0.22);
  cairo_line_to(cr, x - r, y);
  cairo_line_to(cr, x - r * 0.22, y - r * 0.22);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 0.9);
  cairo_fill(cr);
}

void PaintCoins(cairo_t* cr) {
  const double o = 1.6;
  // Three stacks of different heights, then a couple of loose coins in front.
  const double stacks[3][2] = {{24, 4}, {46, 6}, {62, 3}};
  for (const auto& s : stacks) {
    // Each row is {x, coin count}. Coins go bottom-up, 5.5 px apart from y 70, so each one
    // overlaps the coin below it. For example, the x 46 stack of 6 coins tops out at 70 − 5·5.5 =
    // 42.5.
    for (int i = 0; i < static_cast<int>(s[1]); ++i) Coin(cr, s[0], 70 - i * 5.5, 12, o);
  }
  // The loose coins are painted after the stacks so they sit in front of them.
  Coin(cr, 14, 74, 10, o);
  Coin(cr, 58, 75, 11, o);
  Gleam(cr, 40, 40, 5);
  OutlinedText(cr, "+100", 40, 17, 25, Hex("#ffd84a"), Hex("#3a2008"), 2.4);
}

// Glass: the bottle shape filled with dark glass, the liquid up to `level`,
// a white gleam on the upper left, and the outline.
void Bottle(cairo_t* cr, const PathFn& shape, double level, const Rgb& liquid, double o) {
  // The liquid band assumes every bottle shape lies within x 0..40. The flask spans 2..38 and the
  // elixir bottle 5..35.
  const double W = 40;
  // The whole shape is filled with empty dark glass first, so whatever lies above `level` shows as
  // glass.
  LitShape(cr, shape, Hex("#3a3848"), 0, 0);
  cairo_save(cr);
  cairo_new_path(cr);
  shape(cr);
  // The clip confines the liquid rectangle and its surface band to the bottle's outline, whatever
  // their size.
  cairo_clip(cr);
  // The rectangle runs from `level` 100 px down and 10 px past each side, so the clip alone
  // decides where the liquid ends.
  LitShape(
      cr, [&](cairo_t* k) { cairo_rectangle(k, -10, level, W + 20, 100); }, liquid, Lighter(liquid, 0.3),
      Darker(liquid, 0.35), 4, 0, liquid);
  // Surface of the liquid.
  cairo_rectangle(cr, 0, level, W, 2);
  SetColor(cr, Lighter(liquid, 0.45));
  cairo_fill(cr);
  // The clip is dropped before the outline. A clipped stroke would lose its outer half.
  cairo_restore(cr);
  cairo_new_path(cr);
  shape(cr);
  cairo_set_line_width(cr, o);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColor(cr, kGlassLine);
  cairo_stroke(cr);
}

// A round-capped, 80% white stroke, drawn over the glass after its outline.
void GlassGleam(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 2.6);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  cairo_stroke(cr);
}

void PaintLifePotion(cairo_t* cr) {
  const double o = 2.2;
  // A neck 10 px wide from y 30 to 40, widening into a round belly that reaches y 78.
  auto flask = [](cairo_t* k) {
    cairo_move_to(k, 15, 30);
    cairo_line_to(k, 15, 40);
    cairo_curve_to(k, 4, 44, 2, 54, 2, 60);
    cairo_curve_to(k, 2, 72, 10, 78, 20, 78);
    cairo_curve_to(k, 30, 78, 38, 72, 38, 60);
    cairo_curve_to(k, 38, 54, 36, 44, 25, 40);
    cairo_line_to(k, 25, 30);
    cairo_close_path(k);
  };
  // Level 48 puts the liquid surface just below the neck, across the belly's shoulder.
  Bottle(cr, flask, 48, Hex("#c8182a"), o);
  // A small heart on the liquid says "life".
  cairo_new_path(cr);
  cairo_move_to(cr, 20, 70);
  cairo_curve_to(cr, 12, 64, 13, 57, 17, 57);
  cairo_curve_to(cr, 19, 57, 20, 59, 20, 60);
  cairo_curve_to(cr, 20, 59, 21, 57, 23, 57);
  cairo_curve_to(cr, 27, 57, 28, 64, 20, 70);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1.0, 0.75, 0.75);
  cairo_fill(cr);
  GlassGleam(cr, 8, 56, 11, 48);
  // Cork and its lip.
  LitShape(cr, RoundRect(13, 20, 14, 12, 3), kCork, 2, o);
  LitShape(cr, RoundRect(12, 29, 16, 4, 1.5), Hex("#5a5868"), 1, o * 0.8);
}

void PaintCursedPouch(cairo_t* cr) {
  const double o = 2.0;
  const Rgb cloth = Hex("#4a2a5e");
  // Wisps of a curse rising from it.
  for (int i = 0; i < 3; ++i) {
    cairo_new_path(cr);
    // Each wisp is the same curve shifted 8 px per step, giving starts at x 12, 20 and 28 on the
    // pouch's neck.
    cairo_move_to(cr, 12 + i * 8, 38);
    cairo_curve_to(cr, 6 + i * 8, 32, 18 + i * 8, 30, 12 + i * 8, 24);
    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgba(cr, 0.55, 0.95, 0.45, 0.7);
    cairo_stroke(cr);
  }
  // The pouch, gathered at the neck.
  auto pouch = [](cairo_t* k) {
    cairo_move_to(k, 14, 40);
    cairo_curve_to(k, 2, 50, 2, 78, 20, 78);
    cairo_curve_to(k, 38, 78, 38, 50, 26, 40);
    cairo_close_path(k);
  };
  LitShape(cr, pouch, cloth, 3.5, o);
  // The gathered cloth at the neck, then the tie band just below it.
  LitShape(cr, Ellipse(20, 39, 9, 4), Darker(cloth, 0.2), 1.2, o);
  LitShape(cr, RoundRect(12, 42, 16, 4, 2), Hex("#7a5a30"), 1, o * 0.8);
  // A skull on it.
  LitShape(cr, Ellipse(20, 59, 7, 6.5), Hex("#e4dcc8"), 1.4, 1.4);
  // The jaw block overlaps the bottom of the round head.
  LitShape(cr, RoundRect(16, 63, 8, 5, 1.5), Hex("#e4dcc8"), 1, 1.4);
  cairo_new_path(cr);
  cairo_arc(cr, 17.3, 59, 1.9, 0, 2 * kPi);
  // A new sub-path keeps the two sockets from being joined by a line, so one fill paints both.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 22.7, 59, 1.9, 0, 2 * kPi);
  cairo_set_source_rgb(cr, 0.12, 0.05, 0.12);
  cairo_fill(cr);
  OutlinedText(cr, "-50", 20, 12, 16, Hex("#ff3030"), Hex("#200808"), 2.0);
}

void PaintHourglass(cairo_t* cr) {
  const double o = 2.0;
  const Rgb wood = Hex("#6e4a2a");
  // Two bulbs meeting at a 4 px waist (x 18..22) at y 50.
  auto glass = [](cairo_t* k) {
    cairo_move_to(k, 9, 24);
    cairo_curve_to(k, 9, 40, 18, 44, 18, 50);
    cairo_curve_to(k, 18, 56, 9, 60, 9, 74);
    cairo_line_to(k, 31, 74);
    cairo_curve_to(k, 31, 60, 22, 56, 22, 50);
    cairo_curve_to(k, 22, 44, 31, 40, 31, 24);
    cairo_close_path(k);
  };
  LitShape(cr, glass, Hex("#4a5068"), 0, 0);
  // Pale blue sand: a little left above, a heap below and the falling thread.
  const Rgb sand = Hex("#9ad4ff");
  cairo_save(cr);
  cairo_new_path(cr);
  glass(cr);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 10, 36);
  // The upper sand is a triangle from y 36 that narrows to the waist.
  cairo_line_to(cr, 30, 36);
  cairo_line_to(cr, 20, 50);
  cairo_close_path(cr);
  SetColor(cr, sand);
  cairo_fill(cr);
  cairo_new_path(cr);
  // The heap is wider than the glass (x 6..34). The clip trims it to the bulb.
  cairo_move_to(cr, 6, 76);
  cairo_curve_to(cr, 10, 66, 16, 60, 20, 60);
  cairo_curve_to(cr, 24, 60, 30, 66, 34, 76);
  cairo_close_path(cr);
  SetColor(cr, sand);
  cairo_fill(cr);
  // The thread runs from y 48 to 61, so it overlaps both the upper sand and the heap's top at y
  // 60.
  cairo_rectangle(cr, 19.2, 48, 1.6, 13);
  SetColor(cr, Lighter(sand, 0.4));
  cairo_fill(cr);
  // As in Bottle, the clip ends before the outline so the stroke is drawn whole.
  cairo_restore(cr);
  cairo_new_path(cr);
  glass(cr);
  cairo_set_line_width(cr, o);
  SetColor(cr, kGlassLine);
  cairo_stroke(cr);
  GlassGleam(cr, 12, 28, 12, 36);
  // Wooden frame: two posts and the caps.
  LitShape(cr, RoundRect(4, 22, 4, 54, 1.5), wood, 1, o * 0.8);
  LitShape(cr, RoundRect(32, 22, 4, 54, 1.5), wood, 1, o * 0.8);
  LitShape(cr, RoundRect(2, 16, 36, 7, 2.5), wood, 1.8, o);
  LitShape(cr, RoundRect(2, 72, 36, 7, 2.5), wood, 1.8, o);
}

void PaintElixir(cairo_t* cr) {
  const double o = 2.2;
  const Rgb murk = Hex("#4f7a22");
  auto bottle = [](cairo_t* k) {
    cairo_move_to(k, 15, 20);
    cairo_line_to(k, 15, 32);
    cairo_curve_to(k, 6, 34, 5, 38, 5, 44);
    cairo_line_to(k, 5, 73);
    cairo_curve_to(k, 5, 77, 7, 78, 10, 78);
    cairo_line_to(k, 30, 78);
    cairo_curve_to(k, 33, 78, 35, 77, 35, 73);
    cairo_line_to(k, 35, 44);
    cairo_curve_to(k, 35, 38, 34, 34, 25, 32);
    cairo_line_to(k, 25, 20);
    cairo_close_path(k);
  };
  // Level 42 starts the murk near the top of the body, below the shoulder.
  Bottle(cr, bottle, 42, murk, o);
  // Sediment and bubbles in the murk.
  cairo_save(cr);
  cairo_new_path(cr);
  bottle(cr);
  cairo_clip(cr);
  // The sediment band spans y 70..80, and the clip cuts it to the bottle's floor.
  cairo_rectangle(cr, 0, 70, 40, 10);
  SetColor(cr, Darker(murk, 0.45));
  cairo_fill(cr);
  // Each row is {x, y, radius}. The bubbles are stroked rings, not fills.
  const double bubbles[][3] = {{14, 50, 2.2}, {24, 56, 1.6}, {18, 63, 1.4}, {27, 47, 1.3}};
  for (const auto& b : bubbles) {
    cairo_new_path(cr);
    cairo_arc(cr, b[0], b[1], b[2], 0, 2 * kPi);
    cairo_set_line_width(cr, 1);
    SetColor(cr, Lighter(murk, 0.5));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  // A parchment label with a swirl.
  LitShape(cr, RoundRect(9, 52, 22, 13, 2), Hex("#d8c8a0"), 1.2, 1.4);
  cairo_new_path(cr);
  // The arc stops at 1.6π, so the swirl is left open.
  cairo_arc(cr, 20, 58.5, 3.5, 0, 1.6 * kPi);
  cairo_set_line_width(cr, 1.4);
  SetColor(cr, Hex("#3a5a18"));
  cairo_stroke(cr);
  GlassGleam(cr, 9, 46, 9, 68);
  LitShape(cr, RoundRect(13, 11, 14, 11, 3), kCork, 2, o);
}

// Pairs a picture's name in the game's data with the painter that draws it.
struct BonusPainter {
  const char* gameName;
  void (*paint)(cairo_t*);
};

// Table order sets the order in which WriteBonuses emits the pictures. Lookups compare names
// exactly, including the backslash.
constexpr BonusPainter kBonusPainters[] = {
    {"data\\+100.png", PaintCoins},         {"data\\+50l.png", PaintLifePotion},
    {"data\\-50.png", PaintCursedPouch},    {"data\\timeslower.png", PaintHourglass},
    {"data\\elixir.png", PaintElixir},
};

}  // namespace

// A linear search that paints with the first entry whose name matches exactly. If no name matches,
// it returns false and draws nothing.
bool PaintBonus(cairo_t* cr, const std::string& gameName) {
  for (const BonusPainter& p : kBonusPainters) {
    if (gameName == p.gameName) {
      p.paint(cr);
      return true;
    }
  }
  return false;
}

void WriteBonuses(AssetWriter& out) {
  for (const BonusPainter& p : kBonusPainters) {
    // Each picture gets its own canvas, named after its table entry, which is painted and then
    // saved to `out`.
    Canvas c(p.gameName);
    p.paint(c.cr());
    c.Save(out);
  }
}

}  // namespace scenery
