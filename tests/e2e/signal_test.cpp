// Ctrl+C and a termination request end the game at once and cleanly: exit
// status 0, the settings and the high scores on disk exactly as they were, no
// temporary file left behind. The headless runner shares the real game's
// handling, so it stands in for it during a level; the real game is checked
// too, at its main menu, on SDL's dummy video and audio drivers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace signaltest {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;
using Clock = std::chrono::steady_clock;

Bytes Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& p, const Bytes& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Settings with sound off and a country, a table with a best score of 0x01020304:
// nothing the game would write by itself.
const Bytes kSettings = {1, 0, 1, 2, 'R', 'U', 0, 0, 0, 0, 0, 0, 0, 0, 0x58, 0, 0, 0, 0, 0};
Bytes Records() {
  Bytes b(160, 0);
  for (int i = 0; i < 10; ++i) {
    b[static_cast<std::size_t>(16 * i)] = 3;
    b[static_cast<std::size_t>(16 * i + 1)] = 'A';
    b[static_cast<std::size_t>(16 * i + 2)] = 'B';
    b[static_cast<std::size_t>(16 * i + 3)] = 'C';
    b[static_cast<std::size_t>(16 * i + 12)] = static_cast<char>(10 - i);
  }
  b[12] = 4, b[13] = 3, b[14] = 2, b[15] = 1;
  return b;
}

struct SignalCase {
  const char* name;
  int signal;
  bool realGame;  // false: the headless runner, during a level
};
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("grimvale-signal-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // Waits, while the program runs, for the file to hold the text (the runner
  // writes a dump in place: its last key shows it is complete).
  bool WaitFor(const fs::path& file, const std::string& text) {
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < deadline) {
      if (fs::exists(file)) {
        const Bytes b = Read(file);
        if (std::string(b.begin(), b.end()).find(text) != std::string::npos) return true;
      }
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Sends the signal and waits (a bounded time) for the end.
  bool SignalAndWait(int signal) {
    ::kill(pid_, signal);
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        pid_ = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string Stderr() const {
    const Bytes b = Read(dir_ / "stderr.txt");
    return std::string(b.begin(), b.end());
  }

  fs::path dir_;
  pid_t pid_ = -1;
  int status_ = 0;
};

TEST_P(SignalTest, EndsAtOnceWithStatusZeroAndLeavesTheSavesAsTheyWere) {
  const SignalCase& c = GetParam();
  fs::path saves;
  fs::path ready;
  if (c.realGame) {
    // The player's own folder, already holding saves: nothing is carried over
    // and the game only reads them at its start.
    saves = dir_ / "saves";
    Write(saves / "settings.dat", kSettings);
    Write(saves / "records.dat", Records());
    ready = saves / "settings.dat";
    Start({std::string(GRIMVALE_GAME_DIR) + "/grimvale", "--data-dir", saves.string()},
          {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    // Give it time to open its window and reach the main menu.
    std::this_thread::sleep_for(std::chrono::seconds(2));
  } else {
    // A copy of the game folder, with the saves in its data/.
    const fs::path game = dir_ / "game";
    fs::create_directories(game);
    for (const char* sub : {"data", "sound", "wdata"}) {
      const fs::path from = fs::path(GRIMVALE_GAME_DIR) / sub;
      if (fs::exists(from)) fs::copy(from, game / sub, fs::copy_options::recursive);
    }
    saves = game / "data";
    Write(saves / "settings.dat", kSettings);
    Write(saves / "records.dat", Records());
    ready = dir_ / "level.json";
    std::ofstream(dir_ / "play.txt") << "20 tap 28\n"     // Start
                                     << "25 press 205\n"  // walk right
                                     << "26 press 29\n"   // and strike
                                     << "90 dump " << ready.string() << "\n";
    Start({std::string(GRIMVALE_GAME_DIR) + "/grimvale-headless", "--game-dir", game.string(), "--seed", "3",
           "--frames", "100000000", "--script", (dir_ / "play.txt").string()},
          {});
  }
  ASSERT_TRUE(WaitFor(ready, c.realGame ? "" : "\"prints\"")) << Stderr();
  if (!c.realGame) {
    const Bytes dump = Read(ready);
    ASSERT_NE(std::string(dump.begin(), dump.end()).find("\"GameState\": 2,"), std::string::npos)
        << "the signal must come during a level";
  }
  ASSERT_TRUE(SignalAndWait(c.signal)) << "still running 30 s after the signal";
  ASSERT_TRUE(WIFEXITED(status_)) << "ended by the signal itself; " << Stderr();
  EXPECT_EQ(WEXITSTATUS(status_), 0) << Stderr();
  EXPECT_EQ(Read(saves / "settings.dat"), kSettings);
  EXPECT_EQ(Read(saves / "records.dat"), Records());
  for (const auto& entry : fs::directory_iterator(saves)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest,
                         ::testing::Values(SignalCase{"RunnerTermDuringALevel", SIGTERM, false},
                                           SignalCase{"RunnerInterruptDuringALevel", SIGINT, false},
                                           SignalCase{"GameTermAtTheMenu", SIGTERM, true},
                                           SignalCase{"GameInterruptAtTheMenu", SIGINT, true}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace signaltest
