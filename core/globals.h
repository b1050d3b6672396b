// Types, values and helpers shared by every subsystem of the game.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

// --- The game state ---------------------------------------------------------------
// One byte says which screen or phase is active; the frame dispatcher reads it
// afresh at each of its steps.
enum : std::uint8_t {
  gsNone = 0,
  gsPlaying = 2,
  gsMainMenu = 3,
  gsOptions = 4,
  gsHelp = 6,
  gsOptionsEditCountry = 7,
  gsOptionsCaptureKey = 8,
  gsQuitConfirm = 9,
  gsRecords = 10,
  gsClearRecordsConfirm = 11,
  gsPaused = 12,
  gsLevelComplete = 13,
  gsLeaveGameConfirm = 14,
  gsLevelStart = 15,
  gsRecordEntry = 17,
  gsRecordEntryName = 18,
  gsRecordEntryCountry = 19,
  gsHeroDying = 21,
  gsSendScoreConfirm = 22,
  gsGameOver = 23,
  gsSendingScore = 24,
  gsSendFailed = 25,
  gsExitScreen = 26,
};

extern std::uint8_t GameState;

// The states in which a level's world exists (and must survive a self-restart).
bool InPlayingStates(std::uint8_t state);

// 1 while the menus' track is the right one, 0 during a game.
extern std::uint8_t MenuMusic;

// Engine seconds of the last step of the hero's death animation.
extern GameTime DeathStepTime;

// --- Collision ------------------------------------------------------------------------
// A hit rectangle: x1, y1, x2, y2 in level pixels. Nothing lies in [p, q] when p > q.
struct TRect {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// The collision test shared by all objects: true when (an x end of B lies in A's
// x range and a y end of B in A's y range) or the same with A and B swapped. A
// plus-shaped crossing is no overlap.
bool RectsOverlap(const TRect& a, const TRect& b);

// --- Engine objects made at engine init -----------------------------------------------
extern iHandle Camera;
extern iHandle LoadingSprite;
extern iHandle BackgroundSprite;
extern iHandle GameOverSprite;
extern iHandle CursorSprite;
extern iHandle MainFont;   // every menu, dialog and the heads-up display
extern iHandle ArialFont;  // the exit promotional screen

// The ten shared sounds.
extern iHandle MenuChangeSound;
extern iHandle StepSound;
extern iHandle DrinkingSound;
extern iHandle ApplauseSound;
extern iHandle LightningSound;
extern iHandle WindSound;
extern iHandle AllStopSound;
extern iHandle MoneySound;
extern iHandle HurtSound;
extern iHandle BadBonusSound;

// Makes a hidden picture sprite: mesh, picture put on by one texture swap, scale.
iHandle MakeSprite(const char* mesh, const char* picture, iVector2 scale);

// Changes a sprite's picture the engine's way: a swap with the picture now on
// it (when there is one), then with the new one.
void ChangePicture(iHandle sprite, iHandle showing, iHandle next);
// A game file name from a pattern with one %d ("data\\gsr%d.png", 3).
std::string NumberedName(const char* pattern, int number);
// Loads the picture of a numbered file name.
iHandle LoadNumberedPicture(const char* pattern, int number);

// Loads the ten shared sounds into their globals, in the engine init's order.
void LoadSharedSounds();

// The mesh every sprite of the game uses.
inline constexpr const char* kSpriteMesh = "data\\sprite.x";

// Menu text colours (r, g, b, a).
inline constexpr float kNormalColour[4] = {1.0f, 0.2f, 0.2f, 1.0f};
inline constexpr float kHighlightColour[4] = {0.65f, 0.2f, 0.6f, 1.0f};
