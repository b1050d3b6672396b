// The title screen: selection wrap, the highlight fade, its actions, and the
// selection sounds of every menu.
#include <functional>

#include "tests/menus/menu_fixture.h"

namespace menus_test {
namespace {

using MainMenuTest = MenuTest;

// Every list of the menus shares one wrap rule; each list has its own field.
struct WrapCase {
  const char* menu;
  int count;
  // The field is returned by reference, so the test can both set the selection and read it back;
  // for the help labels move's flag means left instead of up.
  std::function<std::uint8_t&()> field;
  std::function<void(bool up)> move;
};

TEST_F(MainMenuTest, EveryMenuWrapsAtBothEndsAndStepsInBetween) {
  const WrapCase cases[] = {
      {"main menu", 6, []() -> std::uint8_t& { return MainMenu->Selection; },
       [](bool up) { MainMenu->MoveSelection(up); }},
      {"options", 7, []() -> std::uint8_t& { return OptionsMenu->Selection; },
       [](bool up) { OptionsMenu->MoveSelection(up); }},
      {"records", 3, []() -> std::uint8_t& { return RecordsMenu->Selection; },
       [](bool up) { RecordsMenu->MoveSelection(up); }},
      {"record entry", 4, []() -> std::uint8_t& { return RecordEntry->Selection; },
       [](bool up) { RecordEntry->MoveSelection(up); }},
      {"help labels", 3, []() -> std::uint8_t& { return HelpMenu->LabelSelection; },
       [](bool left) { HelpMenu->MoveLabel(left); }},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.menu);
    const auto last = static_cast<std::uint8_t>(c.count);
    struct Step {
      std::uint8_t from;
      bool up;
      std::uint8_t to;
    };
    // Selections are 1-based. For the seven options: 1 up wraps to 7, 7 down wraps to 1, 1 down
    // goes to 2, 7 up goes to 6, and 2 up goes to 1.
    const Step steps[] = {{1, true, last}, {last, false, 1}, {1, false, 2}, {last, true, static_cast<std::uint8_t>(last - 1)},
                          {2, true, 1}};
    for (const Step& s : steps) {
      // Writing the start value through the reference makes each step independent of the one
      // before.
      c.field() = s.from;
      c.move(s.up);
      EXPECT_EQ(c.field(), s.to) << "from " << int(s.from) << (s.up ? " up" : " down");
    }
  }
}

TEST_F(MainMenuTest, SelectionSoundsFollowTheSoundSetting) {
  const std::pair<const char*, std::function<void()>> moves[] = {
      {"main menu", [] { MainMenu->MoveSelection(true); }},
      {"options", [] { OptionsMenu->MoveSelection(false); }},
      {"records", [] { RecordsMenu->MoveSelection(true); }},
      {"help labels", [] { HelpMenu->MoveLabel(false); }},
      {"dialog answer", [] { QueryDialog->ToggleChoice(); }},
  };
  for (const auto& [name, move] : moves) {
    SCOPED_TRACE(name);
    Settings.sound = 1;
    move();
    // MenuSoundPlays takes the played sounds out of the engine, so each count covers only the move
    // just made.
    EXPECT_EQ(MenuSoundPlays(), 1);
    Settings.sound = 0;
    move();
    EXPECT_EQ(MenuSoundPlays(), 0) << "a move with the sound effects off must be silent";
  }
}

TEST_F(MainMenuTest, CreateLeavesTwelveHiddenButtonsWithEachLitPictureOverItsPlainOne) {
  const std::vector<iHandle> order = EngineSprites();
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    // Both sprites of each of the six buttons, indexed 1 to 6, start hidden.
    EXPECT_FALSE(Visible(MainMenu->PlainSprites[i]));
    EXPECT_FALSE(Visible(MainMenu->HighlightSprites[i]));
    // EngineSprites lists sprites in the order they were made; with equal priority a later entry
    // is drawn over an earlier one.
    const auto plain = std::find(order.begin(), order.end(), MainMenu->PlainSprites[i]);
    const auto lit = std::find(order.begin(), order.end(), MainMenu->HighlightSprites[i]);
    // A plain sprite that is missing equals end(), which is not before lit, so the EXPECT_LT below
    // still fails.
    ASSERT_NE(lit, order.end());
    EXPECT_LT(plain, lit) << "the lit picture must be drawn over the plain one";
    EXPECT_EQ(EngineSpriteInfo(MainMenu->HighlightSprites[i]).priority,
              EngineSpriteInfo(MainMenu->PlainSprites[i]).priority);
  }
  // Create leaves the first button selected.
  EXPECT_EQ(MainMenu->Selection, 1);
  MainMenu->Show();
  EXPECT_TRUE(AllMainButtonsVisible(true));
  MainMenu->Hide();
  EXPECT_TRUE(AllMainButtonsVisible(false));
}

TEST_F(MainMenuTest, OptionsHighlightFadesOutWhileStartFadesIn) {
  auto litAlpha = [](int i) { return EngineSpriteInfo(MainMenu->HighlightSprites[i]).a; };
  // Create leaves the second button's highlight fully lit and the first one dark.
  ASSERT_FLOAT_EQ(litAlpha(2), 1.0f);
  ASSERT_FLOAT_EQ(litAlpha(1), 0.0f);

  // Not yet 0.1 s since the last step (0 after creation): nothing moves.
  EngineSetTime(0.05L);
  MainMenu->FadeStep();
  EXPECT_DOUBLE_EQ(MainMenu->HighlightAlpha[1], 0.0);
  EXPECT_DOUBLE_EQ(MainMenu->HighlightAlpha[2], 1.0);

  // Although 0.2 s is two intervals past the last step, one call takes a single step of 0.05, and
  // the sprites' alpha follows the stored values.
  EngineSetTime(0.2L);
  MainMenu->FadeStep();
  EXPECT_NEAR(MainMenu->HighlightAlpha[1], 0.05, 1e-12);
  EXPECT_NEAR(MainMenu->HighlightAlpha[2], 0.95, 1e-12);
  EXPECT_NEAR(litAlpha(1), 0.05f, 1e-6f);
  EXPECT_NEAR(litAlpha(2), 0.95f, 1e-6f);

  // A second call in the same moment takes no second step.
  MainMenu->FadeStep();
  EXPECT_NEAR(MainMenu->HighlightAlpha[1], 0.05, 1e-12);

  // Many steps later: Start has stopped at 1 (within one step), Options has
  // gone down to 0 or just below it, and the others never moved.
  GameTime t = 0.2L;
  // Forty calls 0.125 s apart, each more than 0.1 s after the one before, allow forty steps of
  // 0.05, twice the twenty needed to cross from 0 to 1.
  for (int i = 0; i < 40; ++i) {
    t += 0.125L;
    EngineSetTime(t);
    MainMenu->FadeStep();
  }
  EXPECT_GE(MainMenu->HighlightAlpha[1], 1.0 - 1e-9);
  EXPECT_LT(MainMenu->HighlightAlpha[1], 1.05);
  EXPECT_LE(MainMenu->HighlightAlpha[2], 1e-9);
  EXPECT_GT(MainMenu->HighlightAlpha[2], -0.05 - 1e-9);
  // Buttons 3 to 6 were neither lit nor selected, so they stay at 0.
  for (int i = 3; i <= 6; ++i) EXPECT_DOUBLE_EQ(MainMenu->HighlightAlpha[i], 0.0) << i;
}

TEST_F(MainMenuTest, ActivateOpensEachScreenOverTheShownButtons) {
  struct Case {
    std::uint8_t selection;
    std::uint8_t state;
    std::function<iHandle()> screenSprite;
  };
  const Case cases[] = {
      {2, gsOptions, [] { return OptionsMenu->Sprite; }},
      {3, gsRecords, [] { return RecordsMenu->Sprite; }},
      {4, gsHelp, [] { return HelpMenu->Sprite; }},
      {6, gsQuitConfirm, [] { return QueryDialog->Sprite; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.selection));
    GameState = gsMainMenu;
    MainMenu->Show();
    // The screen's sprite is hidden first, so its visibility afterwards proves Activate showed it.
    iSpriteHide(c.screenSprite());
    MainMenu->Selection = c.selection;
    MainMenu->Activate();
    EXPECT_EQ(GameState, c.state);
    EXPECT_TRUE(Visible(c.screenSprite()));
    // The main buttons stay shown under the opened screen.
    EXPECT_TRUE(AllMainButtonsVisible(true));
    // Hidden again so the next case starts the same way.
    iSpriteHide(c.screenSprite());
  }
  // The screen made after the buttons is the one drawn on top of them.
  const std::vector<iHandle> order = EngineSprites();
  // The sixth lit picture is the last button sprite made, so the options screen, made later, comes
  // after it and is drawn over the buttons.
  EXPECT_LT(std::find(order.begin(), order.end(), MainMenu->HighlightSprites[6]),
            std::find(order.begin(), order.end(), OptionsMenu->Sprite));
}

TEST_F(MainMenuTest, OpeningOptionsRefillsTheWorkingCopyFromTheLiveSettings) {
  Settings.sound = 0;
  Settings.bossKey = 30;
  WorkSettings.sound = 1;
  WorkSettings.windowMode = 0;
  MainMenu->OpenOptions();
  EXPECT_EQ(WorkSettings.sound, 0);
  // The working copy's 0 is overwritten from Settings, which SetUp filled from DefaultSettings, so
  // the expected 1 is the default window mode.
  EXPECT_EQ(WorkSettings.windowMode, 1);
  EXPECT_EQ(WorkSettings.bossKey, 30);
}

TEST_F(MainMenuTest, StartGameLeavesTheMenuForTheLoadingPictureAndTheGameTrack) {
  for (std::uint8_t music : {1, 0}) {
    SCOPED_TRACE(int(music));
    // Stopping the music first means any song seen afterwards was started by StartGame.
    MainForm->StopMusic("1");
    Settings.music = music;
    GameState = gsMainMenu;
    MenuMusic = 1;
    Game->Ready = true;  // the scene already exists: only the menu side is looked at
    MainMenu->Show();
    iSpriteShow(BackgroundSprite);
    iSpriteShow(CursorSprite);
    iSpriteHide(LoadingSprite);
    MainMenu->StartGame();
    EXPECT_EQ(GameState, gsLevelStart);
    EXPECT_EQ(MenuMusic, 0);
    EXPECT_TRUE(AllMainButtonsVisible(false));
    EXPECT_FALSE(Visible(BackgroundSprite));
    EXPECT_FALSE(Visible(CursorSprite));
    EXPECT_TRUE(Visible(LoadingSprite));
    // Starting the game must leave no text printed in the frame prints.
    EXPECT_TRUE(EngineFramePrints().empty());
    if (music) {
      // The song is checked only when the generated tracks exist, as HaveMusic tells.
      if (HaveMusic()) {
        EXPECT_NE(MusicSong, 0u) << "track 2 should play";
      }
    } else {
      EXPECT_EQ(MusicSong, 0u) << "no music with the music off";
    }
  }
}

TEST_F(MainMenuTest, MoreGamesInFullScreenRelaunchesInsteadOfOpeningTheLink) {
  Settings.windowMode = 0;
  GameState = gsMainMenu;
  MainMenu->OpenMoreGames();
  // SetUp never links boss.dat into the test folder, so a six-byte file here can only have been
  // written by OpenMoreGames.
  const std::vector<std::uint8_t> record = ReadGameFile("data/boss.dat");
  ASSERT_EQ(record.size(), 6u);
  // Byte 1 holds the game state at the moment of the call, here the main menu.
  EXPECT_EQ(record[1], gsMainMenu);
  EXPECT_EQ(record[2], 1);
  EXPECT_EQ(record[4], 1);
  EXPECT_EQ(record[5], 0);
  // Timer 4 is enabled, and the window is left in its normal state rather than full screen.
  EXPECT_TRUE(MainForm->TimerEnabled(4));
  EXPECT_EQ(HostGetWindowState(), WindowState::Normal);
}

}  // namespace
}  // namespace menus_test
