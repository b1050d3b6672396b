// The operating-system seam, through platform.h only: the same cases run
// against the POSIX implementation here and the Windows one under Wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platformtest {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder, named after the test, under the system temporary directory.
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("grimvale-platform-") + info->name());
    // Clears anything left in the folder by an earlier run of the same test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing in TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A path in the test's folder, as the UTF-8 text the game passes around.
  std::string Path(const std::string& name) const { return Utf8FromPath(dir_ / PathFromUtf8(name)); }
  // Put and Get go through PathFromUtf8 in binary mode, so the bytes are not translated on either
  // system.
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(PathFromUtf8(path), std::ios::binary) << text;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Only views the string's storage; the span is valid only while the string lives.
  static std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }

  fs::path dir_;
};

TEST_F(PlatformFiles, ReadsRegularFilesOnlyAndWithinTheLimit) {
  Put(Path("five.dat"), "12345");
  fs::create_directories(PathFromUtf8(Path("folder")));
  struct Case {
    const char* name;
    std::size_t limit;
    FileReadStatus status;
    std::string bytes;
  };
  // A limit equal to the file size reads it, and one byte less gives TooLarge. A missing parent
  // folder is also Missing, a folder is NotRegular, and no bytes come back on any failure.
  const Case cases[] = {
      {.name = "five.dat", .limit = 5, .status = FileReadStatus::Ok, .bytes = "12345"},
      {.name = "five.dat", .limit = 4, .status = FileReadStatus::TooLarge, .bytes = ""},
      {.name = "missing.dat", .limit = 5, .status = FileReadStatus::Missing, .bytes = ""},
      {.name = "nofolder/x.dat", .limit = 5, .status = FileReadStatus::Missing, .bytes = ""},
      {.name = "folder", .limit = 5, .status = FileReadStatus::NotRegular, .bytes = ""},
  };
  for (const Case& c : cases) {
    const FileReadResult read = PlatformReadRegularFile(Path(c.name), c.limit);
    EXPECT_EQ(read.status, c.status) << c.name << " limit " << c.limit;
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), c.bytes) << c.name;
  }
}

TEST_F(PlatformFiles, WritesOnlyANewFileAndReplacesInOneStep) {
  const std::string target = Path("settings.dat");
  const std::string temp = Path("settings.dat.tmp");
  Put(target, "old");
  std::string error;
  ASSERT_TRUE(PlatformWriteNewFile(temp, Bytes("new"), target, error)) << error;
  // A name that is taken is never written through.
  EXPECT_FALSE(PlatformWriteNewFile(temp, Bytes("other"), target, error));
  EXPECT_EQ(Get(temp), "new");
  // The replace moves temp onto target, so temp no longer exists afterwards.
  ASSERT_TRUE(PlatformReplaceFile(temp, target, error)) << error;
  EXPECT_EQ(Get(target), "new");
  EXPECT_FALSE(fs::exists(PathFromUtf8(temp)));
  // A replace that fails leaves the old file as it was.
  EXPECT_FALSE(PlatformReplaceFile(Path("gone.tmp"), target, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Get(target), "new");
}

TEST_F(PlatformFiles, MovesAsideOnlyToAFreeName) {
  const std::string damaged = Path("records.dat");
  const std::string aside = Path("records.dat.bad");
  Put(damaged, "damaged");
  Put(aside, "earlier");
  std::string error;
  // Each MoveResult is covered: NameTaken when the destination exists, with neither file touched;
  // Moved to a free name; and Failed for a missing source.
  EXPECT_EQ(PlatformMoveNoReplace(damaged, aside, error), MoveResult::NameTaken);
  EXPECT_EQ(Get(aside), "earlier");
  EXPECT_EQ(Get(damaged), "damaged");
  EXPECT_EQ(PlatformMoveNoReplace(damaged, Path("records.dat.bad.1"), error), MoveResult::Moved) << error;
  EXPECT_EQ(Get(Path("records.dat.bad.1")), "damaged");
  EXPECT_EQ(PlatformMoveNoReplace(Path("missing"), Path("elsewhere"), error), MoveResult::Failed);
}

TEST_F(PlatformFiles, RemovesFilesButNeverFolders) {
  Put(Path("left.tmp"), "x");
  fs::create_directories(PathFromUtf8(Path("keep.tmp")));
  // True only when a file is removed; a folder and a missing path both give false.
  EXPECT_TRUE(PlatformRemoveFileOrLink(Path("left.tmp")));
  EXPECT_FALSE(fs::exists(PathFromUtf8(Path("left.tmp"))));
  EXPECT_FALSE(PlatformRemoveFileOrLink(Path("keep.tmp")));
  EXPECT_TRUE(fs::is_directory(PathFromUtf8(Path("keep.tmp"))));
  EXPECT_FALSE(PlatformRemoveFileOrLink(Path("never.tmp")));
}

// A player whose name is Cyrillic: every name keeps its letters through the
// file calls and back.
TEST_F(PlatformFiles, NonAsciiNamesKeepTheirLetters) {
  const std::string name = "Жук.dat";
  std::string error;
  // The name is written through the platform call and then compared with the directory listing as
  // UTF-8, so its letters must survive both directions; the listing must also hold that single
  // entry.
  ASSERT_TRUE(PlatformWriteNewFile(Path(name), Bytes("жук"), "", error)) << error;
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(dir_)) listed.push_back(Utf8FromPath(entry.path().filename()));
  EXPECT_EQ(listed, std::vector<std::string>{name});
  const FileReadResult read = PlatformReadRegularFile(Path(name), 100);
  ASSERT_EQ(read.status, FileReadStatus::Ok);
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "жук");
}

TEST(PlatformEnvironment, ValuesRoundTripAndUnsetIsNothing) {
  // Values with Cyrillic letters, backslashes, spaces and quotes must read back unchanged; each
  // value set replaces the one before it.
  for (const std::string value : {"en", "C:\\Users\\Жук\\AppData", "a b \"c\""}) {
    ASSERT_TRUE(PlatformSetEnv("GRIMVALE_PLATFORM_TEST", value));
    EXPECT_EQ(PlatformEnv("GRIMVALE_PLATFORM_TEST"), value);
  }
  // An unset variable is an empty optional from PlatformEnv and an empty string from
  // PlatformEnvText.
  EXPECT_FALSE(PlatformEnv("GRIMVALE_PLATFORM_TEST_NEVER_SET").has_value());
  EXPECT_EQ(PlatformEnvText("GRIMVALE_PLATFORM_TEST_NEVER_SET"), "");
}

TEST(PlatformProgram, KnowsItsOwnPathAndArguments) {
  const std::string exe = PlatformExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(fs::is_regular_file(PathFromUtf8(exe))) << exe;
  const std::vector<std::string> args = PlatformOwnArguments();
  ASSERT_FALSE(args.empty());
  // The first argument must carry the test binary's name.
  EXPECT_NE(args[0].find("grimvale_tests"), std::string::npos) << args[0];
}

TEST(PlatformText, AsciiCaseFoldingOnly) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("Software", "sOFTWARE"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("soft", "software"));
  // The second argument is searched for inside the first; when it is the longer one, as in the
  // next line, the answer is false.
  EXPECT_TRUE(ContainsIgnoringAsciiCase("Mesa llvmpipe (LLVM 15)", "LLVMPIPE"));
  EXPECT_FALSE(ContainsIgnoringAsciiCase("llvm", "llvmpipe"));
  // Only ASCII letters fold: the same in every locale and on every system.
  EXPECT_FALSE(EqualsIgnoringAsciiCase("Ж", "ж"));
}

}  // namespace
}  // namespace platformtest
