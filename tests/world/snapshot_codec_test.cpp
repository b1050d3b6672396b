// The eight snapshot records against their exact bytes, both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/snapshot.h"

namespace snapshottest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies any container with begin() and end() into a byte vector, so the encoders' return values
// can be compared with the expected bytes by EXPECT_EQ.
template <typename Array>
Bytes ToBytes(const Array& a) {
  return Bytes(a.begin(), a.end());
}

// One parameter set: expected bytes plus two callables, so each record type runs through the same
// test body.
struct CodecCase {
  const char* name;
  Bytes bytes;                                          // the file's bytes for one record
  std::function<Bytes()> encode;                        // the record written
  // Takes a raw pointer, so the decoder reads from the start of the expected bytes and must not
  // read past that record's length.
  std::function<Bytes(const std::uint8_t*)> roundTrip;  // read back and written again
};

// These values must stay in step with the Hero bytes in Cases(); spell slots from 2 up are left at
// their defaults and are expected to decode with a count of -1.
HeroRecord SampleHero() {
  HeroRecord r;
  r.x = 200;
  r.y = -245;
  r.life = 430;
  r.weaponReached = {0, 1, 1, 1, 0, 0, 0};
  r.weaponKind = 4;
  r.spells[0] = {3, 10};
  r.spells[1] = {1, 2};
  return r;
}

// Each encode lambda builds its record inline, and each roundTrip lambda decodes the expected
// bytes and encodes them again, so reserved and padding bytes must come back exactly as listed.
std::vector<CodecCase> Cases() {
  return {
      {"Hero",
       {0xC8, 0, 0, 0, 0x0B, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xAE, 0x01, 0, 0,  // x, y, reserved, life
        0, 1, 1, 1, 0, 0, 0, 0,                                                // weapons reached, padding
        4, 0, 0, 0,                                                            // weapon kind
        3, 0, 0, 0, 10, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,                       // frost x10, lightning x2
        0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,  // empty slots
        0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
       [] { return ToBytes(EncodeHero(SampleHero())); },
       [](const std::uint8_t* b) { return ToBytes(EncodeHero(DecodeHero(b))); }},
      {"Game",
       {2, 0, 0, 0, 0xD2, 0x04, 0, 0, 3, 0, 0, 0, 3, 'A', 'B', 'C', 0, 0, 0, 0, 0, 0, 0, 0},
       [] { return ToBytes(EncodeGame({2, 1234, 3, "ABC"})); },
       [](const std::uint8_t* b) { return ToBytes(EncodeGame(DecodeGame(b))); }},
      {"Obstacle",
       {3, 0, 0, 0, 0xE8, 0x03, 0, 0, 0x06, 0xFF, 0xFF, 0xFF, 0, 0, 0xC0, 0x41, 0, 0, 0x20, 0xC1},
       [] { return ToBytes(EncodeObstacle({3, 1000, -250, {24.0f, -10.0f}})); },
       [](const std::uint8_t* b) { return ToBytes(EncodeObstacle(DecodeObstacle(b))); }},
      {"Plane",
       {0, 0, 0x80, 0x41, 0, 0, 0x40, 0xC1},
       [] { return ToBytes(EncodePlane({{16.0f, -12.0f}})); },
       [](const std::uint8_t* b) { return ToBytes(EncodePlane(DecodePlane(b))); }},
      {"WalkingEnemy",
       {2, 0, 0, 0, 0x84, 0x03, 0, 0, 0x10, 0xFF, 0xFF, 0xFF, 30, 0, 0, 0, 0, 0, 0xA0, 0x41, 0, 0, 0x18, 0xC1},
       [] { return ToBytes(EncodeWalker({2, 900, -240, 30, {20.0f, -9.5f}})); },
       [](const std::uint8_t* b) { return ToBytes(EncodeWalker(DecodeWalker(b))); }},
      {"Scenery",
       {0, 0, 0x60, 0xC0, 0, 0, 0x20, 0xC1, 4, 0, 0, 0},
       [] { return ToBytes(EncodeScenery({{-3.5f, -10.0f}, 4})); },
       [](const std::uint8_t* b) { return ToBytes(EncodeScenery(DecodeScenery(b))); }},
  };
}

class SnapshotCodecTest : public ::testing::TestWithParam<CodecCase> {};

// The first check catches encoder layout errors; the second catches a field the decoder reads but
// drops, or writes back differently.
TEST_P(SnapshotCodecTest, WritesTheExactBytesAndReadsThemBack) {
  const CodecCase& c = GetParam();
  EXPECT_EQ(c.encode(), c.bytes);
  EXPECT_EQ(c.roundTrip(c.bytes.data()), c.bytes);
}

// The case name becomes the test-name suffix, so a failure reports which record broke.
INSTANTIATE_TEST_SUITE_P(Records, SnapshotCodecTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.name); });

TEST(SnapshotCodec, ReadsFieldsAsTheFileMeansThem) {
  // The weapon is named by the low byte only; a name longer than its room is
  // cut to ten characters.
  auto hero = EncodeHero(SampleHero());
  // By the Hero layout (16 bytes of x, y, reserved and life, then 8 of weapons and padding), byte
  // 25 is the second byte of the weapon-kind word; a 0x7F there must be ignored.
  hero[25] = 0x7F;
  EXPECT_EQ(DecodeHero(hero.data()).weaponKind, 4);
  // SampleHero never sets slot 2, so it must read back as an empty slot.
  EXPECT_EQ(DecodeHero(hero.data()).spells[2].count, -1);
  auto game = EncodeGame({1, 0, 0, "ABCDEFGHIJKLMN"});
  // The fourteen-character name is written with its length byte, at offset 12, already capped.
  EXPECT_EQ(game[12], 10);
  // An out-of-range length byte checks that the decoder caps the name as well, rather than
  // trusting the byte.
  game[12] = 200;
  EXPECT_EQ(DecodeGame(game.data()).entryName, "ABCDEFGHIJ");
}

}  // namespace
}  // namespace snapshottest
