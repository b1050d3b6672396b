// data\preferences.ini as the player's disk (or editor) may hold it.
#include <optional>
#include <span>

#include "data/preferences.h"
#include "fuzz/fuzz_target.h"

GRIMVALE_FUZZ_TARGET(preferences) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<TPreferences> p = ParsePreferences(bytes);
  if (!p) return 0;

  // Whatever the file held, every preference is in its range.
  FUZZ_CHECK(p->soundVolume >= 0 && p->soundVolume <= 100);
  FUZZ_CHECK(p->musicVolume >= 0 && p->musicVolume <= 100);
  FUZZ_CHECK(p->feedback == 0 || p->feedback == 1);
  FUZZ_CHECK(p->windowScale >= 0 && p->windowScale <= 4);

  // Written and read again, the same preferences.
  const std::string text = EncodePreferences(*p);
  const std::optional<TPreferences> again =
      ParsePreferences(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->soundVolume == p->soundVolume && again->musicVolume == p->musicVolume &&
             again->feedback == p->feedback && again->windowScale == p->windowScale);
  return 0;
}
