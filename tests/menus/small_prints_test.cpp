// The game's smallest prints at the sizes the screens print them, through the
// generated display font: the records screen's buttons, the help's page
// words, the heads-up numbers and spell letters, an option row with its
// underline. A picture of them all is the golden one (written, for looking
// at, when GRIMVALE_MENU_SHOTS names a folder); the measures below say what
// makes each readable.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engine/golden_scene.h"
#include "tests/menus/menu_fixture.h"

namespace menus_test {
namespace {

class SmallPrintsTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (!HostFileExists("data\\_font\\Lezvie KK.wid")) GTEST_SKIP() << "the generated font is not in the game folder";
    iSpriteHide(BackgroundSprite);
    iPrintsHide();
  }

  // The ink of one print alone on a black screen: the rows and columns it
  // lights at least this brightly (red channel, 0..255).
  struct Ink {
    int top = 10000, bottom = -1, left = 10000, right = -1;
    std::vector<std::uint32_t> pixels;
    int Height() const { return bottom - top + 1; }
    bool Lit(int x, int y, int level = 110) const {
      return static_cast<int>((pixels[static_cast<std::size_t>(y) * 800 + x] >> 16) & 0xff) >= level;
    }
  };
  static Ink Alone(const std::string& text, iVector2 at, iVector2 size, float spacing) {
    iPrintsHide();
    iPrintColorSet(1, 1, 1, 1);
    iPrint(text.c_str(), at, size, spacing, MainFont);
    Ink ink;
    EXPECT_TRUE(EngineRenderPixels(ink.pixels));
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 800; ++x) {
        if (!ink.Lit(x, y)) continue;
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
      }
    }
    return ink;
  }
};

TEST_F(SmallPrintsTest, CapitalsKeepAReadableHeightAtTheSmallestSizes) {
  const struct {
    const char* name;
    std::string text;
    iVector2 size;
    int minHeight;
  } cases[] = {
      {"records buttons", cp866("НАЗАД").str(), {0.3f, 0.3f}, 10},
      {"records site link", cp866("НА САЙТЕ").str(), {0.25f, 0.3f}, 10},
      {"help page words", cp866("ПРЕДЫДУЩАЯ").str(), {0.25f, 0.5f}, 16},
      {"spell letter", cp866("З").str(), {0.4f, 0.4f}, 12},
      {"score", "1000", {0.5f, 0.5f}, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ink ink = Alone(c.text, {-4, 0}, c.size, 0.1f);
    EXPECT_GE(ink.Height(), c.minHeight);
    // Capitals stand on the print's middle: the ink is centred on its y.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 300, c.size.y * 25 * 0.35);
  }
}

TEST_F(SmallPrintsTest, TheDiagonalOfASqueezedNSurvives) {
  // "NEXT" on the help page: size (0.25, 0.5) squeezes the letters to half
  // their width. Down the middle half of the N the brightest ink of each row
  // walks steadily right: its diagonal reads as one stroke, not as a gap.
  const Ink ink = Alone("N", {0, 0}, {0.25f, 0.5f}, 0.1f);
  ASSERT_GT(ink.Height(), 12);
  auto red = [&](int x, int y) { return (ink.pixels[static_cast<std::size_t>(y) * 800 + x] >> 16) & 0xff; };
  int previous = -1, first = -1, last = -1;
  for (int y = ink.top + ink.Height() / 4; y <= ink.bottom - ink.Height() / 4; ++y) {
    int brightest = ink.left;
    for (int x = ink.left; x <= ink.right; ++x) {
      if (red(x, y) > red(brightest, y)) brightest = x;
    }
    EXPECT_GE(red(brightest, y), 150u) << "row " << y;
    EXPECT_GE(brightest, previous) << "row " << y;
    previous = brightest;
    if (first < 0) first = brightest;
    last = brightest;
  }
  EXPECT_GE(last - first, 2);
}

TEST_F(SmallPrintsTest, TheSpellLetterZeIsNotTheDigitThree) {
  // In the heads-up display the letter stands right of the score's digits.
  const Ink ze = Alone(cp866("З").str(), {0, 0}, {0.4f, 0.4f}, 0.2f);
  const Ink three = Alone("3", {0, 0}, {0.4f, 0.4f}, 0.2f);
  int differing = 0;
  for (int y = 280; y < 320; ++y) {
    for (int x = 390; x < 420; ++x) differing += ze.Lit(x, y) != three.Lit(x, y);
  }
  EXPECT_GE(differing, 25);
}

TEST_F(SmallPrintsTest, GoldenPicture) {
  struct Line {
    std::string text;
    iVector2 at, size;
    float spacing;
  };
  const char* underline = "____________________";
  const std::vector<Line> lines = {
      {cp866("НАЗАД").str(), {-6.5f, 10}, {0.3f, 0.3f}, 0.1f},
      {cp866("ОЧИСТИТЬ РЕКОРДЫ").str(), {-3.5f, 9}, {0.3f, 0.3f}, 0.1f},
      {cp866("ПОСМОТРЕТЬ РЕКОРДЫ НА САЙТЕ").str(), {-2, 8}, {0.25f, 0.3f}, 0.1f},
      {cp866("ПРЕДЫДУЩАЯ").str(), {-5.2f, 6}, {0.25f, 0.5f}, 0.1f},
      {cp866("СЛЕДУЮЩАЯ").str(), {-0.5f, 6}, {0.25f, 0.5f}, 0.1f},
      {"PREVIOUS   NEXT   BACK", {-5.2f, 4.5f}, {0.25f, 0.5f}, 0.1f},
      {cp866("УРОВЕНЬ 1  ОЧКИ 1000").str(), {-9, 3}, {0.5f, 0.5f}, 0.2f},
      {cp866("Т М С З К  3 З 3").str(), {-9, 1.5f}, {0.4f, 0.4f}, 0.2f},
      {cp866("РЕЖИМ:").str(), {-5.5f, -0.5f}, {0.5f, 0.5f}, 0.1f},
      {cp866("ОКНО / ЭКРАН").str(), {0, -0.5f}, {0.5f, 0.5f}, 0.1f},
      {underline, {-5.5f, -0.5f}, {0.5f, 0.5f}, 0.1f},
      {cp866("ВВЕДИТЕ СВОЕ ИМЯ:").str(), {-5.5f, -3}, {0.3f, 0.3f}, 0.1f},
      {underline, {-5.5f, -4}, {0.3f, 0.3f}, 0.1f},
      {cp866("ЖЖЖЖЖЖЖЖЖЖI").str(), {-5.5f, -4}, {0.3f, 0.3f}, 0.1f},
  };
  iPrintsHide();
  iPrintColorSet(1, 0.2f, 0.2f, 1);
  for (const Line& l : lines) iPrint(l.text.c_str(), l.at, l.size, l.spacing, MainFont);
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(EngineRenderPixels(pixels));
  if (const char* folder = std::getenv("GRIMVALE_MENU_SHOTS")) {
    fs::create_directories(folder);
    EXPECT_TRUE(EngineSaveScreenshot(std::string(folder) + "/small-prints.png"));
  }
  // Recorded from the generated font once the picture was looked at; a
  // change to the font or to how prints are drawn is looked at again.
  EXPECT_EQ(enginetest::PixelHash(pixels), 9737607300117633462ull) << "look at the picture, then record its new hash";
}

}  // namespace
}  // namespace menus_test
