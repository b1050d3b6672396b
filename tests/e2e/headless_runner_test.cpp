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
  // The text of a top-level list, from its key to the next top-level key (the
  // dump writes its keys in a fixed order).
  static std::string Section(const std::string& json, const std::string& key, const std::string& nextKey) {
    const auto from = json.find("\"" + key + "\": [");
    const auto to = json.find("\"" + nextKey + "\": ", from);
    if (from == std::string::npos || to == std::string::npos) return {};
    return json.substr(from, to - from);
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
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

TEST_F(HeadlessRunnerTest, PlaysLevelOneAgainstGoblinsAndFlyingRats) {
  // Start a game, then walk right while striking and jumping, as a player
  // fighting through the first level would.
  std::ostringstream lines;
  lines << "20 tap 28\n"
        << "30 dump " << Path("start.json").string() << "\n"
        << "40 press 205\n";
  for (int f = 50; f < 900; f += 12) lines << f << " tap 29\n";
  for (int f = 55; f < 900; f += 45) lines << f << " tap 200\n";
  lines << "900 dump " << Path("fight.json").string() << "\n";
  std::ofstream(Path("fight.txt")) << lines.str();
  ASSERT_EQ(Run("--frames 900 --script " + Path("fight.txt").string()), 0) << Slurp(Path("stderr.txt"));

  const std::string start = Slurp(Path("start.json"));
  ASSERT_EQ(IntAfter(start, "GameState"), 2) << start;
  // Level 1 holds only goblins on the ground and flying rats in the air, in
  // the spawn counts' ranges; obstacles and bonuses are placed.
  const std::string walkers = Section(start, "groundEnemies", "airEnemies");
  const std::string flyers = Section(start, "airEnemies", "bonuses");
  const int goblins = Count(walkers, "\"kind\": 1");
  EXPECT_EQ(Count(walkers, "\"kind\": "), goblins);
  EXPECT_GE(goblins, 15);
  EXPECT_LE(goblins, 24);
  const int rats = Count(flyers, "\"kind\": 1,");
  EXPECT_GE(rats, 3);
  EXPECT_LE(rats, 7);
  const int obstacles = Count(Section(start, "obstacles", "boss"), "\"kind\": ");
  EXPECT_GE(obstacles, 15);
  EXPECT_LE(obstacles, 24);
  const int bonuses = Count(Section(start, "bonuses", "obstacles"), "\"kind\": ");
  EXPECT_GE(bonuses, 8);
  EXPECT_LE(bonuses, 10);
  EXPECT_NE(start.find("\"boss\": null"), std::string::npos) << "no boss on level 1";

  // Fifteen seconds later the fight has happened: either the hero is still
  // playing, further on, with its life or the score changed (blows, missiles,
  // kills or bonuses), or it has died and the game has moved on to its end.
  const std::string fight = Slurp(Path("fight.json"));
  const long state = IntAfter(fight, "GameState");
  if (state == 2) {
    const auto hero = fight.find("\"hero\": {");
    ASSERT_NE(hero, std::string::npos) << fight;
    EXPECT_GT(HeroX(fight), HeroX(start));
    const bool lifeChanged = IntAfter(fight, "Life", hero) != 100;
    const bool scored = IntAfter(fight, "score") != 0;
    EXPECT_TRUE(lifeChanged || scored) << fight;
  } else {
    // Dying, game over, the record entry or back at the main menu.
    EXPECT_TRUE(state == 21 || state == 23 || state == 18 || state == 3) << fight;
  }
}

TEST_F(HeadlessRunnerTest, StartLevelBeginsEveryGameAtThatLevel) {
  const fs::path script = Path("boss.txt");
  // A game at level 3, left through Escape and yes, then the next game.
  std::ofstream(script) << "20 tap 28\n"
                           "30 dump " << Path("first.json").string() << "\n"
                           "40 tap 1\n"
                           "50 tap 28\n"
                           "60 dump " << Path("menu.json").string() << "\n"
                           "70 tap 28\n"
                           "80 dump " << Path("second.json").string() << "\n";
  ASSERT_EQ(Run("--start-level 3 --frames 80 --script " + script.string()), 0) << Slurp(Path("stderr.txt"));
  const std::string first = Slurp(Path("first.json"));
  EXPECT_EQ(IntAfter(first, "GameState"), 2) << first;
  EXPECT_EQ(IntAfter(first, "level"), 3);
  EXPECT_EQ(first.find("\"boss\": null"), std::string::npos) << "level 3 ends with a big monster";
  EXPECT_EQ(IntAfter(first, "Life"), 100) << "a fresh hero";
  EXPECT_EQ(IntAfter(Slurp(Path("menu.json")), "GameState"), 3);
  const std::string second = Slurp(Path("second.json"));
  EXPECT_EQ(IntAfter(second, "GameState"), 2) << second;
  EXPECT_EQ(IntAfter(second, "level"), 3);

  EXPECT_NE(Run("--start-level 0 --frames 1"), 0) << "levels count from 1";
}

TEST_F(HeadlessRunnerTest, RejectsABadScriptLine) {
  const fs::path script = Path("bad.txt");
  std::ofstream(script) << "10 jump\n";
  EXPECT_NE(Run("--frames 20 --script " + script.string()), 0);
  EXPECT_NE(Slurp(Path("stderr.txt")).find("bad.txt:1"), std::string::npos);
}

}  // namespace
}  // namespace e2etest
