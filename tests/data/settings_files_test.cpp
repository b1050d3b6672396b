// The settings and high-score files: exact bytes, first start, damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "core/cp866.h"
#include "engine/host.h"
#include "data/restart.h"
#include "data/settings.h"
#include "tests/data/file_permissions.h"

namespace datatest {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Only dir_ itself is created, not data/, so a first start must create data/ on its own.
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
    // Permission bits are restored first so remove_all can enter a data/ a test made read-only.
    TearDownPermissions();
    TakeSaveFailures();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void TearDownPermissions() {
    std::error_code ec;
    // The error_code overload is used because data/ may not exist, for example after a first-start
    // test fails early.
    fs::permissions(dir_ / "data", fs::perms::owner_all, fs::perm_options::add, ec);
  }

  fs::path File(const char* name) const { return dir_ / "data" / name; }
  static Bytes Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing file reads as no bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const fs::path& p, const Bytes& bytes) {
    // Unlike Put below, Write creates data/ first, since the fixture does not.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  fs::path dir_;
};

// Byte layout as the tests read it: 0 window mode, 1 sound, 2 music, 3 country length, 4 to 13
// country text, 14 and 15 boss key low byte first (0x58 is 88), 16 boss shift, 18 boss ctrl, 19
// reserved.
const Bytes kDefaultSettings = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x58, 0, 0, 0, 0, 0};

// Ten 16-byte entries: byte 0 is the name length (4), bytes 1 to 4 are the name, and bytes 12 to
// 15 are a little-endian score running 1000, 900 and so on down to 100.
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
    // Only two score bytes are set because 1000 fits in 16 bits; the upper two stay 0 from the
    // zero fill.
    e[13] = static_cast<std::uint8_t>(score >> 8);
  }
  return b;
}

TEST_F(SettingsFilesTest, FirstStartWritesTheDefaultFiles) {
  // Values that differ from the defaults show the start replaced memory, not that it was already
  // right.
  Settings.windowMode = 0;
  Records.entries[0].score = 5;
  LoadStartupFiles();
  EXPECT_EQ(Read(File("settings.dat")), kDefaultSettings);
  const Bytes records = Read(File("records.dat"));
  EXPECT_EQ(records, DefaultRecordsBytes());
  ASSERT_EQ(records.size(), 160u);
  // Entry index 2 starts at byte 32, so its score is bytes 44 to 47: 800 is 0x0320, stored low
  // byte first.
  EXPECT_EQ(Bytes(records.begin() + 44, records.begin() + 48), (Bytes{0x20, 0x03, 0, 0})) << "entry 3 holds 800";
  EXPECT_EQ(Settings.windowMode, 1);
  EXPECT_EQ(Settings.bossKey, 88);
  EXPECT_EQ(Records.entries[9].score, 100);
  EXPECT_EQ(Records.entries[0].name.str(), cp866("ТОРН").str());
  EXPECT_FALSE(RestoredRun());
  EXPECT_FALSE(fs::exists(File("settings.dat.tmp")));
}

TEST_F(SettingsFilesTest, ExistingFilesAreReadAndWrittenBackByteForByte) {
  // Windowed, sound off, music on, a 3-character country followed by leftover bytes 7 and 7, boss
  // key 16, shift and ctrl set, and reserved byte 9.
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
  // The file was removed first, so the bytes compared come from this write alone; the leftover
  // text bytes and reserved byte must travel through TSettings to come back.
  WriteSettings(Settings);
  EXPECT_EQ(Read(File("settings.dat")), settings);
  WriteRecords(Records);
  EXPECT_EQ(Read(File("records.dat")), records);
}

// A file of the wrong size is damaged; in each case the other file is absent and is written fresh.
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
    // Music off and an empty table in memory, so music 1 and a top score of 1000 afterwards prove
    // the defaults were loaded.
    Settings = DefaultSettings();
    Settings.music = 0;
    Records = TRecords{};
    LoadStartupFiles();
    EXPECT_EQ(Read(File("settings.dat")), kDefaultSettings) << c.name;
    EXPECT_EQ(Read(File("records.dat")), DefaultRecordsBytes()) << c.name;
    EXPECT_EQ(Settings.music, 1) << c.name;
    EXPECT_EQ(Records.entries[0].score, 1000) << c.name;
    // The damaged file is set aside under its own name with .bad appended.
    const fs::path bad = File(c.file).string() + ".bad";
    ASSERT_TRUE(fs::exists(bad)) << c.name;
    EXPECT_EQ(Read(bad), c.contents) << c.name << ": the damaged file is kept as it was";
  }
}

// The folder must be renamed whole, not removed, and a default file written in its place.
TEST_F(SettingsFilesTest, UnreadableFileIsSetAside) {
  // A folder where the file should be cannot be read as a record.
  fs::create_directories(File("settings.dat"));
  LoadStartupFiles();
  EXPECT_TRUE(fs::is_directory(File("settings.dat.bad")));
  EXPECT_EQ(Read(File("settings.dat")), kDefaultSettings);
}

// Decoding clamps the stored length: 200 reads as 10, and entry 1's length byte of 11 (at offset
// 16) gives a 10-byte name.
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

// --- Never lose a player's file, never hang ---------------------------------------

// What a start leaves in data/: every entry by name, each a regular file with
// these exact bytes, or (kFifo, kFolder) something else kept as it was.
const Bytes kFifo = {'<', 'f', 'i', 'f', 'o', '>'};
const Bytes kFolder = {'<', 'd', 'i', 'r', '>'};
using Listing = std::map<std::string, Bytes>;

// One start scenario: before builds data/, the start runs, inMemory checks the globals, and the
// folder must then match after exactly.
struct StartCase {
  const char* name;
  std::function<void(const fs::path& data)> before;  // lays out data/
  bool permissionsApply;                             // run the start with permission bits in force
  Listing after;                                     // data/ afterwards, byte for byte
  std::function<void()> inMemory;                   // what the run goes on with
};

// Lets gtest print a case by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.name; }

// The default record with its first bytes replaced: Settings20({0, 1, 1}) is windowed with sound
// and music on and every other byte as in kDefaultSettings.
Bytes Settings20(std::initializer_list<std::uint8_t> head) {
  Bytes b = kDefaultSettings;
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

// Unlike the fixture's Write, Put creates no folders, and being a free function it can be called
// from the case lambdas.
void Put(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// symlink_status looks at the entry itself, and a named pipe is never opened, since opening a pipe
// for reading with no writer blocks.
Listing DataListing(const fs::path& data) {
  Listing out;
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name == "preferences.ini") continue;  // read beside them, with tests of its own
    const auto type = fs::symlink_status(entry.path()).type();
    if (type == fs::file_type::fifo) {
      out[name] = kFifo;
    } else if (type == fs::file_type::directory) {
      out[name] = kFolder;
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      out[name] = Bytes(std::istreambuf_iterator<char>(in), {});
    }
  }
  return out;
}

// Two distinct damaged contents, so the listing shows which file ended up under which name.
const Bytes kDamagedA = {1, 2, 3};
const Bytes kDamagedB(21, 0x55);
// A valid settings record with every value out of range: flags 2, 7 and 255,
// a country length of 200 and the boss key 300.
const Bytes kOutOfRange = {2, 7, 255, 200, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 0x2C, 0x01, 1, 0, 0, 9};
// Full screen, sound on, no music, and the boss key 0.
Bytes KeyZeroSettings() {
  // Byte 14 holds the key's low byte; the high byte is already 0.
  Bytes b = Settings20({0, 1, 0});
  b[14] = 0;
  return b;
}
Bytes LongNameRecords() {
  Bytes b = DefaultRecordsBytes();
  // Byte 64 is the name length of entry index 4; 11 is one more than a name can hold.
  b[16 * 4] = 11;
  return b;
}

// The whole encoded record is compared, so any field left over from before the load shows up.
void ExpectDefaultsInMemory() {
  EXPECT_EQ(EncodeSettings(Settings), (std::array<std::uint8_t, 20>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x58,
                                                                     0, 0, 0, 0, 0}));
  EXPECT_EQ(Records.entries[0].score, 1000);
}

const StartCase kStartCases[] = {
    {"a second damaged settings file keeps the first one kept aside",
     [](const fs::path& d) {
       // settings.dat.bad is already taken, so the new damaged file must get .bad.1 while the
       // older one is kept.
       Put(d / "settings.dat.bad", kDamagedA);
       Put(d / "settings.dat", kDamagedB);
     },
     false,
     {{"settings.dat", kDefaultSettings},
      {"settings.dat.bad", kDamagedA},
      {"settings.dat.bad.1", kDamagedB},
      {"records.dat", DefaultRecordsBytes()}},
     ExpectDefaultsInMemory},
    {"a third damaged table takes the next free name",
     [](const fs::path& d) {
       Put(d / "settings.dat", kDefaultSettings);
       Put(d / "records.dat.bad", kDamagedA);
       Put(d / "records.dat.bad.1", kDamagedB);
       // An empty table is damaged; with .bad and .bad.1 taken, it goes to .bad.2.
       Put(d / "records.dat", {});
     },
     false,
     {{"settings.dat", kDefaultSettings},
      {"records.dat", DefaultRecordsBytes()},
      {"records.dat.bad", kDamagedA},
      {"records.dat.bad.1", kDamagedB},
      {"records.dat.bad.2", {}}},
     ExpectDefaultsInMemory},
    {"a damaged file that cannot be moved aside is left as it is",
     [](const fs::path& d) {
       Put(d / "settings.dat", kDamagedA);
       Put(d / "records.dat", DefaultRecordsBytes());
       // With data/ read-only the rename fails; the start still runs on defaults in memory and
       // leaves the damaged file and the folder untouched.
       fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
     },
     true,
     {{"settings.dat", kDamagedA}, {"records.dat", DefaultRecordsBytes()}},
     ExpectDefaultsInMemory},
    {"a named pipe in place of the settings is kept aside, never waited on",
     [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "settings.dat").c_str(), 0644), 0); },
     false,
     {{"settings.dat", kDefaultSettings}, {"settings.dat.bad", kFifo}, {"records.dat", DefaultRecordsBytes()}},
     ExpectDefaultsInMemory},
    {"a folder in place of the table is kept aside",
     [](const fs::path& d) {
       Put(d / "settings.dat", kDefaultSettings);
       fs::create_directory(d / "records.dat");
     },
     false,
     {{"settings.dat", kDefaultSettings}, {"records.dat", DefaultRecordsBytes()}, {"records.dat.bad", kFolder}},
     ExpectDefaultsInMemory},
    {"settings of 19 bytes are damaged",
     [](const fs::path& d) { Put(d / "settings.dat", Bytes(kDefaultSettings.begin(), kDefaultSettings.end() - 1)); },
     false,
     {{"settings.dat", kDefaultSettings},
      {"settings.dat.bad", Bytes(kDefaultSettings.begin(), kDefaultSettings.end() - 1)},
      {"records.dat", DefaultRecordsBytes()}},
     ExpectDefaultsInMemory},
    {"settings of 21 bytes are damaged",
     [](const fs::path& d) {
       Bytes longer = Settings20({0});
       longer.push_back(0);
       Put(d / "settings.dat", longer);
     },
     false,
     {{"settings.dat", kDefaultSettings},
      {"settings.dat.bad", [] {
         Bytes longer = Settings20({0});
         longer.push_back(0);
         return longer;
       }()},
      {"records.dat", DefaultRecordsBytes()}},
     ExpectDefaultsInMemory},
    {"a table of 161 bytes is damaged",
     [](const fs::path& d) {
       Bytes longer = DefaultRecordsBytes();
       longer.push_back(1);
       Put(d / "records.dat", longer);
     },
     false,
     {{"settings.dat", kDefaultSettings},
      {"records.dat", DefaultRecordsBytes()},
      {"records.dat.bad", [] {
         Bytes longer = DefaultRecordsBytes();
         longer.push_back(1);
         return longer;
       }()}},
     ExpectDefaultsInMemory},
    {"values out of range read soundly and the file stays as it is",
     [](const fs::path& d) {
       // Values out of range are read as their defaults in memory, but the file is not rewritten,
       // so the player's bytes stay.
       Put(d / "settings.dat", kOutOfRange);
       Put(d / "records.dat", LongNameRecords());
     },
     false,
     {{"settings.dat", kOutOfRange}, {"records.dat", LongNameRecords()}},
     [] {
       EXPECT_EQ(Settings.windowMode, 1);
       EXPECT_EQ(Settings.sound, 1);
       EXPECT_EQ(Settings.music, 1);
       EXPECT_EQ(Settings.country.length, 10);
       EXPECT_EQ(Settings.country.str(), "ABCDEFGHIJ");
       EXPECT_EQ(Settings.bossKey, 88);
       EXPECT_EQ(Settings.bossShift, 1);
       EXPECT_EQ(Settings.reserved, 9);
       EXPECT_EQ(Records.entries[4].name.str().size(), 10u);
     }},
    {"a boss key of 0 reads as the default key and the flags in range stay",
     [](const fs::path& d) {
       Put(d / "settings.dat", KeyZeroSettings());
       Put(d / "records.dat", DefaultRecordsBytes());
     },
     false,
     {{"settings.dat", KeyZeroSettings()}, {"records.dat", DefaultRecordsBytes()}},
     [] {
       EXPECT_EQ(Settings.windowMode, 0);
       EXPECT_EQ(Settings.sound, 1);
       EXPECT_EQ(Settings.music, 0);
       EXPECT_EQ(Settings.bossKey, 88);
     }},
    {"a file that may not be read is left as it is and never saved over",
     [](const fs::path& d) {
       Put(d / "settings.dat", Settings20({0, 0, 0}));
       // No permission bits, and the case runs with permissions applied, so even root cannot read
       // the file.
       fs::permissions(d / "settings.dat", fs::perms::none);
       Put(d / "records.dat", DefaultRecordsBytes());
     },
     true,
     {{"settings.dat", Settings20({0, 0, 0})}, {"records.dat", DefaultRecordsBytes()}},
     [] {
       ExpectDefaultsInMemory();
       // The unread file must not be overwritten by a later save, which fails and is reported as a
       // settings save failure.
       EXPECT_FALSE(WriteSettings(Settings)) << "the unread file is not replaced later in the run";
       EXPECT_EQ(TakeSaveFailures(), kSettingsSaveFailed);
     }},
};

// Reuses the SettingsFilesTest folder, setup and cleanup, with one StartCase per test.
class PlayerFilesStartTest : public SettingsFilesTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(PlayerFilesStartTest, LeavesTheFilesAsListed) {
  const StartCase& c = GetParam();
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  c.before(data);
  // Memory starts away from the defaults so each case proves what the start loaded.
  Settings = DefaultSettings();
  Settings.music = 0;
  Records = TRecords{};
  {
    // Held in an optional so capabilities are dropped only for cases that ask; the inner block
    // restores them before the folder is fixed up and listed.
    std::optional<PermissionsApply> permissions;
    if (c.permissionsApply) {
      permissions.emplace();
      // GTEST_SKIP returns from the test body, so nothing below runs.
      if (!permissions->active()) GTEST_SKIP() << "permission bits cannot be made to apply";
    }
    LoadStartupFiles();
    c.inMemory();
  }
  TearDownPermissions();
  // Read and write bits are added back for the case that stripped them, so the listing can read
  // the file.
  fs::permissions(data / "settings.dat", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(DataListing(data), c.after);
}

// Test names may hold only letters, digits and underscores, so every other character of the case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerFilesStartTest, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// Both .tmp files must be gone while the real files stay as they were.
TEST_F(SettingsFilesTest, StartRemovesATempFileLeftByAKilledSave) {
  const Bytes settings = Settings20({0, 1, 1});
  Write(File("settings.dat"), settings);
  Write(File("settings.dat.tmp"), Bytes(7, 1));
  Write(File("records.dat"), DefaultRecordsBytes());
  Write(File("records.dat.tmp"), Bytes(160, 2));
  LoadStartupFiles();
  EXPECT_EQ(DataListing(dir_ / "data"), (Listing{{"settings.dat", settings}, {"records.dat", DefaultRecordsBytes()}}));
  // Window mode 0 shows the settings came from settings.dat, not from the leftover .tmp.
  EXPECT_EQ(Settings.windowMode, 0);
}

TEST_F(SettingsFilesTest, ASaveThatFailsIsReportedAndLeavesTheOldFile) {
  LoadStartupFiles();
  // A clean start reports no failures, so the flag checked below comes from this save alone.
  ASSERT_EQ(TakeSaveFailures(), 0);
  TSettings changed = Settings;
  changed.music = 0;
  {
    PermissionsApply permissions;
    if (!permissions.active()) GTEST_SKIP() << "permission bits cannot be made to apply";
    // The folder is made read-only while capabilities are dropped, so the save cannot write there
    // even as root.
    fs::permissions(dir_ / "data", fs::perms::owner_read | fs::perms::owner_exec);
    // The failure must also be printed to standard error.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(WriteSettings(changed)) << "a read-only folder";
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not saved"), std::string::npos) << err;
    EXPECT_EQ(TakeSaveFailures(), kSettingsSaveFailed);
    EXPECT_EQ(TakeSaveFailures(), 0) << "told once";
  }
  TearDownPermissions();
  // The failed save left the old file and created nothing else in data/.
  EXPECT_EQ(DataListing(dir_ / "data"),
            (Listing{{"settings.dat", kDefaultSettings}, {"records.dat", DefaultRecordsBytes()}}));
  // Once the folder is writable again the next save goes through.
  EXPECT_TRUE(WriteSettings(changed));
  // Defaults with music (byte 2) off, the one change made above.
  EXPECT_EQ(Read(File("settings.dat")), Settings20({1, 1, 0}));
}

}  // namespace
}  // namespace datatest
