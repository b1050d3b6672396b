// The player's own files (restart record, level snapshot): where they live and
// how they are read and written whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The path of one of the player's files, by its game name ("data\\boss.dat").
// Every read, write and removal of the restart record and the snapshot goes
// through here, so moving the player's folder is a change in one place.
std::string PlayerFilePath(const std::string& gameFileName);

// Writes the bytes beside the file first and renames the copy over it, so a
// crash never leaves a torn file. A failure is one line on stderr and false.
bool WritePlayerFile(const std::string& gameFileName, const std::vector<std::uint8_t>& bytes);

enum class PlayerFileRead { Ok, Missing, Failed };
// Reads the whole file into bytes.
PlayerFileRead ReadPlayerFile(const std::string& gameFileName, std::vector<std::uint8_t>& bytes);

// Removes the file; true when it is gone afterwards.
bool RemovePlayerFile(const std::string& gameFileName);
