/*
 * Checks the CP866 conversion: the cp866 literal helper builds its bytes and length at compile
 * time, and UTF-8 text round-trips, with unmappable characters becoming "?".
 */
#include <gtest/gtest.h>

#include "core/cp866.h"

TEST(Cp866, ConvertsRussianLiteralsAtCompileTime) {
  static constexpr auto torn = cp866("ТОРН");
  static_assert(torn.length == 4);
  EXPECT_EQ(torn.str(), std::string("\x92\x8E\x90\x8D"));
  static constexpr auto mixed = cp866("УРОВЕНЬ 2");
  // Nine: seven letters, the space and the digit, one byte each.
  EXPECT_EQ(mixed.length, 9u);
  EXPECT_EQ(Cp866ToUtf8(mixed.view()), "УРОВЕНЬ 2");
}

TEST(Cp866, LowerCaseAndYoRoundTrip) {
  const std::string text = "Ёжик ёлка: абвгдежзийклмнопрстуфхцчшщъыьэюя";
  EXPECT_EQ(Cp866ToUtf8(Utf8ToCp866(text)), text);
  EXPECT_EQ(Utf8ToCp866("\xE2\x82\xAC"), "?");  // a euro sign has no byte here
}
