// Small, deterministic sound synthesis helpers for the generator: oscillators,
// noise, envelopes, filters, and 16-bit PCM output (WAV files and XM samples).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

inline constexpr double kPi = 3.14159265358979323846;

// A fixed-seed generator so every run makes the same bytes.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  // Uniform in [-1, 1).
  double White() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }
  // Uniform in [0, 1).
  double Unit() { return (White() + 1.0) * 0.5; }

 private:
  std::uint32_t state_;
};

using Buffer = std::vector<double>;

inline std::size_t Samples(double seconds, int rate) { return static_cast<std::size_t>(seconds * rate + 0.5); }

// One-pole low-pass, run in place.
inline void LowPass(Buffer& b, double cutoffHz, int rate) {
  const double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / rate);
  double y = 0;
  for (double& x : b) {
    y += a * (x - y);
    x = y;
  }
}

// One-pole high-pass, run in place.
inline void HighPass(Buffer& b, double cutoffHz, int rate) {
  Buffer low = b;
  LowPass(low, cutoffHz, rate);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] -= low[i];
}

// State-variable band-pass with a per-sample centre frequency.
template <typename CentreFn>
inline void BandPass(Buffer& b, CentreFn centre, double q, int rate) {
  double low = 0, band = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double f = 2.0 * std::sin(kPi * std::min(centre(i), rate / 6.0) / rate);
    const double high = b[i] - low - band / q;
    band += f * high;
    low += f * band;
    b[i] = band;
  }
}

// Adds src into dst starting at a sample offset, scaled.
inline void MixInto(Buffer& dst, const Buffer& src, std::size_t offset, double gain = 1.0) {
  for (std::size_t i = 0; i < src.size() && offset + i < dst.size(); ++i) dst[offset + i] += src[i] * gain;
}

// Scales so the peak is `peak`.
inline void Normalize(Buffer& b, double peak) {
  double m = 0;
  for (double x : b) m = std::max(m, std::abs(x));
  if (m <= 0) return;
  for (double& x : b) x *= peak / m;
}

// A short linear fade at both ends so a one-shot starts and ends at zero.
inline void FadeEnds(Buffer& b, std::size_t in, std::size_t out) {
  for (std::size_t i = 0; i < in && i < b.size(); ++i) b[i] *= static_cast<double>(i) / in;
  for (std::size_t i = 0; i < out && i < b.size(); ++i) b[b.size() - 1 - i] *= static_cast<double>(i) / out;
}

inline std::int16_t ToPcm16(double x) {
  x = std::max(-1.0, std::min(1.0, x));
  return static_cast<std::int16_t>(std::lround(x * 32767.0));
}

// A mono 16-bit PCM RIFF/WAVE file.
inline std::vector<std::uint8_t> WavFile(const Buffer& b, int rate) {
  std::vector<std::uint8_t> out;
  auto u32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  auto u16 = [&](std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(t[k]));
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(b.size() * 2);
  out.reserve(44 + dataBytes);
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * 2));
  u16(2);
  u16(16);
  tag("data");
  u32(dataBytes);
  for (double x : b) u16(static_cast<std::uint16_t>(ToPcm16(x)));
  return out;
}

}  // namespace synth
