// The game's command line (the design's program takes none; these are
// additions for players and testers):
//   --lang ru|en     the language of the texts (also GRIMVALE_LANG); Russian
//                    when neither says otherwise
//   --record FILE    records the run as a demo (see app/demo.h)
//   --scale N        the window at N times 800 x 600, 1 to 4
//   --watch FILE     shows a recorded run (a score's recording, a demo the
//                    score page hands out) in the window, on a data folder
//                    of its own that goes with the run
// The language and the scale are handed to the copy a self-restart starts
// through the environment; a text demo (--record) ends with the program, the
// run's own recording goes on in the new copy.
#pragma once

#include <string>

#include "engine/host.h"

struct LaunchOptions {
  std::string recordPath;
  std::string watchPath;
  int scale = 0;  // 0: chosen from the desktop
};

// Reads the command line and sets the language. False, with a message, on a
// bad option.
bool ParseLaunchOptions(int argc, char** argv, std::string& error);
const LaunchOptions& Launch();

// With --watch: a fresh data folder holding the recording's settings and
// high-score table, used instead of the player's (whose files a watched run
// must never touch). False, with a message, when it cannot be made.
bool LaunchPrepareWatchData(std::string& error);

// The entry's three hooks: before the host starts, after the main form was
// created, after the message loop.
void LaunchAdjustHost(HostOptions& options);
void LaunchStarted();
void LaunchEnded();

// A relaunch is on its way: the run's recording so far goes into the player's
// folder for the new copy to go on with (nothing when the run is not
// recorded; an older file is removed either way). False, with error, when it
// could not be written: the new copy then records nothing.
bool LaunchSaveRunForRelaunch(std::string& error);
// With --watch, the watched program relaunched itself: when the recording
// goes on in a new copy, it starts in this process and the loop goes on
// (true); else the watch is over.
bool LaunchWatchRelaunched();

// The gamepad's view of the game: playing while a level runs or is paused, the
// crossbow aimed from the hero.
void InstallGamepadContext();
