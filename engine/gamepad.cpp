// Gamepads mapped onto the game's keys and pointer (see gamepad.h).
#include "engine/gamepad.h"

#include <array>
#include <cmath>
#include <map>

#include "engine/gamepad_sdl.h"
#include "engine/internal.h"

namespace gv {
namespace {

// A stick direction counts once past kPress and lets go below kRelease, so a
// stick resting near the edge does not chatter.
constexpr int kPress = 16000;
constexpr int kRelease = 10000;
// The trigger's own pair: it presses at about half of its 0..32767 travel and lets go only well
// below that.
constexpr int kTriggerPress = 16000;
constexpr int kTriggerRelease = 8000;
// The right stick's length, the hypotenuse of its two axes, must reach this before the stick moves
// the pointer; below it the pointer stays where it was.
constexpr int kAimDeadZone = 9000;
// How far from the hero the right stick puts the pointer, in world units.
constexpr float kAimRadius = 5.0f;

// Everything that can hold a key: the buttons, then the stick directions and
// the trigger.
enum Source {
  // The stick directions and the trigger are numbered after the last button, so one array indexes
  // buttons and these sources alike.
  kStickLeft = static_cast<int>(PadButton::Count),
  kStickRight,
  kStickUp,
  kStickDown,
  kTrigger,
  kSourceCount
};

// All gamepad state, built on first use through P(); every connected pad feeds the same held and
// holds arrays.
struct Pad {
  GamepadContext context;
  std::array<int, kSourceCount> held{};  // the key each source holds, 0 none
  // Invariant: holds[code] is the number of sources whose held entry is code. X and the trigger
  // can both hold Left Ctrl, and the key is released only when the last of them lets go.
  std::array<int, 256> holds{};          // how many sources hold each key
  std::array<int, static_cast<int>(PadAxis::Count)> axes{};
  // -1 matches no pixel, so the first aim after a reset always moves the pointer.
  int pointerX = -1, pointerY = -1;      // where the right stick last put it
  // Keyed by joystick instance id, the id that removal events carry.
  std::map<SDL_JoystickID, SDL_GameController*> open;
  bool subsystem = false;
};

Pad& P() {
  static Pad pad;
  return pad;
}

// An unset callback counts as not playing, which selects the menu mapping.
bool Playing() {
  const auto& playing = P().context.playing;
  return playing && playing();
}

// Returns 0 for a source with no key in the current mapping; the caller then holds nothing.
int KeyFor(int source, bool playing) {
  if (playing) {
    switch (source) {
      case static_cast<int>(PadButton::A): return key::Up;
      case static_cast<int>(PadButton::X): return key::LeftCtrl;
      case kTrigger: return key::LeftCtrl;
      case static_cast<int>(PadButton::B): return key::Space;
      case static_cast<int>(PadButton::RightShoulder): return key::A;
      case static_cast<int>(PadButton::LeftShoulder): return key::Z;
      case static_cast<int>(PadButton::Start): return key::Pause;
      case static_cast<int>(PadButton::Back): return key::Escape;
      case static_cast<int>(PadButton::DpadLeft): case kStickLeft: return key::Left;
      case static_cast<int>(PadButton::DpadRight): case kStickRight: return key::Right;
      default: return 0;  // up and down would jump and strike by accident
    }
  }
  switch (source) {
    case static_cast<int>(PadButton::A):
    case static_cast<int>(PadButton::Start): return key::Enter;
    case static_cast<int>(PadButton::B):
    case static_cast<int>(PadButton::Back): return key::Escape;
    case static_cast<int>(PadButton::DpadUp): case kStickUp: return key::Up;
    case static_cast<int>(PadButton::DpadDown): case kStickDown: return key::Down;
    case static_cast<int>(PadButton::DpadLeft): case kStickLeft: return key::Left;
    case static_cast<int>(PadButton::DpadRight): case kStickRight: return key::Right;
    default: return 0;
  }
}

// The key is picked once, at press time, and kept in held, so LetGo releases that same key even if
// Playing() has changed since. A source that already holds is ignored, which absorbs the stream of
// axis events past the threshold.
void Hold(int source) {
  Pad& p = P();
  if (p.held[source] != 0) return;
  const int code = KeyFor(source, Playing());
  if (code == 0) return;
  p.held[source] = code;
  // Only the first holder of a key sends the press.
  if (p.holds[code]++ == 0) EngineKeyPress(code);
}

void LetGo(int source) {
  Pad& p = P();
  const int code = p.held[source];
  if (code == 0) return;
  p.held[source] = 0;
  // Only the last holder to let go sends the release.
  if (--p.holds[code] == 0) EngineKeyRelease(code);
}

// One direction of a stick axis or the trigger, with its hysteresis.
void Threshold(int source, int amount, int press, int release) {
  // Between release and press the state stands: with 16000 and 10000, a stick at 12000 stays held
  // if it was held and stays free if it was not.
  if (amount >= press) {
    Hold(source);
  } else if (amount < release) {
    LetGo(source);
  }
}

// Example: RightX 20000, RightY 0 gives length 20000 and a point 5 units right of the origin. With
// the view's half-width of 16 and 25 pixels per unit, an origin of (0, 0) puts it at pixel x (5 +
// 16) * 25 = 525.
void AimWithRightStick() {
  Pad& p = P();
  const float x = static_cast<float>(p.axes[static_cast<int>(PadAxis::RightX)]);
  const float y = static_cast<float>(p.axes[static_cast<int>(PadAxis::RightY)]);
  const float length = std::hypot(x, y);
  if (length < kAimDeadZone || !Playing()) return;
  iVector2 origin{0, 0};
  const auto& aimOrigin = p.context.aimOrigin;
  // A callback that returns false may still have written into origin, so origin is reset.
  if (!(aimOrigin && aimOrigin(origin))) origin = {0, 0};
  // Stick down is positive; world y grows upwards.
  const float wx = origin.x + x / length * kAimRadius;
  const float wy = origin.y - y / length * kAimRadius;
  // Clamping keeps the pointer on a screen pixel even when the aim point lies outside the view.
  const int px = static_cast<int>(std::lround(std::clamp((wx + kViewHalfW) * kPixelsPerUnit, 0.0f, kScreenW - 1.0f)));
  const int py = static_cast<int>(std::lround(std::clamp((kViewHalfH - wy) * kPixelsPerUnit, 0.0f, kScreenH - 1.0f)));
  // An unchanged pixel is not sent again, so the system pointer is not warped every frame while
  // the stick holds still.
  if (px == p.pointerX && py == p.pointerY) return;
  p.pointerX = px;
  p.pointerY = py;
  iMouseReset({static_cast<float>(px) / kScreenW, static_cast<float>(py) / kScreenH});
}

// Returns -1 for buttons the game does not use, such as stick clicks.
int ButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::A);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadButton::B);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(PadButton::X);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(PadButton::Y);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(PadButton::Back);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::Start);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(PadButton::LeftShoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(PadButton::RightShoulder);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadButton::DpadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadButton::DpadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::DpadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::DpadRight);
    default: return -1;
  }
}

int AxisFromSdl(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return static_cast<int>(PadAxis::LeftX);
    case SDL_CONTROLLER_AXIS_LEFTY: return static_cast<int>(PadAxis::LeftY);
    case SDL_CONTROLLER_AXIS_RIGHTX: return static_cast<int>(PadAxis::RightX);
    case SDL_CONTROLLER_AXIS_RIGHTY: return static_cast<int>(PadAxis::RightY);
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return static_cast<int>(PadAxis::LeftTrigger);
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return static_cast<int>(PadAxis::RightTrigger);
    default: return -1;
  }
}

// Joysticks that SDL does not know as game controllers are skipped.
void OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  auto& open = P().open;
  if (open.count(id)) {
    SDL_GameControllerClose(controller);  // the added event of a pad opened at start
    return;
  }
  open[id] = controller;
}

}  // namespace

// A second call does nothing; a failed init leaves subsystem false, so a later call tries again.
void GamepadOpenSubsystem() {
  Pad& p = P();
  if (p.subsystem) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
  p.subsystem = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
}

void GamepadCloseSubsystem() {
  Pad& p = P();
  // Keys are let go before the pads close, so no key stays down once the pads are gone.
  EnginePadReleaseAll();
  for (auto& entry : p.open) SDL_GameControllerClose(entry.second);
  p.open.clear();
  if (p.subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  p.subsystem = false;
}

// True for every controller event, even one whose button or axis has no mapping.
bool GamepadSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto& open = P().open;
      const auto it = open.find(event.cdevice.which);
      if (it != open.end()) {
        SDL_GameControllerClose(it->second);
        open.erase(it);
      }
      // One pad's keys cannot be told from another's: a pad that goes lets
      // go of them all, so nothing stays held.
      EnginePadReleaseAll();
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int button = ButtonFromSdl(event.cbutton.button);
      if (button >= 0) EnginePadButton(static_cast<PadButton>(button), event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int axis = AxisFromSdl(event.caxis.axis);
      if (axis >= 0) EnginePadAxis(static_cast<PadAxis>(axis), event.caxis.value);
      return true;
    }
    default:
      return false;
  }
}

// Aims again each frame because the aim origin moves with the hero while the stick holds still.
void GamepadStep() { AimWithRightStick(); }

}  // namespace gv

using namespace gv;

// HostInit passes an empty context, which means not playing and no aim origin.
void HostSetGamepadContext(const GamepadContext& context) { P().context = context; }

void EnginePadButton(PadButton button, bool down) {
  const int source = static_cast<int>(button);
  // Injected values are range-checked before they index the arrays.
  if (source < 0 || source >= static_cast<int>(PadButton::Count)) return;
  if (down) {
    Hold(source);
  } else {
    LetGo(source);
  }
}

void EnginePadAxis(PadAxis axis, int value) {
  const int index = static_cast<int>(axis);
  if (index < 0 || index >= static_cast<int>(PadAxis::Count)) return;
  // The raw value is stored first so that AimWithRightStick reads the latest of both right axes.
  P().axes[index] = value;
  switch (axis) {
    case PadAxis::LeftX:
      // Each direction gets a positive amount: LeftX -20000 gives Left 20000, which presses, and
      // Right -20000, which releases.
      Threshold(kStickLeft, -value, kPress, kRelease);
      Threshold(kStickRight, value, kPress, kRelease);
      break;
    case PadAxis::LeftY:
      Threshold(kStickUp, -value, kPress, kRelease);
      Threshold(kStickDown, value, kPress, kRelease);
      break;
    case PadAxis::RightTrigger:
      Threshold(kTrigger, value, kTriggerPress, kTriggerRelease);
      break;
    case PadAxis::RightX:
    case PadAxis::RightY:
      AimWithRightStick();
      break;
    case PadAxis::LeftTrigger:
    // The left trigger is only stored; nothing reads it here.
    case PadAxis::Count:
      break;
  }
}

// Every source lets go, so each held key gets its release. The axes are zeroed so that a stale
// right stick does not aim at the next step, and the pointer is forgotten.
void EnginePadReleaseAll() {
  Pad& p = P();
  for (int source = 0; source < kSourceCount; ++source) LetGo(source);
  p.axes.fill(0);
  p.pointerX = p.pointerY = -1;
}
