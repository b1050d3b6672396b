// The self-restart from the inside: the restart record, the level snapshot and
// the new copy that comes back where the old one stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/app/relaunch_fixture.h"
#include "app/demo.h"
#include "app/launch.h"
#include "app/music.h"
#include "online/links.h"
#include "online/online_settings.h"
#include "online/recording.h"
#include "tests/e2e/dump_reading.h"

namespace apptest {
namespace {

struct Walker {
  int kind, x, y, hitPoints;
  // The defaulted == lets a whole vector of walkers or things be compared with one EXPECT_EQ.
  bool operator==(const Walker&) const = default;
};
struct Thing {
  int kind, x, y;
  bool operator==(const Thing&) const = default;
};

// The list order is kept. Equal vectors after a relaunch therefore mean the same walkers in the
// same order, not just the same set.
std::vector<Walker> Walkers() {
  std::vector<Walker> out;
  for (const auto& e : Game->GroundEnemies) out.push_back({e->KindNumber(), e->X, e->Y, e->HitPoints});
  return out;
}
std::vector<Thing> Things() {
  std::vector<Thing> out;
  for (const auto& t : Game->FirstPlaneThings) out.push_back({t->KindNumber(), t->X, t->Y});
  return out;
}

int StderrLines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Starts level 3 (a boss level) and puts the hero into a fight worth keeping.
void StartBossLevelMidFight() {
  MainMenu->Hide();
  MenuMusic = 0;
  Game->BuildLevel();
  // BuildLevel runs with Level set to 2. The level-start frame then moves to level 3, which the
  // assertions confirm is a boss level.
  Game->Level = 2;
  GameState = gsLevelStart;
  HostRunFrame();
  ASSERT_EQ(GameState, gsPlaying);
  ASSERT_EQ(Game->Level, 3);
  ASSERT_TRUE(Game->Boss);
  THero& hero = *Game->Hero;
  hero.Life = 480;
  hero.WeaponReached[2] = hero.WeaponReached[3] = hero.WeaponReached[4] = true;
  hero.Spells = {{QuakeSpell, 3}, {FrostSpell, 10}, {StoneSpell, 1}};
  hero.SelectedSpell = 1;
  // One frame lets the weapon follow the life of 480 and the reached weapons, which must give kind
  // 4.
  HostRunFrame();  // the weapon follows the life
  ASSERT_EQ(hero.WeaponKind, 4);
  Game->Score = 2345;
  // Seven hit points on the first walker is a value the level would not start with. Its return
  // proves the walker's state was carried over.
  Game->GroundEnemies.front()->HitPoints = 7;
  // A fire among the obstacles, to be carried over as one.
  Game->FirstPlaneThings.emplace_back(NewObstacle(4));
  Game->FirstPlaneThings.back()->Setup();
}

TEST_F(RelaunchTest, AltEnterInALevelComesBackInTheOtherModeWithTheSameFight) {
  StartBossLevelMidFight();
  const std::vector<Walker> walkers = Walkers();
  const std::vector<Thing> things = Things();
  ASSERT_TRUE(std::any_of(things.begin(), things.end(), [](const Thing& t) { return t.kind == 4; }));
  // With the game paused, nothing moves between the snapshot and the comparison. It also gives the
  // saved state a known value for the record's second byte.
  GameState = gsPaused;  // nothing moves between the save and the comparison

  Hold(key::LeftAlt);
  Tap(key::Enter);
  // The window mode is switched at the key press itself, before any relaunch. The new mode is what
  // the relaunched copy starts in.
  EXPECT_EQ(Settings.windowMode, 0);
  ASSERT_TRUE(RunUntilRelaunchAsked());
  // The restart record has exactly six bytes, beginning with 1 and the saved state gsPaused.
  EXPECT_EQ(FileBytes("boss.dat"), (std::vector<std::uint8_t>{1, gsPaused, 0, 0, 0, 0}));
  Relaunch();

  // The new copy removes the record once it has read it, so a later start does not restore the
  // same run again.
  EXPECT_FALSE(std::filesystem::exists(Data("boss.dat")));
  EXPECT_EQ(Settings.windowMode, 0);
  EXPECT_EQ(GameState, gsPaused);
  EXPECT_EQ(MenuMusic, 0);
  ASSERT_TRUE(Game->Hero);
  const THero& hero = *Game->Hero;
  EXPECT_EQ(Game->Level, 3);
  EXPECT_EQ(Game->Score, 2345);
  EXPECT_EQ(hero.Life, 480);
  // LifeCap was never set by the test. It must come back as 525 all the same.
  EXPECT_EQ(hero.LifeCap, 525);
  EXPECT_EQ(hero.WeaponKind, 4);
  EXPECT_TRUE(hero.WeaponReached[3]);
  ASSERT_EQ(hero.Spells.size(), 3u);
  // Same spells round the list, the same one chosen.
  ASSERT_NE(hero.Selected(), nullptr);
  EXPECT_EQ(hero.Selected()->Kind, FrostSpell);
  EXPECT_EQ(hero.Selected()->Count, 10);
  // The order of the spells survives too. After Frost at the selected index comes Stone, so
  // cycling on gives the same spell as before.
  EXPECT_EQ(hero.Spells[(hero.SelectedSpell + 1) % 3].Kind, StoneSpell);
  EXPECT_EQ(Walkers(), walkers);
  EXPECT_EQ(Things(), things);
  ASSERT_TRUE(Game->Boss);
  EXPECT_GE(Game->Boss->KindNumber(), 5);
  EXPECT_TRUE(EngineSpriteInfo(Game->Boss->BodySprite).visible);
  EXPECT_TRUE(EngineSpriteInfo(hero.BodySprite).visible);

  // And back: the second switch returns to the window.
  Hold(key::LeftAlt);
  Tap(key::Enter);
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  EXPECT_EQ(Settings.windowMode, 1);
  EXPECT_EQ(Game->Level, 3);
  // Switching back restores the window mode, and the same walkers return through a second
  // relaunch.
  EXPECT_EQ(Walkers(), walkers);
}

TEST_F(RelaunchTest, SnapshotFilesHoldOneRecordPerObject) {
  StartPlaying();
  auto& things = Game->FirstPlaneThings;
  // Obstacles are trimmed or padded to exactly 17. Each removed obstacle's sprites are destroyed
  // first, including a fire's flame sprite, before the object leaves the list.
  while (things.size() > 17) {
    iSpriteDestroy(things.back()->Sprite);
    if (auto* fire = dynamic_cast<TFire*>(things.back().get())) iSpriteDestroy(fire->FlameSprite);
    things.pop_back();
  }
  while (things.size() < 17) {
    things.emplace_back(NewObstacle(2));
    things.back()->Setup();
  }
  ASSERT_TRUE(SaveSnapshot());
  // Each file holds a fixed record per object. 340 bytes is 17 obstacles × 20. The walker and
  // scenery files grow by 24 and 12 bytes per item.
  EXPECT_EQ(std::filesystem::file_size(Data("FPT.dat")), 340u);
  EXPECT_EQ(std::filesystem::file_size(Data("fs.dat")), 40u);
  EXPECT_EQ(std::filesystem::file_size(Data("ss.dat")), 32u);
  EXPECT_EQ(std::filesystem::file_size(Data("ts.dat")), 24u);
  EXPECT_EQ(std::filesystem::file_size(Data("hero.dat")), 68u);
  EXPECT_EQ(std::filesystem::file_size(Data("game.dat")), 24u);
  EXPECT_EQ(std::filesystem::file_size(Data("ge.dat")), 24u * Game->GroundEnemies.size());
  EXPECT_EQ(std::filesystem::file_size(Data("horz.dat")), 12u * Game->Scenery.size());
  // No temporary copy is left behind after a save that succeeded.
  EXPECT_FALSE(std::filesystem::exists(Data("FPT.dat.tmp")));
}

struct CameraCase {
  const char* name;
  int x;
  float worldX;
};

class HeroPlacementTest : public RelaunchTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(HeroPlacementTest, TheHeroComesBackWhereTheCameraRuleDrawsHim) {
  StartPlaying();
  ASSERT_EQ(Game->LevelLength(), 8000);
  // X is a level position in a level 8000 long. The three cases put the hero near the start,
  // mid-level and near the end, where the expected drawn X differs (−8, 0, 4).
  Game->Hero->X = GetParam().x;
  GameState = gsPaused;
  ToggleDisplayMode();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  ASSERT_TRUE(Game->Hero);
  EXPECT_EQ(Game->Hero->X, GetParam().x);
  EXPECT_FLOAT_EQ(EngineSpriteInfo(Game->Hero->BodySprite).location.x, GetParam().worldX);
  // The drawn height is −245 / 25 = −9.8 world units in each case.
  EXPECT_FLOAT_EQ(EngineSpriteInfo(Game->Hero->BodySprite).location.y, -245.0f / 25);
}

INSTANTIATE_TEST_SUITE_P(Camera, HeroPlacementTest,
                         ::testing::Values(CameraCase{"NearTheStart", 200, -8.0f}, CameraCase{"MidLevel", 1000, 0.0f},
                                           CameraCase{"NearTheEnd", 7700, 4.0f}),
                         [](const ::testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

TEST_F(RelaunchTest, AHouseComesBackAsAHouseAndScrollsWithTheMiddlePlane) {
  StartPlaying();
  SceneryItem& first = Game->Scenery.front();
  // The first scenery item is made into a house at a chosen spot. The relaunch must give back the
  // house texture at scale 1, at the same place, and visible.
  first.Kind = 4;
  iSpriteLocationSet(first.Sprite, {3.5f, -8.0f});
  GameState = gsPaused;
  ToggleDisplayMode();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();

  const SceneryItem& house = Game->Scenery.front();
  EXPECT_EQ(house.Kind, 4);
  const SpriteInfo info = EngineSpriteInfo(house.Sprite);
  EXPECT_EQ(info.textureFile, "data\\house.png");
  EXPECT_FLOAT_EQ(info.scale.x, 1);
  EXPECT_FLOAT_EQ(info.scale.y, 1);
  EXPECT_FLOAT_EQ(info.location.x, 3.5f);
  EXPECT_FLOAT_EQ(info.location.y, -8.0f);
  EXPECT_TRUE(info.visible);

  const float middleBefore = EngineSpriteInfo(Game->SecondPlaneSprites[0]).location.x;
  // Scrolling by 25 with the hero mid-level moves the middle plane. The house must move by the
  // same amount, within 1e-5, so it stays part of that plane.
  Game->Hero->X = 1000;
  Game->ScrollWorld(false, 25);
  const float middleMoved = EngineSpriteInfo(Game->SecondPlaneSprites[0]).location.x - middleBefore;
  EXPECT_NE(middleMoved, 0.0f);
  EXPECT_NEAR(EngineSpriteInfo(house.Sprite).location.x - 3.5f, middleMoved, 1e-5);
}

TEST_F(RelaunchTest, TheRestartRecordIsUsedOnce) {
  // The record is written by hand with state gsRecords. The first start restores that state. The
  // second start, with the record gone, falls back to the main menu.
  WriteBytes("boss.dat", {1, gsRecords, 1, 0, 0, 0});
  Relaunch();
  EXPECT_TRUE(RestoredRun());
  EXPECT_EQ(GameState, gsRecords);
  EXPECT_FALSE(std::filesystem::exists(Data("boss.dat")));
  Relaunch();
  EXPECT_FALSE(RestoredRun());
  EXPECT_EQ(GameState, gsMainMenu);
}

TEST_F(RelaunchTest, AltEnterInTheOptionsComesBackInTheOptions) {
  GameState = gsOptions;
  OptionsMenu->Show();
  Hold(key::LeftAlt);
  Tap(key::Enter);
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  EXPECT_EQ(GameState, gsOptions);
  EXPECT_EQ(Settings.windowMode, 0);
  // The working copy is refilled from the new live settings.
  EXPECT_EQ(WorkSettings.windowMode, 0);
  // No level was saved or made for a menu screen.
  EXPECT_FALSE(Game->Hero);
}

TEST_F(RelaunchTest, TheBossKeyInFullScreenComesBackMinimisedUntilActivated) {
  Settings.windowMode = 0;
  GameState = gsHelp;
  HelpMenu->Show();
  // In full screen, the boss key hides the game by relaunching. Its record starts with 0 where a
  // display switch writes 1.
  HideGame();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  EXPECT_EQ(FileBytes("boss.dat")[0], 0);
  Relaunch();
  EXPECT_EQ(HostGetWindowState(), WindowState::Minimized);
  // The copy comes back minimised and does not run. It runs only after an Activate event and a
  // frame, and it is still on the help screen.
  EXPECT_FALSE(EngineRunning());
  EngineWindowEvent(HostWindowEvent::Activate);
  HostRunFrame();
  EXPECT_TRUE(EngineRunning());
  EXPECT_EQ(GameState, gsHelp);
}

TEST_F(RelaunchTest, APageAskedForOpensOnceInTheNewCopy) {
  // The last two bytes are 1, asking for two pages. The new copy opens two things, the second
  // being the score table, and clears both bytes of its RestartRecord.
  WriteBytes("boss.dat", {1, gsMainMenu, 1, 0, 1, 1});
  EngineTakeShellOpens();
  Relaunch();
  const std::vector<std::string> opened = EngineTakeShellOpens();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], ScoreTableUrl());
  EXPECT_EQ(RestartRecord[kMoreGamesByte], 0);
  EXPECT_EQ(RestartRecord[kRecordsPageByte], 0);
  // A later switch does not ask the next copy to open them again.
  ToggleDisplayMode();
  // After the next switch, the record shows 0 in those two places, so the copy after it opens
  // nothing again.
  EXPECT_EQ(FileBytes("boss.dat"), (std::vector<std::uint8_t>{1, gsMainMenu, 1, 1, 0, 0}));
}

TEST_F(RelaunchTest, ADyingHeroComesBackOnTheGameOverPictureAndTheGameGoesOn) {
  StartPlaying();
  // Hurting the hero by all his life starts the death animation. The relaunched copy skips ahead
  // to the game-over picture with timer 7 running.
  Game->Hero->Hurt(Game->Hero->Life);
  ASSERT_EQ(GameState, gsHeroDying);
  ToggleDisplayMode();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_TRUE(EngineSpriteInfo(GameOverSprite).visible);
  EXPECT_TRUE(MainForm->TimerEnabled(7));
  // 150 frames let timer 7 fire. The game then goes either to the main menu or to name entry for
  // the table.
  Frame(150);  // Timer7: the table or the main menu
  EXPECT_TRUE(GameState == gsMainMenu || GameState == gsRecordEntryName) << int(GameState);
}

TEST_F(RelaunchTest, NoRelaunchStartsDuringTheUploadOrOnTheExitScreen) {
  for (std::uint8_t state : {gsSendingScore, gsExitScreen}) {
    GameState = state;
    Settings.windowMode = 0;
    // In these two states the switch does nothing. The window mode stays 0, and timer 2, the
    // switch's relaunch timer, stays off.
    ToggleDisplayMode();
    EXPECT_EQ(Settings.windowMode, 0);
    EXPECT_FALSE(MainForm->TimerEnabled(2));
    // The boss key still hides the game, in place.
    HideGame();
    // The hide also does not start its relaunch timer, timer 1, nor write a record. It minimises
    // in place instead.
    EXPECT_FALSE(MainForm->TimerEnabled(1));
    EXPECT_EQ(HostGetWindowState(), WindowState::Minimized);
    EXPECT_FALSE(std::filesystem::exists(Data("boss.dat")));
    HostSetWindowState(WindowState::Normal);
    GameState = gsMainMenu;
    // RestoreSoundAfterHide brings back the sound the hide muted, so the second state starts from
    // the same settings.
    RestoreSoundAfterHide();
  }
}

// --- A relaunch whose files cannot be written is not made.

// The bytes of settings.dat as the next start reads them.
TSettings SettingsOnDisk(const std::vector<std::uint8_t>& bytes) {
  // The record is 20 bytes. A file of the wrong size is reported by the EXPECT, but the bytes that
  // are there still get decoded, with the rest left at zero.
  std::array<std::uint8_t, 20> record{};
  EXPECT_EQ(bytes.size(), record.size());
  std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
  return DecodeSettings(record);
}

struct UnwritableCase {
  const char* name;
  const char* file;  // the one file that cannot be replaced
  bool bossKey;      // the boss key in full screen, else Alt+Enter in a window
};

class UnwritableFileTest : public RelaunchTest, public ::testing::WithParamInterface<UnwritableCase> {
 protected:
  // A folder where the file's temporary copy goes: the write fails, the file
  // on disk stays as it was.
  void Block(const char* file) const { std::filesystem::create_directories(Data(file).string() + ".tmp"); }
  // A directory at the .tmp path blocks the temporary copy, so the file's save fails. Removing the
  // directory lets saves through again.
  void Unblock(const char* file) const { std::filesystem::remove_all(Data(file).string() + ".tmp"); }
};

TEST_P(UnwritableFileTest, TheRunningCopyKeepsPlayingAndNoFileIsMixed) {
  const UnwritableCase& c = GetParam();
  Settings.windowMode = c.bossKey ? 0 : 1;
  // The settings go to disk in the mode this case starts from. The check below can then show that
  // a failed switch left the file in that mode.
  ASSERT_TRUE(WriteSettings(Settings));
  // An earlier level's set on disk, from another game.
  StartPlaying();
  Game->Score = 1111;
  // This snapshot, with score 1111, stays on disk from an earlier game. The failed switch must not
  // let a later start read it mixed with newer files.
  ASSERT_TRUE(SaveSnapshot());
  Relaunch();
  StartPlaying();
  Game->Score = 9999;
  // Any save failures left over are taken here. The check below then sees only those of this
  // switch.
  TakeSaveFailures();

  Block(c.file);
  ::testing::internal::CaptureStderr();
  if (c.bossKey) {
    Tap(key::F12);
  } else {
    Hold(key::LeftAlt);
    Tap(key::Enter);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The failure is reported as exactly one stderr line, and the game goes on in the running copy.
  EXPECT_EQ(StderrLines(err), 1) << err;
  EXPECT_NE(err.find("goes on in this one"), std::string::npos) << err;
  EXPECT_FALSE(MainForm->RelaunchPending());
  EXPECT_FALSE(std::filesystem::exists(Data("boss.dat"))) << "no record: no start reads this set";
  // Both the live settings and settings.dat keep the starting mode. A switch that fails does not
  // flip the window mode.
  EXPECT_EQ(Settings.windowMode, c.bossKey ? 0 : 1);
  EXPECT_EQ(SettingsOnDisk(FileBytes("settings.dat")).windowMode, c.bossKey ? 0 : 1);
  EXPECT_NE(TakeSaveFailures() & kGameSaveFailed, 0) << "the menus' save notice tells it";
  if (c.bossKey) {
    // Hidden all the same, in place.
    EXPECT_EQ(HostGetWindowState(), WindowState::Minimized);
    EXPECT_TRUE(HideMuted);
    HostSetWindowState(WindowState::Normal);
  }
  EngineKeyRelease(key::LeftAlt);
  // Alt is let go and frames are run, and still no relaunch is asked for. The level, with its
  // score of 9999, goes on.
  EXPECT_FALSE(RunUntilRelaunchAsked());
  EXPECT_EQ(GameState, gsPlaying) << "the game goes on in this copy";
  EXPECT_EQ(Game->Score, 9999);

  // Started again now, the game mixes nothing: it starts afresh.
  Relaunch();
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_TRUE(Game->GroundEnemies.empty());

  // Once the file can be written again the switch carries this very level.
  Unblock(c.file);
  StartPlaying();
  Game->Score = 9999;
  const std::vector<Walker> nowWalkers = Walkers();
  const std::vector<Thing> nowThings = Things();
  GameState = gsPaused;
  ToggleDisplayMode();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  EXPECT_EQ(GameState, gsPaused);
  EXPECT_EQ(Game->Score, 9999);
  EXPECT_EQ(Walkers(), nowWalkers);
  EXPECT_EQ(Things(), nowThings);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnwritableFileTest,
    ::testing::Values(UnwritableCase{"HeroSwitch", "hero.dat", false}, UnwritableCase{"GameSwitch", "game.dat", false},
                      UnwritableCase{"ScenerySwitch", "horz.dat", false},
                      UnwritableCase{"SettingsSwitch", "settings.dat", false},
                      UnwritableCase{"RecordSwitch", "boss.dat", false},
                      UnwritableCase{"GameBossKey", "game.dat", true},
                      UnwritableCase{"RecordBossKey", "boss.dat", true}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

TEST_F(RelaunchTest, TheRestoredRecordEntryKeepsTheCountryAndTheSettings) {
  // The country is stored as cp866 text. Both it and the typed name must survive the relaunch in
  // the middle of name entry.
  Settings.country.assign(cp866("РОССИЯ").str());
  ASSERT_TRUE(WriteSettings(Settings));
  const std::vector<std::uint8_t> settingsBefore = FileBytes("settings.dat");
  StartPlaying();
  Game->Score = 5000;
  Game->Hero->Hurt(Game->Hero->Life);
  EndGameOver();
  ASSERT_EQ(GameState, gsRecordEntryName);
  RecordEntry->EntryName = cp866("ИВАН").str();
  ASSERT_EQ(RecordEntry->EntryCountry, cp866("РОССИЯ").str());
  ToggleDisplayMode();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  ASSERT_EQ(GameState, gsRecordEntryName);
  EXPECT_EQ(RecordEntry->EntryName, cp866("ИВАН").str());
  EXPECT_EQ(RecordEntry->EntryCountry, cp866("РОССИЯ").str());
  RecordEntry->SubmitRecord();
  EXPECT_EQ(Settings.country.str(), cp866("РОССИЯ").str());
  std::vector<std::uint8_t> settingsAfter = FileBytes("settings.dat");
  // Byte 0 is set back to its earlier value before the comparison. Every other byte of
  // settings.dat must match, so submitting the record changed nothing else.
  settingsAfter[0] = settingsBefore[0];  // only the window flag was switched
  EXPECT_EQ(settingsAfter, settingsBefore);
}

TEST_F(RelaunchTest, ASwitchWhileHiddenSavesThePlayersSoundAndMusic) {
  Settings.sound = 1;
  Settings.music = 1;
  // A hidden window has 0 in Settings for music. The switch must write the player's own 1s, not
  // the muted values.
  HideGame();  // a window: minimised and muted
  ASSERT_TRUE(HideMuted);
  ASSERT_EQ(Settings.music, 0);
  ToggleDisplayMode();
  const TSettings saved = SettingsOnDisk(FileBytes("settings.dat"));
  EXPECT_EQ(saved.windowMode, 0);
  EXPECT_EQ(saved.sound, 1);
  EXPECT_EQ(saved.music, 1);
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  EXPECT_EQ(Settings.sound, 1);
  EXPECT_EQ(Settings.music, 1);
}

TEST_F(RelaunchTest, ARestoredLevelPlaysTheGameTrackFromItsStart) {
  // Only the game's track in the folder: a song loaded means track "2".
  namespace fs = std::filesystem;
  const fs::path track = fs::path(GRIMVALE_GAME_DIR) / "sound" / "2.xm";
  if (!fs::exists(track)) GTEST_SKIP() << "no generated sound/2.xm";
  // The sound folder link is replaced by a folder holding only track 2. A loaded song then means
  // the game track was asked for.
  fs::remove(dir_ / "sound");
  fs::create_directories(dir_ / "sound");
  fs::create_symlink(track, dir_ / "sound" / "2.xm");
  Settings.music = 1;
  ASSERT_TRUE(WriteSettings(Settings));
  StartPlaying();
  MenuMusic = 0;
  ToggleDisplayMode();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  ASSERT_EQ(GameState, gsPlaying);
  EngineWindowEvent(HostWindowEvent::Activate);
  HostRunFrame();
  // After the relaunch and one active frame, a song is loaded and LastSongOrder is 0, so the track
  // plays from its start.
  EXPECT_NE(MusicSong, 0u) << "the menu track was asked for over the level";
  EXPECT_EQ(LastSongOrder, 0);
}

TEST_F(RelaunchTest, AltTabAndAltEnterInOneFrameStartOneCopy) {
  Settings.windowMode = 0;
  ASSERT_TRUE(WriteSettings(Settings));
  StartPlaying();
  GameState = gsPaused;
  Hold(key::LeftAlt);
  // Alt+Tab and Alt+Enter land in the same frame in full screen. The hide's timer 1 starts, the
  // switch's timer 2 does not, and the record is the hide's.
  EngineKeyPress(key::Tab);
  EngineKeyPress(key::Enter);
  HostRunFrame();
  EngineKeyRelease(key::Tab);
  EngineKeyRelease(key::Enter);
  EXPECT_TRUE(MainForm->TimerEnabled(1));
  EXPECT_FALSE(MainForm->TimerEnabled(2));
  EXPECT_EQ(Settings.windowMode, 0) << "the switch was not asked for a second copy";
  EXPECT_EQ(FileBytes("boss.dat")[0], 0) << "the hide's record";
  // Asked again before the first copy starts: still one.
  ToggleDisplayMode();
  // Asking for the switch again and interrupting timer 4 before the first copy starts still leaves
  // timers 2 and 4 off. Only one relaunch request comes out.
  MainForm->Interrupt(4);
  EXPECT_FALSE(MainForm->TimerEnabled(2));
  EXPECT_FALSE(MainForm->TimerEnabled(4));
  ASSERT_TRUE(RunUntilRelaunchAsked());
  EXPECT_FALSE(MainForm->RelaunchPending());
  Relaunch();
  // The new copy comes back minimised, as after a hide, with the window mode unchanged at 0.
  EXPECT_EQ(HostGetWindowState(), WindowState::Minimized);
  EXPECT_EQ(Settings.windowMode, 0);
}

TEST_F(RelaunchTest, ASnapshotDuringAQuakeKeepsTheSceneAtRest) {
  StartPlaying();
  const std::vector<Thing> things = Things();
  std::vector<float> scenery;
  for (const SceneryItem& item : Game->Scenery) scenery.push_back(EngineSpriteInfo(item.Sprite).location.y);
  Game->QuakeActive = true;
  Game->QuakeStart = iSystemTimer();
  GameState = gsPaused;
  // Both shake phases are saved. The snapshot must hold the planes at rest every time: ground −12,
  // middle −9.5, each obstacle at its y / 25 (250 gives 10.0), and scenery as it was before the
  // quake.
  for (int shaken = 0; shaken < 2; ++shaken) {
    SCOPED_TRACE(shaken == 0 ? "shaken up" : "between two shakes");
    Game->RunEffectClocks();  // one step of the shake
    ASSERT_TRUE(SaveSnapshot());
    LevelSnapshot s;
    std::string reason;
    ASSERT_TRUE(ReadSnapshot(s, reason)) << reason;
    for (const PlaneRecord& r : s.ground) EXPECT_EQ(r.at.y, -12.0f);
    for (const PlaneRecord& r : s.middle) EXPECT_EQ(r.at.y, -9.5f);
    for (const ObstacleRecord& r : s.obstacles) EXPECT_EQ(r.at.y, static_cast<float>(r.y) / 25.0f);
    ASSERT_EQ(s.scenery.size(), scenery.size());
    for (std::size_t i = 0; i < scenery.size(); ++i) EXPECT_NEAR(s.scenery[i].at.y, scenery[i], 1e-5);
  }
  // One more shake step runs just before the switch. The restored planes are still at rest, with
  // the ground at −12 and the lava at −11.8.
  Game->RunEffectClocks();  // shaken again when the copy is asked for
  ToggleDisplayMode();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  Relaunch();
  for (std::size_t i = 0; i < Game->FirstPlaneSprites.size(); ++i) {
    EXPECT_EQ(EngineSpriteInfo(Game->FirstPlaneSprites[i]).location.y, -12.0f);
    EXPECT_NEAR(EngineSpriteInfo(Game->LavaSprites[i]).location.y, -11.8f, 1e-5);
  }
  EXPECT_EQ(Things(), things);
}

// The level start hides the menus' pointer; a level that comes back does too,
// and a question over it shows it.
TEST_F(RelaunchTest, TheRestoredScreenShowsThePointerOnlyWhereTheGameDoes) {
  struct Case {
    const char* name;
    std::uint8_t state;
    bool pointer;
  };
  const Case cases[] = {
      {"playing", gsPlaying, false},          {"paused", gsPaused, false},
      {"leave-game question", gsLeaveGameConfirm, true}, {"game over", gsGameOver, false},
      {"record entry", gsRecordEntryName, true}, {"main menu", gsMainMenu, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case except the main menu gets a level. After relaunching and one frame, the pointer
    // must show only on the question, record entry and main menu.
    if (c.state != gsMainMenu) StartPlaying();
    GameState = c.state;
    ToggleDisplayMode();
    ASSERT_TRUE(RunUntilRelaunchAsked());
    Relaunch();
    HostRunFrame();
    EXPECT_EQ(EngineSpriteInfo(CursorSprite).visible, c.pointer);
    // This relaunch has no record, so it starts afresh on the main menu for the next case.
    Relaunch();  // a fresh start for the next case
  }
}

// --- Faulty files: one line on stderr, and a normal start on the main menu.

struct FaultCase {
  const char* name;
  const char* file;
  int keepBytes;  // -1: the file is removed
  std::vector<std::uint8_t> replacement;  // used when not empty
};

class FaultyFileTest : public RelaunchTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultyFileTest, StartsAfreshOnTheMainMenu) {
  const FaultCase& c = GetParam();
  StartPlaying();
  GameState = gsPaused;
  ToggleDisplayMode();
  ASSERT_TRUE(RunUntilRelaunchAsked());
  // A replacement, if given, overwrites the file. Otherwise −1 removes it, and any other value
  // cuts it to that many bytes. For example, 25 bytes of FPT.dat is one 20-byte obstacle record
  // and five bytes of the next.
  if (!c.replacement.empty()) {
    WriteBytes(c.file, c.replacement);
  } else if (c.keepBytes < 0) {
    std::filesystem::remove(Data(c.file));
  } else {
    std::vector<std::uint8_t> bytes = FileBytes(c.file);
    bytes.resize(static_cast<std::size_t>(c.keepBytes));
    WriteBytes(c.file, bytes);
  }
  ::testing::internal::CaptureStderr();
  Relaunch();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // A faulty file is reported as exactly one line starting "grimvale:". The copy then starts on
  // the main menu with menu music, no level objects and no record left.
  EXPECT_EQ(StderrLines(err), 1) << err;
  EXPECT_NE(err.find("grimvale:"), std::string::npos) << err;
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_EQ(MenuMusic, 1);
  EXPECT_TRUE(Game->FirstPlaneThings.empty());
  EXPECT_TRUE(Game->GroundEnemies.empty());
  EXPECT_FALSE(Game->Boss);
  EXPECT_FALSE(std::filesystem::exists(Data("boss.dat")));
  // Three more frames keep the main menu, so nothing in the faulty set comes back later.
  Frame(3);
  EXPECT_EQ(GameState, gsMainMenu);
}

// The game's own recording of the run (what a high score sends for checking)
// goes on in each new copy of the program: the old copy leaves it beside the
// restart record, the new copy takes it once and marks its first frame with
// the seed its start drew. The runner replays the carried recording, through
// the new copy, to where the game got.
TEST_F(RelaunchTest, TheRunsRecordingGoesOnInEachNewCopy) {
  namespace fs = std::filesystem;
  std::int64_t clock = 0;
  long frames = 0;
  // Frames on a clock of whole microseconds, as the window's frame clock reads.
  auto run = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // 16667 µs is about one sixtieth of a second. The frame clock advances as a 60 Hz window's
      // clock would.
      clock += 16667;
      EngineSetFrameClock(clock);
      ++frames;
      if (!HostRunFrame()) return false;
    }
    return true;
  };
  // The player's Alt+Enter: input the recording holds.
  auto altEnter = [&] {
    EngineKeyPress(key::LeftAlt);
    EngineKeyPress(key::Enter);
  };
  auto relaunchAsked = [&] {
    for (int i = 0; i < 60; ++i) {
      // The run is stopped by the frame that returns false, and the request is taken from it.
      // Sixty frames without one count as no relaunch.
      if (!run(1)) return HostTakeRelaunchRequest();
    }
    return false;
  };
  auto read = [](const std::vector<std::uint8_t>& bytes, recording::FrameList& list) {
    recording::Header header;
    std::string error;
    EXPECT_TRUE(recording::ReadAll({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, {}, header, list, error))
        << error;
  };

  // The program's own start (with a text demo asked for), then a game, walking.
  const std::string demo = (dir_ / "play.demo").string();
  {
    std::string program = "grimvale", option = "--record", path = demo, error;
    char* argv[] = {program.data(), option.data(), path.data()};
    // This start asks for a text demo at play.demo, as the option would on a real command line.
    ASSERT_TRUE(ParseLaunchOptions(3, argv, error)) << error;
  }
  Relaunch();
  LaunchStarted();
  ASSERT_TRUE(run(20));
  EngineKeyPress(key::Enter);
  run(1);
  EngineKeyRelease(key::Enter);
  EngineKeyPress(key::Right);
  ASSERT_TRUE(run(120));
  ASSERT_EQ(GameState, gsPlaying);
  altEnter();
  ASSERT_TRUE(relaunchAsked());
  const long oldFrames = frames;
  // run.dat holds one recorded frame for each frame run so far, including the frame that asked for
  // the relaunch.
  const std::vector<std::uint8_t> first = FileBytes("run.dat");
  recording::FrameList firstList;
  read(first, firstList);
  EXPECT_EQ(static_cast<long>(firstList.Size()), oldFrames);
  LaunchEnded();
  const std::string demoText = e2etest::Slurp(demo);
  // The old copy's demo text ends with a frame count line that equals oldFrames.
  EXPECT_NE(demoText.find("#demo frames " + std::to_string(oldFrames)), std::string::npos);

  // The new copy: its clock starts again.
  Relaunch();
  clock = 0;
  LaunchStarted();
  // The new copy has read and removed run.dat by the time LaunchStarted returns. Its seed is read
  // right after, to be matched below.
  EXPECT_FALSE(fs::exists(Data("run.dat"))) << "the new copy takes the recording once";
  const std::uint32_t seed = RandomLastClockSeed();
  EngineKeyPress(key::Right);
  ASSERT_TRUE(run(90));
  ASSERT_EQ(GameState, gsPlaying);
  altEnter();
  ASSERT_TRUE(relaunchAsked());
  const std::string state = DemoStateCheck();
  const std::vector<std::uint8_t> second = FileBytes("run.dat");
  LaunchEnded();
  // The new copy got the same command line; the old copy's demo stays whole.
  EXPECT_EQ(e2etest::Slurp(demo), demoText);
  {
    std::string program = "grimvale", error;
    char* argv[] = {program.data()};
    // The launch options are parsed again with no arguments, so later tests do not record a demo.
    ParseLaunchOptions(1, argv, error);
  }

  recording::FrameList list;
  read(second, list);
  ASSERT_EQ(static_cast<long>(list.Size()), frames);
  for (std::size_t i = 0; i < list.Size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    // Exactly one frame starts a new copy: the first frame after oldFrames. The earlier frames
    // keep the old recording's clock steps and event counts.
    EXPECT_EQ(list.StartsNewCopy(i), i == static_cast<std::size_t>(oldFrames));
    if (i < firstList.Size()) {
      EXPECT_EQ(list.ClockStep(i), firstList.ClockStep(i));
      EXPECT_EQ(list.Events(i).size(), firstList.Events(i).size());
    }
  }
  // The first event of the new copy's first frame carries the seed that copy drew at its start.
  EXPECT_EQ(static_cast<std::uint32_t>(list.Events(static_cast<std::size_t>(oldFrames)).front().a), seed);

  // The runner, on a game folder of its own, ends where the game did.
  const fs::path replay = dir_ / "replay";
  fs::create_directories(replay / "data");
  // Only the linked pictures and sounds go into the replay folder. The player's files are left
  // out, so the runner starts from the recording alone.
  for (const auto& entry : fs::directory_iterator(dir_ / "data")) {
    if (fs::is_symlink(entry.path())) fs::create_symlink(fs::read_symlink(entry.path()), replay / "data" / entry.path().filename());
  }
  for (const char* other : {"sound", "wdata"}) {
    if (fs::exists(dir_ / other)) fs::create_symlink(fs::read_symlink(dir_ / other), replay / other);
  }
  const fs::path recordingFile = dir_ / "run.rec", dump = dir_ / "end.json";
  std::ofstream(recordingFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size()));
  // The runner replays the carried recording for the same number of frames. It dumps the end state
  // to end.json and sends its stderr to a file, to be shown if it fails.
  const std::string cmd = std::string("\"") + GRIMVALE_GAME_DIR + "/grimvale-headless\" --game-dir \"" +
                          replay.string() + "\" --demo \"" + recordingFile.string() + "\" --dump " +
                          std::to_string(frames) + ":\"" + dump.string() + "\" 2>\"" + (dir_ / "runner.err").string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << e2etest::Slurp(dir_ / "runner.err");
  const std::string json = e2etest::Slurp(dump);
  const auto hero = json.find("\"hero\": {");
  ASSERT_NE(hero, std::string::npos) << json;
  using e2etest::IntAfter;
  // The state, level, score and the hero's X, Y and Life from the dump are joined in
  // DemoStateCheck's format. They must equal the string the game gave at its last frame.
  EXPECT_EQ(std::to_string(IntAfter(json, "GameState")) + " " + std::to_string(IntAfter(json, "level")) + " " +
                std::to_string(IntAfter(json, "score")) + " " + std::to_string(IntAfter(json, "X", hero)) + " " +
                std::to_string(IntAfter(json, "Y", hero)) + " " + std::to_string(IntAfter(json, "Life", hero)),
            state);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FaultyFileTest,
    ::testing::Values(FaultCase{"HeroMissing", "hero.dat", -1, {}}, FaultCase{"HeroTruncated", "hero.dat", 67, {}},
                      FaultCase{"GroundPlaneShort", "fs.dat", 32, {}},
                      FaultCase{"GroundPlanePartRecord", "fs.dat", 39, {}},
                      FaultCase{"ObstaclesPartRecord", "FPT.dat", 25, {}},
                      FaultCase{"WalkersPartRecord", "ge.dat", 23, {}},
                      FaultCase{"SceneryMissing", "horz.dat", -1, {}},
                      FaultCase{"RecordTooShort", "boss.dat", 5, {}},
                      FaultCase{"RecordTooLong", "boss.dat", -1, {1, 2, 0, 0, 0, 0, 0}},
                      FaultCase{"RecordUnknownState", "boss.dat", -1, {1, 200, 0, 0, 0, 0}},
                      FaultCase{"RecordUploadState", "boss.dat", -1, {1, gsSendingScore, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
