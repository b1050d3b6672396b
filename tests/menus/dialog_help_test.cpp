// The yes/no dialog, the help pages and the key-name table.
#include "tests/menus/menu_fixture.h"

#include "online/online_settings.h"
#include "online/score_scheme.h"
#include "online/upload.h"

namespace menus_test {
namespace {

using DialogTest = MenuTest;
using HelpTest = MenuTest;

// Runs each confirm state through AnswerNo with Choice set to 1, so the test shows that escape
// ignores the highlighted answer. Each case names the screen that must show afterwards as a
// callable, so the menu's sprite handle is read only after the answer has run.
TEST_F(DialogTest, EscapeIsNoWhateverTheChoiceShows) {
  struct Case {
    std::uint8_t state;
    std::uint8_t after;
    std::function<iHandle()> screenAfter;
  };
  const Case cases[] = {
      {gsQuitConfirm, gsMainMenu, [] { return MainMenu->PlainSprites[1]; }},
      {gsClearRecordsConfirm, gsRecords, [] { return RecordsMenu->Sprite; }},
      {gsSendScoreConfirm, gsRecords, [] { return RecordsMenu->Sprite; }},
      {gsSendFailed, gsRecords, [] { return RecordsMenu->Sprite; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.state));
    // The table is reset and entry 0 set to 4444 before each case, so any clearing done by the
    // "no" path would show as a different score.
    Records = DefaultRecords();
    Records.entries[0].score = 4444;
    GameState = c.state;
    QueryDialog->Choice = 1;
    QueryDialog->Show();
    QueryDialog->Draw();
    QueryDialog->AnswerNo();
    EXPECT_EQ(GameState, c.after);
    EXPECT_FALSE(Visible(QueryDialog->Sprite));
    EXPECT_TRUE(Visible(c.screenAfter()));
    // Draw ran before AnswerNo, so an empty list of frame prints shows that answering leaves no
    // dialog text for the frame.
    EXPECT_TRUE(EngineFramePrints().empty());
    EXPECT_EQ(Records.entries[0].score, 4444) << "no never clears";
    // Hides both menus so the next case starts with neither shown and its visibility check cannot
    // pass on a leftover screen.
    RecordsMenu->Hide();
    MainMenu->Hide();
  }
}

TEST_F(DialogTest, AnswerRunsOnlyTheChosenSide) {
  // Clearing the table: no keeps it, yes clears it.
  Records.entries[0].score = 4444;
  GameState = gsClearRecordsConfirm;
  // Choice 2 is the "no" side and keeps 4444. With Choice 1 the clear runs and entry 0 reads 1000,
  // the default table's value.
  QueryDialog->Choice = 2;
  QueryDialog->Answer();
  EXPECT_EQ(GameState, gsRecords);
  EXPECT_EQ(Records.entries[0].score, 4444);

  GameState = gsClearRecordsConfirm;
  QueryDialog->Choice = 1;
  QueryDialog->Answer();
  EXPECT_EQ(GameState, gsRecords);
  EXPECT_EQ(Records.entries[0].score, 1000);

  // No answer at all while the score is being sent.
  GameState = gsSendingScore;
  // While the score is being sent, Answer leaves the state unchanged for either choice.
  for (std::uint8_t choice : {1, 2}) {
    QueryDialog->Choice = choice;
    QueryDialog->Answer();
    EXPECT_EQ(GameState, gsSendingScore);
  }
}

TEST_F(DialogTest, LeavingAGameAsksForARecordOrResumes) {
  BuildTinyLevel();
  // A score of 50 earns no place in the table, so "yes" goes straight to the main menu rather than
  // to a record entry.
  Game->Score = 50;  // below every entry
  GameState = gsLeaveGameConfirm;
  QueryDialog->Show();
  QueryDialog->Choice = 1;
  QueryDialog->Answer();
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_FALSE(Visible(QueryDialog->Sprite));
  EXPECT_TRUE(AllMainButtonsVisible(true));
  // Drops the first game object so the second BuildTinyLevel starts from a fresh level.
  ResetGameObject();

  // No: the frozen level goes on, its clocks moved on by the time it stood still.
  BuildTinyLevel();
  // The level's sprites are hidden first, so the later visibility check proves that resuming shows
  // them again.
  for (iHandle s : TinyLevelSprites()) iSpriteHide(s);
  Game->TimeSlowStart = 8;
  PauseStart = 10;
  // Worked numbers: the pause began at 10 and the clock reads 15, so 5 seconds stood still, and
  // TimeSlowStart moves from 8 to 13.
  EngineSetTime(15);
  iSpriteShow(CursorSprite);
  GameState = gsLeaveGameConfirm;
  QueryDialog->Show();
  QueryDialog->Draw();
  QueryDialog->AnswerNo();
  EXPECT_EQ(GameState, gsPlaying);
  EXPECT_NEAR(static_cast<double>(Game->TimeSlowStart), 13.0, 1e-9);
  EXPECT_FALSE(Visible(CursorSprite));
  EXPECT_FALSE(Visible(QueryDialog->Sprite));
  EXPECT_TRUE(EngineFramePrints().empty());
  const TAirEnemy& bird = *Game->AirEnemies[0];
  // The bird's body, its head and its first missile must all be visible again after the resume.
  for (iHandle s : {bird.BodySprite, bird.HeadSprite, bird.Missiles[0]->Sprite}) EXPECT_TRUE(Visible(s)) << s;
}

TEST_F(DialogTest, SendingTheScoreWaitsForTheUploadOverTheFrozenLevel) {
  BuildTinyLevel();
  Game->Score = 2000;
  MenuMusic = 0;
  // Nowhere to send to: the run ends unheard, after the checks below.
  ScoreServer = "http://127.0.0.1:9";
  // Both the first question and the retry after a failure start the send in the same way.
  for (const std::uint8_t asked : {gsSendScoreConfirm, gsSendFailed}) {
    GameState = asked;
    QueryDialog->Show();
    QueryDialog->Choice = 1;
    QueryDialog->Answer();
    EXPECT_EQ(GameState, gsSendingScore);
    EXPECT_EQ(MenuMusic, 0);
    EXPECT_TRUE(Visible(QueryDialog->Sprite));
    EXPECT_EQ(Game->Score, 2000) << "the level stays until the run has ended";
    // Stops the upload on each pass, before the next pass starts another one.
    UploadThread->Stop();
  }
  // Puts back the default server so that later tests see it.
  ScoreServer = score_scheme::kDefaultServer;
}

TEST_F(DialogTest, LeaveToRecordsEndsTheGameOnTheTable) {
  BuildTinyLevel();
  Game->Score = 2000;
  MenuMusic = 0;
  GameState = gsSendFailed;
  QueryDialog->Show();
  // From the failure state, LeaveToRecords ends the game. The score drops to 0, the menu music
  // flag becomes 1, and the table shows with the main buttons.
  QueryDialog->LeaveToRecords();
  EXPECT_EQ(GameState, gsRecords);
  EXPECT_EQ(MenuMusic, 1);
  // The song is checked only where music is available.
  if (HaveMusic()) {
    EXPECT_NE(MusicSong, 0u) << "track 1 plays again";
  }
  EXPECT_EQ(Game->Score, 0);
  EXPECT_TRUE(Visible(RecordsMenu->Sprite));
  EXPECT_TRUE(AllMainButtonsVisible(true));
  EXPECT_FALSE(Visible(QueryDialog->Sprite));
}

// ToggleChoice flips between 1 and 2. AskQuit keeps whatever Choice holds, while AskClearRecords
// sets it to 2, and that 2 then carries over to the next AskQuit.
TEST_F(DialogTest, ChoiceIsKeptBetweenQuestionsExceptTheClearQuestion) {
  QueryDialog->Choice = 1;
  QueryDialog->ToggleChoice();
  EXPECT_EQ(QueryDialog->Choice, 2);
  QueryDialog->ToggleChoice();
  EXPECT_EQ(QueryDialog->Choice, 1);

  MainMenu->AskQuit();
  EXPECT_EQ(QueryDialog->Choice, 1);
  QueryDialog->AnswerNo();
  MainMenu->OpenRecords();
  RecordsMenu->AskClearRecords();
  EXPECT_EQ(QueryDialog->Choice, 2);
  QueryDialog->AnswerNo();
  RecordsMenu->Close();
  MainMenu->AskQuit();
  EXPECT_EQ(QueryDialog->Choice, 2) << "the last answer shows again";
}

TEST_F(DialogTest, DrawPrintsTheStatesQuestionAndTheAnswers) {
  struct Case {
    std::uint8_t state;
    // Each expected line holds its text, x and y.
    std::vector<std::tuple<const char*, float, float>> lines;
  };
  const Case cases[] = {
      {gsQuitConfirm, {{"ВЫЙТИ ИЗ ИГРЫ?", -4.4f, 1}}},
      {gsLeaveGameConfirm, {{"ВЫЙТИ В МЕНЮ?", -4.4f, 1}}},
      {gsSendScoreConfirm,
       {{"ОТПРАВИТЬ", -2.5f, 2}, {"РЕЗУЛЬТАТ", -2.7f, 1}, {"НА СТРАНИЦУ", -3.1f, 0}, {"РЕКОРДОВ?", -2.6f, -1}}},
      {gsClearRecordsConfirm, {{"ОЧИСТИТЬ", -2.2f, 1}, {"РЕКОРДЫ?", -2.3f, -0.5f}}},
      {gsSendFailed,
       {{"НЕВОЗМОЖНО", -3.2f, 2}, {"ПОДКЛЮЧИТЬСЯ", -3.9f, 1}, {"К СЕРВЕРУ.", -3, 0}, {"ПОВТОРИТЬ?", -2.9f, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.state));
    GameState = c.state;
    // With Choice 2, only the "no" answer should print in the highlight colour.
    QueryDialog->Choice = 2;
    QueryDialog->Draw();
    const std::vector<PrintInfo> prints = EngineFramePrints();
    // The two prints after the question lines are the yes and no answers, in that order.
    ASSERT_EQ(prints.size(), c.lines.size() + 2);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const auto& [text, x, y] = c.lines[i];
      EXPECT_EQ(U(prints[i].text), text);
      EXPECT_FLOAT_EQ(prints[i].location.x, x);
      EXPECT_FLOAT_EQ(prints[i].location.y, y);
      EXPECT_FLOAT_EQ(prints[i].size.x, 0.5f);
      EXPECT_TRUE(IsColour(prints[i], kNormalColour));
    }
    const PrintInfo& yes = prints[c.lines.size()];
    const PrintInfo& no = prints[c.lines.size() + 1];
    EXPECT_EQ(U(yes.text), "ДА");
    EXPECT_EQ(U(no.text), " НЕТ");
    EXPECT_FLOAT_EQ(yes.location.x, -3);
    EXPECT_FLOAT_EQ(no.location.x, 1.5f);
    EXPECT_FLOAT_EQ(yes.location.y, -2.5f);
    EXPECT_TRUE(IsColour(yes, kNormalColour));
    EXPECT_TRUE(IsColour(no, kHighlightColour));
  }
}

// In the sending state only the two waiting lines print, both in red, and no answers are drawn.
TEST_F(DialogTest, WaitingForTheUploadDrawsNoAnswers) {
  GameState = gsSendingScore;
  QueryDialog->Choice = 1;
  QueryDialog->Draw();
  EXPECT_EQ(PrintTexts(), (std::vector<std::string>{"ПОЖАЛУЙСТА", "ПОДОЖДИТЕ..."}));
  const float red[4] = {1, 0, 0, 1};
  for (const PrintInfo& p : EngineFramePrints()) EXPECT_TRUE(IsColour(p, red));
}

// --- Help pages ------------------------------------------------------------------------------

int ShownPage() {
  // Returns the one visible page among 1..9, or 0 when none shows. It fails the test if two pages
  // are visible at once.
  int shown = 0;
  for (int i = 1; i <= 9; ++i) {
    if (EngineSpriteInfo(HelpMenu->PageSprites[i]).visible) {
      EXPECT_EQ(shown, 0) << "two pages shown at once";
      shown = i;
    }
  }
  return shown;
}

TEST_F(HelpTest, PagesWrapAndOnlyOneShows) {
  MainMenu->OpenHelp();
  EXPECT_EQ(GameState, gsHelp);
  EXPECT_EQ(ShownPage(), 1);
  // TurnPage(true) steps back, so from page 1 it wraps to 9. TurnPage(false) steps forward, so
  // page 9 wraps to 1.
  HelpMenu->TurnPage(true);
  EXPECT_EQ(HelpMenu->Page, 9);
  EXPECT_EQ(ShownPage(), 9);
  HelpMenu->TurnPage(false);
  EXPECT_EQ(ShownPage(), 1);
  HelpMenu->TurnPage(false);
  EXPECT_EQ(ShownPage(), 2);
  // Page is set directly while page 2 still shows. The turn to page 1 proves that TurnPage starts
  // from the field and hides the page that was shown.
  HelpMenu->Page = 9;
  HelpMenu->TurnPage(false);
  EXPECT_EQ(ShownPage(), 1);

  // Activating label 1 acts like turning back, and label 2 like turning forward.
  HelpMenu->LabelSelection = 1;
  HelpMenu->Activate();
  EXPECT_EQ(ShownPage(), 9);
  HelpMenu->LabelSelection = 2;
  HelpMenu->Activate();
  EXPECT_EQ(ShownPage(), 1);
}

TEST_F(HelpTest, ReopeningStartsAtPageOneButKeepsTheLabel) {
  MainMenu->OpenHelp();
  // Two forward turns leave page 3 showing before the help is closed.
  HelpMenu->TurnPage(false);
  HelpMenu->TurnPage(false);
  HelpMenu->MoveLabel(true);  // 1 -> 3, "back"
  EXPECT_EQ(HelpMenu->LabelSelection, 3);
  HelpMenu->Draw();
  HelpMenu->Activate();  // closes
  EXPECT_EQ(GameState, gsMainMenu);
  // Closing hides every page, the help sprite and its printed labels.
  EXPECT_EQ(ShownPage(), 0);
  EXPECT_FALSE(Visible(HelpMenu->Sprite));
  EXPECT_TRUE(EngineFramePrints().empty());
  EXPECT_TRUE(AllMainButtonsVisible(true));

  MainMenu->OpenHelp();
  // Reopening resets the page to 1 but keeps label 3 selected.
  EXPECT_EQ(HelpMenu->Page, 1);
  EXPECT_EQ(ShownPage(), 1);
  EXPECT_EQ(HelpMenu->LabelSelection, 3);
  HelpMenu->Draw();
  struct Label {
    const char* text;
    float x;
    bool lit;
  };
  // All three labels sit at y -7 with size 0.25 by 0.5. Only the selected "back" label at x 3.8 is
  // lit.
  for (const Label& l : {Label{"ПРЕДЫДУЩАЯ", -5.2f, false}, Label{"СЛЕДУЮЩАЯ", -0.5f, false}, Label{"НАЗАД", 3.8f, true}}) {
    SCOPED_TRACE(l.text);
    const PrintInfo p = FindPrint(l.text);
    EXPECT_FLOAT_EQ(p.location.x, l.x);
    EXPECT_FLOAT_EQ(p.location.y, -7);
    EXPECT_FLOAT_EQ(p.size.x, 0.25f);
    EXPECT_FLOAT_EQ(p.size.y, 0.5f);
    EXPECT_TRUE(IsColour(p, l.lit ? kHighlightColour : kNormalColour));
  }
}

// --- Key names --------------------------------------------------------------------------------

TEST(KeyNames, TableGivesTheNamesAndNothingElse) {
  // Codes with no name inside the table, and codes outside it such as -1 and 1000, give an empty
  // name.
  const std::pair<int, const char*> cases[] = {
      {0, ""},     {1, "ESCAPE"},  {2, "1"},     {10, "9"},   {11, "0"},  {12, "-"},         {13, "="},
      {14, "BACKSPACE"}, {15, "TAB"}, {16, "Й"},   {21, "Н"},   {27, "Ъ"},  {28, ""},          {29, ""},
      {30, "Ф"},   {33, "А"},       {40, "Э"},    {41, ""},    {43, ""},   {44, "Я"},         {49, "Т"},  {50, "Ь"},
      {52, "Ю"},   {53, ""},        {58, ""},     {59, "F1"},  {68, "F10"}, {69, ""},        {86, ""},
      {87, "F11"}, {88, "F12"},     {89, ""},     {200, ""},   {255, ""},  {-1, ""},          {1000, ""},
  };
  // KeyName's bytes are converted to UTF-8 before they are compared with the literals.
  for (const auto& [code, name] : cases) EXPECT_EQ(Cp866ToUtf8(KeyName(code)), name) << code;
}

TEST(KeyNames, LetterKeysAreExactlyTheOneLetterNames) {
  int letters = 0;
  for (int code = 0; code <= 255; ++code) {
    const std::string name = KeyName(code);
    // A one-letter name is a single byte of 0x80 or more. So "1", "-" and "=" are one byte long
    // but are not letters.
    const bool oneLetter = name.size() == 1 && static_cast<unsigned char>(name[0]) >= 0x80;
    EXPECT_EQ(IsLetterKey(code), oneLetter) << code;
    letters += IsLetterKey(code);
  }
  // Exactly 32 codes in 0..255 are letter keys.
  EXPECT_EQ(letters, 32);
  EXPECT_FALSE(IsLetterKey(-1));
  // 256 + 16 would land on code 16 if codes wrapped, yet it is still no letter key.
  EXPECT_FALSE(IsLetterKey(256 + 16));
}

}  // namespace
}  // namespace menus_test
