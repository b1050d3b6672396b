// The high-score table screen, clearing it, the search for a new record and
// the record entry screen.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "online/online_settings.h"
#include "online/score_scheme.h"
#include "tests/menus/menu_fixture.h"
#include "platform/platform.h"

namespace menus_test {
namespace {

using RecordsTest = MenuTest;

// The names start at one left edge and the scores end at one right edge in the
// proportional display font, whatever their letters and digits.
TEST_F(RecordsTest, DrawLinesUpNamesAndScoresInColumns) {
  // The row and column checks measure each print with EngineTextWidth in this font, so without the
  // font file the test is skipped rather than run on widths it cannot measure.
  if (!HostFileExists("data\\_font\\Lezvie KK.wid")) GTEST_SKIP() << "the generated font is not in the game folder";
  Records.entries[0].name.assign(cp866("ЖЖЖЖЖЖЖЖЖЖ"));  // ten of the widest letter
  Records.entries[0].score = 1234567;                     // more digits than the others
  Records.entries[1].name.assign(cp866("ИЛЬЯ"));
  Records.entries[1].score = 111;
  // The tenth entry gets an empty name and a negative score: its row must then hold only a score
  // print, and a score with a minus sign must still end at the same right edge.
  Records.entries[9].name.assign("");
  Records.entries[9].score = -5;
  GameState = gsRecords;
  // With Selection 3, only the third label (the site link) is expected in the highlight colour
  // below.
  RecordsMenu->Selection = 3;
  RecordsMenu->Draw();

  // The prints of each row, by their height.
  std::vector<PrintInfo> rows[11];
  // Prints are sorted into rows by height alone: row i sits at y = 6.5 - 1.12 i, so row 1 is at
  // 5.38 and row 10 at -4.7; the 1e-4 tolerance absorbs the float-against-double rounding.
  for (const PrintInfo& p : EngineFramePrints()) {
    for (int i = 1; i <= 10; ++i) {
      if (std::fabs(p.location.y - (6.5 - 1.12 * i)) < 1e-4) rows[i].push_back(p);
    }
  }
  // Rows 3 to 9 keep the default table, named ТОРН with scores 1100 - 100 i, so row 3 shows 800
  // and row 9 shows 200.
  const std::string names[10] = {"ЖЖЖЖЖЖЖЖЖЖ", "ИЛЬЯ", "ТОРН", "ТОРН", "ТОРН", "ТОРН", "ТОРН", "ТОРН", "ТОРН", ""};
  const std::string scores[10] = {"1234567", "111", "800", "700", "600", "500", "400", "300", "200", "-5"};
  float scoreRight = 0;
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    const bool hasName = !names[i - 1].empty();
    // An empty name leaves no print, so that row has one print. In a full row the name comes
    // first, which is why back() is taken as the score and front() as the name.
    ASSERT_EQ(rows[i].size(), hasName ? 2u : 1u);
    const PrintInfo& score = rows[i].back();
    EXPECT_EQ(U(score.text), scores[i - 1]);
    const float right = score.location.x + EngineTextWidth(score.text.c_str(), score.size, score.spacing, score.font);
    // The first row's right edge becomes the column that every later row must match.
    if (i == 1) scoreRight = right;
    EXPECT_NEAR(right, scoreRight, 1e-4) << "the scores' right edges line up";
    if (hasName) {
      const PrintInfo& name = rows[i].front();
      EXPECT_EQ(U(name.text), names[i - 1]);
      EXPECT_FLOAT_EQ(name.location.x, -5.5f);
      const float nameRight = name.location.x + EngineTextWidth(name.text.c_str(), name.size, name.spacing, name.font);
      // Row 1 is the tightest case, with ten wide letters against a seven-digit score.
      EXPECT_LT(nameRight, score.location.x) << "a name runs into its score";
    }
    for (const PrintInfo& p : rows[i]) {
      EXPECT_FLOAT_EQ(p.size.x, 0.5f);
      EXPECT_FLOAT_EQ(p.size.y, 0.5f);
      EXPECT_FLOAT_EQ(p.spacing, 0.1f);
      // Names and scores are expected in red whatever the Selection; only the labels below follow
      // it.
      const float red[4] = {1, 0, 0, 1};
      EXPECT_TRUE(IsColour(p, red));
    }
  }

  struct Label {
    const char* text;
    float x, y, sx, sy;
    bool highlighted;
  };
  // The site link is printed narrower (0.25) than it is high, unlike the other two labels at 0.3.
  const Label labels[] = {{"НАЗАД", -6.5f, -7, 0.3f, 0.3f, false},
                          {"ОЧИСТИТЬ РЕКОРДЫ", -3.5f, -8, 0.3f, 0.3f, false},
                          {"ПОСМОТРЕТЬ РЕКОРДЫ НА САЙТЕ", -2, -7, 0.25f, 0.3f, true}};
  for (const Label& l : labels) {
    SCOPED_TRACE(l.text);
    const PrintInfo p = FindPrint(l.text);
    EXPECT_FLOAT_EQ(p.location.x, l.x);
    EXPECT_FLOAT_EQ(p.location.y, l.y);
    EXPECT_FLOAT_EQ(p.size.x, l.sx);
    EXPECT_FLOAT_EQ(p.size.y, l.sy);
    EXPECT_TRUE(IsColour(p, l.highlighted ? kHighlightColour : kNormalColour));
  }
}

TEST_F(RecordsTest, ClearRecordsRestoresTheDefaultTableAndItsFile) {
  // Every entry is overwritten first, so the defaults found afterwards can only come from
  // ClearRecords.
  for (auto& entry : Records.entries) {
    entry.name.assign("ABCDEFGH");
    entry.score = 77;
  }
  fs::create_directories(dir_ / "data");
  // A stale file is left in place, so the byte comparison below proves that it was rewritten.
  std::ofstream(dir_ / "data" / "records.dat") << "stale";
  // The clear is started from its confirmation dialog, so the checks below can see the dialog
  // hidden and the records screen shown again.
  GameState = gsClearRecordsConfirm;
  QueryDialog->Show();

  RecordsMenu->ClearRecords();

  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(U(Records.entries[i - 1].name.str()), "ТОРН");
    // The defaults run from 1000 at place 1 down to 100 at place 10.
    EXPECT_EQ(Records.entries[i - 1].score, 1100 - 100 * i);
  }
  // Only the length and four letters were written: the old fifth letter stays
  // behind the length.
  EXPECT_EQ(Records.entries[0].name.chars[4], 'E');
  // The file must hold exactly EncodeRecords' 160 bytes, which is 16 for each of the ten entries.
  const std::array<std::uint8_t, 160> bytes = EncodeRecords(Records);
  EXPECT_EQ(ReadGameFile("data/records.dat"), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(GameState, gsRecords);
  EXPECT_FALSE(Visible(QueryDialog->Sprite));
  EXPECT_TRUE(Visible(RecordsMenu->Sprite));
}

TEST_F(RecordsTest, ActivateClosesOrAsksBeforeClearing) {
  MainMenu->OpenRecords();
  // Item 1 leaves the screen: back to the main menu with every button shown.
  RecordsMenu->Selection = 1;
  RecordsMenu->Activate();
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_FALSE(Visible(RecordsMenu->Sprite));
  EXPECT_TRUE(AllMainButtonsVisible(true));

  MainMenu->OpenRecords();
  // Choice is set to 1 first, so finding 2 afterwards proves that the question resets it.
  QueryDialog->Choice = 1;
  RecordsMenu->Selection = 2;
  RecordsMenu->Activate();
  EXPECT_EQ(GameState, gsClearRecordsConfirm);
  EXPECT_EQ(QueryDialog->Choice, 2) << "the clear question comes up on no";
  EXPECT_TRUE(Visible(QueryDialog->Sprite));
  EXPECT_FALSE(Visible(RecordsMenu->Sprite));
}

// In full screen the test looks for no opened page; it reads back the six-byte data/boss.dat,
// whose second byte must hold gsRecords, and expects timer 4 to be running.
TEST_F(RecordsTest, OnlineTableInFullScreenRelaunchesWithTheTablePageByte) {
  Settings.windowMode = 0;
  GameState = gsRecords;
  RecordsMenu->OpenRecordsSite();
  const std::vector<std::uint8_t> record = ReadGameFile("data/boss.dat");
  ASSERT_EQ(record.size(), 6u);
  EXPECT_EQ(record[1], gsRecords);
  EXPECT_EQ(record[2], 1);
  EXPECT_EQ(record[4], 0);
  EXPECT_EQ(record[5], 1);
  EXPECT_TRUE(MainForm->TimerEnabled(4));
}

TEST_F(RecordsTest, OnlineTableInWindowOpensThePageOnTheConfiguredServer) {
  Settings.windowMode = 1;
  // A server with its own port, so the check below shows the address is built from ScoreServer as
  // it stands.
  ScoreServer = "http://scores.example.org:9000";
  // No opener on the path: only what was asked for is looked at.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  PlatformSetEnv("PATH", Utf8FromPath(dir_ / "nobin"));
  // This first take discards any opens recorded earlier, so only OpenRecordsSite's are counted.
  EngineTakeShellOpens();
  RecordsMenu->OpenRecordsSite();
  const std::vector<std::string> opened = EngineTakeShellOpens();
  // PATH and the server are restored before the assertions, because a failing ASSERT would return
  // and leave them changed for later tests.
  PlatformSetEnv("PATH", savedPath);
  ScoreServer = score_scheme::kDefaultServer;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "http://scores.example.org:9000/cgi/version.pl?prg=Grimvale&show&type=0");
}

// --- The search for a new record -------------------------------------------------------

TEST_F(RecordsTest, SearchFindsTheBestPlaceTheScoreBeats) {
  struct Case {
    std::int32_t score;
    std::int32_t place;  // 0: no place
  };
  // A score gets a place only by beating an entry strictly. For example, 900 ties the second (900)
  // but beats the third (800), so it gets place 3; 101 beats only the tenth (100); -1 beats none.
  const Case cases[] = {
      {100, 0},   // equal to the tenth: not enough
      {101, 10},  // one more: the last place
      {900, 3},   // equal to the second: behind it
      {950, 2},
      {5000, 1},
      {-1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    // Each case rebuilds the level, because a miss resets the game and a hit hides the level's
    // sprites.
    BuildTinyLevel();
    Game->Score = c.score;
    NewRecordPlace = 0;
    Settings.country.assign(cp866("ГЕРМАНИЯ"));
    // EntryCountry is cleared, so finding ГЕРМАНИЯ afterwards proves it was copied from Settings.
    RecordEntry->EntryCountry.clear();
    // The search starts from the leave-game dialog, with MenuMusic at 0, so either outcome can be
    // told apart: the dialog is hidden in both cases, and MenuMusic becomes 1 only when no place
    // is found.
    GameState = gsLeaveGameConfirm;
    QueryDialog->Show();
    MenuMusic = 0;

    CheckNewRecord();

    EXPECT_EQ(NewRecordPlace, c.place);
    EXPECT_FALSE(Visible(QueryDialog->Sprite));
    if (c.place != 0) {
      EXPECT_EQ(GameState, gsRecordEntryName);
      EXPECT_TRUE(Visible(RecordEntry->Sprite));
      EXPECT_EQ(U(RecordEntry->EntryCountry), "ГЕРМАНИЯ");
      EXPECT_EQ(MenuMusic, 0) << "the game is not over for the music until the entry is done";
      for (iHandle s : TinyLevelSprites()) EXPECT_FALSE(Visible(s)) << s;
    } else {
      EXPECT_EQ(GameState, gsMainMenu);
      EXPECT_EQ(MenuMusic, 1);
      EXPECT_TRUE(AllMainButtonsVisible(true));
      EXPECT_FALSE(Visible(RecordEntry->Sprite));
      EXPECT_EQ(Game->Score, 0) << "the game was reset";
    }
    // Between cases the game is reset and the entry screen hidden, so the next case starts clean.
    ResetGameObject();
    RecordEntry->Hide();
  }
}

TEST_F(RecordsTest, SubmitRecordShiftsTheTableDownFromItsPlace) {
  struct Case {
    std::int32_t place;
    std::int32_t score;
  };
  const Case cases[] = {{1, 5000}, {4, 750}, {10, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    Records = DefaultRecords();
    // Naming the tenth entry lets every case, place 10 included, check that the old tenth is gone.
    Records.entries[9].name.assign("LAST");
    Game->Score = c.score;
    NewRecordPlace = c.place;
    RecordEntry->EntryName = cp866("ИГРОК");
    RecordEntry->EntryCountry = cp866("ЧЕХИЯ");
    GameState = gsRecordEntry;
    RecordEntry->Show();

    RecordEntry->SubmitRecord();

    std::vector<std::int32_t> expected;
    // The expected table is the default with the score put in at its place and the last entry
    // dropped. For place 4 and score 750 that gives 1000, 900, 800, 750, 700 … 200.
    for (int i = 1; i <= 10; ++i) expected.push_back(1100 - 100 * i);
    expected.insert(expected.begin() + (c.place - 1), c.score);
    expected.pop_back();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Records.entries[i].score, expected[i]) << "entry " << i + 1;
    EXPECT_EQ(U(Records.entries[c.place - 1].name.str()), "ИГРОК");
    for (const auto& entry : Records.entries) EXPECT_NE(entry.name.str(), "LAST") << "the tenth falls out";
    // The country goes into the live Settings at once, although the check after the loop shows
    // that no settings file is written.
    EXPECT_EQ(U(Settings.country.str()), "ЧЕХИЯ");
    EXPECT_EQ(GameState, gsSendScoreConfirm);
    EXPECT_FALSE(Visible(RecordEntry->Sprite));
    EXPECT_TRUE(Visible(QueryDialog->Sprite));
    const std::array<std::uint8_t, 160> bytes = EncodeRecords(Records);
    EXPECT_EQ(ReadGameFile("data/records.dat"), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // The send-score dialog is hidden, so the next case's Show starts from a hidden dialog.
    QueryDialog->Hide();
  }
  // The country is only saved with the next Apply.
  EXPECT_FALSE(fs::exists(dir_ / "data" / "settings.dat"));
}

// --- The record entry screen ---------------------------------------------------------------

TEST_F(RecordsTest, EntrySelectionPicksTheTypingState) {
  struct Case {
    std::uint8_t from;
    bool up;
    std::uint8_t to;
    std::uint8_t state;
  };
  // Selection wraps over four items: down from 4 gives 1 and up from 1 gives 4. Items 1 and 2
  // enter name or country typing, while items 3 and 4 leave the plain gsRecordEntry state.
  const Case cases[] = {{1, false, 2, gsRecordEntryCountry},
                        {2, false, 3, gsRecordEntry},
                        {3, false, 4, gsRecordEntry},
                        {4, false, 1, gsRecordEntryName},
                        {1, true, 4, gsRecordEntry}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.from) << (c.up ? " up" : " down"));
    GameState = gsRecordEntry;
    RecordEntry->Selection = c.from;
    RecordEntry->MoveSelection(c.up);
    EXPECT_EQ(RecordEntry->Selection, c.to);
    EXPECT_EQ(GameState, c.state);
  }
  EXPECT_EQ(MenuSoundPlays(), 0) << "the caller plays the sound";

  // Activating item 1 or 2 also starts typing in that field.
  for (const auto& [item, state] : {std::pair<std::uint8_t, std::uint8_t>{1, gsRecordEntryName}, {2, gsRecordEntryCountry}}) {
    GameState = gsRecordEntry;
    RecordEntry->Selection = item;
    RecordEntry->Activate();
    EXPECT_EQ(GameState, state);
  }
}

TEST_F(RecordsTest, DropRecordAbandonsTheGameForTheMainMenu) {
  BuildTinyLevel();
  Game->Score = 4321;
  GameState = gsRecordEntryName;
  MenuMusic = 0;
  RecordEntry->Show();
  RecordEntry->DropRecord();
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_EQ(MenuMusic, 1);
  // The music is checked only when the tracks are present, because MusicSong stays 0 without them.
  if (HaveMusic()) {
    EXPECT_NE(MusicSong, 0u) << "track 1 plays again";
  }
  EXPECT_EQ(Game->Score, 0);
  EXPECT_FALSE(Visible(RecordEntry->Sprite));
  EXPECT_TRUE(AllMainButtonsVisible(true));
  EXPECT_TRUE(Visible(BackgroundSprite));
  // The default top score is still 1000, so the dropped 4321 never reached the table.
  EXPECT_EQ(Records.entries[0].score, 1000) << "the table is untouched";
}

TEST_F(RecordsTest, EntryDrawBlinksTheFieldBeingTyped) {
  Game->Score = 1234;
  RecordEntry->EntryName = cp866("ИВАН");
  RecordEntry->EntryCountry = cp866("РФ");

  RecordEntry->Selection = 1;
  GameState = gsRecordEntryName;
  EngineSetTime(0.1L);
  RecordEntry->Draw();
  EXPECT_TRUE(IsColour(FindPrint("ВАШ РЕЗУЛЬТАТ 1234"), kNormalColour));
  EXPECT_FLOAT_EQ(FindPrint("ВАШ РЕЗУЛЬТАТ 1234").location.y, 4);
  const PrintInfo underline = FindPrint("____________________");
  // The underline is drawn at y 0 under the field being typed; on the OK button no underline is
  // printed at all.
  EXPECT_FLOAT_EQ(underline.location.y, 0);
  const PrintInfo name = FindPrint("ИВАНI");
  EXPECT_TRUE(IsColour(name, kHighlightColour));
  // The typed field is printed at 0.3 wide, while OK is at 0.5.
  EXPECT_FLOAT_EQ(name.size.x, 0.3f);
  EXPECT_TRUE(IsColour(FindPrint("РФ"), kNormalColour));
  EXPECT_TRUE(IsColour(FindPrint("ОТМЕНА"), kNormalColour));
  EXPECT_FLOAT_EQ(FindPrint("OK").size.x, 0.5f);

  EngineSetTime(0.7L);
  RecordEntry->Draw();
  EXPECT_TRUE(IsColour(FindPrint("ИВАН"), kHighlightColour));

  // On the OK button nothing blinks and OK is lit.
  RecordEntry->Selection = 3;
  GameState = gsRecordEntry;
  RecordEntry->Draw();
  EXPECT_TRUE(IsColour(FindPrint("OK"), kHighlightColour));
  EXPECT_TRUE(IsColour(FindPrint("ИВАН"), kNormalColour));
  for (const std::string& text : PrintTexts()) EXPECT_NE(text, "____________________");
}

}  // namespace
}  // namespace menus_test
