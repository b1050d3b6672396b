// The game's one pseudo-random generator.
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>

#include "engine/host.h"

namespace {
std::mt19937& Generator() {
  // Seeded with 1 until reseeded, so an unseeded run repeats one sequence.
  static std::mt19937 generator{1u};
  return generator;
}
}  // namespace

void RandomSeed(std::uint32_t seed) { Generator().seed(seed); }

namespace {
std::optional<std::uint32_t> gHandedSeed;
std::uint32_t gLastClockSeed = 0;
}  // namespace

void RandomSeedFromClock() {
  // A seed handed over by RandomSetClockSeed is used by one call only; the next call reads the
  // clock again.
  if (gHandedSeed) {
    gLastClockSeed = *gHandedSeed;
    gHandedSeed.reset();
  } else {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    // Folds the high 32 bits of the tick count onto the low ones before truncating.
    gLastClockSeed = static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
  }
  RandomSeed(gLastClockSeed);
}

void RandomSetClockSeed(std::uint32_t seed) { gHandedSeed = seed; }

std::uint32_t RandomLastClockSeed() { return gLastClockSeed; }

int Random(int k) {
  // A k of zero or below gives 0 and draws nothing, leaving the sequence as it was.
  if (k <= 0) return 0;
  std::uniform_int_distribution<int> pick(0, k - 1);
  return pick(Generator());
}
