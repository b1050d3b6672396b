// The game's command line (the design's program takes none; these are
// additions for players and testers):
//   --lang ru|en     the language of the texts (also GRIMVALE_LANG); Russian
//                    when neither says otherwise
//   --record FILE    records the run as a demo (see app/demo.h)
//   --scale N        the window at N times 800 x 600, 1 to 4
// The language and the scale are handed to the copy a self-restart starts
// through the environment; a recording ends with the program.
#pragma once

#include <string>

#include "engine/host.h"

struct LaunchOptions {
  std::string recordPath;
  int scale = 0;  // 0: chosen from the desktop
};

// Reads the command line and sets the language. False, with a message, on a
// bad option.
bool ParseLaunchOptions(int argc, char** argv, std::string& error);
const LaunchOptions& Launch();

// The entry's three hooks: before the host starts, after the main form was
// created, after the message loop.
void LaunchAdjustHost(HostOptions& options);
void LaunchStarted();
void LaunchEnded();

// The gamepad's view of the game: playing while a level runs or is paused, the
// crossbow aimed from the hero.
void InstallGamepadContext();
