#include "data/settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "app/cp866.h"
#include "engine/host.h"
#include "data/data_dir.h"
#include "data/restart.h"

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

TSettings DecodeSettings(const std::array<std::uint8_t, 20>& b) {
  TSettings s;
  s.windowMode = b[0];
  s.sound = b[1];
  s.music = b[2];
  s.country = GetString(&b[3]);
  s.bossKey = static_cast<std::uint16_t>(b[14] | (b[15] << 8));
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

// Writes the bytes beside the target first and renames over it, so a crash in
// the middle never leaves a torn record behind. Failures are reported, not
// thrown: losing one save is better than losing the running game.
template <std::size_t N>
bool WriteRecordFile(const char* gameName, const std::array<std::uint8_t, N>& bytes) {
  namespace fs = std::filesystem;
  const fs::path target = PlayerFilePath(gameName);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const fs::path temp = target.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(N));
    out.flush();
    if (!out) {
      std::cerr << "grimvale: cannot write " << temp.string() << "\n";
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    std::cerr << "grimvale: cannot replace " << target.string() << ": " << ec.message() << "\n";
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

enum class ReadResult { Ok, Missing, Bad };

template <std::size_t N>
ReadResult ReadRecordFile(const char* gameName, std::array<std::uint8_t, N>& bytes) {
  namespace fs = std::filesystem;
  const fs::path path = PlayerFilePath(gameName);
  std::error_code ec;
  if (!fs::exists(path, ec)) return ReadResult::Missing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ReadResult::Bad;
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(N));
  return in.gcount() == static_cast<std::streamsize>(N) ? ReadResult::Ok : ReadResult::Bad;
}

// A damaged file is kept as "<name>.bad" for the player to look at, and the
// game goes on with the defaults.
void SetAside(const char* gameName) {
  namespace fs = std::filesystem;
  const fs::path path = PlayerFilePath(gameName);
  const fs::path bad = path.string() + ".bad";
  std::error_code ec;
  fs::rename(path, bad, ec);
  if (ec) {
    std::cerr << "grimvale: " << path.string() << " is damaged and cannot be moved aside: " << ec.message()
              << "\n";
  } else {
    std::cerr << "grimvale: " << path.string() << " is damaged; kept as " << bad.string()
              << ", using the defaults\n";
  }
}

template <typename T, std::size_t N, typename Decode, typename Encode>
T LoadOrDefault(const char* gameName, const T& defaults, Decode decode, Encode encode) {
  std::array<std::uint8_t, N> bytes{};
  switch (ReadRecordFile(gameName, bytes)) {
    case ReadResult::Ok:
      return decode(bytes);
    case ReadResult::Bad:
      SetAside(gameName);
      [[fallthrough]];
    case ReadResult::Missing:
      WriteRecordFile(gameName, encode(defaults));
      return defaults;
  }
  return defaults;
}

}  // namespace

void LoadStartupFiles() {
  Settings = LoadOrDefault<TSettings, 20>(kSettingsFile, DefaultSettings(), DecodeSettings, EncodeSettings);
  Records = LoadOrDefault<TRecords, 160>(kRecordsFile, DefaultRecords(), DecodeRecords, EncodeRecords);
  ReadRestartRecord();
}

void WriteSettings(const TSettings& s) { WriteRecordFile(kSettingsFile, EncodeSettings(s)); }

void WriteRecords(const TRecords& r) { WriteRecordFile(kRecordsFile, EncodeRecords(r)); }
