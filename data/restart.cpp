/*
 * Keeps the six-byte restart record in memory for the whole run and moves it to and from the
 * player's file. At start-up ReadRestartRecord reads the file once and removes it whatever it
 * held. Only after ParseRestartRecord accepts it does it take GameState and MenuMusic from it and
 * set byte 3. The writers fill bytes from the running state, mapping a dying hero to game over,
 * and pass the whole array to WritePlayerFile.
 */
#include "data/restart.h"

#include <iostream>
#include <vector>

#include "core/globals.h"
#include "data/game_file.h"

std::array<std::uint8_t, 6> RestartRecord{};

bool RestorableState(std::uint8_t state) {
  // Every screen a new copy can come back to: the menus, and the states in
  // which a level exists. Not the dying hero (written as game over), a running
  // upload or the exit screen, whose objects the new copy does not have.
  switch (state) {
    case gsMainMenu:
    case gsOptions:
    case gsHelp:
    case gsOptionsEditCountry:
    case gsOptionsCaptureKey:
    case gsQuitConfirm:
    case gsRecords:
    case gsClearRecordsConfirm:
      return true;
    default:
      return InPlayingStates(state);
  }
}

// A dying hero is written as gsGameOver and every other state passes through unchanged; the reader
// then checks the written state with RestorableState.
std::uint8_t RelaunchState(std::uint8_t state) { return state == gsHeroDying ? static_cast<std::uint8_t>(gsGameOver) : state; }

std::optional<std::array<std::uint8_t, 6>> ParseRestartRecord(std::span<const std::uint8_t> bytes, std::string& why) {
  std::array<std::uint8_t, 6> record{};
  if (bytes.size() != record.size()) {
    why = "has " + std::to_string(bytes.size()) + " bytes instead of 6";
    return std::nullopt;
  }
  if (!RestorableState(bytes[1])) {
    why = "names screen " + std::to_string(static_cast<int>(bytes[1])) + ", which cannot be restored";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = bytes[i];
  return record;
}

void ReadRestartRecord() {
  // Cleared before any early return, so a missing, unreadable or rejected record leaves
  // RestoredRun false.
  RestartRecord[3] = 0;
  std::vector<std::uint8_t> bytes;
  const PlayerFileRead read = ReadPlayerFile(kRestartFile, bytes);
  if (read == PlayerFileRead::Missing) return;
  // Whatever it holds, the record is used at most once: a second start is fresh.
  RemovePlayerFile(kRestartFile);
  const std::string path = PlayerFilePath(kRestartFile);
  if (read == PlayerFileRead::Failed) {
    std::cerr << "grimvale: cannot read the restart record " << path << "; starting afresh\n";
    return;
  }
  std::string why;
  const std::optional<std::array<std::uint8_t, 6>> record = ParseRestartRecord(bytes, why);
  if (!record) {
    std::cerr << "grimvale: the restart record " << path << " " << why << "; starting afresh\n";
    return;
  }
  RestartRecord = *record;
  // GameState and MenuMusic change only here, after both the size check and the state check have
  // passed.
  GameState = RestartRecord[1];
  MenuMusic = RestartRecord[2];
  RestartRecord[3] = 1;
}

namespace {
bool WriteInMemoryRecord(std::string& error) {
  return WritePlayerFile(kRestartFile, std::vector<std::uint8_t>(RestartRecord.begin(), RestartRecord.end()), error);
}
}  // namespace

bool WriteRestartRecord(std::uint8_t mode, std::string& error) {
  // Bytes 3 to 5 go out as they stand in memory; byte 3 is set afresh by the reader anyway.
  RestartRecord[0] = mode;
  RestartRecord[1] = RelaunchState(GameState);
  RestartRecord[2] = MenuMusic;
  return WriteInMemoryRecord(error);
}

bool WriteRestartRecord(std::uint8_t mode) {
  std::string error;
  if (WriteRestartRecord(mode, error)) return true;
  std::cerr << "grimvale: not saved: " << error << "\n";
  return false;
}

bool WriteLinkRestartRecord(int linkByte, std::string& error) {
  // Only bytes 4 and 5 are accepted, which also keeps the index below inside the six-byte array.
  if (linkByte != kMoreGamesByte && linkByte != kRecordsPageByte) {
    error = "no such page";
    return false;
  }
  RestartRecord[1] = RelaunchState(GameState);
  // Byte 0 keeps its earlier mode, and byte 2 is set to 1 rather than taken from MenuMusic.
  RestartRecord[2] = 1;
  RestartRecord[static_cast<std::size_t>(linkByte)] = 1;
  if (WriteInMemoryRecord(error)) return true;
  // Undone on failure so that a later WriteRestartRecord, which writes bytes 4 and 5 as they
  // stand, does not carry the page request.
  RestartRecord[static_cast<std::size_t>(linkByte)] = 0;
  return false;
}
