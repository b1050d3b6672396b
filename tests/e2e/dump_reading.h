// Reading what the headless runner wrote: whole files and the integers of its
// JSON dumps (whose keys come in a fixed order, one "key": value each).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace e2etest {

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The integer after "key": at or after position from; -99999 when missing.
inline long IntAfter(const std::string& json, const std::string& key, std::size_t from = 0) {
  const auto at = json.find("\"" + key + "\": ", from);
  if (at == std::string::npos) return -99999;
  return std::strtol(json.c_str() + at + key.size() + 4, nullptr, 10);
}

}  // namespace e2etest
