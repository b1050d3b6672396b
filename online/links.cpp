/*
 * Opens the game's link files and URLs through the host's shell opener. OpenLink returns false
 * silently for a missing file and hands any file not ending in .url straight to HostShellOpen.
 * Otherwise it reads the shortcut with ShortcutFileUrl and ShortcutUrl and opens the URL it finds
 * through OpenUrl. Every other failure writes one line to stderr.
 */
#include "online/links.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/host.h"
#include "platform/platform.h"

std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

namespace {

// Compares the last four characters in any case: "Play.URL" counts, and a name under four
// characters never does.
bool IsWebShortcut(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".url";
}

}  // namespace

std::string ShortcutUrl(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = TrimBlanks(line);
    // Shorter lines cannot hold the key; a bare "URL=" gives "", which callers take as no URL.
    if (line.size() < 4) continue;
    std::string key = line.substr(0, 4);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key == "URL=") return TrimBlanks(line.substr(4));
  }
  return "";
}

std::string ShortcutFileUrl(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  std::ostringstream text;
  // An unreadable file streams nothing, so the text and the result are both empty.
  text << in.rdbuf();
  return ShortcutUrl(text.str());
}

bool OpenUrl(const std::string& url) {
  if (url.empty()) return false;
  if (HostShellOpen(url)) return true;
  std::fprintf(stderr, "grimvale: cannot open %s: xdg-open could not be started\n", url.c_str());
  return false;
}

bool OpenLink(const std::string& gameFileName) {
  if (!HostFileExists(gameFileName)) return false;
  const std::string path = HostResolvePath(gameFileName);
  if (!IsWebShortcut(path)) {
    if (HostShellOpen(path)) return true;
    std::fprintf(stderr, "grimvale: cannot open %s: xdg-open could not be started\n", path.c_str());
    return false;
  }
  const std::string url = ShortcutFileUrl(path);
  if (url.empty()) {
    std::fprintf(stderr, "grimvale: %s holds no URL= line\n", path.c_str());
    return false;
  }
  return OpenUrl(url);
}
