// Full screen: where the 800 x 600 picture lies on the desktop and how the
// pointer maps back onto it.
#include <gtest/gtest.h>

#include <string>

#include "engine/host.h"

namespace enginetest {
namespace {

// One desktop size and the rectangle, in desktop pixels, that the 800 x 600 picture is expected to
// fill on it; the name becomes the test's suffix.
struct ScreenCase {
  const char* name;
  int width, height;
  HostRect picture;
};

class ScaledPictureTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScaledPictureTest, FillsWhatItCanWithItsShapeKept) {
  const ScreenCase& c = GetParam();
  const HostRect r = ScaledPictureRect(c.width, c.height);
  EXPECT_EQ(r.left, c.picture.left);
  EXPECT_EQ(r.top, c.picture.top);
  EXPECT_EQ(r.width, c.picture.width);
  EXPECT_EQ(r.height, c.picture.height);
  // The centre of the screen is the centre of the picture.
  int px = 0, py = 0;
  // Halving the desktop size rounds down, so the mapped centre may land one pixel off 400, 300,
  // hence the tolerance of 1.
  WindowToPicture(r, c.width / 2, c.height / 2, px, py);
  EXPECT_NEAR(px, 400, 1);
  EXPECT_NEAR(py, 300, 1);
}

// The picture takes the largest scale at which both sides fit and is centred: 1920 x 1080 gives
// 1080 / 600 = 1.8, a width of 1440 and bars of (1920 - 1440) / 2 = 240; 1280 x 1024 gives 1280 /
// 800 = 1.6, a height of 960 and bars of 32; 640 x 480 scales down by 0.8.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScaledPictureTest,
    ::testing::Values(ScreenCase{"SameSize", 800, 600, {0, 0, 800, 600}},
                      ScreenCase{"WholeFactorTwo", 1600, 1200, {0, 0, 1600, 1200}},
                      ScreenCase{"WideScreenBarsLeftAndRight", 1920, 1080, {240, 0, 1440, 1080}},
                      ScreenCase{"TallScreenBarsAboveAndBelow", 1280, 1024, {0, 32, 1280, 960}},
                      ScreenCase{"SmallerThanThePicture", 640, 480, {0, 0, 640, 480}}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// On the 1920 x 1080 layout a window point maps back by taking off the 240-pixel bar and dividing
// by 1.8: 1080 / 1.8 = 600 and 810 / 1.8 = 450. Points on a bar clamp to the nearest picture edge,
// so results stay within 0 to 799 and 0 to 599.
TEST(PointerMapping, FollowsTheScalingAndStopsAtThePicturesEdges) {
  const HostRect wide = ScaledPictureRect(1920, 1080);
  int x = 0, y = 0;
  WindowToPicture(wide, 240, 0, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  WindowToPicture(wide, 240 + 1080, 810, x, y);  // three quarters across and down
  EXPECT_EQ(x, 600);
  EXPECT_EQ(y, 450);
  WindowToPicture(wide, 10, 500, x, y);  // on the left bar
  EXPECT_EQ(x, 0);
  WindowToPicture(wide, 1919, 1079, x, y);  // the right bar's corner
  EXPECT_EQ(x, 799);
  EXPECT_EQ(y, 599);
}

TEST(WindowScale, EveryWindowPixelOfAnEnlargedWindowLandsOnItsPicturePixel) {
  // Scale 1, 2 and 3: each N x N block of window pixels is one picture pixel.
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("scale " + std::to_string(n));
    const HostRect window = ScaledPictureRect(800 * n, 600 * n);
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.width, 800 * n);
    const int points[][2] = {{0, 0}, {1, 1}, {399, 299}, {400, 300}, {799, 599}, {123, 456}};
    for (const auto& p : points) {
      // Both the first and the last window pixel of each n x n block are checked, so the mapping
      // must round down rather than to nearest.
      for (int dx : {0, n - 1}) {
        int x = -1, y = -1;
        WindowToPicture(window, p[0] * n + dx, p[1] * n + dx, x, y);
        EXPECT_EQ(x, p[0]);
        EXPECT_EQ(y, p[1]);
      }
    }
  }
}

// Requests of 1, 2 and 3 are kept even where the window does not fit; 0 or an out-of-range request
// picks the largest scale whose 800 x 600 multiple plus the frame fits the desktop, at least 1 and
// at most 2. 1600 x 1200 with no frame fits exactly, so equality counts as fitting, while 1601
// wide with a 4-pixel frame does not fit at 2.
TEST(WindowScale, AskedForOrTheLargestThatFitsWithItsDecorations) {
  struct Case {
    const char* name;
    int requested, desktopWidth, desktopHeight, frameWidth, frameHeight, scale;
  };
  const Case cases[] = {
      {"asked 3", 3, 1024, 768, 0, 0, 3},
      {"asked 1 on a big desktop", 1, 3840, 2160, 0, 0, 1},
      {"asked 2 where it does not fit", 2, 1920, 1200, 2, 30, 2},
      {"full hd: 1", 0, 1920, 1050, 0, 0, 1},
      {"1600 x 1200 usable, no decorations: 2", 0, 1600, 1200, 0, 0, 2},
      {"1920 x 1200 under a title bar: 1", 0, 1920, 1200, 2, 30, 1},
      {"1920 x 1200 with a panel: 1", 0, 1920, 1170, 0, 0, 1},
      {"2560 x 1440 under a title bar: 2", 0, 2560, 1400, 2, 30, 2},
      {"borders too wide: 1", 0, 1601, 1300, 4, 30, 1},
      {"4k: 2, never more", 0, 3840, 2160, 10, 40, 2},
      {"out of range: chosen", 7, 3840, 2160, 0, 0, 2},
      {"a desktop smaller than the picture: 1", 0, 640, 480, 2, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseWindowScale(c.requested, c.desktopWidth, c.desktopHeight, c.frameWidth, c.frameHeight), c.scale);
  }
}

// A non-empty renderDriver decides alone, software only when it names software ("Software"
// counts). Otherwise glAlwaysSoftware of 1 forces software, 0 or false does not, and with it empty
// the answer is software exactly when there is no GPU device.
TEST(WindowDrawing, SoftwareWhenOpenGlWouldRunOnTheProcessor) {
  struct Case {
    const char* name;
    const char* renderDriver;
    const char* glAlwaysSoftware;
    bool gpuDevice;
    bool software;
  };
  const Case cases[] = {
      {"a GPU: OpenGL", "", "", true, false},
      {"no GPU device: software", "", "", false, true},
      {"Mesa told to run on the processor", "", "1", true, true},
      {"Mesa's switch off", "", "0", true, false},
      {"Mesa's switch false", "", "false", true, false},
      {"the player's driver wins over no GPU", "opengl", "", false, false},
      {"the player's software", "Software", "", true, true},
      {"the player's driver wins over Mesa's switch", "opengles2", "1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseSoftwareDrawing(c.renderDriver, c.glAlwaysSoftware, c.gpuDevice), c.software);
  }
}

// Renderer strings of processor-based OpenGL implementations are recognised by name; hardware
// renderer strings and the empty string are not.
TEST(WindowDrawing, RecognisesOpenGlOnTheProcessor) {
  EXPECT_TRUE(IsSoftwareGl("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(IsSoftwareGl("softpipe"));
  EXPECT_TRUE(IsSoftwareGl("Software Rasterizer"));
  EXPECT_TRUE(IsSoftwareGl("Mesa DRI swrast"));
  EXPECT_FALSE(IsSoftwareGl("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(IsSoftwareGl("NVIDIA GeForce RTX 3060/PCIe/SSE2"));
  EXPECT_FALSE(IsSoftwareGl(""));
}

}  // namespace
}  // namespace enginetest
