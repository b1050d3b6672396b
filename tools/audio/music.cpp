// The two music tracks: "1" for the menus (calm and dark, A minor) and "2" for
// the game (driving, D minor), composed here and written as XM modules with
// synthesized instruments.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tools/audio/synth.h"
#include "tools/audio/xm_writer.h"
#include "tools/generators.h"

using synth::kPi;

namespace {

// Samples are made at four times the XM base rate and played two octaves up
// (relative note +24), so C-4 plays them at this rate.
constexpr int kSampleRate = 8363 * 4;
// Pitch of middle C in Hz; LoopedTone tunes its base partial to the nearest whole-cycle frequency
// near it.
constexpr double kC4 = 261.6255653;

// A looped sample of half a second holding a whole number of cycles of
// every partial, so the loop joins without a click; `partials` are
// (multiple of the base pitch, amplitude) pairs, `detune` extra copies slightly
// sharp and flat for a chorus.
xm::Sample LoopedTone(const char* name, std::initializer_list<std::pair<double, double>> partials, int detune = 0) {
  // Half a second at 33452 Hz is 16726 samples.
  const int length = kSampleRate / 2;
  // With 33452 / 16726 the resolution is 2 Hz: a partial completing n cycles in the loop sounds at
  // 2n Hz.
  const double resolution = static_cast<double>(kSampleRate) / length;  // Hz per whole cycle in the loop
  synth::Buffer b(static_cast<std::size_t>(length));
  for (int d = -detune; d <= detune; ++d) {
    // round(261.63 / 2) = 131 cycles, i.e. 262 Hz; with detune 1 the copies at d = -1 and +1 sit
    // at 260 and 264 Hz and beat against it.
    const double baseCycles = std::round(kC4 / resolution) + d;
    for (const auto& [multiple, amp] : partials) {
      // Each partial is rounded to whole cycles too, so every partial ends its loop exactly where
      // it began.
      const double cycles = std::round(baseCycles * multiple);
      // Partials above 33452 / 2.2 ≈ 15205 Hz are dropped to stay below the Nyquist limit of 16726
      // Hz.
      if (cycles * resolution > kSampleRate / 2.2) continue;
      for (int i = 0; i < length; ++i) b[static_cast<std::size_t>(i)] += amp * std::sin(2 * kPi * cycles * i / length);
    }
  }
  // The summed partials and detuned copies can exceed 1, so the buffer is brought to a level of
  // 0.8 before 16-bit conversion.
  synth::Normalize(b, 0.8);
  xm::Sample s;
  s.name = name;
  for (double x : b) s.data.push_back(synth::ToPcm16(x));
  // Looping the whole buffer is seamless only because every partial completes whole cycles in it.
  s.loopStart = 0;
  s.loopLength = static_cast<std::uint32_t>(length);
  s.relativeNote = 24;
  return s;
}

// Partials of a band-limited sawtooth.
std::initializer_list<std::pair<double, double>> kSaw = {{1, 1.0},     {2, 0.5},      {3, 0.333},   {4, 0.25},
                                                         {5, 0.2},     {6, 0.166},    {7, 0.142},   {8, 0.125},
                                                         {9, 0.111},   {10, 0.1},     {11, 0.09},   {12, 0.083},
                                                         {13, 0.077},  {14, 0.071},   {15, 0.066},  {16, 0.062}};

// The wave is given time in seconds and a Noise seeded by `seed`, so noise-based one-shots come
// out the same on each run; no loop is set, so the sample plays once.
xm::Sample OneShot(const char* name, double seconds, const std::function<double(double, synth::Noise&)>& wave,
                   std::uint32_t seed) {
  synth::Noise noise(seed);
  synth::Buffer b(synth::Samples(seconds, kSampleRate));
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = wave(static_cast<double>(i) / kSampleRate, noise);
  // Both ends are faded so the one-shot neither starts nor stops with a click.
  synth::FadeEnds(b, 16, 256);
  synth::Normalize(b, 0.9);
  xm::Sample s;
  s.name = name;
  for (double x : b) s.data.push_back(synth::ToPcm16(x));
  s.relativeNote = 24;
  return s;
}

// A two-point envelope starting silent at tick 0 and reaching `level` at tick `attack`, a slow
// fade-in for sustained voices.
xm::Envelope Swell(std::uint16_t attack, std::uint16_t level) {
  return {{{0, 0}, {attack, level}}, 1};
}

// Detune 1 gives three copies of each partial for a chorused pad.
xm::Instrument Pad() {
  xm::Instrument i{"pad", LoopedTone("pad", {{1, 1.0}, {2, 0.45}, {3, 0.25}, {4, 0.12}, {5, 0.08}, {6, 0.05}}, 1),
                   Swell(24, 64), 600};
  return i;
}

// The envelope starts at full volume and falls to 30, so held bass notes fade to a lower plateau.
xm::Instrument Bass() {
  xm::Instrument i{"bass", LoopedTone("bass", {{1, 1.0}, {2, 0.6}, {3, 0.3}, {4, 0.2}, {5, 0.1}, {6, 0.06}}),
                   {{{0, 64}, {6, 48}, {40, 30}}, 1}, 2000};
  return i;
}

xm::Instrument Choir() {
  xm::Instrument i{"choir", LoopedTone("choir", {{1, 1.0}, {2, 0.2}, {3, 0.35}, {5, 0.12}, {7, 0.05}}, 1),
                   Swell(40, 56), 400};
  return i;
}

xm::Instrument Lead() {
  // A bright pulse-like tone: odd harmonics with some even ones.
  xm::Instrument i{"lead",
                   LoopedTone("lead", {{1, 1.0}, {2, 0.3}, {3, 0.5}, {4, 0.15}, {5, 0.3}, {6, 0.08}, {7, 0.2}, {9, 0.12}}),
                   {{{0, 0}, {2, 64}, {20, 44}}, 2}, 1200};
  return i;
}

xm::Instrument PowerChord() {
  // Even at the top of the saw list, 131 × 16 = 2096 cycles is 4192 Hz, far below the cut-off, so
  // no partial is dropped at the sample's own pitch.
  xm::Instrument i{"chord", LoopedTone("chord", kSaw, 1), {{{0, 64}, {8, 40}, {30, 28}}, 2}, 1500};
  return i;
}

xm::Instrument Bell() {
  xm::Instrument i;
  i.name = "bell";
  i.sample = OneShot(
      "bell", 2.0,
      [](double t, synth::Noise&) {
        // Partials at 3.01 and 4.2 times the base are off the harmonic series for a metallic tone,
        // and higher partials decay faster, so the ring grows purer as it fades; the noise
        // argument is unused here.
        return 0.7 * std::sin(2 * kPi * kC4 * t) * std::exp(-t / 0.9) +
               0.35 * std::sin(2 * kPi * kC4 * 2.0 * t) * std::exp(-t / 0.5) +
               0.2 * std::sin(2 * kPi * kC4 * 3.01 * t) * std::exp(-t / 0.25) +
               0.12 * std::sin(2 * kPi * kC4 * 4.2 * t) * std::exp(-t / 0.15);
      },
      3);
  return i;
}

xm::Instrument Kick() {
  xm::Instrument i;
  i.name = "kick";
  i.sample = OneShot(
      "kick", 0.3,
      [](double t, synth::Noise&) {
        // The phase is the integral of a frequency of 45 + 115·e^(-t/0.04) Hz, so the pitch falls
        // smoothly from 160 Hz at t = 0 toward 45 Hz with no phase jump.
        const double phase = 2 * kPi * (45 * t + (160 - 45) * 0.04 * (1 - std::exp(-t / 0.04)));
        return std::sin(phase) * std::exp(-t / 0.11);
      },
      5);
  return i;
}

xm::Instrument Snare() {
  xm::Instrument i;
  i.name = "snare";
  i.sample = OneShot(
      "snare", 0.25,
      [](double t, synth::Noise& n) {
        // Noise decays over 0.06 s and the 190 Hz tone over 0.04 s, so the tone body dies before
        // the rattle.
        return 0.6 * n.White() * std::exp(-t / 0.06) + 0.5 * std::sin(2 * kPi * 190 * t) * std::exp(-t / 0.04);
      },
      7);
  return i;
}

xm::Instrument HiHat() {
  xm::Instrument i;
  i.name = "hihat";
  // Built by hand rather than with OneShot because the high-pass has to run between generation and
  // the end fades.
  synth::Noise noise(9);
  synth::Buffer b(synth::Samples(0.06, kSampleRate));
  // Dividing by kSampleRate turns the sample index into seconds, so the decay constant is 15 ms.
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = noise.White() * std::exp(-static_cast<double>(k) / kSampleRate / 0.015);
  synth::HighPass(b, 7000, kSampleRate);
  synth::FadeEnds(b, 4, 64);
  synth::Normalize(b, 0.7);
  i.sample.name = "hihat";
  for (double x : b) i.sample.data.push_back(synth::ToPcm16(x));
  i.sample.relativeNote = 24;
  return i;
}

// Note names for readable scores: N("A", 3) is A-3.
std::uint8_t N(const char* name, int octave) {
  // Only sharps are listed, so flats must be written as their sharp (B-flat as "A#").
  static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int s = 0; s < 12; ++s) {
    if (std::string(names[s]) == name) return xm::NoteNumber(octave, s);
  }
  // An unknown name returns 0 rather than failing, so a misspelt note goes into the pattern
  // silently.
  return 0;
}

// Overwrites the whole cell, so a later Put on the same row and channel replaces an earlier one.
void Put(xm::Pattern& p, int row, int channel, std::uint8_t note, int instrument, int volume) {
  xm::Cell& c = p.At(row, channel);
  c.note = note;
  c.instrument = static_cast<std::uint8_t>(instrument);
  c.volume = xm::Vol(volume);
}

// Three pad voices played together plus a separate bass note for the bass channel.
struct Chord {
  std::uint8_t notes[3];
  std::uint8_t root;  // bass note
};

// ----------------------------------------------------------------------------
// Track 1: the menus. Slow pad chords over a low bass, a bell melody, a choir.
enum MenuInstrument { kMenuPad = 1, kMenuBass, kMenuBell, kMenuChoir };

// Channels: 0 to 2 pad voices, 3 bass, 4 bell, 5 choir; each of the four chords fills 16 of the 64
// rows, and melody rows must fall within 0 to 63.
xm::Pattern MenuPattern(const Chord (&chords)[4], const std::vector<std::pair<int, std::uint8_t>>& bell,
                        const std::vector<std::pair<int, std::uint8_t>>& choir) {
  xm::Pattern p(64, 6);
  for (int c = 0; c < 4; ++c) {
    const int row = c * 16;
    for (int v = 0; v < 3; ++v) Put(p, row, v, chords[c].notes[v], kMenuPad, 34);
    Put(p, row, 3, chords[c].root, kMenuBass, 44);
    // The bass root is struck again half-way through each chord, softer.
    Put(p, row + 8, 3, chords[c].root, kMenuBass, 34);
  }
  for (const auto& [row, note] : bell) Put(p, row, 4, note, kMenuBell, 40);
  for (const auto& [row, note] : choir) Put(p, row, 5, note, kMenuChoir, 30);
  return p;
}

xm::Module MenuTrack() {
  const Chord Am{{N("A", 3), N("C", 4), N("E", 4)}, N("A", 2)};
  const Chord F{{N("F", 3), N("A", 3), N("C", 4)}, N("F", 2)};
  const Chord Dm{{N("A", 3), N("D", 4), N("F", 4)}, N("D", 2)};
  const Chord E{{N("E", 3), N("G#", 3), N("B", 3)}, N("E", 2)};
  const Chord G{{N("G", 3), N("B", 3), N("D", 4)}, N("G", 2)};

  xm::Module m;
  m.name = "Grimvale - Dusk";
  m.channels = 6;
  m.tempo = 6;
  m.bpm = 80;
  // This order must match MenuInstrument, which starts at 1, because Put stores the enum value as
  // the instrument number.
  m.instruments = {Pad(), Bass(), Bell(), Choir()};

  const Chord progressionA[4] = {Am, F, Dm, E};
  const Chord progressionC[4] = {F, G, Am, Am};
  const Chord progressionD[4] = {Dm, Am, E, E};
  // 0: chords alone.
  m.patterns.push_back(MenuPattern(progressionA, {}, {}));
  // 1: the first bell melody.
  m.patterns.push_back(MenuPattern(progressionA,
                                   {{0, N("E", 5)}, {6, N("C", 5)}, {8, N("A", 4)}, {12, N("B", 4)},
                                    {16, N("C", 5)}, {22, N("A", 4)}, {24, N("F", 4)}, {28, N("A", 4)},
                                    {32, N("D", 5)}, {38, N("F", 5)}, {40, N("E", 5)}, {44, N("D", 5)},
                                    {48, N("B", 4)}, {54, N("G#", 4)}, {56, N("E", 4)}},
                                   {}));
  // 2: a second melody that climbs.
  m.patterns.push_back(MenuPattern(progressionC,
                                   {{0, N("A", 4)}, {4, N("C", 5)}, {8, N("F", 5)}, {12, N("E", 5)},
                                    {16, N("D", 5)}, {20, N("B", 4)}, {24, N("G", 4)}, {28, N("D", 5)},
                                    {32, N("E", 5)}, {38, N("C", 5)}, {40, N("A", 4)}, {44, N("B", 4)},
                                    {48, N("C", 5)}, {56, N("A", 4)}},
                                   {{0, N("A", 4)}, {16, N("B", 4)}, {32, N("C", 5)}}));
  // 3: the choir answers, leading back to the start.
  m.patterns.push_back(MenuPattern(progressionD, {{8, N("A", 4)}, {24, N("E", 4)}, {40, N("G#", 4)}},
                                   {{0, N("F", 4)}, {16, N("E", 4)}, {32, N("G#", 4)}, {48, N("E", 4)}}));
  // Pattern 0 is heard once as an intro; the rest repeat the 1-1-2-3 then 1-2-3 sequence.
  m.orders = {0, 1, 1, 2, 3, 1, 2, 3};
  return m;
}

// ----------------------------------------------------------------------------
// Track 2: the game. Drums, an eighth-note bass, power chords and a lead.
enum GameInstrument { kKick = 1, kSnare, kHat, kGameBass, kChord, kLead, kGamePad };

// The bass note, plus root and fifth for the two power-chord channels.
struct GameChord {
  std::uint8_t bass;
  std::uint8_t root;
  std::uint8_t fifth;
};

enum class Drums { Full, Sparse };

xm::Pattern GamePattern(const GameChord (&chords)[4], Drums drums, bool powerChords,
                        const std::vector<std::pair<int, std::uint8_t>>& lead, bool pad) {
  // Channels: 0 kick, 1 snare, 2 hat, 3 bass, 4 and 5 power chord, 6 lead, 7 pad.
  xm::Pattern p(64, 8);
  for (int row = 0; row < 64; ++row) {
    // Position within the current 16-row chord, so the snare lands on rows 4 and 12 of every
    // chord.
    const int beatRow = row % 16;
    if (drums == Drums::Full) {
      if (row % 4 == 0) Put(p, row, 0, N("C", 4), kKick, 56);
      if (beatRow == 4 || beatRow == 12) Put(p, row, 1, N("C", 4), kSnare, 50);
      // Hats fall on every second row; those that share a row with the kick are louder, 30 against
      // 20.
      if (row % 2 == 0) Put(p, row, 2, N("C", 4), kHat, row % 4 == 0 ? 30 : 20);
    } else {
      // Sparse drums keep one kick per chord and hats on rows 2, 6, 10 and 14 of each chord.
      if (row % 16 == 0) Put(p, row, 0, N("C", 4), kKick, 50);
      if (row % 4 == 2) Put(p, row, 2, N("C", 4), kHat, 18);
    }
  }
  for (int c = 0; c < 4; ++c) {
    const GameChord& ch = chords[c];
    for (int e = 0; e < 8; ++e) {
      // Eighth notes are two rows apart, so each chord holds eight bass hits.
      const int row = c * 16 + e * 2;
      if (drums == Drums::Full) {
        // The bass drives in eighths, jumping an octave on the off-beats.
        Put(p, row, 3, static_cast<std::uint8_t>(ch.bass + (e % 4 == 3 ? 12 : 0)), kGameBass, e % 2 ? 40 : 50);
      } else if (e == 0) {
        // In sparse sections the bass is struck once, at the first row of each chord.
        Put(p, row, 3, ch.bass, kGameBass, 48);
      }
    }
    if (powerChords) {
      // Three chord stabs per chord, at rows 0, 6 and 10 of its 16.
      for (int hit : {0, 6, 10}) {
        Put(p, c * 16 + hit, 4, ch.root, kChord, 30);
        Put(p, c * 16 + hit, 5, ch.fifth, kChord, 26);
      }
    }
    if (pad) {
      // One pad note per chord on its root, used only in the breakdown.
      Put(p, c * 16, 7, ch.root, kGamePad, 30);
    }
  }
  for (const auto& [row, note] : lead) Put(p, row, 6, note, kLead, 40);
  return p;
}

xm::Module GameTrack() {
  const GameChord Dm{N("D", 2), N("D", 3), N("A", 3)};
  // A# stands for B-flat, since N lists only sharps.
  const GameChord Bb{N("A#", 1), N("A#", 2), N("F", 3)};
  const GameChord C{N("C", 2), N("C", 3), N("G", 3)};
  const GameChord A{N("A", 1), N("A", 2), N("E", 3)};
  const GameChord Gm{N("G", 1), N("G", 2), N("D", 3)};

  xm::Module m;
  m.name = "Grimvale - March";
  m.channels = 8;
  m.tempo = 6;
  m.bpm = 140;
  // This order must match GameInstrument, which starts at kKick = 1.
  m.instruments = {Kick(), Snare(), HiHat(), Bass(), PowerChord(), Lead(), Pad()};

  const GameChord main[4] = {Dm, Bb, C, A};
  const GameChord intro[4] = {Dm, Dm, Bb, C};
  const GameChord bridge[4] = {Gm, Dm, A, A};
  // 0: intro, drums and bass.
  m.patterns.push_back(GamePattern(intro, Drums::Full, false, {}, false));
  // 1: power chords join.
  m.patterns.push_back(GamePattern(main, Drums::Full, true, {}, false));
  // 2: the first lead melody.
  m.patterns.push_back(GamePattern(main, Drums::Full, true,
                                   {{0, N("D", 5)}, {2, N("F", 5)}, {4, N("A", 5)}, {8, N("G", 5)},
                                    {10, N("F", 5)}, {12, N("E", 5)}, {14, N("F", 5)}, {16, N("D", 5)},
                                    {20, N("A#", 4)}, {24, N("D", 5)}, {28, N("F", 5)}, {32, N("C", 5)},
                                    {34, N("E", 5)}, {36, N("G", 5)}, {40, N("F", 5)}, {44, N("E", 5)},
                                    {46, N("C", 5)}, {48, N("C#", 5)}, {52, N("E", 5)}, {56, N("A", 5)},
                                    {60, N("G", 5)}},
                                   false));
  // 3: the second lead melody, longer notes.
  m.patterns.push_back(GamePattern(main, Drums::Full, true,
                                   {{0, N("A", 5)}, {8, N("F", 5)}, {12, N("G", 5)}, {16, N("F", 5)},
                                    {24, N("D", 5)}, {28, N("E", 5)}, {32, N("G", 5)}, {40, N("E", 5)},
                                    {44, N("C", 5)}, {48, N("E", 5)}, {56, N("C#", 5)}},
                                   false));
  // 4: a breakdown over sustained chords before the next round.
  m.patterns.push_back(GamePattern(bridge, Drums::Sparse, false,
                                   {{0, N("D", 5)}, {16, N("A", 4)}, {32, N("C#", 5)}, {48, N("E", 5)}}, true));
  // The intro plays once, the 1-2-3 round twice, the breakdown twice, then 1-2-3-2-3.
  m.orders = {0, 1, 2, 3, 1, 2, 3, 4, 4, 1, 2, 3, 2, 3};
  return m;
}

}  // namespace

void GenerateMusic(AssetWriter& out) {
  // Each module is serialized by xm::Write and stored through AssetWriter under a name using
  // backslash separators.
  out.Bytes("sound\\1.xm", xm::Write(MenuTrack()));
  out.Bytes("sound\\2.xm", xm::Write(GameTrack()));
}
