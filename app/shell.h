// The application shell's own operations shared between its files: hiding the
// game, the display-mode switch, the window's events and the host session.
#pragma once

#include <cstdint>

// Set while the game is hidden in window mode and its sound muted.
extern bool HideMuted;
extern std::uint8_t SavedMusic;
extern std::uint8_t SavedSound;

// The held modifiers of this frame (either Shift, either Alt, either Ctrl).
struct HeldModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};
HeldModifiers ReadModifiers();

// The global keys, tested in every state before the per-state keys: boss key,
// Alt+Tab, Alt+Enter. Returns true when the rest of the keyboard step must not
// run in this frame (after Alt+Enter).
bool GlobalKeys(const HeldModifiers& mods);

// Boss key and Alt+Tab: in a window, minimise and mute; in full screen, the
// relaunch into a minimised copy (RestartHidden).
void HideGame();
// The full-screen half of HideGame: the restart record (mode 0), the snapshot
// when a level exists, Interrupt(1). During the score upload and on the exit
// screen a full screen is minimised in place instead.
void RestartHidden();
// Alt+Enter, the maximise command and a caption double click: the snapshot
// when a level exists, the settings with the window flag flipped, the restart
// record (mode 1), Interrupt(2), then the live window flag flipped. Refused
// during the score upload, on the exit screen and while a relaunch is on its
// way. When a file cannot be written nothing is relaunched: the game goes on
// in this copy and says so (stderr, the menus' save notice).
void ToggleDisplayMode();
// More games and the online table from full screen: the restart record asking
// the new copy to open the page, then Interrupt(4); when the record cannot be
// written, the game is hidden in place and the page opened from here.
void RelaunchForPage(int linkByte);
// The settings as the player chose them: while a hidden window is muted, its
// sound and music as they were before the hide. What is saved to disk.
struct TSettings;
TSettings PlayerSettings();
// Last step of every frame: gives the sound back once a hidden window is normal.
void RestoreSoundAfterHide();

// The states in which the window's close button does nothing: a level is on
// screen and in play, paused, between levels or ending.
bool CloseButtonIgnored(std::uint8_t state);

// Installs the main window's event handlers (close, minimise, maximise, caption
// double click, activation).
void InstallWindowEvents();

// The host drops every timer and song when it is set up again (tests do that
// between cases). Returns true when this happened since the last call, after
// forgetting the stale timer ids and song.
bool SyncWithHost();

// Timer1, Timer2 and Timer4: closes the main window and starts the new copy.
// When the new copy cannot be started the game says so on stderr and keeps
// running in the mode it has, without the pending relaunch.
void RelaunchNow(int kind);

// Before the same process starts the game afresh (the headless runner's
// relaunch): drops the level while its engine objects still exist and puts
// the run's globals back to their values at program start.
void ForgetRunForRelaunch();
