#include "data/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/cp866.h"
#include "data/preferences.h"
#include "data/restart.h"
#include "data/safe_file.h"

TSettings Settings;
TSettings WorkSettings;
TRecords Records;

// A length byte above 10 would read past the text's room: it counts as 10.
std::string ShortString10::str() const { return std::string(chars.data(), length > 10 ? 10 : length); }

void ShortString10::assign(const std::string& text) {
  chars.fill(0);
  length = static_cast<std::uint8_t>(text.size() > 10 ? 10 : text.size());
  for (std::size_t i = 0; i < length; ++i) chars[i] = text[i];
}

TSettings DefaultSettings() { return TSettings{}; }

TRecords DefaultRecords() {
  TRecords r;
  for (int i = 1; i <= 10; ++i) {
    TRecordEntry& e = r.entries[static_cast<std::size_t>(i - 1)];
    e.name.assign(cp866("ТОРН").str());
    e.score = 1100 - 100 * i;
  }
  return r;
}

namespace {

void PutString(std::uint8_t* out, const ShortString10& s) {
  out[0] = s.length;
  for (std::size_t i = 0; i < 10; ++i) out[1 + i] = static_cast<std::uint8_t>(s.chars[i]);
}

ShortString10 GetString(const std::uint8_t* in) {
  ShortString10 s;
  s.length = in[0] > 10 ? 10 : in[0];
  for (std::size_t i = 0; i < 10; ++i) s.chars[i] = static_cast<char>(in[1 + i]);
  return s;
}

void PutInt32(std::uint8_t* out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t GetInt32(const std::uint8_t* in) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

}  // namespace

std::array<std::uint8_t, 20> EncodeSettings(const TSettings& s) {
  std::array<std::uint8_t, 20> b{};
  b[0] = s.windowMode;
  b[1] = s.sound;
  b[2] = s.music;
  PutString(&b[3], s.country);
  b[14] = static_cast<std::uint8_t>(s.bossKey & 0xFF);
  b[15] = static_cast<std::uint8_t>(s.bossKey >> 8);
  b[16] = s.bossShift;
  b[17] = s.bossAlt;
  b[18] = s.bossCtrl;
  b[19] = s.reserved;
  return b;
}

namespace {
// A flag byte other than 0 or 1 reads as the flag's default, so every user of
// the flag sees the same value whichever way it tests it.
std::uint8_t FlagOrDefault(std::uint8_t value, std::uint8_t fallback) { return value <= 1 ? value : fallback; }
}  // namespace

TSettings DecodeSettings(const std::array<std::uint8_t, 20>& b) {
  const TSettings defaults = DefaultSettings();
  TSettings s;
  s.windowMode = FlagOrDefault(b[0], defaults.windowMode);
  s.sound = FlagOrDefault(b[1], defaults.sound);
  s.music = FlagOrDefault(b[2], defaults.music);
  s.country = GetString(&b[3]);
  // A key code outside the keyboard's 1..255 reads as the default key.
  const auto key = static_cast<std::uint16_t>(b[14] | (b[15] << 8));
  s.bossKey = key >= 1 && key <= 255 ? key : defaults.bossKey;
  s.bossShift = b[16];
  s.bossAlt = b[17];
  s.bossCtrl = b[18];
  s.reserved = b[19];
  return s;
}

std::array<std::uint8_t, 160> EncodeRecords(const TRecords& r) {
  std::array<std::uint8_t, 160> b{};
  for (std::size_t i = 0; i < 10; ++i) {
    std::uint8_t* e = &b[16 * i];
    PutString(e, r.entries[i].name);
    e[11] = r.entries[i].padding;
    PutInt32(e + 12, r.entries[i].score);
  }
  return b;
}

TRecords DecodeRecords(const std::array<std::uint8_t, 160>& b) {
  TRecords r;
  for (std::size_t i = 0; i < 10; ++i) {
    const std::uint8_t* e = &b[16 * i];
    r.entries[i].name = GetString(e);
    r.entries[i].padding = e[11];
    r.entries[i].score = GetInt32(e + 12);
  }
  return r;
}

namespace {

// What became of each file at start-up. A file that could not be read or moved
// aside is left as it is for the whole run: saving over it would lose what
// the player has in it.
bool gSettingsLeftAsIs = false;
bool gRecordsLeftAsIs = false;
std::uint8_t gSaveFailures = 0;

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> ExactRecord(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != N) return std::nullopt;
  std::array<std::uint8_t, N> record{};
  std::copy(bytes.begin(), bytes.end(), record.begin());
  return record;
}

bool SaveRecordFile(const char* gameName, std::span<const std::uint8_t> bytes, bool leftAsIs,
                    std::uint8_t failureFlag) {
  const std::string path = PlayerFilePath(gameName);
  std::string error;
  if (leftAsIs) {
    error = path + " could not be read at start and is kept as it is";
  } else if (WriteFileDurably(path, bytes, error)) {
    return true;
  }
  std::fprintf(stderr, "grimvale: not saved: %s\n", error.c_str());
  gSaveFailures |= failureFlag;
  return false;
}

// size: the exact size of a record file, 0 for a text file of any size.
const char* DamageReason(const FileReadResult& read, std::size_t size) {
  switch (read.status) {
    case FileReadStatus::NotRegular: return "not a regular file";
    case FileReadStatus::TooLarge: return "too large";
    default: return size == 0 || read.bytes.size() == size ? "unreadable" : "of the wrong size";
  }
}

// Reads one player's file. A missing file is created with the defaults; a
// damaged one is moved aside under a new name and replaced by the defaults;
// one that cannot be read (no permission, an I/O error) or cannot be moved
// aside is left untouched and the run goes on with the defaults.
// N: the record's exact size; a text file gives its largest size and exact false.
template <typename T, std::size_t N, bool exact = true, typename Parse, typename Encode>
T LoadOrDefault(const char* gameName, const T& defaults, Parse parse, Encode encode, bool& leftAsIs,
                std::uint8_t failureFlag) {
  const std::string path = PlayerFilePath(gameName);
  leftAsIs = false;
  RemoveLeftoverTemp(path);
  const FileReadResult read = ReadRegularFile(path, N);
  const std::size_t size = exact ? N : 0;
  switch (read.status) {
    case FileReadStatus::Ok:
      if (const std::optional<T> value = parse(read.bytes)) return *value;
      break;
    case FileReadStatus::Missing:
      SaveRecordFile(gameName, encode(defaults), false, failureFlag);
      return defaults;
    case FileReadStatus::NotRegular:
    case FileReadStatus::TooLarge:
      break;
    case FileReadStatus::NoPermission:
    case FileReadStatus::Failed:
      std::fprintf(stderr, "grimvale: cannot read %s: %s; using the defaults and leaving the file as it is\n",
                   path.c_str(), std::strerror(read.error));
      leftAsIs = true;
      return defaults;
  }
  std::string error;
  const std::string aside = KeepDamagedAside(path, error);
  if (aside.empty()) {
    std::fprintf(stderr,
                 "grimvale: %s is damaged (%s) and cannot be moved aside (%s); using the defaults and leaving "
                 "the file as it is\n",
                 path.c_str(), DamageReason(read, size), error.c_str());
    leftAsIs = true;
    return defaults;
  }
  std::fprintf(stderr, "grimvale: %s is damaged (%s); kept as %s, using the defaults\n", path.c_str(),
               DamageReason(read, size), aside.c_str());
  SaveRecordFile(gameName, encode(defaults), false, failureFlag);
  return defaults;
}

}  // namespace

std::optional<TSettings> ParseSettingsFile(std::span<const std::uint8_t> bytes) {
  const auto record = ExactRecord<20>(bytes);
  if (!record) return std::nullopt;
  return DecodeSettings(*record);
}

std::optional<TRecords> ParseRecordsFile(std::span<const std::uint8_t> bytes) {
  const auto record = ExactRecord<160>(bytes);
  if (!record) return std::nullopt;
  return DecodeRecords(*record);
}

std::vector<std::uint8_t> PreferencesBytes(const TPreferences& p) {
  const std::string text = EncodePreferences(p);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::optional<TPreferences> ParsePreferencesFile(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> notes;
  std::optional<TPreferences> p = ParsePreferences(bytes, &notes);
  for (const std::string& note : notes) {
    std::fprintf(stderr, "grimvale: %s: %s\n", PlayerFilePath(kPreferencesFile).c_str(), note.c_str());
  }
  return p;
}

void LoadStartupFiles() {
  Settings = LoadOrDefault<TSettings, 20>(kSettingsFile, DefaultSettings(), ParseSettingsFile, EncodeSettings,
                                          gSettingsLeftAsIs, kSettingsSaveFailed);
  Records = LoadOrDefault<TRecords, 160>(kRecordsFile, DefaultRecords(), ParseRecordsFile, EncodeRecords,
                                         gRecordsLeftAsIs, kRecordsSaveFailed);
  bool preferencesLeftAsIs = false;
  Preferences = LoadOrDefault<TPreferences, kPreferencesMaxBytes, false>(
      kPreferencesFile, TPreferences{}, ParsePreferencesFile, PreferencesBytes, preferencesLeftAsIs,
      0);  // a preferences file that cannot be written costs nothing of the game
  ApplyPreferences(Preferences);
  ReadRestartRecord();
}

bool WriteSettings(const TSettings& s) {
  return SaveRecordFile(kSettingsFile, EncodeSettings(s), gSettingsLeftAsIs, kSettingsSaveFailed);
}

bool WriteSettings(const TSettings& s, std::string& error) {
  if (gSettingsLeftAsIs) {
    error = PlayerFilePath(kSettingsFile) + " could not be read at start and is kept as it is";
    return false;
  }
  return WriteFileDurably(PlayerFilePath(kSettingsFile), EncodeSettings(s), error);
}

bool WriteRecords(const TRecords& r) {
  return SaveRecordFile(kRecordsFile, EncodeRecords(r), gRecordsLeftAsIs, kRecordsSaveFailed);
}

void NoteSaveFailures(std::uint8_t failures) { gSaveFailures |= failures; }

std::uint8_t TakeSaveFailures() {
  const std::uint8_t failures = gSaveFailures;
  gSaveFailures = 0;
  return failures;
}
