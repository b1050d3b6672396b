// A web shortcut (".url") of the game folder or of the exit screen's links.
#include <string>

#include "fuzz/fuzz_target.h"
#include "online/links.h"

GRIMVALE_FUZZ_TARGET(shortcut_url) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string url = ShortcutUrl(text);
  // One line's value, trimmed, taken from the text itself.
  FUZZ_CHECK(url.find('\n') == std::string::npos);
  FUZZ_CHECK(url.size() <= text.size());
  FUZZ_CHECK(url.empty() || text.find(url) != std::string::npos);
  FUZZ_CHECK(url.empty() || (url.front() != ' ' && url.back() != ' ' && url.back() != '\r'));
  return 0;
}
