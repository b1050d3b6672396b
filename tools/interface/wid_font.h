// Building, reading and measuring the game's bitmap fonts (".wid"), and
// printing with them onto a picture the way the engine prints on screen, so
// the panels can be checked against the texts the game really prints.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "engine/wid_format.h"

struct WidFont {
  WidHeader header{};
  std::array<WidGlyph, 256> glyphs{};
  std::vector<std::uint8_t> coverage;  // atlasWidth * atlasHeight
};

struct WidBuildOptions {
  int cellHeight = 64;
  // Pixel size of the em square; chosen so the tallest capitals (with their
  // accents) and the descenders both stay inside the cell.
  double emPixels = 50;
  // Baseline, pixels below the cell top; capitals sit centred on the cell's
  // middle so that a number printed at a panel's middle looks centred.
  int ascent = 50;
  // Horizontal squeeze applied to the outlines: the menus print long lines in
  // narrow columns, so the display face is drawn condensed.
  double horizontalScale = 1.0;
  // Characters drawn with another character's outline, keeping their own
  // advance (so every number keeps its width): the byte, then the code point
  // whose outline it takes.
  std::vector<std::pair<unsigned char, char32_t>> drawnAs;
};

// Every code page 866 byte the game prints: ASCII 0x20..0x7E, the Russian
// capitals and small letters, Ё, ё and №.
std::vector<unsigned char> PrintedCharacterSet();

// Renders the printed character set of a TrueType file into a .wid image.
// Throws std::runtime_error when the file cannot be read or a glyph is missing.
std::vector<std::uint8_t> BuildWidFont(const std::string& ttfPath, const WidBuildOptions& options);

// Parses a .wid image; returns false (and leaves `font` unspecified) on a bad
// magic, a short file or a glyph box outside the atlas.
bool ParseWidFont(const std::vector<std::uint8_t>& bytes, WidFont& font);

// World-unit extent of a printed text under the engine's print rule: the pen
// starts at 0, each glyph is advance / cellHeight * 2 * sizeX wide plus the
// spacing. Returns the right end of the last glyph's ink (or of the last pen
// step when the text has no ink).
double PrintedRight(const WidFont& font, std::string_view cp866, double sizeX, double spacing);
// The pen position after the whole text (what a centred print halves).
double PrintedAdvance(const WidFont& font, std::string_view cp866, double sizeX, double spacing);

// Where a world point falls on a picture of the 32 x 24 view scaled to the
// surface (x right, y up, origin at the view centre).
struct ViewMapping {
  double pixelsPerUnit = 25;  // 800 x 600
  double originX = 400, originY = 300;
  double X(double wx) const { return originX + wx * pixelsPerUnit; }
  double Y(double wy) const { return originY - wy * pixelsPerUnit; }
};

// Prints a code page 866 text with a .wid font onto a Cairo context as the
// engine does: left end at (x, y) in world units, vertically centred on y.
void PrintWid(cairo_t* cr, const WidFont& font, const ViewMapping& view, std::string_view cp866, double x, double y,
              double sizeX, double sizeY, double spacing, double r, double g, double b);
