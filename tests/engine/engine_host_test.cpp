// The host: path resolution, the clock, timers, input frames, engine starts,
// sounds without an audio device, and resets between runs.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/engine/engine_fixture.h"

namespace enginetest {
namespace {

using EngineHostTest = EngineTest;

// Names may use backslashes or forward slashes in any case; each is matched against the spelling
// on disk, doubled separators and "." parts are dropped, and the result is rooted at dir_.
TEST_F(EngineHostTest, PathsResolveCaseInsensitivelyUnderTheGameFolder) {
  // Files are written with mixed-case names so that a lookup has to recover the on-disk spelling
  // rather than echo its input.
  WriteText(Path("Gfx/_Font/Lezvie KK.wid"), "x");
  WriteText(Path("sound/mainmenuchg.wav"), "x");
  const struct {
    const char* name;
    const char* resolved;
  } cases[] = {
      {"gfx\\_font\\Lezvie KK.wid", "Gfx/_Font/Lezvie KK.wid"},
      {"GFX\\_FONT\\lezvie kk.WID", "Gfx/_Font/Lezvie KK.wid"},
      {"sound\\mainmenuchg.WAV", "sound/mainmenuchg.wav"},
      {"sound/MainMenuChg.wav", "sound/mainmenuchg.wav"},
      {"gfx\\\\_font\\.\\Lezvie KK.wid", "Gfx/_Font/Lezvie KK.wid"},
      // Missing: the part that exists is matched, the rest kept as written.
      {"gfx\\Missing\\File.PNG", "Gfx/Missing/File.PNG"},
  };
  // Both sides are compared as paths, and the name is streamed so that a failing case shows which
  // input it came from.
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::path(HostResolvePath(c.name)), dir_ / c.resolved) << c.name;
  }
  EXPECT_TRUE(HostFileExists("gfx\\_font\\lezvie kk.wid"));
  // The folder resolves, but it is not reported as an existing file.
  EXPECT_FALSE(HostFileExists("gfx\\_font"));  // a folder is not a file
  EXPECT_FALSE(HostFileExists("gfx\\Missing\\File.PNG"));
}

// Folder listings are read once and kept; a name they lack must still find a
// file made after they were read, however it is spelled and whenever made.
TEST_F(EngineHostTest, FilesMadeAfterStartAreFound) {
#ifdef _WIN32
  GTEST_SKIP() << "Wine cannot set a folder's modification time";
#endif
  // These lookups fail before the files exist, so the listings of data and music are read while
  // the later files are still absent.
  EXPECT_FALSE(HostFileExists("data\\Late.png"));
  EXPECT_FALSE(HostFileExists("music\\a.xm"));
  // The music folder matches, but the missing file keeps the spelling it was asked for, "A.XM".
  EXPECT_EQ(std::filesystem::path(HostResolvePath("music\\A.XM")), Path("music/A.XM"));

  // Made within the folder clock's resolution: the folder's time looks unchanged.
  const auto folderTime = std::filesystem::last_write_time(Path("data"));
  WriteText(Path("data/Late.png"), "x");
  // Putting the old time back means the folder looks unchanged, yet the lookup is still expected
  // to find the new file.
  std::filesystem::last_write_time(Path("data"), folderTime);
  EXPECT_TRUE(HostFileExists("data\\Late.png"));

  WriteText(Path("data/other.PNG"), "x");
  // A name spelled differently from the file made after the listing still resolves to the spelling
  // on disk, "other.PNG".
  EXPECT_EQ(HostResolvePath("DATA\\Other.png"), Path("data/other.PNG").string());
  WriteText(Path("music/a.xm"), "x");
  // The same query that returned "A.XM" above now returns the lowercase file, so an earlier miss
  // was not kept.
  EXPECT_EQ(HostResolvePath("music\\A.XM"), Path("music/a.xm").string());
  EXPECT_TRUE(HostFileExists("Music\\a.xm"));
}

// Two differently cased names for one file each make a handle and each count towards the texture
// total; destroying one leaves the other.
TEST_F(EngineHostTest, SameFileUnderTwoSpellingsIsOnePicture) {
  WriteFile(Path("data/Sprite.png"), SolidPng(2, 2, 0xff0000ff));
  const iHandle a = iTextureCreate("data\\sprite.png");
  const iHandle b = iTextureCreate("DATA\\SPRITE.PNG");
  EXPECT_NE(a, b);  // each call still makes a handle
  EXPECT_EQ(EngineTextureCount(), 2);
  iTextureDestroy(a);
  EXPECT_EQ(EngineTextureCount(), 1);
}

TEST_F(EngineHostTest, HeadlessClockAdvancesOneSixtiethPerFrame) {
  // The clock reads zero before any engine has started.
  EXPECT_EQ(iSystemTimer(), 0);
  std::vector<GameTime> seen;
  StartEngine(true, {.onInit = {}, .onRun = [&] { seen.push_back(iSystemTimer()); }, .onExit = {}});
  // Time is recorded in onRun on each of 120 frames.
  for (int i = 0; i < 120; ++i) HostRunFrame();
  ASSERT_EQ(seen.size(), 120u);
  EXPECT_EQ(seen[0], 0);
  // Frame 61 sees 60/60 = 1, so onRun sees the time of the frames already run, and the clock moves
  // on after the hook.
  EXPECT_EQ(seen[60], 1);
  EXPECT_EQ(seen[119], GameTime(119) / 60);
  // Setting the time replaces the clock, and a read shows the new value at once.
  EngineSetTime(100);
  EXPECT_EQ(iSystemTimer(), 100);
  HostRunFrame();
  HostRunFrame();
  // The first frame after the jump sees exactly 100 and the second sees 100 + 1/60, so counting
  // goes on from the set value.
  EXPECT_EQ(seen.back(), 100 + GameTime(1) / 60);
}

TEST_F(EngineHostTest, TimersFireBetweenFramesOnceDue) {
  std::vector<int> fired;  // frame numbers
  int frame = 0;
  // The handler records the loop's frame counter, which it captures by reference.
  const int timer = HostTimerCreate(100, [&] { fired.push_back(frame); });
  EXPECT_FALSE(HostTimerEnabled(timer));  // made disabled, like the form's
  // While the timer is disabled, ten frames pass and it never fires.
  for (; frame < 10; ++frame) HostRunFrame();
  EXPECT_TRUE(fired.empty());

  HostTimerSetEnabled(timer, true);  // at 10/60 s
  for (; frame < 40; ++frame) HostRunFrame();
  // Due 6 frames (0.1 s) after enabling, then every 6 frames.
  EXPECT_EQ(fired, (std::vector<int>{16, 22, 28, 34}));

  // Enabling an enabled timer does not restart its interval.
  HostTimerSetEnabled(timer, true);
  // The previous firing was at frame 34, so the next falls on 34 + 6 = 40; had the interval
  // restarted at frame 40, it would fall on 46.
  fired.clear();
  for (; frame < 41; ++frame) HostRunFrame();
  EXPECT_EQ(fired, (std::vector<int>{40}));
}

TEST_F(EngineHostTest, TimerHandlerMayDisableItselfAndRunsBeforeTheFrameHook) {
  std::vector<std::string> log;
  // The id is declared before the timer is created so the handler can capture it and disable its
  // own timer.
  int timer = 0;
  timer = HostTimerCreate(50, [&] {
    log.push_back("timer");
    HostTimerSetEnabled(timer, false);
  });
  StartEngine(true, {.onInit = {}, .onRun = [&] { log.push_back("run"); }, .onExit = {}});
  HostTimerSetEnabled(timer, true);
  for (int i = 0; i < 5; ++i) HostRunFrame();
  // 50 ms is three frames, so the timer is due when frame four starts, at 3/60 s, and its handler
  // runs before that frame's onRun.
  EXPECT_EQ(log, (std::vector<std::string>{"run", "run", "run", "timer", "run", "run"}));
  EXPECT_FALSE(HostTimerEnabled(timer));
  for (int i = 0; i < 20; ++i) HostRunFrame();
  // Over 20 more frames the timer, having disabled itself, adds no second "timer" entry.
  EXPECT_EQ(std::count(log.begin(), log.end(), "timer"), 1);
}

TEST_F(EngineHostTest, LateTimerFiresOnceNotOncePerMissedInterval) {
  int fired = 0;
  const int timer = HostTimerCreate(100, [&] { ++fired; });
  HostTimerSetEnabled(timer, true);
  // At 100 ms a firing, ten seconds covers about 100 missed intervals, yet only one firing is
  // expected.
  EngineSetTime(10);  // ten seconds late
  HostRunFrame();
  EXPECT_EQ(fired, 1);
  HostRunFrame();
  EXPECT_EQ(fired, 1);
  // Re-armed from when it fired.
  for (int i = 0; i < 6; ++i) HostRunFrame();
  // Six frames are 6/60 = 0.1 s after the late firing, which is exactly one interval.
  EXPECT_EQ(fired, 2);
}

TEST_F(EngineHostTest, KeyClickOncePerPressDownWhileHeld) {
  struct Seen {
    bool click, down;
  };
  std::vector<Seen> seen;
  StartEngine(true, {.onInit = [] { iEscEnable(0); },
                     .onRun = [&] { seen.push_back({iKeyClick(key::Up), iKeyDown(key::Up)}); },
                     .onExit = {}});
  EngineKeyPress(key::Up);
  HostRunFrame();
  HostRunFrame();
  EngineKeyPress(key::Up);  // a repeat while held is not a new press
  HostRunFrame();
  EngineKeyRelease(key::Up);
  HostRunFrame();
  EngineKeyPress(key::Up);
  HostRunFrame();
  ASSERT_EQ(seen.size(), 5u);
  // Rows are frames: a press clicks once; holding or repeating the press shows only down; a
  // release clears both; a fresh press clicks again.
  const bool expected[5][2] = {{true, true}, {false, true}, {false, true}, {false, false}, {true, true}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(seen[i].click, expected[i][0]) << i;
    EXPECT_EQ(seen[i].down, expected[i][1]) << i;
  }
}

TEST_F(EngineHostTest, MouseClickOncePerPressAndPositionInWindowFractions) {
  std::vector<bool> clicks;
  StartEngine(true, {.onInit = {}, .onRun = [&] { clicks.push_back(iMouseButtonClick(0)); }, .onExit = {}});
  // The headless window is 800 x 600, so x 200 / 800 = 0.25 and y 450 / 600 = 0.75.
  EngineMouseMove(200, 450);
  EXPECT_FLOAT_EQ(iMouseX(), 0.25f);
  EXPECT_FLOAT_EQ(iMouseY(), 0.75f);
  EngineMouseClick(0);
  HostRunFrame();
  HostRunFrame();
  // A single click is reported on the next frame only.
  EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
  // The reset takes window fractions, not pixels.
  iMouseReset({0.5f, 0.5f});
  EXPECT_FLOAT_EQ(iMouseX(), 0.5f);
  EXPECT_FLOAT_EQ(iMouseY(), 0.5f);
}

TEST_F(EngineHostTest, EscapeEndsTheEngineUnlessDisabled) {
  int exits = 0;
  StartEngine(true, {.onInit = {}, .onRun = {}, .onExit = [&] { ++exits; }});
  EngineKeyPress(key::Escape);
  HostRunFrame();
  // Escape stops the engine after one frame and runs onExit once.
  EXPECT_FALSE(EngineRunning());
  EXPECT_EQ(exits, 1);

  StartEngine(true, {.onInit = [] { iEscEnable(0); }, .onRun = {}, .onExit = [&] { ++exits; }});
  // Escape is still held from the first run, and a press while held is not a new press, so it is
  // released first; the engine then stays up only because Escape is disabled.
  EngineKeyRelease(key::Escape);
  EngineKeyPress(key::Escape);
  HostRunFrame();
  EXPECT_TRUE(EngineRunning());
  EXPECT_EQ(exits, 1);
}

TEST_F(EngineHostTest, StartEngineEndsThePreviousRunFirst) {
  std::vector<std::string> log;
  StartEngine(true, {.onInit = [&] {
                       log.push_back("init1");
                       // The sprite file is never written, yet both creations still count in the
                       // engine's lists.
                       iSpriteCreate("data\\sprite.x", 0);
                       iTextureCreate("data\\sprite.x");
                     },
                     .onRun = {},
                     .onExit = [&] { log.push_back("exit1"); }});
  EXPECT_TRUE(EngineRunning());
  EXPECT_EQ(EngineSprites().size(), 1u);
  StartEngine(false, {.onInit = [&] {
                        log.push_back("init2:" + std::to_string(EngineSprites().size()) + "," +
                                      std::to_string(EngineTextureCount()));
                      },
                      .onRun = {},
                      .onExit = {}});
  // The first run's onExit comes before the second onInit, which already sees no sprites and no
  // textures.
  EXPECT_EQ(log, (std::vector<std::string>{"init1", "exit1", "init2:0,0"}));
}

TEST_F(EngineHostTest, CloseRequestGoesToTheHandlerAndCloseEndsTheLoop) {
  int asked = 0;
  HostSetWindowEventHandlers({.onCloseRequest = [&] {
                                ++asked;
                                return true;  // handled: stay open
                              },
                              .onMinimize = {},
                              .onMaximize = {},
                              .onCaptionDoubleClick = {},
                              .onActivate = {}});
  EngineWindowEvent(HostWindowEvent::Close);
  // The handler reports the close as handled, so the frame says the engine is still running.
  EXPECT_TRUE(HostRunFrame());
  EXPECT_EQ(asked, 1);

  int frames = 0;
  // An interval of 0 fires on every frame, so the window is closed on the third frame and
  // HostMessageLoop returns.
  const int timer = HostTimerCreate(0, [&] {
    if (++frames == 3) HostCloseMainWindow();
  });
  HostTimerSetEnabled(timer, true);
  HostMessageLoop();
  EXPECT_EQ(frames, 3);
  // Once the main window is closed, no frame runs.
  EXPECT_FALSE(HostRunFrame());
}

TEST_F(EngineHostTest, MinimizeWithoutHandlerChangesTheHeadlessWindowState) {
  EXPECT_EQ(HostGetWindowState(), WindowState::Normal);
  // No onMinimize handler is set, so the event changes the window state itself on the next frame.
  EngineWindowEvent(HostWindowEvent::Minimize);
  HostRunFrame();
  EXPECT_EQ(HostGetWindowState(), WindowState::Minimized);
  HostSetWindowState(WindowState::Normal);
  EXPECT_EQ(HostGetWindowState(), WindowState::Normal);
  const HostRect window = HostWindowRect();
  EXPECT_EQ(window.width, 800);
  EXPECT_EQ(window.height, 600);
  HostSetWindowPosition(100, 50);
  EngineMouseMove(10, 20);
  int x = 0, y = 0;
  // The system pointer is the window position plus the in-window mouse: 100 + 10 = 110 and 50 + 20
  // = 70.
  ASSERT_TRUE(HostSystemPointer(x, y));
  EXPECT_EQ(x, 110);
  EXPECT_EQ(y, 70);
}

TEST_F(EngineHostTest, SoundsWithoutAudioDeviceKeepTheirState) {
  // step.wav holds no real audio, and money.wav is never written; both still get handles.
  WriteText(Path("sound/step.wav"), "not played without a device");
  const iHandle step = iSoundCreate("sound\\step.wav", 0);
  const iHandle money = iSoundCreate("sound\\money.wav", 0);

  iSoundPlay(money, 0);
  iSoundPlayNow(money, 0);
  EXPECT_FALSE(iSoundPlaying(money));  // a single play is over at once
  // Both iSoundPlay and iSoundPlayNow count a play.
  EXPECT_EQ(EngineSoundInfo(money).plays, 2);

  // A loop argument of -1 makes the sound loop, so it stays playing until stopped.
  iSoundPlayNow(step, -1);
  EXPECT_TRUE(iSoundPlaying(step));
  EXPECT_TRUE(EngineSoundInfo(step).looping);
  iSoundPlay(step, 0);  // already playing: nothing
  EXPECT_EQ(EngineSoundInfo(step).plays, 1);
  iSoundStop(step, 0);
  EXPECT_FALSE(iSoundPlaying(step));
  // Played names are kept as the game spelled them, in play order, and taking them empties the
  // list.
  EXPECT_EQ(EngineTakePlayedSounds(),
            (std::vector<std::string>{"sound\\money.wav", "sound\\money.wav", "sound\\step.wav"}));
  EXPECT_TRUE(EngineTakePlayedSounds().empty());
  // A handle that was never made is reported as not existing.
  EXPECT_FALSE(EngineSoundInfo(12345).exists);
}

TEST_F(EngineHostTest, HostInitResetsEverything) {
  StartEngine(true, {.onInit = {}, .onRun = {}, .onExit = {}});
  iSpriteCreate("data\\sprite.x", 0);
  iTextureCreate("data\\sprite.x");
  EngineKeyPress(key::Left);
  EngineSetTime(5);
  iPrint("x", {0, 0}, {1, 1}, 0, 0);
  HostTimerCreate(10, [] {});
  HostOptions options;
  options.headless = true;
  options.gameDir = dir_.string();
  // HostInit with a fresh set of options clears the sprites, textures, held keys, clock, prints,
  // run state and timers set up above.
  HostInit(options);
  EXPECT_TRUE(EngineSprites().empty());
  EXPECT_EQ(EngineTextureCount(), 0);
  EXPECT_FALSE(iKeyDown(key::Left));
  EXPECT_EQ(iSystemTimer(), 0);
  EXPECT_TRUE(EngineFramePrints().empty());
  EXPECT_FALSE(EngineRunning());
  EXPECT_FALSE(HostTimerEnabled(1));
  // Timer ids start again from 1 after the reset.
  EXPECT_EQ(HostTimerCreate(10, [] {}), 1);
}

TEST_F(EngineHostTest, ShellOpenFailsCleanlyWithoutTheOpener) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows opens links through the shell, not an opener on PATH";
#endif
  const char* saved = std::getenv("PATH");
  // The value is copied before PATH changes, because the pointer from getenv may not stay valid
  // after the variable is set.
  const std::string path = saved ? saved : "";
  // A PATH holding only the empty game folder offers no program to open the target, so the open
  // fails.
  PlatformSetEnv("PATH", Utf8FromPath(dir_));
  EXPECT_FALSE(HostShellOpen("https://example.invalid/"));
  PlatformSetEnv("PATH", path);
}

TEST_F(EngineHostTest, ShellOpenPassesTheTargetAsOneArgument) {
#ifdef _WIN32
  GTEST_SKIP() << "the stand-in opener is a shell script on PATH";
#endif
  // A stand-in opener records its arguments.
  const auto opener = Path("bin/xdg-open");
  const auto record = Path("args.txt");
  // The script named xdg-open writes each argument it receives, followed by '|', into args.txt.
  WriteText(opener, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + record.string() + "'\n");
  // owner_all gives the script its execute bit.
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const char* saved = std::getenv("PATH");
  const std::string path = saved ? saved : "";
  // bin goes first on PATH so the script is found before any system opener.
  PlatformSetEnv("PATH", Path("bin").string() + ":" + path);
  const bool started = HostShellOpen("play me; rm -rf x.url");
  // PATH is restored before the assertion so that a failure does not leave it changed for later
  // tests.
  PlatformSetEnv("PATH", path);
  ASSERT_TRUE(started);
  std::string text;
  // The opener may finish after HostShellOpen returns, so the record is polled up to 200 times, 10
  // ms apart.
  for (int i = 0; i < 200 && text.empty(); ++i) {
    std::ifstream in(record);
    std::getline(in, text);
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A single trailing '|' means one argument arrived whole, with the ';' not acted on by a shell.
  EXPECT_EQ(text, "play me; rm -rf x.url|");
}

}  // namespace
}  // namespace enginetest
