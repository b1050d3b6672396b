#include "app/shell.h"

#include <functional>
#include <iostream>
#include <string>

#include "engine/host.h"
#include "core/globals.h"
#include "app/input.h"
#include "app/launch.h"
#include "app/mainform.h"
#include "data/restart.h"
#include "data/settings.h"
#include "data/game_file.h"
#include "world/snapshot.h"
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

// The files a relaunch leaves for its new copy, the level snapshot first and
// the restart record last. The record seals the set: a start-up reads the
// snapshot only under a record, the record of an earlier save is removed
// before the new set is written, and a new one is written only once every
// file of the set is. A copy killed half-way, or a write that fails, leaves
// no record, so no start ever combines files of two saves. `between` writes
// what else the new copy needs (the settings) before the seal. False, with
// error, when anything failed: then nothing may be relaunched.
bool SaveForRelaunch(std::uint8_t mode, std::string& error, const std::function<bool(std::string&)>& between = {}) {
  RemovePlayerFile(kRestartFile);
  // A dying hero's level comes back on the game-over picture (RelaunchState).
  if (InPlayingStates(RelaunchState(GameState)) && !SaveSnapshot(error)) return false;
  if (between && !between(error)) return false;
  return WriteRestartRecord(mode, error);
}

// A relaunch whose files could not be written is not made: the game goes on
// in this copy, and says so once here and at the foot of the menus.
void ReportUnsavedRelaunch(const std::string& error) {
  std::cerr << "grimvale: the game cannot be carried over to a new copy (" << error
            << "); it goes on in this one\n";
  NoteSaveFailures(kGameSaveFailed);
}

void OpenPage(int linkByte) {
  if (linkByte == kMoreGamesByte) OpenLink("moregames.url");
  if (linkByte == kRecordsPageByte) OpenUrl(ScoreTableUrl());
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

TSettings PlayerSettings() {
  TSettings s = Settings;
  // A hidden window's silence is the hide's, not the player's choice.
  if (HideMuted) {
    s.sound = SavedSound;
    s.music = SavedMusic;
  }
  return s;
}

void HideGame() {
  // A relaunch already on its way takes the game with it.
  if (MainForm->RelaunchPending()) return;
  // Where no relaunch may start, a full screen is hidden in place as a window is.
  if (Settings.windowMode == 0 && RelaunchAllowed()) {
    RestartHidden();
    return;
  }
  MinimiseAndMute();
}

void RestartHidden() {
  if (MainForm->RelaunchPending()) return;
  std::string error;
  if (!SaveForRelaunch(0, error)) {
    ReportUnsavedRelaunch(error);
    // The game must disappear all the same: in place, as a window does.
    MinimiseAndMute();
    return;
  }
  MainForm->Interrupt(1);
}

void ToggleDisplayMode() {
  if (!RelaunchAllowed() || MainForm->RelaunchPending()) return;
  // The new copy opens in the other mode: it reads that from the settings,
  // which hold the player's own choices.
  TSettings next = PlayerSettings();
  next.windowMode = Settings.windowMode == 0 ? 1 : 0;
  bool settingsWritten = false;
  std::string error;
  const bool saved = SaveForRelaunch(1, error, [&](std::string& why) {
    settingsWritten = WriteSettings(next, why);
    return settingsWritten;
  });
  if (!saved) {
    // The settings on disk go back to the mode this copy stays in.
    if (settingsWritten) {
      std::string ignored;
      WriteSettings(PlayerSettings(), ignored);
    }
    ReportUnsavedRelaunch(error);
    return;
  }
  MainForm->Interrupt(2);
  Settings.windowMode = next.windowMode;
}

void RelaunchForPage(int linkByte) {
  if (MainForm->RelaunchPending()) return;
  std::string error;
  if (!WriteLinkRestartRecord(linkByte, error)) {
    ReportUnsavedRelaunch(error);
    // The page opens all the same, over a game hidden in place.
    MinimiseAndMute();
    OpenPage(linkByte);
    return;
  }
  MainForm->Interrupt(4);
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
  // The record entry and the send question belong to a finished game whose
  // high score is not yet in the table or not yet sent: the quit question's
  // "no" would bring the menu back over that game and lose the score.
  // So: every state in which a level exists, and the two that end a game
  // without one on the screen (dying, sending).
  return InPlayingStates(state) || state == gsHeroDying || state == gsSendingScore;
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
  // One new copy, whatever else was asked for: no other relaunch timer fires.
  for (int timer : {1, 2, 4}) MainForm->SetTimerEnabled(timer, false);
  // The new copy goes on with the run's recording. Without it the game goes
  // on all the same: only its scores can no longer be proved.
  std::string recordingError;
  if (!LaunchSaveRunForRelaunch(recordingError)) {
    std::cerr << "grimvale: the new copy will not record the game (" << recordingError << ")\n";
  }
  if (HostGetOptions().headless || HostGetOptions().playback) {
    // The runner, the verifier and a watched run start the game afresh in
    // this process once the loop ends.
    HostRestartSelf();
    HostCloseMainWindow();
    return;
  }
  // This process becomes the new copy: the run ends here as at a quit.
  RunEnding();
  if (HostRestartSelf()) {
    // The new copy started beside this one (a system that cannot replace a
    // process): this one closes as at a quit.
    HostCloseMainWindow();
    return;
  }
  std::cerr << "grimvale: cannot start a new copy of the game; going on in this one\n";
  // Nothing of the relaunch may outlive it: the next start is a fresh one, and
  // what the new copy would have done is done here.
  RemovePlayerFile(kRestartFile);
  RemovePlayerFile(kRunRecordingFile);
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
      WriteSettings(PlayerSettings());
      break;
    case 4:
      MinimiseAndMute();
      if (moreGames) OpenPage(kMoreGamesByte);
      if (recordsPage) OpenPage(kRecordsPageByte);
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
