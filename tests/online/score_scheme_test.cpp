// The packing of an upload and the reading of the version reply, as the score
// server expects them.
#include "online/score_scheme.h"

#include <gtest/gtest.h>

#include "core/cp866.h"
#include "server/score_server.h"

namespace {

using namespace score_scheme;

// 45 bytes are 360 bits, which pack into 72 letters of five bits each.
TEST(ScoreSchemeTest, Packing) {
  const std::string fortyFive(45, 'x');
  EXPECT_EQ(PackLetters(fortyFive).size(), 72u) << "45 bytes give 72 letters";
  // BitText writes eight characters per byte, most significant bit first.
  EXPECT_EQ(BitText("A"), "01000001");
  EXPECT_EQ(BitText("\xff\x01"), "1111111100000001");
  // Five bytes are 40 bits, eight letters; all-zero bits are letter 0.
  EXPECT_EQ(PackLetters(std::string(5, '\0')), std::string(8, kAlphabet[0]));
  EXPECT_EQ(PackLetters(std::string(5, '\xff')), std::string(8, kAlphabet[31]));
  // A bit text that is not a multiple of 5 gets zeros in front: "A" is
  // 00 01000001 -> 00010 00001.
  EXPECT_EQ(PackLetters("A"), (std::string{kAlphabet[2], kAlphabet[1]}));
}

// The fields are joined by "|", and z gets enough "0" characters to make the length a multiple of
// 5. For example, "…p=abc|add=|z=" is already 40 long and needs none, while "abcd" makes it 41 and
// so gets four zeros.
TEST(ScoreSchemeTest, Payload) {
  struct Case {
    const char* name;
    std::int32_t score;
    std::string nameText, country, handedOut, expected;
  };
  const std::string shiftedName = Shift(Utf8ToCp866("ИВАН"), kShift);
  const Case cases[] = {
      {"empty_p_and_score_0", 0, "", "", "", "type=0|name=|score=0|key=G|p=|add=|z=000"},
      {"fields_in_order", 1234, Utf8ToCp866("ИВАН"), "", "ab12",
       "type=0|name=" + shiftedName + "|score=1234|key=G|p=ab12|add=|z=00"},
      {"no_padding_needed", 7, "", "", "abc", "type=0|name=|score=7|key=G|p=abc|add=|z="},
      {"four_zeros", 7, "", "", "abcd", "type=0|name=|score=7|key=G|p=abcd|add=|z=0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string payload = BuildPayload(c.score, c.nameText, c.country, c.handedOut);
    EXPECT_EQ(payload, c.expected);
    EXPECT_EQ(payload.size() % 5, 0u);
  }
  // The shift wraps round 256, and the game's letters never become "|".
  EXPECT_EQ(Shift("\xf0", 32), std::string(1, '\x10'));
  // No byte in 0x80..0x9F shifts to "|", which would split a field of the payload.
  for (int c = 0x80; c <= 0x9F; ++c) EXPECT_NE(Shift(std::string(1, static_cast<char>(c)), kShift), "|");
  EXPECT_EQ(Shift(Shift("any text", kShift), -kShift), "any text");
}

// The value is the fifth field, counting "OK" as the first. A reply with fewer than five bars
// gives an empty value, and fields after it are ignored.
TEST(ScoreSchemeTest, HandedOutValueIsTheFifthField) {
  struct Case {
    const char* name;
    const char* reply;
    const char* value;
  };
  const Case cases[] = {
      {"bars_0", "OK", ""},
      {"bars_1", "OK|a", ""},
      {"bars_2", "OK|a|b", ""},
      {"bars_3", "OK|a|b|c", ""},
      {"bars_4", "OK|a|b|c|d", ""},
      {"bars_5", "OK|a|b|c|d|e", "d"},
      {"bars_6", "OK|a|b|c|d|e|f", "d"},
      {"empty_fifth", "OK|a|b|c||e", ""},
      {"error_reply", "ERROR", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HandedOutValue(c.reply), c.value);
  }
}

TEST(ScoreSchemeTest, ServerDecodesWhatTheGamePacks) {
  struct Case {
    const char* name;
    std::int32_t score;
    const char* player;
    const char* country;
  };
  const Case cases[] = {
      {"score_0", 0, "Я", "Ё"},
      {"ten_letters", 99'999'999, "ЙЦУКЕНГШЩЗ", "ФЫВАПРОЛДЖ"},
      {"latin_and_digits", 4711, "Knight 7", "DE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string letters =
        PackLetters(BuildPayload(c.score, Utf8ToCp866(c.player), Utf8ToCp866(c.country), "0123456789abcdef"));
    // Unpacking is checked on its own first, so a failure here points at the letters rather than
    // at the field decoding.
    ASSERT_TRUE(UnpackLetters(letters).has_value());
    scores::Upload upload;
    std::string error;
    ASSERT_TRUE(scores::DecodeUpload(letters, upload, error)) << error;
    EXPECT_EQ(Cp866ToUtf8(upload.name), c.player);
    EXPECT_EQ(Cp866ToUtf8(upload.country), c.country);
    EXPECT_EQ(upload.score, c.score);
    EXPECT_EQ(upload.token, "0123456789abcdef");
  }
}

}  // namespace
