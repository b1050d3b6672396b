// The keys of a running game, the pause, typing, the boss key and the window's
// events.
#include "tests/app/shell_fixture.h"
#include "online/upload.h"

namespace apptest {
namespace {

using InputTest = ShellTest;

TEST_F(InputTest, BothArrowsHeldActAsRightOnly) {
  StartPlaying();
  // Hold keeps the key down across the later frames. Left is still held when Right joins.
  Hold(key::Left);
  Frame(3);
  ASSERT_FALSE(Game->Hero->FacingRight);
  Hold(key::Right);
  Frame();
  // With both arrows down, Right wins. Holding Left first and then adding Right turns the hero
  // right and keeps him walking.
  EXPECT_TRUE(Game->Hero->FacingRight);
  EXPECT_TRUE(Game->Hero->Walking);
}

TEST_F(InputTest, UpInTheAirIsIgnored) {
  StartPlaying();
  struct Case {
    const char* name;
    bool THero::*flag;
  };
  for (const Case c : {Case{"falling", &THero::Falling}, Case{"rising", &THero::Rising}}) {
    THero& hero = *Game->Hero;
    hero.*(c.flag) = true;
    hero.TakingOff = false;
    // Only the keyboard step: a whole frame would let the hero's update land it.
    EngineKeyPress(key::Up);
    HandleKeyboard();
    EngineKeyRelease(key::Up);
    EngineEndInputFrame();
    EXPECT_FALSE(hero.TakingOff) << c.name;
    // The flag is reset at the end of each case. Otherwise the hero would still be airborne for
    // the next case and for the final ground jump.
    hero.*(c.flag) = false;
  }
  Tap(key::Up);
  EXPECT_TRUE(Game->Hero->TakingOff || Game->Hero->Rising) << "on the ground Up jumps";
}

TEST_F(InputTest, StunBlocksMoveJumpAttackAndCastButNotSpellSelection) {
  StartPlaying();
  THero& hero = *Game->Hero;
  hero.Spells = {{QuakeSpell, 1}, {LightningSpell, 1}};
  hero.SelectedSpell = 0;
  Game->StunActive = true;
  Game->StunStart = iSystemTimer();
  // Each key is checked on its own frame. The spell checks must show that neither Space nor
  // Numpad0 cast, since a cast would use up the Quake's count of 1.
  for (int code : {key::Right, key::Up, key::LeftCtrl, key::Down, key::Space, key::Numpad0}) {
    EngineKeyPress(code);
    HandleKeyboard();
    EngineKeyRelease(code);
    EngineEndInputFrame();
    EXPECT_FALSE(hero.Walking) << code;
    EXPECT_FALSE(hero.TakingOff) << code;
    EXPECT_FALSE(hero.Attacking) << code;
    EXPECT_EQ(hero.Spells.size(), 2u) << code;
    EXPECT_EQ(hero.Spells[0].Count, 1) << code;
  }
  EngineMouseMove(400, 300);
  EngineMouseClick(0);
  HandleMouseButtons();
  EngineEndInputFrame();
  EXPECT_FALSE(hero.Attacking) << "a click attacks only when not stunned";

  // A and Z cycle the selection even while stunned. The two spells wrap: 0 goes to 1 with A, and 1
  // goes back to 0 with Z.
  EngineKeyPress(key::A);
  HandleKeyboard();
  EngineKeyRelease(key::A);
  EngineEndInputFrame();
  EXPECT_EQ(hero.SelectedSpell, 1);
  EngineKeyPress(key::Z);
  HandleKeyboard();
  EngineKeyRelease(key::Z);
  EngineEndInputFrame();
  EXPECT_EQ(hero.SelectedSpell, 0);
}

TEST_F(InputTest, PauseShiftsOnlyTheRunningGameDelays) {
  StartPlaying();
  // Each delay gets a distinct offset (1 to 6 seconds back). A clock that was moved by the wrong
  // amount, or shifted twice, shows up as an unequal result.
  const GameTime t0 = iSystemTimer();
  Game->TimeSlowStart = t0 - 1;
  Game->StunStart = t0 - 2;
  Game->QuakeStart = t0 - 3;
  Game->LightningStart = t0 - 4;
  WalkPressTime = t0 - 5;
  std::vector<GameTime> blows;
  for (auto& enemy : Game->GroundEnemies) {
    enemy->LastBlowTime = t0 - 6;
    blows.push_back(enemy->LastBlowTime);
  }

  Tap(key::Pause);
  ASSERT_EQ(GameState, gsPaused);
  // At 60 frames a second, 600 frames are ten seconds. The 10.1 upper bound below leaves room for
  // the few frames of pausing and resuming.
  Frame(600);  // ten seconds frozen
  EXPECT_EQ(GameState, gsPaused);
  EngineKeyPress(key::Pause);
  Frame();
  EngineKeyRelease(key::Pause);
  ASSERT_EQ(GameState, gsPlaying);

  // Every running delay moves by the same time spent paused.
  const GameTime d = Game->TimeSlowStart - (t0 - 1);
  EXPECT_GT(d, 10.0L);
  EXPECT_LT(d, 10.1L);
  EXPECT_EQ(Game->StunStart, t0 - 2 + d);
  EXPECT_EQ(Game->QuakeStart, t0 - 3 + d);
  EXPECT_EQ(WalkPressTime, t0 - 5 + d);
  ASSERT_EQ(Game->GroundEnemies.size(), blows.size());
  for (std::size_t i = 0; i < blows.size(); ++i) {
    EXPECT_EQ(Game->GroundEnemies[i]->LastBlowTime, blows[i] + d) << "walking enemy " << i;
  }
  EXPECT_EQ(Game->LightningStart, t0 - 4) << "the lightning's clock is not moved";
}

TEST_F(InputTest, PausingKeepsARunningTimeSlowsRemainingTime) {
  StartPlaying();
  // A time slow that began half a second ago.
  Game->TimeSlowActive = true;
  // The time slow started 0.5 s earlier. After ten seconds of pause its elapsed time must still be
  // about 0.5 s, within three frames (3/60 s), and it must still be running.
  Game->TimeSlowStart = iSystemTimer() - 0.5L;
  const GameTime elapsedBefore = iSystemTimer() - Game->TimeSlowStart;
  Tap(key::Pause);
  Frame(600);
  EngineKeyPress(key::Pause);
  Frame();
  EngineKeyRelease(key::Pause);
  ASSERT_EQ(GameState, gsPlaying);
  EXPECT_TRUE(Game->TimeSlowActive);
  const GameTime elapsedAfter = iSystemTimer() - Game->TimeSlowStart;
  EXPECT_NEAR(static_cast<double>(elapsedAfter), static_cast<double>(elapsedBefore), 3.0 / 60);
}

TEST_F(InputTest, TypingTakesOneLetterAFrameUpToTenCharacters) {
  GameState = gsRecordEntryName;
  // Letter text is taken from KeyName rather than written out. This keeps the test independent of
  // how key 16 is named.
  const std::string q = KeyName(16);
  ASSERT_FALSE(q.empty());

  RecordEntry->EntryName.clear();
  Tap(key::Backspace);
  EXPECT_EQ(RecordEntry->EntryName, "") << "Backspace on an empty text";

  // Both codes are down in the same frame. Only the lower code, 16, is typed.
  EngineKeyPress(17);  // W
  EngineKeyPress(16);  // Q
  Frame();
  EngineKeyRelease(16);
  EngineKeyRelease(17);
  EXPECT_EQ(RecordEntry->EntryName, q) << "two letters in one frame: the lower code only";

  // The text is filled to its limit of ten letters. An eleventh is refused, and one Backspace
  // brings the length to 9.
  RecordEntry->EntryName = std::string(10, q[0]);
  Tap(18);
  EXPECT_EQ(RecordEntry->EntryName.size(), 10u) << "an eleventh letter";
  Tap(key::Backspace);
  EXPECT_EQ(RecordEntry->EntryName.size(), 9u);

  // Code 2 is not taken as a letter. Enter then ends the typing and moves to gsRecordEntry.
  Tap(2);  // a digit is not typed
  EXPECT_EQ(RecordEntry->EntryName.size(), 9u);
  Tap(key::Enter);
  EXPECT_EQ(GameState, gsRecordEntry);
}

TEST_F(InputTest, CountryTypingLeavesWithUpOrDownByMovingTheSelectionUp) {
  // Up and Down both leave country typing the same way. The options menu comes back with Selection
  // 3, one above the country line at 4.
  for (int code : {key::Up, key::Down}) {
    GameState = gsOptionsEditCountry;
    OptionsMenu->Selection = 4;
    WorkSettings.country.assign("");
    Tap(16);
    EXPECT_EQ(WorkSettings.country.str(), KeyName(16));
    Tap(code);
    EXPECT_EQ(GameState, gsOptions) << code;
    EXPECT_EQ(OptionsMenu->Selection, 3) << code;
  }
}

TEST_F(InputTest, BossKeyCapture) {
  struct Case {
    const char* name;
    std::vector<int> held;
    int pressed;
    int storedKey;
    int storedShift;
    std::uint8_t stateAfter;
  };
  const Case cases[] = {
      {"Shift+Q stores Q with Shift", {key::LeftShift}, 16, 16, 1, gsOptions},
      {"Left Shift alone stores nothing", {}, key::LeftShift, 88, 0, gsOptionsCaptureKey},
      {"Escape is not captured", {}, key::Escape, 88, 0, gsOptionsCaptureKey},
      {"the boss key itself ends the capture", {}, key::F12, 88, 0, gsOptions},
      {"F1", {}, key::F1, key::F1, 0, gsOptions},
  };
  for (const Case& c : cases) {
    GameState = gsOptionsCaptureKey;
    // WorkSettings is refilled from Settings for each case. An unstored capture then leaves
    // bossKey at the value Settings holds, 88, with shift 0.
    WorkSettings = Settings;
    // Held keys go down a frame before the tap. Shift is therefore already held when Q is pressed
    // in the first case.
    for (int k : c.held) EngineKeyPress(k);
    Frame();
    Tap(c.pressed);
    for (int k : c.held) EngineKeyRelease(k);
    Frame();
    EXPECT_EQ(WorkSettings.bossKey, c.storedKey) << c.name;
    EXPECT_EQ(WorkSettings.bossShift, c.storedShift) << c.name;
    EXPECT_EQ(GameState, c.stateAfter) << c.name;
    // Capturing a boss key must never count as pressing the boss key, not even F12 itself.
    EXPECT_FALSE(HideMuted) << c.name << ": the capture never hides the game";
  }
}

TEST_F(InputTest, BossKeyHidesAWindowedGameAndTheSoundComesBack) {
  Settings.bossKey = key::F12;
  // bossCtrl asks for Ctrl. F12 alone does nothing, while RightCtrl with F12 hides the game, so
  // either Ctrl key meets the requirement.
  Settings.bossCtrl = 1;
  Tap(key::F12);
  EXPECT_FALSE(HideMuted) << "the boss key needs exactly its modifiers";

  Hold(key::RightCtrl);
  Tap(key::F12);
  EXPECT_TRUE(HideMuted);
  EXPECT_EQ(HostGetWindowState(), WindowState::Minimized);
  EXPECT_EQ(Settings.music, 0);
  EXPECT_EQ(Settings.sound, 0);
  // SavedMusic and SavedSound keep the player's 1s while Settings shows 0. Restoring the window
  // puts the 1s back into Settings.
  EXPECT_EQ(SavedMusic, 1);
  EXPECT_EQ(SavedSound, 1);

  Frame(5);
  EXPECT_TRUE(HideMuted) << "muted while the window stays minimised";
  HostSetWindowState(WindowState::Normal);
  Frame();
  EXPECT_FALSE(HideMuted);
  EXPECT_EQ(Settings.music, 1);
  EXPECT_EQ(Settings.sound, 1);
}

TEST_F(InputTest, BossKeyOutsideTheKeyRangeMatchesNoKey) {
  // 344 has 88 (F12) as its low byte.
  Settings.bossKey = 344;
  Tap(key::F12);
  EXPECT_FALSE(HideMuted);
  EXPECT_EQ(HostGetWindowState(), WindowState::Normal);
}

TEST_F(InputTest, CloseButtonAndMinimise) {
  GameState = gsPlaying;
  StartPlaying();
  EngineWindowEvent(HostWindowEvent::Close);
  Frame();
  EXPECT_EQ(GameState, gsPlaying) << "the close button does nothing while playing";

  EngineWindowEvent(HostWindowEvent::Minimize);
  Frame();
  EXPECT_EQ(GameState, gsPaused);
  EXPECT_EQ(HostGetWindowState(), WindowState::Minimized);
  HostSetWindowState(WindowState::Normal);

  DropLevel();
  GameState = gsMainMenu;
  // Choice is set to 1 before the close. The check below shows the quit question always opens on
  // choice 2.
  QueryDialog->Choice = 1;
  EngineWindowEvent(HostWindowEvent::Close);
  Frame();
  EXPECT_EQ(GameState, gsQuitConfirm);
  EXPECT_EQ(QueryDialog->Choice, 2) << "the quit question comes up on no";
}

// Over a level that is still there, or a finished game whose high score is
// being entered or sent, the close button does nothing, as in play; on the
// menus' screens it asks whether to quit; on the exit screen it ends the
// program. Every state is in the table.
TEST_F(InputTest, CloseButtonPerState) {
  struct Case {
    const char* name;
    std::uint8_t state;
    bool level;
    std::uint8_t after;
  };
  const Case cases[] = {
      {"playing", gsPlaying, true, gsPlaying},
      {"main menu", gsMainMenu, false, gsQuitConfirm},
      {"options", gsOptions, false, gsQuitConfirm},
      {"help", gsHelp, false, gsQuitConfirm},
      {"options: country", gsOptionsEditCountry, false, gsQuitConfirm},
      {"options: boss key", gsOptionsCaptureKey, false, gsQuitConfirm},
      {"quit question", gsQuitConfirm, false, gsQuitConfirm},
      {"records", gsRecords, false, gsQuitConfirm},
      {"clear-records question", gsClearRecordsConfirm, false, gsQuitConfirm},
      {"paused", gsPaused, true, gsPaused},
      {"level banner", gsLevelComplete, true, gsLevelComplete},
      {"leave-game question", gsLeaveGameConfirm, true, gsLeaveGameConfirm},
      {"level start", gsLevelStart, true, gsPlaying},
      {"record entry", gsRecordEntry, true, gsRecordEntry},
      {"record entry: name", gsRecordEntryName, true, gsRecordEntryName},
      {"record entry: country", gsRecordEntryCountry, true, gsRecordEntryCountry},
      {"death animation", gsHeroDying, true, gsHeroDying},
      {"send question", gsSendScoreConfirm, true, gsSendScoreConfirm},
      {"game over", gsGameOver, true, gsGameOver},
      {"sending the score", gsSendingScore, true, gsSendingScore},
      {"send failed question", gsSendFailed, true, gsSendFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.level) StartPlaying();
    // The state is forced after StartPlaying, so each case starts with a level present when the
    // table asks for one.
    GameState = c.state;
    // Score 5000 and Choice 1 are planted so the checks below can tell whether the close cleared
    // the game or changed the choice.
    Game->Score = 5000;
    QueryDialog->Choice = 1;
    EngineWindowEvent(HostWindowEvent::Close);
    Frame();
    EXPECT_EQ(GameState, c.after);
    // CloseButtonIgnored must agree with the observed result for each state. It is true exactly
    // when the close did not open the quit question.
    EXPECT_EQ(CloseButtonIgnored(c.state), c.after != gsQuitConfirm);
    if (c.after == gsQuitConfirm) {
      EXPECT_EQ(QueryDialog->Choice, 2) << "the quit question comes up on no";
    } else {
      // The finished game is still there to be entered, sent or played on.
      EXPECT_EQ(Game->Score, 5000);
      // Timer 3 is the one the exit screen's close turns on below. Here it must stay off, since
      // the game does not end.
      EXPECT_FALSE(MainForm->TimerEnabled(3));
    }
    // The dialog is hidden and the level dropped, so the next row starts clean.
    QueryDialog->Hide();
    DropLevel();
  }
  // The exit screen ends the program as its exit button does.
  GameState = gsExitScreen;
  EngineWindowEvent(HostWindowEvent::Close);
  // HostRunFrame is used here instead of Frame. The check is on the timer the exit screen's close
  // turns on.
  HostRunFrame();
  EXPECT_TRUE(MainForm->TimerEnabled(3));
  EXPECT_FALSE(CloseButtonIgnored(gsExitScreen));
}

// Escape and Enter in one frame on the send question (yes chosen): one
// answer, Escape's no; the game it left is not sent as a score of 0.
TEST_F(InputTest, EscapeAndEnterTogetherOnTheSendQuestionGiveOneAnswer) {
  for (std::uint8_t state : {gsSendScoreConfirm, gsSendFailed}) {
    SCOPED_TRACE(int(state));
    StartPlaying();
    Game->Score = 5000;
    GameState = state;
    QueryDialog->Show();
    // Choice 1 is the yes the comment above speaks of. Escape's no must still win over Enter's yes
    // in the same frame.
    QueryDialog->Choice = 1;
    EngineKeyPress(key::Escape);
    EngineKeyPress(key::Enter);
    Frame();
    EngineKeyRelease(key::Escape);
    EngineKeyRelease(key::Enter);
    EXPECT_EQ(GameState, gsRecords);
    Frame();
    // One more frame still shows the records screen, so no score upload was started. The thread is
    // stopped anyway before the next state runs.
    EXPECT_EQ(GameState, gsRecords) << "no upload was started";
    UploadThread->Stop();
    RecordsMenu->Hide();
    DropLevel();
  }
}

TEST_F(InputTest, PointerOutsideTheWindowNeitherHoversNorClicks) {
  GameState = gsMainMenu;
  MainMenu->Selection = 1;
  // Over the sixth button (x 0, y -10 in world units) but outside the window.
  EngineMouseMove(400, 700);
  EngineMouseClick(0);
  Frame();
  EXPECT_EQ(MainMenu->Selection, 1);
  EXPECT_EQ(GameState, gsMainMenu);
  // Inside, the hover picks the button under the pointer.
  EngineMouseMove(400, 550);
  Frame();
  EXPECT_EQ(MainMenu->Selection, 6);
}

}  // namespace
}  // namespace apptest
