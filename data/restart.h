// The restart record: six bytes that carry the screen and the music across a
// relaunch of the program (display-mode switch, hiding a full-screen game).
#pragma once

#include <array>
#include <cstdint>

inline constexpr const char* kRestartFile = "data\\boss.dat";

// The in-memory copy, kept for the whole run:
//   0 relaunch mode (1 start at once, 0 start minimised), 1 GameState,
//   2 MenuMusic, 3 relaunched flag (set by the reader), 4 open "moregames.url",
//   5 open the online records page.
extern std::array<std::uint8_t, 6> RestartRecord;

// Last step of the start-up reading. Until the relaunch support lands this
// only marks the run as a fresh start (byte 3 = 0).
void ReadRestartRecord();

// True when this run was relaunched from a restart record.
inline bool RestoredRun() { return RestartRecord[3] == 1; }
