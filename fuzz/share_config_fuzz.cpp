// wdata\config.ini, the exit screen's layout, as an edited or damaged file may
// hold it. Files named in it "exist" unless their name begins with "x".
#include <sstream>
#include <string>

#include "fuzz/fuzz_target.h"
#include "promo/share.h"

namespace {

bool FakeExists(const std::string& name) { return !name.empty() && name[0] != 'x'; }

// The layout of an enabled screen written back as the file (CR LF lines, so
// a name that ends in CR keeps it).
std::string Write(const TShareScreen& s) {
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  auto rect = [&line](const TScreenRect& r) {
    line(std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.width) + " " +
         std::to_string(r.height));
  };
  line(std::to_string(s.ButtonCount));
  line(s.BackdropFile);
  for (const TButton& b : s.Buttons) {
    rect(b.HoverRect);
    rect(b.NormalRect);
    if (b.IsExit() && &b == &s.Buttons.back()) {
      rect(b.WaitRect);
      line(b.NormalPicture);
      line(b.HoverPicture);
      line(b.WaitPicture);
    } else {
      line(b.NormalPicture);
      line(b.HoverPicture);
      line(b.Name);
    }
  }
  line(std::to_string(s.NumberX) + " " + std::to_string(s.NumberY));
  line(std::to_string(static_cast<long long>(s.Countdown)));
  line(std::to_string(s.NumberRed) + " " + std::to_string(s.NumberGreen) + " " + std::to_string(s.NumberBlue));
  line(s.CustomNumberSize ? "TRUE" : "FALSE");
  if (s.CustomNumberSize) line(std::to_string(s.NumberSize));
  return out;
}

bool SameButton(const TButton& a, const TButton& b) {
  auto same = [](const TScreenRect& x, const TScreenRect& y) {
    return x.left == y.left && x.top == y.top && x.width == y.width && x.height == y.height;
  };
  return same(a.HoverRect, b.HoverRect) && same(a.NormalRect, b.NormalRect) && same(a.WaitRect, b.WaitRect) &&
         a.Name == b.Name && a.NormalPicture == b.NormalPicture && a.HoverPicture == b.HoverPicture &&
         a.WaitPicture == b.WaitPicture && a.Active == b.Active;
}

}  // namespace

GRIMVALE_FUZZ_TARGET(share_config) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  TShareScreen s;
  s.Parse(in, FakeExists);
  if (!s.Enabled) return 0;

  // An enabled screen has every button the count asks for, the exit one last,
  // and names only files that exist.
  FUZZ_CHECK(s.ButtonCount >= 0 || s.Buttons.empty());
  FUZZ_CHECK(s.Buttons.size() == static_cast<std::size_t>(s.ButtonCount < 0 ? 0 : s.ButtonCount));
  FUZZ_CHECK(FakeExists(s.BackdropFile));
  for (std::size_t i = 0; i < s.Buttons.size(); ++i) {
    const TButton& b = s.Buttons[i];
    FUZZ_CHECK(b.Owner == &s);
    FUZZ_CHECK(b.Active == !b.IsExit());
    FUZZ_CHECK(FakeExists(b.NormalPicture) && FakeExists(b.HoverPicture) && FakeExists(b.WaitPicture));
  }
  if (!s.Buttons.empty()) FUZZ_CHECK(s.Buttons.back().IsExit() && s.ExitButton() == &s.Buttons.back());

  // Written back and read again, the layout is the same.
  std::istringstream again(Write(s));
  TShareScreen t;
  t.Parse(again, FakeExists);
  FUZZ_CHECK(t.Enabled);
  FUZZ_CHECK(t.ButtonCount == s.ButtonCount && t.BackdropFile == s.BackdropFile);
  FUZZ_CHECK(t.Buttons.size() == s.Buttons.size());
  for (std::size_t i = 0; i < s.Buttons.size(); ++i) FUZZ_CHECK(SameButton(s.Buttons[i], t.Buttons[i]));
  FUZZ_CHECK(t.NumberX == s.NumberX && t.NumberY == s.NumberY && t.Countdown == s.Countdown);
  FUZZ_CHECK(t.NumberRed == s.NumberRed && t.NumberGreen == s.NumberGreen && t.NumberBlue == s.NumberBlue);
  FUZZ_CHECK(t.CustomNumberSize == s.CustomNumberSize && t.NumberSize == s.NumberSize);
  return 0;
}
