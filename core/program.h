// What the subsystems ask of the program above them: the main form's window
// timers and music, the program's end and relaunches, the pause clock and the
// pointer. The program (app/) is the one implementation and installs it at
// start, so a subsystem never includes app/ and can be built and tested
// without it.
#pragma once

#include <string>

// The pointer in world units (x -16..16, y 12..-12), or none when a windowed
// game's pointer is outside its window.
struct PointerPos {
  bool known = false;
  float x = 0, y = 0;
};

class TProgram {
 public:
  virtual ~TProgram() = default;
  // Enables or disables the window timers Timer1..Timer7.
  virtual void SetTimerEnabled(int timer, bool enabled) = 0;
  virtual void PlayMusic(const std::string& track) = 0;
  virtual void StopMusic(const std::string& track) = 0;
  // Ends or restarts the program through Timer1..Timer4. A relaunch (1, 2, 4)
  // asked for while another is on its way is refused: one new copy only.
  virtual void Interrupt(int kind) = 0;
  // A relaunch timer (1, 2 or 4) is running.
  virtual bool RelaunchPending() const = 0;
  // A web page asked for from a full-screen game: a windowed copy opens it.
  virtual void RelaunchForPage(int linkByte) = 0;
  // A paused level resumes: every running delay moves on by the pause's length.
  virtual void ResumeAfterPause() = 0;
  virtual PointerPos ReadPointer() = 0;
};

// The running program; null only in tests that build a subsystem alone.
extern TProgram* Program;
