#include "app/shell.h"

#include <iostream>

#include "engine/host.h"
#include "core/globals.h"
#include "app/input.h"
#include "app/mainform.h"
#include "data/restart.h"
#include "data/settings.h"
#include "data/game_file.h"
#include "data/snapshot.h"
#include "hero/hero.h"
#include "online/links.h"
#include "online/online_settings.h"
#include "world/effects.h"
#include "world/game.h"
#include "menus/menus.h"

bool HideMuted = false;
std::uint8_t SavedMusic = 0;
std::uint8_t SavedSound = 0;

HeldModifiers ReadModifiers() {
  HeldModifiers m;
  m.shift = iKeyDown(key::LeftShift) || iKeyDown(key::RightShift);
  m.alt = iKeyDown(key::LeftAlt) || iKeyDown(key::RightAlt);
  m.ctrl = iKeyDown(key::LeftCtrl) || iKeyDown(key::RightCtrl);
  return m;
}

namespace {

// A stored boss key outside the key range (a damaged settings file) matches
// no key rather than reading outside the keyboard.
bool BossKeyPressed(const HeldModifiers& mods) {
  const int code = Settings.bossKey;
  if (code < 1 || code > 255) return false;
  if (!iKeyClick(code)) return false;
  return mods.shift == (Settings.bossShift != 0) && mods.alt == (Settings.bossAlt != 0) &&
         mods.ctrl == (Settings.bossCtrl != 0);
}

// While a new boss key is captured, and while the hero dies, the game is never
// hidden.
bool MayHide() { return GameState != gsOptionsCaptureKey && GameState != gsHeroDying; }

}  // namespace

bool GlobalKeys(const HeldModifiers& mods) {
  if (BossKeyPressed(mods)) {
    if (MayHide()) HideGame();
    if (GameState == gsOptionsCaptureKey) GameState = gsOptions;
  }
  if (mods.alt && iKeyClick(key::Tab) && MayHide()) HideGame();
  if (mods.alt && iKeyClick(key::Enter)) {
    ToggleDisplayMode();
    return true;
  }
  return false;
}

namespace {

// The score upload and the exit screen end through objects a new copy never
// has: no relaunch is started from them.
bool RelaunchAllowed() { return GameState != gsSendingScore && GameState != gsExitScreen; }

// A relaunch carries the level over whenever one exists; a dying hero's level
// comes back on the game-over picture (RelaunchState).
void SaveLevelForRelaunch() {
  if (InPlayingStates(RelaunchState(GameState))) SaveSnapshot();
}

void MinimiseAndMute() {
  SavedMusic = Settings.music;
  SavedSound = Settings.sound;
  HideMuted = true;
  HostSetWindowState(WindowState::Minimized);
  Settings.sound = 0;
  Settings.music = 0;
  MainForm->StopMusic("");
}

}  // namespace

void HideGame() {
  // Where no relaunch may start, a full screen is hidden in place as a window is.
  if (Settings.windowMode == 0 && RelaunchAllowed()) {
    RestartHidden();
    return;
  }
  MinimiseAndMute();
}

void RestartHidden() {
  WriteRestartRecord(0);
  SaveLevelForRelaunch();
  MainForm->Interrupt(1);
}

void ToggleDisplayMode() {
  if (!RelaunchAllowed()) return;
  WriteRestartRecord(1);
  SaveLevelForRelaunch();
  MainForm->Interrupt(2);
  Settings.windowMode = Settings.windowMode == 0 ? 1 : 0;
  WriteSettings(Settings);
}

void RestoreSoundAfterHide() {
  if (!HideMuted || HostGetWindowState() != WindowState::Normal) return;
  Settings.sound = SavedSound;
  Settings.music = SavedMusic;
  HideMuted = false;
  if (Settings.music != 0) MainForm->PlayMusic(MenuMusic == 1 ? "1" : "2");
}

bool CloseButtonIgnored(std::uint8_t state) {
  // The quit question would open over a level that is still there: paused,
  // under the leave-game question, between levels or dying, with the level
  // and game-over timers still to fire and the game's music playing. Those
  // states ignore the button as play does; the player leaves through the
  // game's own ways (Escape) and the question stays for the menus. While the
  // score is being sent the wait dialog stays up until the upload answers.
  switch (state) {
    case gsPlaying:
    case gsPaused:
    case gsLevelComplete:
    case gsLeaveGameConfirm:
    case gsLevelStart:
    case gsHeroDying:
    case gsGameOver:
    case gsSendingScore:
      return true;
    default:
      return false;
  }
}

void InstallWindowEvents() {
  WindowEventHandlers h;
  // The window never closes by its button: a level in play ignores it, any
  // other screen asks first.
  h.onCloseRequest = [] {
    if (CloseButtonIgnored(GameState)) return true;
    // On the last screen the close button ends the program as its exit button does.
    if (GameState == gsExitScreen) {
      MainForm->Interrupt(3);
      return true;
    }
    MainMenu->Hide();
    QueryDialog->Choice = 2;
    QueryDialog->Show();
    GameState = gsQuitConfirm;
    return true;
  };
  h.onMinimize = [] {
    if (GameState == gsPlaying) {
      PauseStart = iSystemTimer();
      GameState = gsPaused;
    }
    return false;
  };
  h.onMaximize = [] {
    ToggleDisplayMode();
    return true;
  };
  h.onCaptionDoubleClick = [] {
    ToggleDisplayMode();
    return true;
  };
  h.onActivate = [] { MainForm->ApplicationEvents1Activate(); };
  HostSetWindowEventHandlers(h);
}

void RelaunchNow(int kind) {
  MainForm->SetTimerEnabled(kind, false);
  if (HostRestartSelf()) {
    HostCloseMainWindow();
    return;
  }
  std::cerr << "grimvale: cannot start a new copy of the game; going on in this one\n";
  // Nothing of the relaunch may outlive it: the next start is a fresh one, and
  // what the new copy would have done is done here.
  RemovePlayerFile(kRestartFile);
  const bool moreGames = RestartRecord[kMoreGamesByte] != 0;
  const bool recordsPage = RestartRecord[kRecordsPageByte] != 0;
  RestartRecord[kMoreGamesByte] = 0;
  RestartRecord[kRecordsPageByte] = 0;
  switch (kind) {
    case 1:
      MinimiseAndMute();
      break;
    case 2:
      Settings.windowMode = Settings.windowMode == 0 ? 1 : 0;
      WriteSettings(Settings);
      break;
    case 4:
      MinimiseAndMute();
      if (moreGames) OpenLink("moregames.url");
      if (recordsPage) OpenUrl(ScoreTableUrl());
      break;
    default:
      break;
  }
}

void ForgetRunForRelaunch() {
  // Engine handles are numbered afresh by the next host set-up: every object
  // that holds one goes first.
  Game->Froze.reset();
  Game->RollingStone.reset();
  Game->ClearLevel();
  Game->Hero.reset();
  Game->Ready = false;
  Game->Level = 0;
  Game->Score = 0;
  Game->TimeSlowActive = Game->StunActive = Game->QuakeActive = Game->LightningActive = false;
  for (int t = 1; t <= 7; ++t) MainForm->SetTimerEnabled(t, false);
  GameState = gsNone;
  MenuMusic = 1;
  RestartRecord.fill(0);
  HideMuted = false;
  PauseStart = 0;
  WalkPressed = false;
  WalkPressTime = 0;
  NewRecordPlace = 0;
  DeathStepTime = 0;
  if (RecordEntry) {
    RecordEntry->EntryName.clear();
    RecordEntry->EntryCountry.clear();
  }
}
