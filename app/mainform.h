// The main form: the one window, its seven timers and the engine's hooks.
#pragma once

#include <string>

#include "engine/engine.h"

class TMainForm {
 public:
  // Host timer ids of Timer1..Timer7 (index 1..7; 0 unused).
  int Timers[8]{};

  void FormCreate();
  void FormActivate();
  void ApplicationEvents1Activate();

  void ThreeImpactInit();
  void ThreeImpactRun();  // the frame dispatcher
  void ThreeImpactExit();

  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void Timer4Timer();
  void Timer5Timer();
  void Timer6Timer();
  void Timer7Timer();

  // Enables or disables Timer1..Timer7.
  void SetTimerEnabled(int timer, bool enabled);
  bool TimerEnabled(int timer) const;

  // Music (published operations).
  void PlayMusic(const std::string& track);
  void StopMusic(const std::string& track);
  // Ends or restarts the program through Timer1..Timer4. A relaunch (1, 2, 4)
  // asked for while another is on its way is refused: one new copy only.
  void Interrupt(int kind);
  // A relaunch timer (1, 2 or 4) is running.
  bool RelaunchPending() const;
};

extern TMainForm* MainForm;

// Engine seconds of the last step of the death animation.
extern GameTime DeathStepTime;

// Hides the game-over picture and opens the record entry or returns to the menu.
void EndGameOver();

// What the end of a run does, at the end of the message loop or just before
// the process becomes its relaunched copy: the demo being recorded is
// finished, the companion program started when installed.
void RunEnding();
