// The farewell screen shown when the player quits: its configuration file,
// backdrop, buttons and the local page its link button opens, plus the two
// internet shortcuts beside the program.
#include <string>

#include "tools/interface/paint.h"
#include "tools/interface/parts.h"
#include "tools/interface/vista.h"

namespace {

// Button rectangles, pixels of the 800 x 600 screen: left, top, width, height.
struct Rect {
  int left, top, width, height;
};
constexpr Rect kMoreRect{300, 400, 200, 60};
constexpr Rect kExitRect{300, 480, 200, 60};

std::string Line(const Rect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height) + "\n";
}

void Backdrop(AssetWriter& out) {
  Canvas c("wdata\\backdrop.png");
  cairo_t* cr = c.cr;
  PaintVista(cr, c.w, c.h, 0.8);
  // A dark plate behind the buttons and the countdown, centred on the buttons
  // with room for the countdown at their right (screen pixels x 2).
  constexpr int kPlateMargin = 80;
  const double plateLeft = kMoreRect.left - kPlateMargin;
  const double plateTop = kMoreRect.top - 25;
  const double plateWidth = kMoreRect.width + 2 * kPlateMargin;
  const double plateHeight = kExitRect.top + kExitRect.height + 25 - plateTop;
  RoundedRect(cr, 2 * plateLeft, 2 * plateTop, 2 * plateWidth, 2 * plateHeight, 30);
  cairo_set_source_rgba(cr, 0.05, 0.04, 0.08, 0.72);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 4);
  SetColor(cr, Hex(0x8a6a3a), 0.8);
  cairo_stroke(cr);

  const Typefaces& tf = Typefaces::Shared();
  TextStyle s;
  s.face = Face::Display;
  s.size = 150;
  s.fill = Hex(0xf0d08a);
  s.outline = 8;
  s.outlineColor = Hex(0x0c0a10);
  s.shadow = 9;
  DrawTextFitted(cr, tf, s, c.w / 2.0, 210, c.w * 0.86, L("СПАСИБО ЗА ИГРУ!", "THANK YOU FOR PLAYING!"), Align::Centre);
  TitleWord(cr, c.w / 2.0, 420, 120, c.w * 0.5);
  TextStyle small = s;
  small.size = 54;
  small.fill = Hex(0xd9c6a0);
  small.outline = 4;
  small.shadow = 4;
  DrawTextFitted(cr, tf, small, c.w / 2.0, 600, c.w * 0.8, L("Рыцарь ждёт вас снова.", "The knight awaits you again."), Align::Centre);
  c.Save(out);
}

void Buttons(AssetWriter& out) {
  struct Picture {
    const char* name;
    const char* label;
    ButtonLook look;
  };
  const Picture pictures[] = {
      {"wdata\\more.png", L("ОБ ИГРЕ", "ABOUT"), ButtonLook::Plain},
      {"wdata\\more_hover.png", L("ОБ ИГРЕ", "ABOUT"), ButtonLook::Lit},
      {"wdata\\exit.png", L("ВЫХОД", "QUIT"), ButtonLook::Plain},
      {"wdata\\exit_hover.png", L("ВЫХОД", "QUIT"), ButtonLook::Lit},
      {"wdata\\exit_wait.png", L("ВЫХОД", "QUIT"), ButtonLook::Waiting},
  };
  std::uint32_t seed = 300;
  for (const Picture& p : pictures) {
    Canvas c(p.name);
    // The picture is exactly the button's rectangle; the lit glow needs a
    // little room inside it.
    const double m = p.look == ButtonLook::Lit ? 10 : 5;
    PaintButton(c.cr, m, m, c.w - m, c.h - m, p.label, p.look, seed++, 62);
    c.Save(out);
  }
}

const char kMoreHtml[] = R"(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<title>Grimvale</title>
<style>
body { background: #15121f; color: #e8d6b0; font-family: sans-serif; max-width: 46em; margin: 2em auto; line-height: 1.5; }
h1 { color: #f0d08a; letter-spacing: 0.1em; }
h2 { color: #ff3333; }
td { padding: 0.2em 1em 0.2em 0; }
</style>
</head>
<body>
<h1>GRIMVALE</h1>
<p>Одинокий рыцарь идёт на восток через сумрачную долину: лавовые ямы, деревни и мёртвые деревья,
гоблины и орки на земле, крылатые чудовища в небе, а в конце каждого третьего уровня — людоед или огр.</p>
<h2>Управление</h2>
<table>
<tr><td>Стрелки</td><td>ходьба и прыжок</td></tr>
<tr><td>Ctrl, стрелка вниз, левая кнопка мыши</td><td>удар</td></tr>
<tr><td>Мышь</td><td>прицел арбалета</td></tr>
<tr><td>Пробел, Num 0</td><td>заклинание</td></tr>
<tr><td>A / Z</td><td>выбор заклинания</td></tr>
<tr><td>Pause</td><td>пауза</td></tr>
<tr><td>Esc</td><td>меню</td></tr>
<tr><td>F12</td><td>босс-клавиша</td></tr>
<tr><td>Alt+Enter</td><td>окно или весь экран</td></tr>
</table>
<h2>Оружие</h2>
<p>Оружие зависит от жизни: дубина, меч, топор, молот, булава, секира и, начиная с 800 жизни, арбалет —
единственное оружие, которое достаёт летающих чудовищ.</p>
<p>Спасибо за игру!</p>
</body>
</html>
)";

}  // namespace

std::string ExitScreenConfig() {
  std::string s;
  s += "2\n";                     // buttons, the exit button included
  s += "wdata\\backdrop.png\n";  // the whole screen
  // The link button: hover and normal rectangles, its pictures and its link.
  s += Line(kMoreRect);
  s += Line(kMoreRect);
  s += "wdata\\more.png\n";
  s += "wdata\\more_hover.png\n";
  s += "wdata\\more.html\n";
  // The exit button: hover, normal and waiting rectangles and pictures.
  s += Line(kExitRect);
  s += Line(kExitRect);
  s += Line(kExitRect);
  s += "wdata\\exit.png\n";
  s += "wdata\\exit_hover.png\n";
  s += "wdata\\exit_wait.png\n";
  // The countdown, right of the exit button and level with its middle; the
  // game prints it 5 pixels above the given y.
  s += std::to_string(kExitRect.left + kExitRect.width + 20) + " " +
       std::to_string(kExitRect.top + kExitRect.height / 2 + 5) + "\n";
  s += "5\n";
  s += "255 210 120\n";
  s += "TRUE\n";
  s += "16\n";
  return s;
}

void DrawExitScreenPictures(AssetWriter& out) {
  Backdrop(out);
  Buttons(out);
}

void WriteExitScreenSet(AssetWriter& out) {
  out.Text("wdata\\config.ini", ExitScreenConfig());
  Backdrop(out);
  Buttons(out);
  out.Text("wdata\\more.html", kMoreHtml);
  // Both shortcuts lead to the game's own page on its score server.
  const std::string shortcut = std::string("[InternetShortcut]\r\nURL=") + kHomePageUrl + "\r\n";
  out.Text("moregames.url", shortcut);
  out.Text("play.url", shortcut);
}
