#include "online/online_settings.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/data_dir.h"
#include "engine/host.h"
#include "online/links.h"
#include "online/score_scheme.h"

std::string ScoreServer = score_scheme::kDefaultServer;

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool HostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }

// Written whole next to the final name and renamed over it, so the file is
// never half there.
bool WriteDefaultFile(const std::string& path) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << "# The score server the game sends high scores to and opens the online table on.\n"
        << "server=" << score_scheme::kDefaultServer << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

// The web shortcuts beside the game name the table page on the default server
// when they are generated; a game set to another server points them there, so
// every link of the game leads to the one server it sends scores to.
void PointShortcutsAtServer() {
  const std::string suffix = std::string(score_scheme::kPath) + "?" + score_scheme::kTableQuery;
  const std::string wanted = score_scheme::TableUrl(ScoreServer);
  for (const char* name : {"moregames.url", "play.url"}) {
    if (!HostFileExists(name)) continue;
    const std::string path = HostResolvePath(name);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string url = ShortcutUrl(text.str());
    if (url == wanted || url.size() < suffix.size() || url.compare(url.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;  // already right, or a link the game does not own
    }
    const std::string temp = path + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << "[InternetShortcut]\r\nURL=" << wanted << "\r\n";
      if (!out.flush()) {
        std::fprintf(stderr, "grimvale: cannot update %s\n", path.c_str());
        continue;
      }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) std::fprintf(stderr, "grimvale: cannot update %s: %s\n", path.c_str(), ec.message().c_str());
  }
}

}  // namespace

std::string ParseServerAddress(const std::string& value) {
  std::string rest;
  std::string scheme;
  for (const char* s : {"http://", "https://"}) {
    const std::string prefix = s;
    if (value.compare(0, prefix.size(), prefix) == 0) {
      scheme = prefix;
      rest = value.substr(prefix.size());
    }
  }
  if (scheme.empty()) return "";
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::size_t i = 0;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos || close == 1) return "";
    for (std::size_t j = 1; j < close; ++j) {
      if (!std::isxdigit(static_cast<unsigned char>(rest[j])) && rest[j] != ':' && rest[j] != '.') return "";
    }
    i = close + 1;
  } else {
    while (i < rest.size() && HostChar(rest[i])) ++i;
    if (i == 0 || rest[0] == '-' || rest[0] == '.') return "";
  }
  if (i < rest.size()) {
    if (rest[i] != ':' || i + 1 == rest.size() || rest.size() - i - 1 > 5) return "";
    long port = 0;
    for (std::size_t j = i + 1; j < rest.size(); ++j) {
      if (!std::isdigit(static_cast<unsigned char>(rest[j]))) return "";
      port = port * 10 + (rest[j] - '0');
    }
    if (port < 1 || port > 65535) return "";
  }
  return scheme + rest;
}

namespace {

// The address the file names, the default when it is missing or names none.
std::string ReadServerSetting() {
  const std::string path = PlayerFilePath(kOnlineSettingsFile);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (!WriteDefaultFile(path)) std::fprintf(stderr, "grimvale: cannot write %s\n", path.c_str());
    return score_scheme::kDefaultServer;
  }
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || Trim(line.substr(0, eq)) != "server") continue;
    const std::string address = ParseServerAddress(Trim(line.substr(eq + 1)));
    if (address.empty()) break;
    return address;
  }
  std::fprintf(stderr, "grimvale: %s has no valid line server=http://host:port; using %s\n", path.c_str(),
               score_scheme::kDefaultServer);
  return score_scheme::kDefaultServer;
}

}  // namespace

void LoadOnlineSettings() {
  ScoreServer = ReadServerSetting();
  PointShortcutsAtServer();
}

std::string ScoreTableUrl() { return score_scheme::TableUrl(ScoreServer); }
