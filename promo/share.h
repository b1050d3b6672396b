// The last screen before the program ends: a backdrop, picture buttons that
// open link files, and an exit button that only works once a countdown printed
// on the screen has run out. Everything on it comes from "wdata\config.ini";
// a missing or faulty file ends the program instead of showing the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

// A rectangle of the 800 x 600 layout: origin top left, y growing downwards.
struct TScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t height = 0;
  std::int32_t width = 0;
};

class TShareScreen;

class TButton {
 public:
  // The pointer is over NormalRect (this frame).
  bool Hover = false;
  // Link buttons from the start; the exit button once the countdown has run out.
  bool Active = false;
  bool Visible = true;
  iHandle HoverSprite = 0;
  iHandle NormalSprite = 0;
  iHandle WaitSprite = 0;
  TScreenRect HoverRect;
  TScreenRect NormalRect;  // also the click area
  TScreenRect WaitRect;
  // "exit" for the exit button, otherwise the link file a click opens.
  std::string Name;
  std::string HoverPicture;
  std::string NormalPicture;
  std::string WaitPicture;
  // The screen whose countdown the exit button waits for.
  const TShareScreen* Owner = nullptr;

  bool IsExit() const { return Name == "exit"; }
  // A link button opens its file and the screen stays; the exit button ends
  // the program once the countdown is no longer above 0.
  void Click();
  void TestHover();
  void Draw();
};

class TShareScreen {
 public:
  // False when the configuration is missing or faulty.
  bool Enabled = true;
  std::int32_t ButtonCount = 0;
  // In the order of the file; the exit button, when there is one, is last.
  std::vector<TButton> Buttons;
  std::string BackdropFile;
  // The remaining wait, lowered by 0.013 every drawn frame.
  long double Countdown = 0;
  bool CustomNumberSize = false;
  std::int32_t NumberSize = 0;
  std::int32_t NumberX = 0;
  std::int32_t NumberY = 0;
  std::uint8_t NumberRed = 0;
  std::uint8_t NumberGreen = 0;
  std::uint8_t NumberBlue = 0;
  iHandle BackdropSprite = 0;

  TShareScreen() = default;
  // Buttons point back at their screen: the screen stays where it was made.
  TShareScreen(const TShareScreen&) = delete;
  TShareScreen& operator=(const TShareScreen&) = delete;

  // Reads "wdata\config.ini" and makes the screen's sprites (hidden).
  void Load();
  // The reading part of Load, without the engine: fills the fields and the
  // buttons (no sprites) from the layout text; `fileExists` tells whether a
  // named file is in the game folder. The first fault clears Enabled.
  void Parse(std::istream& in, const std::function<bool(const std::string&)>& fileExists);
  // First frame step: a disabled screen stops the engine; otherwise the
  // buttons follow the pointer, and Escape counts as a click on the exit
  // button (or ends the program at once when the layout has none).
  void Update();
  // Second frame step: clicks, the backdrop, the buttons and the countdown.
  void Draw();
  void DrawCountdown();

  // The last button named "exit", or nullptr.
  TButton* ExitButton();
};

// The one exit screen, made when quitting is confirmed; null before that.
extern std::unique_ptr<TShareScreen> ExitScreen;

// Where a rectangle of the layout shows in the world, and the sprite scale that
// covers it.
iVector2 ScreenRectCentre(const TScreenRect& r);
iVector2 ScreenRectScale(const TScreenRect& r);
