// The eight level snapshot files as the player's disk may hold them. The first
// byte chooses the file (hero, game, obstacles, the three planes, walkers,
// scenery); the rest is that file, cut into whole records as the reader cuts it.
#include <array>
#include <vector>
#include <span>

#include "world/snapshot.h"
#include "fuzz/fuzz_target.h"

namespace {

// Decoded, encoded and decoded again gives the same bytes; every byte the
// record carries (not padding, not the ignored high bytes of the weapon) comes
// back as it was read.
template <std::size_t N, typename Decode, typename Encode>
void RoundTrip(const std::uint8_t* in, Decode decode, Encode encode, const std::array<bool, N>& carried) {
  const std::array<std::uint8_t, N> once = encode(decode(in));
  const std::array<std::uint8_t, N> twice = encode(decode(once.data()));
  FUZZ_CHECK(once == twice);
  for (std::size_t i = 0; i < N; ++i) {
    if (carried[i]) FUZZ_CHECK(once[i] == in[i]);
  }
}

template <std::size_t N>
std::array<bool, N> AllCarried() {
  std::array<bool, N> c{};
  c.fill(true);
  return c;
}

void Hero(const std::uint8_t* b) {
  std::array<bool, kHeroRecordSize> carried = AllCarried<kHeroRecordSize>();
  for (std::size_t i : {23u, 25u, 26u, 27u}) carried[i] = false;
  for (std::size_t s = 0; s < 5; ++s) {
    for (std::size_t i = 29; i < 32; ++i) carried[8 * s + i] = false;
  }
  RoundTrip<kHeroRecordSize>(b, DecodeHero, EncodeHero, carried);
  FUZZ_CHECK(DecodeHero(b).weaponKind >= 0 && DecodeHero(b).weaponKind <= 255);
}

void Game(const std::uint8_t* b) {
  const GameRecord r = DecodeGame(b);
  FUZZ_CHECK(r.entryName.size() <= 10);
  std::array<bool, kGameRecordSize> carried{};
  for (std::size_t i = 0; i < 12; ++i) carried[i] = true;
  carried[12] = b[12] <= 10;
  for (std::size_t i = 0; i < r.entryName.size(); ++i) carried[13 + i] = true;
  RoundTrip<kGameRecordSize>(b, DecodeGame, EncodeGame, carried);
}

void Obstacle(const std::uint8_t* b) {
  std::array<bool, kObstacleRecordSize> carried = AllCarried<kObstacleRecordSize>();
  carried[1] = carried[2] = carried[3] = false;
  RoundTrip<kObstacleRecordSize>(b, DecodeObstacle, EncodeObstacle, carried);
}

void Plane(const std::uint8_t* b) {
  RoundTrip<kPlaneRecordSize>(b, DecodePlane, EncodePlane, AllCarried<kPlaneRecordSize>());
}

void Walker(const std::uint8_t* b) {
  std::array<bool, kWalkerRecordSize> carried = AllCarried<kWalkerRecordSize>();
  carried[1] = carried[2] = carried[3] = false;
  RoundTrip<kWalkerRecordSize>(b, DecodeWalker, EncodeWalker, carried);
}

void Scenery(const std::uint8_t* b) {
  std::array<bool, kSceneryRecordSize> carried = AllCarried<kSceneryRecordSize>();
  carried[9] = carried[10] = carried[11] = false;
  RoundTrip<kSceneryRecordSize>(b, DecodeScenery, EncodeScenery, carried);
}

struct File {
  std::size_t recordSize;
  void (*check)(const std::uint8_t*);
};

}  // namespace

GRIMVALE_FUZZ_TARGET(snapshot) {
  if (size == 0) return 0;
  // In the order of the writing: hero.dat, game.dat, FPT.dat, fs.dat, ss.dat,
  // ts.dat, ge.dat, horz.dat.
  static const File kFiles[8] = {{kHeroRecordSize, Hero},         {kGameRecordSize, Game},
                                 {kObstacleRecordSize, Obstacle}, {kPlaneRecordSize, Plane},
                                 {kPlaneRecordSize, Plane},       {kPlaneRecordSize, Plane},
                                 {kWalkerRecordSize, Walker},     {kSceneryRecordSize, Scenery}};
  const File& file = kFiles[data[0] % 8];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  // Only a whole number of records is decoded (the reader refuses the rest).
  for (std::size_t at = 0; at + file.recordSize <= bytes.size(); at += file.recordSize) {
    // A copy of exactly one record, so a decoder reading past it is caught.
    std::vector<std::uint8_t> one(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(at + file.recordSize));
    file.check(one.data());
  }
  return 0;
}
