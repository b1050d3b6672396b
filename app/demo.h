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
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/texts.h"
#include "engine/host.h"
#include "engine/observe.h"
#include "online/recording.h"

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

// What changed in the input the engine holds since the last frame read (after
// the window events and before the frame runs): presses and releases that give
// back the same clicks and held keys, the pointer as the game reads it, a
// click. Also the outcome of a score upload the game takes up this frame.
class FrameInputReader {
 public:
  void Reset();
  std::vector<recording::Event> Read(std::uint8_t uploadOutcome);

 private:
  std::array<bool, 256> down_{};
  int pointerX_ = -100000, pointerY_ = -100000;
};

// Keeps the whole run in memory in the compact binary form, from the first
// frame on: what a new high score sends to the server for checking.
class RunRecorder {
 public:
  void Start(std::uint32_t seed, Language language);
  // A new copy of the program goes on with the recording its old copy left
  // (`bytes`, compressed): its next frame is marked as the new copy's first,
  // with the seed the new copy's start drew (RandomLastClockSeed). The new
  // copy's clock starts from its reading now. False, recording nothing, when the bytes are no recording.
  bool Resume(std::string_view bytes, std::uint32_t seed);
  // The same program went on as a new copy in this process (the headless
  // runner): the next frame is its first, with `seed`.
  void Relaunched(std::uint32_t seed);
  // One frame: the clock step and what changed (the host's frame observer).
  void Frame(std::uint8_t uploadOutcome);
  void Stop() { writer_ = recording::Writer{}; }
  bool Recording() const { return writer_.Started(); }
  std::int64_t Frames() const { return writer_.Frames(); }
  // The compressed recording of every frame begun so far.
  std::vector<std::uint8_t> Finish() const { return writer_.Finish(); }
  // The recording up to the start of the last frame that began with the
  // question whether to send the score: it replays to that question, with the
  // record entered, and no further (a yes there starts the upload).
  std::vector<std::uint8_t> FinishAtSendQuestion() const { return writer_.FinishAtMark(); }

 private:
  recording::Writer writer_;
  FrameInputReader input_;
  std::int64_t lastClock_ = 0;
  bool newCopy_ = false;
  std::uint32_t newCopySeed_ = 0;
};

// The demo header of a compact recording.
DemoHeader DemoHeaderOf(const recording::Header& header, std::int64_t frames);

// Reads a compact recording file whole (its frames kept in order); false with
// a message when it cannot be read or is not a sound recording.
bool LoadRecording(const std::string& path, DemoHeader& header, recording::FrameList& frames, std::string& error);

// Starts the game afresh, as the recorded run started, for its replay on the
// host `options` describe: the recording's language, the program's start
// (from no earlier game), then its settings, high-score table and seed. Score
// uploads reach no server: their outcomes come from the recording.
void StartReplay(const DemoHeader& header, const HostOptions& options);

// The replayed program asked for a new copy of itself after the frame before
// `next`: when the recording's frame `next` is a new copy's first, the new
// copy starts here, in this process, as the recorded one started (the
// program's start, seeded with the recorded seed, on the files the old copy
// left; its clock from 0, `clockMicros` with it). False, with nothing started, when
// the recording does not go on with a new copy there.
bool StartRecordedRelaunch(const recording::FrameList& frames, std::size_t next, const HostOptions& options,
                           std::int64_t& clockMicros);

// A replay whose recording goes on in a new copy of the program needs the
// files the recorded run started with, since the new copy reads them again:
// writes the header's settings and high-score table into the data folder.
// The game's own saves during the replay then change them as they did in
// the recorded run. False when they cannot be written.
bool WriteReplayStartFiles(const DemoHeader& header);

// Hands one recorded frame to the engine before the frame runs: its input,
// the outcome of a score upload, and its clock (`clockMicros` is the running
// sum of the steps).
void ApplyRecordedFrame(std::int64_t clockStep, std::span<const recording::Event> events, std::int64_t& clockMicros);

// A window event's name in scripts and text demos ("close", "minimize",
// "maximize", "caption", "activate"), and back; false for an unknown name.
const char* WindowEventName(HostWindowEvent event);
bool WindowEventFromName(const std::string& name, HostWindowEvent& event);
inline void ApplyRecordedFrame(const recording::FrameList& frames, std::size_t i, std::int64_t& clockMicros) {
  ApplyRecordedFrame(frames.ClockStep(i), frames.Events(i), clockMicros);
}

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
  void Frame(std::uint8_t uploadOutcome = 0);
  // Writes the frame count and closes the file.
  void Finish();
  bool Recording() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  long frame_ = 0;
  std::int64_t lastClock_ = 0;
  FrameInputReader input_;
};
