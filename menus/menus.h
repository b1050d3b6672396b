// The menu screens: main menu, options, records and record entry, help pages
// and the yes/no dialog. Each screen has Create (its engine objects, made at
// engine init), Show, Hide, Draw (per frame) and its selection operations.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

class TMainMenu {
 public:
  std::uint8_t Selection = 1;  // 1..6
  iHandle PlainSprites[7]{};
  iHandle HighlightSprites[7]{};
  double HighlightAlpha[7]{};
  GameTime LastFadeStep = 0;

  void Create();
  void Show();
  void Hide();
  void MoveSelection(bool up);
  void FadeStep();
  void Activate();

  void StartGame();
  void OpenOptions();
  void OpenRecords();
  void OpenHelp();
  void OpenMoreGames();
  void AskQuit();
};

class TOptMenu {
 public:
  std::uint8_t Selection = 1;  // 1..7
  iHandle Sprite = 0;
  std::uint8_t ModeChanged = 0;
  GameTime LastBlink = 0;
  GameTime BlinkPeriod = 0.5L;
  std::uint8_t CursorVisible = 1;

  void Create();
  void Show();
  void Hide();
  void MoveSelection(bool up);
  void Toggle();
  void Activate();
  void Draw();
  void Apply();
  void Cancel();
};

class TRecordsMenu {
 public:
  std::uint8_t Selection = 1;  // 1..3
  iHandle Sprite = 0;

  void Create();
  void Show();
  void Hide();
  void MoveSelection(bool up);
  void Activate();
  void Draw();
  void Close();
  void AskClearRecords();
  void OpenRecordsSite();
  void ClearRecords();
};

class TRecordInputMenu {
 public:
  std::uint8_t Selection = 1;  // 1 name, 2 country, 3 OK, 4 cancel
  iHandle Sprite = 0;
  GameTime LastBlink = 0;
  GameTime BlinkPeriod = 0.5L;
  std::uint8_t CursorVisible = 1;
  std::string EntryCountry;  // code page 866, at most 10 characters
  std::string EntryName;

  void Create();
  void Show();
  void Hide();
  void MoveSelection(bool up);
  void Activate();
  void Draw();
  void SubmitRecord();
  void DropRecord();
};

class THelpMenu {
 public:
  std::uint8_t LabelSelection = 1;  // 1 previous, 2 next, 3 back
  std::uint8_t Page = 1;            // 1..9
  iHandle Sprite = 0;
  iHandle PageSprites[10]{};

  void Create();
  void Show();
  void Hide();
  void MoveLabel(bool left);
  void TurnPage(bool back);
  void Activate();
  void Close();
  void Draw();
};

class TExitMenu {
 public:
  std::uint8_t Choice = 1;  // 1 yes, 2 no
  iHandle Sprite = 0;

  void Create();
  void Show();
  void Hide();
  void ToggleChoice();
  void Draw();
  void Answer();
  void AnswerYes();
  void AnswerNo();
  void ResumeGame();
  void LeaveToRecords();
};

extern TMainMenu* MainMenu;
extern THelpMenu* HelpMenu;
extern TExitMenu* QueryDialog;
extern TRecordsMenu* RecordsMenu;
extern TOptMenu* OptionsMenu;
extern TRecordInputMenu* RecordEntry;

// The table position (1..10) found for the last finished game.
extern std::int32_t NewRecordPlace;

// Looks for a place in the high-score table for the game's score; opens the
// record entry or returns to the main menu.
void CheckNewRecord();
// The record search shared with the game-over end: returns true when an entry
// was beaten (and the record entry was opened).
bool SearchNewRecord();

// The yes of the send-score question (and of its retry): sends the score to the
// score server and comes back to the menus when done. For now the run ends at
// once, returning to the main menu as a finished upload does.
void StartScoreUpload();

// The online high-score table's page (opened by the records screen and by a
// relaunched copy whose restart record asks for it).
std::string OnlineTablePageUrl();

// The key-name table: the text shown for a scan code ("" when it has none), code
// page 866.
std::string KeyName(int scanCode);
// True for the letter keys of the key-name table (the 32 Russian letters it
// names), the only keys accepted when typing a name or a country.
bool IsLetterKey(int scanCode);
