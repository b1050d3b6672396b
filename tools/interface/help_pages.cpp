// The nine help pages: controls, weapons, spells, monsters on foot and on the
// wing, bonuses, obstacles, the boss and the rules of the score. They are
// shown at half their size, so every text is large.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tools/interface/icons.h"
#include "tools/interface/paint.h"
#include "tools/interface/parts.h"

namespace {

// Text colours for the pages. kBody fills the running text. kHead fills the heads before the dash
// and the captions under pictures.
const Rgb kBody = Hex(0xeadcc0);
const Rgb kHead = Hex(0xf2c25a);
// The text area in page pixels. kTop sits below the rule that the Page constructor draws at y 78,
// and kRight is Paragraph's default wrap edge. kTop and kBottom are the default band that Rows
// spreads its rows over, and the pages place their notes relative to kBottom.
constexpr double kLeft = 24, kRight = 776, kTop = 92, kBottom = 540;

// Running-text style in the regular sans face. The default size of 25 matches the default bodySize
// of Page::Rows.
TextStyle BodyStyle(double size = 25) {
  TextStyle t;
  t.face = Face::SansRegular;
  t.size = size;
  t.fill = kBody;
  return t;
}

// Head style in the Face::Sans face and the head colour. Rows asks for bodySize + 1, so a head is
// one size above its text.
TextStyle HeadStyle(double size = 26) {
  TextStyle t;
  t.face = Face::Sans;
  t.size = size;
  t.fill = kHead;
  return t;
}

// Splits on the space character only and drops empty pieces, so runs of spaces collapse: "a  b "
// gives {"a", "b"}. Tabs and newlines stay inside words, and an all-space text gives no words at
// all.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Lays out "head — text" from x, wrapping the text at kRight; continuation
// lines start at x. Returns the lines' count; draws only when `draw`.
int Paragraph(cairo_t* cr, double x, double y, double lineH, const std::string& head, const std::string& text,
              const TextStyle& headStyle, const TextStyle& body, bool draw, double right = kRight) {
  const Typefaces& tf = Typefaces::Shared();
  // pen tracks where the next piece starts. The head and the dash move it right, so the text's
  // first line begins after them.
  double pen = x;
  if (!head.empty()) {
    if (draw) DrawText(cr, tf, headStyle, pen, y, head);
    pen += TextWidth(cr, tf, headStyle, head);
    // A head with empty text gets no trailing dash. With an empty head, neither the head nor the
    // dash is drawn.
    if (!text.empty()) {
      const std::string dash = " — ";
      if (draw) DrawText(cr, tf, body, pen, y, dash);
      pen += TextWidth(cr, tf, body, dash);
    }
  }
  // Counting starts at one, so even empty text reports a single line and Rows reserves at least
  // one lineH for it.
  int lines = 1;
  const double space = TextWidth(cr, tf, body, " ");
  bool lineStart = true;
  for (const std::string& w : Words(text)) {
    const double ww = TextWidth(cr, tf, body, w);
    // A word wraps only when it is not the first on its line, so a word wider than the measure
    // overflows instead of looping, and the text's first word always stays on the head's line.
    // Example: pen 700, space 7 and a word 80 wide against right 776 give 787, so the word moves
    // to a new line at x.
    if (!lineStart && pen + space + ww > right) {
      ++lines;
      y += lineH;
      pen = x;
      lineStart = true;
    }
    // The space is added only between words on one line, never before a wrapped line's first word.
    if (!lineStart) pen += space;
    if (draw) DrawText(cr, tf, body, pen, y, w);
    pen += ww;
    lineStart = false;
  }
  // Measuring (draw false) and drawing use the same widths, so both passes return the same count.
  // Rows depends on this to place the drawn block.
  return lines;
}

// One entry for Page::Rows: an optional icon callback plus the head and text that Paragraph lays
// out. An empty icon leaves the icon column blank, because Rows checks it before calling.
struct Row {
  std::function<void(cairo_t*, double, double, double)> icon;  // centre x, centre y, size
  std::string head;
  std::string text;
};

// One help picture. The constructor paints the background, title, rule and page counter onto a
// canvas named after the page number. Callers then draw into cr() and must call Save to hand the
// picture to the writer.
class Page {
 public:
  // Page 3, for example, is written as data\over3.png.
  Page(int number, const std::string& title) : canvas_("data\\over" + std::to_string(number) + ".png") {
    cairo_t* cr = canvas_.cr;
    DarkParchment(cr, 3, 3, canvas_.w - 6, canvas_.h - 6, 14);
    TextStyle t;
    t.face = Face::Display;
    t.size = 46;
    t.fill = Hex(0xf0d08a);
    t.outline = 2.5;
    t.outlineColor = Hex(0x0c0a10);
    t.shadow = 3;
    // The title is centred at x w/2 with its baseline at 44, and fitted to the width less 160 px,
    // which leaves 80 px on the right where the page counter sits.
    DrawTextFitted(cr, Typefaces::Shared(), t, canvas_.w / 2.0, 44, canvas_.w - 160, title, Align::Centre);
    // A rule 2 px wide at y 78, 40 px in from each side, separates the title from the content that
    // starts at kTop.
    cairo_move_to(cr, 40, 78);
    cairo_line_to(cr, canvas_.w - 40.0, 78);
    cairo_set_line_width(cr, 2);
    SetColor(cr, Hex(0x8a6a3a));
    cairo_stroke(cr);
    TextStyle n = BodyStyle(20);
    n.fill = Hex(0x8a7a60);
    // The counter is right-aligned 20 px from the right edge. The total of 9 is written into the
    // text, so adding a page means changing it here too.
    DrawText(cr, Typefaces::Shared(), n, canvas_.w - 20.0, 40, std::to_string(number) + " / 9", Align::Right);
  }
  cairo_t* cr() { return canvas_.cr; }

  // Rows of icon + "head — text", spread evenly over the page from `top`.
  void Rows(const std::vector<Row>& rows, double iconSize, double top = kTop, double bottom = kBottom,
            double bodySize = 25) {
    // Two passes: first each row's height is measured, then the leftover space is shared out and
    // each row is drawn centred on its slot.
    const TextStyle body = BodyStyle(bodySize), head = HeadStyle(bodySize + 1);
    const double lineH = bodySize * 1.3, textX = kLeft + iconSize + 22;
    std::vector<double> heights;
    double total = 0;
    for (const Row& r : rows) {
      // This pass measures at y 0 with draw false, because only the line count matters here. A row
      // is as tall as its icon or its text, whichever is larger.
      const int lines = Paragraph(cr(), textX, 0, lineH, r.head, r.text, head, body, false);
      heights.push_back(std::max(iconSize, lines * lineH));
      total += heights.back();
    }
    // The band's leftover height is split into one gap per row, with half a gap above the first
    // row and half below the last. Example: the weapons band runs from 92 to 474 with seven rows;
    // if each text fits one line, every row is 54 tall and 378 in all, so gap = 4 / 7 ≈ 0.57. An
    // overfull band clamps the gap to zero and the rows run past bottom. A single row gets no gap
    // and sits at top.
    const double gap = rows.size() > 1 ? std::max(0.0, (bottom - top - total) / (rows.size() + 0.0)) : 0;
    double y = top + gap / 2;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const double mid = y + heights[i] / 2;
      if (rows[i].icon) rows[i].icon(cr(), kLeft + iconSize / 2, mid, iconSize);
      const int lines = Paragraph(cr(), textX, 0, lineH, rows[i].head, rows[i].text, head, body, false);
      // Centres the block of lines on the icon's middle. The first baseline sits (lines − 1) ·
      // lineH / 2 above mid, then 0.36 of the text size lower, since text stands above its
      // baseline. Example: two lines at size 25 with lineH 32.5 give mid − 16.25 + 9.
      const double firstBaseline = mid - (lines - 1) * lineH / 2 + bodySize * 0.36;
      Paragraph(cr(), textX, firstBaseline, lineH, rows[i].head, rows[i].text, head, body, true);
      y += heights[i] + gap;
    }
  }

  // A closing note in smaller text across the bottom.
  void Note(const std::string& text, double y) {
    // The head is empty, so HeadStyle() is only passed along and never drawn. Lines are 28 px
    // apart and grow downward from y, so a longer note has to start higher, as page 5 does at
    // kBottom − 62.
    TextStyle t = BodyStyle(22);
    t.fill = Hex(0xc8b48c);
    Paragraph(cr(), kLeft + 8, y, 28, "", text, HeadStyle(), t, true);
  }

  void Save(AssetWriter& out) { canvas_.Save(out); }

 private:
  Canvas canvas_;
};

// Page 1 is laid out by hand: a key column drawn from the left and an action column at a fixed x,
// one row per control.
void Controls(AssetWriter& out) {
  Page p(1, L("УПРАВЛЕНИЕ", "CONTROLS"));
  cairo_t* cr = p.cr();
  struct Line {
    std::vector<std::string> keys;  // "" + "mouse" and "click" draw a mouse
    std::string action;
  };
  const Line lines[] = {
      {{"←", "→"}, L("ходьба влево и вправо", "walk left and right")},
      {{"↑"}, L("прыжок", "jump")},
      {{"Ctrl", "↓", "click"}, L("удар оружием", "strike with the weapon")},
      {{"mouse"}, L("прицел арбалета", "aim the crossbow")},
      {{L("Пробел", "Space"), "Num 0"}, L("заклинание", "cast the spell")},
      {{"A", "Z"}, L("выбор заклинания", "choose the spell")},
      {{"Pause", "Esc"}, L("пауза / меню", "pause / menu")},
      {{"F12"}, L("босс-клавиша: спрятать игру", "boss key: hide the game")},
      {{"Alt", "+", "Enter"}, L("окно / весь экран", "window / full screen")},
  };
  // Nine rows share the band evenly, (540 − 92) / 9 ≈ 49.8 px each, with y at each row's centre.
  // The divisor must match the number of entries in lines.
  const double rowH = (kBottom - kTop) / 9.0, keyH = 38;
  double y = kTop + rowH / 2;
  for (const Line& l : lines) {
    double x = kLeft + 6;
    for (const std::string& k : l.keys) {
      // Both words draw the mouse picture, with its left button lit for "click". Each takes 46 px
      // of the row.
      if (k == "click" || k == "mouse") {
        DrawMouse(cr, x + 18, y, 46, k == "click");
        x += 46;
      } else if (k == "+") {
        DrawText(cr, Typefaces::Shared(), HeadStyle(28), x + 2, y + 10, "+");
        x += 26;
      } else {
        // DrawKeycap returns the cap's width, which grows with its label; a 10 px gap follows
        // before the next cap.
        x += DrawKeycap(cr, k, x, y, keyH) + 10;
      }
    }
    // The action text starts at x 330 whatever the keys' width, so the widest key group has to end
    // before it.
    DrawText(cr, Typefaces::Shared(), BodyStyle(27), 330, y + 9, std::string("— ") + l.action);
    y += rowH;
  }
  p.Save(out);
}

// Fills the page it is given with the weapon rows and the note, then saves it.
void Weapons(AssetWriter& out, Page& p) {
  const struct {
    Weapon w;
    const char* name;
    const char* range;
  } weapons[] = {
      {Weapon::Club, L("Дубина", "Club"), L("жизнь 1–149", "life 1–149")},      {Weapon::Sword, L("Меч", "Sword"), L("жизнь 150–224", "life 150–224")},
      {Weapon::Axe, L("Топор", "Axe"), L("жизнь 225–424", "life 225–424")},      {Weapon::Hammer, L("Молот", "Hammer"), L("жизнь 425–524", "life 425–524")},
      {Weapon::Mace, L("Булава", "Mace"), L("жизнь 525–649", "life 525–649")},    {Weapon::GreatAxe, L("Секира", "Great axe"), L("жизнь 650–799", "life 650–799")},
      {Weapon::Crossbow, L("Арбалет", "Crossbow"), L("жизнь от 800: стреляет, достаёт летающих", "life 800 and more: shoots, reaches the flyers")},
  };
  std::vector<Row> rows;
  for (const auto& w : weapons) {
    const Weapon kind = w.w;
    // Each callback captures the weapon kind by value, so it does not depend on the loop variable.
    // The weapon is drawn at 1.3 times the icon size.
    rows.push_back({[kind](cairo_t* cr, double x, double y, double s) { DrawWeapon(cr, kind, x, y, s * 1.3); }, w.name,
                    w.range});
  }
  // The band stops 66 px above kBottom, leaving room for the note whose baseline is at kBottom −
  // 34.
  p.Rows(rows, 54, kTop, kBottom - 66, 25);
  p.Note(L("Оружие выбирается само по вашей жизни: убивайте врагов, и она растёт.", "The weapon follows your life: kill monsters and it grows."), kBottom - 34);
  p.Save(out);
}

}  // namespace

// Draws the nine pages in order. Each page after the first lives in its own block, so its Page is
// destroyed once saved, before the next one is made.
void DrawHelpPages(AssetWriter& out) {
  Controls(out);
  {
    Page p(2, L("ОРУЖИЕ", "WEAPONS"));
    Weapons(out, p);
  }
  {
    Page p(3, L("ЗАКЛИНАНИЯ", "SPELLS"));
    const struct {
      const char* letter;
      const char* name;
      const char* text;
    } spells[] = {
        {L("Т", "Q"), L("Землетрясение", "Earthquake"), L("ранит всех врагов поблизости, и босса тоже", "wounds every monster nearby, the boss too")},
        {L("М", "L"), L("Молния", "Lightning"), L("бьёт врагов поблизости; четыре заряда", "strikes the monsters nearby; four charges")},
        {L("С", "S"), L("Всеобщая остановка", "All-stop"), L("враги поблизости замирают до конца уровня", "the monsters nearby freeze till the level ends")},
        {L("З", "F"), L("Ледяное облако", "Frost cloud"), L("морозный вихрь несётся на врагов", "an icy whirl rushes at the monsters")},
        {L("К", "R"), L("Катящийся камень", "Rolling stone"), L("огромный камень катится и давит врагов", "a huge stone rolls and crushes the monsters")},
    };
    std::vector<Row> rows;
    for (const auto& s : spells) {
      // The letter is copied into a string that the callback owns, rather than kept as the pointer
      // from the table.
      const std::string letter = s.letter;
      rows.push_back({[letter](cairo_t* cr, double x, double y, double sz) { DrawSpellMedallion(cr, letter, x, y, sz); },
                      s.name, s.text});
    }
    // The same note position as the weapons page; the band ends 4 px lower.
    p.Rows(rows, 60, kTop, kBottom - 62, 25);
    p.Note(L("Новое заклинание даётся, когда вы впервые получаете новое оружие. A/Z — выбор, Пробел — применить.", "A new spell comes with each new weapon you first earn. A/Z choose, Space casts."),
           kBottom - 34);
    p.Save(out);
  }
  {
    Page p(4, L("ВРАГИ НА ЗЕМЛЕ", "MONSTERS ON FOOT"));
    const struct {
      Monster m;
      const char* name;
      const char* text;
    } monsters[] = {
        {Monster::Goblin, L("Гоблин", "Goblin"), L("мелкий и слабый, но их много", "small and weak, but many")},
        {Monster::WeakOrk, L("Слабый орк", "Weak ork"), L("крепче гоблина, бьёт сильнее", "tougher than a goblin, hits harder")},
        {Monster::Ork, L("Орк", "Ork"), L("в железных наплечниках, удар тяжёлый", "iron shoulder guards, a heavy blow")},
        {Monster::StrongOrk, L("Сильный орк", "Strong ork"), L("в латах и с рогами: самый опасный", "armoured and horned: the most dangerous")},
    };
    std::vector<Row> rows;
    for (const auto& m : monsters) {
      const Monster kind = m.m;
      rows.push_back({[kind](cairo_t* cr, double x, double y, double s) { DrawMonsterHead(cr, kind, x, y, s * 1.3); },
                      m.name, m.text});
    }
    p.Rows(rows, 80, kTop, kBottom - 64, 26);
    p.Note(L("Убитый враг даёт очки и столько же жизни; из него может вылететь душа: +25 жизни.", "A kill gives score and as much life; a soul may fly out of it: +25 life."), kBottom - 34);
    p.Save(out);
  }
  {
    Page p(5, L("ВРАГИ В НЕБЕ", "MONSTERS IN THE SKY"));
    const struct {
      Flyer f;
      const char* name;
      const char* text;
    } flyers[] = {
        {Flyer::Rat, L("Летучая крыса", "Flying rat"), L("мелкая и вёрткая", "small and nimble")},
        {Flyer::Dino, L("Динозавр", "Dinosaur"), L("длинноклювый летающий ящер", "a long-beaked flying lizard")},
        {Flyer::Dragon, L("Мини-дракон", "Mini dragon"), L("красный, огнедышащий", "red, breathes fire")},
    };
    std::vector<Row> rows;
    for (const auto& f : flyers) {
      const Flyer kind = f.f;
      rows.push_back(
          {[kind](cairo_t* cr, double x, double y, double s) { DrawFlyer(cr, kind, x, y, s * 1.15); }, f.name, f.text});
    }
    // The band ends 100 px above kBottom because this page's note starts higher, at kBottom − 62.
    p.Rows(rows, 90, kTop, kBottom - 100, 26);
    p.Note(L("Они летают над долиной и стреляют в вас с неба. Достать их можно только из арбалета — "
           "он появляется, когда жизнь доходит до 800.", "They fly over the valley and shoot at you from the sky. Only the crossbow reaches them: it comes when your life reaches 800."),
           kBottom - 62);
    p.Save(out);
  }
  {
    Page p(6, L("БОНУСЫ", "BONUSES"));
    const struct {
      Bonus b;
      const char* name;
      const char* text;
    } bonuses[] = {
        {Bonus::Score100, L("+100 очков", "+100 score"), L("стопки золотых монет", "stacks of gold coins")},
        {Bonus::Life25, L("+25 жизни", "+25 life"), L("красное зелье с сердцем", "a red potion with a heart")},
        {Bonus::Minus50, L("−50 очков", "−50 score"), L("проклятый мешочек с черепом: обходите его", "a cursed pouch with a skull: keep away from it")},
        {Bonus::TimeSlow, L("Замедление времени", "Time slows"), L("песочные часы: враги движутся медленнее", "an hourglass: the monsters move slower")},
        {Bonus::Elixir, L("Эликсир", "Elixir"), L("мутная зелёная бутыль: герой на время оглушён и не может идти", "a murky green bottle: the hero is dazed and cannot walk for a while")},
    };
    std::vector<Row> rows;
    for (const auto& b : bonuses) {
      const Bonus kind = b.b;
      rows.push_back(
          {[kind](cairo_t* cr, double x, double y, double s) { DrawBonus(cr, kind, x, y, s * 1.2); }, b.name, b.text});
    }
    // This page has no note, so the rows may use the band down to kBottom.
    p.Rows(rows, 64, kTop, kBottom, 26);
    p.Save(out);
  }
  {
    Page p(7, L("ПРЕПЯТСТВИЯ", "OBSTACLES"));
    const struct {
      Obstacle o;
      const char* name;
      const char* text;
    } obstacles[] = {
        {Obstacle::Stub, L("Пни", "Stumps"), L("преграждают путь: перепрыгивайте", "block the way: jump over them")},
        {Obstacle::Stone, L("Камни", "Stones"), L("на них можно запрыгнуть", "you can jump onto them")},
        {Obstacle::Fire, L("Костры", "Fires"), L("жгут: каждое касание отнимает жизнь", "they burn: every touch costs life")},
        {Obstacle::Lava, L("Лава", "Lava"), L("в ямах с лавой — гибель. Прыгайте через них!", "a lava pit is death. Jump over it!")},
    };
    std::vector<Row> rows;
    for (const auto& o : obstacles) {
      const Obstacle kind = o.o;
      rows.push_back(
          {[kind](cairo_t* cr, double x, double y, double s) { DrawObstacle(cr, kind, x, y, s * 1.2); }, o.name, o.text});
    }
    p.Rows(rows, 76, kTop, kBottom, 27);
    p.Save(out);
  }
  {
    Page p(8, L("БОСС", "THE BOSS"));
    cairo_t* cr = p.cr();
    // The two bosses sit side by side, 400 px apart. Their names are centred under them at
    // baseline 345, and the paragraph below starts at 398.
    DrawMonsterHead(cr, Monster::Cannibal, 200, 215, 190);
    DrawMonsterHead(cr, Monster::Ogre, 600, 215, 190);
    const Typefaces& tf = Typefaces::Shared();
    DrawText(cr, tf, HeadStyle(30), 200, 345, L("Людоед", "Cannibal"), Align::Centre);
    DrawText(cr, tf, HeadStyle(30), 600, 345, L("Огр", "Ogre"), Align::Centre);
    Paragraph(cr, kLeft + 8, 398, 34, "",
              L("Каждый третий уровень в конце ждёт босс — людоед или огр. Он просыпается, когда вы подходите, "
              "и получает столько жизни, сколько её у вас.", "At the end of every third level a boss waits, a cannibal or an ogre. It wakes when you come near and gets as much life as you have."),
              HeadStyle(), BodyStyle(26), true);
    p.Save(out);
  }
  {
    Page p(9, L("ОЧКИ И РЕКОРДЫ", "SCORE AND RECORDS"));
    cairo_t* cr = p.cr();
    // At x 690 and size 150, the trophy's handle rings reach left to about x 635, so the items
    // below wrap at 600 to keep clear of it.
    DrawTrophy(cr, 690, 300, 150);
    const double x = kLeft + 8, lineH = 33;
    double y = 128;
    const struct {
      const char* head;
      const char* text;
    } items[] = {
        {L("Уровень", "Level"), L("пять участков долины; дойдите до конца, и начнётся следующий.", "five stretches of the valley; reach the end and the next begins.")},
        {L("Очки", "Score"), L("за каждого убитого врага (и столько же жизни) и за золотые монеты.", "for every kill (and as much life) and for the gold coins.")},
        {L("Жизнь", "Life"), L("кончилась — игра окончена.", "when it is gone, the game is over.")},
        {L("Рекорды", "Records"), L("десять лучших результатов. Введите имя и страну и отправьте результат на сервер рекордов.", "the ten best scores. Enter your name and country and send your score to the records server.")},
    };
    // The trophy takes the right of the page: the text wraps to its left.
    for (const auto& it : items) {
      const int lines = Paragraph(cr, x, y, lineH, it.head, it.text, HeadStyle(26), BodyStyle(25), true, 600);
      // Each item starts below the previous one's lines plus 30 px: a two-line item moves y by 66
      // + 30 = 96.
      y += lines * lineH + 30;
    }
    p.Save(out);
  }
}
