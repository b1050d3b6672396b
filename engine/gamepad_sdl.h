// The window loop's side of the gamepads (engine only: it speaks SDL).
#pragma once

#include <SDL.h>

namespace gv {

// Opens the pads already plugged in; later ones arrive as events.
void GamepadOpenSubsystem();
// Closes every pad and the subsystem.
void GamepadCloseSubsystem();
// Hot-plug, buttons and axes. Returns true when the event was a pad's.
bool GamepadSdlEvent(const SDL_Event& event);
// Once per frame after the events: the right stick keeps the pointer on its
// aim as the hero moves.
void GamepadStep();

}  // namespace gv
