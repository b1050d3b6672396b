// data\settings.dat as the player's disk may hold it: any length, any bytes.
#include <algorithm>
#include <optional>
#include <span>

#include "data/settings.h"
#include "fuzz/fuzz_target.h"
#include "menus/menus.h"

GRIMVALE_FUZZ_TARGET(settings) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<TSettings> s = ParseSettingsFile(bytes);
  FUZZ_CHECK(s.has_value() == (size == 20));
  if (!s) return 0;

  // Every value the game uses is in its range, whatever the file held.
  FUZZ_CHECK(s->windowMode <= 1 && s->sound <= 1 && s->music <= 1);
  FUZZ_CHECK(s->bossKey >= 1 && s->bossKey <= 255);
  FUZZ_CHECK(s->country.length <= 10);
  FUZZ_CHECK(s->country.str().size() == s->country.length);
  KeyName(s->bossKey);

  // Read, written and read again gives the same record; a record whose values
  // were all in range is written back byte for byte.
  const auto written = EncodeSettings(*s);
  FUZZ_CHECK(EncodeSettings(DecodeSettings(written)) == written);
  const std::uint16_t key = static_cast<std::uint16_t>(data[14] | (data[15] << 8));
  const bool inRange = data[0] <= 1 && data[1] <= 1 && data[2] <= 1 && data[3] <= 10 && key >= 1 && key <= 255;
  if (inRange) FUZZ_CHECK(std::equal(written.begin(), written.end(), data));
  return 0;
}
