// Every screen's printed texts against its panel picture, and screenshots of
// each screen for looking at (written when GRIMVALE_MENU_SHOTS names a folder).
#include <cstdlib>

#include "tests/menus/menu_fixture.h"

namespace menus_test {
namespace {

using ScreensTest = MenuTest;

// Each case pairs a name with open, which sets its state and draws one frame, and panel, which
// returns the sprite whose area the frame's texts must stay inside.
struct Screen {
  const char* name;
  std::function<void()> open;  // shows the screen and draws one frame of its texts
  std::function<iHandle()> panel;
};

// The cases are built fresh on every call. Each open expects to follow HideScreens and
// MainMenu->Show, as both tests do before it.
std::vector<Screen> Screens() {
  return {
      {"options",
       [] {
         MainMenu->OpenOptions();
         WorkSettings.country.assign(cp866("ВЕЛИКОБРИТ"));  // the longest country fits ten letters
         // The longest key text: a letter with all three modifiers.
         WorkSettings.bossKey = 16;  // Й
         WorkSettings.bossShift = 1;
         WorkSettings.bossAlt = 1;
         WorkSettings.bossCtrl = 1;
         // Item 5 puts the boss-key row in highlight with the longest key text.
         OptionsMenu->Selection = 5;
         OptionsMenu->Draw();
       },
       [] { return OptionsMenu->Sprite; }},
      {"records",
       [] {
         MainMenu->OpenRecords();
         // Ten of the widest letter and a six-digit score test how close the two columns can come.
         Records.entries[0].name.assign(cp866("ЖЖЖЖЖЖЖЖЖЖ"));
         Records.entries[0].score = 999999;
         RecordsMenu->Selection = 3;
         RecordsMenu->Draw();
       },
       [] { return RecordsMenu->Sprite; }},
      {"record-entry",
       [] {
         Game->Score = 123456;
         // Ten wide letters in both fields, and the cursor added to the name, give the longest
         // texts this screen prints.
         RecordEntry->EntryName = cp866("ЖЖЖЖЖЖЖЖЖЖ");
         RecordEntry->EntryCountry = cp866("ШШШШШШШШШШ");
         RecordEntry->Selection = 1;
         RecordEntry->Show();  // typing the name
         RecordEntry->Draw();
       },
       [] { return RecordEntry->Sprite; }},
      {"help",
       [] {
         MainMenu->OpenHelp();
         HelpMenu->LabelSelection = 2;
         HelpMenu->Draw();
       },
       [] { return HelpMenu->Sprite; }},
      {"quit",
       [] {
         MainMenu->AskQuit();
         QueryDialog->Choice = 2;
         QueryDialog->Draw();
       },
       [] { return QueryDialog->Sprite; }},
      {"leave-game",
       [] {
         // The same QueryDialog serves the last five cases; only the GameState set before Show and
         // Draw differs between them.
         GameState = gsLeaveGameConfirm;
         QueryDialog->Show();
         QueryDialog->Draw();
       },
       [] { return QueryDialog->Sprite; }},
      {"clear-records",
       [] {
         MainMenu->OpenRecords();
         RecordsMenu->AskClearRecords();
         QueryDialog->Draw();
       },
       [] { return QueryDialog->Sprite; }},
      {"send-score",
       [] {
         GameState = gsSendScoreConfirm;
         QueryDialog->Show();
         QueryDialog->Draw();
       },
       [] { return QueryDialog->Sprite; }},
      {"sending",
       [] {
         GameState = gsSendingScore;
         QueryDialog->Show();
         QueryDialog->Draw();
       },
       [] { return QueryDialog->Sprite; }},
      {"send-failed",
       [] {
         GameState = gsSendFailed;
         QueryDialog->Show();
         QueryDialog->Draw();
       },
       [] { return QueryDialog->Sprite; }},
  };
}

void HideScreens() {
  // Each panel is hidden, so no earlier case's sprite stays visible under the next screen.
  for (iHandle s : {OptionsMenu->Sprite, RecordsMenu->Sprite, RecordEntry->Sprite, QueryDialog->Sprite}) iSpriteHide(s);
  HelpMenu->Hide();
}

TEST_F(ScreensTest, EveryTextStaysInsideItsPanel) {
  if (!HostFileExists("data\\_font\\Lezvie KK.wid")) GTEST_SKIP() << "the generated font is not in the game folder";
  for (const Screen& screen : Screens()) {
    SCOPED_TRACE(screen.name);
    HideScreens();
    MainMenu->Show();
    screen.open();
    const SpriteInfo panel = EngineSpriteInfo(screen.panel());
    ASSERT_TRUE(panel.visible);
    // A sprite of scale s covers 1.6 s units around its centre.
    const float left = panel.location.x - 0.8f * panel.scale.x;
    const float right = panel.location.x + 0.8f * panel.scale.x;
    const float bottom = panel.location.y - 0.8f * panel.scale.y;
    const float top = panel.location.y + 0.8f * panel.scale.y;
    for (const PrintInfo& p : EngineFramePrints()) {
      SCOPED_TRACE(U(p.text));
      const float width = EngineTextWidth(p.text.c_str(), p.size, p.spacing, p.font);
      // A zero width would mean nothing was measured, and it would pass every bounds check below,
      // so it fails here.
      EXPECT_GT(width, 0.0f);
      EXPECT_GE(p.location.x, left);
      EXPECT_LE(p.location.x + width, right);
      // A text is taken to reach size.y above and below its y, and to start at its x.
      EXPECT_GE(p.location.y - p.size.y, bottom);
      EXPECT_LE(p.location.y + p.size.y, top);
    }
  }
}

TEST_F(ScreensTest, Screenshots) {
  const char* folder = std::getenv("GRIMVALE_MENU_SHOTS");
  if (!folder) GTEST_SKIP() << "set GRIMVALE_MENU_SHOTS to a folder to write the screenshots";
  fs::create_directories(folder);
  // The main menu's fade is stepped twelve times, at times 0.2 to 2.4, before its shot is taken.
  iSpriteShow(CursorSprite);
  MainMenu->Show();
  for (int i = 0; i < 12; ++i) {
    EngineSetTime(0.2L * (i + 1));
    MainMenu->FadeStep();
  }
  ASSERT_TRUE(EngineSaveScreenshot((fs::path(folder) / "main-menu.png").string()));
  for (const Screen& screen : Screens()) {
    HideScreens();
    MainMenu->Show();
    screen.open();
    ASSERT_TRUE(EngineSaveScreenshot((fs::path(folder) / (std::string(screen.name) + ".png")).string()));
    // The measured width of each text, for comparing with the pointer regions.
    for (const PrintInfo& p : EngineFramePrints()) {
      const float width = EngineTextWidth(p.text.c_str(), p.size, p.spacing, p.font);
      // Each line gives the screen name, the text, its left and right x, and its y.
      std::printf("%-14s %-32s x %6.2f .. %6.2f  y %6.2f\n", screen.name, U(p.text).c_str(), p.location.x,
                  p.location.x + width, p.location.y);
    }
  }
}

}  // namespace
}  // namespace menus_test
