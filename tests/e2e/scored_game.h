// The scripted game that earns a high score, shared by the tests that record,
// verify and upload one: run with seed 5 from the main menu, the hero walks
// east striking and jumping until frame 1100, scores and dies; the record
// entry opens on the name, Q W E type "ЙЦУ", Enter ends it, Down twice reaches
// "OK" and Enter submits it: from frame 1391 the game asks whether to send
// the score. It needs a high-score table any score beats.
#pragma once

#include <string>
#include <utility>

namespace e2etest {

// The frame the name's typing starts on; the question comes 51 frames later
// and a recording of the game ends 80 frames later.
inline constexpr long kScoredGameEntry = 1340;
inline constexpr long kScoredGameFrames = kScoredGameEntry + 80;

// `entry`: where the typing starts, for a variant of the game whose hero dies
// later (one carried over to new copies of the program on the way).
inline std::string ScoredGameScript(long entry = kScoredGameEntry) {
  std::string script = "20 tap 28\n";
  for (int f = 40; f < 1100; ++f) {
    if (f % 20 == 0) script += std::to_string(f) + " release 205\n";
    if (f % 20 == 1) script += std::to_string(f) + " press 205\n";
    if (f % 30 == 5) script += std::to_string(f) + " tap 29\n";
    if (f % 97 == 0) script += std::to_string(f) + " tap 200\n";
  }
  script += "1100 release 205\n";
  const std::pair<long, int> typing[] = {{0, 16}, {5, 17}, {10, 18}, {20, 28}, {30, 208}, {40, 208}, {50, 28}};
  for (const auto& [after, key] : typing) script += std::to_string(entry + after) + " tap " + std::to_string(key) + "\n";
  return script;
}

}  // namespace e2etest
