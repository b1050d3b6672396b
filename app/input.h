// Keyboard and mouse: the three input steps the dispatcher runs every frame.
#pragma once

#include "engine/engine.h"

extern GameTime PauseStart;
extern float LastMouseX;
extern float LastMouseY;

void HandleKeyboard();
void HandlePointerMove();
void HandleMouseButtons();

// Adds d seconds to every stored game time that measures a running delay, so a
// frozen level resumes where it stopped.
void ShiftGameTimes(GameTime d);
