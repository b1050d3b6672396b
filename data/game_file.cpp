#include "data/game_file.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "engine/host.h"

namespace fs = std::filesystem;

std::string PlayerFilePath(const std::string& gameFileName) { return HostResolvePath(gameFileName); }

bool WritePlayerFile(const std::string& gameFileName, const std::vector<std::uint8_t>& bytes) {
  const fs::path target = PlayerFilePath(gameFileName);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path temp = target.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::cerr << "grimvale: cannot write " << temp.string() << "\n";
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    std::cerr << "grimvale: cannot replace " << target.string() << ": " << ec.message() << "\n";
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

PlayerFileRead ReadPlayerFile(const std::string& gameFileName, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const fs::path path = PlayerFilePath(gameFileName);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return fs::exists(path, ec) ? PlayerFileRead::Failed : PlayerFileRead::Missing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return PlayerFileRead::Failed;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.bad() ? PlayerFileRead::Failed : PlayerFileRead::Ok;
}

bool RemovePlayerFile(const std::string& gameFileName) {
  std::error_code ec;
  fs::remove(PlayerFilePath(gameFileName), ec);
  return !ec;
}
