/*
 * Turns each frame's keyboard and pointer input into game actions, dispatched on GameState.
 * HandleKeyboard reads the modifiers, gives GlobalKeys the first chance, then runs the current
 * state's key handler. HandlePointerMove maps the pointer into world units (x from -16 to 16, y
 * from 12 down to -12) and runs the state's hover logic when the pointer moved. HandleMouseButtons
 * dispatches a left click to the state's click regions. The flag set by ScreenChangedByTimer is
 * tested by HandleKeyboard and cleared by HandleMouseButtons, so keyboard handling must run first
 * in a frame for the flag to block both kinds of input.
 */
#include "app/input.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/host.h"
#include "core/globals.h"
#include "app/mainform.h"
#include "app/shell.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "world/game.h"

// The system timer reading taken when the pause or the leave-game dialog opens; resuming shifts
// the game's timestamps by the time elapsed since.
GameTime PauseStart = 0;
// The last pointer position seen, in world units; hover logic runs only when a new reading differs
// from it.
float LastMouseX = 0;
float LastMouseY = 0;

// Moves every stored start time forward by d, so timers measured from them skip the paused
// interval; for example, a stun that started at 1000 is at 4000 after a 3000-unit pause.
void ShiftGameTimes(GameTime d) {
  WalkPressTime += d;
  for (auto& enemy : Game->GroundEnemies) enemy->LastBlowTime += d;
  Game->TimeSlowStart += d;
  Game->StunStart += d;
  Game->QuakeStart += d;
}

namespace {

// Read at the start of each HandleKeyboard call; the boss-key capture stores these modifiers with
// the key.
HeldModifiers gMods;
// This frame's presses belong to a screen a timer has just replaced.
bool gInputForLastScreen = false;

// Pressed is a click in this frame; Held is the key's current down state.
bool Pressed(int code) { return iKeyClick(code); }
bool Held(int code) { return iKeyDown(code); }

void StopStepSound() {
  if (iSoundPlaying(StepSound)) iSoundStop(StepSound, 0);
}

void PlayMenuSound() {
  if (Settings.sound != 0) iSoundPlayNow(MenuChangeSound, 0);
}

// The lowest scan code pressed in this frame, 0 when none: typing and the
// boss-key capture take one key per frame.
int LowestPressedKey() {
  // Code 0 is never tested, so 0 can mean that no key was pressed. If codes 3 and 30 are both
  // clicked, this returns 3 and code 30 is ignored this frame.
  for (int code = 1; code <= 255; ++code) {
    if (iKeyClick(code)) return code;
  }
  return 0;
}

// Applies one typed key to a text of at most 10 characters.
void TypeInto(std::string& text, int code) {
  // Letters are appended only while the text is under 10 characters, and Backspace on an empty
  // text does nothing. Every other key, Enter included, leaves the text unchanged, and callers
  // check those keys themselves.
  if (IsLetterKey(code)) {
    if (text.size() < 10) text += KeyName(code);
  } else if (code == key::Backspace) {
    if (!text.empty()) text.pop_back();
  }
}

// The boss key may be any letter or digit row key, F1..F12 (not the
// modifiers, arrows, Escape or Enter).
bool CapturableBossKey(int code) {
  // The ranges are inclusive. Any other code leaves the capture state as it is.
  return (code >= 2 && code <= 27) || (code >= 30 && code <= 38) || (code >= 44 && code <= 50) ||
         (code >= 59 && code <= 69) || code == 87 || code == 88;
}

// The yes of the send-score question and of its retry.
void SendScore() {
  GameState = gsSendingScore;
  StartScoreUpload();
}

void StepOptionsSelectionUp() {
  // The selection stops at 0 and never wraps around.
  if (OptionsMenu->Selection > 0) --OptionsMenu->Selection;
}

void LeaveGameDialog() {
  // The cursor is shown, and the air enemies are hidden for as long as the dialog is up.
  GameState = gsLeaveGameConfirm;
  PauseStart = iSystemTimer();
  iSpriteShow(CursorSprite);
  QueryDialog->Show();
  for (auto& enemy : Game->AirEnemies) enemy->SetSpritesVisible(false);
  StopStepSound();
}

void PlayingKeys() {
  THero* hero = Game->Hero.get();
  // Without a hero no key acts, Pause and Escape included.
  if (hero == nullptr) return;
  const bool stunned = Game->StunActive;
  const bool right = Held(key::Right);
  // When both arrows are held, right wins. Stunning blocks movement. In the air the arrows steer;
  // on the ground Walk gets true for left.
  if (right || Held(key::Left)) {
    if (!stunned) {
      if (hero->TakingOff || hero->Rising || hero->Falling) {
        hero->AirSteer(right);
      } else if (!hero->Rising && !hero->Falling) {
        hero->Walk(!right);
      }
    }
  }
  // A jump starts only from the ground and never while stunned.
  if (Pressed(key::Up) && !stunned && !hero->Falling && !hero->Rising && !hero->TakingOff) hero->StartJump();
  if (Pressed(key::Pause)) {
    GameState = gsPaused;
    PauseStart = iSystemTimer();
    StopStepSound();
  }
  // Escape and spell selection are not blocked by a stun, but attacking and casting are.
  if (Pressed(key::Escape)) LeaveGameDialog();
  if ((Pressed(key::LeftCtrl) || Pressed(key::Down)) && !stunned) hero->Attack();
  if ((Pressed(key::Space) || Pressed(key::Numpad0)) && !stunned) hero->CastSpell();
  if (Pressed(key::A)) hero->SelectSpell(true);
  if (Pressed(key::Z)) hero->SelectSpell(false);
}

void DialogArrows() {
  // Any arrow flips the two-way choice.
  if (Pressed(key::Up) || Pressed(key::Down) || Pressed(key::Left) || Pressed(key::Right)) {
    QueryDialog->ToggleChoice();
  }
}

void RecordEntryArrows() {
  if (Pressed(key::Up)) {
    RecordEntry->MoveSelection(true);
    PlayMenuSound();
  }
  if (Pressed(key::Down)) {
    RecordEntry->MoveSelection(false);
    PlayMenuSound();
  }
}

void PerStateKeys() {
  // Each state reads only its own keys. Several keys pressed in the same frame all act, in the
  // order listed.
  switch (GameState) {
    case gsPlaying:
      PlayingKeys();
      break;
    case gsPaused:
      if (Pressed(key::Pause)) {
        // Resuming shifts the game's timers by the pause's length, so a stun or time slow does not
        // run out during the pause.
        ShiftGameTimes(iSystemTimer() - PauseStart);
        GameState = gsPlaying;
      }
      break;
    case gsGameOver:
      if (Pressed(key::Escape)) EndGameOver();
      break;
    case gsMainMenu:
      if (Pressed(key::Up)) {
        MainMenu->MoveSelection(true);
        // Hiding and then showing the menu redraws it with the new selection.
        MainMenu->Hide();
        MainMenu->Show();
      }
      if (Pressed(key::Down)) {
        MainMenu->MoveSelection(false);
        MainMenu->Hide();
        MainMenu->Show();
      }
      if (Pressed(key::Enter)) MainMenu->Activate();
      if (Pressed(key::Escape)) MainMenu->AskQuit();
      break;
    case gsOptions:
      if (Pressed(key::Escape)) OptionsMenu->Cancel();
      if (Pressed(key::Up)) OptionsMenu->MoveSelection(true);
      if (Pressed(key::Down)) OptionsMenu->MoveSelection(false);
      if (Pressed(key::Left) || Pressed(key::Right)) OptionsMenu->Toggle();
      if (Pressed(key::Enter)) OptionsMenu->Activate();
      break;
    case gsHelp:
      if (Pressed(key::Right)) HelpMenu->MoveLabel(false);
      if (Pressed(key::Left)) HelpMenu->MoveLabel(true);
      if (Pressed(key::Enter)) HelpMenu->Activate();
      if (Pressed(key::Escape)) HelpMenu->Close();
      break;
    case gsOptionsEditCountry: {
      if (Pressed(key::Escape)) OptionsMenu->Cancel();
      // Only the lowest clicked key is typed each frame. The text is edited as a copy and then
      // written back to the work settings.
      const int code = LowestPressedKey();
      if (code == 0) break;
      std::string country = WorkSettings.country.str();
      TypeInto(country, code);
      WorkSettings.country.assign(country);
      // Up or Down leaves editing and moves the options selection up one row; Enter just leaves.
      if (code == key::Up || code == key::Down) {
        GameState = gsOptions;
        StepOptionsSelectionUp();
      } else if (code == key::Enter) {
        GameState = gsOptions;
      }
      break;
    }
    case gsOptionsCaptureKey: {
      const int code = LowestPressedKey();
      // A capturable key is stored together with the modifiers held this frame. Up, Down or Enter
      // leave without a capture if the key was not capturable.
      if (code != 0 && CapturableBossKey(code)) {
        WorkSettings.bossKey = static_cast<std::uint16_t>(code);
        WorkSettings.bossShift = gMods.shift ? 1 : 0;
        WorkSettings.bossAlt = gMods.alt ? 1 : 0;
        WorkSettings.bossCtrl = gMods.ctrl ? 1 : 0;
        GameState = gsOptions;
      }
      if (Pressed(key::Up) || Pressed(key::Down)) {
        GameState = gsOptions;
        StepOptionsSelectionUp();
      }
      if (Pressed(key::Enter)) GameState = gsOptions;
      break;
    }
    case gsQuitConfirm:
    case gsClearRecordsConfirm:
    case gsLeaveGameConfirm:
      DialogArrows();
      // Enter answers with the current choice, and Escape always answers no.
      if (Pressed(key::Enter)) QueryDialog->Answer();
      if (Pressed(key::Escape)) QueryDialog->AnswerNo();
      break;
    case gsRecords:
      // Up and Right move the selection in the same direction, as do Down and Left.
      if (Pressed(key::Up) || Pressed(key::Right)) RecordsMenu->MoveSelection(true);
      if (Pressed(key::Down) || Pressed(key::Left)) RecordsMenu->MoveSelection(false);
      if (Pressed(key::Enter)) RecordsMenu->Activate();
      if (Pressed(key::Escape)) RecordsMenu->Close();
      break;
    case gsRecordEntry:
      if (Pressed(key::Escape)) RecordEntry->DropRecord();
      RecordEntryArrows();
      if (Pressed(key::Enter)) RecordEntry->Activate();
      break;
    case gsRecordEntryName:
    case gsRecordEntryCountry: {
      const bool name = GameState == gsRecordEntryName;
      // The arrows move the selection first. The typed key then goes into the field that matches
      // the state, and Enter returns to the entry screen.
      RecordEntryArrows();
      if (Pressed(key::Escape)) RecordEntry->DropRecord();
      const int code = LowestPressedKey();
      if (code == 0) break;
      TypeInto(name ? RecordEntry->EntryName : RecordEntry->EntryCountry, code);
      if (code == key::Enter) GameState = gsRecordEntry;
      break;
    }
    case gsSendScoreConfirm:
    case gsSendFailed:
      DialogArrows();
      // One answer per question: Escape's no wins over an Enter of the same
      // frame, which would otherwise send the score of a game already gone.
      if (Pressed(key::Escape)) {
        QueryDialog->LeaveToRecords();
      } else if (Pressed(key::Enter)) {
        // Choice 1 is the left button, set by hover over x -3..0, and choice 2 the right one.
        // Enter with any other choice does nothing.
        if (QueryDialog->Choice == 1) {
          SendScore();
        } else if (QueryDialog->Choice == 2) {
          QueryDialog->LeaveToRecords();
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

// --- The pointer ----------------------------------------------------------------

namespace {
// The system pointer at screen pixels (px, py) over the window's outer
// rectangle, in world units; none outside the window.
PointerPos WindowPointer(int px, int py) {
  // A default PointerPos is not known, and that is what every early return gives.
  PointerPos p;
  const HostRect w = HostWindowRect();
  if (w.width <= 0 || w.height <= 0) return p;
  // Points on the window's edges count as inside.
  if (!(w.left <= px && px <= w.left + w.width && w.top <= py && py <= w.top + w.height)) return p;
  // The left edge maps to -16 and the right to 16, the top to 12 and the bottom to -12. For
  // example, with a window 800 by 600 at (0,0), the pixel (400,150) becomes (0, 6).
  p.x = static_cast<float>(px - w.left) / static_cast<float>(w.width) * 32.0f - 16.0f;
  p.y = 12.0f - static_cast<float>(py - w.top) / static_cast<float>(w.height) * 24.0f;
  p.known = true;
  return p;
}
}  // namespace

PointerPos ReadPointer() {
  PointerPos p;
  // In a window the system pointer is used, and it reads as unknown outside the window; in full
  // screen the engine's pointer fractions are scaled the same way.
  if (Settings.windowMode != 0) {
    int px = 0, py = 0;
    if (!HostSystemPointer(px, py)) return p;
    p = WindowPointer(px, py);
    if (!p.known) return p;
  } else {
    p.x = iMouseX() * 32.0f - 16.0f;
    p.y = 12.0f - iMouseY() * 24.0f;
  }
  p.known = true;
  // The cursor sprite follows the pointer only when its position is known.
  iSpriteLocationSet(CursorSprite, {p.x, p.y});
  return p;
}

// Takes screen pixels and stores them as the last position, so the next HandlePointerMove sees no
// movement and fires no hover.
void TakePointerAsStill(int x, int y) {
  const PointerPos p = WindowPointer(x, y);
  if (!p.known) return;
  LastMouseX = p.x;
  LastMouseY = p.y;
}

namespace {

// Every bound of a pointer region is strict.
bool Inside(const PointerPos& p, float x1, float x2, float y1, float y2) {
  // Because of this, a point on a shared border lies in neither region; for example, y = 2 in the
  // main menu selects neither item 1 nor item 2.
  return x1 < p.x && p.x < x2 && y1 < p.y && p.y < y2;
}

void Aim(const PointerPos& p) {
  THero* hero = Game->Hero.get();
  // Aiming applies only to weapon kind 7, and only while the pointer is above y = -10.
  if (hero == nullptr || hero->WeaponKind != 7 || !(p.y > -10)) return;
  const iVector2 h = iSpriteLocation(hero->BodySprite);
  const long double dx = std::fabs(static_cast<long double>(p.x) - h.x);
  const long double dy = std::fabs(static_cast<long double>(p.y) - h.y);
  // Both branches require a strict difference in x, so dx is never zero when it divides. A pointer
  // behind the hero keeps the previous angle, which is still applied to the sprites below.
  if (hero->FacingRight && p.x > h.x) {
    hero->AimAngle = std::atan(dy / dx);
  } else if (!hero->FacingRight && p.x < h.x) {
    hero->AimAngle = -std::atan(dy / dx);
  }
  // Radians to degrees; for example, dx = dy gives atan(1) = pi/4, which is 45 degrees.
  const auto degrees = static_cast<float>(hero->AimAngle * 180.0L / std::numbers::pi_v<long double>);
  iSpriteOrientationSet(hero->WeaponSprite, degrees);
  // The loaded bolt turns with the weapon only when its index is within the bolt list.
  if (hero->LoadedBolt >= 0 && static_cast<std::size_t>(hero->LoadedBolt) < hero->Bolts.size()) {
    iSpriteOrientationSet(hero->Bolts[static_cast<std::size_t>(hero->LoadedBolt)]->Sprite, degrees);
  }
}

void Hover(const PointerPos& p) {
  switch (GameState) {
    case gsPlaying:
      Aim(p);
      break;
    case gsMainMenu: {
      // Later regions overwrite earlier ones. The sound plays only when the selection changed, but
      // the menu is redrawn on every move.
      const std::uint8_t before = MainMenu->Selection;
      std::uint8_t& s = MainMenu->Selection;
      if (Inside(p, -6, 6, 2, 5)) s = 1;
      if (Inside(p, -4, 4, -0.5f, 2)) s = 2;
      if (Inside(p, -6, 6, -3, -0.5f)) s = 3;
      if (Inside(p, -3, 3, -5.5f, -3)) s = 4;
      if (Inside(p, -6, 6, -8.5f, -5.5f)) s = 5;
      if (Inside(p, -3, 3, -11, -8.5f)) s = 6;
      if (s != before) PlayMenuSound();
      MainMenu->Hide();
      MainMenu->Show();
      break;
    }
    case gsOptions:
    case gsOptionsEditCountry:
    case gsOptionsCaptureKey: {
      const std::uint8_t before = OptionsMenu->Selection;
      std::uint8_t& s = OptionsMenu->Selection;
      // Hovering only moves the highlight: an edit or capture state in progress is kept.
      if (Inside(p, -6, 5, 4, 5)) s = 1;
      if (Inside(p, -6, 5, 2, 3)) s = 2;
      if (Inside(p, -6, 5, 0, 1)) s = 3;
      if (Inside(p, -6, 5, -1.9f, -0.9f)) s = 4;
      if (Inside(p, -6, 5, -3.7f, -2.7f)) s = 5;
      if (Inside(p, -4.5f, 4, -6, -5)) s = 6;
      if (Inside(p, -4.5f, 4, -7.5f, -6.5f)) s = 7;
      if (s != before) PlayMenuSound();
      break;
    }
    case gsHelp: {
      const std::uint8_t before = HelpMenu->LabelSelection;
      std::uint8_t& s = HelpMenu->LabelSelection;
      if (Inside(p, -5, -0.5f, -8, -6)) s = 1;
      if (Inside(p, 0.3f, 2.8f, -8, -6)) s = 2;
      if (Inside(p, 3.5f, 6, -8, -6)) s = 3;
      if (s != before) PlayMenuSound();
      break;
    }
    case gsRecords: {
      const std::uint8_t before = RecordsMenu->Selection;
      std::uint8_t& s = RecordsMenu->Selection;
      if (Inside(p, -6.6f, -4.9f, -7.4f, -6.6f)) s = 1;
      if (Inside(p, -2.2f, 7.2f, -7.4f, -6.6f)) s = 3;
      if (Inside(p, -3.6f, 3, -8.4f, -7.6f)) s = 2;
      if (s != before) PlayMenuSound();
      break;
    }
    case gsRecordEntry:
    case gsRecordEntryName:
    case gsRecordEntryCountry: {
      const std::uint8_t before = RecordEntry->Selection;
      std::uint8_t& s = RecordEntry->Selection;
      // Hovering over the name or country field also switches the screen into typing in that
      // field.
      if (Inside(p, -4, 2.5f, -0.3f, 0.3f)) {
        s = 1;
        GameState = gsRecordEntryName;
      }
      if (Inside(p, -4, 2.5f, -3.4f, -1.8f)) {
        s = 2;
        GameState = gsRecordEntryCountry;
      }
      if (Inside(p, -5.8f, -4.2f, -6, -5)) s = 3;
      if (Inside(p, -5.8f, -2, -7.5f, -6.5f)) s = 4;
      if (s != before) PlayMenuSound();
      break;
    }
    case gsQuitConfirm:
    case gsClearRecordsConfirm:
    case gsLeaveGameConfirm:
    case gsSendScoreConfirm:
    case gsSendFailed:
      // The dialog's hover is silent.
      if (Inside(p, -3, 0, -3, -2)) QueryDialog->Choice = 1;
      if (Inside(p, 1, 4, -3, -2)) QueryDialog->Choice = 2;
      break;
    default:
      break;
  }
}

void OptionsClicks(const PointerPos& p) {
  // ModeChanged is compared with the live settings, so choosing the current window mode again
  // clears it.
  auto setWindow = [](std::uint8_t flag) {
    WorkSettings.windowMode = flag;
    OptionsMenu->ModeChanged = flag != Settings.windowMode ? 1 : 0;
    GameState = gsOptions;
  };
  if (Inside(p, -0.5f, 1.5f, 4, 5)) setWindow(1);
  if (Inside(p, 4, 6.5f, 4, 5)) setWindow(0);
  if (Inside(p, -0.5f, 1, 2, 3)) {
    WorkSettings.sound = 1;
    GameState = gsOptions;
  }
  if (Inside(p, 4, 6, 2, 3)) {
    WorkSettings.sound = 0;
    GameState = gsOptions;
  }
  if (Inside(p, -0.5f, 1, 0, 1)) {
    WorkSettings.music = 1;
    GameState = gsOptions;
  }
  if (Inside(p, 4, 6, 0, 1)) {
    WorkSettings.music = 0;
    GameState = gsOptions;
  }
  // A click on the country or boss-key row enters that row's editing or capture state.
  if (Inside(p, -0.5f, 6.5f, -1.9f, -0.9f)) GameState = gsOptionsEditCountry;
  if (Inside(p, -0.5f, 6.5f, -3.7f, -2.7f)) GameState = gsOptionsCaptureKey;
  if (Inside(p, -4.5f, 4, -6, -5)) OptionsMenu->Apply();
  if (Inside(p, -4.5f, 4, -7.5f, -6.5f)) OptionsMenu->Cancel();
}

void Click(const PointerPos& p) {
  switch (GameState) {
    case gsPlaying:
      // A click attacks, with the same stun check as the attack keys.
      if (!Game->StunActive && Game->Hero) Game->Hero->Attack();
      break;
    case gsMainMenu:
      if (Inside(p, -3, 3, -5.5f, -3)) MainMenu->OpenHelp();
      if (Inside(p, -3, 3, -11, -8.5f)) MainMenu->AskQuit();
      if (Inside(p, -6, 6, -8.5f, -5.5f)) MainMenu->OpenMoreGames();
      if (Inside(p, -6, 6, -3, -0.5f)) MainMenu->OpenRecords();
      if (Inside(p, -4, 4, -0.5f, 2)) MainMenu->OpenOptions();
      if (Inside(p, -6, 6, 2, 5)) MainMenu->StartGame();
      break;
    case gsOptions:
    case gsOptionsEditCountry:
    case gsOptionsCaptureKey:
      OptionsClicks(p);
      break;
    case gsHelp:
      if (Inside(p, -5, -0.5f, -8, -6)) HelpMenu->TurnPage(true);
      if (Inside(p, 0.3f, 2.8f, -8, -6)) HelpMenu->TurnPage(false);
      if (Inside(p, 3.5f, 6, -8, -6)) HelpMenu->Close();
      break;
    case gsQuitConfirm:
    case gsClearRecordsConfirm:
    case gsLeaveGameConfirm:
      if (Inside(p, -3, 0, -3, -2)) QueryDialog->AnswerYes();
      if (Inside(p, 1, 4, -3, -2)) QueryDialog->AnswerNo();
      break;
    case gsRecords:
      if (Inside(p, -6.6f, -4.9f, -7.4f, -6.6f)) RecordsMenu->Close();
      if (Inside(p, -2.2f, 7.2f, -7.4f, -6.6f)) RecordsMenu->OpenRecordsSite();
      if (Inside(p, -3.6f, 3, -8.4f, -7.6f)) RecordsMenu->AskClearRecords();
      break;
    case gsRecordEntry:
    case gsRecordEntryName:
    case gsRecordEntryCountry:
      // These click regions begin further right (x -2 and -3.5) than the hover regions (x -4).
      if (Inside(p, -2, 2.5f, -0.3f, 0.3f)) GameState = gsRecordEntryName;
      if (Inside(p, -3.5f, 2.5f, -3.4f, -1.8f)) GameState = gsRecordEntryCountry;
      if (Inside(p, -5.8f, -4.2f, -6, -5)) RecordEntry->SubmitRecord();
      if (Inside(p, -5.8f, -2, -7.5f, -6.5f)) RecordEntry->DropRecord();
      break;
    case gsSendScoreConfirm:
    case gsSendFailed:
      if (Inside(p, -3, 0, -3, -2)) SendScore();
      if (Inside(p, 1, 4, -3, -2)) QueryDialog->LeaveToRecords();
      break;
    default:
      break;
  }
}

}  // namespace

// Marks this frame's input as meant for the screen a timer has just replaced.
void ScreenChangedByTimer() { gInputForLastScreen = true; }

void HandleKeyboard() {
  gMods = ReadModifiers();
  // When GlobalKeys handles the frame, no state keys run.
  if (GlobalKeys(gMods)) return;
  if (!gInputForLastScreen) PerStateKeys();
}

void HandlePointerMove() {
  const PointerPos p = ReadPointer();
  if (!p.known) return;
  if (p.x != LastMouseX || p.y != LastMouseY) Hover(p);
  LastMouseX = p.x;
  LastMouseY = p.y;
}

void HandleMouseButtons() {
  // The flag is read and cleared here, even when the pointer turns out unknown, so it covers
  // exactly one frame.
  const bool forLastScreen = gInputForLastScreen;
  gInputForLastScreen = false;
  const PointerPos p = ReadPointer();
  if (!p.known) return;
  // A click needs a known pointer and is dropped when it belongs to the replaced screen.
  if (iMouseButtonClick(0) && !forLastScreen) Click(p);
}
