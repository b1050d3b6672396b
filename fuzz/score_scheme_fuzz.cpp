// What the game reads back from the score server and what the server reads
// from the game: the version reply (its fifth field is the handed-out value)
// and an upload's letters.
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "online/score_scheme.h"

GRIMVALE_FUZZ_TARGET(score_scheme) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The fifth field: the text between the fourth and the fifth "|", nothing
  // when there are fewer than five.
  const std::string value = score_scheme::HandedOutValue(text);
  std::size_t start = 0;
  int bars = 0;
  std::size_t fourth = std::string::npos, fifth = std::string::npos;
  for (std::size_t i = 0; i < text.size() && bars < 5; ++i) {
    if (text[i] != '|') continue;
    ++bars;
    if (bars == 4) fourth = i;
    if (bars == 5) fifth = i;
  }
  if (fifth == std::string::npos) {
    FUZZ_CHECK(value.empty());
  } else {
    start = fourth + 1;
    FUZZ_CHECK(value == text.substr(start, fifth - start));
  }

  // Letters that unpack pack again to the same letters; anything else is
  // refused exactly when a letter is foreign or the count is not whole.
  const std::optional<std::string> payload = score_scheme::UnpackLetters(text);
  const bool allLetters = text.find_first_not_of(score_scheme::kAlphabet) == std::string::npos;
  FUZZ_CHECK(payload.has_value() == (allLetters && size % 8 == 0));
  if (payload) {
    FUZZ_CHECK(payload->size() == size / 8 * 5);
    FUZZ_CHECK(score_scheme::PackLetters(*payload) == text);
  }

  // Any payload of whole 5-byte groups packs and unpacks to itself.
  const std::string_view whole(text.data(), size / 5 * 5);
  const std::string letters = score_scheme::PackLetters(whole);
  FUZZ_CHECK(letters.size() == whole.size() * 8 / 5);
  const std::optional<std::string> back = score_scheme::UnpackLetters(letters);
  FUZZ_CHECK(back && *back == whole);

  // The shift of the name and the country undoes itself.
  FUZZ_CHECK(score_scheme::Shift(score_scheme::Shift(text, score_scheme::kShift), -score_scheme::kShift) == text);
  return 0;
}
