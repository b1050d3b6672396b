// `cmake --install` into a temporary prefix: the programs, exactly the
// generated assets under share/grimvale/, the launcher, its icons and the
// software-centre entry; and the installed runner finds its assets there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace installtest {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so a failure
// message simply shows nothing.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only the exit status of the shell's `command -v` matters, since its output is discarded; a
// validator that is not installed makes its check skip silently instead of fail.
bool OnPath(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

class InstallTest : public ::testing::Test {
 protected:
  // One install for the whole suite: it copies a few hundred files.
  static void SetUpTestSuite() {
    // The process id keeps parallel runs in separate folders, and remove_all clears whatever an
    // earlier run with the same id left behind.
    root_ = new fs::path(fs::temp_directory_path() / ("grimvale-install-" + std::to_string(::getpid())));
    fs::remove_all(*root_);
    fs::create_directories(*root_);
    // The install reads the build tree, which is the parent of the folder the programs were built
    // into.
    const fs::path buildDir = fs::path(GRIMVALE_GAME_DIR).parent_path();
    // Every test asserts status_ before anything else, so a failed install fails each test instead
    // of letting it probe a half-filled prefix.
    status_ = Run("\"" + std::string(GRIMVALE_CMAKE_COMMAND) + "\" --install \"" + buildDir.string() + "\" --prefix \"" +
                  Prefix().string() + "\"");
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*root_, ec);
    delete root_;
    root_ = nullptr;
  }

  static fs::path Prefix() { return *root_ / "prefix"; }
  static fs::path Log() { return *root_ / "log.txt"; }
  // Each call overwrites the log with the command's stdout and stderr. The shell's raw wait status
  // becomes its exit code, or -1 when the command did not exit normally (for example, it was
  // killed by a signal).
  static int Run(const std::string& command) {
    const int raw = std::system((command + " >\"" + Log().string() + "\" 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  static fs::path* root_;
  static int status_;
};

// status_ starts at -1 so that no test passes unless SetUpTestSuite actually ran the install.
fs::path* InstallTest::root_ = nullptr;
int InstallTest::status_ = -1;

TEST_F(InstallTest, PutsTheProgramsAssetsAndLauncherInPlace) {
  ASSERT_EQ(status_, 0) << Slurp(Log());
  // The font path holds a space, which checks that the install keeps such names intact.
  for (const char* file : {"bin/grimvale", "bin/grimvale-headless", "share/grimvale/data/sprite.x",
                           "share/grimvale/data/_font/Lezvie KK.wid", "share/grimvale/sound/1.xm",
                           "share/applications/grimvale.desktop",
                           "share/metainfo/org.grimvale.Grimvale.metainfo.xml"}) {
    EXPECT_TRUE(fs::is_regular_file(Prefix() / file)) << file;
  }
  for (int size : {32, 48, 64, 128, 256}) {
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon = Prefix() / "share/icons/hicolor" / name / "apps/grimvale.png";
    ASSERT_TRUE(fs::is_regular_file(icon)) << icon;
    // The PNG header's width and height, big-endian at bytes 16 and 20.
    const std::string png = Slurp(icon);
    // At least 24 bytes are needed so that both four-byte fields, ending at byte 23, can be read.
    ASSERT_GT(png.size(), 24u);
    // Reads four bytes as one big-endian number. For example, bytes 00 00 01 00 give 256.
    const auto be = [&](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be(16), size) << icon;
    EXPECT_EQ(be(20), size) << icon;
  }
  // Only what the generator made: no saves, screenshots or temporary files a
  // run in the build folder may have left there.
  for (const auto& entry : fs::recursive_directory_iterator(Prefix() / "share/grimvale")) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name, "settings.dat");
    EXPECT_NE(name, "records.dat");
    EXPECT_NE(name, "boss.dat");
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
  // A copy of a program under share/grimvale would mean the asset install also picked up the
  // build's executables.
  EXPECT_FALSE(fs::exists(Prefix() / "share/grimvale/grimvale")) << "programs go to bin/ only";
}

TEST_F(InstallTest, LauncherAndMetadataPassTheirValidators) {
  ASSERT_EQ(status_, 0);
  if (OnPath("desktop-file-validate")) {
    EXPECT_EQ(Run("desktop-file-validate \"" + (Prefix() / "share/applications/grimvale.desktop").string() + "\""), 0)
        << Slurp(Log());
  }
  if (OnPath("appstreamcli")) {
    EXPECT_EQ(Run("appstreamcli validate --no-net \"" +
                  (Prefix() / "share/metainfo/org.grimvale.Grimvale.metainfo.xml").string() + "\""),
              0)
        << Slurp(Log());
  }
  const std::string desktop = Slurp(Prefix() / "share/applications/grimvale.desktop");
  // The newlines on both sides require the whole line to match, so "Exec=grimvale %u" or a longer
  // program name would fail.
  EXPECT_NE(desktop.find("\nExec=grimvale\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=grimvale\n"), std::string::npos) << desktop;
}

TEST_F(InstallTest, InstalledRunnerFindsItsAssetsWithoutBeingTold) {
  ASSERT_EQ(status_, 0);
  // Started from elsewhere, with no --game-dir: the assets come from
  // share/grimvale. A missing picture would show as a warning.
  const fs::path dump = *root_ / "menu.json";
  // Starting from / keeps relative paths from reaching the build folder, so the assets can only
  // come from the prefix.
  ASSERT_EQ(Run("cd / && \"" + (Prefix() / "bin/grimvale-headless").string() + "\" --frames 20 --dump 20:\"" +
                dump.string() + "\""),
            0)
      << Slurp(Log());
  const std::string log = Slurp(Log());
  // These words in the runner's output are taken as the sign of an asset it could not load.
  EXPECT_EQ(log.find("missing"), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot"), std::string::npos) << log;
  // 3 is the main menu's state, the same value the runner tests read after start-up.
  EXPECT_NE(Slurp(dump).find("\"GameState\": 3,"), std::string::npos) << Slurp(dump);
}

TEST_F(InstallTest, InstalledGameAnswersHelpAndVersion) {
  ASSERT_EQ(status_, 0);
  const std::string game = "\"" + (Prefix() / "bin/grimvale").string() + "\"";
  ASSERT_EQ(Run(game + " --version"), 0) << Slurp(Log());
  // rfind with position 0 is a starts-with test: the version output must begin with the program
  // name.
  EXPECT_EQ(Slurp(Log()).rfind("grimvale ", 0), 0u) << Slurp(Log());
  // Setting XDG_DATA_HOME makes the save folder predictable, so the help text can be checked for
  // it.
  ASSERT_EQ(Run("XDG_DATA_HOME=/tmp/xdg-example " + game + " --help"), 0) << Slurp(Log());
  const std::string help = Slurp(Log());
  EXPECT_NE(help.find("--data-dir DIR"), std::string::npos) << help;
  EXPECT_NE(help.find("/tmp/xdg-example/grimvale"), std::string::npos) << "names the folder the saves go to";
  EXPECT_NE(help.find("Russian"), std::string::npos);
  // Both an unknown option and --data-dir given without its folder must end with exit code 2.
  EXPECT_EQ(Run(game + " --no-such-option"), 2);
  EXPECT_EQ(Run(game + " --data-dir"), 2);
}

}  // namespace
}  // namespace installtest
