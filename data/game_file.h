// The player's own files (restart record, level snapshot): where they live and
// how they are read and written whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/data_dir.h"  // PlayerFilePath: where each of the player's files lives

// Writes the bytes beside the file first, flushes them to the disk and renames
// the copy over it, so a crash never leaves a torn file. A failure is one line
// on stderr and false.
bool WritePlayerFile(const std::string& gameFileName, const std::vector<std::uint8_t>& bytes);
// The same, for a caller that tells the player itself: nothing on stderr,
// error says what failed.
bool WritePlayerFile(const std::string& gameFileName, const std::vector<std::uint8_t>& bytes, std::string& error);

enum class PlayerFileRead { Ok, Missing, Failed };
// Reads the whole file into bytes.
PlayerFileRead ReadPlayerFile(const std::string& gameFileName, std::vector<std::uint8_t>& bytes);

// Removes the file; true when it is gone afterwards.
bool RemovePlayerFile(const std::string& gameFileName);
