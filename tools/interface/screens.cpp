// The heads-up panel and life bar, the pointer, the loading, menu and
// game-over pictures and the main menu's buttons.
#include <cmath>
#include <string>

#include "tools/interface/paint.h"
#include "tools/interface/parts.h"
#include "tools/interface/vista.h"

namespace {

const Rgb kLabelGold = Hex(0xd9b46a);
const Rgb kInk = Hex(0x0c0a10);

TextStyle Label(double size) {
  TextStyle s;
  s.face = Face::Display;
  s.size = size;
  s.fill = kLabelGold;
  s.outline = size * 0.06;
  s.outlineColor = kInk;
  s.shadow = size * 0.05;
  return s;
}

// A sunk dark box where the game prints its numbers.
void Recess(cairo_t* cr, double x0, double y0, double x1, double y1, double radius) {
  RoundedRect(cr, x0, y0, x1 - x0, y1 - y0, radius);
  SetColor(cr, Hex(0x120f19));
  cairo_fill(cr);
  cairo_save(cr);
  RoundedRect(cr, x0, y0, x1 - x0, y1 - y0, radius);
  cairo_clip(cr);
  cairo_set_line_width(cr, 6);
  RoundedRect(cr, x0 - 1.5, y0 - 1.5, x1 - x0, y1 - y0, radius);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_stroke(cr);
  cairo_restore(cr);
  RoundedRect(cr, x0, y0, x1 - x0, y1 - y0, radius);
  cairo_set_line_width(cr, 2);
  SetColor(cr, Hex(0x8a6a3a));
  cairo_stroke(cr);
}

void HudPanel(AssetWriter& out) {
  Canvas c("data\\interface.png", 0, 11);
  cairo_t* cr = c.cr;
  const Typefaces& tf = Typefaces::Shared();
  // Stone band across the whole top; the lowest pixels stay open so the
  // scene shows under a bronze lip.
  const double bottom = 108;
  StoneSlab(cr, -20, -20, c.w + 40, bottom + 20, 10, Hex(0x2e2838), 11, 30);
  cairo_set_line_width(cr, 5);
  cairo_move_to(cr, 0, bottom - 4);
  cairo_line_to(cr, c.w, bottom - 4);
  SetColor(cr, Hex(0x8a6a3a));
  cairo_stroke(cr);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 0, bottom);
  cairo_line_to(cr, c.w, bottom);
  SetColor(cr, kInk);
  cairo_stroke(cr);
  // Small bronze pennants hanging from the lip, between the fields.
  for (double px : {60.0, 540.0, 1022.0, 1318.0}) {
    cairo_move_to(cr, px - 12, bottom - 2);
    cairo_line_to(cr, px + 12, bottom - 2);
    cairo_line_to(cr, px, c.h - 1.5);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x7a2020));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, kInk);
    cairo_stroke(cr);
  }

  const double mid = c.Y(11.1);  // the numbers' vertical middle
  // Level: printed from x -9, at most three digits.
  Recess(cr, c.X(-9.25), mid - 27, c.X(-6.6), mid + 27, 8);
  DrawTextFitted(cr, tf, Label(40), c.X(-9.5), mid, c.X(-9.5) - c.X(-15.2), L("УРОВЕНЬ", "LEVEL"), Align::Right);
  // Score: printed from x -1, up to seven digits.
  Recess(cr, c.X(-1.25), mid - 27, c.X(2.55), mid + 27, 8);
  DrawTextFitted(cr, tf, Label(40), c.X(-1.5), mid, c.X(-1.5) - c.X(-6.2), L("ОЧКИ", "SCORE"), Align::Right);
  // Life bar frame: the bar sprite's visible part spans x 5..10, y 10.84..11.16.
  Recess(cr, c.X(4.9), c.Y(11.16) - 5, c.X(10.1), c.Y(10.84) + 5, 6);
  DrawTextFitted(cr, tf, Label(30), c.X(4.75), c.Y(11), c.X(4.75) - c.X(2.7), L("ЖИЗНЬ", "LIFE"), Align::Right);
  // Spell slot: the letter is printed at x 15.
  Recess(cr, c.X(14.7), mid - 24, c.X(15.95), mid + 24, 8);
  DrawTextFitted(cr, tf, Label(34), c.X(14.5), mid, c.X(14.5) - c.X(10.4), L("МАГИЯ", "SPELL"), Align::Right);
  // A crossed-swords emblem at the far left.
  cairo_save(cr);
  cairo_translate(cr, 48, mid);
  for (int s : {-1, 1}) {
    cairo_save(cr);
    cairo_rotate(cr, s * 0.75);
    cairo_rectangle(cr, -4, -34, 8, 52);
    SetColor(cr, Hex(0xb9c0c8));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, kInk);
    cairo_stroke(cr);
    cairo_rectangle(cr, -13, 16, 26, 6);
    SetColor(cr, Hex(0xb08a3a));
    cairo_fill_preserve(cr);
    SetColor(cr, kInk);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  cairo_restore(cr);
  c.Save(out);
}

void LifeBar(AssetWriter& out) {
  if (EnglishPass()) return;  // no words
  // The game scales this picture about its centre and moves it so the left
  // end stays put; that holds only if the red fills the middle 1.25/1.6 of
  // the width, so the margins stay transparent.
  Canvas c("data\\bar.png");
  cairo_t* cr = c.cr;
  const double visible = c.w * 1.25 / 1.6;
  const double x0 = (c.w - visible) / 2;
  cairo_rectangle(cr, x0, 0, visible, c.h);
  SetColor(cr, Hex(0xb01818));
  cairo_fill(cr);
  cairo_rectangle(cr, x0, 1, visible, c.h * 0.3);
  SetColor(cr, Hex(0xff5a4a));
  cairo_fill(cr);
  cairo_rectangle(cr, x0, c.h * 0.72, visible, c.h * 0.28);
  SetColor(cr, Hex(0x6a0a0a));
  cairo_fill(cr);
  c.Save(out);
}

}  // namespace

void DrawHud(AssetWriter& out) {
  HudPanel(out);
  LifeBar(out);
}

void DrawCursor(AssetWriter& out) {
  // The game centres this picture on the pointer, so the arrow's tip is the
  // picture's centre and the arrow lies in the lower-right quarter.
  Canvas c("data\\cursor.png");
  cairo_t* cr = c.cr;
  const double t = c.w / 2.0;
  auto arrow = [&] {
    cairo_move_to(cr, t, t);
    cairo_line_to(cr, t + 0, t + 33);
    cairo_line_to(cr, t + 8, t + 25);
    cairo_line_to(cr, t + 15, t + 38);
    cairo_line_to(cr, t + 22, t + 34);
    cairo_line_to(cr, t + 15, t + 22);
    cairo_line_to(cr, t + 26, t + 22);
    cairo_close_path(cr);
  };
  arrow();
  SetColor(cr, Hex(0xc9ced6));
  cairo_fill(cr);
  // Shade on the lower-right facet, highlight along the upper-left edge.
  cairo_move_to(cr, t + 4, t + 10);
  cairo_line_to(cr, t + 8, t + 25);
  cairo_line_to(cr, t + 15, t + 22);
  cairo_line_to(cr, t + 26, t + 22);
  cairo_close_path(cr);
  SetColor(cr, Hex(0x7d8590));
  cairo_fill(cr);
  cairo_move_to(cr, t + 2.5, t + 6);
  cairo_line_to(cr, t + 2.5, t + 26);
  cairo_set_line_width(cr, 2.5);
  SetColor(cr, Hex(0xffffff));
  cairo_stroke(cr);
  arrow();
  cairo_set_line_width(cr, 3);
  SetColor(cr, kInk);
  cairo_stroke(cr);
  // A gold stud where the gauntlet's cuff would be.
  cairo_arc(cr, t + 18.5, t + 33, 3.2, 0, 2 * M_PI);
  SetColor(cr, Hex(0xd9a640));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1.5);
  SetColor(cr, kInk);
  cairo_stroke(cr);
  c.Save(out);
}

void DrawTitleScreens(AssetWriter& out) {
  const Typefaces& tf = Typefaces::Shared();
  if (!EnglishPass()) {  // the title is the same in every language
    Canvas c("data\\background.png");
    PaintVista(c.cr, c.w, c.h, 1.0);
    TitleWord(c.cr, c.w / 2.0, c.Y(8.75), 230, c.w * 0.8);
    // A dusky veil down the middle column, where the buttons stand.
    cairo_pattern_t* veil = cairo_pattern_create_linear(c.X(-8), 0, c.X(8), 0);
    cairo_pattern_add_color_stop_rgba(veil, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(veil, 0.3, 0.03, 0.02, 0.06, 0.35);
    cairo_pattern_add_color_stop_rgba(veil, 0.7, 0.03, 0.02, 0.06, 0.35);
    cairo_pattern_add_color_stop_rgba(veil, 1, 0, 0, 0, 0);
    cairo_rectangle(c.cr, c.X(-8), c.Y(5.3), c.X(8) - c.X(-8), c.Y(-11.5) - c.Y(5.3));
    cairo_set_source(c.cr, veil);
    cairo_fill(c.cr);
    cairo_pattern_destroy(veil);
    c.Save(out);
  }
  {
    Canvas c("data\\loading.png");
    PaintVista(c.cr, c.w, c.h, 0.45);
    TitleWord(c.cr, c.w / 2.0, c.Y(3), 250, c.w * 0.8);
    TextStyle s = Label(90);
    s.fill = Hex(0xe8d6b0);
    DrawText(c.cr, tf, s, c.w / 2.0, c.Y(-4.5), L("ЗАГРУЗКА...", "LOADING..."), Align::Centre);
    c.Save(out);
  }
  {
    Canvas c("data\\gameover.png");
    cairo_t* cr = c.cr;
    const double top = 150, bottom = 490, left = 40, right = c.w - 40.0, notch = 70;
    auto banner = [&] {
      cairo_move_to(cr, left, top);
      cairo_line_to(cr, right, top);
      cairo_line_to(cr, right - notch, (top + bottom) / 2);
      cairo_line_to(cr, right, bottom);
      cairo_line_to(cr, left, bottom);
      cairo_line_to(cr, left + notch, (top + bottom) / 2);
      cairo_close_path(cr);
    };
    banner();
    SetColor(cr, Hex(0x1c1018));
    cairo_fill(cr);
    // Folds: a lighter band on top, a shade at the bottom.
    cairo_save(cr);
    banner();
    cairo_clip(cr);
    cairo_rectangle(cr, 0, top, c.w, 26);
    SetColor(cr, Hex(0x3a2030));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, bottom - 30, c.w, 30);
    SetColor(cr, Hex(0x0e070c));
    cairo_fill(cr);
    for (double y : {top + 40.0, bottom - 44.0}) {
      cairo_move_to(cr, 0, y);
      cairo_line_to(cr, c.w, y);
      cairo_set_line_width(cr, 4);
      SetColor(cr, Hex(0x8a6a3a));
      cairo_stroke(cr);
    }
    cairo_restore(cr);
    banner();
    cairo_set_line_width(cr, 12);
    SetColor(cr, kInk);
    cairo_stroke(cr);

    TextStyle s;
    s.face = Face::Display;
    s.size = 150;
    s.fill = Hex(0xc8161a);
    s.outline = 7;
    s.outlineColor = Hex(0x1a0000);
    s.shadow = 8;
    const double mid = (top + bottom) / 2;
    const char* words = L("ИГРА ОКОНЧЕНА", "GAME OVER");
    const double width = std::min(TextWidth(cr, tf, s, words), right - left - 2 * notch - 60);
    DrawTextFitted(cr, tf, s, c.w / 2.0, mid, width, words, Align::Centre);
    // Blood runs from the letters' feet.
    Lcg rng(23);
    const double baseline = mid + s.size * 0.36;
    for (int i = 0; i < 9; ++i) {
      const double x = c.w / 2.0 - width / 2 + width * (i + rng.Range(0.2, 0.8)) / 9;
      const double len = rng.Range(14, 46);
      cairo_move_to(cr, x - 9, baseline - 8);
      cairo_line_to(cr, x + 9, baseline - 8);
      cairo_line_to(cr, x + 6, baseline + len);
      cairo_arc(cr, x, baseline + len, 9, 0, M_PI);
      cairo_close_path(cr);
      SetColor(cr, Hex(0x8e0c0a));
      cairo_fill_preserve(cr);
      cairo_set_line_width(cr, 2.5);
      SetColor(cr, Hex(0x1a0000));
      cairo_stroke(cr);
    }
    c.Save(out);
  }
}

void PaintButton(cairo_t* cr, double x0, double y0, double x1, double y1, const std::string& label, ButtonLook look,
                 std::uint32_t seed, double labelSize) {
  const Typefaces& tf = Typefaces::Shared();
  const bool lit = look == ButtonLook::Lit;
  const bool waiting = look == ButtonLook::Waiting;
  const double radius = std::min(16.0, (y1 - y0) * 0.2);
  if (lit) {
    for (int k = 4; k >= 1; --k) {
      RoundedRect(cr, x0, y0, x1 - x0, y1 - y0, radius);
      cairo_set_line_width(cr, k * 6.0);
      cairo_set_source_rgba(cr, 1.0, 0.55, 0.12, 0.16);
      cairo_stroke(cr);
    }
  }
  const Rgb base = lit ? Hex(0x4a3a40) : waiting ? Hex(0x2a2630) : Hex(0x37303f);
  StoneSlab(cr, x0, y0, x1 - x0, y1 - y0, radius, base, seed, (y1 - y0) / 4);
  Outline(cr, x0, y0, x1 - x0, y1 - y0, radius, 5);
  const double trim = std::min(7.0, (y1 - y0) * 0.06);
  RoundedRect(cr, x0 + trim, y0 + trim, x1 - x0 - 2 * trim, y1 - y0 - 2 * trim, radius * 0.7);
  cairo_set_line_width(cr, lit ? 4 : 2.5);
  SetColor(cr, lit ? Hex(0xffb347) : waiting ? Hex(0x4a4038) : Hex(0x7a6040));
  cairo_stroke(cr);
  const double stud = (y1 - y0) * 0.16;
  for (double rx : {x0 + stud * 1.0, x1 - stud * 1.0}) {
    Rivet(cr, rx, y0 + stud * 1.1, stud * 0.33);
    Rivet(cr, rx, y1 - stud * 1.1, stud * 0.33);
  }
  TextStyle s = Label(labelSize);
  s.fill = lit ? Hex(0xfff0c8) : waiting ? Hex(0x6e6458) : Hex(0xbfa67a);
  s.outline = labelSize * 0.055;
  const double maxW = x1 - x0 - stud * 3.6;
  const double mid = (y0 + y1) / 2;
  const double cx = (x0 + x1) / 2;
  if (lit) {
    // A warm glow behind the brighter label.
    TextStyle glow = s;
    glow.fill = Hex(0xff8a20);
    glow.outline = labelSize * 0.17;
    glow.outlineColor = Hex(0xff7a10);
    glow.shadow = 0;
    cairo_push_group(cr);
    DrawTextFitted(cr, tf, glow, cx, mid, maxW, label, Align::Centre);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.45);
  }
  DrawTextFitted(cr, tf, s, cx, mid, maxW, label, Align::Centre);
}

void DrawMenuButtons(AssetWriter& out) {
  struct Button {
    const char* name;
    const char* label;
    double centreX, halfWidth;  // world units; the slab matches the pointer region
  };
  const Button buttons[] = {
      {"Start", L("НОВАЯ ИГРА", "NEW GAME"), -0.1, 6},   {"Options", L("НАСТРОЙКИ", "OPTIONS"), -0.1, 4},
      {"High", L("РЕКОРДЫ", "HIGH SCORES"), -0.3, 6},    {"Help", L("ПОМОЩЬ", "HELP"), -0.1, 3},
      {"Web", L("ДРУГИЕ ИГРЫ", "MORE GAMES"), -0.1, 6}, {"Exit", L("ВЫХОД", "QUIT"), -0.1, 3},
  };
  std::uint32_t seed = 100;
  for (const Button& b : buttons) {
    for (bool lit : {false, true}) {
      Canvas c(std::string("data\\") + (lit ? "AMM" : "PMM") + b.name + ".png", b.centreX, 0);
      // The buttons overlap vertically: the slab keeps to the middle 70%.
      PaintButton(c.cr, c.X(-b.halfWidth) + 4, 26, c.X(b.halfWidth) - 4, c.h - 26.0, b.label,
                  lit ? ButtonLook::Lit : ButtonLook::Plain, seed, 70);
      c.Save(out);
    }
    ++seed;
  }
}
