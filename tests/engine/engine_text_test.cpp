// Printing with .wid fonts: widths, placement, centring and the per-frame life
// of prints.
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

// Cell 10 px. 'A': a 4 x 10 box advancing 5; 'B': 6 x 10 at bearing 1, advancing
// 8; space advances 3; other bytes have no glyph.
class EngineTextTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WriteFile(Path("data/_font/Test KK.wid"), BoxFont(10, {{'A', 4, 10, 0, 0, 5}, {'B', 6, 10, 1, 0, 8}}, 3));
    font_ = iFontCreate("data\\_font\\test kk.wid", 0);
  }
  iHandle font_ = 0;
};

struct WidthCase {
  const char* text;
  iVector2 size;
  float spacing;
  float width;
};

TEST_F(EngineTextTest, WidthFollowsAdvancesSizeAndSpacing) {
  const WidthCase cases[] = {
      {"", {1, 1}, 0, 0},
      {"A", {1, 1}, 0, 1.0f},           // 5 / 10 * 2
      {"AB", {1, 1}, 0, 2.6f},          // (5 + 8) / 10 * 2
      {"AB", {0.5f, 1}, 0, 1.3f},       // width scales with size.x only
      {"AB", {0.5f, 3}, 0, 1.3f},
      {"AB", {1, 1}, 0.25f, 3.1f},      // spacing added per character
      {"A A", {1, 1}, 0.1f, 2.9f},      // the space advances 3
      {"A\x01" "A", {1, 1}, 0, 2.6f},   // a byte without a glyph advances like a space
  };
  for (const WidthCase& c : cases) {
    EXPECT_NEAR(EngineTextWidth(c.text, c.size, c.spacing, font_), c.width, 1e-4) << '"' << c.text << '"';
  }
  EXPECT_GT(EngineTextWidth("AAB", {1, 1}, 0, font_), EngineTextWidth("AB", {1, 1}, 0, font_));
}

TEST_F(EngineTextTest, PrintStartsAtTheLeftEndAroundTheVerticalMiddle) {
  iPrintColorSet(0, 1, 0, 1);
  // "A" at (0, 0), size (1, 1): box 0..0.8 wide, 1 up and 1 down: pixels x 400..420, y 275..325.
  iPrint("A", {0, 0}, {1, 1}, 0, font_);
  auto pixels = Render();
  EXPECT_EQ(At(pixels, 410, 300), kGreen);
  EXPECT_EQ(At(pixels, 402, 278), kGreen);
  EXPECT_EQ(At(pixels, 418, 322), kGreen);
  EXPECT_EQ(At(pixels, 396, 300), kBlack);
  EXPECT_EQ(At(pixels, 424, 300), kBlack);
  EXPECT_EQ(At(pixels, 410, 271), kBlack);
  EXPECT_EQ(At(pixels, 410, 329), kBlack);
}

TEST_F(EngineTextTest, SecondGlyphFollowsAdvanceSpacingAndBearing) {
  // "AB" with spacing 0.2: B's pen is at 1.0 + 0.2, its box starts one cell
  // pixel (0.2) further: x 1.4..2.6, pixels 435..465.
  iPrint("AB", {0, 0}, {1, 1}, 0.2f, font_);
  const auto pixels = Render();
  EXPECT_EQ(At(pixels, 450, 300), 0xffffffu);
  EXPECT_EQ(At(pixels, 431, 300), kBlack);
  EXPECT_EQ(At(pixels, 469, 300), kBlack);
}

TEST_F(EngineTextTest, CenteredPrintIsCentredOnTheLocation) {
  // "A" is 1.0 wide: centred on x 2 it spans pen 1.5..2.5 and its box 1.5..2.3.
  iPrintCentered("A", {2, 0}, {1, 1}, 0, font_, 7);
  const auto pixels = Render();
  EXPECT_EQ(At(pixels, 440, 300), 0xffffffu);
  EXPECT_EQ(At(pixels, 455, 300), 0xffffffu);
  EXPECT_EQ(At(pixels, 433, 300), kBlack);
  EXPECT_EQ(At(pixels, 462, 300), kBlack);
  const auto prints = EngineFramePrints();
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_TRUE(prints[0].centered);
}

TEST_F(EngineTextTest, PrintsLastOneFrameAndHideDropsThem) {
  iPrintColorSet(1, 0.2f, 0.2f, 1);
  iPrint("A", {0, 0}, {1, 1}, 0, font_);
  iPrintColorSet(0.65f, 0.2f, 0.6f, 1);
  iPrint("B", {0, 2}, {1, 1}, 0, font_);
  auto prints = EngineFramePrints();
  ASSERT_EQ(prints.size(), 2u);
  EXPECT_EQ(prints[0].text, "A");
  EXPECT_FLOAT_EQ(prints[0].r, 1);
  EXPECT_FLOAT_EQ(prints[1].r, 0.65f);

  // After the frame, the inspection shows what was drawn; the next frame starts empty.
  HostRunFrame();
  EXPECT_EQ(EngineFramePrints().size(), 2u);
  HostRunFrame();
  EXPECT_TRUE(EngineFramePrints().empty());

  iPrint("A", {0, 0}, {1, 1}, 0, font_);
  iPrintsHide();
  EXPECT_TRUE(EngineFramePrints().empty());
  EXPECT_EQ(At(Render(), 410, 300), kBlack);
  iPrint("B", {0, 0}, {1, 1}, 0, font_);
  EXPECT_EQ(EngineFramePrints().size(), 1u);
}

TEST_F(EngineTextTest, PrintsAreDrawnOverSprites) {
  SolidSprite("data/blue.png", 0x0000ffff, {0, 0}, {1, 1});
  iPrintColorSet(1, 0, 0, 1);
  iPrint("A", {0, 0}, {1, 1}, 0, font_);
  EXPECT_EQ(At(Render(), 410, 300), kRed);
}

TEST_F(EngineTextTest, MissingFontPrintsNothingAndSaysSoOnce) {
  testing::internal::CaptureStderr();
  const iHandle missing = iFontCreate("data\\_fontl\\Arial.wid", 0);
  iFontCreate("data\\_fontl\\Arial.wid", 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(missing, 0);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  iPrint("A", {0, 0}, {1, 1}, 0, missing);
  EXPECT_EQ(EngineTextWidth("A", {1, 1}, 0, missing), 0);
  EXPECT_EQ(At(Render(), 410, 300), kBlack);
}

TEST_F(EngineTextTest, TruncatedFontIsRejected) {
  Bytes font = BoxFont(10, {{'A', 4, 10, 0, 0, 5}}, 3);
  font.resize(font.size() - 5);
  WriteFile(Path("data/cut.wid"), font);
  testing::internal::CaptureStderr();
  const iHandle cut = iFontCreate("data\\cut.wid", 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(err.empty());
  iPrint("A", {0, 0}, {1, 1}, 0, cut);
  EXPECT_EQ(At(Render(), 410, 300), kBlack);
}

}  // namespace
}  // namespace enginetest
