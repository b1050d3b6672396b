// Keyboard and mouse: the three input steps the dispatcher runs every frame.
#pragma once

#include "core/program.h"
#include "engine/engine.h"

extern GameTime PauseStart;
extern float LastMouseX;
extern float LastMouseY;

// The pointer in world units (x -16..16, y 12..-12), or none when a windowed
// game's pointer is outside its window; the cursor sprite follows it.
PointerPos ReadPointer();
// Takes the system pointer at (x, y), screen pixels, as where the pointer
// rests, without a move: the pointer the game itself puts in the window's
// middle at a start is the world's (0, 0) the last position starts from,
// whatever fraction of a unit the window's frame puts between the two.
void TakePointerAsStill(int x, int y);

void HandleKeyboard();
void HandlePointerMove();
void HandleMouseButtons();

// A window timer changed the screen after this frame's input came in (the
// game-over picture gave way to the record entry or the menu): the frame's key
// presses and clicks were meant for the screen before and are not given to the
// new one. The global keys (boss key, Alt+Tab, Alt+Enter) still count.
void ScreenChangedByTimer();

// Adds d seconds to every stored game time that measures a running delay, so a
// frozen level resumes where it stopped.
void ShiftGameTimes(GameTime d);
