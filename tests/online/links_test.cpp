// The link opener: web shortcut files are read for their URL, other files are
// handed over as they are, a missing file opens nothing.
#include "online/links.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tests/engine/engine_fixture.h"
#include "platform/platform.h"

namespace enginetest {
namespace {

TEST(ShortcutUrlTest, ReadsTheUrlLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* url;
  };
  const Case cases[] = {
      {"windows_shortcut", "[InternetShortcut]\r\nURL=http://127.0.0.1:8080/a?b&c\r\n", "http://127.0.0.1:8080/a?b&c"},
      {"key_in_any_case", "[InternetShortcut]\nurl= http://x/ \n", "http://x/"},
      {"first_of_two", "URL=http://first/\nURL=http://second/\n", "http://first/"},
      {"no_url_line", "[InternetShortcut]\nIconIndex=0\n", ""},
      {"empty_file", "", ""},
      {"no_final_newline", "URL=http://end/", "http://end/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShortcutUrl(c.text), c.url);
  }
}

class LinksTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const char* saved = std::getenv("PATH");
    savedPath_ = saved ? saved : "";
    // No opener on the path: only what was asked for is looked at.
    PlatformSetEnv("PATH", Utf8FromPath(Path("nobin")));
    EngineTakeShellOpens();
  }
  void TearDown() override {
    PlatformSetEnv("PATH", savedPath_);
    EngineTest::TearDown();
  }
  std::string savedPath_;
};

TEST_F(LinksTest, ShortcutOpensItsUrlAndOtherFilesOpenAsThemselves) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows opens links through the shell whatever PATH holds";
#endif
  WriteText(Path("moregames.url"), "[InternetShortcut]\nURL=http://127.0.0.1:8080/more\n");
  WriteText(Path("wdata/readme.txt"), "hello");
  EXPECT_FALSE(OpenLink("moregames.url"));  // no opener here: reported, not started
  EXPECT_FALSE(OpenLink("wdata\\readme.txt"));
  const std::vector<std::string> opened = EngineTakeShellOpens();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "http://127.0.0.1:8080/more");
  EXPECT_EQ(std::filesystem::path(opened[1]), Path("wdata/readme.txt"));
}

TEST_F(LinksTest, MissingFileOrShortcutWithoutUrlOpensNothing) {
  WriteText(Path("empty.url"), "[InternetShortcut]\n");
  EXPECT_FALSE(OpenLink("missing.url"));
  EXPECT_FALSE(OpenLink("empty.url"));
  EXPECT_TRUE(EngineTakeShellOpens().empty());
}

}  // namespace
}  // namespace enginetest
