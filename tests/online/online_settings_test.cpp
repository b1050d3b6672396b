// The score server's address setting, data\online.ini: written with the
// default on the first start, read at every start, a bad line falls back to
// the default; the web shortcuts follow the address.
#include "online/online_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "online/links.h"
#include "online/score_scheme.h"
#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

// Reads the file in binary mode, so CR LF pairs and every other byte come back exactly as written
// and can be compared with the text that was put in.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServerAddressTest, ParsesOnlyPlainHttpAddresses) {
  struct Case {
    const char* name;
    const char* value;
    const char* address;
  };
  const Case cases[] = {
      {"default", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"host_name_no_port", "http://scores.example.org", "http://scores.example.org"},
      {"https_trailing_slash", "https://scores.example.org:8443/", "https://scores.example.org:8443"},
      {"ipv6", "http://[::1]:8080", "http://[::1]:8080"},
      {"no_scheme", "127.0.0.1:8080", ""},
      {"other_scheme", "file:///etc/passwd", ""},
      {"path", "http://host/cgi", ""},
      {"query", "http://host?x=1", ""},
      {"user_part", "http://user@host", ""},
      {"port_0", "http://host:0", ""},
      {"port_too_big", "http://host:65536", ""},
      {"port_not_digits", "http://host:80a", ""},
      {"blank_inside", "http://ho st", ""},
      {"empty_host", "http://:8080", ""},
      {"option_like_host", "http://-x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseServerAddress(c.value), c.address);
  }
}

// LoadOnlineSettings sets the global ScoreServer, so TearDown puts the default back before the
// next test starts.
class OnlineSettingsTest : public EngineTest {
 protected:
  void TearDown() override {
    ScoreServer = score_scheme::kDefaultServer;
    EngineTest::TearDown();
  }
};

TEST_F(OnlineSettingsTest, FirstStartWritesTheDefaultThatTheNextStartReads) {
  // A non-default value is set first, so the check below proves that loading replaced it rather
  // than leaving it alone.
  ScoreServer = "http://elsewhere:1";
  LoadOnlineSettings();
  EXPECT_EQ(ScoreServer, "http://127.0.0.1:8080");
  const std::string text = ReadAll(Path("data/online.ini"));
  // The newlines on both sides make the match a whole line that is not the first one in the file.
  EXPECT_NE(text.find("\nserver=http://127.0.0.1:8080\n"), std::string::npos) << text;
  // The written file must be the only one left behind, with no ".tmp" companion beside it.
  EXPECT_FALSE(std::filesystem::exists(Path("data/online.ini.tmp")));
  LoadOnlineSettings();
  EXPECT_EQ(ScoreServer, "http://127.0.0.1:8080");
  // The table address is built from whatever ScoreServer holds after loading.
  EXPECT_EQ(ScoreTableUrl(), "http://127.0.0.1:8080/cgi/version.pl?prg=Grimvale&show&type=0");
}

TEST_F(OnlineSettingsTest, FileIsRead) {
  struct Case {
    const char* name;
    const char* text;
    const char* server;
  };
  const Case cases[] = {
      {"other_server", "server=http://scores.example.org:9000\n", "http://scores.example.org:9000"},
      {"comments_blanks_crlf", "# mine\r\n\r\n  server = http://10.0.0.2:80/ \r\n", "http://10.0.0.2:80"},
      {"bad_address", "server=ftp://scores.example.org\n", "http://127.0.0.1:8080"},
      {"no_server_line", "port=8080\n", "http://127.0.0.1:8080"},
      {"empty_file", "", "http://127.0.0.1:8080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(Path("data/online.ini"), c.text);
    // Each case starts from a stale value, so a case that leaves ScoreServer untouched cannot pass
    // by accident.
    ScoreServer = "http://stale:1";
    testing::internal::CaptureStderr();
    LoadOnlineSettings();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ScoreServer, c.server);
    // The cases that expect the default are the bad address, the missing server line and the empty
    // file. Each of these must print exactly one stderr line, and an accepted address must print
    // none.
    const bool fellBack = std::string(c.server) == score_scheme::kDefaultServer;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), fellBack ? 1 : 0) << errors;
    // Reading never rewrites the file, even when its contents are refused.
    EXPECT_EQ(ReadAll(Path("data/online.ini")), c.text) << "the player's file is left as it is";
  }
}

// Both the root shortcut and the older table-page shortcut are rewritten to the new server root
// with a trailing slash. A shortcut to some other site stays as it is.
TEST_F(OnlineSettingsTest, ShortcutsFollowTheServerAddress) {
  const std::string generated = "[InternetShortcut]\r\nURL=http://127.0.0.1:8080/\r\n";
  // An earlier version's shortcut, to the table page: the game's own too.
  const std::string earlier =
      "[InternetShortcut]\r\nURL=http://127.0.0.1:8080/cgi/version.pl?prg=Grimvale&show&type=0\r\n";
  WriteText(Path("moregames.url"), generated);
  WriteText(Path("play.url"), earlier);
  WriteText(Path("data/online.ini"), "server=http://scores.example.org:9000\n");
  LoadOnlineSettings();
  for (const char* name : {"moregames.url", "play.url"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ShortcutUrl(ReadAll(Path(name))), "http://scores.example.org:9000/");
  }
  // A shortcut to somewhere else is not the game's to change.
  WriteText(Path("moregames.url"), "[InternetShortcut]\r\nURL=https://example.org/games\r\n");
  LoadOnlineSettings();
  EXPECT_EQ(ShortcutUrl(ReadAll(Path("moregames.url"))), "https://example.org/games");
  // Back on the default, they follow again.
  WriteText(Path("data/online.ini"), "server=http://127.0.0.1:8080\n");
  LoadOnlineSettings();
  // Switching back writes the root form byte for byte, CR LF line ends included.
  EXPECT_EQ(ReadAll(Path("play.url")), generated);
}

}  // namespace
}  // namespace enginetest
