// The game's fourteen sound effects, synthesized.
#include <cmath>
#include <functional>
#include <utility>

#include "tools/audio/synth.h"
#include "tools/generators.h"

using synth::Buffer;
using synth::kPi;
using synth::Noise;

namespace {

// All effects share this rate; N, the sweeps and WavFile all depend on it.
constexpr int kRate = 22050;

std::size_t N(double seconds) { return synth::Samples(seconds, kRate); }

// Exponential decay envelope value at time t with the given time constant.
double Decay(double t, double tau) { return std::exp(-t / tau); }

// A sine with a frequency that changes over time (phase accumulated).
Buffer Sweep(double seconds, const std::function<double(double)>& freq, const std::function<double(double)>& amp,
             int harmonics = 1) {
  // Phase accumulates freq(t)/kRate each sample, so the pitch can change every sample with no jump
  // in the waveform.
  Buffer b(N(seconds));
  double phase = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += 2 * kPi * freq(t) / kRate;
    double v = 0;
    // Harmonic h has amplitude 1/h, so more harmonics give a brighter, saw-like tone.
    for (int h = 1; h <= harmonics; ++h) v += std::sin(phase * h) / h;
    b[i] = v * amp(t);
  }
  return b;
}

// A bell or metal ring: inharmonic partials, each decaying on its own.
Buffer Ring(double seconds, const std::vector<std::pair<double, double>>& partials, double tau) {
  Buffer b(N(seconds));
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    int k = 0;
    for (const auto& [f, a] : partials) {
      // Later partials decay faster: with tau 0.35, partial k = 2 decays with 0.35 / 1.7 ≈ 0.21 s.
      v += a * std::sin(2 * kPi * f * t) * Decay(t, tau / (1.0 + 0.35 * k));
      ++k;
    }
    b[i] = v;
  }
  return b;
}

Buffer NoiseBurst(double seconds, Noise& noise, double tau) {
  Buffer b(N(seconds));
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = noise.White() * Decay(static_cast<double>(i) / kRate, tau);
  return b;
}

Buffer MenuClick() {
  Buffer b = Ring(0.09, {{1320, 0.7}, {1980, 0.35}, {3300, 0.15}}, 0.018);
  Noise noise(11);
  // A 10 ms noise tick at 0.3 gain on top of the ring gives the click its attack.
  synth::MixInto(b, NoiseBurst(0.01, noise, 0.002), 0, 0.3);
  synth::FadeEnds(b, 8, 64);
  return b;
}

// Two soft steps on earth in a loop of one walk cycle (0.4 s); both ends are
// silent so the loop has no click.
Buffer Steps() {
  Buffer b(N(0.4));
  Noise noise(23);
  // The steps start 0.2 s apart, half the loop; each lasts 0.12 s, so the second ends at 0.33 s
  // and the loop's tail stays silent.
  for (double start : {0.01, 0.21}) {
    Buffer step = NoiseBurst(0.12, noise, 0.025);
    synth::LowPass(step, 500, kRate);
    // A low thump falling from 95 to 55 Hz over the step adds weight under the filtered noise.
    Buffer thump = Sweep(0.12, [](double t) { return 95 - 40 * t / 0.12; }, [](double t) { return Decay(t, 0.03); });
    synth::MixInto(step, thump, 0, 0.8);
    synth::FadeEnds(step, 30, 200);
    synth::MixInto(b, step, N(start));
  }
  return b;
}

Buffer Drinking() {
  Buffer b(N(1.0));
  for (int g = 0; g < 3; ++g) {
    // Each gulp rises from 260 to 386 Hz under a sin² window, so it starts and ends at zero.
    Buffer gulp = Sweep(
        0.14, [](double t) { return 260 + 900 * t; },
        [](double t) { return std::sin(kPi * t / 0.14) * std::sin(kPi * t / 0.14); }, 3);
    synth::LowPass(gulp, 1200, kRate);
    // Gulps start at 0.05, 0.35 and 0.65 s.
    synth::MixInto(b, gulp, N(0.05 + g * 0.3));
    Buffer bubble =
        Sweep(0.05, [](double t) { return 700 + 4000 * t; }, [](double t) { return std::sin(kPi * t / 0.05); });
    // A short rising blip, 700 to 900 Hz, follows each gulp at 0.2 s past the 0.3 s grid; the last
    // ends at 0.85 s, inside the 1 s buffer.
    synth::MixInto(b, bubble, N(0.2 + g * 0.3), 0.25);
  }
  return b;
}

Buffer Applause() {
  Buffer b(N(2.0));
  Noise noise(37);
  const int claps = 260;
  for (int c = 0; c < claps; ++c) {
    // Denser in the middle: the crowd swells and settles.
    const double u = noise.Unit();
    // For u from 0 to 1 this maps to times from 0 to about 1.86 s (0.93 s at u = 0.5), so each 30
    // ms clap ends before the 2 s buffer does.
    const double t = 1.9 * (0.5 + 0.5 * std::sin(kPi * (u - 0.5))) * 0.98;
    Buffer clap = NoiseBurst(0.03, noise, 0.006);
    // Each clap gets its own band centre between 900 and 2300 Hz and a gain between 0.4 and 1.0,
    // so no two sound alike.
    const double centre = 900 + 1400 * noise.Unit();
    synth::BandPass(clap, [centre](std::size_t) { return centre; }, 1.4, kRate);
    synth::MixInto(b, clap, N(t), 0.4 + 0.6 * noise.Unit());
  }
  synth::FadeEnds(b, 200, 4000);
  return b;
}

Buffer Thunder() {
  Buffer b(N(1.9));
  Noise noise(41);
  Buffer crack = NoiseBurst(0.25, noise, 0.04);
  synth::HighPass(crack, 1500, kRate);
  synth::MixInto(b, crack, 0, 1.2);
  Buffer rumble(N(1.9));
  for (std::size_t i = 0; i < rumble.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A 50 ms rise, 0.55 s decay and 3.1 Hz flutter shape the rumble.
    const double swell = (1 - std::exp(-t / 0.05)) * Decay(t, 0.55) * (1 + 0.4 * std::sin(2 * kPi * 3.1 * t));
    rumble[i] = noise.White() * swell;
  }
  // Two low-passes in a row cut the high end more steeply than one.
  synth::LowPass(rumble, 140, kRate);
  synth::LowPass(rumble, 180, kRate);
  synth::Normalize(rumble, 1.0);
  synth::MixInto(b, rumble, N(0.02), 0.9);
  synth::FadeEnds(b, 16, 2000);
  return b;
}

Buffer Wind() {
  Buffer b(N(1.6));
  Noise noise(43);
  for (double& x : b) x = noise.White();
  const std::size_t n = b.size();
  // The band centre runs from 450 Hz up to 1350 Hz mid-buffer and back, like a gust.
  synth::BandPass(b, [n](std::size_t i) { return 450 + 900 * std::sin(kPi * static_cast<double>(i) / n); }, 4.0,
                  kRate);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    // A half-sine window starts and ends at zero, with a 5-cycle ripple of ±20 % on top.
    b[i] *= std::sin(kPi * t) * (0.8 + 0.2 * std::sin(2 * kPi * 5 * t));
  }
  return b;
}

Buffer FreezeChime() {
  Buffer b(N(1.4));
  const double notes[] = {2637, 2093, 1760, 1319};
  for (int k = 0; k < 4; ++k) {
    const double f = notes[k];
    // Note k starts at 0.08k s and lasts 1.3 − 0.08k s, so all four rings end together at 1.3 s.
    Buffer bell = Ring(1.3 - 0.08 * k, {{f, 0.6}, {f * 2.76, 0.25}, {f * 5.4, 0.1}}, 0.35);
    synth::MixInto(b, bell, N(0.08 * k), 0.6);
  }
  Noise noise(47);
  Buffer shimmer(b.size());
  for (std::size_t i = 0; i < shimmer.size(); ++i) shimmer[i] = noise.White() * Decay(static_cast<double>(i) / kRate, 0.4);
  synth::HighPass(shimmer, 6000, kRate);
  synth::MixInto(b, shimmer, 0, 0.15);
  synth::FadeEnds(b, 16, 800);
  return b;
}

Buffer Coins() {
  Buffer b(N(0.6));
  const double pings[][2] = {{0.0, 2350}, {0.09, 2960}, {0.17, 2640}, {0.28, 3520}};
  for (const auto& p : pings) {
    // Partials at 1.52 and 2.41 times the ping are inharmonic, giving a metallic coin ring.
    Buffer coin = Ring(0.3, {{p[1], 0.6}, {p[1] * 1.52, 0.3}, {p[1] * 2.41, 0.15}}, 0.06);
    synth::MixInto(b, coin, N(p[0]));
  }
  synth::FadeEnds(b, 8, 400);
  return b;
}

// A voice-like growl: a buzzing source through two vowel formants.
Buffer Voice(double seconds, const std::function<double(double)>& pitch, double f1, double f2, double rough,
             std::uint32_t seed) {
  Noise noise(seed);
  Buffer src(N(seconds));
  double phase = 0;
  for (std::size_t i = 0; i < src.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Phase is counted in cycles, not radians; the pitch is jittered by a noise term scaled by
    // rough.
    phase += pitch(t) * (1 + rough * 0.05 * noise.White()) / kRate;
    // The fractional part of the phase gives a saw from -1 to 1.
    const double saw = 2 * (phase - std::floor(phase)) - 1;
    const double am = 1 + rough * std::sin(2 * kPi * 31 * t);
    src[i] = saw * am;
  }
  Buffer a = src, c = src;
  // Two band-passes on copies of the source act as the two formants; the raw source is added back
  // at 0.1.
  synth::BandPass(a, [f1](std::size_t) { return f1; }, 5, kRate);
  synth::BandPass(c, [f2](std::size_t) { return f2; }, 6, kRate);
  Buffer out(src.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // A 20 ms rise, then a linear fade over the last 0.12 s to zero at the end.
    const double env = (1 - std::exp(-t / 0.02)) * std::min(1.0, (seconds - t) / 0.12);
    out[i] = (a[i] + 0.6 * c[i] + 0.1 * src[i]) * env;
  }
  return out;
}

Buffer PainGrowl() {
  // The pitch falls from 130 to 100 Hz over 0.6 s.
  return Voice(0.6, [](double t) { return 130 - 50 * t; }, 650, 1100, 0.6, 53);
}

Buffer BadBonus() {
  Buffer b(N(0.55));
  double p1 = 0, p2 = 0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Two notes, 220 Hz then 165 Hz from 0.25 s on.
    const double f = t < 0.25 ? 220 : 165;
    p1 += f / kRate;
    // The second square is 6 % sharp, so the pair beats sourly.
    p2 += (f * 1.06) / kRate;
    const double sq = (std::fmod(p1, 1.0) < 0.5 ? 1 : -1) + (std::fmod(p2, 1.0) < 0.5 ? 1 : -1);
    // The time base restarts at 0.25 s, so the second note gets its own 10 ms attack and decay.
    const double seg = t < 0.25 ? t : t - 0.25;
    b[i] = sq * 0.5 * std::min(1.0, seg / 0.01) * Decay(seg, 0.25);
  }
  synth::LowPass(b, 2500, kRate);
  synth::FadeEnds(b, 16, 400);
  return b;
}

Buffer MetalClang() {
  Buffer b(N(0.6));
  Noise noise(59);
  // With tau 1.0 the noise barely decays over 0.12 s; the sine window below does the shaping.
  Buffer swoosh = NoiseBurst(0.12, noise, 1.0);
  const std::size_t n = swoosh.size();
  // The band centre sweeps from 800 to 3300 Hz across the swoosh.
  synth::BandPass(swoosh, [n](std::size_t i) { return 800 + 2500 * static_cast<double>(i) / n; }, 2, kRate);
  for (std::size_t i = 0; i < n; ++i) swoosh[i] *= std::sin(kPi * static_cast<double>(i) / n);
  synth::MixInto(b, swoosh, 0, 0.6);
  Buffer clang = Ring(0.48, {{820, 0.5}, {1340, 0.4}, {2110, 0.3}, {2890, 0.2}, {4230, 0.1}}, 0.12);
  // The clang starts at 0.1 s and ends at 0.58 s, inside the 0.6 s buffer.
  synth::MixInto(b, clang, N(0.1));
  synth::FadeEnds(b, 16, 600);
  return b;
}

Buffer WoodThud() {
  Buffer b(N(0.25));
  Noise noise(61);
  Buffer hit = NoiseBurst(0.2, noise, 0.015);
  synth::LowPass(hit, 900, kRate);
  synth::MixInto(b, hit, 0);
  Buffer body = Ring(0.2, {{190, 0.8}, {410, 0.4}, {640, 0.2}}, 0.04);
  synth::MixInto(b, body, 0);
  synth::FadeEnds(b, 8, 300);
  return b;
}

Buffer GoblinDeath() {
  return Voice(0.75, [](double t) { return 780 * std::exp(-t * 2.2) + 160 + 25 * std::sin(2 * kPi * 9 * t); }, 900,
               2200, 0.3, 67);
}

Buffer Cry() {
  // The pitch falls from 210 to about 176 Hz over 0.38 s.
  return Voice(0.38, [](double t) { return 210 - 90 * t; }, 750, 1250, 0.45, 71);
}

void Write(AssetWriter& out, const char* name, Buffer b) {
  // Every effect is normalized to the same 0.85 level before WAV encoding.
  synth::Normalize(b, 0.85);
  out.Bytes(name, synth::WavFile(b, kRate));
}

}  // namespace

void GenerateSounds(AssetWriter& out) {
  // Each effect is synthesized and written under its own asset name.
  Write(out, "sound\\mainmenuchg.WAV", MenuClick());
  Write(out, "sound\\step.wav", Steps());
  Write(out, "sound\\drinking.wav", Drinking());
  Write(out, "sound\\applause.wav", Applause());
  Write(out, "sound\\lightning.wav", Thunder());
  Write(out, "sound\\wind.wav", Wind());
  Write(out, "sound\\allstop.wav", FreezeChime());
  Write(out, "sound\\money.wav", Coins());
  Write(out, "sound\\RRR.wav", PainGrowl());
  Write(out, "sound\\bad_bonus.wav", BadBonus());
  Write(out, "sound\\metal_wep.wav", MetalClang());
  Write(out, "sound\\bita.wav", WoodThud());
  Write(out, "sound\\goblin_die.wav", GoblinDeath());
  Write(out, "sound\\cry.wav", Cry());
}
