// The restart record: six bytes that carry the screen and the music across a
// relaunch of the program (display-mode switch, hiding a full-screen game,
// opening a page from full screen).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

inline constexpr const char* kRestartFile = "data\\boss.dat";
// The run's compact recording so far, left by a copy as it relaunches for its
// new copy to go on with (app/launch.cpp). Read and removed by the new copy.
inline constexpr const char* kRunRecordingFile = "data\\run.dat";

// The in-memory copy, kept for the whole run:
//   0 relaunch mode (1 start at once, 0 start minimised), 1 GameState,
//   2 MenuMusic, 3 relaunched flag (set by the reader), 4 open "moregames.url",
//   5 open the online records page.
extern std::array<std::uint8_t, 6> RestartRecord;

// Byte indices of the two pages a relaunched copy opens.
inline constexpr int kMoreGamesByte = 4;
inline constexpr int kRecordsPageByte = 5;

// Last step of the start-up reading: when data\boss.dat exists, takes GameState
// and MenuMusic from it, marks the run as relaunched and deletes the file. A
// record of the wrong size or naming a state the new copy cannot come back to
// is one line on stderr and a fresh start (byte 3 = 0, GameState untouched).
void ReadRestartRecord();

// Checks the bytes of a restart record: the record, or nothing with `why`
// ("has 5 bytes instead of 6", "names screen 40, which cannot be restored")
// when it is of the wrong size or names a state the new copy cannot come back to.
std::optional<std::array<std::uint8_t, 6>> ParseRestartRecord(std::span<const std::uint8_t> bytes, std::string& why);

// Sets bytes 0, 1 and 2 to mode, GameState and MenuMusic and writes the record.
// Returns false (after one line on stderr, or quietly with error set) when it
// could not be written.
bool WriteRestartRecord(std::uint8_t mode);
bool WriteRestartRecord(std::uint8_t mode, std::string& error);

// Before a relaunch that opens a page from full screen: bytes 1 and 2 to
// GameState and 1, the page's byte to 1, then the record is written. A record
// not written leaves the page's byte 0: no later relaunch opens the page.
bool WriteLinkRestartRecord(int linkByte, std::string& error);

// The state a relaunch records for the running GameState: the death animation
// cannot be resumed, so a dying hero comes back on the game-over picture.
std::uint8_t RelaunchState(std::uint8_t state);

// True for the states a relaunched copy can come back to (every screen except
// the score upload and the exit screen, whose objects a new copy never has).
bool RestorableState(std::uint8_t state);

// True when this run was relaunched from a restart record.
inline bool RestoredRun() { return RestartRecord[3] == 1; }
