// Gamepads, mapped onto the game's own keys and pointer: the game reads them
// with iKeyClick, iKeyDown and the pointer like the keyboard and the mouse,
// which keep working beside them.
//
// While the level takes the walking keys (see GamepadContext::playing):
//   d-pad left/right, left stick   Left / Right (walk, steer a jump)
//   A                              Up (jump)
//   X, right trigger               Left Ctrl (strike)
//   B                              Space (cast)
//   right / left shoulder          A / Z (next / previous spell)
//   Start                          Pause
//   Back                           Escape (ask to leave)
//   right stick                    the pointer, around the aim origin (crossbow)
// Everywhere else (menus, dialogs):
//   d-pad, left stick              Up / Down / Left / Right
//   A, Start                       Enter
//   B, Back                        Escape
// A key follows the mapping of the moment its button went down and is let go
// with that same button, whatever the game did meanwhile.
#pragma once

#include <functional>

#include "engine/engine.h"

enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

struct GamepadContext {
  // True while a level is being played (the play mapping above); unset: never.
  std::function<bool()> playing;
  // The world point the right stick aims from (the hero); false when there is
  // none, and the stick then aims from the middle of the view.
  std::function<bool(iVector2&)> aimOrigin;
};
void HostSetGamepadContext(const GamepadContext& context);

// The pad events, as SDL's game controller reports them (axes -32768..32767,
// triggers 0..32767). The window's event loop feeds real pads here; tests and
// the runner may inject them.
void EnginePadButton(PadButton button, bool down);
void EnginePadAxis(PadAxis axis, int value);
// The pad is gone: every key it holds is let go.
void EnginePadReleaseAll();
