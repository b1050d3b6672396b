// The settings and high-score files: byte-exact records of 20 and 160 bytes in
// data\settings.dat and data\records.dat.
#pragma once

#include <array>
#include <cstdint>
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

// Serialisation to and from the exact on-disk bytes.
std::array<std::uint8_t, 20> EncodeSettings(const TSettings& s);
TSettings DecodeSettings(const std::array<std::uint8_t, 20>& bytes);
std::array<std::uint8_t, 160> EncodeRecords(const TRecords& r);
TRecords DecodeRecords(const std::array<std::uint8_t, 160>& bytes);

// Reads the settings and the table (creating them with their defaults when
// missing), then the restart record.
void LoadStartupFiles();
void WriteSettings(const TSettings& s);
void WriteRecords(const TRecords& r);
