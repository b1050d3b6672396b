#include "app/shell.h"

#include "engine/host.h"
#include "app/globals.h"
#include "app/input.h"
#include "app/mainform.h"
#include "data/settings.h"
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

void HideGame() {
  if (Settings.windowMode == 0) {
    RestartHidden();
    return;
  }
  SavedMusic = Settings.music;
  SavedSound = Settings.sound;
  HideMuted = true;
  HostSetWindowState(WindowState::Minimized);
  Settings.sound = 0;
  Settings.music = 0;
  MainForm->StopMusic("");
}

void RestartHidden() {}

void ToggleDisplayMode() {}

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
  // game's own ways (Escape) and the question stays for the menus.
  switch (state) {
    case gsPlaying:
    case gsPaused:
    case gsLevelComplete:
    case gsLeaveGameConfirm:
    case gsLevelStart:
    case gsHeroDying:
    case gsGameOver:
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
