// The ".wid" bitmap font format, written by the asset generator and read by the
// engine layer. Little-endian, no padding between parts:
//
//   WidHeader
//   WidGlyph[256]            one per code page 866 byte
//   uint8 coverage[atlasWidth * atlasHeight]   alpha, row by row, top row first
//
// Glyph metrics are atlas pixels. The cell is cellHeight pixels tall; its top is
// y 0 and the baseline lies at `ascent`. A glyph's box starts bearingX pixels
// right of the pen and bearingY pixels below the cell top; the pen then moves
// `advance` pixels right. Bytes without a glyph have present = 0 (the engine
// draws nothing for them but still advances by the space's advance).
#pragma once

#include <cstdint>

inline constexpr char kWidMagic[4] = {'G', 'V', 'F', '1'};

#pragma pack(push, 1)
struct WidHeader {
  char magic[4];
  std::uint16_t version;  // 1
  std::uint16_t cellHeight;
  std::uint16_t ascent;
  std::uint16_t atlasWidth;
  std::uint16_t atlasHeight;
  std::uint16_t reserved;
};

struct WidGlyph {
  std::uint16_t x, y, w, h;  // box in the atlas
  std::int16_t bearingX;
  std::int16_t bearingY;
  std::uint16_t advance;
  std::uint16_t present;
};
#pragma pack(pop)

static_assert(sizeof(WidHeader) == 16);
static_assert(sizeof(WidGlyph) == 16);
