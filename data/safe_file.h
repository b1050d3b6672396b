// Careful reading and writing of the player's files (settings, high scores,
// the restart record and the level snapshot). Reading opens regular files
// only and never waits; writing goes through a temporary file that is flushed
// to the disk before it replaces the old one; a damaged file is moved aside
// under a name of its own, never over an earlier one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/data_dir.h"  // PlayerFilePath: where each of the player's files lives
#include "platform/platform.h"  // FileReadStatus, FileReadResult

// Reads a whole regular file of at most maxBytes bytes. Never blocks: a named
// pipe or a device in the file's place is reported, not opened for waiting.
FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Replaces path with bytes: writes "<path>.tmp", flushes it to the disk,
// renames it over path and flushes the folder. The folder is created when
// missing. On failure the old file is left as it was, the temporary file is
// removed, and error says what failed (for a message).
bool WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

// Moves a damaged file (or whatever stands in its place) aside to the first
// free name of "<path>.bad", "<path>.bad.1", "<path>.bad.2", ... and returns
// that name; an earlier damaged file is never replaced. Returns "" when it
// cannot be moved; error then says why.
std::string KeepDamagedAside(const std::string& path, std::string& error);

// Removes "<path>.tmp" left behind by a run killed in the middle of a save
// (only a regular file or a link is removed). True when one was removed.
bool RemoveLeftoverTemp(const std::string& path);
