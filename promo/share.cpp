#include "promo/share.h"

#include <charconv>
#include <fstream>
#include <initializer_list>
#include <istream>

#include "engine/host.h"
#include "core/globals.h"
#include "core/program.h"
#include "online/links.h"
#include "platform/platform.h"

std::unique_ptr<TShareScreen> ExitScreen;

namespace {

constexpr const char* kConfigFile = "wdata\\config.ini";

// One decimal integer, optionally signed, that fits 32 bits; nothing else.
bool ToInt32(const std::string& text, std::int32_t& out) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return false;
  }
  if (first == last) return false;
  std::int32_t value = 0;
  const auto result = std::from_chars(first, last, value, 10);
  if (result.ec != std::errc() || result.ptr != last) return false;
  out = value;
  return true;
}

std::string WithoutLeadingSpaces(const std::string& line) {
  const std::size_t start = line.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : line.substr(start);
}

// The first `values.size()` numbers of a number line, each ended by one space
// or by the end of the line; whatever follows the last one is ignored. False
// for an empty line, a missing number, two spaces in a row or a number that
// does not convert.
bool ParseNumberLine(const std::string& line, std::initializer_list<std::int32_t*> values) {
  const std::string rest = WithoutLeadingSpaces(line);
  if (rest.empty()) return false;
  std::size_t pos = 0;
  for (std::int32_t* value : values) {
    if (pos >= rest.size()) return false;
    std::size_t end = rest.find(' ', pos);
    if (end == std::string::npos) end = rest.size();
    if (!ToInt32(rest.substr(pos, end - pos), *value)) return false;
    pos = end + 1;
  }
  return true;
}

// Reads the layout line by line. The first fault (the end of the file where a
// line is needed, a faulty number line, a file name that is empty or names no
// file) disables the screen; after it every read gives nothing: numbers keep
// their values and texts are empty.
class LayoutReader {
 public:
  LayoutReader(std::istream& in, bool& enabled, const std::function<bool(const std::string&)>& fileExists)
      : in_(in), enabled_(enabled), fileExists_(fileExists) {}

  void Numbers(std::initializer_list<std::int32_t*> values) {
    std::string line;
    if (!Line(line)) return;
    if (!ParseNumberLine(line, values)) {
      enabled_ = false;
      for (std::int32_t* value : values) *value = 0;
    }
  }

  // Left, top, width, height.
  TScreenRect Rect() {
    TScreenRect r;
    Numbers({&r.left, &r.top, &r.width, &r.height});
    return r;
  }

  // The line without its leading spaces; trailing spaces stay.
  std::string Text() {
    std::string line;
    if (!Line(line)) return {};
    return WithoutLeadingSpaces(line);
  }

  // A text line that must name an existing file of the game folder.
  std::string FileName() {
    std::string name = Text();
    if (!enabled_) return {};
    if (name.empty() || !fileExists_(name)) {
      enabled_ = false;
      return {};
    }
    return name;
  }

 private:
  bool Line(std::string& line) {
    if (!enabled_) return false;
    if (!std::getline(in_, line)) {
      enabled_ = false;
      return false;
    }
    // A file written on Windows ends its lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

  std::istream& in_;
  bool& enabled_;
  const std::function<bool(const std::string&)>& fileExists_;
};

// A hidden sprite showing `picture` over the rectangle; 0 for no picture.
iHandle RectSprite(const std::string& picture, const TScreenRect& rect) {
  if (picture.empty()) return 0;
  const iHandle sprite = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteTextureSet(sprite, iTextureCreate(picture.c_str()));
  iSpriteLocationSet(sprite, ScreenRectCentre(rect));
  iSpriteScaleSet(sprite, ScreenRectScale(rect));
  return sprite;
}

std::uint8_t ColourByte(std::int32_t v) {
  return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

iVector2 ScreenRectCentre(const TScreenRect& r) {
  const double cx = (static_cast<double>(r.left) + r.width / 2.0) / 25.0 - 16.0;
  const double cy = (600.0 - r.top - r.height / 2.0) / 25.0 - 12.0;
  return {static_cast<float>(cx), static_cast<float>(cy)};
}

iVector2 ScreenRectScale(const TScreenRect& r) {
  return {static_cast<float>(r.width * 0.625 / 25.0), static_cast<float>(r.height * 0.625 / 25.0)};
}

// --- TButton -------------------------------------------------------------------------

void TButton::Click() {
  if (!IsExit()) {
    OpenLink(Name);
    return;
  }
  // While the countdown runs the exit button does nothing.
  if (Owner != nullptr && Owner->Countdown > 0) return;
  Program->Interrupt(3);
}

void TButton::TestHover() {
  const PointerPos p = Program->ReadPointer();
  if (!p.known) {
    // A windowed game's pointer outside its window is over no button.
    Hover = false;
    return;
  }
  // Back to layout pixels, whole parts.
  const auto x = static_cast<std::int64_t>((p.x + 16.0) / 32.0 * 800.0);
  const auto y = static_cast<std::int64_t>((12.0 - p.y) / 24.0 * 600.0);
  const TScreenRect& r = NormalRect;
  Hover = r.left <= x && x <= static_cast<std::int64_t>(r.left) + r.width && r.top <= y &&
          y <= static_cast<std::int64_t>(r.top) + r.height;
}

void TButton::Draw() {
  for (iHandle sprite : {HoverSprite, NormalSprite, WaitSprite}) {
    if (sprite != 0) iSpriteHide(sprite);
  }
  if (!Visible) return;
  const iHandle shown = Active ? (Hover ? HoverSprite : NormalSprite) : WaitSprite;
  if (shown != 0) iSpriteShow(shown);
}

// --- TShareScreen ------------------------------------------------------------------

TButton* TShareScreen::ExitButton() {
  for (auto it = Buttons.rbegin(); it != Buttons.rend(); ++it) {
    if (it->IsExit()) return &*it;
  }
  return nullptr;
}

void TShareScreen::Load() {
  if (!HostFileExists(kConfigFile)) {
    Enabled = false;
    return;
  }
  std::ifstream in(PathFromUtf8(HostResolvePath(kConfigFile)), std::ios::binary);
  if (!in) {
    Enabled = false;
    return;
  }
  Parse(in, [](const std::string& name) { return HostFileExists(name); });

  // The sprites, in the order of the file.
  if (!BackdropFile.empty()) {
    BackdropSprite = iSpriteCreate(kSpriteMesh, Camera);
    iSpriteTextureSet(BackdropSprite, iTextureCreate(BackdropFile.c_str()));
    iSpriteLocationSet(BackdropSprite, {0, 0});
    iSpriteScaleSet(BackdropSprite, {20, 15});
  }
  for (TButton& b : Buttons) {
    b.HoverSprite = RectSprite(b.HoverPicture, b.HoverRect);
    b.NormalSprite = RectSprite(b.NormalPicture, b.NormalRect);
    b.WaitSprite = RectSprite(b.WaitPicture, b.WaitRect);
  }
}

void TShareScreen::Parse(std::istream& in, const std::function<bool(const std::string&)>& fileExists) {
  LayoutReader read(in, Enabled, fileExists);

  read.Numbers({&ButtonCount});
  BackdropFile = read.FileName();

  auto add = [this](TButton b) {
    b.Hover = false;
    b.Visible = true;
    b.Active = !b.IsExit();
    b.Owner = this;
    Buttons.push_back(std::move(b));
  };
  // Every button before the last opens a link. A disabled screen is never
  // shown, so the reading of buttons stops at the first fault (a huge count
  // in a short file would otherwise make buttons without end).
  const std::int64_t linkButtons = static_cast<std::int64_t>(ButtonCount) - 1;
  for (std::int64_t i = 0; i < linkButtons && Enabled; ++i) {
    TButton b;
    b.HoverRect = read.Rect();
    b.NormalRect = read.Rect();
    b.WaitRect = b.NormalRect;
    b.NormalPicture = read.FileName();
    b.HoverPicture = read.FileName();
    b.WaitPicture = b.NormalPicture;
    b.Name = read.FileName();
    add(std::move(b));
  }
  if (ButtonCount >= 1 && Enabled) {
    TButton b;
    b.HoverRect = read.Rect();
    b.NormalRect = read.Rect();
    b.WaitRect = read.Rect();
    b.NormalPicture = read.FileName();
    b.HoverPicture = read.FileName();
    b.WaitPicture = read.FileName();
    b.Name = "exit";
    add(std::move(b));
  }

  read.Numbers({&NumberX, &NumberY});
  std::int32_t start = 0;
  read.Numbers({&start});
  Countdown = start;
  std::int32_t red = 0, green = 0, blue = 0;
  read.Numbers({&red, &green, &blue});
  NumberRed = ColourByte(red);
  NumberGreen = ColourByte(green);
  NumberBlue = ColourByte(blue);
  CustomNumberSize = read.Text() == "TRUE";
  if (CustomNumberSize) read.Numbers({&NumberSize});
  if (!CustomNumberSize) {
    // The digits take 0.4 of the exit button's height, whole pixels.
    if (const TButton* exit = ExitButton()) {
      NumberSize = static_cast<std::int32_t>(static_cast<std::int64_t>(exit->NormalRect.height) * 2 / 5);
    }
  }
}

void TShareScreen::Update() {
  if (!Enabled) {
    // The engine stops; the main form ends the program when it does.
    iExit();
    return;
  }
  for (TButton& b : Buttons) b.TestHover();
  if (iKeyClick(key::Escape)) {
    if (TButton* exit = ExitButton()) {
      exit->Click();
    } else {
      Program->Interrupt(3);
    }
  }
  // Enter is a click on the exit button: it works once the countdown is over.
  if (iKeyClick(key::Enter)) {
    if (TButton* exit = ExitButton()) exit->Click();
  }
}

void TShareScreen::Draw() {
  if (!Enabled) return;
  // Overlapping buttons all take the click.
  if (iMouseButtonClick(0)) {
    for (TButton& b : Buttons) {
      if (b.Hover) b.Click();
    }
  }
  iSpriteShow(BackdropSprite);
  for (TButton& b : Buttons) b.Draw();
  // Per drawn frame, not per second: about 77 frames for each number.
  if (Countdown > 0) Countdown -= 0.013L;
  DrawCountdown();
}

void TShareScreen::DrawCountdown() {
  if (Countdown <= 0) {
    for (TButton& b : Buttons) {
      if (b.IsExit()) b.Active = true;
    }
    return;
  }
  const long long shown = static_cast<long long>(Countdown + 1);
  iPrintColorSet(NumberRed / 256.0f, NumberGreen / 256.0f, NumberBlue / 256.0f, 1);
  const float size = static_cast<float>(NumberSize) * 0.06f;
  const iVector2 at{static_cast<float>(NumberX) * 0.04f - 16.0f, 12.2f - static_cast<float>(NumberY) * 0.04f};
  iPrint(std::to_string(shown).c_str(), at, {size, size}, 2, ArialFont);
}
