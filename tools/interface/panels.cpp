// The frames of the options, records, record entry, help and yes/no screens.
// Each leaves a plain dark area exactly where the game prints, so its red
// and purple texts read; positions are world units, as the game prints them.
#include <cmath>
#include <string>

#include "tools/interface/paint.h"
#include "tools/interface/parts.h"

namespace {

const Rgb kInk = Hex(0x0c0a10);

struct Box {
  double x0, y0, x1, y1;  // world units, y0 below y1
};

void StoneFrame(Canvas& c, std::uint32_t seed) {
  const double inset = 6;
  StoneSlab(c.cr, inset, inset, c.w - 2 * inset, c.h - 2 * inset, 34, Hex(0x332c3d), seed, 36);
  Outline(c.cr, inset, inset, c.w - 2 * inset, c.h - 2 * inset, 34, 8);
  RoundedRect(c.cr, inset + 16, inset + 16, c.w - 2 * inset - 32, c.h - 2 * inset - 32, 22);
  cairo_set_line_width(c.cr, 3);
  SetColor(c.cr, Hex(0x8a6a3a));
  cairo_stroke(c.cr);
  for (double x : {inset + 30.0, c.w - inset - 30.0}) {
    for (double y : {inset + 30.0, c.h - inset - 30.0}) Rivet(c.cr, x, y, 9);
  }
}

void TextArea(Canvas& c, const Box& b) {
  DarkParchment(c.cr, c.X(b.x0), c.Y(b.y1), c.X(b.x1) - c.X(b.x0), c.Y(b.y0) - c.Y(b.y1), 16);
}

// A bronze-edged plaque carrying a title in the display face.
void TitlePlaque(Canvas& c, const Box& b, const std::string& title) {
  cairo_t* cr = c.cr;
  const double x = c.X(b.x0), y = c.Y(b.y1), w = c.X(b.x1) - x, h = c.Y(b.y0) - y;
  RoundedRect(cr, x, y, w, h, h * 0.3);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.16, 0.16);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.2, 0.07, 0.09);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  RoundedRect(cr, x + 6, y + 6, w - 12, h - 12, h * 0.22);
  cairo_set_line_width(cr, 3);
  SetColor(cr, Hex(0xc09a50));
  cairo_stroke(cr);
  Outline(cr, x, y, w, h, h * 0.3, 6);
  TextStyle s;
  s.face = Face::Display;
  s.size = h * 0.62;
  s.fill = Hex(0xf0d08a);
  s.outline = 3.5;
  s.outlineColor = kInk;
  s.shadow = 4;
  DrawTextFitted(cr, Typefaces::Shared(), s, x + w / 2, y + h / 2, w - h, title, Align::Centre);
}

void Separator(Canvas& c, double x0, double x1, double y) {
  cairo_t* cr = c.cr;
  cairo_move_to(cr, c.X(x0), c.Y(y));
  cairo_line_to(cr, c.X(x1), c.Y(y));
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(0x8a6a3a), 0.6);
  cairo_stroke(cr);
  const double mx = (c.X(x0) + c.X(x1)) / 2;
  cairo_move_to(cr, mx - 9, c.Y(y));
  cairo_line_to(cr, mx, c.Y(y) - 7);
  cairo_line_to(cr, mx + 9, c.Y(y));
  cairo_line_to(cr, mx, c.Y(y) + 7);
  cairo_close_path(cr);
  SetColor(cr, Hex(0xa8864a));
  cairo_fill(cr);
}

// A field the player types into: a shade darker, with a faint rim.
void Field(Canvas& c, const Box& b) {
  cairo_t* cr = c.cr;
  RoundedRect(cr, c.X(b.x0), c.Y(b.y1), c.X(b.x1) - c.X(b.x0), c.Y(b.y0) - c.Y(b.y1), 8);
  SetColor(cr, Hex(0x0f0c15));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(0x5a4a3a));
  cairo_stroke(cr);
}

void Options(AssetWriter& out) {
  Canvas c("data\\Opt.png");
  StoneFrame(c, 201);
  // Rows are printed from x -5.5 at y 4.5 .. -7; values reach about x 7.3.
  TextArea(c, {-7.4, -8.3, 8.6, 5.7});
  TitlePlaque(c, {-4.8, 6.15, 4.8, 8.55}, L("НАСТРОЙКИ", "OPTIONS"));
  Separator(c, -6, 7, -4.4);
  c.Save(out);
}

void Records(AssetWriter& out) {
  Canvas c("data\\High.png");
  StoneFrame(c, 202);
  // Ten rows at y 6.5 - 1.12 i from x -5.5, then the three labels at y -7 and -8.
  TextArea(c, {-7.4, -8.75, 8.6, 6.15});
  TitlePlaque(c, {-4.2, 6.55, 4.2, 8.75}, L("РЕКОРДЫ", "HIGH SCORES"));
  Separator(c, -6, 7, -6.1);
  c.Save(out);
}

void RecordEntryPanel(AssetWriter& out) {
  Canvas c("data\\Records.png");
  StoneFrame(c, 203);
  TextArea(c, {-7.4, -8.3, 8.6, 5.2});
  TitlePlaque(c, {-5.6, 5.75, 5.6, 8.1}, L("НОВЫЙ РЕКОРД", "NEW RECORD"));
  // The name (y 0) and country (y -2) are typed here.
  Field(c, {-5.8, -0.42, 2.6, 0.42});
  Field(c, {-5.8, -2.42, 2.6, -1.58});
  Separator(c, -6, 7, -4.1);
  c.Save(out);
}

void HelpFrame(AssetWriter& out) {
  Canvas c("data\\Help.png");
  StoneFrame(c, 204);
  cairo_t* cr = c.cr;
  // The page picture covers -8..8 x -6.6..4.6; a dark sunk window behind it.
  const double x = c.X(-8.2), y = c.Y(4.8), w = c.X(8.2) - x, h = c.Y(-6.7) - y;
  RoundedRect(cr, x, y, w, h, 10);
  SetColor(cr, Hex(0x0d0b12));
  cairo_fill(cr);
  RoundedRect(cr, x, y, w, h, 10);
  cairo_set_line_width(cr, 4);
  SetColor(cr, Hex(0x8a6a3a));
  cairo_stroke(cr);
  Outline(cr, x - 4, y - 4, w + 8, h + 8, 12, 4);
  TitlePlaque(c, {-4.2, 5.35, 4.2, 7.75}, L("ПОМОЩЬ", "HELP"));
  // The three labels are printed at y -7 from x -5.2, -0.5 and 3.8.
  TextArea(c, {-6.2, -7.8, 6.9, -6.74});
  c.Save(out);
}

void Query(AssetWriter& out) {
  Canvas c("data\\Query.png");
  StoneFrame(c, 205);
  // Lines from x -4.4 at y 2 .. -1, answers at y -2.5.
  TextArea(c, {-5.6, -3.75, 5.6, 3.0});
  // A small crest above the question.
  cairo_t* cr = c.cr;
  const double cx = c.X(0), top = c.Y(4.35), bottom = c.Y(3.05);
  cairo_move_to(cr, cx - 26, top);
  cairo_line_to(cr, cx + 26, top);
  cairo_line_to(cr, cx + 26, (top + bottom) / 2);
  cairo_curve_to(cr, cx + 26, bottom - 10, cx + 8, bottom, cx, bottom + 4);
  cairo_curve_to(cr, cx - 8, bottom, cx - 26, bottom - 10, cx - 26, (top + bottom) / 2);
  cairo_close_path(cr);
  SetColor(cr, Hex(0x7a2020));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 5);
  SetColor(cr, kInk);
  cairo_stroke(cr);
  TextStyle s;
  s.face = Face::Display;
  s.size = 44;
  s.fill = Hex(0xf0d08a);
  s.outline = 2.5;
  s.outlineColor = kInk;
  DrawTextFitted(cr, Typefaces::Shared(), s, cx, (top + bottom) / 2, 40, "?", Align::Centre);
  c.Save(out);
}

}  // namespace

void DrawPanels(AssetWriter& out) {
  Options(out);
  Records(out);
  RecordEntryPanel(out);
  HelpFrame(out);
  if (!EnglishPass()) Query(out);  // no words
}
