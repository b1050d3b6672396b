#include "data/safe_file.h"

#include <filesystem>
#include <system_error>

#include "platform/platform.h"

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  return PlatformReadRegularFile(path, maxBytes);
}

bool WriteFileDurably(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path target = PathFromUtf8(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the folder " + Utf8FromPath(folder) + ": " + ec.message();
    return false;
  }

  const std::string temp = path + ".tmp";
  // A leftover of an earlier failure goes first; the new file is then made
  // afresh, never written through whatever stood under its name.
  PlatformRemoveFile(temp);
  // The new file keeps the permissions the player gave the old one.
  if (!PlatformWriteNewFile(temp, bytes, path, error)) return false;
  if (!PlatformReplaceFile(temp, path, error)) {
    PlatformRemoveFile(temp);
    return false;
  }
  return true;
}

std::string KeepDamagedAside(const std::string& path, std::string& error) {
  constexpr int kMaxKept = 1000;
  for (int i = 0; i < kMaxKept; ++i) {
    const std::string aside = path + ".bad" + (i == 0 ? std::string() : "." + std::to_string(i));
    switch (PlatformMoveNoReplace(path, aside, error)) {
      case MoveResult::Moved: return aside;
      case MoveResult::NameTaken: continue;
      case MoveResult::Failed: return {};
    }
  }
  error = "no free name for " + path + ".bad: " + std::to_string(kMaxKept) + " damaged copies are kept already";
  return {};
}

bool RemoveLeftoverTemp(const std::string& path) { return PlatformRemoveFileOrLink(path + ".tmp"); }
