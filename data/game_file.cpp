/*
 * Maps each game file name to its place through PlayerFilePath. Writes go through the durable
 * write in safe_file and reads through its size-bounded regular-file read. The read's detailed
 * status is folded into three outcomes.
 */
#include "data/game_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/safe_file.h"

namespace {
// No restart record or snapshot file comes near this; anything bigger is not
// one of ours and is not read into memory.
constexpr std::size_t kMaxPlayerFile = 1 << 20;
}  // namespace

bool WritePlayerFile(const std::string& gameFileName, const std::vector<std::uint8_t>& bytes, std::string& error) {
  return WriteFileDurably(PlayerFilePath(gameFileName), bytes, error);
}

bool WritePlayerFile(const std::string& gameFileName, const std::vector<std::uint8_t>& bytes) {
  std::string error;
  if (WritePlayerFile(gameFileName, bytes, error)) return true;
  std::fprintf(stderr, "grimvale: not saved: %s\n", error.c_str());
  return false;
}

// Any status other than Ok or Missing, an oversized file for example, becomes Failed with bytes
// emptied.
PlayerFileRead ReadPlayerFile(const std::string& gameFileName, std::vector<std::uint8_t>& bytes) {
  FileReadResult read = ReadRegularFile(PlayerFilePath(gameFileName), kMaxPlayerFile);
  bytes = std::move(read.bytes);
  switch (read.status) {
    case FileReadStatus::Ok: return PlayerFileRead::Ok;
    case FileReadStatus::Missing: return PlayerFileRead::Missing;
    default: bytes.clear(); return PlayerFileRead::Failed;
  }
}

// Removing a file that is already absent sets no error, so a missing file counts as success.
bool RemovePlayerFile(const std::string& gameFileName) {
  std::error_code ec;
  std::filesystem::remove(PlayerFilePath(gameFileName), ec);
  return !ec;
}
