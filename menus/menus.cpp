// The menu screens: main menu, options, records and record entry, help pages
// and the yes/no dialog.
#include "menus/menus.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "engine/host.h"
#include "core/globals.h"
#include "core/program.h"
#include "core/texts.h"
#include "data/data_dir.h"
#include "data/restart.h"
#include "data/settings.h"
#include "online/links.h"
#include "online/online_settings.h"
#include "online/upload.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "promo/share.h"
#include "world/game.h"

// The six screens live for the whole process, so they are static objects: the
// pointers are valid before the main form is created.
namespace {
TMainMenu gMainMenu;
THelpMenu gHelpMenu;
TExitMenu gQueryDialog;
TRecordsMenu gRecordsMenu;
TOptMenu gOptionsMenu;
TRecordInputMenu gRecordEntry;
}  // namespace

TMainMenu* MainMenu = &gMainMenu;
THelpMenu* HelpMenu = &gHelpMenu;
TExitMenu* QueryDialog = &gQueryDialog;
TRecordsMenu* RecordsMenu = &gRecordsMenu;
TOptMenu* OptionsMenu = &gOptionsMenu;
TRecordInputMenu* RecordEntry = &gRecordEntry;

std::int32_t NewRecordPlace = 0;

namespace {

constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kMenuSpacing = 0.1f;

constexpr auto kUnderline = cp866("____________________");

void SetColour(const float (&c)[4]) { iPrintColorSet(c[0], c[1], c[2], c[3]); }
const float (&Lit(bool highlighted))[4] { return highlighted ? kHighlightColour : kNormalColour; }

void Print(const std::string& text, float x, float y, float sx, float sy) {
  iPrint(text.c_str(), {x, y}, {sx, sy}, kMenuSpacing, MainFont);
}
void Print(const std::string& text, float x, float y, float sx, float sy, const float (&colour)[4]) {
  SetColour(colour);
  Print(text, x, y, sx, sy);
}

bool SoundOn() { return Settings.sound != 0; }
bool MusicOn() { return Settings.music != 0; }
bool WindowMode() { return Settings.windowMode == 1; }

void PlayMenuSoundNow() {
  if (SoundOn()) iSoundPlayNow(MenuChangeSound, 0);
}
void PlayMenuSound() {
  if (SoundOn()) iSoundPlay(MenuChangeSound, 0);
}

// The wrap rule every menu shares: up from the first item gives the last, down
// from the last gives the first.
std::uint8_t Wrap(std::uint8_t current, std::uint8_t count, bool up) {
  if (up) return current <= 1 ? count : static_cast<std::uint8_t>(current - 1);
  return current >= count ? 1 : static_cast<std::uint8_t>(current + 1);
}

iHandle MakePanel(const char* picture, iVector2 scale, iVector2 centre) {
  const iHandle sprite = MakeSprite(kSpriteMesh, picture, {1, 1});
  iSpriteScaleSet(sprite, scale);
  iSpriteLocationSet(sprite, centre);
  return sprite;
}

// Quitting ends with the exit promotional screen; the question goes first.
void OpenExitScreen() {
  iPrintsHide();
  QueryDialog->Hide();
  ExitScreen = std::make_unique<TShareScreen>();
  ExitScreen->Load();
  GameState = gsExitScreen;
}

void SetGameEnemiesVisible(bool visible) {
  if (!Game) return;
  for (auto& enemy : Game->AirEnemies) enemy->SetSpritesVisible(visible);
}

}  // namespace

// --- Main menu -----------------------------------------------------------------------

namespace {
struct MainMenuItem {
  const char* plain;
  const char* lit;
  iVector2 centre;
};
constexpr MainMenuItem kMainMenuItems[7] = {
    {},
    {"data\\PMMStart.png", "data\\AMMStart.png", {-0.1f, 3.5f}},
    {"data\\PMMOptions.png", "data\\AMMOptions.png", {-0.1f, 0.9f}},
    {"data\\PMMHigh.png", "data\\AMMHigh.png", {-0.3f, -1.7f}},
    {"data\\PMMHelp.png", "data\\AMMHelp.png", {-0.1f, -4.4f}},
    {"data\\PMMWeb.png", "data\\AMMWeb.png", {-0.1f, -6.8f}},
    {"data\\PMMExit.png", "data\\AMMExit.png", {-0.1f, -9.7f}},
};
}  // namespace

void TMainMenu::Create() {
  // Each lit picture is made after its plain one so it draws on top of it.
  for (int i = 1; i <= 6; ++i) {
    const MainMenuItem& item = kMainMenuItems[i];
    PlainSprites[i] = MakePanel(item.plain, {10, 2}, item.centre);
    HighlightSprites[i] = MakePanel(item.lit, {10, 2}, item.centre);
    HighlightAlpha[i] = 0;
    iSpriteColorSet(HighlightSprites[i], 1, 1, 1, 0);
  }
  HighlightAlpha[2] = 1;
  iSpriteColorSet(HighlightSprites[2], 1, 1, 1, 1);
  Selection = 1;
}

void TMainMenu::Show() {
  for (int i = 1; i <= 6; ++i) {
    iSpriteShow(PlainSprites[i]);
    iSpriteShow(HighlightSprites[i]);
  }
}

void TMainMenu::Hide() {
  for (int i = 1; i <= 6; ++i) {
    iSpriteHide(PlainSprites[i]);
    iSpriteHide(HighlightSprites[i]);
  }
}

void TMainMenu::MoveSelection(bool up) {
  Selection = Wrap(Selection, 6, up);
  PlayMenuSoundNow();
}

void TMainMenu::FadeStep() {
  const GameTime now = iSystemTimer();
  if (!(now - LastFadeStep > 0.1L)) return;
  LastFadeStep = now;
  // The bound is tested before the step and never clamped after it.
  for (int i = 1; i <= 6; ++i) {
    if (i == Selection) {
      if (HighlightAlpha[i] < 1) HighlightAlpha[i] += 0.05;
    } else if (HighlightAlpha[i] > 0) {
      HighlightAlpha[i] -= 0.05;
    }
    iSpriteColorSet(HighlightSprites[i], 1, 1, 1, static_cast<float>(HighlightAlpha[i]));
  }
}

void TMainMenu::Activate() {
  switch (Selection) {
    case 1: StartGame(); break;
    case 2: OpenOptions(); break;
    case 3: OpenRecords(); break;
    case 4: OpenHelp(); break;
    case 5: OpenMoreGames(); break;
    case 6: AskQuit(); break;
    default: break;
  }
}

void TMainMenu::StartGame() {
  Hide();
  iPrintsHide();
  GameState = gsLevelStart;
  iSpriteHide(BackgroundSprite);
  iSpriteShow(LoadingSprite);
  iSpriteRender(LoadingSprite, -1);
  iSpriteHide(CursorSprite);
  if (MusicOn()) Program->PlayMusic("2");
  if (Game && !Game->Ready) Game->BuildLevel();
  MenuMusic = 0;
}

// The screens opened from the menu draw over the buttons, which stay shown.
void TMainMenu::OpenOptions() {
  Hide();
  Show();
  OptionsMenu->Show();
  GameState = gsOptions;
  WorkSettings = Settings;
}

void TMainMenu::OpenRecords() {
  Hide();
  Show();
  RecordsMenu->Show();
  GameState = gsRecords;
}

void TMainMenu::OpenHelp() {
  Hide();
  Show();
  HelpMenu->Show();
  GameState = gsHelp;
}

void TMainMenu::OpenMoreGames() {
  if (WindowMode()) {
    HostSetWindowState(WindowState::Minimized);
    OpenLink("moregames.url");
  } else {
    // A full screen cannot be left for the browser: the relaunched copy opens it.
    Program->RelaunchForPage(kMoreGamesByte);
  }
}

void TMainMenu::AskQuit() {
  Hide();
  Show();
  QueryDialog->Show();
  GameState = gsQuitConfirm;
}

// --- Options -----------------------------------------------------------------------

namespace {
constexpr float kOptionRows[6] = {0, 4.5f, 2.5f, 0.5f, -1.4f, -3.2f};

void PrintOnOff(const std::string& label, float row, std::uint8_t flag, const std::string& onText,
                const std::string& offText) {
  Print(label, -5.5f, row, 0.5f, 0.5f, kNormalColour);
  Print(onText, 0, row, 0.5f, 0.5f, Lit(flag == 1));
  Print("/", 3, row, 0.5f, 0.5f, kNormalColour);
  Print(offText, 4.5f, row, 0.5f, 0.5f, Lit(flag == 0));
}

// Advances a typing cursor's blink; true while the cursor shows.
bool BlinkCursor(GameTime& lastBlink, GameTime period, std::uint8_t& visible) {
  const GameTime now = iSystemTimer();
  if (now - lastBlink > period) {
    lastBlink = now;
    visible = visible ? 0 : 1;
  }
  return visible != 0;
}
}  // namespace

void TOptMenu::Create() {
  Sprite = MakePanel("data\\Opt.png", {12, 12}, {0, 0});
  Selection = 1;
  LastBlink = 0;
  BlinkPeriod = 0.5L;
  CursorVisible = 1;
}

void TOptMenu::Show() { iSpriteShow(Sprite); }
void TOptMenu::Hide() { iSpriteHide(Sprite); }

void TOptMenu::MoveSelection(bool up) {
  Selection = Wrap(Selection, 7, up);
  PlayMenuSound();
}

void TOptMenu::Toggle() {
  switch (Selection) {
    case 1:
      WorkSettings.windowMode = WorkSettings.windowMode == 1 ? 0 : 1;
      ModeChanged = ModeChanged ? 0 : 1;
      break;
    case 2: WorkSettings.sound = WorkSettings.sound == 1 ? 0 : 1; break;
    case 3: WorkSettings.music = WorkSettings.music == 1 ? 0 : 1; break;
    default: break;
  }
}

void TOptMenu::Activate() {
  switch (Selection) {
    case 1:
    case 2:
    case 3: Toggle(); break;
    case 4: GameState = gsOptionsEditCountry; break;
    case 5: GameState = gsOptionsCaptureKey; break;
    case 6: Apply(); break;
    case 7: Cancel(); break;
    default: break;
  }
}

namespace {

// The boss key's text starts after its label and must end inside the panel.
constexpr float kKeyTextX = 3.3f;
constexpr float kOptionsTextRight = 8.2f;

// A key with two or three modifiers ("Й+SHIFT+ALT+CTRL") is too long for the
// row at the menus' size: it is printed narrower, at the same height, so the
// player still reads every modifier in full.
void PrintKeyText(const std::string& text, const float (&colour)[4]) {
  constexpr float kSize = 0.5f;
  const float room = kOptionsTextRight - kKeyTextX;
  const float width = iPrintWidth(text.c_str(), {kSize, kSize}, kMenuSpacing, MainFont);
  const float narrow = width > room ? room / width : 1.0f;
  SetColour(colour);
  iPrint(text.c_str(), {kKeyTextX, kOptionRows[5]}, {kSize * narrow, kSize}, kMenuSpacing * narrow, MainFont);
}

}  // namespace

void TOptMenu::Draw() {
  iPrintsHide();
  if (Selection >= 1 && Selection <= 5) Print(kUnderline, -5.5f, kOptionRows[Selection], 0.5f, 0.5f, kNormalColour);

  PrintOnOff(Tr(cp866("РЕЖИМ: ")), kOptionRows[1], WorkSettings.windowMode, Tr(cp866("ОКНО")),
             Tr(cp866("ЭКРАН")));
  PrintOnOff(Tr(cp866("ЗВУК:")), kOptionRows[2], WorkSettings.sound, Tr(cp866("ВКЛ")), Tr(cp866("ВЫКЛ")));
  PrintOnOff(Tr(cp866("МУЗЫКА:")), kOptionRows[3], WorkSettings.music, Tr(cp866("ВКЛ")), Tr(cp866("ВЫКЛ")));

  std::string country = Tr(cp866("СТРАНА: ")) + WorkSettings.country.str();
  if (GameState == gsOptionsEditCountry) {
    if (BlinkCursor(LastBlink, BlinkPeriod, CursorVisible)) country += "I";
    Print(country, -5.5f, kOptionRows[4], 0.5f, 0.5f, kHighlightColour);
  } else {
    Print(country, -5.5f, kOptionRows[4], 0.5f, 0.5f, Lit(Selection == 4));
  }

  std::string keyText;
  if (GameState == gsOptionsCaptureKey) {
    keyText = "...";
  } else {
    keyText = KeyName(WorkSettings.bossKey);
    if (WorkSettings.bossShift) keyText += "+SHIFT";
    if (WorkSettings.bossAlt) keyText += "+ALT";
    if (WorkSettings.bossCtrl) keyText += "+CTRL";
  }
  Print(Tr(cp866("БОСС КЛАВИША: ")), -5.5f, kOptionRows[5], 0.5f, 0.5f, Lit(Selection == 5));
  PrintKeyText(keyText, Lit(Selection == 5));

  Print(Tr(cp866("ПРИМЕНИТЬ")), -4, -5.5f, 0.5f, 0.5f, Lit(Selection == 6));
  Print(Tr(cp866("ОТМЕНА")), -4, -7, 0.5f, 0.5f, Lit(Selection == 7));
}

void TOptMenu::Apply() {
  const bool saved = WriteSettings(WorkSettings);
  // The new settings go live before the music is started: the player expects
  // music turned on here to play at once.
  const bool musicWasOff = !MusicOn();
  const std::uint8_t runningMode = Settings.windowMode;
  Settings = WorkSettings;
  // The new copy would read the old mode: no relaunch for a mode that is not
  // on disk (the save notice tells the player), nor a second one.
  if (ModeChanged && (!saved || Program->RelaunchPending())) {
    Settings.windowMode = runningMode;
    ModeChanged = 0;
  }
  if (WorkSettings.music == 0) {
    Program->StopMusic("1");
  } else if (musicWasOff) {
    Program->PlayMusic("1");
  }
  if (ModeChanged) Program->Interrupt(2);
  iPrintsHide();
  Hide();
  GameState = gsMainMenu;
  MainMenu->Show();
}

void TOptMenu::Cancel() {
  iPrintsHide();
  Hide();
  GameState = gsMainMenu;
  MainMenu->Show();
}

// --- Records table ---------------------------------------------------------------------

namespace {

// The records table's columns: the names' left edge and the scores' right edge.
constexpr float kRecordNameX = -5.5f;
constexpr float kRecordScoreRight = 6.5f;

}  // namespace

void TRecordsMenu::Create() {
  Sprite = MakePanel("data\\High.png", {12, 12}, {0, 0});
  Selection = 1;
}

void TRecordsMenu::Show() { iSpriteShow(Sprite); }
void TRecordsMenu::Hide() { iSpriteHide(Sprite); }

void TRecordsMenu::MoveSelection(bool up) {
  Selection = Wrap(Selection, 3, up);
  PlayMenuSound();
}

void TRecordsMenu::Activate() {
  switch (Selection) {
    case 1: Close(); break;
    case 2: AskClearRecords(); break;
    case 3: OpenRecordsSite(); break;
    default: break;
  }
}

void TRecordsMenu::Draw() {
  iPrintsHide();
  SetColour(kRed);
  // The display font is proportional, so padding with spaces cannot make
  // columns: the names start at one left edge and the scores end at one right
  // edge, measured with the font.
  for (int i = 1; i <= 10; ++i) {
    const TRecordEntry& entry = Records.entries[i - 1];
    const float y = static_cast<float>(6.5 - 1.12 * i);
    const std::string name = entry.name.str();
    if (!name.empty()) Print(name, kRecordNameX, y, 0.5f, 0.5f);
    const std::string score = std::to_string(entry.score);
    Print(score, kRecordScoreRight - iPrintWidth(score.c_str(), {0.5f, 0.5f}, kMenuSpacing, MainFont), y, 0.5f, 0.5f);
  }
  Print(Tr(cp866("НАЗАД")), -6.5f, -7, 0.3f, 0.3f, Lit(Selection == 1));
  Print(Tr(cp866("ОЧИСТИТЬ РЕКОРДЫ")), -3.5f, -8, 0.3f, 0.3f, Lit(Selection == 2));
  Print(Tr(cp866("ПОСМОТРЕТЬ РЕКОРДЫ НА САЙТЕ")), -2, -7, 0.25f, 0.3f, Lit(Selection == 3));
}

void TRecordsMenu::Close() {
  iPrintsHide();
  Hide();
  GameState = gsMainMenu;
  MainMenu->Show();
}

void TRecordsMenu::AskClearRecords() {
  iPrintsHide();
  Hide();
  GameState = gsClearRecordsConfirm;
  // Clearing cannot be undone, so the question comes up on "no".
  QueryDialog->Choice = 2;
  QueryDialog->Show();
}

void TRecordsMenu::OpenRecordsSite() {
  if (WindowMode()) {
    HostSetWindowState(WindowState::Minimized);
    OpenUrl(ScoreTableUrl());
  } else {
    Program->RelaunchForPage(kRecordsPageByte);
  }
}

void TRecordsMenu::ClearRecords() {
  std::error_code ignored;
  std::filesystem::remove(PlayerFilePath(kRecordsFile), ignored);
  static constexpr auto kDefaultName = cp866("ТОРН");
  for (int i = 1; i <= 10; ++i) {
    TRecordEntry& entry = Records.entries[i - 1];
    // Only the length and the four letters are written: the rest of the old
    // name's room is kept as it was.
    entry.name.length = 4;
    std::memcpy(entry.name.chars.data(), kDefaultName.c_str(), 4);
    entry.score = 1100 - 100 * i;
  }
  WriteRecords(Records);
  iPrintsHide();
  QueryDialog->Hide();
  GameState = gsRecords;
  Show();
}

// --- Record entry ------------------------------------------------------------------------

void TRecordInputMenu::Create() {
  Sprite = MakePanel("data\\Records.png", {12, 12}, {0, 0});
  Selection = 1;
  LastBlink = 0;
  BlinkPeriod = 0.5L;
  CursorVisible = 1;
}

void TRecordInputMenu::Show() {
  iSpriteShow(Sprite);
  if (Game) {
    if (Game->Hero) {
      iSpriteHide(Game->Hero->BodySprite);
      Game->Hero->HideWeaponSprites();
    }
    iSpriteHide(Game->BarSprite);
    for (auto& enemy : Game->GroundEnemies) {
      iSpriteHide(enemy->BodySprite);
      iSpriteHide(enemy->WeaponSprite);
    }
    if (Game->Boss) {
      iSpriteHide(Game->Boss->BodySprite);
      iSpriteHide(Game->Boss->WeaponSprite);
    }
  }
  SetGameEnemiesVisible(false);
  GameState = gsRecordEntryName;
}

void TRecordInputMenu::Hide() { iSpriteHide(Sprite); }

void TRecordInputMenu::MoveSelection(bool up) {
  Selection = Wrap(Selection, 4, up);
  if (Selection == 1) {
    GameState = gsRecordEntryName;
  } else if (Selection == 2) {
    GameState = gsRecordEntryCountry;
  } else {
    GameState = gsRecordEntry;
  }
}

void TRecordInputMenu::Activate() {
  switch (Selection) {
    case 1: GameState = gsRecordEntryName; break;
    case 2: GameState = gsRecordEntryCountry; break;
    case 3: SubmitRecord(); break;
    case 4: DropRecord(); break;
    default: break;
  }
}

void TRecordInputMenu::Draw() {
  iPrintsHide();
  const std::int32_t score = Game ? Game->Score : 0;
  Print(Tr(cp866("ВАШ РЕЗУЛЬТАТ ")) + std::to_string(score), -5.5f, 4, 0.3f, 0.3f, kNormalColour);
  Print(Tr(cp866("ВВЕДИТЕ СВОЕ ИМЯ:")), -5.5f, 1, 0.3f, 0.3f, kNormalColour);
  if (Selection == 1) Print(kUnderline, -5.5f, 0, 0.3f, 0.3f, kNormalColour);
  if (GameState == gsRecordEntryName) {
    const bool cursor = BlinkCursor(LastBlink, BlinkPeriod, CursorVisible);
    Print(cursor ? EntryName + "I" : EntryName, -5.5f, 0, 0.3f, 0.3f, kHighlightColour);
  } else {
    Print(EntryName, -5.5f, 0, 0.3f, 0.3f, Lit(Selection == 1));
  }

  Print(Tr(cp866("ВАША СТРАНА:")), -5.5f, -1, 0.3f, 0.3f, kNormalColour);
  if (Selection == 2) Print(kUnderline, -5.5f, -2, 0.3f, 0.3f, kNormalColour);
  if (GameState == gsRecordEntryCountry) {
    const bool cursor = BlinkCursor(LastBlink, BlinkPeriod, CursorVisible);
    Print(cursor ? EntryCountry + "I" : EntryCountry, -5.5f, -2, 0.3f, 0.3f, kHighlightColour);
  } else {
    Print(EntryCountry, -5.5f, -2, 0.3f, 0.3f, Lit(Selection == 2));
  }

  Print("OK", -5.5f, -5.5f, 0.5f, 0.5f, Lit(Selection == 3));
  Print(Tr(cp866("ОТМЕНА")), -5.5f, -7, 0.5f, 0.5f, Lit(Selection == 4));
}

void TRecordInputMenu::SubmitRecord() {
  // A place outside the table would write past it: the entry is then dropped.
  if (NewRecordPlace >= 1 && NewRecordPlace <= 10) {
    auto& entries = Records.entries;
    for (int n = 9; n >= NewRecordPlace; --n) entries[n] = entries[n - 1];
    TRecordEntry& entry = entries[NewRecordPlace - 1];
    entry = TRecordEntry{};
    entry.name.assign(EntryName);
    entry.score = Game ? Game->Score : 0;
  }
  Settings.country.assign(EntryCountry);
  GameState = gsSendScoreConfirm;
  Hide();
  QueryDialog->Show();
  WriteRecords(Records);
}

void TRecordInputMenu::DropRecord() {
  if (Game) Game->HideGameSprites();
  Hide();
  if (Game) Game->ResetGame();
  GameState = gsMainMenu;
  MainMenu->Show();
  MenuMusic = 1;
  if (MusicOn()) Program->PlayMusic("1");
}

// --- Help pages --------------------------------------------------------------------------

void THelpMenu::Create() {
  Sprite = MakePanel("data\\Help.png", {16, 12}, {0, 0});
  for (int i = 1; i <= 9; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "data\\over%d.png", i);
    PageSprites[i] = MakePanel(name, {10, 7}, {0, -1});
  }
}

void THelpMenu::Show() {
  iSpriteShow(Sprite);
  Page = 1;
  iSpriteShow(PageSprites[1]);
}

void THelpMenu::Hide() {
  iSpriteHide(Sprite);
  for (int i = 1; i <= 9; ++i) iSpriteHide(PageSprites[i]);
}

void THelpMenu::MoveLabel(bool left) {
  LabelSelection = Wrap(LabelSelection, 3, left);
  PlayMenuSoundNow();
}

void THelpMenu::TurnPage(bool back) {
  Page = Wrap(Page, 9, back);
  for (int i = 1; i <= 9; ++i) iSpriteHide(PageSprites[i]);
  iSpriteShow(PageSprites[Page]);
}

void THelpMenu::Activate() {
  switch (LabelSelection) {
    case 1: TurnPage(true); break;
    case 2: TurnPage(false); break;
    case 3: Close(); break;
    default: break;
  }
}

void THelpMenu::Close() {
  iPrintsHide();
  Hide();
  MainMenu->Show();
  GameState = gsMainMenu;
}

void THelpMenu::Draw() {
  iPrintsHide();
  Print(Tr(cp866("ПРЕДЫДУЩАЯ")), -5.2f, -7, 0.25f, 0.5f, Lit(LabelSelection == 1));
  Print(Tr(cp866("СЛЕДУЮЩАЯ")), -0.5f, -7, 0.25f, 0.5f, Lit(LabelSelection == 2));
  Print(Tr(cp866("НАЗАД")), 3.8f, -7, 0.25f, 0.5f, Lit(LabelSelection == 3));
}

// --- Yes/no dialog ---------------------------------------------------------------------------

namespace {
struct QuestionLine {
  std::string text;
  float x, y;
};

std::vector<QuestionLine> QuestionLines(std::uint8_t state) {
  switch (state) {
    case gsQuitConfirm: return {{Tr(cp866("ВЫЙТИ ИЗ ИГРЫ?")), -4.4f, 1}};
    case gsLeaveGameConfirm: return {{Tr(cp866("ВЫЙТИ В МЕНЮ?")), -4.4f, 1}};
    case gsSendScoreConfirm:
      return {{Tr(cp866("ОТПРАВИТЬ")), -2.5f, 2},
              {Tr(cp866("РЕЗУЛЬТАТ")), -2.7f, 1},
              {Tr(cp866("НА СТРАНИЦУ")), -3.1f, 0},
              {Tr(cp866("РЕКОРДОВ?")), -2.6f, -1}};
    case gsClearRecordsConfirm: return {{Tr(cp866("ОЧИСТИТЬ")), -2.2f, 1}, {Tr(cp866("РЕКОРДЫ?")), -2.3f, -0.5f}};
    case gsSendingScore: return {{Tr(cp866("ПОЖАЛУЙСТА")), -3.2f, 1}, {Tr(cp866("ПОДОЖДИТЕ...")), -3.6f, -0.5f}};
    case gsSendFailed:
      return {{Tr(cp866("НЕВОЗМОЖНО")), -3.2f, 2},
              {Tr(cp866("ПОДКЛЮЧИТЬСЯ")), -3.9f, 1},
              {Tr(cp866("К СЕРВЕРУ.")), -3, 0},
              {Tr(cp866("ПОВТОРИТЬ?")), -2.9f, -1}};
    default: return {};
  }
}
}  // namespace

void TExitMenu::Create() { Sprite = MakePanel("data\\Query.png", {8, 6}, {0, 0}); }

void TExitMenu::Show() { iSpriteShow(Sprite); }
void TExitMenu::Hide() { iSpriteHide(Sprite); }

void TExitMenu::ToggleChoice() {
  if (Choice == 1) {
    Choice = 2;
  } else if (Choice == 2) {
    Choice = 1;
  }
  PlayMenuSoundNow();
}

void TExitMenu::Draw() {
  iPrintsHide();
  const std::uint8_t state = GameState;
  SetColour(kNormalColour);
  if (state == gsSendingScore) {
    // While the score is on its way there is nothing to answer.
    SetColour(kRed);
    for (const QuestionLine& line : QuestionLines(state)) Print(line.text, line.x, line.y, 0.5f, 0.5f);
    SetColour(kWhite);
    return;
  }
  for (const QuestionLine& line : QuestionLines(state)) Print(line.text, line.x, line.y, 0.5f, 0.5f);
  Print(Tr(cp866("ДА")), -3, -2.5f, 0.5f, 0.5f, Lit(Choice == 1));
  Print(Tr(cp866(" НЕТ")), 1.5f, -2.5f, 0.5f, 0.5f, Lit(Choice == 2));
}

void TExitMenu::Answer() {
  if (Choice == 1) {
    AnswerYes();
  } else if (Choice == 2) {
    AnswerNo();
  }
}

void TExitMenu::AnswerYes() {
  switch (GameState) {
    case gsQuitConfirm: OpenExitScreen(); break;
    case gsLeaveGameConfirm: CheckNewRecord(); break;
    case gsClearRecordsConfirm: RecordsMenu->ClearRecords(); break;
    case gsSendScoreConfirm:
    case gsSendFailed:
      GameState = gsSendingScore;
      StartScoreUpload();
      break;
    default: break;
  }
}

void TExitMenu::AnswerNo() {
  switch (GameState) {
    case gsQuitConfirm:
      iPrintsHide();
      Hide();
      MainMenu->Show();
      GameState = gsMainMenu;
      break;
    case gsLeaveGameConfirm: ResumeGame(); break;
    case gsClearRecordsConfirm:
      iPrintsHide();
      GameState = gsRecords;
      Hide();
      RecordsMenu->Show();
      break;
    case gsSendScoreConfirm:
    case gsSendFailed: LeaveToRecords(); break;
    default: break;
  }
}

void TExitMenu::ResumeGame() {
  iPrintsHide();
  Hide();
  // The level was frozen while the question was up: its delays move on by the
  // time it stood still, measured before the level runs again.
  Program->ResumeAfterPause();
  GameState = gsPlaying;
  iSpriteHide(CursorSprite);
  SetGameEnemiesVisible(true);
}

void TExitMenu::LeaveToRecords() {
  iPrintsHide();
  Hide();
  if (Game) {
    Game->HideGameSprites();
    Game->ResetGame();
  }
  MainMenu->Show();
  MenuMusic = 1;
  if (MusicOn()) Program->PlayMusic("1");
  GameState = gsRecords;
  RecordsMenu->Show();
}

// --- High-score search ---------------------------------------------------------------------------

bool SearchNewRecord() {
  bool found = false;
  const std::int32_t score = Game ? Game->Score : 0;
  // From the bottom up without stopping: the best place beaten is found last.
  for (int n = 10; n >= 1; --n) {
    if (Records.entries[n - 1].score < score) {
      found = true;
      NewRecordPlace = n;
      GameState = gsRecordEntry;
      RecordEntry->EntryCountry = Settings.country.str().substr(0, 10);
      RecordEntry->Show();
    }
  }
  return found;
}

void CheckNewRecord() {
  iSpriteHide(GameOverSprite);
  if (!SearchNewRecord()) {
    if (Game) {
      Game->HideGameSprites();
      Game->ResetGame();
    }
    GameState = gsMainMenu;
    MainMenu->Show();
    MenuMusic = 1;
  }
  QueryDialog->Hide();
  if (MusicOn()) Program->PlayMusic("1");
}

void StartScoreUpload() {
  // The run gets its own copies: the game thread goes on owning the score, the
  // name and the live country while the request is on its way. The recording
  // of the game goes along, for the server to check the score by.
  UploadThread->Start(ScoreServer, Game ? Game->Score : 0, RecordEntry->EntryName, Settings.country.str(),
                      CurrentRecording());
}

void FinishScoreUpload() {
  const UploadOutcome outcome = UploadThread->TakeResult();
  if (outcome == UploadOutcome::None) return;
  // The wait dialog is the only screen an outcome belongs to; if something
  // else took over meanwhile (the window closed), the outcome is dropped.
  if (GameState != gsSendingScore) return;
  if (outcome == UploadOutcome::Failed) {
    GameState = gsSendFailed;
    return;
  }
  iPrintsHide();
  QueryDialog->Hide();
  MainMenu->Show();
  if (Game) {
    Game->HideGameSprites();
    Game->ResetGame();
  }
  GameState = gsMainMenu;
  MainMenu->Show();
  MenuMusic = 1;
}

// --- Key names -------------------------------------------------------------------------------------

namespace {
constexpr auto kLettersTop = cp866("ЙЦУКЕНГШЩЗХЪ");  // 16..27
constexpr auto kLettersHome = cp866("ФЫВАПРОЛДЖЭ");  // 30..40
constexpr auto kLettersLow = cp866("ЯЧСМИТЬБЮ");     // 44..52
// English names the same keys by their Latin letters and types only the 26 of
// them.
constexpr const char* kLatinTop = "QWERTYUIOP[]";
constexpr const char* kLatinHome = "ASDFGHJKL;'";
constexpr const char* kLatinLow = "ZXCVBNM,.";
bool English() { return CurrentLanguage() == Language::English; }
}  // namespace

bool IsLetterKey(int scanCode) {
  if (English()) {
    return (scanCode >= 16 && scanCode <= 25) || (scanCode >= 30 && scanCode <= 38) ||
           (scanCode >= 44 && scanCode <= 50);
  }
  return (scanCode >= 16 && scanCode <= 27) || (scanCode >= 30 && scanCode <= 40) ||
         (scanCode >= 44 && scanCode <= 52);
}

std::string KeyName(int scanCode) {
  if (scanCode == 1) return "ESCAPE";
  if (scanCode >= 2 && scanCode <= 10) return std::string(1, static_cast<char>('1' + scanCode - 2));
  if (scanCode == 11) return "0";
  if (scanCode == 12) return "-";
  if (scanCode == 13) return "=";
  if (scanCode == 14) return "BACKSPACE";
  if (scanCode == 15) return "TAB";
  const bool latin = English();
  if (scanCode >= 16 && scanCode <= 27) {
    return std::string(1, latin ? kLatinTop[scanCode - 16] : kLettersTop.bytes[scanCode - 16]);
  }
  if (scanCode >= 30 && scanCode <= 40) {
    return std::string(1, latin ? kLatinHome[scanCode - 30] : kLettersHome.bytes[scanCode - 30]);
  }
  if (scanCode >= 44 && scanCode <= 52) {
    return std::string(1, latin ? kLatinLow[scanCode - 44] : kLettersLow.bytes[scanCode - 44]);
  }
  if (scanCode >= 59 && scanCode <= 68) return "F" + std::to_string(scanCode - 58);
  if (scanCode == 87) return "F11";
  if (scanCode == 88) return "F12";
  return "";
}
