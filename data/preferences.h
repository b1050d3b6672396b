// The player's preferences that the settings record has no room for: the
// loudness of the sound effects and of the music, the play aids drawn over the
// game (flashes, notices, counts) and the window's size. They live in their own
// small text file, data\preferences.ini, one "name=value" line each, so the
// settings file keeps its fixed 20 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct TPreferences {
  int soundVolume = 100;  // 0..100 percent
  int musicVolume = 100;  // 0..100 percent
  int feedback = 1;       // 1: flashes, notices, the spell's count, floating numbers; 0: none
  int windowScale = 0;    // 1..4 times 800 x 600; 0 chosen from the desktop
};

extern TPreferences Preferences;

inline constexpr const char* kPreferencesFile = "data\\preferences.ini";
inline constexpr std::size_t kPreferencesMaxBytes = 4096;

// The file's text for these preferences, with a comment line for each.
std::string EncodePreferences(const TPreferences& p);

// Reads the text. nullopt when it is damaged: not text, a line that is not
// "name=value", or a known name whose value is not a whole number. A known
// name with a value out of its range keeps that preference's default and adds
// a line to `notes`; unknown names (a later version's) and "#" comment lines
// are passed over.
std::optional<TPreferences> ParsePreferences(std::span<const std::uint8_t> bytes,
                                             std::vector<std::string>* notes = nullptr);

// The window scale the preferences ask for, read before the window exists:
// 0 when the file is missing, damaged or asks for none. Never writes.
int PeekPreferredWindowScale();

// Hands the loudness to the engine's mixer.
void ApplyPreferences(const TPreferences& p);
