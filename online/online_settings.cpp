#include "online/online_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <span>

#include "data/data_dir.h"
#include "data/safe_file.h"
#include "engine/host.h"
#include "online/links.h"
#include "online/score_scheme.h"
#include "platform/platform.h"

std::string ScoreServer = score_scheme::kDefaultServer;

namespace {

bool HostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-'; }

// Written whole beside the final name, flushed and renamed over it, so the
// file is never half there.
void WriteText(const std::string& path, const std::string& text) {
  std::string error;
  if (!WriteFileDurably(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error)) {
    std::fprintf(stderr, "grimvale: cannot write %s: %s\n", path.c_str(), error.c_str());
  }
}

// The web shortcuts beside the game name the game's page on the default
// server when they are generated; a game set to another server points them
// there, so every link of the game leads to the one server it sends scores to.
// Links the game made itself are the page's ("http://host:port/") or, from
// earlier versions, the table page's; any other link is the player's.
void PointShortcutsAtServer() {
  const std::string suffix = std::string(score_scheme::kPath) + "?" + score_scheme::kTableQuery;
  const std::string wanted = score_scheme::HomeUrl(ScoreServer);
  for (const char* name : {"moregames.url", "play.url"}) {
    if (!HostFileExists(name)) continue;
    const std::string path = HostResolvePath(name);
    const std::string url = ShortcutFileUrl(path);
    const bool tablePage =
        url.size() > suffix.size() && url.compare(url.size() - suffix.size(), suffix.size(), suffix) == 0;
    const bool homePage = !url.empty() && url.back() == '/' && ParseServerAddress(url) + "/" == url;
    if (url == wanted || !(tablePage || homePage)) {
      continue;  // already right, or a link the game does not own
    }
    WriteText(path, "[InternetShortcut]\r\nURL=" + wanted + "\r\n");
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
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) {
    WriteText(path, std::string("# The score server the game sends high scores to and opens the online table on.\n") +
                        "server=" + score_scheme::kDefaultServer + "\n");
    return score_scheme::kDefaultServer;
  }
  std::string line;
  while (std::getline(in, line)) {
    line = TrimBlanks(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || TrimBlanks(line.substr(0, eq)) != "server") continue;
    const std::string address = ParseServerAddress(TrimBlanks(line.substr(eq + 1)));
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
