// The scripted game that earns a high score, shared by the tests that record,
// verify and upload one: run with seed 5 from the main menu, the hero walks
// east striking and jumping, scores and dies; the record entry opens on the
// name, Q W E type "ЙЦУ", Enter ends it, Down twice reaches "OK" and Enter
// submits it: from frame 1391 the game asks whether to send the score. It
// needs a high-score table any score beats.
#pragma once

#include <string>

namespace e2etest {

inline constexpr long kScoredGameFrames = 1420;

inline std::string ScoredGameScript() {
  std::string script = "20 tap 28\n";
  for (int f = 40; f < 1100; ++f) {
    if (f % 20 == 0) script += std::to_string(f) + " release 205\n";
    if (f % 20 == 1) script += std::to_string(f) + " press 205\n";
    if (f % 30 == 5) script += std::to_string(f) + " tap 29\n";
    if (f % 97 == 0) script += std::to_string(f) + " tap 200\n";
  }
  return script + "1100 release 205\n1340 tap 16\n1345 tap 17\n1350 tap 18\n1360 tap 28\n1370 tap 208\n1380 tap 208\n"
                  "1390 tap 28\n";
}

}  // namespace e2etest
