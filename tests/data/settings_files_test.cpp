// The settings and high-score files: exact bytes, first start, damaged files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/cp866.h"
#include "engine/host.h"
#include "data/restart.h"
#include "data/settings.h"

namespace datatest {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class SettingsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("grimvale-data-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    HostOptions options;
    options.headless = true;
    options.gameDir = dir_.string();
    HostInit(options);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path File(const char* name) const { return dir_ / "data" / name; }
  static Bytes Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const fs::path& p, const Bytes& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
};

const Bytes kDefaultSettings = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x58, 0, 0, 0, 0, 0};

Bytes DefaultRecordsBytes() {
  Bytes b(160, 0);
  for (int i = 0; i < 10; ++i) {
    std::uint8_t* e = &b[static_cast<std::size_t>(16 * i)];
    e[0] = 4;
    e[1] = 0x92;
    e[2] = 0x8E;
    e[3] = 0x90;
    e[4] = 0x8D;
    const int score = 1000 - 100 * i;
    e[12] = static_cast<std::uint8_t>(score & 0xFF);
    e[13] = static_cast<std::uint8_t>(score >> 8);
  }
  return b;
}

TEST_F(SettingsFilesTest, FirstStartWritesTheDefaultFiles) {
  Settings.windowMode = 0;
  Records.entries[0].score = 5;
  LoadStartupFiles();
  EXPECT_EQ(Read(File("settings.dat")), kDefaultSettings);
  const Bytes records = Read(File("records.dat"));
  EXPECT_EQ(records, DefaultRecordsBytes());
  ASSERT_EQ(records.size(), 160u);
  EXPECT_EQ(Bytes(records.begin() + 44, records.begin() + 48), (Bytes{0x20, 0x03, 0, 0})) << "entry 3 holds 800";
  EXPECT_EQ(Settings.windowMode, 1);
  EXPECT_EQ(Settings.bossKey, 88);
  EXPECT_EQ(Records.entries[9].score, 100);
  EXPECT_EQ(Records.entries[0].name.str(), cp866("ТОРН").str());
  EXPECT_FALSE(RestoredRun());
  EXPECT_FALSE(fs::exists(File("settings.dat.tmp")));
}

TEST_F(SettingsFilesTest, ExistingFilesAreReadAndWrittenBackByteForByte) {
  Bytes settings = {0, 0, 1, 3, 0x90, 0x93, 0x91, 7, 7, 0, 0, 0, 0, 0, 0x10, 0, 1, 0, 1, 9};
  Bytes records = DefaultRecordsBytes();
  records[16 * 9 + 13] = 0xFF;  // entry 10's score: 0xFFFFFF64 = -156
  records[16 * 9 + 14] = 0xFF;
  records[16 * 9 + 15] = 0xFF;
  Write(File("settings.dat"), settings);
  Write(File("records.dat"), records);

  LoadStartupFiles();
  EXPECT_EQ(Settings.windowMode, 0);
  EXPECT_EQ(Settings.sound, 0);
  EXPECT_EQ(Settings.country.str(), cp866("РУС").str());
  EXPECT_EQ(Settings.bossKey, 16);
  EXPECT_EQ(Settings.bossShift, 1);
  EXPECT_EQ(Settings.bossCtrl, 1);
  EXPECT_EQ(Records.entries[9].score, -156);

  // Bytes past the text's length and the reserved byte survive a rewrite.
  fs::remove(File("settings.dat"));
  WriteSettings(Settings);
  EXPECT_EQ(Read(File("settings.dat")), settings);
  WriteRecords(Records);
  EXPECT_EQ(Read(File("records.dat")), records);
}

TEST_F(SettingsFilesTest, DamagedFilesAreSetAsideAndReplacedByTheDefaults) {
  struct Case {
    const char* name;
    const char* file;
    Bytes contents;
  };
  const Case cases[] = {
      {"empty settings", "settings.dat", {}},
      {"truncated settings", "settings.dat", {0, 0, 0, 0, 0}},
      {"truncated records", "records.dat", Bytes(159, 7)},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "data");
    Write(File(c.file), c.contents);
    Settings = DefaultSettings();
    Settings.music = 0;
    Records = TRecords{};
    LoadStartupFiles();
    EXPECT_EQ(Read(File("settings.dat")), kDefaultSettings) << c.name;
    EXPECT_EQ(Read(File("records.dat")), DefaultRecordsBytes()) << c.name;
    EXPECT_EQ(Settings.music, 1) << c.name;
    EXPECT_EQ(Records.entries[0].score, 1000) << c.name;
    const fs::path bad = File(c.file).string() + ".bad";
    ASSERT_TRUE(fs::exists(bad)) << c.name;
    EXPECT_EQ(Read(bad), c.contents) << c.name << ": the damaged file is kept as it was";
  }
}

TEST_F(SettingsFilesTest, UnreadableFileIsSetAside) {
  // A folder where the file should be cannot be read as a record.
  fs::create_directories(File("settings.dat"));
  LoadStartupFiles();
  EXPECT_TRUE(fs::is_directory(File("settings.dat.bad")));
  EXPECT_EQ(Read(File("settings.dat")), kDefaultSettings);
}

TEST_F(SettingsFilesTest, TextLengthAboveTenReadsAsTen) {
  std::array<std::uint8_t, 20> settings{};
  settings[3] = 200;
  for (int i = 0; i < 10; ++i) settings[4 + i] = static_cast<std::uint8_t>('A' + i);
  const TSettings s = DecodeSettings(settings);
  EXPECT_EQ(s.country.length, 10);
  EXPECT_EQ(s.country.str(), "ABCDEFGHIJ");

  std::array<std::uint8_t, 160> records{};
  records[16] = 11;
  const TRecords r = DecodeRecords(records);
  EXPECT_EQ(r.entries[1].name.str().size(), 10u);

  ShortString10 raw;
  raw.length = 255;
  EXPECT_EQ(raw.str().size(), 10u) << "a length set in memory is clamped too";
}

}  // namespace
}  // namespace datatest
