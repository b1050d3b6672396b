// The game's one pseudo-random generator.
#include <chrono>
#include <cstdint>
#include <random>

#include "engine/host.h"

namespace {
std::mt19937& Generator() {
  static std::mt19937 generator{1u};
  return generator;
}
}  // namespace

void RandomSeed(std::uint32_t seed) { Generator().seed(seed); }

void RandomSeedFromClock() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  RandomSeed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

int Random(int k) {
  if (k <= 0) return 0;
  std::uniform_int_distribution<int> pick(0, k - 1);
  return pick(Generator());
}
