// The main form: the one window, its seven timers and the engine's hooks.
#pragma once

#include <string>

#include "core/program.h"
#include "engine/engine.h"

class TMainForm : public TProgram {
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
  void SetTimerEnabled(int timer, bool enabled) override;
  bool TimerEnabled(int timer) const;

  // Music (published operations).
  void PlayMusic(const std::string& track) override;
  void StopMusic(const std::string& track) override;
  // Ends or restarts the program through Timer1..Timer4. A relaunch (1, 2, 4)
  // asked for while another is on its way is refused: one new copy only.
  void Interrupt(int kind) override;
  // A relaunch timer (1, 2 or 4) is running.
  bool RelaunchPending() const override;

  // The program's other services to the subsystems, through the shell and
  // the input steps.
  void RelaunchForPage(int linkByte) override;
  void ResumeAfterPause() override;
  PointerPos ReadPointer() override;
};

extern TMainForm* MainForm;

// Hides the game-over picture and opens the record entry or returns to the menu.
void EndGameOver();

// What the end of a run does, at the end of the message loop or just before
// the process becomes its relaunched copy: the demo being recorded is
// finished, the companion program started when installed.
void RunEnding();
