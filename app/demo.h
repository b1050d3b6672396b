// Demos: a recorded game kept as the headless runner's script, with one clock
// line per frame ("<frame> clock <microseconds since the last frame>") before
// the frame's input and a check line ("<frame> check ...", the game's state as
// the frame begins) that playback compares, under a header of "#demo" lines that carry what the run
// started from: the random seed, the language, the settings and the
// high-score table. The runner plays it back (--demo) to the same state.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/texts.h"

struct DemoHeader {
  int version = 1;
  std::uint32_t seed = 0;
  Language language = Language::Russian;
  std::array<std::uint8_t, 20> settings{};
  std::array<std::uint8_t, 160> records{};
  long frames = 0;  // how many frames were recorded; 0 when the end is missing
};

// The game's state in a few numbers: state, level, score and the hero's place
// and life ("-" without a hero).
std::string DemoStateCheck();

// Reads the "#demo" lines of a demo file. False, with a message, when the file
// cannot be read or a header line is damaged or missing.
bool ReadDemoHeader(const std::string& path, DemoHeader& header, std::string& error);

// Records the running game: the input the engine holds at each frame (after
// the window events and before the frame runs) and the frame's clock step.
// The host must run with its frame clock (HostOptions::frameClock) so every
// read of the clock in a frame gives the recorded value.
class DemoRecorder {
 public:
  ~DemoRecorder();
  // Writes the header from the live settings and table; false when the file
  // cannot be written.
  bool Start(const std::string& path, std::uint32_t seed, Language language);
  // One frame's lines (the host's frame observer).
  void Frame();
  // Writes the frame count and closes the file.
  void Finish();
  bool Recording() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  long frame_ = 0;
  std::int64_t lastClock_ = 0;
  std::array<bool, 256> down_{};
  int pointerX_ = -100000, pointerY_ = -100000;
};
