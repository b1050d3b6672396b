// SDL key positions to the DirectInput scan codes the game speaks.
#include "engine/internal.h"

namespace gv {

// Maps an SDL key position to the game's key code; any key the table does not set, and any value
// outside SDL's range, gives 0.
int ScanCodeFromSdl(SDL_Scancode code) {
  // The table is built once, on the first call, by a lambda that runs immediately; later calls
  // only index it.
  static const std::array<int, SDL_NUM_SCANCODES> table = [] {
    // Value-initialised to zeros, so every position not set below stays 0.
    std::array<int, SDL_NUM_SCANCODES> t{};
    auto set = [&t](SDL_Scancode sdl, int dik) { t[static_cast<std::size_t>(sdl)] = dik; };
    set(SDL_SCANCODE_ESCAPE, 1);
    const SDL_Scancode digits[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
                                   SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0};
    // The number row in keyboard order: 1 gives 2, 9 gives 10, and 0, last on the row, gives 11.
    for (int i = 0; i < 10; ++i) set(digits[i], 2 + i);
    set(SDL_SCANCODE_MINUS, 12);
    set(SDL_SCANCODE_EQUALS, 13);
    set(SDL_SCANCODE_BACKSPACE, 14);
    set(SDL_SCANCODE_TAB, 15);
    const SDL_Scancode top[] = {SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R,
                                SDL_SCANCODE_T, SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I,
                                SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET};
    // Letter rows get consecutive codes from their start: E is at index 2, so it gives 16 + 2 =
    // 18.
    for (int i = 0; i < 12; ++i) set(top[i], 16 + i);
    set(SDL_SCANCODE_RETURN, 28);
    set(SDL_SCANCODE_LCTRL, 29);
    const SDL_Scancode middle[] = {SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
                                   SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K,
                                   SDL_SCANCODE_L, SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE};
    // A gives 30 and the apostrophe 40.
    for (int i = 0; i < 11; ++i) set(middle[i], 30 + i);
    set(SDL_SCANCODE_GRAVE, 41);
    set(SDL_SCANCODE_LSHIFT, 42);
    set(SDL_SCANCODE_BACKSLASH, 43);
    const SDL_Scancode bottom[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C,     SDL_SCANCODE_V,
                                   SDL_SCANCODE_B, SDL_SCANCODE_N, SDL_SCANCODE_M,     SDL_SCANCODE_COMMA,
                                   SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH};
    // Z gives 44 and the slash 53.
    for (int i = 0; i < 10; ++i) set(bottom[i], 44 + i);
    set(SDL_SCANCODE_RSHIFT, 54);
    set(SDL_SCANCODE_KP_MULTIPLY, 55);
    set(SDL_SCANCODE_LALT, 56);
    set(SDL_SCANCODE_SPACE, 57);
    set(SDL_SCANCODE_CAPSLOCK, 58);
    // Relies on F1 to F10 being consecutive in SDL's enumeration: F1 gives 59 and F10 gives 68.
    // F11 and F12 are set apart because their codes (87, 88) do not follow 68.
    for (int i = 0; i < 10; ++i) set(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), 59 + i);
    set(SDL_SCANCODE_NUMLOCKCLEAR, 69);
    set(SDL_SCANCODE_SCROLLLOCK, 70);
    set(SDL_SCANCODE_KP_7, 71);
    set(SDL_SCANCODE_KP_8, 72);
    set(SDL_SCANCODE_KP_9, 73);
    set(SDL_SCANCODE_KP_MINUS, 74);
    set(SDL_SCANCODE_KP_4, 75);
    set(SDL_SCANCODE_KP_5, 76);
    set(SDL_SCANCODE_KP_6, 77);
    set(SDL_SCANCODE_KP_PLUS, 78);
    set(SDL_SCANCODE_KP_1, 79);
    set(SDL_SCANCODE_KP_2, 80);
    set(SDL_SCANCODE_KP_3, 81);
    set(SDL_SCANCODE_KP_0, 82);
    set(SDL_SCANCODE_KP_PERIOD, 83);
    set(SDL_SCANCODE_NONUSBACKSLASH, 86);
    set(SDL_SCANCODE_F11, 87);
    set(SDL_SCANCODE_F12, 88);
    set(SDL_SCANCODE_KP_ENTER, 156);
    set(SDL_SCANCODE_RCTRL, 157);
    set(SDL_SCANCODE_KP_DIVIDE, 181);
    set(SDL_SCANCODE_RALT, 184);
    set(SDL_SCANCODE_PAUSE, 197);
    set(SDL_SCANCODE_HOME, 199);
    set(SDL_SCANCODE_UP, 200);
    set(SDL_SCANCODE_PAGEUP, 201);
    set(SDL_SCANCODE_LEFT, 203);
    set(SDL_SCANCODE_RIGHT, 205);
    set(SDL_SCANCODE_END, 207);
    set(SDL_SCANCODE_DOWN, 208);
    set(SDL_SCANCODE_PAGEDOWN, 209);
    set(SDL_SCANCODE_INSERT, 210);
    set(SDL_SCANCODE_DELETE, 211);
    return t;
  }();
  const int index = static_cast<int>(code);
  // Checked before indexing, so a scancode value beyond the table gives 0 instead of reading past
  // the array.
  if (index < 0 || index >= SDL_NUM_SCANCODES) return 0;
  return table[static_cast<std::size_t>(index)];
}

}  // namespace gv
