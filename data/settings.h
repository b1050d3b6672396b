// The settings and high-score files: byte-exact records of 20 and 160 bytes in
// data\settings.dat and data\records.dat.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A length-prefixed string with room for 10 characters (code page 866 bytes).
struct ShortString10 {
  std::uint8_t length = 0;
  std::array<char, 10> chars{};
  std::string str() const;  // the text, length clamped to 10
  void assign(const std::string& text);  // at most 10 characters kept
};

struct TSettings {
  std::uint8_t windowMode = 1;  // 1 window, 0 full screen
  std::uint8_t sound = 1;
  std::uint8_t music = 1;
  ShortString10 country;
  std::uint16_t bossKey = 88;  // F12
  std::uint8_t bossShift = 0;
  std::uint8_t bossAlt = 0;
  std::uint8_t bossCtrl = 0;
  std::uint8_t reserved = 0;
};

struct TRecordEntry {
  ShortString10 name;
  std::uint8_t padding = 0;
  std::int32_t score = 0;
};

struct TRecords {
  std::array<TRecordEntry, 10> entries{};  // entry 1 (the best) first
};

extern TSettings Settings;      // the live settings
extern TSettings WorkSettings;  // the options screen's working copy
extern TRecords Records;

inline constexpr const char* kSettingsFile = "data\\settings.dat";
inline constexpr const char* kRecordsFile = "data\\records.dat";

TSettings DefaultSettings();
TRecords DefaultRecords();

// Serialisation to and from the exact on-disk bytes. Decoding reads values out
// of range soundly: a window, sound or music flag other than 0 or 1 is the
// flag's default (1), a boss key outside 1..255 is the default key (88), a
// text length above 10 is 10. Everything else is kept byte for byte.
std::array<std::uint8_t, 20> EncodeSettings(const TSettings& s);
TSettings DecodeSettings(const std::array<std::uint8_t, 20>& bytes);
std::array<std::uint8_t, 160> EncodeRecords(const TRecords& r);
TRecords DecodeRecords(const std::array<std::uint8_t, 160>& bytes);

// A whole file's bytes: no value unless it is exactly one record long.
std::optional<TSettings> ParseSettingsFile(std::span<const std::uint8_t> bytes);
std::optional<TRecords> ParseRecordsFile(std::span<const std::uint8_t> bytes);

// Reads the settings and the table, then the restart record. A missing file is
// created with the defaults. A damaged one (wrong size, not a regular file) is
// kept aside under a name of its own and replaced by the defaults; one that
// cannot be read or moved aside is left as it is, the run uses the defaults
// and never saves over it. A ".tmp" left by a killed save is removed first.
void LoadStartupFiles();
// Durable saves (see data/safe_file.h). A failure is one line on stderr and is
// remembered for the menus to show; the game goes on.
bool WriteSettings(const TSettings& s);
bool WriteRecords(const TRecords& r);
// The settings' save for a caller that tells the player itself: nothing on
// stderr or remembered, error says what failed.
bool WriteSettings(const TSettings& s, std::string& error);

// Saves that failed since the last call, as kSettingsSaveFailed,
// kRecordsSaveFailed and kGameSaveFailed (the game carried over a relaunch)
// bits; the call clears them.
inline constexpr std::uint8_t kSettingsSaveFailed = 1;
inline constexpr std::uint8_t kRecordsSaveFailed = 2;
inline constexpr std::uint8_t kGameSaveFailed = 4;
std::uint8_t TakeSaveFailures();
// Remembers failed saves for the menus to show.
void NoteSaveFailures(std::uint8_t failures);
