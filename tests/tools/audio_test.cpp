// Checks the generated sound effects and music tracks as the game's players
// will read them: SDL for the WAV files, libxmp for the XM modules.
#include <SDL.h>
#include <gtest/gtest.h>
#include <xmp.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/asset_list.h"

namespace {

std::string GamePath(const std::string& gameName) { return std::string(GRIMVALE_GAME_DIR) + "/" + AssetPath(gameName); }

struct Pcm {
  std::vector<std::int16_t> samples;
  int rate = 0;
};

// Returns an empty Pcm with rate 0 when SDL cannot read the file or when the data is not mono
// signed 16-bit little-endian, so callers treat rate > 0 as the only sign of success.
Pcm LoadWav(const std::string& path) {
  Pcm pcm;
  SDL_AudioSpec audio;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &audio, &buffer, &length) == nullptr) return pcm;
  if (audio.format == AUDIO_S16LSB && audio.channels == 1) {
    // SDL reports the length in bytes and each sample takes two, so a 22050-byte buffer yields
    // 11025 samples.
    pcm.samples.assign(reinterpret_cast<std::int16_t*>(buffer), reinterpret_cast<std::int16_t*>(buffer) + length / 2);
    pcm.rate = audio.freq;
  }
  // The samples are already copied into the vector, so the SDL buffer is released on both the
  // accepted and the rejected format path.
  SDL_FreeWAV(buffer);
  return pcm;
}

std::vector<std::string> NamesOf(AssetType type) {
  std::vector<std::string> names;
  for (const auto& a : AllAssets()) {
    if (a.type == type) names.push_back(a.name);
  }
  return names;
}

TEST(GeneratedSounds, EveryEffectLoadsIsAudibleAndDoesNotClip) {
  const auto names = NamesOf(AssetType::Sound);
  // Pins the asset list at fourteen sound entries, so adding or dropping an effect means updating
  // this count.
  ASSERT_EQ(names.size(), 14u);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const Pcm pcm = LoadWav(GamePath(name));
    ASSERT_GT(pcm.rate, 0) << "not a mono 16-bit PCM WAV";
    // For example, 11025 samples at 22050 Hz give 0.5 seconds, inside the 0.05 to 2.5 second
    // window below.
    const double seconds = static_cast<double>(pcm.samples.size()) / pcm.rate;
    EXPECT_GE(seconds, 0.05);
    EXPECT_LE(seconds, 2.5);
    int peak = 0;
    double energy = 0;
    for (std::int16_t s : pcm.samples) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      energy += static_cast<double>(s) * s;
    }
    const double rms = std::sqrt(energy / static_cast<double>(pcm.samples.size()));
    EXPECT_GT(rms, 300.0) << "too quiet";
    // 32000 leaves a margin under the 16-bit maximum of 32767, so a peak at or near full scale
    // counts as clipped.
    EXPECT_LT(peak, 32000) << "clipped";
  }
}

TEST(GeneratedSounds, FootstepLoopJoinsWithoutAClick) {
  const Pcm pcm = LoadWav(GamePath("sound\\step.wav"));
  // The ASSERT stops the test before front() and back() are read from a missing or nearly empty
  // sound.
  ASSERT_GT(pcm.samples.size(), 100u);
  // The loop restarts while the hero walks: both ends must sit at silence.
  EXPECT_LT(std::abs(pcm.samples.front()), 200);
  EXPECT_LT(std::abs(pcm.samples.back()), 200);
}

class GeneratedMusic : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratedMusic, LoadsLastsOneToTwoMinutesAndWrapsToItsStart) {
  xmp_context ctx = xmp_create_context();
  // libxmp returns 0 on success and takes a non-const char*; the temporary path string lives until
  // the call returns.
  ASSERT_EQ(xmp_load_module(ctx, const_cast<char*>(GamePath(GetParam()).c_str())), 0);
  xmp_module_info info;
  xmp_get_module_info(ctx, &info);
  // len counts the song's orders and rst is the order playback restarts from after the end.
  EXPECT_GE(info.mod->len, 4) << "at least four orders";
  EXPECT_EQ(info.mod->rst, 0) << "loops to its start";
  // The first sequence's duration is in milliseconds, so 60000 to 120000 means one to two minutes.
  const int durationMs = info.seq_data[0].duration;
  EXPECT_GE(durationMs, 60000);
  EXPECT_LE(durationMs, 120000);

  // Renders at 22050 Hz with default flags; buffer_size below is in bytes, hence the division by
  // two when scanning samples.
  ASSERT_EQ(xmp_start_player(ctx, 22050, 0), 0);
  xmp_frame_info frame;
  int highestOrder = 0;
  int peak = 0;
  bool wrapped = false;
  // Play until the player reports the first loop, then one frame more.
  for (int guard = 0; guard < 200000; ++guard) {
    ASSERT_EQ(xmp_play_frame(ctx), 0);
    xmp_get_frame_info(ctx, &frame);
    highestOrder = std::max(highestOrder, frame.pos);
    const auto* samples = static_cast<const std::int16_t*>(frame.buffer);
    for (int i = 0; i < frame.buffer_size / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    // The first frame with a positive loop_count comes after the wrap, so its pos should already
    // be back at order 0.
    if (frame.loop_count > 0) {
      wrapped = true;
      break;
    }
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(frame.pos, 0) << "the order goes back to 0 when the song wraps";
  // Equals len - 1 only if playback reached the last order before wrapping.
  EXPECT_EQ(highestOrder, info.mod->len - 1) << "every order is played";
  EXPECT_GT(peak, 3000) << "audible";
  EXPECT_LT(peak, 32000) << "not clipped";
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
}

// The name generator turns the file parameter into a readable test name.
INSTANTIATE_TEST_SUITE_P(Tracks, GeneratedMusic, ::testing::Values("sound\\1.xm", "sound\\2.xm"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // 1.xm plays in the menus, 2.xm during a game.
                           return std::string(info.param).find("1.xm") != std::string::npos ? "MenuTrack"
                                                                                            : "GameTrack";
                         });

}  // namespace
