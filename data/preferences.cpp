/*
 * Reads and writes the preferences as text lines of name=value. The kFields table drives both
 * directions through pointers to members, so a new integer setting needs only a new row. Parsing
 * rejects the whole file on a stray control byte, on a non-comment line without '=', or on a bad
 * number for a known name. Unknown names are ignored, and an out-of-range value keeps its default
 * and adds a note. PeekPreferredWindowScale reads the file on its own; ApplyPreferences only hands
 * the volumes to the host.
 */
#include "data/preferences.h"

#include <charconv>
#include <cstdio>

#include "data/safe_file.h"
#include "engine/host.h"

TPreferences Preferences;

namespace {

// low and high are inclusive bounds.
struct Field {
  const char* name;
  int TPreferences::*slot;
  int low, high;
  const char* comment;
};

constexpr Field kFields[] = {
    {"sound_volume", &TPreferences::soundVolume, 0, 100, "loudness of the sound effects, 0 (silent) to 100"},
    {"music_volume", &TPreferences::musicVolume, 0, 100, "loudness of the music, 0 (silent) to 100"},
    {"feedback", &TPreferences::feedback, 0, 1,
     "1: hits flash, gains are named, the spell's count shows; 0: the original look"},
    {"window_scale", &TPreferences::windowScale, 0, 4,
     "the window at 1 to 4 times 800 x 600; 0 chooses from the desktop"},
};

// A trailing '\r' is stripped, so files with CRLF line ends parse like LF ones.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Each field gets its comment line and then its value, in table order, which is the order
// ParsePreferences sees them again.
std::string EncodePreferences(const TPreferences& p) {
  std::string text = "# Grimvale preferences: one name=value a line; a line left out takes its default.\n";
  for (const Field& f : kFields) {
    text += std::string("# ") + f.comment + "\n" + f.name + "=" + std::to_string(p.*f.slot) + "\n";
  }
  return text;
}

std::optional<TPreferences> ParsePreferences(std::span<const std::uint8_t> bytes, std::vector<std::string>* notes) {
  TPreferences p;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // A NUL or another control byte, as in a binary file, rejects everything. Tab, CR and LF are
    // allowed.
    if (u < 0x20 && c != '\n' && c != '\r' && c != '\t') return std::nullopt;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = Trim(line.substr(0, eq));
    const std::string_view valueText = Trim(line.substr(eq + 1));
    // A name matching no row is skipped silently. A name given twice keeps its last valid value.
    for (const Field& f : kFields) {
      if (name != f.name) continue;
      int value = 0;
      const auto [rest, error] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
      // "50x" leaves characters unread, an empty value has nothing to parse, and "+5" is refused
      // by from_chars. A value too big for int gives result_out_of_range. Each of these rejects
      // the whole file.
      if (valueText.empty() || error != std::errc{} || rest != valueText.data() + valueText.size()) {
        return std::nullopt;
      }
      // For example, window_scale=7 lies outside 0..4, so the default stays and the note reads
      // "window_scale=7 is out of 0..4; the default is used".
      if (f.low <= value && value <= f.high) {
        p.*f.slot = value;
      } else if (notes) {
        notes->push_back(std::string(f.name) + "=" + std::string(valueText) + " is out of " + std::to_string(f.low) +
                         ".." + std::to_string(f.high) + "; the default is used");
      }
    }
  }
  return p;
}

// A missing, unreadable or rejected file gives 0, as a stored 0 would.
int PeekPreferredWindowScale() {
  const FileReadResult read = ReadRegularFile(PlayerFilePath(kPreferencesFile), kPreferencesMaxBytes);
  if (read.status != FileReadStatus::Ok) return 0;
  const std::optional<TPreferences> p = ParsePreferences(read.bytes);
  return p ? p->windowScale : 0;
}

void ApplyPreferences(const TPreferences& p) { HostSetVolumes(p.soundVolume, p.musicVolume); }
