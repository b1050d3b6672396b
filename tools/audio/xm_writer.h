// Writes FastTracker 2 extended modules (XM 1.04): header, packed patterns,
// instruments with one 16-bit delta-encoded sample each.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xm {

// Note numbers: 1 is C-0, 49 is C-4, 97 is key off.
inline constexpr std::uint8_t kKeyOff = 97;
inline constexpr std::uint8_t NoteNumber(int octave, int semitone) {
  return static_cast<std::uint8_t>(1 + octave * 12 + semitone);
}
// Volume column value for a volume 0..64.
inline constexpr std::uint8_t Vol(int v) { return static_cast<std::uint8_t>(0x10 + (v < 0 ? 0 : v > 64 ? 64 : v)); }

struct Cell {
  std::uint8_t note = 0;        // 0 none, 1..96, 97 key off
  std::uint8_t instrument = 0;  // 1-based, 0 none
  std::uint8_t volume = 0;      // volume column, 0 none
  std::uint8_t effect = 0;
  std::uint8_t param = 0;
};

struct Pattern {
  int rows = 64;
  int channels = 0;
  std::vector<Cell> cells;
  Pattern(int rowCount, int channelCount)
      : rows(rowCount), channels(channelCount), cells(static_cast<std::size_t>(rowCount * channelCount)) {}
  Cell& At(int row, int channel) { return cells[static_cast<std::size_t>(row * channels + channel)]; }
};

struct Sample {
  std::string name;
  std::vector<std::int16_t> data;
  std::uint32_t loopStart = 0;   // in samples
  std::uint32_t loopLength = 0;  // in samples; 0 = no loop
  std::uint8_t volume = 64;
  std::int8_t finetune = 0;
  std::uint8_t panning = 128;
  std::int8_t relativeNote = 0;
};

struct Envelope {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> points;  // (tick, value 0..64)
  int sustainPoint = -1;                                        // -1: none
};

struct Instrument {
  std::string name;
  Sample sample;
  Envelope volume;  // empty: no envelope
  std::uint16_t fadeout = 0;
};

struct Module {
  std::string name;
  int channels = 8;
  int tempo = 6;  // ticks per row
  int bpm = 125;
  std::vector<std::uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

std::vector<std::uint8_t> Write(const Module& module);

}  // namespace xm
