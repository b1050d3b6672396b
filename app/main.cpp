// The game's entry point: a few options a player expects, the player's data
// folder, and Ctrl+C or a termination request ending the game cleanly.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/launch.h"
#include "data/data_dir.h"
#include "engine/host.h"
#include "platform/platform.h"

#ifndef GRIMVALE_VERSION
// Printed by --version when the build defines no version of its own.
#define GRIMVALE_VERSION "unknown"
#endif

// Defined in app/mainform.cpp: it starts the host, runs the form and its message loop, and returns
// the process's exit code.
int GrimvaleMain();

namespace {

// The folder the saves go to without --data-dir.
std::string DefaultDataDir(const std::string& option) {
  // An unset XDG_DATA_HOME or an empty home folder reach ChooseDataDir as null rather than as an
  // empty text; an empty result means no folder could be chosen, which main rejects and the help
  // shows as none.
  const std::optional<std::string> xdgDataHome = PlatformEnv("XDG_DATA_HOME");
  const std::string home = PlatformHomeFolder();
  const std::string appData = PlatformRoamingAppData();
  return ChooseDataDir(option, xdgDataHome ? xdgDataHome->c_str() : nullptr, home.empty() ? nullptr : home.c_str(),
                       appData.c_str());
}

void PrintHelp(std::ostream& out) {
  // Asked with no option, so the help shows the folder a run without --data-dir would use.
  const std::string defaultDir = DefaultDataDir("");
  out << "Usage: grimvale [--data-dir DIR] [--lang ru|en] [--scale N] [--record FILE]\n"
         "                [--watch FILE] [--help] [--version]\n"
         "A dark-fantasy side-scroller: walk east, fight monsters, beat the bosses.\n"
         "The game's texts are in Russian.\n"
         "\n"
         "Options:\n"
         "  --data-dir DIR  keep the settings, the high scores and the saved game in DIR\n"
         "                  (now: "
      << (defaultDir.empty() ? std::string("none, HOME is not set") : defaultDir)
      << ")\n"
         "  --lang ru|en    the language of the texts (also GRIMVALE_LANG; Russian by default)\n"
         "  --scale N       the window at N times 800 x 600, N from 1 to 4\n"
         "  --record FILE   record the game as a demo for grimvale-headless --demo\n"
         "  --watch FILE    show a recorded game (a score's .demo from the score page)\n"
         "  --help          show this help and exit\n"
         "  --version       show the version and exit\n"
         "\n"
         "Keys in a level: Left and Right walk, Up jumps, Left Ctrl or Down strikes,\n"
         "Space casts the selected spell, A and Z choose it, Pause pauses,\n"
         "Escape leaves for the menu, F12 hides the game, Alt+Enter toggles full screen.\n"
         "Menus: arrows choose, Enter confirms, Escape goes back.\n";
}

}  // namespace

int main(int argc, char** argv) {
  PlatformUseParentConsole();
  // The arguments in UTF-8 (on Windows the wide command line's, as argv
  // holds them in the ANSI code page).
  std::vector<std::string> own = PlatformOwnArguments();
  // When the platform's list does not match argc, the plain argv strings are taken as they are.
  if (own.size() != static_cast<std::size_t>(argc)) own.assign(argv, argv + argc);
  std::vector<char*> utf8Argv;
  // utf8Argv points into the strings of own, so both must stay alive as long as argv is read; they
  // live until main returns.
  for (std::string& arg : own) utf8Argv.push_back(arg.data());
  argv = utf8Argv.data();
  std::string dataDirOption;
  // What is not the entry's own goes on to the launch options.
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help and version end the run at once, even after a bad option: "grimvale --bogus --help"
    // prints the help and returns 0.
    if (arg == "--help" || arg == "-h") {
      PrintHelp(std::cout);
      return 0;
    }
    if (arg == "--version") {
      std::cout << "grimvale " << GRIMVALE_VERSION << "\n";
      return 0;
    }
    // An empty or missing value falls to the error below. "--data-dir=" with nothing after it goes
    // on to the launch options, which reject it as an unknown option.
    if (arg == "--data-dir" && i + 1 < argc && argv[i + 1][0] != '\0') {
      dataDirOption = argv[++i];
    } else if (arg.rfind("--data-dir=", 0) == 0 && arg.size() > std::strlen("--data-dir=")) {
      dataDirOption = arg.substr(std::strlen("--data-dir="));
    } else if (arg == "--data-dir") {
      std::cerr << "grimvale: --data-dir needs a folder\nTry 'grimvale --help'.\n";
      return 2;
    } else {
      rest.push_back(argv[i]);
    }
  }
  std::string error;
  if (!ParseLaunchOptions(static_cast<int>(rest.size()), rest.data(), error)) {
    std::cerr << "grimvale: " << error << "\nTry 'grimvale --help'.\n";
    // Exit code 2 marks a bad command line or no data folder; 1 marks a failed watch set-up.
    return 2;
  }
  const std::string dataDir = DefaultDataDir(dataDirOption);
  if (dataDir.empty()) {
    std::cerr << "grimvale: no home folder to keep the saves in; choose one with --data-dir DIR\n";
    return 2;
  }
  SetDataDir(dataDir);
  // Must come after SetDataDir: with --watch it sets a temporary folder in place of the player's.
  if (!LaunchPrepareWatchData(error)) {
    std::cerr << "grimvale: " << error << "\n";
    return 1;
  }
  HostEndOnSignals();
  return GrimvaleMain();
}
