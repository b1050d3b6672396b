// Checking a score by its recording: the game's own code replays the recorded
// run in the engine's in-memory mode (no window, no sound, no picture
// decoded) and the score counts as verified only when the replay ends at the
// question whether to send the score, with the claimed score, name, country
// and (when claimed) level, the record entered in the table.
//
// The game keeps its state in globals: one replay at a time per process, and
// an exact replay only in a process that has run no game before. The score
// server therefore runs each check in a child process, `grimvale-verify`
// (RunVerifier below), from a worker pool of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/recording.h"

namespace verify {

struct Claim {
  std::string name;     // code page 866, as the upload carried it
  std::string country;  // code page 866
  std::int64_t score = 0;
  std::int32_t level = 0;  // 0: not claimed (the classic upload carries none)
};

struct Limits {
  recording::Limits recording;
  double cpuSeconds = 10;  // processor time for one replay
};

struct Verdict {
  bool verified = false;
  std::string reason;  // why not; empty when verified
  std::int64_t frames = 0;
  std::int64_t score = 0;  // what the replay reached
  std::int32_t level = 0;
};

// Replays the recording in this process (see above) with the game folder
// `gameDir` ("" : beside the executable) and a data folder of its own that
// it removes afterwards.
Verdict VerifyRecording(std::string_view bytes, const Claim& claim, const Limits& limits, const std::string& gameDir);

// One line of `grimvale-verify`'s answer, and back: "verified F S L" or
// "unverified F S L reason".
std::string VerdictLine(const Verdict& verdict);
bool ParseVerdictLine(std::string_view line, Verdict& verdict);

// Runs `verifierPath` (grimvale-verify) on the recording in a child process,
// with the CPU limit as its own and `wallLimit` on the whole run (the child is
// killed past it). Safe from any thread: the server's workers call it.
Verdict RunVerifier(const std::string& verifierPath, std::string_view bytes, const Claim& claim, const Limits& limits,
                    std::chrono::milliseconds wallLimit, const std::string& gameDir = "");

}  // namespace verify
