// Little-endian fields of the game's binary files.
#pragma once

#include <bit>
#include <cstdint>

// The lowest byte is written first, so 0x01020304 becomes 04 03 02 01. Negative values keep their
// two's-complement bits through the unsigned cast.
inline void PutInt32(std::uint8_t* out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

inline std::int32_t GetInt32(const std::uint8_t* in) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// IEEE-754 single precision.
inline void PutFloat(std::uint8_t* out, float v) { PutInt32(out, std::bit_cast<std::int32_t>(v)); }
// The read bits are taken as the float unchanged, so a PutFloat/GetFloat round trip gives back the
// same bits.
inline float GetFloat(const std::uint8_t* in) { return std::bit_cast<float>(GetInt32(in)); }
