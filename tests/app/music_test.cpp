// The music tracks and the watch that restarts the right one when it wraps.
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/music.h"
#include "app/music.h"
#include "tests/app/shell_fixture.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

// A game folder holding only the game track, so a load tells which track was
// asked for: "2" gives a song, "1" gives none.
class MusicTrackTest : public ShellTest {
 protected:
  void SetUp() override {
    const fs::path source = fs::path(GRIMVALE_GAME_DIR) / "sound" / "2.xm";
    if (!fs::exists(source)) GTEST_SKIP() << "no generated sound/2.xm";
    dir_ = fs::temp_directory_path() / ("grimvale-music-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "sound");
    fs::copy_file(source, dir_ / "sound" / "2.xm");
    StartHost(dir_.string());
  }
  void TearDown() override {
    if (dir_.empty()) return;
    ShellTest::TearDown();
    MainForm->StopMusic("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(MusicTrackTest, PlayAndStop) {
  MainForm->PlayMusic("1");
  EXPECT_EQ(MusicSong, 0u) << "a track that cannot be loaded gives no song";
  MainForm->PlayMusic("2");
  EXPECT_NE(MusicSong, 0u);
  EXPECT_EQ(LastSongOrder, 0);
  MainForm->StopMusic("1");  // the name is not looked at
  EXPECT_EQ(MusicSong, 0u);

  Settings.music = 0;
  MainForm->PlayMusic("2");
  EXPECT_EQ(MusicSong, 0u) << "with the music off nothing starts";
}

TEST_F(MusicTrackTest, WatchRestartsTheRightTrackWhenTheSongWraps) {
  struct Case {
    const char* name;
    std::uint8_t menuMusic;
    std::uint8_t music;
    int lastOrder;
    bool reloaded;     // a new song was asked for
    bool gameTrack;    // ... and it was track "2"
  };
  const Case cases[] = {
      {"wrap during a game", 0, 1, 3, true, true},
      {"wrap in the menus", 1, 1, 3, true, false},
      {"still at its first order", 0, 1, 0, false, true},
      {"music turned off", 0, 0, 3, false, true},
  };
  for (const Case& c : cases) {
    Settings.music = 1;
    MainForm->PlayMusic("2");
    const SongHandle before = MusicSong;
    ASSERT_NE(before, 0u);
    ASSERT_EQ(SongGetOrder(before), 0) << "a song just started plays its first order";
    // The order seen last frame; the song now being back at 0 means it wrapped.
    LastSongOrder = c.lastOrder;
    MenuMusic = c.menuMusic;
    Settings.music = c.music;
    MusicWatch();
    if (!c.reloaded) {
      EXPECT_EQ(MusicSong, before) << c.name;
      EXPECT_EQ(LastSongOrder, c.lastOrder) << c.name;
    } else {
      EXPECT_EQ(LastSongOrder, 0) << c.name;
      EXPECT_EQ(MusicSong != 0, c.gameTrack) << c.name;
    }
    Settings.music = 1;
    MainForm->StopMusic("");
  }
}

TEST_F(MusicTrackTest, WatchFollowsTheOrderWhilePlaying) {
  MainForm->PlayMusic("2");
  ASSERT_NE(MusicSong, 0u);
  int highest = 0;
  for (int i = 0; i < 60 * 30 && highest == 0; ++i) {
    Frame();
    highest = std::max(highest, LastSongOrder);
  }
  EXPECT_GT(highest, 0) << "the watch keeps the order it sees";
  EXPECT_NE(MusicSong, 0u);
}

}  // namespace
}  // namespace apptest
