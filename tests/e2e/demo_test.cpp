// Demos recorded from real play (the game under a display server, driven by
// real window input) played back by the runner: each one reaches its recorded
// state at every frame (the runner fails on the first difference), ends where
// it ended, and two playbacks give byte-identical dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/dump_reading.h"

namespace e2etest {
namespace {

namespace fs = std::filesystem;

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Playback writes the player's files into its game folder (a new record,
    // for one): it gets a copy of the generated folder.
    dir_ = fs::temp_directory_path() / ("grimvale-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "game");
    for (const char* sub : {"data", "sound", "wdata", "en"}) {
      const fs::path from = fs::path(GRIMVALE_GAME_DIR) / sub;
      if (fs::exists(from)) fs::copy(from, dir_ / "game" / sub, fs::copy_options::recursive);
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static fs::path Demo(const std::string& name) { return fs::path(GRIMVALE_SOURCE_DIR) / "tests/e2e/demos" / name; }

  // Runs the runner; its standard output is returned in `out`.
  int Run(const std::string& args, std::string* out = nullptr) {
    const std::string cmd = std::string("\"") + GRIMVALE_GAME_DIR + "/grimvale-headless\" --game-dir \"" +
                            (dir_ / "game").string() + "\" " + args + " >\"" + Path("stdout.txt").string() +
                            "\" 2>\"" + Path("stderr.txt").string() + "\"";
    const int status = std::system(cmd.c_str());
    if (out) *out = Slurp(Path("stdout.txt"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path Path(const std::string& name) const { return dir_ / name; }
  // The "#demo frames N" of a demo.
  static long Frames(const fs::path& demo) {
    const std::string text = Slurp(demo);
    const auto at = text.rfind("#demo frames ");
    return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + 13, nullptr, 10);
  }

  fs::path dir_;
};

// What the recorded game showed after a frame (the demo's check line of the
// next frame).
struct Recorded {
  const char* demo;
  long frame;  // 0: the frame before the last, whose key press quits the game
  long gameState;
  long level;
  long score;
  long heroX;     // -1: not checked
  long heroLife;  // -1: not checked
};

TEST_F(DemoTest, RecordedPlayReachesTheSameStateEveryTime) {
  const Recorded points[] = {
      // Through the options, two help pages and the records to the quit question.
      {"menus.demo", 0, 9, 0, 0, -1, -1},
      // Level 1, walking east under attack, then the hero's death, the main
      // menu and the quit question.
      {"level.demo", 200, 2, 1, 0, 816, 30},
      {"level.demo", 239, 2, 1, 0, 1000, 15},
      {"level.demo", 0, 9, 0, 0, 1224, 100},
  };
  for (const Recorded& p : points) {
    SCOPED_TRACE(std::string(p.demo) + " frame " + std::to_string(p.frame));
    const long frames = Frames(Demo(p.demo));
    ASSERT_GT(frames, 300);
    const long frame = p.frame > 0 ? p.frame : frames - 1;
    std::string dumps[2];
    for (int run = 0; run < 2; ++run) {
      const fs::path dump = Path("end" + std::to_string(run) + ".json");
      ASSERT_EQ(Run("--demo \"" + Demo(p.demo).string() + "\" --dump " + std::to_string(frame) + ":" + dump.string()), 0)
          << Slurp(Path("stderr.txt"));
      dumps[run] = Slurp(dump);
    }
    EXPECT_EQ(dumps[0], dumps[1]) << "two playbacks differ";
    const std::string& json = dumps[0];
    EXPECT_EQ(IntAfter(json, "frame"), frame);
    EXPECT_EQ(IntAfter(json, "GameState"), p.gameState) << json;
    EXPECT_EQ(IntAfter(json, "level"), p.level);
    EXPECT_EQ(IntAfter(json, "score"), p.score);
    if (p.heroX >= 0) {
      const auto hero = json.find("\"hero\": {");
      ASSERT_NE(hero, std::string::npos);
      EXPECT_EQ(IntAfter(json, "X", hero), p.heroX);
      EXPECT_EQ(IntAfter(json, "Life", hero), p.heroLife);
    }
  }
}

TEST_F(DemoTest, TimedemoDrawsEveryFrameAndReportsTheRate) {
  std::string out;
  // Drawing is slow in a sanitizer build: the first 40 frames are enough.
  ASSERT_EQ(Run("--demo \"" + Demo("menus.demo").string() + "\" --timedemo --frames 40", &out), 0)
      << Slurp(Path("stderr.txt"));
  long frames = 0;
  double seconds = 0, fps = 0;
  ASSERT_EQ(std::sscanf(out.c_str(), "%ld frames in %lf s: %lf frames per second", &frames, &seconds, &fps), 3)
      << out;
  EXPECT_EQ(frames, 40);
  EXPECT_GT(fps, 0);
}

TEST_F(DemoTest, APlaybackThatPartsFromItsRecordingFails) {
  // The same input with a check line that no longer matches the game.
  std::string text = Slurp(Demo("menus.demo"));
  const auto at = text.find(" check ", text.find("\n40 clock"));
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 7, "9");
  const fs::path changed = Path("changed.demo");
  std::ofstream(changed) << text;
  EXPECT_EQ(Run("--demo \"" + changed.string() + "\""), 3);
  EXPECT_NE(Slurp(Path("stderr.txt")).find("at frame 40"), std::string::npos) << Slurp(Path("stderr.txt"));
}

TEST_F(DemoTest, ADamagedHeaderIsRefused) {
  const fs::path bad = Path("bad.demo");
  std::ofstream(bad) << "#demo version 1\n#demo seed x\n1 clock 16000\n";
  EXPECT_EQ(Run("--demo \"" + bad.string() + "\""), 2);
  std::ofstream(Path("plain.txt")) << "1 tap 28\n";
  EXPECT_EQ(Run("--demo \"" + Path("plain.txt").string() + "\""), 2);
  EXPECT_EQ(Run("--timedemo --frames 5"), 2);
}

}  // namespace
}  // namespace e2etest
