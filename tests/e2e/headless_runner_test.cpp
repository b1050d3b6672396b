// The headless runner from the outside: it starts, reaches the main menu,
// takes scripted input and writes screenshots and state dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace e2etest {
namespace {

namespace fs = std::filesystem;

class HeadlessRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runner writes the settings files into its game folder: a copy of the
    // generated one keeps the build's folder clean.
    dir_ = fs::temp_directory_path() / ("grimvale-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "game");
    for (const char* sub : {"data", "sound", "wdata"}) {
      const fs::path from = fs::path(GRIMVALE_GAME_DIR) / sub;
      if (fs::exists(from)) fs::copy(from, dir_ / "game" / sub, fs::copy_options::recursive);
    }
    fs::remove(dir_ / "game" / "data" / "settings.dat");
    fs::remove(dir_ / "game" / "data" / "records.dat");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int Run(const std::string& args) {
    const std::string cmd = std::string("\"") + GRIMVALE_GAME_DIR + "/grimvale-headless\" --game-dir \"" +
                            (dir_ / "game").string() + "\" --seed 7 " + args + " 2>\"" +
                            (dir_ / "stderr.txt").string() + "\"";
    return std::system(cmd.c_str());
  }
  fs::path Path(const char* name) const { return dir_ / name; }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The integer after "key": at or after position from.
  static long IntAfter(const std::string& json, const std::string& key, std::size_t from = 0) {
    const auto at = json.find("\"" + key + "\": ", from);
    if (at == std::string::npos) return -99999;
    return std::strtol(json.c_str() + at + key.size() + 4, nullptr, 10);
  }
  static long HeroX(const std::string& json) {
    const auto hero = json.find("\"hero\": {");
    return hero == std::string::npos ? -99999 : IntAfter(json, "X", hero);
  }

  fs::path dir_;
};

TEST_F(HeadlessRunnerTest, ReachesTheMainMenuAndDrawsIt) {
  const fs::path shot = Path("menu.png");
  const fs::path dump = Path("menu.json");
  ASSERT_EQ(Run("--frames 30 --screenshot 30:" + shot.string() + " --dump 30:" + dump.string()), 0)
      << Slurp(Path("stderr.txt"));
  const std::string json = Slurp(dump);
  EXPECT_EQ(IntAfter(json, "GameState"), 3) << json;
  EXPECT_EQ(IntAfter(json, "frame"), 30);
  EXPECT_EQ(IntAfter(json, "MenuMusic"), 1);
  EXPECT_NE(json.find("\"hero\": null"), std::string::npos) << "no level before a game starts";
  // A one-colour 800 x 600 picture compresses to a few hundred bytes; the menu
  // background with its buttons does not.
  ASSERT_TRUE(fs::exists(shot));
  EXPECT_EQ(Slurp(shot).substr(1, 3), "PNG");
  EXPECT_GT(fs::file_size(shot), 20000u);
  // The first start wrote the default settings into the game folder.
  EXPECT_EQ(fs::file_size(dir_ / "game" / "data" / "settings.dat"), 20u);
}

TEST_F(HeadlessRunnerTest, EnterStartsAGameAndTheHeroWalksRight) {
  const fs::path script = Path("walk.txt");
  std::ofstream(script) << "# start from the menu, then walk right for four seconds\n"
                           "20 tap 28\n"
                           "40 dump " << Path("start.json").string() << "\n"
                           "41 press 205\n"
                           "280 dump " << Path("walked.json").string() << "\n"
                           "280 screenshot " << Path("walked.png").string() << "\n";
  ASSERT_EQ(Run("--frames 280 --script " + script.string()), 0) << Slurp(Path("stderr.txt"));
  const std::string start = Slurp(Path("start.json"));
  const std::string walked = Slurp(Path("walked.json"));
  EXPECT_EQ(IntAfter(start, "GameState"), 2) << start;
  EXPECT_EQ(IntAfter(walked, "GameState"), 2) << walked;
  EXPECT_EQ(IntAfter(walked, "MenuMusic"), 0);
  EXPECT_EQ(IntAfter(walked, "level"), 1);
  EXPECT_GT(HeroX(walked), HeroX(start)) << walked;
  EXPECT_GT(fs::file_size(Path("walked.png")), 20000u);
}

TEST_F(HeadlessRunnerTest, RejectsABadScriptLine) {
  const fs::path script = Path("bad.txt");
  std::ofstream(script) << "10 jump\n";
  EXPECT_NE(Run("--frames 20 --script " + script.string()), 0);
  EXPECT_NE(Slurp(Path("stderr.txt")).find("bad.txt:1"), std::string::npos);
}

}  // namespace
}  // namespace e2etest
