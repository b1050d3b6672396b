// A save that fails is told to the player once, in the menus' own print, on
// the screen the save leads to; the game goes on with what it has.
#include "menus/save_notice.h"
#include "tests/menus/menu_fixture.h"

namespace menus_test {
namespace {

using SaveNoticeTest = MenuTest;

struct FailedSave {
  const char* name;
  const char* blockedFile;  // the temporary file that cannot be made
  std::function<void()> save;
  std::uint8_t screen;  // where the save leads
  const char* notice;   // UTF-8
};

TEST_F(SaveNoticeTest, AFailedSaveIsShownOnceOnTheNextScreen) {
  const FailedSave cases[] = {
      {"options applied", "settings.dat.tmp",
       [] {
         MainMenu->OpenOptions();
         WorkSettings.music = 0;
         OptionsMenu->Apply();
       },
       gsMainMenu, "НАСТРОЙКИ НЕ СОХРАНЕНЫ"},
      {"a new record entered", "records.dat.tmp",
       [] {
         NewRecordPlace = 1;
         RecordEntry->EntryName = "ABC";
         RecordEntry->SubmitRecord();
       },
       gsSendScoreConfirm, "РЕКОРДЫ НЕ СОХРАНЕНЫ"},
      {"the table cleared", "records.dat.tmp", [] { RecordsMenu->ClearRecords(); }, gsRecords,
       "РЕКОРДЫ НЕ СОХРАНЕНЫ"},
  };
  GameTime now = 100;
  for (const FailedSave& c : cases) {
    SCOPED_TRACE(c.name);
    TakeSaveFailures();
    // A folder in the temporary file's place: the save cannot even begin.
    const fs::path blocker = dir_ / "data" / c.blockedFile;
    fs::create_directories(blocker / "inside");
    GameState = gsMainMenu;

    testing::internal::CaptureStderr();
    c.save();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("grimvale: not saved"), std::string::npos) << err;
    ASSERT_EQ(GameState, c.screen) << "the game goes on";

    auto drawAt = [&](GameTime t) {
      EngineSetTime(t);
      iPrintsHide();
      DrawSaveNotice();
    };
    drawAt(now);
    const PrintInfo shown = FindPrint(c.notice);
    EXPECT_TRUE(IsColour(shown, kNormalColour));
    EXPECT_EQ(shown.font, MainFont);
    EXPECT_TRUE(shown.centered);
    EXPECT_LT(shown.location.y, -10.5f) << "at the foot of the screen, below every menu item";
    drawAt(now + 3.9L);
    EXPECT_EQ(PrintTexts(), std::vector<std::string>{c.notice}) << "still there a few seconds on";
    drawAt(now + 4.1L);
    EXPECT_TRUE(PrintTexts().empty()) << "gone after four seconds";
    drawAt(now + 60);
    EXPECT_TRUE(PrintTexts().empty()) << "told once";
    now += 100;
    fs::remove_all(blocker);
  }
  EXPECT_EQ(Settings.music, 0) << "the applied settings are live although not saved";
  EXPECT_EQ(Records.entries[0].score, 1000) << "the cleared table is live";
}

TEST_F(SaveNoticeTest, AFailureDuringALevelWaitsForTheMenus) {
  fs::create_directories(dir_ / "data" / "settings.dat.tmp" / "inside");
  TakeSaveFailures();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteSettings(Settings));
  testing::internal::GetCapturedStderr();
  GameState = gsPlaying;
  EngineSetTime(10);
  iPrintsHide();
  DrawSaveNotice();
  EXPECT_TRUE(PrintTexts().empty()) << "nothing over the level";
  GameState = gsMainMenu;
  EngineSetTime(20);
  iPrintsHide();
  DrawSaveNotice();
  FindPrint("НАСТРОЙКИ НЕ СОХРАНЕНЫ");
  EngineSetTime(30);
  DrawSaveNotice();
}

// A relaunch that could not save the game is told first, the settings that
// failed as well right after it.
TEST_F(SaveNoticeTest, AGameNotSavedForARelaunchIsToldBeforeTheOtherFailures) {
  TakeSaveFailures();
  NoteSaveFailures(kGameSaveFailed | kSettingsSaveFailed);
  GameState = gsMainMenu;
  EngineSetTime(10);
  iPrintsHide();
  DrawSaveNotice();
  FindPrint("ИГРА НЕ СОХРАНЕНА");
  EngineSetTime(15);
  iPrintsHide();
  DrawSaveNotice();
  EngineSetTime(16);
  iPrintsHide();
  DrawSaveNotice();
  FindPrint("НАСТРОЙКИ НЕ СОХРАНЕНЫ");
}

}  // namespace
}  // namespace menus_test
