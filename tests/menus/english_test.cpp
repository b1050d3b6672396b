// The English option: every text has its English, the font has every letter of
// it, no English text leaves its panel or runs into its neighbour, typing gives
// Latin letters, the English pictures are read instead of the Russian ones, and
// Russian stays exactly as it was.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/texts.h"
#include "engine/wid_format.h"
#include "tests/app/shell_fixture.h"

namespace apptest {
namespace {

class EnglishTest : public ShellTest {
 protected:
  void SetUp() override {
    // English is chosen before ShellTest::SetUp runs, and TearDown restores Russian only after
    // ShellTest::TearDown, so everything the shell builds and frees in between sees English.
    SetLanguage(Language::English);
    ShellTest::SetUp();
    // The copies are taken after the shell's setup, so TearDown puts back what the shell left, not
    // what existed before it.
    savedRecords_ = Records;
    savedSettings_ = WorkSettings;
  }
  void TearDown() override {
    // The widest texts fill the high score table and the settings: the next
    // case in the same process finds them as they were.
    Records = savedRecords_;
    WorkSettings = savedSettings_;
    ShellTest::TearDown();
    // Russian must be current again before the next test: RussianIsTheDefaultAndStaysByteForByte
    // asserts it as the process default, and it runs in the same process.
    SetLanguage(Language::Russian);
  }
  decltype(Records) savedRecords_;
  decltype(WorkSettings) savedSettings_;
};

// The glyphs present in a generated .wid font.
std::set<unsigned char> FontGlyphs(const std::string& file) {
  // The file is read as one WidHeader followed by exactly 256 WidGlyph records, one per byte
  // value, so a glyph's index is the character it draws.
  std::ifstream in(std::string(GRIMVALE_GAME_DIR) + "/" + file, std::ios::binary);
  WidHeader header{};
  std::array<WidGlyph, 256> glyphs{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  in.read(reinterpret_cast<char*>(glyphs.data()), sizeof glyphs);
  std::set<unsigned char> present;
  // A missing file, or one shorter than the header plus the 256 records, leaves the stream failed
  // and returns the empty set, which the caller's ASSERT_FALSE stops on before any per-letter
  // check.
  if (!in) return present;
  for (int c = 0; c < 256; ++c) {
    if (glyphs[static_cast<std::size_t>(c)].present) present.insert(static_cast<unsigned char>(c));
  }
  return present;
}

TEST(EnglishTexts, EveryTextIsTranslatedIntoLettersTheFontHas) {
  const std::set<unsigned char> glyphs = FontGlyphs("data/_font/Lezvie KK.wid");
  ASSERT_FALSE(glyphs.empty());
  std::set<std::string_view> russian;
  for (const TextPair& pair : TextTable()) {
    // insert().second is false when the same Russian text was already seen, so every duplicate
    // entry in the table is reported with its text.
    EXPECT_TRUE(russian.insert(pair.russian).second) << "twice: " << Cp866ToUtf8(pair.russian);
    EXPECT_FALSE(pair.english.empty()) << Cp866ToUtf8(pair.russian);
    for (char ch : pair.english) {
      const auto c = static_cast<unsigned char>(ch);
      // A space is accepted even when the font has no glyph for it; every other byte must have
      // one.
      EXPECT_TRUE(c == ' ' || glyphs.count(c)) << "no glyph for '" << ch << "' in " << pair.english;
      // Bytes from 0x80 up are where CP866 keeps its Cyrillic and box characters, so this keeps
      // every English text plain ASCII.
      EXPECT_LT(c, 0x80) << pair.english;
    }
  }
  // The letters typed into names and countries in English.
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_TRUE(glyphs.count(static_cast<unsigned char>(c))) << c;
}

TEST(EnglishTexts, RussianIsTheDefaultAndStaysByteForByte) {
  // This test uses no fixture, so it sees the process default; it also fails if an English fixture
  // forgot to restore Russian.
  ASSERT_EQ(CurrentLanguage(), Language::Russian);
  // In Russian, Tr returns each table entry's Russian text unchanged.
  for (const TextPair& pair : TextTable()) EXPECT_EQ(Tr(pair.russian), std::string(pair.russian));
  // The explicit length 8 keeps the trailing space in the expected bytes.
  EXPECT_EQ(Tr(cp866("УРОВЕНЬ ")), std::string("\x93\x90\x8e\x82\x85\x8d\x9c ", 8));
  // The same key code gives Q in English, as TypingGivesLatinLettersOnly checks.
  EXPECT_EQ(KeyName(16), cp866("Й").str());
  EXPECT_TRUE(IsLetterKey(26));  // Х
}

TEST(EnglishTexts, LanguageNames) {
  Language language = Language::Russian;
  // Only the exact lowercase codes parse; uppercase and the empty string return false.
  EXPECT_TRUE(ParseLanguage("en", language));
  EXPECT_EQ(language, Language::English);
  EXPECT_TRUE(ParseLanguage("ru", language));
  EXPECT_EQ(language, Language::Russian);
  EXPECT_FALSE(ParseLanguage("EN", language));
  EXPECT_FALSE(ParseLanguage("", language));
}

// A panel's text area in world units, as the generator leaves it free.
struct Area {
  // x0, y0 is the lower-left corner and x1, y1 the upper-right: a print's left edge and right edge
  // must lie between x0 and x1, its location between y0 and y1.
  float x0, y0, x1, y1;
};

struct Screen {
  const char* name;
  std::uint8_t state;
  Area area;
  // Runs after the widest filler, to put the menu in the shape that screen needs.
  std::function<void()> prepare;
};

TEST_F(EnglishTest, NoTextLeavesItsPanelOrRunsIntoItsNeighbour) {
  // Options and record entry share their side edges and differ only in the top; view is the whole
  // visible field, used for the heads-up display.
  const Area options{-7.4f, -8.3f, 8.6f, 5.7f};
  const Area records{-7.4f, -8.75f, 8.6f, 6.15f};
  const Area entry{-7.4f, -8.3f, 8.6f, 5.2f};
  const Area help{-6.2f, -7.8f, 6.9f, -6.74f};
  const Area dialog{-5.6f, -3.75f, 5.6f, 3.0f};
  const Area view{-16, -12, 16, 12};
  // Every field the player can type gets ten W and every record score six nines, the widest texts
  // these screens can carry, so a layout that fits them fits any.
  auto widest = [] {
    WorkSettings.country.assign("WWWWWWWWWW");
    for (auto& e : Records.entries) {
      e.name.assign("WWWWWWWWWW");
      e.score = 999999;
    }
    RecordEntry->EntryName = "WWWWWWWWWW";
    RecordEntry->EntryCountry = "WWWWWWWWWW";
  };
  // Options, records and help are opened by their own Show; the two record entry screens only get
  // a seven-digit score, and the dialogs need nothing beyond their state.
  std::vector<Screen> screens = {
      {"options", gsOptions, options, [] { OptionsMenu->Show(); }},
      {"options_country", gsOptionsEditCountry, options, [] { OptionsMenu->Show(); }},
      {"options_key", gsOptionsCaptureKey, options, [] { OptionsMenu->Show(); }},
      {"records", gsRecords, records, [] { RecordsMenu->Show(); }},
      {"record_entry", gsRecordEntry, entry, [] { Game->Score = 9999999; }},
      {"record_name", gsRecordEntryName, entry, [] { Game->Score = 9999999; }},
      {"help", gsHelp, help, [] { HelpMenu->Show(); }},
      {"quit", gsQuitConfirm, dialog, [] {}},
      {"clear", gsClearRecordsConfirm, dialog, [] {}},
      {"send", gsSendScoreConfirm, dialog, [] {}},
      {"sending", gsSendingScore, dialog, [] {}},
      {"failed", gsSendFailed, dialog, [] {}},
  };
  // Each of the seven option selections gets its own pass, so the options screen is checked with
  // every line selected in turn.
  for (std::uint8_t selection = 1; selection <= 7; ++selection) {
    screens.push_back({"options_selected", gsOptions, options, [selection] { OptionsMenu->Selection = selection; }});
  }
  for (const Screen& screen : screens) {
    // The filler runs before every prepare, so each screen starts from the same widest fields.
    widest();
    screen.prepare();
    GameState = screen.state;
    Frame();
    // If the frame had switched to another state, its prints would belong to another screen and
    // the area checks would prove nothing.
    ASSERT_EQ(GameState, screen.state) << screen.name;
    const std::vector<PrintInfo> prints = EngineFramePrints();
    ASSERT_FALSE(prints.empty()) << screen.name;
    for (const PrintInfo& p : prints) {
      const float width = EngineTextWidth(p.text.c_str(), p.size, p.spacing, p.font);
      // A centered print is anchored at its middle: at x 0 with width 4 its left edge is -2 and
      // its right edge 2.
      const float left = p.centered ? p.location.x - width / 2 : p.location.x;
      EXPECT_GE(left, screen.area.x0) << screen.name << ": " << p.text;
      EXPECT_LE(left + width, screen.area.x1) << screen.name << ": " << p.text;
      // Vertically only the print's location is compared, not the height of its letters.
      EXPECT_GE(p.location.y, screen.area.y0) << screen.name << ": " << p.text;
      EXPECT_LE(p.location.y, screen.area.y1) << screen.name << ": " << p.text;
      for (const PrintInfo& q : prints) {
        // Only prints on exactly the same y and strictly to the right of p count as neighbours;
        // p's right edge must not pass q's location.
        if (&p == &q || q.location.y != p.location.y || q.location.x <= p.location.x) continue;
        // A text of underscores alone is the input underline and may run under its neighbour; an
        // empty text is skipped by the same test.
        if (p.text.find_first_not_of('_') == std::string::npos) continue;  // the underline
        EXPECT_LE(left + width, q.location.x) << screen.name << ": " << p.text << " runs into " << q.text;
      }
    }
  }
  // The heads-up display: the level banner and the pause word on the view.
  StartPlaying();
  // A two-digit level widens the banner before its edges are checked against the view.
  Game->Level = 99;
  // Here only the horizontal edges are checked, against the whole view.
  for (std::uint8_t state : {gsLevelComplete, gsPaused}) {
    GameState = state;
    Frame();
    for (const PrintInfo& p : EngineFramePrints()) {
      const float width = EngineTextWidth(p.text.c_str(), p.size, p.spacing, p.font);
      const float left = p.centered ? p.location.x - width / 2 : p.location.x;
      EXPECT_GE(left, view.x0) << p.text;
      EXPECT_LE(left + width, view.x1) << p.text;
    }
  }
}

TEST_F(EnglishTest, ScreensPrintTheEnglish) {
  OptionsMenu->Show();
  GameState = gsOptions;
  Frame();
  EXPECT_TRUE(Printed("MODE: "));
  EXPECT_TRUE(Printed("APPLY"));
  // The Russian cancel word must be gone, showing that English replaces the texts instead of
  // adding to them.
  EXPECT_FALSE(Printed(cp866("ОТМЕНА")));
  GameState = gsQuitConfirm;
  Frame();
  EXPECT_TRUE(Printed("QUIT THE GAME?"));
  EXPECT_TRUE(Printed("YES"));
  StartPlaying();
  GameState = gsLevelComplete;
  Frame();
  // After StartPlaying the level-complete banner must read LEVEL 2, the English word, a space and
  // the number.
  EXPECT_TRUE(Printed("LEVEL 2"));
}

TEST_F(EnglishTest, TypingGivesLatinLettersOnly) {
  // The key codes follow the PC scan code layout: 16 Q, 30 A, 50 M, 25 P.
  EXPECT_EQ(KeyName(16), "Q");
  EXPECT_EQ(KeyName(30), "A");
  EXPECT_EQ(KeyName(50), "M");
  EXPECT_TRUE(IsLetterKey(25));   // P
  // In Russian this same code is a letter key, as RussianIsTheDefaultAndStaysByteForByte checks.
  EXPECT_FALSE(IsLetterKey(26));  // [ is no letter in English
  EXPECT_FALSE(IsLetterKey(39));  // ;
  EXPECT_FALSE(IsLetterKey(51));  // ,
  WorkSettings.country.assign("");
  OptionsMenu->Show();
  GameState = gsOptionsEditCountry;
  // Of the five taps, 26 and 51 are not letters in English and add nothing; 16, 30 and 44 give Q,
  // A and Z, so the country, empty before, ends as QAZ.
  for (int code : {16, 26, 30, 51, 44}) Tap(code);
  EXPECT_EQ(WorkSettings.country.str(), "QAZ");
}

TEST_F(EnglishTest, EnglishPicturesStandInForTheWordedOnes) {
  namespace fs = std::filesystem;
  for (const char* name : {"data\\PMMStart.png", "data\\AMMExit.png", "data\\Opt.png", "data\\over3.png",
                           "data\\interface.png", "data\\loading.png", "data\\gameover.png", "wdata\\exit.png"}) {
    // Each worded picture must resolve to a path under an en folder, and that file must exist in
    // the game folder.
    const std::string resolved = HostResolvePicture(name);
    // The path is searched in its generic form, whose separator is '/'.
    EXPECT_NE(fs::path(resolved).generic_string().find("/en/"), std::string::npos) << name;
    EXPECT_TRUE(fs::exists(resolved)) << name;
  }
  // Pictures without words are shared.
  EXPECT_EQ(HostResolvePicture("data\\background.png"), HostResolvePath("data\\background.png"));
  // Switching back within the test shows that the choice of folder follows the language at the
  // moment of each call.
  SetLanguage(Language::Russian);
  EXPECT_EQ(HostResolvePicture("data\\PMMStart.png"), HostResolvePath("data\\PMMStart.png"));
}

}  // namespace
}  // namespace apptest
