// Songs: the order being played, as the music watch sees it, and a run with a
// window but no usable audio device.
#include <xmp.h>

#include <cstdlib>

#include "engine/music.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using EngineMusicTest = EngineTest;

// Orders seen at each of `frames` frames.
std::vector<int> WatchOrders(SongHandle song, int frames) {
  std::vector<int> orders;
  for (int i = 0; i < frames; ++i) {
    HostRunFrame();
    orders.push_back(SongGetOrder(song));
  }
  return orders;
}

TEST_F(EngineMusicTest, OrderProgressesAndWrapsBackToZero) {
  // 2 orders of 8 rows at speed 1, 250 BPM: 10 ms a row, 80 ms an order, so the
  // song wraps about every 10 frames.
  WriteFile(Path("sound/1.xm"), TinyXm(2, 8, 250));
  const SongHandle song = SongLoadFromFile("SOUND\\1.XM");
  ASSERT_NE(song, 0u);
  EXPECT_EQ(SongGetOrder(song), 0);
  SongPlay(song);
  const std::vector<int> orders = WatchOrders(song, 40);
  // The watch's view: some frame shows order 1, and a later one order 0 again.
  const auto firstOne = std::find(orders.begin(), orders.end(), 1);
  ASSERT_NE(firstOne, orders.end());
  const auto wrapped = std::find(firstOne, orders.end(), 0);
  ASSERT_NE(wrapped, orders.end());
  EXPECT_NE(std::find(wrapped, orders.end(), 1), orders.end()) << "keeps looping";
  for (int order : orders) EXPECT_TRUE(order == 0 || order == 1);
  SongFree(song);
}

// Without a mixer the song is only counted, not heard: its order must still
// change on exactly the frame a real player mixing 44100 Hz stereo, 1/60 s of
// audio a frame, reports it, through several wraps and at tempos whose ticks
// do not divide a frame evenly.
struct TempoCase {
  const char* name;
  int orders, rows, bpm;
};

void PrintTo(const TempoCase& c, std::ostream* out) { *out << c.name; }

class QuietMusicTest : public EngineTest, public testing::WithParamInterface<TempoCase> {};

TEST_P(QuietMusicTest, OrderFollowsTheRealPlayerFrameByFrame) {
  const TempoCase c = GetParam();
  WriteFile(Path("sound/1.xm"), TinyXm(c.orders, c.rows, c.bpm));
  const SongHandle song = SongLoadFromFile("sound\\1.xm");
  ASSERT_NE(song, 0u);
  SongPlay(song);

  xmp_context real = xmp_create_context();
  ASSERT_EQ(xmp_load_module(real, Path("sound/1.xm").string().c_str()), 0);
  ASSERT_EQ(xmp_start_player(real, 44100, 0), 0);
  std::vector<std::int16_t> buffer(735 * 2);
  int wraps = 0, last = 0;
  for (int frame = 1; frame <= 900; ++frame) {
    xmp_play_buffer(real, buffer.data(), static_cast<int>(buffer.size() * 2), 0);
    xmp_frame_info info;
    xmp_get_frame_info(real, &info);
    HostRunFrame();
    ASSERT_EQ(SongGetOrder(song), info.pos) << "frame " << frame;
    wraps += info.pos == 0 && last != 0;
    last = info.pos;
  }
  EXPECT_GE(wraps, 2) << "the case must wrap";
  xmp_end_player(real);
  xmp_release_module(real);
  xmp_free_context(real);
  SongFree(song);
}

INSTANTIATE_TEST_SUITE_P(Tempos, QuietMusicTest,
                         testing::Values(TempoCase{"Bpm125", 3, 16, 125}, TempoCase{"Bpm173", 5, 8, 173},
                                         TempoCase{"Bpm61", 2, 4, 61}, TempoCase{"Bpm255", 7, 32, 255}),
                         [](const testing::TestParamInfo<TempoCase>& info) { return info.param.name; });

TEST_F(EngineMusicTest, PlayRestartsFromTheBeginningAndOnlyThePlayingSongAdvances) {
  WriteFile(Path("sound/1.xm"), TinyXm(4, 8, 250));
  WriteFile(Path("sound/2.xm"), TinyXm(4, 8, 250));
  const SongHandle one = SongLoadFromFile("sound\\1.xm");
  const SongHandle two = SongLoadFromFile("sound\\2.xm");
  ASSERT_NE(one, 0u);
  ASSERT_NE(two, 0u);
  SongPlay(one);
  WatchOrders(one, 12);
  EXPECT_GT(SongGetOrder(one), 0);
  SongPlay(two);  // stops the other one
  const int stoppedAt = SongGetOrder(one);
  WatchOrders(two, 12);
  EXPECT_EQ(SongGetOrder(one), stoppedAt);
  EXPECT_GT(SongGetOrder(two), 0);
  SongPlay(two);
  EXPECT_EQ(SongGetOrder(two), 0);
  SongFree(two);  // freeing the playing song stops it
  HostRunFrame();
  SongFree(one);
}

TEST_F(EngineMusicTest, OnePatternSongStaysAtOrderZero) {
  WriteFile(Path("sound/1.xm"), TinyXm(1, 8, 250));
  const SongHandle song = SongLoadFromFile("sound\\1.xm");
  ASSERT_NE(song, 0u);
  SongPlay(song);
  for (int order : WatchOrders(song, 30)) EXPECT_EQ(order, 0);
  SongFree(song);
}

TEST_F(EngineMusicTest, BadSongFilesGiveNoSong) {
  WriteText(Path("sound/2.xm"), "not a module");
  testing::internal::CaptureStderr();
  EXPECT_EQ(SongLoadFromFile("sound\\2.xm"), 0u);
  EXPECT_EQ(SongLoadFromFile("sound\\missing.xm"), 0u);
  testing::internal::GetCapturedStderr();
  // Calls with no song are harmless.
  SongPlay(0);
  SongFree(0);
  EXPECT_EQ(SongGetOrder(0), 0);
}

TEST_F(EngineMusicTest, NewHostSetUpForgetsSongsAndOldHandlesStayHarmless) {
  WriteFile(Path("sound/1.xm"), TinyXm(4, 8, 250));
  const SongHandle old = SongLoadFromFile("sound\\1.xm");
  SongPlay(old);
  WatchOrders(old, 12);
  HostOptions options;
  options.headless = true;
  options.gameDir = dir_.string();
  HostInit(options);
  EXPECT_EQ(SongGetOrder(old), 0);
  const SongHandle fresh = SongLoadFromFile("sound\\1.xm");
  EXPECT_NE(fresh, old);
  SongPlay(old);  // nothing: the old song is gone
  SongFree(old);
  SongPlay(fresh);
  WatchOrders(fresh, 12);
  EXPECT_GT(SongGetOrder(fresh), 0);
  SongFree(fresh);
}

// A real (non-headless) start on SDL's dummy video driver with an audio driver
// that does not exist: the game must run silently after one line on stderr.
TEST_F(EngineMusicTest, WindowedRunWithoutAudioDeviceIsSilentButWorks) {
  PlatformSetEnv("SDL_VIDEODRIVER", "dummy");
  PlatformSetEnv("SDL_AUDIODRIVER", "grimvale-no-such-driver");
  WriteFile(Path("sound/1.xm"), TinyXm(2, 8, 250));
  WriteFile(Path("data/red.png"), SolidPng(4, 4, 0xff0000ff));
  HostOptions options;
  options.gameDir = dir_.string();
  testing::internal::CaptureStderr();
  HostInit(options);
  const std::string err = testing::internal::GetCapturedStderr();
  PlatformUnsetEnv("SDL_VIDEODRIVER");
  PlatformUnsetEnv("SDL_AUDIODRIVER");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("audio"), std::string::npos) << err;

  iHandle sound = 0;
  int frames = 0;
  StartEngine(true, {.onInit =
                         [&] {
                           iEscEnable(0);
                           sound = iSoundCreate("sound\\1.xm", 0);
                           const iHandle sprite = iSpriteCreate("data\\sprite.x", 0);
                           iSpriteTextureSwap(sprite, iTextureCreate("data\\red.png"));
                           iSpriteShow(sprite);
                           iSpriteRender(sprite, -1);
                         },
                     .onRun = [&] { ++frames; },
                     .onExit = {}});
  iSoundPlayNow(sound, -1);
  EXPECT_TRUE(iSoundPlaying(sound));
  iSoundStop(sound, 0);
  EXPECT_FALSE(iSoundPlaying(sound));

  const SongHandle song = SongLoadFromFile("sound\\1.xm");
  ASSERT_NE(song, 0u);
  SongPlay(song);
  bool sawOrderOne = false;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(HostRunFrame());
    sawOrderOne |= SongGetOrder(song) == 1;
  }
  EXPECT_TRUE(sawOrderOne);
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(At(Render(), 400, 300), kRed);
  SongFree(song);
}

// A mono 16-bit WAV of `frames` samples of a square wave.
Bytes SquareWav(int frames) {
  Bytes w{'R', 'I', 'F', 'F'};
  Put32(w, static_cast<std::uint32_t>(36 + frames * 2));
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(w, 16);
  Put16(w, 1);  // PCM
  Put16(w, 1);  // mono
  Put32(w, 22050);
  Put32(w, 44100);
  Put16(w, 2);
  Put16(w, 16);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  Put32(w, static_cast<std::uint32_t>(frames * 2));
  for (int i = 0; i < frames; ++i) Put16(w, (i / 50) % 2 ? 0x2000 : 0xe000);
  return w;
}

// SDL's dummy audio device consumes sound in real time on its own thread: the
// song is mixed by the audio callback, and freeing it while it plays must wait
// for the callback to let go of it.
TEST_F(EngineMusicTest, WithAnAudioDeviceSongAndSoundsGoThroughTheMixer) {
  PlatformSetEnv("SDL_VIDEODRIVER", "dummy");
  PlatformSetEnv("SDL_AUDIODRIVER", "dummy");
  WriteFile(Path("sound/1.xm"), TinyXm(2, 8, 250));
  WriteFile(Path("sound/beep.wav"), SquareWav(22050 / 5));  // 0.2 s
  HostOptions options;
  options.gameDir = dir_.string();
  testing::internal::CaptureStderr();
  HostInit(options);
  const std::string err = testing::internal::GetCapturedStderr();
  PlatformUnsetEnv("SDL_VIDEODRIVER");
  PlatformUnsetEnv("SDL_AUDIODRIVER");
  EXPECT_TRUE(err.empty()) << err;

  StartEngine(true, {.onInit = [] { iEscEnable(0); }, .onRun = {}, .onExit = {}});
  const iHandle beep = iSoundCreate("sound\\Beep.WAV", 0);
  const iHandle again = iSoundCreate("sound\\beep.wav", 0);
  iSoundPlay(beep, 0);
  EXPECT_TRUE(iSoundPlaying(beep));
  EXPECT_FALSE(iSoundPlaying(again));  // same file, other handle
  iSoundPlay(beep, 0);                  // playing: not started again
  EXPECT_EQ(EngineSoundInfo(beep).plays, 1);
  iSoundPlayNow(again, -1);
  EXPECT_TRUE(iSoundPlaying(again));
  iSoundStop(again, 0);
  EXPECT_FALSE(iSoundPlaying(again));
  EXPECT_TRUE(iSoundPlaying(beep));

  const SongHandle song = SongLoadFromFile("sound\\1.xm");
  ASSERT_NE(song, 0u);
  SongPlay(song);
  std::vector<int> orders;
  for (int i = 0; i < 45; ++i) {  // about three quarters of a second
    HostRunFrame();
    orders.push_back(SongGetOrder(song));
  }
  EXPECT_FALSE(iSoundPlaying(beep)) << "a 0.2 s sound has ended";
  const auto firstOne = std::find(orders.begin(), orders.end(), 1);
  ASSERT_NE(firstOne, orders.end());
  EXPECT_NE(std::find(firstOne, orders.end(), 0), orders.end());
  SongFree(song);
  // A second song after the first was freed mid-play.
  const SongHandle next = SongLoadFromFile("sound\\1.xm");
  SongPlay(next);
  for (int i = 0; i < 5; ++i) HostRunFrame();
  SongFree(next);
}

}  // namespace
}  // namespace enginetest
