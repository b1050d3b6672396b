// The headless runner from the outside: it starts, reaches the main menu,
// takes scripted input and writes screenshots and state dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/dump_reading.h"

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
    for (const char* shortcut : {"play.url", "moregames.url"}) {
      const fs::path from = fs::path(GRIMVALE_GAME_DIR) / shortcut;
      if (fs::exists(from)) fs::copy_file(from, dir_ / "game" / shortcut);
    }
    fs::remove(dir_ / "game" / "data" / "settings.dat");
    fs::remove(dir_ / "game" / "data" / "records.dat");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int Run(const std::string& args) {
    const std::string cmd = env_ + "\"" + GRIMVALE_GAME_DIR + "/grimvale-headless\" --game-dir \"" +
                            (dir_ / "game").string() + "\" --seed 7 " + args + " 2>\"" +
                            (dir_ / "stderr.txt").string() + "\"";
    return std::system(cmd.c_str());
  }
  fs::path Path(const char* name) const { return dir_ / name; }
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
  // The "key": value pairs of the named keys, in the order they appear.
  static std::vector<std::string> Fields(const std::string& text, const std::vector<std::string>& keys) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      for (const std::string& key : keys) {
        const auto at = line.find("\"" + key + "\": ");
        if (at != std::string::npos) out.push_back(line.substr(at));
      }
    }
    return out;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Puts a stand-in for the desktop's opener first on the runner's path: it
  // writes each target it is given as a line of opened.txt.
  void UseRecordingOpener() {
    fs::create_directories(dir_ / "bin");
    const fs::path opener = dir_ / "bin" / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << Path("opened.txt").string() << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    env_ = "PATH=\"" + (dir_ / "bin").string() + ":$PATH\" ";
  }
  // The opener runs beside the program: give it a moment to have written.
  std::string OpenedLines(std::size_t atLeast) {
    std::string text;
    for (int i = 0; i < 50; ++i) {
      text = Slurp(Path("opened.txt"));
      if (static_cast<std::size_t>(Count(text, "\n")) >= atLeast) break;
      ::usleep(100 * 1000);
    }
    return text;
  }

  fs::path dir_;
  std::string env_;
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

TEST_F(HeadlessRunnerTest, QuitsThroughTheExitScreenAndTheProgramEnds) {
  UseRecordingOpener();
  std::ofstream(Path("quit.txt")) << "20 tap 1\n"   // Escape: the quit question
                                  << "30 tap 28\n"  // Enter: yes
                                  << "40 dump " << Path("screen.json").string() << "\n"
                                  << "40 screenshot " << Path("screen.png").string() << "\n"
                                  << "60 move 400 430\n"  // over the link button
                                  << "61 click\n"
                                  << "62 screenshot " << Path("lit.png").string() << "\n"
                                  << "100 move 400 510\n"  // over the exit button, waiting
                                  << "101 click\n"
                                  << "102 dump " << Path("waiting.json").string() << "\n"
                                  << "450 dump " << Path("free.json").string() << "\n"
                                  << "450 screenshot " << Path("free.png").string() << "\n"
                                  << "460 click\n"
                                  << "600 dump " << Path("after.json").string() << "\n";
  ASSERT_EQ(Run("--frames 700 --script " + Path("quit.txt").string()), 0) << Slurp(Path("stderr.txt"));

  const std::string screen = Slurp(Path("screen.json"));
  EXPECT_EQ(IntAfter(screen, "GameState"), 26) << screen;
  EXPECT_NE(screen.find("\"Enabled\": true"), std::string::npos) << screen;
  EXPECT_EQ(IntAfter(screen, "shownNumber"), 5) << "the generated countdown starts at 5";
  EXPECT_GT(fs::file_size(Path("screen.png")), 20000u);
  // The click on the exit button during the countdown did nothing.
  const std::string waiting = Slurp(Path("waiting.json"));
  EXPECT_EQ(IntAfter(waiting, "GameState"), 26);
  EXPECT_EQ(IntAfter(waiting, "shownNumber"), 5);
  // 385 frames later the countdown is over and the exit button is free.
  const std::string free = Slurp(Path("free.json"));
  EXPECT_EQ(IntAfter(free, "shownNumber"), 0) << free;
  const auto exitButton = free.find("\"Name\": \"exit\"");
  ASSERT_NE(exitButton, std::string::npos) << free;
  const std::string exitState = free.substr(exitButton, free.find('}', exitButton) - exitButton);
  EXPECT_NE(exitState.find("\"Hover\": true"), std::string::npos) << exitState;
  EXPECT_NE(exitState.find("\"Active\": true"), std::string::npos) << exitState;
  // Its click ended the program a few frames later; the run ended with it.
  EXPECT_FALSE(fs::exists(Path("after.json")));
  EXPECT_NE(Slurp(Path("stderr.txt")).find("the program ended at frame 46"), std::string::npos)
      << Slurp(Path("stderr.txt"));
  // The link button opened its page, and the end opened "play.url"'s
  // address: the game's own page on the score server, not its table.
  const std::string opened = OpenedLines(2);
  EXPECT_NE(opened.find((dir_ / "game" / "wdata" / "more.html").string() + "\n"), std::string::npos) << opened;
  EXPECT_NE(opened.find("http://127.0.0.1:8080/\n"), std::string::npos) << opened;
  EXPECT_EQ(Count(opened, "\n"), 2) << opened;
}

// The game opens its page as it ends; a replay of that game (a downloaded
// .demo, a score being checked) plays the same course and opens nothing.
TEST_F(HeadlessRunnerTest, AReplayOpensNoPageTheRecordedGameOpened) {
  UseRecordingOpener();
  std::ofstream(Path("leave.txt")) << "20 tap 1\n30 tap 28\n100 move 400 510\n460 click\n";
  const std::string recordingFile = Path("leave.rec").string();
  ASSERT_EQ(Run("--frames 700 --script " + Path("leave.txt").string() + " --save-recording " + recordingFile), 0)
      << Slurp(Path("stderr.txt"));
  const std::string recorded = Slurp(Path("stderr.txt"));
  const auto ended = recorded.find("the program ended at frame");
  ASSERT_NE(ended, std::string::npos) << recorded;
  EXPECT_EQ(OpenedLines(1), "http://127.0.0.1:8080/\n");

  fs::remove(Path("opened.txt"));
  ASSERT_EQ(Run("--demo " + recordingFile), 0) << Slurp(Path("stderr.txt"));
  const std::string replayed = Slurp(Path("stderr.txt"));
  EXPECT_NE(replayed.find(recorded.substr(ended, recorded.find('\n', ended) - ended)), std::string::npos) << replayed;
  ::usleep(500 * 1000);  // an opener started would have written by now
  EXPECT_FALSE(fs::exists(Path("opened.txt"))) << Slurp(Path("opened.txt"));
}

TEST_F(HeadlessRunnerTest, FollowsARelaunchInTheMiddleOfALevel) {
  // Walk into level 1, pause (so nothing moves between the dumps), switch the
  // display mode; the runner starts the game afresh and the script goes on.
  const fs::path script = Path("relaunch.txt");
  std::ofstream(script) << "20 tap 28\n"
                           "40 press 205\n"
                           "160 release 205\n"
                           "170 tap 197\n"
                           "180 dump " << Path("before.json").string() << "\n"
                           "181 press 56\n"
                           "182 tap 28\n"
                           "183 release 56\n"
                           "230 dump " << Path("after.json").string() << "\n"
                           "231 tap 197\n"
                           "260 dump " << Path("later.json").string() << "\n";
  ASSERT_EQ(Run("--frames 260 --script " + script.string()), 0) << Slurp(Path("stderr.txt"));
  EXPECT_NE(Slurp(Path("stderr.txt")).find("relaunched itself"), std::string::npos);
  const std::string before = Slurp(Path("before.json"));
  const std::string after = Slurp(Path("after.json"));
  ASSERT_EQ(IntAfter(before, "GameState"), 12);
  EXPECT_EQ(IntAfter(after, "GameState"), 12);
  EXPECT_EQ(IntAfter(after, "windowMode"), 0);
  EXPECT_EQ(IntAfter(after, "level"), 1);
  EXPECT_EQ(IntAfter(after, "score"), IntAfter(before, "score"));
  EXPECT_GT(HeroX(before), 450);  // the camera follows the hero here
  EXPECT_EQ(HeroX(after), HeroX(before));
  const auto hero = [](const std::string& json) {
    return Fields(json.substr(json.find("\"hero\": {")), {"Life", "WeaponKind", "SelectedSpell", "Kind", "Count"});
  };
  EXPECT_EQ(hero(after), hero(before));
  const std::vector<std::string> enemyKeys = {"kind", "X", "Y", "HitPoints"};
  const auto enemies = Fields(Section(before, "groundEnemies", "airEnemies"), enemyKeys);
  EXPECT_GT(enemies.size(), 40u);
  EXPECT_EQ(Fields(Section(after, "groundEnemies", "airEnemies"), enemyKeys), enemies);
  const auto obstacles = Fields(Section(before, "obstacles", "boss"), {"kind", "X", "Y"});
  EXPECT_GT(obstacles.size(), 40u);
  EXPECT_EQ(Fields(Section(after, "obstacles", "boss"), {"kind", "X", "Y"}), obstacles);
  // The restored level plays on.
  const std::string later = Slurp(Path("later.json"));
  EXPECT_EQ(IntAfter(later, "GameState"), 2);
}

TEST_F(HeadlessRunnerTest, ABossLevelComesBackWithItsBoss) {
  const fs::path script = Path("save.txt");
  std::ofstream(script) << "20 tap 28\n"
                           "60 tap 197\n"
                           "61 press 56\n"
                           "62 tap 28\n"
                           "63 release 56\n";
  ASSERT_EQ(Run("--frames 100 --script " + script.string()), 0) << Slurp(Path("stderr.txt"));
  // The same snapshot, said to be of level 3, and a record asking for it.
  const fs::path data = dir_ / "game" / "data";
  std::fstream game(data / "game.dat", std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(game);
  game.put(3);
  game.close();
  std::ofstream(data / "boss.dat", std::ios::binary) << std::string("\x01\x0c\x00\x00\x00\x00", 6);
  ASSERT_EQ(Run("--frames 3 --dump 3:" + Path("boss.json").string()), 0) << Slurp(Path("stderr.txt"));
  const std::string json = Slurp(Path("boss.json"));
  EXPECT_EQ(IntAfter(json, "GameState"), 12);
  EXPECT_EQ(IntAfter(json, "level"), 3);
  const auto boss = json.find("\"boss\": {");
  ASSERT_NE(boss, std::string::npos) << json;
  EXPECT_GE(IntAfter(json, "kind", boss), 5);
  EXPECT_FALSE(fs::exists(data / "boss.dat"));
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

TEST_F(HeadlessRunnerTest, ThePlayAidsNeverChangeADumpOnlyThePicture) {
  // The fight through level 1 (strikes, blows taken, a kill, the -50 pouch),
  // once with the play aids and once without: the same game, dump for dump.
  const std::string script = std::string(GRIMVALE_SOURCE_DIR) + "/examples/fight.txt";
  std::string dumps[2];
  for (int feedback : {0, 1}) {
    SCOPED_TRACE(feedback);
    std::ofstream(dir_ / "game" / "data" / "preferences.ini") << "feedback=" << feedback << "\n";
    std::string args = "--frames 1200 --script " + script;
    for (int frame = 100; frame <= 1200; frame += 100) {
      args += " --dump " + std::to_string(frame) + ":" + Path(("f" + std::to_string(frame) + ".json").c_str()).string();
    }
    ASSERT_EQ(Run(args), 0) << Slurp(Path("stderr.txt"));
    for (int frame = 100; frame <= 1200; frame += 100) {
      dumps[feedback] += Slurp(Path(("f" + std::to_string(frame) + ".json").c_str()));
    }
  }
  ASSERT_FALSE(dumps[0].empty());
  EXPECT_EQ(dumps[0], dumps[1]);
  // The fight had what the aids show: a kill (score), blows taken (life).
  EXPECT_NE(dumps[0].find("\"score\": 5"), std::string::npos);
  EXPECT_NE(dumps[0].find("\"Life\": 75"), std::string::npos);
}

}  // namespace
}  // namespace e2etest
