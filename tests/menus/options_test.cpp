// The options screen: toggles on the working copy, the display-mode flag that
// outlives Cancel, Apply with its file and music rules, and what Draw prints.
#include "tests/menus/menu_fixture.h"

namespace menus_test {
namespace {

using OptionsTest = MenuTest;

TEST_F(OptionsTest, ToggleFlipsOnlyTheSelectedWorkingFlag) {
  for (std::uint8_t item = 1; item <= 7; ++item) {
    SCOPED_TRACE(int(item));
    WorkSettings = DefaultSettings();
    OptionsMenu->ModeChanged = 0;
    OptionsMenu->Selection = item;
    OptionsMenu->Toggle();
    EXPECT_EQ(WorkSettings.windowMode, item == 1 ? 0 : 1);
    EXPECT_EQ(WorkSettings.sound, item == 2 ? 0 : 1);
    EXPECT_EQ(WorkSettings.music, item == 3 ? 0 : 1);
    EXPECT_EQ(OptionsMenu->ModeChanged, item == 1 ? 1 : 0);
    EXPECT_EQ(Settings.windowMode, 1) << "the live settings never change before Apply";
    EXPECT_EQ(GameState, gsMainMenu);
  }
  // A second toggle puts the flag and ModeChanged back.
  OptionsMenu->Selection = 1;
  WorkSettings = DefaultSettings();
  OptionsMenu->ModeChanged = 0;
  OptionsMenu->Toggle();
  OptionsMenu->Toggle();
  EXPECT_EQ(WorkSettings.windowMode, 1);
  EXPECT_EQ(OptionsMenu->ModeChanged, 0);
}

TEST_F(OptionsTest, ActivateEntersTypingAndKeyCaptureOrLeaves) {
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {
      {4, gsOptionsEditCountry}, {5, gsOptionsCaptureKey}, {6, gsMainMenu}, {7, gsMainMenu}};
  for (const auto& [item, state] : cases) {
    SCOPED_TRACE(int(item));
    MainMenu->OpenOptions();
    OptionsMenu->Selection = item;
    OptionsMenu->Activate();
    EXPECT_EQ(GameState, state);
    EXPECT_EQ(Visible(OptionsMenu->Sprite), state != gsMainMenu);
  }
}

TEST_F(OptionsTest, ModeChangedSurvivesCancelAndRestartsAtTheNextApply) {
  // Toggled twice: back where it was, so no restart.
  MainMenu->OpenOptions();
  OptionsMenu->Selection = 1;
  OptionsMenu->Toggle();
  OptionsMenu->Toggle();
  OptionsMenu->Apply();
  EXPECT_FALSE(MainForm->TimerEnabled(2));

  // Toggled once and cancelled: the live mode stays, but the flag does not.
  MainMenu->OpenOptions();
  OptionsMenu->Toggle();
  OptionsMenu->Cancel();
  EXPECT_EQ(Settings.windowMode, 1);
  EXPECT_EQ(OptionsMenu->ModeChanged, 1);
  EXPECT_FALSE(MainForm->TimerEnabled(2));

  // Applying later without touching the mode still restarts.
  MainMenu->OpenOptions();
  OptionsMenu->Apply();
  EXPECT_EQ(Settings.windowMode, 1);
  EXPECT_TRUE(MainForm->TimerEnabled(2));
}

TEST_F(OptionsTest, ApplyWritesTheWorkingCopyAndReturnsToTheMenu) {
  MainMenu->OpenOptions();
  WorkSettings.sound = 0;
  WorkSettings.country.assign(cp866("РОССИЯ"));
  WorkSettings.bossKey = 16;
  WorkSettings.bossShift = 1;
  OptionsMenu->Draw();
  ASSERT_FALSE(EngineFramePrints().empty());
  OptionsMenu->Apply();

  const std::array<std::uint8_t, 20> expected = EncodeSettings(WorkSettings);
  EXPECT_EQ(ReadGameFile("data/settings.dat"), std::vector<std::uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(EncodeSettings(Settings), expected);
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_FALSE(Visible(OptionsMenu->Sprite));
  EXPECT_TRUE(AllMainButtonsVisible(true));
  EXPECT_TRUE(EngineFramePrints().empty());
}

TEST_F(OptionsTest, CancelKeepsTheLiveSettingsAndWritesNothing) {
  MainMenu->OpenOptions();
  WorkSettings.music = 0;
  OptionsMenu->Cancel();
  EXPECT_EQ(Settings.music, 1);
  EXPECT_FALSE(fs::exists(dir_ / "data" / "settings.dat"));
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_FALSE(Visible(OptionsMenu->Sprite));
}

TEST_F(OptionsTest, ApplyStartsOrStopsTheMenuTrack) {
  if (!HaveMusic()) GTEST_SKIP() << "the generated music tracks are not in the game folder";
  struct Case {
    std::uint8_t liveMusic, workMusic;
    bool playingBefore;
    bool playingAfter;
    bool freshSong;  // a new song was loaded by Apply
  };
  const Case cases[] = {
      {0, 1, false, true, true},   // turned on: track 1 at once
      {1, 0, true, false, false},  // turned off: stopped
      {1, 1, true, true, false},   // left on: the song playing goes on
      {0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.liveMusic) << " -> " << int(c.workMusic));
    MainForm->StopMusic("1");
    Settings.music = 1;
    if (c.playingBefore) {
      MainForm->PlayMusic("1");
      ASSERT_NE(MusicSong, 0u) << "sound\\1.xm should load";
    }
    const auto before = MusicSong;
    Settings.music = c.liveMusic;
    MainMenu->OpenOptions();
    WorkSettings.music = c.workMusic;
    OptionsMenu->Apply();
    EXPECT_EQ(MusicSong != 0, c.playingAfter);
    if (c.playingAfter) {
      EXPECT_EQ(MusicSong != before, c.freshSong);
    }
  }
}

TEST_F(OptionsTest, DrawShowsTheSelectedRowAndTheChosenValues) {
  GameState = gsOptions;
  WorkSettings.windowMode = 0;
  WorkSettings.sound = 0;
  OptionsMenu->Selection = 2;
  OptionsMenu->Draw();

  const PrintInfo underline = FindPrint("____________________");
  EXPECT_FLOAT_EQ(underline.location.x, -5.5f);
  EXPECT_FLOAT_EQ(underline.location.y, 2.5f);
  EXPECT_TRUE(IsColour(underline, kNormalColour));

  struct Expect {
    const char* text;
    float x, y;
    bool highlighted;
  };
  const Expect expected[] = {
      {"РЕЖИМ: ", -5.5f, 4.5f, false}, {"ОКНО", 0, 4.5f, false},     {"ЭКРАН", 4.5f, 4.5f, true},
      {"ЗВУК:", -5.5f, 2.5f, false},   {"ВЫКЛ", 4.5f, 2.5f, true},   {"МУЗЫКА:", -5.5f, 0.5f, false},
      {"СТРАНА: ", -5.5f, -1.4f, false}, {"БОСС КЛАВИША: ", -5.5f, -3.2f, false}, {"F12", 3.3f, -3.2f, false},
      {"ПРИМЕНИТЬ", -4, -5.5f, false}, {"ОТМЕНА", -4, -7, false},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.text);
    const PrintInfo p = FindPrint(e.text);
    EXPECT_FLOAT_EQ(p.location.x, e.x);
    EXPECT_FLOAT_EQ(p.location.y, e.y);
    EXPECT_TRUE(IsColour(p, e.highlighted ? kHighlightColour : kNormalColour));
    EXPECT_FLOAT_EQ(p.size.x, 0.5f);
    EXPECT_FLOAT_EQ(p.size.y, 0.5f);
    EXPECT_FLOAT_EQ(p.spacing, 0.1f);
    EXPECT_EQ(p.font, MainFont);
  }
  // The sound row shows ВКЛ in the normal colour, and the music row (on) in highlight.
  int onPrints = 0;
  for (const PrintInfo& p : EngineFramePrints()) {
    if (U(p.text) != "ВКЛ") continue;
    ++onPrints;
    EXPECT_TRUE(IsColour(p, p.location.y == 2.5f ? kNormalColour : kHighlightColour)) << p.location.y;
  }
  EXPECT_EQ(onPrints, 2);

  // A second frame replaces the first one's prints.
  const size_t count = EngineFramePrints().size();
  OptionsMenu->Draw();
  EXPECT_EQ(EngineFramePrints().size(), count);
}

TEST_F(OptionsTest, BossKeyTextNamesTheKeyAndItsModifiers) {
  struct Case {
    std::uint16_t code;
    std::uint8_t shift, alt, ctrl;
    std::uint8_t state;
    const char* text;
    bool narrowed;  // too long for the row at the menus' size
  };
  const Case cases[] = {
      {88, 0, 0, 0, gsOptions, "F12", false},
      {16, 1, 0, 1, gsOptions, "Й+SHIFT+CTRL", true},
      {2, 1, 1, 1, gsOptionsEditCountry, "1+SHIFT+ALT+CTRL", true},
      {16, 1, 1, 1, gsOptions, "Й+SHIFT+ALT+CTRL", true},
      {69, 0, 1, 0, gsOptions, "+ALT", false},  // NumLock has no name: only the modifier shows
      {88, 1, 0, 0, gsOptionsCaptureKey, "...", false},
  };
  const bool haveFont = HostFileExists("data\\_font\\Lezvie KK.wid");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GameState = c.state;
    WorkSettings.bossKey = c.code;
    WorkSettings.bossShift = c.shift;
    WorkSettings.bossAlt = c.alt;
    WorkSettings.bossCtrl = c.ctrl;
    OptionsMenu->Selection = 5;
    OptionsMenu->Draw();
    const PrintInfo p = FindPrint(c.text);
    EXPECT_FLOAT_EQ(p.location.x, 3.3f);
    EXPECT_TRUE(IsColour(p, kHighlightColour));
    if (haveFont) {
      // Every key text ends inside the panel's text area, at the row's height;
      // only a long one is printed narrower.
      EXPECT_FLOAT_EQ(p.size.y, 0.5f);
      EXPECT_EQ(p.size.x < 0.5f, c.narrowed);
      EXPECT_LE(p.location.x + EngineTextWidth(p.text.c_str(), p.size, p.spacing, p.font), 8.2f + 1e-4f);
    }
    EXPECT_TRUE(IsColour(FindPrint("БОСС КЛАВИША: "), kHighlightColour));
  }
}

TEST_F(OptionsTest, CountryCursorBlinksOnlyWhileTyping) {
  WorkSettings.country.assign(cp866("ФИНЛЯНДИЯ"));
  OptionsMenu->Selection = 1;

  GameState = gsOptions;
  OptionsMenu->Draw();
  EXPECT_TRUE(IsColour(FindPrint("СТРАНА: ФИНЛЯНДИЯ"), kNormalColour));

  GameState = gsOptionsEditCountry;
  EngineSetTime(0.25L);
  OptionsMenu->Draw();
  EXPECT_TRUE(IsColour(FindPrint("СТРАНА: ФИНЛЯНДИЯI"), kHighlightColour));
  EngineSetTime(0.75L);  // more than half a second since the last blink (0)
  OptionsMenu->Draw();
  EXPECT_TRUE(IsColour(FindPrint("СТРАНА: ФИНЛЯНДИЯ"), kHighlightColour));
  EngineSetTime(1.0L);  // only a quarter second since the blink at 0.75
  OptionsMenu->Draw();
  FindPrint("СТРАНА: ФИНЛЯНДИЯ");
  EngineSetTime(1.5L);
  OptionsMenu->Draw();
  FindPrint("СТРАНА: ФИНЛЯНДИЯI");
}

}  // namespace
}  // namespace menus_test
