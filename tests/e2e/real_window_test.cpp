// The game in a real window, as a new player starts it: on a virtual display
// (Xvfb) with a window manager that frames the window, the pointer placed in
// the window's middle at the start is no move, so the first Enter starts a
// game instead of opening the options.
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

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

TEST(RealWindowTest, TheFirstEnterAfterTheStartBeginsAGame) {
  for (const char* tool : {"xvfb-run", "xdotool", "openbox"}) {
    if (!Have(tool)) GTEST_SKIP() << tool << " is missing (scripts/install-deps.sh installs it)";
  }
  const fs::path dir = fs::temp_directory_path() / ("grimvale-window-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "player");
  const fs::path demo = dir / "start.demo", script = dir / "drive.sh";
  // Bounded waits all through: the window, the main menu's frames, and the
  // frames after Enter. A debug build with sanitizers starts slowly.
  std::ofstream(script) << R"SH(set -u
openbox >/dev/null 2>&1 & wm=$!
sleep 1.5
"$GAME" --data-dir "$PLAYER" --record "$DEMO" >/dev/null 2>&1 & game=$!
wid=$(timeout 90 xdotool search --sync --onlyvisible --name Grimvale | head -1)
for _ in $(seq 1 900); do n=$(grep -c ' check 3 ' "$DEMO" 2>/dev/null); [ "${n:-0}" -ge 20 ] && break; sleep 0.1; done
xdotool windowfocus --sync "$wid" 2>/dev/null || true
sleep 0.5
xdotool key Return
for _ in $(seq 1 900); do grep -qE ' check (2|4) ' "$DEMO" 2>/dev/null && break; sleep 0.1; done
sleep 0.5
kill "$game" 2>/dev/null
for _ in $(seq 1 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -9 "$game" 2>/dev/null
kill "$wm" 2>/dev/null
wait
)SH";
  const std::string cmd = "GAME=\"" + std::string(GRIMVALE_GAME_DIR) + "/grimvale\" PLAYER=\"" +
                          (dir / "player").string() + "\" DEMO=\"" + demo.string() +
                          "\" SDL_AUDIODRIVER=dummy xvfb-run -a -s \"-screen 0 1024x768x24\" bash \"" +
                          script.string() + "\" >\"" + (dir / "out.txt").string() + "\" 2>&1";
  std::system(cmd.c_str());

  // The game states the recorded frames began in, in order.
  std::ifstream in(demo);
  std::string line;
  bool sawMenu = false, sawOptions = false, sawLevel = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    long frame = 0;
    std::string what;
    int state = 0;
    if (!(words >> frame >> what) || what != "check" || !(words >> state)) continue;
    sawMenu = sawMenu || state == 3;
    sawOptions = sawOptions || state == 4;
    sawLevel = sawLevel || state == 15 || state == 2;
  }
  EXPECT_TRUE(sawMenu) << "the game never showed its main menu";
  EXPECT_FALSE(sawOptions) << "the first Enter opened the options";
  EXPECT_TRUE(sawLevel) << "the first Enter did not start a game";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace e2etest
