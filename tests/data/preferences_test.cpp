// The preferences file: its own small text file beside the settings, read at
// the start, with a damaged file kept aside and a value out of range taking
// its default.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/preferences.h"
#include "data/settings.h"
#include "engine/host.h"

namespace datatest {
namespace {

namespace fs = std::filesystem;

// Each test gets its own game folder under the temp directory, with an empty data/ ready, and the
// host started headless on that folder so the loads and peeks below read and write there.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time from sharing a
    // folder.
    dir_ = fs::temp_directory_path() / ("grimvale-prefs-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    HostOptions options;
    options.headless = true;
    options.gameDir = dir_.string();
    HostInit(options);
  }
  void TearDown() override {
    // Preferences is global state: resetting it here keeps one test's values from leaking into the
    // next, and TakeSaveFailures clears any failure a test left pending.
    Preferences = TPreferences{};
    TakeSaveFailures();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  fs::path File(const std::string& name = "preferences.ini") const { return dir_ / "data" / name; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing file yields an empty string, because the failed stream gives no characters.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const fs::path& p, const std::string& text) {
    // Truncating makes a shorter text replace a longer one completely.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  }
  fs::path dir_;
};

TEST_F(PreferencesTest, StartReadsKeepsOrReplacesTheFile) {
  // The exact text a start writes when the file is missing or damaged.
  const std::string defaults = EncodePreferences(TPreferences{});
  // The literal is split in two so the '0' after the NUL stays a separate character; sizeof minus
  // one drops only the terminator, and the length-taking string constructor keeps the embedded
  // NUL.
  static constexpr char kWithNul[] = "sound_volume=4\0" "0\n";
  struct Case {
    const char* name;
    bool present;
    std::string text;
    TPreferences expected;
    bool keptAside;      // moved to preferences.ini.bad, defaults written
    bool leftAsItWas;    // the player's own file stays untouched
  };
  // Expected values run soundVolume, musicVolume, feedback, windowScale, with defaults {100, 100,
  // 1, 0}. An out-of-range value such as sound_volume=250 falls back to that line's default and
  // the file stays; a line that cannot be read at all makes the whole file damaged.
  const Case cases[] = {
      {"missing: written with the defaults", false, "", {}, false, false},
      {"every line set", true, "sound_volume=40\nmusic_volume=0\nfeedback=0\nwindow_scale=2\n", {40, 0, 0, 2}, false,
       true},
      {"windows line ends, spaces, comments, unknown names", true,
       "# mine\r\n  music_volume = 75 \r\n\r\nlanguage=ru\r\n", {100, 75, 1, 0}, false, true},
      {"a line left out keeps its default", true, "feedback=0\n", {100, 100, 0, 0}, false, true},
      {"out of range: that line's default, the rest kept", true,
       "sound_volume=250\nmusic_volume=-1\nfeedback=2\nwindow_scale=5\n", {100, 100, 1, 0}, false, true},
      {"out of range next to good values", true, "sound_volume=101\nmusic_volume=30\n", {100, 30, 1, 0}, false,
       true},
      {"damaged: not a number", true, "sound_volume=loud\n", {}, true, false},
      {"damaged: no equals sign", true, "sound_volume 40\n", {}, true, false},
      {"damaged: a number with rubbish after it", true, "window_scale=2x\n", {}, true, false},
      {"damaged: not text", true, std::string(kWithNul, sizeof kWithNul - 1), {}, true, false},
      {"damaged: an empty value", true, "feedback=\n", {}, true, false},
      {"damaged: far too large", true, std::string(kPreferencesMaxBytes + 1, '#'), {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty data/, so a .bad file or rewrite from the previous case
    // cannot leak in.
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    if (c.present) Write(File(), c.text);
    // Starting values that match no expectation prove that every field was set by the load.
    Preferences = TPreferences{7, 7, 0, 3};
    LoadStartupFiles();
    EXPECT_EQ(Preferences.soundVolume, c.expected.soundVolume);
    EXPECT_EQ(Preferences.musicVolume, c.expected.musicVolume);
    EXPECT_EQ(Preferences.feedback, c.expected.feedback);
    EXPECT_EQ(Preferences.windowScale, c.expected.windowScale);
    EXPECT_EQ(fs::exists(File("preferences.ini.bad")), c.keptAside);
    if (c.keptAside) {
      EXPECT_EQ(Read(File("preferences.ini.bad")), c.text) << "the damaged file is kept as it was";
    }
    // The player's file must stay byte for byte; a missing or damaged one must be replaced by
    // exactly the defaults text.
    EXPECT_EQ(Read(File()), c.leftAsItWas ? c.text : defaults);
    // The settings file keeps its own 20 bytes whatever the preferences hold.
    EXPECT_EQ(fs::file_size(File("settings.dat")), 20u);
  }
}

TEST_F(PreferencesTest, TheWrittenFileReadsBackAndFeedsTheWindowScale) {
  const TPreferences mine{35, 80, 0, 3};
  const std::string text = EncodePreferences(mine);
  // ParsePreferences takes raw bytes, so the string is viewed as a span of uint8_t.
  const auto read = ParsePreferences(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->soundVolume, 35);
  EXPECT_EQ(read->musicVolume, 80);
  EXPECT_EQ(read->feedback, 0);
  EXPECT_EQ(read->windowScale, 3);
  // Read before the window exists, and never written there.
  EXPECT_EQ(PeekPreferredWindowScale(), 0) << "no file yet";
  EXPECT_FALSE(fs::exists(File()));
  Write(File(), text);
  EXPECT_EQ(PeekPreferredWindowScale(), 3);
  Write(File(), "window_scale=9\n");
  // 9 is outside the accepted scales, so the peek gives 0, as it does for a missing file.
  EXPECT_EQ(PeekPreferredWindowScale(), 0) << "out of range: chosen from the desktop";
  Write(File(), "window_scale=two\n");
  EXPECT_EQ(PeekPreferredWindowScale(), 0) << "damaged";
  // Unlike LoadStartupFiles, the peek leaves even a damaged file where it is.
  EXPECT_FALSE(fs::exists(File("preferences.ini.bad"))) << "a peek never moves the player's file";
}

}  // namespace
}  // namespace datatest
