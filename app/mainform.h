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
  // Ends or restarts the program through Timer1..Timer4.
  void Interrupt(int kind);
};

extern TMainForm* MainForm;

// Engine seconds of the last step of the death animation.
extern GameTime DeathStepTime;

// Hides the game-over picture and opens the record entry or returns to the menu.
void EndGameOver();
