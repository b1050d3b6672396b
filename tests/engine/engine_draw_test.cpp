// Drawing: what ends up on the offscreen picture for sprites and particles.
#include <cstdio>
#include <fstream>

#include "tests/engine/engine_fixture.h"
#include "tests/engine/golden_scene.h"

namespace enginetest {
namespace {

using EngineDrawTest = EngineTest;

TEST_F(EngineDrawTest, RedSpriteOnBlackCoversItsExtent) {
  // Scale (2, 1) at (4, -2): 3.2 x 1.6 units, i.e. pixels x 460..540, y 330..370.
  SolidSprite("data/white.png", 0xffffffff, {4, -2}, {2, 1});
  iSpriteColorSet(EngineSprites().front(), 1, 0, 0, 1);
  const auto pixels = Render();
  EXPECT_EQ(At(pixels, 500, 350), kRed);
  EXPECT_EQ(At(pixels, 462, 332), kRed);
  EXPECT_EQ(At(pixels, 537, 367), kRed);
  EXPECT_EQ(At(pixels, 456, 350), kBlack);
  EXPECT_EQ(At(pixels, 544, 350), kBlack);
  EXPECT_EQ(At(pixels, 500, 326), kBlack);
  EXPECT_EQ(At(pixels, 500, 374), kBlack);
  EXPECT_EQ(At(pixels, 400, 300), kBlack);
}

// Screenshots draw with one offscreen renderer kept between them, whose
// pictures are uploaded once and whose decoded copies are then freed: the
// picture must stay exactly what a fresh renderer drew.
TEST_F(EngineDrawTest, ScreenshotPixelsStayExactlyTheSame) {
  BuildGoldenScene(dir_);
  const auto first = Render();
  EXPECT_EQ(PixelHash(first), kGoldenSceneHash);
  const auto again = Render();
  EXPECT_TRUE(again == first) << "the second screenshot differs from the first";
  // A new engine run over the same files starts from fresh caches.
  HostOptions options;
  options.headless = true;
  options.gameDir = dir_.string();
  HostInit(options);
  BuildGoldenScene(dir_);
  EXPECT_TRUE(Render() == first) << "a new run draws the scene differently";
}

TEST_F(EngineDrawTest, FullViewScaleFillsTheScreen) {
  SolidSprite("data/background.png", 0x00ff00ff, {0, 0}, {20, 15});
  const auto pixels = Render();
  for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}}) {
    EXPECT_EQ(At(pixels, x, y), kGreen) << x << "," << y;
  }
}

TEST_F(EngineDrawTest, ScreenshotIsAnEightHundredBySixHundredPng) {
  SolidSprite("data/red.png", 0xff0000ff, {0, 0}, {1, 1});
  const auto file = Path("shot.png");
  ASSERT_TRUE(EngineSaveScreenshot(file.string()));
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  ASSERT_TRUE(in);
  EXPECT_EQ(head[1], 'P');
  EXPECT_EQ(head[12], 'I');
  const auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be32(16), 800);
  EXPECT_EQ(be32(20), 600);
}

TEST_F(EngineDrawTest, OrientationTurnsCounterClockwiseAboutTheLocation) {
  // A 3.2 x 0.8 bar turned 90 degrees stands upright around its centre.
  const iHandle bar = SolidSprite("data/white.png", 0xffffffff, {0, 0}, {2, 0.5f});
  iSpriteOrientationSet(bar, 90);
  auto pixels = Render();
  EXPECT_NE(At(pixels, 400, 265), kBlack);
  EXPECT_EQ(At(pixels, 435, 300), kBlack);
  // 45 degrees counter-clockwise: the right end rises (screen y smaller).
  iSpriteOrientationSet(bar, 45);
  pixels = Render();
  EXPECT_NE(At(pixels, 425, 275), kBlack);
  EXPECT_EQ(At(pixels, 425, 325), kBlack);
}

TEST_F(EngineDrawTest, SpriteCentredOutsideTheViewShowsTheInsidePart) {
  // Centre at x 17 (off the right edge), 3.2 units to either side: the part
  // from 13.8 to 16 shows, pixels 745..800.
  SolidSprite("data/red.png", 0xff0000ff, {17, 0}, {4, 1});
  // A bar centred below the view, turned upright, reaches up into it: its top
  // end is at y -13 + 2.4 = -10.6, pixel row 565.
  const iHandle bar = SolidSprite("data/green.png", 0x00ff00ff, {0, -13}, {3, 0.5f});
  iSpriteOrientationSet(bar, 90);
  const auto pixels = Render();
  EXPECT_EQ(At(pixels, 770, 300), kRed);
  EXPECT_EQ(At(pixels, 797, 300), kRed);
  EXPECT_EQ(At(pixels, 740, 300), kBlack);
  EXPECT_EQ(At(pixels, 400, 585), kGreen);
  EXPECT_EQ(At(pixels, 400, 555), kBlack);
}

struct Layer {
  std::uint32_t colour;
  int priority;  // kUnset: never set
};
constexpr int kUnset = 1000;
struct OrderCase {
  const char* name;
  std::vector<Layer> layers;  // in creation order
  std::uint32_t onTop;
};
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class EngineDrawOrderTest : public EngineTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(EngineDrawOrderTest, TopmostColourShows) {
  const OrderCase& c = GetParam();
  for (const Layer& layer : c.layers) {
    char name[32];
    std::snprintf(name, sizeof name, "data/c%06x.png", layer.colour);
    const iHandle sprite = SolidSprite(name, (layer.colour << 8) | 0xff, {0, 0}, {1, 1});
    if (layer.priority != kUnset) iSpritePrioritySet(sprite, layer.priority);
  }
  EXPECT_EQ(At(Render(), 400, 300), c.onTop);
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, EngineDrawOrderTest,
    ::testing::Values(OrderCase{"BackLayerBehindUnset", {{kRed, 2}, {kGreen, kUnset}}, kGreen},
                      OrderCase{"BackLayerCreatedLastStillBehind", {{kGreen, kUnset}, {kRed, 2}}, kGreen},
                      OrderCase{"TopLayerOverUnset", {{kRed, 1}, {kGreen, kUnset}}, kRed},
                      OrderCase{"EqualPrioritiesLaterOnTop", {{kBlue, 1}, {kRed, 1}}, kRed},
                      OrderCase{"UnsetLaterOnTop", {{kRed, kUnset}, {kGreen, kUnset}}, kGreen},
                      OrderCase{"ThreeLayers", {{kBlue, kUnset}, {kRed, 2}, {kGreen, 1}}, kGreen},
                      OrderCase{"ZeroBeforeUnset", {{kGreen, kUnset}, {kRed, 0}}, kRed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineDrawTest, HiddenAndDestroyedSpritesAreNotDrawn) {
  const iHandle front = SolidSprite("data/red.png", 0xff0000ff, {0, 0}, {1, 1});
  SolidSprite("data/green.png", 0x00ff00ff, {0, 0}, {1, 1});
  const iHandle top = SolidSprite("data/blue.png", 0x0000ffff, {0, 0}, {1, 1});
  iSpriteHide(top);
  EXPECT_EQ(At(Render(), 400, 300), kGreen);
  iSpriteDestroy(EngineSprites()[1]);
  EXPECT_EQ(At(Render(), 400, 300), kRed);
  iSpriteHide(front);
  EXPECT_EQ(At(Render(), 400, 300), kBlack);
}

struct SwapCase {
  const char* name;
  int initial;              // 0 none, 1 A, 2 B
  std::vector<int> swaps;   // 1 A, 2 B
  int showing;
};
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class EngineSwapTest : public EngineTest, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(EngineSwapTest, NewPictureShowsAfterTheCalls) {
  const SwapCase& c = GetParam();
  WriteFile(Path("data/a.png"), SolidPng(2, 2, 0xff0000ff));
  WriteFile(Path("data/b.png"), SolidPng(2, 2, 0x00ff00ff));
  const iHandle textures[3] = {0, iTextureCreate("data\\a.png"), iTextureCreate("data\\b.png")};
  const iHandle sprite = iSpriteCreate("data\\sprite.x", 0);
  if (c.initial) iSpriteTextureSet(sprite, textures[c.initial]);
  for (int s : c.swaps) iSpriteTextureSwap(sprite, textures[s]);
  EXPECT_EQ(EngineSpriteInfo(sprite).texture, textures[c.showing]);
}

INSTANTIATE_TEST_SUITE_P(Pairs, EngineSwapTest,
                         ::testing::Values(SwapCase{"LoneCallOnEmptySprite", 0, {1}, 1},
                                           SwapCase{"PairOldThenNew", 1, {1, 2}, 2},
                                           SwapCase{"LoneCallWithNewPicture", 1, {2}, 2},
                                           SwapCase{"LoneCallWithShowingPicture", 1, {1}, 1},
                                           SwapCase{"PairWithSamePicture", 1, {1, 1}, 1},
                                           SwapCase{"TwoPairsInARow", 1, {1, 2, 2, 1}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineDrawTest, MissingPictureShowsPlaceholderAndWarnsOnce) {
  testing::internal::CaptureStderr();
  const iHandle a = iTextureCreate("data\\nothere.png");
  const iHandle b = iTextureCreate("data\\nothere.png");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(a, b);
  EXPECT_NE(err.find("nothere.png"), std::string::npos);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  const iHandle sprite = iSpriteCreate("data\\sprite.x", 0);
  iSpriteTextureSwap(sprite, a);
  iSpriteScaleSet(sprite, {10, 10});
  iSpriteShow(sprite);
  testing::internal::CaptureStderr();
  const auto pixels = Render();
  testing::internal::GetCapturedStderr();
  bool magenta = false, black = false;
  // Row 325 runs through the middle of a row of squares (each 50 pixels here).
  for (int x = 300; x < 500; ++x) {
    magenta |= At(pixels, x, 325) == 0xff00ff;
    black |= At(pixels, x, 325) == kBlack;
  }
  EXPECT_TRUE(magenta);
  EXPECT_TRUE(black);
}

TEST_F(EngineDrawTest, MeshFileGivesTheQuadExtent) {
  // A quad from 0 to 0.8 per scale unit covers the top right of its location.
  WriteText(Path("data/corner.x"), "GVMESH 1\nquad 0 0 0.8 0.8\n");
  WriteFile(Path("data/red.png"), SolidPng(4, 4, 0xff0000ff));
  const iHandle sprite = iSpriteCreate("data\\CORNER.x", 0);
  iSpriteTextureSwap(sprite, iTextureCreate("data\\red.png"));
  iSpriteShow(sprite);
  const auto pixels = Render();
  EXPECT_EQ(At(pixels, 410, 290), kRed);
  EXPECT_EQ(At(pixels, 390, 290), kBlack);
  EXPECT_EQ(At(pixels, 410, 310), kBlack);
}

TEST_F(EngineDrawTest, MissingMeshFallsBackToTheDefaultQuad) {
  WriteFile(Path("data/red.png"), SolidPng(4, 4, 0xff0000ff));
  testing::internal::CaptureStderr();
  const iHandle sprite = iSpriteCreate("data\\nomesh.x", 0);
  iSpriteCreate("data\\nomesh.x", 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  iSpriteTextureSwap(sprite, iTextureCreate("data\\red.png"));
  iSpriteShow(sprite);
  const auto pixels = Render();
  EXPECT_EQ(At(pixels, 381, 319), kRed);
  EXPECT_EQ(At(pixels, 377, 300), kBlack);
}

TEST_F(EngineDrawTest, ParticlesLiveTheirLifeAndDrawInParticleSpace) {
  WriteFile(Path("data/particle_dot.dds"), SolidDds(4, 4, 0xffffffff));
  const iHandle system = iParticleCreate("data\\particle_dot.dds", 10);
  iParticleLifeTimeSet(system, 0.5f);
  iParticleColorSet(system, {1, 1, 1}, {1, 1, 1});
  const iHandle emitter = iParticleEmitterCreate(system);
  iParticleEmitterLocationSet(emitter, {1, -2, 0});
  iParticleEmitterScaleSet(emitter, {8, 8}, {8, 8});
  iParticleEmitterEmit(emitter, 20, 1);
  EXPECT_EQ(EngineParticleCount(), 20);

  // Hidden systems keep their particles but draw nothing.
  EXPECT_EQ(At(Render(), 500, 425), kBlack);
  iParticleShow(system);
  // Particle space (1, -2) is world (4, -5): pixel (500, 425).
  EXPECT_NE(At(Render(), 500, 425), kBlack);

  for (int frame = 0; frame < 29; ++frame) HostRunFrame();
  EXPECT_EQ(EngineParticleCount(), 20);
  for (int frame = 0; frame < 2; ++frame) HostRunFrame();
  EXPECT_EQ(EngineParticleCount(), 0);
}

TEST_F(EngineDrawTest, ParticlesMoveWithinTheirDirectionRange) {
  WriteFile(Path("data/particle_dot.dds"), SolidDds(2, 2, 0xffffffff));
  const iHandle system = iParticleCreate("data\\particle_dot.dds", 10);
  iParticleLifeTimeSet(system, 10);
  const iHandle emitter = iParticleEmitterCreate(system);
  iParticleEmitterLocationSet(emitter, {0, 0, 0});
  // Every particle moves right at 1..2 units a second and does not rise or fall.
  iParticleEmitterDirectionSet(emitter, {1, 0, 0}, {2, 0, 0});
  iParticleEmitterScaleSet(emitter, {1, 1}, {1, 1});
  iParticleShow(system);
  iParticleEmitterEmit(emitter, 50, 1);
  HostRunFrame();
  for (int frame = 0; frame < 60; ++frame) HostRunFrame();
  // After one second they lie between particle x 1 and 2 (world 4..8) on y 0.
  const auto pixels = Render();
  EXPECT_EQ(At(pixels, 400, 300), kBlack);
  EXPECT_EQ(At(pixels, 615, 300), kBlack);
  EXPECT_EQ(At(pixels, 550, 320), kBlack);
  int lit = 0;
  for (int x = 505; x <= 595; ++x) lit += At(pixels, x, 300) != kBlack;
  EXPECT_GT(lit, 20);
}

// On a software renderer each additive particle's light is added on the
// processor instead of drawn as a quad: the picture must be the one the
// particles give drawn singly, at the screen's edges too, and never lose a
// particle's light. A soul's glow (scale 1, ten pixels) and bigger ones take
// different vector steps, and every way of adding must give the same pixels.
TEST_F(EngineDrawTest, ComposedLightShowsWhatEachParticleDrawnAloneWould) {
  // A soft round glow, brightest in the middle, and a reddish tint.
  constexpr int kSide = 16;
  std::vector<std::uint32_t> glow(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const float dx = (x + 0.5f - kSide / 2.0f) / (kSide / 2.0f), dy = (y + 0.5f - kSide / 2.0f) / (kSide / 2.0f);
      const float a = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
      glow[y * kSide + x] = static_cast<std::uint32_t>(a * 255) << 24 | 0xFFC0A0u;
    }
  }
  WriteFile(Path("data/particle_glow.dds"), PixelsDds(kSide, kSide, glow));
  SolidSprite("data/background.png", 0x203040ff, {0, 0}, {20, 15});
  for (const float scale : {1.0f, 4.0f, 8.0f}) {
    SCOPED_TRACE(scale);
    const iHandle system = iParticleCreate("data\\particle_glow.dds", 10);
    iParticleRenderModeSet(system, 0);
    iParticleLifeTimeSet(system, 1);
    iParticleColorSet(system, {1, 1, 1}, {0.6f, 0.85f, 0.95f});
    iParticleShow(system);
    const iHandle emitter = iParticleEmitterCreate(system);
    iParticleEmitterDirectionSet(emitter, {-1, -1, 0}, {1, 1, 0});
    iParticleEmitterScaleSet(emitter, {scale, scale}, {scale, scale});
    // In the middle, across the left edge and past the bottom right corner,
    // over a few frames so that they fade to several colours.
    for (int frame = 0; frame < 12; ++frame) {
      for (const iVector3 at : {iVector3{0, 0, 0}, iVector3{-4, 1, 0}, iVector3{3.9f, -4.9f, 0}}) {
        iParticleEmitterLocationSet(emitter, at);
        if (frame % 4 == 0) iParticleEmitterEmit(emitter, 8, 1);
      }
      HostRunFrame();
    }

    const auto composed = Render();
    EngineSetLightDrawing(LightDrawing::ComposedNarrow);
    const auto narrow = Render();
    EngineSetLightDrawing(LightDrawing::ComposedLayer);
    const auto layered = Render();
    EngineSetLightDrawing(LightDrawing::Quads);
    const auto single = Render();
    EngineSetLightDrawing(LightDrawing::Composed);
    iParticleDestroy(system);

    EXPECT_TRUE(narrow == composed) << "the plain steps add other light than the wide ones";
    EXPECT_TRUE(layered == composed) << "the light layer as a texture adds other light than onto the pixels";
    int lit = 0, far = 0;
    for (std::size_t i = 0; i < single.size(); ++i) {
      lit += single[i] != 0xff203040u;
      for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((composed[i] >> shift) & 0xFF), b = static_cast<int>((single[i] >> shift) & 0xFF);
        // Drawn singly each particle's share is rounded down twice; added,
        // it is rounded once to the nearest (at most 1 more a particle, 24
        // of them overlap at most). Light moved or lost shows as a composed
        // pixel darker than the single one.
        if ((a < b || a - b > 24) && ++far <= 10) {
          ADD_FAILURE() << "pixel " << i % 800 << "," << i / 800 << " composed " << a << " single " << b;
        }
      }
    }
    EXPECT_GT(lit, 200 * scale);
    EXPECT_EQ(far, 0);
  }
}

// Particles born over many frames die in the order they were born, each at
// the end of its life, however long the system runs.
TEST_F(EngineDrawTest, ParticlesDieInTheOrderTheyWereBorn) {
  const iHandle system = iParticleCreate("data\\particle_dot.dds", 10);
  // A little over half a second, so that no death falls on a frame's edge.
  iParticleLifeTimeSet(system, 0.51f);
  const iHandle emitter = iParticleEmitterCreate(system);
  // Ten a frame for two seconds. A particle is emitted before its frame's
  // step and dies at the step thirty one frames later: thirty one frames'
  // worth are alive after each step.
  for (int frame = 0; frame < 120; ++frame) {
    iParticleEmitterEmit(emitter, 10, 1);
    HostRunFrame();
    ASSERT_EQ(EngineParticleCount(), std::min(10 * (frame + 1), 310)) << "frame " << frame;
  }
  // Then none new: ten die a frame.
  for (int frame = 0; frame < 31; ++frame) {
    HostRunFrame();
    ASSERT_EQ(EngineParticleCount(), 300 - 10 * frame) << "frame " << frame;
  }
  // A shorter life takes the oldest at once: at this step the ten frames'
  // worth are 1 to 10 frames old, and a sixth of a second keeps 1 to 9.
  for (int frame = 0; frame < 10; ++frame) {
    iParticleEmitterEmit(emitter, 10, 1);
    HostRunFrame();
  }
  iParticleLifeTimeSet(system, 0.16f);
  HostRunFrame();
  EXPECT_EQ(EngineParticleCount(), 90);
}

TEST_F(EngineDrawTest, ParticleCapacityAndDestroy) {
  const iHandle system = iParticleCreate("data\\particle_dot.dds", 1);
  const iHandle emitter = iParticleEmitterCreate(system);
  testing::internal::CaptureStderr();
  iParticleEmitterEmit(emitter, 150, 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(EngineParticleCount(), 100);
  iParticleDestroy(system);
  EXPECT_EQ(EngineParticleCount(), 0);
  // Its emitters went with it.
  iParticleEmitterEmit(emitter, 5, 1);
  EXPECT_EQ(EngineParticleCount(), 0);
}

}  // namespace
}  // namespace enginetest
