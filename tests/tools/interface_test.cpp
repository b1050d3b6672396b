// The interface set: the exit screen's configuration, the shortcut files,
// the font format and print rule, the texts fitting their panels, and the
// pictures whose transparent and dark parts the game relies on.
#include <gtest/gtest.h>

#include <cairo.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "tools/common/asset_list.h"
#include "tools/common/asset_writer.h"
#include "tools/generators.h"
#include "tools/interface/parts.h"
#include "tools/interface/wid_font.h"

namespace {

namespace fs = std::filesystem;

std::string GamePath(const std::string& gameName) { return std::string(GRIMVALE_GAME_DIR) + "/" + AssetPath(gameName); }

// Binary mode keeps every byte, including carriage returns, which the checks on the config and
// shortcut files rely on; a missing file gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------------------
// The exit screen's configuration, read the way the screen reads it: number
// lines hold integers separated by single spaces, text lines are taken as
// they stand after their leading spaces.

struct ConfigReader {
  std::vector<std::string> lines;
  // Index of the next unread line; after a line is read it equals that line's 1-based number,
  // which the error messages use.
  std::size_t next = 0;
  std::string error;

  explicit ConfigReader(const std::string& text) {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
  }
  // Advances next and strips leading spaces only; trailing text is kept. At the end of the lines
  // it records the 1-based line number it wanted and returns nullopt.
  std::optional<std::string> Line() {
    if (next >= lines.size()) {
      error = "file ends at line " + std::to_string(next + 1);
      return std::nullopt;
    }
    std::string s = lines[next++];
    s.erase(0, s.find_first_not_of(' '));
    return s;
  }
  // Reads exactly n integers separated by single spaces from one line and ignores anything after
  // the nth. "300  400 200 60" fails because the double space yields an empty token; "300 400 200"
  // with n = 4 fails as short after the third token ends the line.
  std::optional<std::vector<int>> Numbers(std::size_t n) {
    auto s = Line();
    if (!s) return std::nullopt;
    std::vector<int> out;
    std::size_t i = 0;
    while (out.size() < n) {
      std::size_t end = s->find(' ', i);
      if (end == std::string::npos) end = s->size();
      const std::string token = s->substr(i, end - i);
      std::size_t used = 0;
      int v = 0;
      // stoi throws on text that does not start with a number or is out of int range; that is
      // folded into used = 0 so the token is rejected below.
      try {
        v = std::stoi(token, &used);
      } catch (...) {
        used = 0;
      }
      // A partial parse also fails: for "12x", stoi reads 12 with used = 2, which differs from the
      // token length 3.
      if (token.empty() || used != token.size()) {
        error = "line " + std::to_string(next) + ": \"" + *s + "\" is not " + std::to_string(n) + " numbers";
        return std::nullopt;
      }
      out.push_back(v);
      i = end + 1;
      if (end == s->size() && out.size() < n) {
        error = "line " + std::to_string(next) + " is short";
        return std::nullopt;
      }
    }
    return out;
  }
  // The line must be non-empty and resolve through GamePath to an existing file in the game
  // folder.
  std::optional<std::string> FileName() {
    auto s = Line();
    if (!s) return std::nullopt;
    if (s->empty() || !fs::exists(GamePath(*s))) {
      error = "line " + std::to_string(next) + ": \"" + *s + "\" names no file of the game folder";
      return std::nullopt;
    }
    return s;
  }
};

struct ConfigButton {
  // Four numbers per rectangle; wait is copied from normal for every button except the exit
  // button, which has its own.
  std::vector<int> hover, normal, wait;
  std::vector<std::string> pictures;  // normal, hover[, wait]
  std::string link;
};

// Walks the layout in order: button count, backdrop, then per button hover and normal rectangles,
// a wait rectangle for the last, two or three pictures and a link for all but the last, then
// countdown position, start value, colour and the custom flag with its optional size.
TEST(ExitScreenConfig, FollowsTheLayoutAndNamesExistingFiles) {
  const std::string text = ReadText(GamePath("wdata\\config.ini"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text, ExitScreenConfig()) << "the file on disk is not what the generator writes";
  EXPECT_EQ(text.find('\r'), std::string::npos) << "a text line would keep a carriage return in its file name";
  ConfigReader r(text);
  auto count = r.Numbers(1);
  ASSERT_TRUE(count) << r.error;
  ASSERT_GE((*count)[0], 1) << "no exit button";
  ASSERT_TRUE(r.FileName()) << r.error;  // backdrop
  std::vector<ConfigButton> buttons;
  for (int i = 0; i < (*count)[0]; ++i) {
    // Only the last button is treated as the exit button.
    const bool exit = i == (*count)[0] - 1;
    ConfigButton b;
    auto hover = r.Numbers(4);
    ASSERT_TRUE(hover) << r.error;
    auto normal = r.Numbers(4);
    ASSERT_TRUE(normal) << r.error;
    b.hover = *hover;
    b.normal = *normal;
    b.wait = *normal;
    if (exit) {
      auto wait = r.Numbers(4);
      ASSERT_TRUE(wait) << r.error;
      b.wait = *wait;
    }
    for (int k = 0; k < (exit ? 3 : 2); ++k) {
      auto p = r.FileName();
      ASSERT_TRUE(p) << r.error;
      b.pictures.push_back(*p);
    }
    if (!exit) {
      auto link = r.FileName();
      ASSERT_TRUE(link) << r.error;
      b.link = *link;
    }
    buttons.push_back(b);
  }
  auto at = r.Numbers(2);
  ASSERT_TRUE(at) << r.error;
  auto start = r.Numbers(1);
  ASSERT_TRUE(start) << r.error;
  EXPECT_GE((*start)[0], 1) << "the exit button would be active at once";
  auto colour = r.Numbers(3);
  ASSERT_TRUE(colour) << r.error;
  for (int c : *colour) EXPECT_TRUE(c >= 0 && c <= 255);
  auto custom = r.Line();
  ASSERT_TRUE(custom) << r.error;
  // Only the exact word TRUE after leading spaces adds the size line; any other text means no size
  // line follows.
  if (*custom == "TRUE") {
    auto size = r.Numbers(1);
    ASSERT_TRUE(size) << r.error;
    EXPECT_GT((*size)[0], 0);
  }
  // Every line must be consumed, so an extra trailing line fails the layout.
  EXPECT_EQ(r.next, r.lines.size()) << "lines left after the layout";

  // Rectangles lie on the 800 x 600 screen, and each picture is made for
  // the rectangle it is shown in (sprite scale = size * 0.625 / 25).
  for (const ConfigButton& b : buttons) {
    // Example: 300 400 200 60 passes since 300 + 200 = 500 fits 800 and 400 + 60 = 460 fits 600.
    for (const auto* rect : {&b.hover, &b.normal, &b.wait}) {
      const auto& q = *rect;
      EXPECT_TRUE(q[0] >= 0 && q[1] >= 0 && q[2] > 0 && q[3] > 0 && q[0] + q[2] <= 800 && q[1] + q[3] <= 600);
    }
    for (std::size_t k = 0; k < b.pictures.size(); ++k) {
      // Picture 0 belongs to the normal rectangle, 1 to hover and 2 to wait.
      const auto& q = k == 0 ? b.normal : k == 1 ? b.hover : b.wait;
      const AssetSpec* asset = FindAsset(b.pictures[k]);
      ASSERT_NE(asset, nullptr) << b.pictures[k] << " is not in the asset list";
      // A rectangle 200 wide needs a sprite scale of 200 * 0.625 / 25 = 5.0.
      EXPECT_NEAR(asset->scaleX, q[2] * 0.625 / 25, 1e-4) << b.pictures[k];
      EXPECT_NEAR(asset->scaleY, q[3] * 0.625 / 25, 1e-4) << b.pictures[k];
    }
  }
  // The countdown is printed on screen, not over the exit button's click area.
  const double x = (*at)[0], y = (*at)[1];
  EXPECT_TRUE(x >= 0 && x < 800 && y >= 0 && y < 600);
  // The exit area is the last button's normal rectangle, edges included in the test below.
  const auto& exitRect = buttons.back().normal;
  EXPECT_FALSE(x >= exitRect[0] && x <= exitRect[0] + exitRect[2] && y >= exitRect[1] &&
               y <= exitRect[1] + exitRect[3]);
}

// Leading spaces and trailing extra text are accepted, a doubled space, a short line, an empty
// line and a non-number are rejected, and a negative number is accepted.
TEST(ExitScreenConfig, ReaderRejectsTheFaultsThatDisableTheScreen) {
  // The reader used above must itself catch what the screen treats as faulty.
  const struct {
    const char* line;
    std::size_t n;
    bool ok;
  } cases[] = {
      {"300 400 200 60", 4, true}, {"  300 400 200 60 extra", 4, true}, {"300  400 200 60", 4, false},
      {"300 400 200", 4, false},   {"", 1, false},                       {"x", 1, false},
      {"-5", 1, true},
  };
  for (const auto& c : cases) {
    ConfigReader r(std::string(c.line) + "\n");
    EXPECT_EQ(r.Numbers(c.n).has_value(), c.ok) << "\"" << c.line << "\"";
  }
}

TEST(Shortcuts, PointOnlyAtTheScoreServer) {
  for (const char* name : {"moregames.url", "play.url"}) {
    const std::string text = ReadText(GamePath(name));
    // rfind at position 0 succeeds only when the text begins with the header followed by the URL
    // key.
    EXPECT_EQ(text.rfind("[InternetShortcut]\r\nURL=", 0), 0u) << name;
    EXPECT_NE(text.find("URL=http://127.0.0.1:8080/\r\n"), std::string::npos) << name;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name;
  }
  const std::string html = ReadText(GamePath("wdata\\more.html"));
  // The local page must not contain the text "http" anywhere.
  EXPECT_EQ(html.find("http"), std::string::npos) << "the local page links out";
}

// ---------------------------------------------------------------------------
// Font format and the print rule.

TEST(WidFont, ParseRejectsDamagedFiles) {
  WidBuildOptions options;
  const std::vector<std::uint8_t> good =
      BuildWidFont("/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed-Bold.ttf", options);
  WidFont font;
  ASSERT_TRUE(ParseWidFont(good, font));
  // The parsed header carries the cell height the build options asked for.
  EXPECT_EQ(font.header.cellHeight, options.cellHeight);

  struct Damage {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Damage> cases;
  cases.push_back({"empty", {}});
  // Keeps only the first 16 bytes of the built font.
  cases.push_back({"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 16)});
  // Drops the last byte, leaving the atlas one byte short.
  cases.push_back({"atlas cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
  auto badMagic = good;
  badMagic[0] = 'X';
  cases.push_back({"bad magic", badMagic});
  auto outside = good;
  // Glyph 'A' (byte 65) box x pushed past the atlas width.
  const std::size_t gx = sizeof(WidHeader) + 65 * sizeof(WidGlyph);
  outside[gx] = 0xFF;
  outside[gx + 1] = 0xFF;
  cases.push_back({"glyph outside the atlas", outside});
  // Each damaged variant must be refused by ParseWidFont.
  for (const Damage& d : cases) EXPECT_FALSE(ParseWidFont(d.bytes, font)) << d.what;
}

TEST(WidFont, BuildIsDeterministic) {
  const std::string ttf = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  // Two builds from one TTF must be byte-identical, and a missing TTF must throw runtime_error.
  EXPECT_EQ(BuildWidFont(ttf, {}), BuildWidFont(ttf, {}));
  EXPECT_THROW(BuildWidFont("/nonexistent/font.ttf", {}), std::runtime_error);
}

// A two-glyph font, cell 64: 'A' advances 32 with ink 1..31; 'B' is absent.
WidFont TinyFont() {
  WidFont f;
  f.header.cellHeight = 64;
  f.header.atlasWidth = 32;
  f.header.atlasHeight = 64;
  // Every atlas byte is 255, so any glyph box of nonzero size has ink.
  f.coverage.assign(32 * 64, 255);
  f.glyphs['A'] = {0, 0, 30, 40, 1, 10, 32, 1};
  f.glyphs[' '] = {0, 0, 0, 0, 0, 0, 16, 1};
  return f;
}

TEST(WidFont, PrintRuleMeasuresAdvanceSpacingAndInk) {
  const WidFont f = TinyFont();
  const struct {
    const char* text;
    double sizeX, spacing, right, advance;
  } cases[] = {
      // size 0.5: one cell pixel is 1/64 world units.
      {"A", 0.5, 0.1, 31.0 / 64, 0.5 + 0.1},
      {"AA", 0.5, 0.1, 0.6 + 31.0 / 64, 1.2},
      {"A", 1.0, 0.0, 62.0 / 64, 1.0},
      // A missing glyph draws nothing but moves the pen as a space does.
      {"BA", 0.5, 0.1, 0.25 + 0.1 + 31.0 / 64, 0.35 + 0.6},
      // No ink at all: the extent is the pen's.
      {"  ", 0.5, 0.1, 0.7, 0.7},
  };
  // Traced at size 0.5, where one cell pixel is 1/64: 'A' advances 32 px = 0.5 plus spacing 0.1 =
  // 0.6 with ink ending at 31/64; the space advances 16 px = 0.25 + 0.1 = 0.35, so "BA" draws 'A'
  // from 0.35 and two spaces end at 0.7.
  for (const auto& c : cases) {
    EXPECT_NEAR(PrintedRight(f, c.text, c.sizeX, c.spacing), c.right, 1e-9) << c.text;
    EXPECT_NEAR(PrintedAdvance(f, c.text, c.sizeX, c.spacing), c.advance, 1e-9) << c.text;
  }
}

// The game's longest texts against the regions and panels they are printed
// in, measured with the generated display face.
TEST(WidFont, MenuTextsFitTheirPlaces) {
  WidFont font;
  ASSERT_TRUE(ParseWidFont(
      [] {
        std::ifstream f(GamePath("data\\_font\\Lezvie KK.wid"), std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      }(),
      font));
  // Ten wide letters right-aligned in ten columns, three spaces and a six-digit score make the
  // widest records row.
  char row[64];
  std::snprintf(row, sizeof row, "%10s   %6d", Utf8ToCp866("ЖЖЖЖЖЖЖЖЖЖ").c_str(), 999999);
  // x is where printing starts; the printed right edge, x plus PrintedRight, must fall between
  // minRight and maxRight.
  const struct {
    std::string text;
    double size, spacing, x, minRight, maxRight;
  } cases[] = {
      {row, 0.5, 0.1, -5.5, -5.5, 9.0},                                               // records row, widest name
      {Utf8ToCp866("ПОСМОТРЕТЬ РЕКОРДЫ НА САЙТЕ"), 0.25, 0.1, -2, 5.5, 7.2},          // its click region ends at 7.2
      {Utf8ToCp866("НАЗАД"), 0.3, 0.1, -6.5, -5.5, -4.0},                           // region -6.6 .. -4.9
      {Utf8ToCp866("ОЧИСТИТЬ РЕКОРДЫ"), 0.3, 0.1, -3.5, 1.0, 3.0},                  // region -3.6 .. 3
      {Utf8ToCp866("ПРЕДЫДУЩАЯ"), 0.25, 0.1, -5.2, -3.0, -0.5},                     // region -5 .. -0.5
      {Utf8ToCp866("СЛЕДУЮЩАЯ"), 0.25, 0.1, -0.5, 1.5, 2.8},                        // region 0.3 .. 2.8
      {Utf8ToCp866("ВЫЙТИ ИЗ ИГРЫ?"), 0.5, 0.1, -4.4, 0, 5.6},                      // dialog's dark area
      {Utf8ToCp866("ПОДКЛЮЧИТЬСЯ"), 0.5, 0.1, -3.9, 0, 5.6},
      {Utf8ToCp866("ЭКРАН"), 0.5, 0.1, 4.5, 5.5, 8.6},                              // options' dark area
      {Utf8ToCp866("СТРАНА: ЖЖЖЖЖЖЖЖЖЖI"), 0.5, 0.1, -5.5, 0, 8.6},
  };
  for (const auto& c : cases) {
    // For example, "НАЗАД" starts at -6.5 and must end between -5.5 and -4.0.
    const double right = c.x + PrintedRight(font, c.text, c.size, c.spacing);
    EXPECT_GE(right, c.minRight) << Cp866ToUtf8(c.text);
    EXPECT_LE(right, c.maxRight) << Cp866ToUtf8(c.text);
  }
  // The pause word is centred at x 2 with size 2 and spacing 1.
  const double half = PrintedAdvance(font, Utf8ToCp866("П А У З А"), 2, 1) / 2;
  EXPECT_GE(2 - half, -16);
  EXPECT_LE(2 + half, 16);
}

// ---------------------------------------------------------------------------
// Pictures: where the game depends on transparency or on dark areas.

struct Picture {
  // Owns the cairo surface and destroys it in the destructor.
  cairo_surface_t* s = nullptr;
  explicit Picture(const std::string& gameName) {
    // cairo returns an error surface rather than null when loading fails, so ok() reports the
    // failure.
    s = cairo_image_surface_create_from_png(GamePath(gameName).c_str());
  }
  ~Picture() { cairo_surface_destroy(s); }
  bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
  int w() const { return cairo_image_surface_get_width(s); }
  int h() const { return cairo_image_surface_get_height(s); }
  // No bounds check: x and y must lie inside the picture.
  std::uint32_t At(int x, int y) const {
    // Rows are found through the stride, which may be wider than four bytes times the width.
    const auto* row = cairo_image_surface_get_data(s) + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  // In cairo's ARGB32 the top byte holds alpha.
  int Alpha(int x, int y) const { return At(x, y) >> 24; }
  // Brightness 0..1 of a premultiplied pixel as seen over black.
  double Light(int x, int y) const {
    const std::uint32_t p = At(x, y);
    // Weights 0.3, 0.59 and 0.11 of premultiplied R, G and B, so a fully transparent pixel reads
    // 0, as over black.
    return (0.3 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF)) / 255.0;
  }
};

TEST(InterfacePictures, LifeBarFillsExactlyTheMiddleOfItsWidth) {
  Picture bar("data\\bar.png");
  ASSERT_TRUE(bar.ok());
  // Visible between 35 and 285 of 320 (1.25 / 1.6 of the width, centred).
  const int y = bar.h() / 2;
  // Columns 35 and 285 are left unchecked, so the antialiased edge pixels may take any alpha.
  for (int x : {0, 20, 34, 286, 300, 319}) EXPECT_EQ(bar.Alpha(x, y), 0) << "x " << x;
  for (int x : {36, 100, 160, 250, 284}) EXPECT_EQ(bar.Alpha(x, y), 255) << "x " << x;
}

TEST(InterfacePictures, CursorTipIsAtTheCentre) {
  Picture cursor("data\\cursor.png");
  ASSERT_TRUE(cursor.ok());
  // Nothing may be drawn in the square from 0 to c - 2 on both axes, while a pixel just below and
  // right of the centre must be solid.
  const int c = cursor.w() / 2;
  int upperLeft = 0;
  for (int y = 0; y < c - 2; ++y) {
    for (int x = 0; x < c - 2; ++x) upperLeft += cursor.Alpha(x, y) > 0;
  }
  EXPECT_EQ(upperLeft, 0) << "ink above or left of the tip";
  EXPECT_GT(cursor.Alpha(c + 2, c + 6), 200) << "no arrow just below the tip";
}

// World point to picture pixel for a picture centred at (cx, cy): 50 px per unit.
int Px(const Picture& p, double wx, double cx) { return static_cast<int>(std::lround((wx - cx) * 50 + p.w() / 2.0)); }
// Picture rows grow downward while world y grows upward, hence the subtraction: a 1600-row picture
// centred at cy 11 maps y 11.1 to row 800 - 5 = 795.
int Py(const Picture& p, double wy, double cy) { return static_cast<int>(std::lround(p.h() / 2.0 - (wy - cy) * 50)); }

// Each stretch is sampled every 0.1 world units; every sample must be opaque and their mean
// brightness below 0.2.
TEST(InterfacePictures, PrintedAreasAreDark) {
  const struct {
    const char* picture;
    double cx, cy;
    double x0, x1, y;  // a stretch of a printed line
  } cases[] = {
      {"data\\interface.png", 0, 11, -9, -7.5, 11.1},  // level number
      {"data\\interface.png", 0, 11, -1, 2.3, 11.1},   // score
      {"data\\interface.png", 0, 11, 15, 15.5, 11.1},  // spell letter
      {"data\\Opt.png", 0, 0, -5.5, 7, 4.5},
      {"data\\Opt.png", 0, 0, -4, 1, -7},
      {"data\\High.png", 0, 0, -5.5, 6.5, 5.38},
      {"data\\High.png", 0, 0, -5.5, 6.5, -4.7},
      {"data\\High.png", 0, 0, -6.5, 6.5, -7},
      {"data\\High.png", 0, 0, -3.5, 2.4, -8},
      {"data\\Records.png", 0, 0, -5.5, 1.4, 4},
      {"data\\Records.png", 0, 0, -5.5, -2, -7},
      {"data\\Help.png", 0, 0, -5.2, 5.4, -7},
      {"data\\Query.png", 0, 0, -4.4, 3.3, 1},
      {"data\\Query.png", 0, 0, -3, 3.4, -2.5},
  };
  for (const auto& c : cases) {
    Picture p(c.picture);
    ASSERT_TRUE(p.ok()) << c.picture;
    double sum = 0;
    int n = 0;
    // The step accumulates in floating point, so the last sample may fall just short of x1.
    for (double x = c.x0; x <= c.x1; x += 0.1) {
      const int px = Px(p, x, c.cx), py = Py(p, c.y, c.cy);
      EXPECT_EQ(p.Alpha(px, py), 255) << c.picture << " open at x " << x << " y " << c.y;
      sum += p.Light(px, py);
      ++n;
    }
    EXPECT_LT(sum / n, 0.2) << c.picture << " is too light behind the text at y " << c.y;
  }
}

// Each slab is solid 0.3 units inside both ends of its half-width and, when half is below 7, clear
// 0.6 units beyond; every entry listed has half below 7.
TEST(InterfacePictures, ButtonSlabsMatchTheirPointerRegions) {
  const struct {
    const char* name;
    double cx, half;
  } buttons[] = {{"Start", -0.1, 6}, {"Options", -0.1, 4}, {"High", -0.3, 6},
                 {"Help", -0.1, 3},  {"Web", -0.1, 6},     {"Exit", -0.1, 3}};
  for (const auto& b : buttons) {
    for (const char* prefix : {"data\\PMM", "data\\AMM"}) {
      const std::string name = std::string(prefix) + b.name + ".png";
      Picture p(name);
      ASSERT_TRUE(p.ok()) << name;
      const int mid = p.h() / 2;
      EXPECT_EQ(p.Alpha(Px(p, -b.half + 0.3, b.cx), mid), 255) << name;
      EXPECT_EQ(p.Alpha(Px(p, b.half - 0.3, b.cx), mid), 255) << name;
      if (b.half < 7) {
        EXPECT_EQ(p.Alpha(Px(p, -b.half - 0.6, b.cx), mid), 0) << name;
        EXPECT_EQ(p.Alpha(Px(p, b.half + 0.6, b.cx), mid), 0) << name;
      }
      // Neighbouring buttons overlap: the top and bottom rows stay clear.
      for (int x = 0; x < p.w(); x += 7) {
        EXPECT_EQ(p.Alpha(x, 2), 0) << name;
        EXPECT_EQ(p.Alpha(x, p.h() - 3), 0) << name;
      }
    }
  }
}

TEST(InterfacePictures, GameOverBannerLeavesItsCornersOpen) {
  Picture p("data\\gameover.png");
  ASSERT_TRUE(p.ok());
  // Each corner is sampled two pixels in from both edges.
  for (auto [x, y] : {std::pair{2, 2}, {p.w() - 3, 2}, {2, p.h() - 3}, {p.w() - 3, p.h() - 3}}) {
    EXPECT_EQ(p.Alpha(x, y), 0);
  }
  EXPECT_EQ(p.Alpha(p.w() / 2, p.h() / 2), 255);
}

// ---------------------------------------------------------------------------

TEST(InterfaceGenerator, WritesOnlyListedNamesAndTheSameBytesTwice) {
  // The process id in the folder name keeps concurrent test runs from sharing a directory.
  const fs::path base = fs::temp_directory_path() / ("grimvale-interface-" + std::to_string(::getpid()));
  std::vector<std::string> names[2];
  for (int run = 0; run < 2; ++run) {
    AssetWriter out((base / std::to_string(run)).string());
    GenerateInterface(out);
    for (const std::string& n : out.Written()) names[run].push_back(n);
  }
  // Written() must give the same names in the same order for both runs.
  EXPECT_EQ(names[0], names[1]);
  for (const std::string& n : names[0]) {
    EXPECT_NE(FindAsset(n), nullptr) << n << " is not in the asset list";
    // Each written file is compared byte for byte between the two run folders.
    EXPECT_EQ(ReadText((base / "0" / AssetPath(n)).string()), ReadText((base / "1" / AssetPath(n)).string()))
        << n << " differs between runs";
  }
  // Requires at least 40 names so the per-name checks above cannot pass on an empty set.
  EXPECT_GE(names[0].size(), 40u);
  fs::remove_all(base);
}

}  // namespace
