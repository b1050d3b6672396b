// The exit promotional screen: reading its layout, the countdown, the buttons'
// hover and clicks, and the end of the program from it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "online/links.h"
#include "promo/share.h"
#include "tests/app/shell_fixture.h"
#include "platform/platform.h"

namespace promotest {
namespace {

namespace fs = std::filesystem;

// A layout in the file's own order, with its parts replaceable one by one.
struct Layout {
  std::string count = "2";
  std::string backdrop = "wdata\\backdrop.png";
  // One link button: hover rect, normal rect, normal picture, hover picture, link.
  std::vector<std::vector<std::string>> links = {
      {"300 400 200 60", "300 400 200 60", "wdata\\more.png", "wdata\\more_hover.png", "wdata\\more.html"}};
  // Hover, normal, wait rects; normal, hover, wait pictures.
  std::vector<std::string> exit = {"300 480 200 60",     "300 480 200 60",        "300 480 200 60",
                                   "wdata\\exit.png",    "wdata\\exit_hover.png", "wdata\\exit_wait.png"};
  std::string at = "520 515";
  std::string start = "5";
  std::string colour = "255 210 120";
  std::string custom = "TRUE";
  std::string size = "16";

  std::string Text() const {
    std::string s = count + "\n" + backdrop + "\n";
    for (const auto& link : links) {
      for (const std::string& line : link) s += line + "\n";
    }
    for (const std::string& line : exit) s += line + "\n";
    s += at + "\n" + start + "\n" + colour + "\n" + custom + "\n";
    if (custom == "TRUE") s += size + "\n";
    return s;
  }
};

// A headless game on a folder of its own: the generated pictures, fonts,
// sounds and exit-screen files linked in, its own wdata\config.ini, and the
// main form's engine hooks running, as the real program has them.
class ExitScreenTest : public apptest::ShellTest {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("grimvale-promo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    const fs::path assets = GRIMVALE_GAME_DIR;
    for (const char* folder : {"data", "wdata"}) {
      fs::create_directories(dir_ / folder);
      for (const auto& entry : fs::directory_iterator(assets / folder)) {
        const std::string name = entry.path().filename().string();
        if (name == "settings.dat" || name == "records.dat" || name == "boss.dat" || name == "config.ini") continue;
        fs::create_symlink(entry.path(), dir_ / folder / name);
      }
    }
    fs::create_directory_symlink(assets / "sound", dir_ / "sound");
    fs::copy_file(assets / "play.url", dir_ / "play.url");

    // No opener on the path: what the game hands to it is recorded all the same.
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    PlatformSetEnv("PATH", Utf8FromPath(dir_ / "nobin"));

    ExitScreen.reset();
    *QueryDialog = TExitMenu{};
    StartHost(dir_.string());
    EngineTakeShellOpens();
  }

  void TearDown() override {
    ShellTest::TearDown();
    ExitScreen.reset();
    GameState = gsMainMenu;
    HostShutdown();
    PlatformSetEnv("PATH", savedPath_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void WriteConfig(const std::string& text) const { std::ofstream(dir_ / "wdata" / "config.ini", std::ios::binary) << text; }
  void WriteFile(const std::string& relative, const std::string& text) const {
    std::ofstream(dir_ / relative, std::ios::binary) << text;
  }
  std::string GamePath(const std::string& relative) const { return (dir_ / relative).string(); }

  // The yes of the quit question.
  static void Quit() {
    GameState = gsQuitConfirm;
    QueryDialog->Choice = 1;
    QueryDialog->Answer();
  }
  // Runs n frames; false as soon as the program has ended.
  static bool Frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (!HostRunFrame()) return false;
    }
    return true;
  }
  // Layout pixels to the engine's pointer (window pixels of an 800 x 600 view).
  static void PointAt(int x, int y) { EngineMouseMove(x, y); }
  static void ClickAt(int x, int y) {
    PointAt(x, y);
    EngineMouseClick(0);
  }
  static bool Visible(iHandle sprite) { return sprite != 0 && EngineSpriteInfo(sprite).visible; }

  // The countdown printed in the last frame: its text, or "" when none.
  static std::string CountdownText() {
    for (const PrintInfo& p : EngineFramePrints()) {
      if (p.font == ArialFont) return p.text;
    }
    return "";
  }

  fs::path dir_;
  std::string savedPath_;
};

// --- The layout -------------------------------------------------------------------------

TEST_F(ExitScreenTest, ReadsTheLayoutAndDisablesTheScreenOnEveryFault) {
  struct Case {
    const char* name;
    std::function<void(Layout&)> edit;
    bool enabled;
    int buttons;     // read into the list
    int numberSize;  // checked only when enabled
  };
  const Case cases[] = {
      {"complete_file", [](Layout&) {}, true, 2, 16},
      {"only_the_exit_button",
       [](Layout& l) {
         l.count = "1";
         l.links.clear();
       },
       true, 1, 16},
      {"no_buttons_at_all",
       [](Layout& l) {
         l.count = "0";
         l.links.clear();
         l.exit.clear();
       },
       true, 0, 16},
      {"two_spaces_in_a_rectangle", [](Layout& l) { l.links[0][1] = "300  400 200 60"; }, false, 0, 0},
      {"missing_picture", [](Layout& l) { l.exit[4] = "wdata\\nothing.png"; }, false, 0, 0},
      {"empty_link_line", [](Layout& l) { l.links[0][4] = ""; }, false, 0, 0},
      {"missing_backdrop", [](Layout& l) { l.backdrop = "wdata\\gone.png"; }, false, 0, 0},
      {"no_TRUE_takes_0.4_of_a_50_px_exit_button",
       [](Layout& l) {
         l.exit[1] = "300 480 200 50";
         l.custom = "FALSE";
       },
       true, 2, 20},
      {"TRUE_is_exact", [](Layout& l) { l.custom = "true"; }, true, 2, 24},
      {"text_after_the_numbers_is_ignored", [](Layout& l) { l.start = "5 seconds"; }, true, 2, 16},
      {"signed_numbers", [](Layout& l) { l.at = "+520 -15"; }, true, 2, 16},
      {"number_glued_to_text", [](Layout& l) { l.start = "5s"; }, false, 0, 0},
      {"number_past_32_bits", [](Layout& l) { l.size = "2147483648"; }, false, 0, 0},
      {"empty_number_line", [](Layout& l) { l.colour = ""; }, false, 0, 0},
      {"missing_number", [](Layout& l) { l.colour = "255 210"; }, false, 0, 0},
      {"leading_spaces", [](Layout& l) {
         l.count = "   2";
         l.exit[3] = "  wdata\\exit.png";
       }, true, 2, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout;
    c.edit(layout);
    WriteConfig(layout.Text());
    TShareScreen screen;
    screen.Load();
    EXPECT_EQ(screen.Enabled, c.enabled);
    if (!c.enabled) continue;
    EXPECT_EQ(static_cast<int>(screen.Buttons.size()), c.buttons);
    EXPECT_EQ(screen.NumberSize, c.numberSize);
  }
}

TEST_F(ExitScreenTest, EndsOfFileAndCarriageReturns) {
  const std::string full = Layout{}.Text();
  // Cut after each line but the last: every cut misses a line the layout needs.
  std::vector<std::size_t> ends;
  for (std::size_t at = full.find('\n'); at != std::string::npos; at = full.find('\n', at + 1)) ends.push_back(at + 1);
  ends.pop_back();
  for (std::size_t end : ends) {
    SCOPED_TRACE(full.substr(0, end));
    WriteConfig(full.substr(0, end));
    TShareScreen screen;
    screen.Load();
    EXPECT_FALSE(screen.Enabled);
  }
  // A file written on Windows reads the same; the last line needs no line end.
  std::string crlf;
  for (char ch : full) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  for (const std::string& text : {crlf, full.substr(0, full.size() - 1)}) {
    WriteConfig(text);
    TShareScreen screen;
    screen.Load();
    EXPECT_TRUE(screen.Enabled);
    EXPECT_EQ(screen.NumberSize, 16);
  }
  // No file at all.
  fs::remove(dir_ / "wdata" / "config.ini");
  TShareScreen none;
  none.Load();
  EXPECT_FALSE(none.Enabled);
  // A count far beyond the lines that follow stops at the end of the file.
  WriteConfig("2000000000\nwdata\\backdrop.png\n");
  TShareScreen huge;
  huge.Load();
  EXPECT_FALSE(huge.Enabled);
}

TEST_F(ExitScreenTest, PlacesEveryPictureOverItsRectangle) {
  Layout layout;
  layout.links[0][0] = "290 390 220 80";  // a larger lit picture
  layout.exit[2] = "100 500 40 20";       // a waiting picture elsewhere
  WriteConfig(layout.Text());
  TShareScreen screen;
  screen.Load();
  ASSERT_TRUE(screen.Enabled);
  ASSERT_EQ(screen.Buttons.size(), 2u);
  const TButton& link = screen.Buttons[0];
  const TButton& exit = screen.Buttons[1];
  EXPECT_EQ(link.Name, "wdata\\more.html");
  EXPECT_TRUE(link.Active);
  EXPECT_EQ(exit.Name, "exit");
  EXPECT_FALSE(exit.Active);
  EXPECT_EQ(link.WaitPicture, link.NormalPicture) << "a link button waits with its normal picture";
  EXPECT_EQ(exit.WaitPicture, "wdata\\exit_wait.png");

  auto expectAt = [](iHandle sprite, iVector2 centre, iVector2 scale, const char* file) {
    const SpriteInfo s = EngineSpriteInfo(sprite);
    ASSERT_TRUE(s.exists) << file;
    EXPECT_FALSE(s.visible) << file << ": nothing shows before the first frame";
    EXPECT_NEAR(s.location.x, centre.x, 1e-5) << file;
    EXPECT_NEAR(s.location.y, centre.y, 1e-5) << file;
    EXPECT_NEAR(s.scale.x, scale.x, 1e-5) << file;
    EXPECT_NEAR(s.scale.y, scale.y, 1e-5) << file;
    EXPECT_EQ(s.textureFile, file);
  };
  // Centre ((left + width / 2) / 25 - 16, (600 - top - height / 2) / 25 - 12),
  // scale (width, height) x 0.625 / 25.
  expectAt(screen.BackdropSprite, {0, 0}, {20, 15}, "wdata\\backdrop.png");
  expectAt(link.HoverSprite, {0, -5.2f}, {5.5f, 2}, "wdata\\more_hover.png");
  expectAt(link.NormalSprite, {0, -5.2f}, {5, 1.5f}, "wdata\\more.png");
  expectAt(link.WaitSprite, {0, -5.2f}, {5, 1.5f}, "wdata\\more.png");
  expectAt(exit.NormalSprite, {0, -8.4f}, {5, 1.5f}, "wdata\\exit.png");
  expectAt(exit.WaitSprite, {-11.2f, -8.4f}, {1, 0.5f}, "wdata\\exit_wait.png");
}

// --- The countdown and the buttons ---------------------------------------------------------

TEST_F(ExitScreenTest, CountdownOfThreeShowsThreeTwoOneThenFreesTheExitButton) {
  Layout layout;
  layout.start = "3";
  WriteConfig(layout.Text());
  Quit();
  ASSERT_EQ(GameState, gsExitScreen);
  ASSERT_TRUE(ExitScreen && ExitScreen->Enabled);
  const TButton& exit = ExitScreen->Buttons.back();

  // The pointer rests on the exit button and clicks it every second frame.
  std::vector<std::pair<std::string, int>> runs;  // number shown, frames shown
  int frame = 0;
  while (frame < 400 && ExitScreen->Countdown > 0) {
    if (frame % 2 == 0) ClickAt(400, 510);
    ASSERT_TRUE(Frames());
    ++frame;
    const std::string shown = CountdownText();
    if (runs.empty() || runs.back().first != shown) runs.push_back({shown, 0});
    ++runs.back().second;
    if (ExitScreen->Countdown > 0) {
      ASSERT_FALSE(exit.Active);
      ASSERT_TRUE(Visible(exit.WaitSprite)) << "frame " << frame;
      ASSERT_FALSE(Visible(exit.HoverSprite) || Visible(exit.NormalSprite));
    }
  }
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].first, "3");
  EXPECT_EQ(runs[1].first, "2");
  EXPECT_EQ(runs[2].first, "1");
  EXPECT_EQ(runs[3].first, "") << "nothing is printed once the countdown has run out";
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(runs[i].second, 77, 1) << runs[i].first;
  EXPECT_EQ(GameState, gsExitScreen);
  EXPECT_FALSE(MainForm->TimerEnabled(3)) << "clicks during the countdown do nothing";
  EXPECT_TRUE(EngineTakeShellOpens().empty());

  // The exit button is free now: it lights under the pointer, and a click
  // opens "play.url" and ends the program a tenth of a second later.
  EXPECT_TRUE(exit.Active);
  PointAt(400, 510);
  ASSERT_TRUE(Frames());
  EXPECT_TRUE(Visible(exit.HoverSprite));
  EXPECT_FALSE(Visible(exit.WaitSprite));
  ClickAt(400, 510);
  ASSERT_TRUE(Frames());
  ClickAt(400, 510);  // a second click while the program ends opens nothing more
  EXPECT_TRUE(MainForm->TimerEnabled(3));
  int framesLeft = 0;
  while (Frames() && framesLeft < 60) ++framesLeft;
  EXPECT_LT(framesLeft, 10);
  std::ifstream playUrl(dir_ / "play.url");
  std::stringstream shortcut;
  shortcut << playUrl.rdbuf();
  ASSERT_FALSE(ShortcutUrl(shortcut.str()).empty());
  EXPECT_EQ(EngineTakeShellOpens(), std::vector<std::string>{ShortcutUrl(shortcut.str())});
}

TEST_F(ExitScreenTest, CountdownPrintUsesTheLayoutsPlaceSizeAndColourOver256) {
  Layout layout;
  layout.colour = "255 0 128";
  layout.at = "100 200";
  layout.size = "10";
  WriteConfig(layout.Text());
  Quit();
  ASSERT_TRUE(Frames());
  const std::vector<PrintInfo> prints = EngineFramePrints();
  ASSERT_EQ(prints.size(), 1u);
  const PrintInfo& p = prints[0];
  EXPECT_EQ(p.text, "5");
  EXPECT_EQ(p.font, ArialFont);
  EXPECT_FLOAT_EQ(p.r, 255.0f / 256.0f) << "255 is not full intensity";
  EXPECT_FLOAT_EQ(p.g, 0);
  EXPECT_FLOAT_EQ(p.b, 0.5f);
  EXPECT_FLOAT_EQ(p.a, 1);
  EXPECT_NEAR(p.location.x, 100 * 0.04 - 16, 1e-5);
  EXPECT_NEAR(p.location.y, 12.2 - 200 * 0.04, 1e-5);
  EXPECT_NEAR(p.size.x, 0.6, 1e-5);
  EXPECT_NEAR(p.size.y, 0.6, 1e-5);

  // Without "TRUE" the digits take 0.4 of a 50-pixel exit button: 20 x 0.06.
  ExitScreen.reset();
  layout.custom = "no";
  layout.exit[1] = "300 480 200 50";
  WriteConfig(layout.Text());
  Quit();
  ASSERT_TRUE(Frames());
  ASSERT_EQ(EngineFramePrints().size(), 1u);
  EXPECT_NEAR(EngineFramePrints()[0].size.y, 1.2, 1e-5);
}

TEST_F(ExitScreenTest, ClickOnOverlappingLinkButtonsOpensBoth) {
  WriteFile("first.html", "<p>1</p>");
  WriteFile("second.url", "[InternetShortcut]\r\nURL=http://127.0.0.1:8080/second\r\n");
  Layout layout;
  layout.count = "3";
  layout.links = {{"100 100 200 100", "100 100 200 100", "wdata\\more.png", "wdata\\more_hover.png", "first.html"},
                  {"250 150 200 100", "250 150 200 100", "wdata\\more.png", "wdata\\more_hover.png", "second.url"}};
  WriteConfig(layout.Text());
  Quit();

  // Only the first button lies under (150, 120): one open, the screen stays.
  ClickAt(150, 120);
  ASSERT_TRUE(Frames());
  EXPECT_EQ(EngineTakeShellOpens(), std::vector<std::string>{GamePath("first.html")});
  // Both lie under (275, 175); each opens its own file, in the file's order.
  ClickAt(275, 175);
  ASSERT_TRUE(Frames());
  EXPECT_EQ(EngineTakeShellOpens(),
            (std::vector<std::string>{GamePath("first.html"), "http://127.0.0.1:8080/second"}));
  EXPECT_TRUE(ExitScreen->Buttons[0].Hover && ExitScreen->Buttons[1].Hover);
  EXPECT_TRUE(Visible(ExitScreen->Buttons[0].HoverSprite));
  EXPECT_TRUE(Visible(ExitScreen->Buttons[1].HoverSprite));
  // A link file deleted after loading is silently not opened.
  fs::remove(dir_ / "first.html");
  ClickAt(150, 120);
  ASSERT_TRUE(Frames());
  EXPECT_TRUE(EngineTakeShellOpens().empty());
  EXPECT_EQ(GameState, gsExitScreen);
}

TEST_F(ExitScreenTest, HoverFollowsThePointerInWindowAndFullScreen) {
  WriteConfig(Layout{}.Text());
  struct Case {
    const char* name;
    int windowMode;
    int x, y;
    bool hover;
  };
  // The link button's normal rectangle is 300..500 x 400..460, edges included
  // (the edges tested are those the pointer's arithmetic reaches exactly).
  const Case cases[] = {
      {"window_inside", 1, 400, 430, true},
      {"window_left_edge", 1, 300, 450, true},
      {"window_right_edge", 1, 500, 450, true},
      {"window_right_of_it", 1, 503, 430, false},
      {"window_below_it", 1, 400, 463, false},
      {"window_pointer_outside_the_window", 1, -40, 430, false},
      {"full_screen_inside", 0, 400, 430, true},
      {"full_screen_right_edge", 0, 500, 450, true},
      {"full_screen_above_it", 0, 400, 397, false},
  };
  Quit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings.windowMode = static_cast<std::uint8_t>(c.windowMode);
    PointAt(400, 430);
    ASSERT_TRUE(Frames());
    PointAt(c.x, c.y);
    ASSERT_TRUE(Frames());
    const TButton& link = ExitScreen->Buttons[0];
    EXPECT_EQ(link.Hover, c.hover);
    EXPECT_EQ(Visible(link.HoverSprite), c.hover);
    EXPECT_EQ(Visible(link.NormalSprite), !c.hover);
    EXPECT_FALSE(ExitScreen->Buttons[1].Hover);
  }
}

// --- Leaving -------------------------------------------------------------------------------

TEST_F(ExitScreenTest, DisabledScreenEndsTheProgramOnItsFirstFrame) {
  // No configuration, and a copy restarted in this state without a screen:
  // either way the first frame ends the program and opens nothing.
  for (bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "restarted" : "no_configuration");
    TearDown();
    SetUp();
    if (restarted) {
      GameState = gsExitScreen;
    } else {
      fs::remove(dir_ / "wdata" / "config.ini");
      Quit();
      ASSERT_EQ(GameState, gsExitScreen);
      ASSERT_FALSE(ExitScreen->Enabled);
    }
    EXPECT_FALSE(Frames());
    EXPECT_FALSE(EngineRunning());
    EXPECT_TRUE(EngineTakeShellOpens().empty());
  }
}

TEST_F(ExitScreenTest, EscapeEnterAndTheCloseButtonLeaveWhereTheExitButtonCannot) {
  enum How { kEscape, kEnter, kCloseButton };
  struct Case {
    const char* name;
    bool exitButton;
    bool countdownOver;
    How how;
    bool ends;
  };
  const Case cases[] = {
      {"escape_during_the_countdown", true, false, kEscape, false},
      {"escape_after_the_countdown", true, true, kEscape, true},
      {"escape_without_an_exit_button", false, false, kEscape, true},
      // Enter is a click on the exit button, nothing more.
      {"enter_during_the_countdown", true, false, kEnter, false},
      {"enter_after_the_countdown", true, true, kEnter, true},
      {"enter_without_an_exit_button", false, false, kEnter, false},
      {"close_during_the_countdown", true, false, kCloseButton, true},
      {"close_without_an_exit_button", false, false, kCloseButton, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Layout layout;
    if (!c.exitButton) {
      layout.count = "0";
      layout.links.clear();
      layout.exit.clear();
    }
    layout.start = c.countdownOver ? "0" : "5";
    WriteConfig(layout.Text());
    Quit();
    ASSERT_TRUE(Frames());
    const int pressed = c.how == kEnter ? key::Enter : key::Escape;
    if (c.how == kCloseButton) {
      EngineWindowEvent(HostWindowEvent::Close);
    } else {
      EngineKeyPress(pressed);
    }
    ASSERT_TRUE(Frames());
    EngineKeyRelease(pressed);
    EXPECT_EQ(GameState, gsExitScreen) << "the quit question does not come back";
    EXPECT_EQ(MainForm->TimerEnabled(3), c.ends);
    const bool ended = !Frames(20);
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(EngineTakeShellOpens().size(), c.ends ? 1u : 0u) << "\"play.url\" opens once at the end";
  }
}

}  // namespace
}  // namespace promotest
