#include "data/data_dir.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "engine/host.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

std::string& DataDirValue() {
  static std::string dir;
  return dir;
}

// The files an older build kept in the game folder that are worth carrying
// over; the restart record and the snapshot only live across one relaunch.
constexpr const char* kCarriedOver[] = {"settings.dat", "records.dat"};

// Copies beside the target first and renames, so a half-copied file never
// takes the real one's name.
bool CopyWhole(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::path temp = to;
  temp += ".tmp";
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temp, to, ec);
  if (ec) {
    std::cerr << "grimvale: cannot copy " << Utf8FromPath(from) << " to " << Utf8FromPath(to) << ": " << ec.message()
              << "\n";
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace

std::string ChooseDataDir(const std::string& option, const char* xdgDataHome, const char* home,
                          const char* roamingAppData) {
  if (!option.empty()) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(PathFromUtf8(option), ec);
    return Utf8FromPath((ec ? PathFromUtf8(option) : absolute).lexically_normal());
  }
  if (roamingAppData != nullptr && roamingAppData[0] != '\0') {
    return Utf8FromPath(PathFromUtf8(roamingAppData) / "Grimvale");
  }
  // Relative values of XDG_DATA_HOME are invalid and must be ignored.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') return (fs::path(xdgDataHome) / "grimvale").string();
  if (home != nullptr && home[0] == '/') return (fs::path(home) / ".local" / "share" / "grimvale").string();
  return {};
}

void SetDataDir(const std::string& dir) {
  std::string value = dir;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  DataDirValue() = value;
}

const std::string& DataDir() { return DataDirValue(); }

std::string PlayerFilePath(const std::string& gameFileName) {
  const std::string& dir = DataDir();
  if (dir.empty()) return HostResolvePath(gameFileName);
  std::string name = gameFileName;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  // The game names its files under data\; in the player's folder they sit at
  // the top.
  if (name.size() > 5 && (name.compare(0, 5, "data/") == 0 || name.compare(0, 5, "DATA/") == 0)) name.erase(0, 5);
  return Utf8FromPath(PathFromUtf8(dir) / PathFromUtf8(name));
}

bool PrepareDataDir() {
  if (DataDir().empty()) return true;
  const fs::path dir = PathFromUtf8(DataDir());
  std::error_code ec;
  const bool fresh = !fs::exists(dir, ec) || fs::is_empty(dir, ec);
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "grimvale: cannot create the data folder " << DataDir() << "\n";
    return false;
  }
  if (!fresh) return true;
  for (const char* file : kCarriedOver) {
    const fs::path from = PathFromUtf8(HostResolvePath(std::string("data\\") + file));
    const fs::path to = dir / file;
    if (!fs::is_regular_file(from, ec) || fs::exists(to, ec)) continue;
    if (CopyWhole(from, to)) {
      std::cerr << "grimvale: carried " << Utf8FromPath(from) << " over to " << Utf8FromPath(to) << "\n";
    }
  }
  return true;
}
