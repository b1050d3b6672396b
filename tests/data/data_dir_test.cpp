// The player's data folder: which folder is chosen, where each player file
// goes, and the one-time copy of saves an older build left in the game folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/data_dir.h"
#include "data/settings.h"
#include "engine/host.h"
#include "platform/platform.h"

namespace datadirtest {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct ChoiceCase {
  const char* name;
  const char* option;
  const char* xdgDataHome;  // nullptr: unset
  const char* home;         // nullptr: unset
  std::string expected;     // "" : none usable; a leading "./" stands for the current folder
};
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class ChooseDataDirTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseDataDirTest, PicksTheFolderByPrecedence) {
  const ChoiceCase& c = GetParam();
  std::string expected = c.expected;
  if (expected.rfind("./", 0) == 0) expected = (fs::current_path() / expected.substr(2)).string();
  EXPECT_EQ(ChooseDataDir(c.option, c.xdgDataHome, c.home), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ChooseDataDirTest,
    ::testing::Values(
        ChoiceCase{"OptionBeatsTheEnvironment", "/srv/saves", "/x/data", "/home/p", "/srv/saves"},
        ChoiceCase{"OptionAlone", "/srv/saves/", nullptr, nullptr, "/srv/saves/"},
        ChoiceCase{"RelativeOptionFromTheCurrentFolder", "saves/../mine", nullptr, "/home/p", "./mine"},
        ChoiceCase{"XdgDataHome", "", "/x/data", "/home/p", "/x/data/grimvale"},
        ChoiceCase{"XdgDataHomeWithoutHome", "", "/x/data", nullptr, "/x/data/grimvale"},
        ChoiceCase{"EmptyXdgFallsBackToHome", "", "", "/home/p", "/home/p/.local/share/grimvale"},
        ChoiceCase{"RelativeXdgIsIgnored", "", "relative/data", "/home/p", "/home/p/.local/share/grimvale"},
        ChoiceCase{"HomeAlone", "", nullptr, "/home/p", "/home/p/.local/share/grimvale"},
        ChoiceCase{"RelativeHomeIsUnusable", "", nullptr, "home/p", ""},
        ChoiceCase{"NothingUsable", "", nullptr, nullptr, ""}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

// Windows keeps a player's data in the roaming application data folder, in
// a folder of the game's own name; --data-dir still comes first.
TEST(ChooseDataDirOnWindows, RoamingAppDataComesAfterTheOption) {
  const std::string appData = "/users/Жук/AppData/Roaming";
  EXPECT_EQ(ChooseDataDir("", "/x/data", "/home/p", appData.c_str()),
            Utf8FromPath(PathFromUtf8(appData) / "Grimvale"));
  EXPECT_EQ(ChooseDataDir("/srv/saves", nullptr, nullptr, appData.c_str()), Utf8FromPath(PathFromUtf8("/srv/saves")));
  EXPECT_EQ(ChooseDataDir("", nullptr, "/home/p", ""), "/home/p/.local/share/grimvale");
}

// A game folder (as an older build left it) and a data folder, both under one
// temporary folder; the data folder does not exist yet.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("grimvale-datadir-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "game" / "data");
    HostOptions options;
    options.headless = true;
    options.gameDir = (root_ / "game").string();
    HostInit(options);
    SetDataDir((root_ / "saves").string());
  }
  void TearDown() override {
    SetDataDir("");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path Game(const char* name) const { return root_ / "game" / "data" / name; }
  fs::path Saves(const char* name) const { return root_ / "saves" / name; }
  static Bytes Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(const fs::path& p, const Bytes& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes SettingsBytes(std::uint8_t music) {
    TSettings s;
    s.music = music;
    s.country.assign("RU");
    const auto b = EncodeSettings(s);
    return Bytes(b.begin(), b.end());
  }
  static Bytes RecordsBytes(std::int32_t best) {
    TRecords r = DefaultRecords();
    r.entries[0].score = best;
    const auto b = EncodeRecords(r);
    return Bytes(b.begin(), b.end());
  }

  fs::path root_;
};

TEST_F(DataDirTest, PlayerFilesMapIntoTheDataFolderByName) {
  const std::string saves = (root_ / "saves").string();
  EXPECT_EQ(PlayerFilePath("data\\settings.dat"), saves + "/settings.dat");
  EXPECT_EQ(PlayerFilePath("data\\records.dat"), saves + "/records.dat");
  EXPECT_EQ(PlayerFilePath("data\\boss.dat"), saves + "/boss.dat");
  EXPECT_EQ(PlayerFilePath("data\\FPT.dat"), saves + "/FPT.dat") << "the name's case is kept";
  EXPECT_EQ(PlayerFilePath("data\\online.ini"), saves + "/online.ini");
  // Without a data folder (the runner, the tests) they stay in the game folder.
  SetDataDir("");
  EXPECT_EQ(PlayerFilePath("data\\records.dat"), Game("records.dat").string());
}

TEST_F(DataDirTest, FirstStartCarriesOldSavesOverOnceAndKeepsTheOriginals) {
  Write(Game("settings.dat"), SettingsBytes(0));
  Write(Game("records.dat"), RecordsBytes(4321));
  Write(Game("boss.dat"), {1, 2, 1, 0, 0, 0});
  ASSERT_TRUE(PrepareDataDir());
  EXPECT_EQ(Read(Saves("settings.dat")), SettingsBytes(0));
  EXPECT_EQ(Read(Saves("records.dat")), RecordsBytes(4321));
  EXPECT_FALSE(fs::exists(Saves("boss.dat"))) << "a stale restart record is not carried over";
  EXPECT_EQ(Read(Game("records.dat")), RecordsBytes(4321)) << "the original stays";
  for (const auto& entry : fs::directory_iterator(root_ / "saves")) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }

  // The game reads and writes the copies from now on.
  LoadStartupFiles();
  EXPECT_EQ(Settings.music, 0);
  EXPECT_EQ(Records.entries[0].score, 4321);
  Records.entries[0].score = 9999;
  WriteRecords(Records);
  EXPECT_EQ(Read(Saves("records.dat")), RecordsBytes(9999));
  EXPECT_EQ(Read(Game("records.dat")), RecordsBytes(4321));

  // Later starts never copy again, whatever the game folder holds.
  Write(Game("records.dat"), RecordsBytes(1));
  ASSERT_TRUE(PrepareDataDir());
  EXPECT_EQ(Read(Saves("records.dat")), RecordsBytes(9999));
}

TEST_F(DataDirTest, AnExistingDataFolderIsNeverOverwritten) {
  Write(Game("settings.dat"), SettingsBytes(0));
  Write(Game("records.dat"), RecordsBytes(4321));
  // The player already has a folder with only the records in it.
  Write(Saves("records.dat"), RecordsBytes(777));
  ASSERT_TRUE(PrepareDataDir());
  EXPECT_EQ(Read(Saves("records.dat")), RecordsBytes(777));
  EXPECT_FALSE(fs::exists(Saves("settings.dat"))) << "an existing folder is the player's own";
}

TEST_F(DataDirTest, FirstStartWithoutOldSavesWritesTheDefaultsIntoTheDataFolderOnly) {
  ASSERT_TRUE(PrepareDataDir());
  EXPECT_TRUE(fs::is_directory(root_ / "saves"));
  LoadStartupFiles();
  EXPECT_EQ(fs::file_size(Saves("settings.dat")), 20u);
  EXPECT_EQ(fs::file_size(Saves("records.dat")), 160u);
  EXPECT_TRUE(fs::is_empty(root_ / "game" / "data")) << "the game folder holds only what the generator made";
}

TEST_F(DataDirTest, AFolderThatCannotBeMadeIsReported) {
  Write(root_ / "file", {1});
  SetDataDir((root_ / "file" / "saves").string());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PrepareDataDir());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace datadirtest
