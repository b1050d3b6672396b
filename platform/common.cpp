// The parts of the platform layer that are the same on every system.
#include <cctype>

#include "platform/platform.h"

// Builds the path from a u8string so the bytes are read as UTF-8, never in the system's narrow
// encoding.
std::filesystem::path PathFromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A variable that is unset and one set to "" give the same result here.
std::string PlatformEnvText(const char* name) { return PlatformEnv(name).value_or(std::string()); }

namespace {

// Only A to Z change, so UTF-8 bytes above 0x7F pass through as they are and the locale plays no
// part.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool ContainsIgnoringAsciiCase(const std::string& text, const std::string& part) {
  if (part.size() > text.size()) return false;
  // Tries each start from 0 to text.size() - part.size(): with a text of 5 and a part of 2, starts
  // 0 to 3. An empty part matches at 0.
  for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < part.size() && AsciiLower(text[at + i]) == AsciiLower(part[i])) ++i;
    if (i == part.size()) return true;
  }
  return false;
}
