// A still screen costs nothing: the frame loop presents a frame to the window
// only when something drawn has changed since the last one it presented.
#include <cstdlib>

#include "tests/app/shell_fixture.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

// A real window on SDL's dummy video driver, without an audio device.
void WithDummyWindow(const std::function<void()>& start) {
  PlatformSetEnv("SDL_VIDEODRIVER", "dummy");
  PlatformSetEnv("SDL_AUDIODRIVER", "grimvale-no-such-driver");
  testing::internal::CaptureStderr();
  start();
  testing::internal::GetCapturedStderr();
  PlatformUnsetEnv("SDL_VIDEODRIVER");
  PlatformUnsetEnv("SDL_AUDIODRIVER");
}

std::uint64_t PresentsOver(int frames) {
  const std::uint64_t before = EnginePresentedFrames();
  for (int i = 0; i < frames; ++i) HostRunFrame();
  return EnginePresentedFrames() - before;
}

class StillMenuTest : public apptest::ShellTest {
 protected:
  void SetUp() override {
    WithDummyWindow([this] { StartHost(GRIMVALE_GAME_DIR, false); });
    MainMenu->Show();
  }
};

TEST_F(StillMenuTest, MainMenuLeftAlonePresentsNoNewFrames) {
  // The highlight fades in over two seconds, one step every tenth of a second.
  Frame(200);
  EXPECT_EQ(PresentsOver(60), 0u);
  // The pointer moving over the menu moves the cursor sprite: drawn again.
  // (Full-screen settings read the engine's pointer, which the test can move.)
  Settings.windowMode = 0;
  EngineMouseMove(100, 100);
  EXPECT_GE(PresentsOver(1), 1u);
  EXPECT_EQ(PresentsOver(60), 0u);
}

// What a frame changes, and whether the window must show it again.
struct ChangeCase {
  const char* name;
  std::function<void(iHandle sprite, iHandle other, iHandle font)> change;
  bool presents;
};

// Cases show by name in test listings.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class FrameChangeTest : public EngineTest, public testing::WithParamInterface<ChangeCase> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WithDummyWindow([this] {
      HostOptions options;
      options.gameDir = dir_.string();
      HostInit(options);
    });
    WriteFile(Path("data/_font/Test KK.wid"), BoxFont(10, {{'A', 4, 10, 0, 0, 5}}, 3));
    StartEngine(true, {});
  }
};

TEST_P(FrameChangeTest, PresentsOnlyWhatChanged) {
  const iHandle sprite = SolidSprite("data/red.png", 0xff0000ff, {0, 0}, {2, 2});
  const iHandle other = iSpriteCreate("data\\sprite.x", 0);
  iSpriteTextureSwap(other, iTextureCreate("data\\red.png"));
  const iHandle font = iFontCreate("data\\_font\\Test KK.wid", 0);
  iPrint("A", {0, 0}, {1, 1}, 0, font);
  EXPECT_EQ(PresentsOver(1), 1u);
  // The same print every frame and nothing else: nothing new to show.
  for (int i = 0; i < 5; ++i) {
    iPrint("A", {0, 0}, {1, 1}, 0, font);
    EXPECT_EQ(PresentsOver(1), 0u) << "still frame " << i;
  }
  iPrint("A", {0, 0}, {1, 1}, 0, font);
  GetParam().change(sprite, other, font);
  EXPECT_EQ(PresentsOver(1), GetParam().presents ? 1u : 0u);
}

const ChangeCase kChanges[] = {
    {"SameLocationAgain", [](iHandle s, iHandle, iHandle) { iSpriteLocationSet(s, {0, 0}); }, false},
    {"SpriteMoves", [](iHandle s, iHandle, iHandle) { iSpriteLocationSet(s, {1, 0}); }, true},
    {"SpriteTurns", [](iHandle s, iHandle, iHandle) { iSpriteOrientationSet(s, 10); }, true},
    {"SpriteFades", [](iHandle s, iHandle, iHandle) { iSpriteColorSet(s, 1, 1, 1, 0.5f); }, true},
    {"SpriteHides", [](iHandle s, iHandle, iHandle) { iSpriteHide(s); }, true},
    {"SpriteDestroyed", [](iHandle s, iHandle, iHandle) { iSpriteDestroy(s); }, true},
    {"HiddenSpriteMoves", [](iHandle, iHandle o, iHandle) { iSpriteLocationSet(o, {3, 3}); }, false},
    {"HiddenSpriteShown", [](iHandle, iHandle o, iHandle) { iSpriteShow(o); }, true},
    {"PrintMoves", [](iHandle, iHandle, iHandle f) {
       iPrintsHide();
       iPrint("A", {1, 0}, {1, 1}, 0, f);
     }, true},
    {"PrintsHidden", [](iHandle, iHandle, iHandle) { iPrintsHide(); }, true},
    {"PrintColourChanges", [](iHandle, iHandle, iHandle f) {
       iPrintsHide();
       iPrintColorSet(0, 1, 0, 1);
       iPrint("A", {0, 0}, {1, 1}, 0, f);
     }, true},
};

INSTANTIATE_TEST_SUITE_P(Changes, FrameChangeTest, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST_F(EngineTest, LiveParticlesPresentEveryFrameUntilTheyAreGone) {
  WithDummyWindow([this] {
    HostOptions options;
    options.gameDir = dir_.string();
    HostInit(options);
  });
  WriteFile(Path("data/p.dds"), SolidDds(4, 4, 0xffffffff));
  StartEngine(true, {});
  HostRunFrame();
  const iHandle particles = iParticleCreate("data\\p.dds", 1);
  iParticleLifeTimeSet(particles, 0.2f);
  iParticleShow(particles);
  const iHandle emitter = iParticleEmitterCreate(particles);
  iParticleEmitterEmit(emitter, 5, 0);
  // Every frame while they live is drawn, and the one that clears the last
  // of them away; then nothing.
  int frames = 0;
  std::uint64_t presents = 0;
  while (EngineParticleCount() > 0 && frames < 600) {
    presents += PresentsOver(1);
    ++frames;
  }
  EXPECT_GT(frames, 1);
  EXPECT_EQ(presents, static_cast<std::uint64_t>(frames));
  EXPECT_EQ(PresentsOver(30), 0u);
}

}  // namespace
}  // namespace enginetest
