// A headless engine running the main form's hooks on the generated game folder,
// without the form's creation (which would write settings into that folder).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp866.h"
#include "engine/host.h"
#include "engine/observe.h"
#include "core/globals.h"
#include "app/input.h"
#include "app/mainform.h"
#include "app/shell.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "pickups/bonus.h"
#include "pickups/obstacle.h"
#include "world/effects.h"
#include "world/game.h"

namespace apptest {

// Drops the level's objects while their engine handles are still valid.
inline void DropLevel() {
  Game->Froze.reset();
  Game->RollingStone.reset();
  Game->Boss.reset();
  Game->GroundEnemies.clear();
  Game->AirEnemies.clear();
  Game->Bonuses.clear();
  Game->FirstPlaneThings.clear();
  // The effect flags and their start times are cleared as well, so the next test's level starts
  // with no effect already running.
  Game->TimeSlowActive = Game->StunActive = Game->QuakeActive = Game->LightningActive = false;
  Game->TimeSlowStart = Game->StunStart = Game->QuakeStart = Game->LightningStart = 0;
}

class ShellTest : public ::testing::Test {
 protected:
  // Each test starts a fresh host on the generated game folder named by GRIMVALE_GAME_DIR.
  void SetUp() override { StartHost(GRIMVALE_GAME_DIR); }

  void TearDown() override {
    // Keys held through Hold are released before the level is dropped, so no key stays down into
    // the next test.
    for (int k : held_) EngineKeyRelease(k);
    DropLevel();
    // Disables timers 1 through 7 so none of them fires after the test has ended.
    for (int t = 1; t <= 7; ++t) MainForm->SetTimerEnabled(t, false);
    MainForm->StopMusic("");
  }

  void StartHost(const std::string& gameDir, bool headless = true) {
    HostOptions options;
    options.headless = headless;
    options.gameDir = gameDir;
    HostInit(options);
    // These globals are reset by hand because they live for the whole test process, so one test's
    // menu, pause or walk state would otherwise carry into the next.
    Settings = DefaultSettings();
    WorkSettings = Settings;
    GameState = gsMainMenu;
    MenuMusic = 1;
    HideMuted = false;
    PauseStart = 0;
    WalkPressed = false;
    WalkPressTime = 0;
    Game->Ready = false;
    EngineHooks hooks;
    // The engine's init, run and exit hooks call the main form's ThreeImpact methods, so the
    // form's per-frame logic runs inside the headless engine.
    hooks.onInit = [] { MainForm->ThreeImpactInit(); };
    hooks.onRun = [] { MainForm->ThreeImpactRun(); };
    hooks.onExit = [] { MainForm->ThreeImpactExit(); };
    StartEngine(true, hooks);
    InstallWindowEvents();
  }

  static void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) HostRunFrame();
  }
  // Presses a key for exactly one frame.
  static void Tap(int code) {
    EngineKeyPress(code);
    Frame();
    EngineKeyRelease(code);
  }
  void Hold(int code) {
    // The key is recorded in held_ so TearDown releases it, even when the test stops early.
    EngineKeyPress(code);
    held_.push_back(code);
  }

  // Builds the world and runs the frame that starts level 1.
  static void StartPlaying() {
    MainMenu->Hide();
    Game->BuildLevel();
    // Setting gsLevelStart makes the next frame start the level; the asserts check that one frame
    // is enough to reach play and to create a hero.
    GameState = gsLevelStart;
    Frame();
    ASSERT_EQ(GameState, gsPlaying);
    ASSERT_NE(Game->Hero, nullptr);
  }

  // Compares raw bytes, so the text must already be CP866 (for example from cp866 or Utf8ToCp866);
  // only the prints that EngineFramePrints returns are searched.
  static bool Printed(const std::string& cp866Text) {
    for (const PrintInfo& p : EngineFramePrints()) {
      if (p.text == cp866Text) return true;
    }
    return false;
  }
  // Positions are compared with exact float equality, so a location only matches if it was printed
  // at exactly that point.
  static bool PrintedAt(float x, float y) {
    for (const PrintInfo& p : EngineFramePrints()) {
      if (p.location.x == x && p.location.y == y) return true;
    }
    return false;
  }

 private:
  std::vector<int> held_;
};

}  // namespace apptest
