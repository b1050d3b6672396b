/*
 * Makes and uses ".wid" bitmap fonts. BuildWidFont renders every byte of PrintedCharacterSet
 * through FreeType, after mapping it from code page 866, then applies outline substitutions and
 * the synthetic underscore. It shelf-packs the glyphs into a 1024-wide coverage atlas and writes a
 * header, 256 glyph records and the atlas. ParseWidFont reads that same layout back and checks it.
 * PrintedAdvance, PrintedRight and PrintWid share the scale 2 * size / cellHeight and the rule
 * that a byte without a glyph advances like a space.
 */
#include "tools/interface/wid_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "core/cp866.h"

namespace {

// The width is fixed; the atlas height grows with the number of shelves.
constexpr int kAtlasWidth = 1024;
// Blank pixels around every glyph so the engine's filtering never pulls in a
// neighbour's ink.
constexpr int kPad = 2;

// These wrappers release FreeType handles when a later step throws. The face is declared after the
// library, so it is destroyed first.
struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("cannot start FreeType");
  }
  ~FtLibrary() { FT_Done_FreeType(lib); }
};

struct FtFace {
  FT_Face face = nullptr;
  FtFace(FT_Library lib, const std::string& path) {
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) throw std::runtime_error("cannot read font " + path);
  }
  ~FtFace() { FT_Done_Face(face); }
};

template <typename T>
void Append(std::vector<std::uint8_t>& out, const T& value) {
  // The record's raw object bytes are written, so the file follows the struct's in-memory layout,
  // byte order included.
  const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

const WidGlyph& GlyphOrSpace(const WidFont& font, unsigned char c) {
  const WidGlyph& g = font.glyphs[c];
  // Space is in the printed set, so any font built here has a glyph to fall back on.
  return g.present ? g : font.glyphs[' '];
}

}  // namespace

std::vector<unsigned char> PrintedCharacterSet() {
  std::vector<unsigned char> set;
  // The bytes are in ascending order, 95 + 48 + 16 + 3 = 162 of them; packing follows this order.
  for (int c = 0x20; c <= 0x7E; ++c) set.push_back(static_cast<unsigned char>(c));
  for (int c = 0x80; c <= 0xAF; ++c) set.push_back(static_cast<unsigned char>(c));
  for (int c = 0xE0; c <= 0xEF; ++c) set.push_back(static_cast<unsigned char>(c));
  for (int c : {0xF0, 0xF1, 0xFC}) set.push_back(static_cast<unsigned char>(c));
  return set;
}

std::vector<std::uint8_t> BuildWidFont(const std::string& ttfPath, const WidBuildOptions& options) {
  FtLibrary library;
  FtFace ft(library.lib, ttfPath);
  FT_Face face = ft.face;
  // The size is in 26.6 fixed point (emPixels 50 becomes 3200); at 72 dpi, points equal pixels.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(options.emPixels * 64)), 72, 72) != 0) {
    throw std::runtime_error("cannot size font " + ttfPath);
  }
  // A 16.16 matrix scales only x: a horizontalScale of 0.8 gives 52429. The transform also scales
  // the loaded advances.
  FT_Matrix squeeze{static_cast<FT_Fixed>(std::lround(options.horizontalScale * 65536.0)), 0, 0, 0x10000};
  FT_Set_Transform(face, &squeeze, nullptr);

  struct Rendered {
    unsigned char code;
    int w, h, left, top, advance;
    std::vector<std::uint8_t> pixels;
  };
  std::vector<Rendered> rendered;
  for (unsigned char code : PrintedCharacterSet()) {
    const char32_t cp = Cp866ToCodePoint(code);
    const FT_UInt index = FT_Get_Char_Index(face, cp);
    // Index 0 is FreeType's missing-glyph index; any missing character stops the build.
    if (index == 0) throw std::runtime_error(ttfPath + " has no glyph for a printed character");
    // Rendering with the light target yields an 8-bit grey coverage bitmap.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
      throw std::runtime_error("cannot render a glyph of " + ttfPath);
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Rendered r{code, static_cast<int>(bm.width), static_cast<int>(bm.rows), slot->bitmap_left, slot->bitmap_top,
               static_cast<int>(std::lround(slot->advance.x / 64.0)), {}};
    r.pixels.resize(static_cast<std::size_t>(r.w) * r.h);
    // Bitmap rows lie `pitch` bytes apart, so they are copied row by row into a tight w-wide
    // buffer.
    for (int y = 0; y < r.h; ++y) {
      std::memcpy(&r.pixels[static_cast<std::size_t>(y) * r.w], bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch,
                  static_cast<std::size_t>(r.w));
    }
    // The bitmap and bearings are replaced, but the own advance is kept. An own advance of 30 with
    // an outline advance of 24 shifts the ink right by 3. If a byte is listed more than once, the
    // last entry wins.
    for (const auto& [byte, outline] : options.drawnAs) {
      if (byte != code) continue;
      const FT_UInt other = FT_Get_Char_Index(face, outline);
      if (other == 0 || FT_Load_Glyph(face, other, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
        throw std::runtime_error(ttfPath + " cannot draw a printed character with the outline asked for");
      }
      const FT_Bitmap& ob = face->glyph->bitmap;
      const int otherAdvance = static_cast<int>(std::lround(face->glyph->advance.x / 64.0));
      r.w = static_cast<int>(ob.width);
      r.h = static_cast<int>(ob.rows);
      r.left = face->glyph->bitmap_left + (r.advance - otherAdvance) / 2;  // centred in the own advance
      r.top = face->glyph->bitmap_top;
      r.pixels.resize(static_cast<std::size_t>(r.w) * r.h);
      for (int y = 0; y < r.h; ++y) {
        std::memcpy(&r.pixels[static_cast<std::size_t>(y) * r.w], ob.buffer + static_cast<std::ptrdiff_t>(y) * ob.pitch,
                    static_cast<std::size_t>(r.w));
      }
    }
    if (code == '_') {
      // The menus underline a field with a row of twenty underscores that
      // must reach the end of the field's text: each stroke advances 0.6 of
      // the cell and is drawn an eighth of the cell longer, over the spacing
      // the menus print with, so consecutive underscores join into one line.
      const int bar = options.cellHeight * 6 / 10;
      const int thickness = std::max(r.h, 3);
      r.w = bar + options.cellHeight / 8;
      r.h = thickness;
      r.left = 0;
      r.advance = bar;
      // Full coverage: a solid bar at least 3 rows thick.
      r.pixels.assign(static_cast<std::size_t>(r.w) * r.h, 255);
    }
    rendered.push_back(std::move(r));
  }

  // Shelf packing in code order keeps the layout (and so the bytes) stable.
  WidFont font;
  int penX = kPad, penY = kPad, shelf = 0;
  for (const Rendered& r : rendered) {
    // When the next glyph plus its padding would pass the atlas width, a new shelf starts below
    // the tallest glyph of the current one.
    if (penX + r.w + kPad > kAtlasWidth) {
      penX = kPad;
      penY += shelf + kPad;
      shelf = 0;
    }
    WidGlyph& g = font.glyphs[r.code];
    g.x = static_cast<std::uint16_t>(penX);
    g.y = static_cast<std::uint16_t>(penY);
    g.w = static_cast<std::uint16_t>(r.w);
    g.h = static_cast<std::uint16_t>(r.h);
    g.bearingX = static_cast<std::int16_t>(r.left);
    // bearingY is measured down from the cell top: ascent 50 with top 40 gives 10.
    g.bearingY = static_cast<std::int16_t>(options.ascent - r.top);
    g.advance = static_cast<std::uint16_t>(r.advance);
    g.present = 1;
    penX += r.w + kPad;
    shelf = std::max(shelf, r.h);
  }
  const int atlasHeight = penY + shelf + kPad;
  // The atlas is zero-filled, so the padding between glyphs stays blank.
  font.coverage.assign(static_cast<std::size_t>(kAtlasWidth) * atlasHeight, 0);
  for (const Rendered& r : rendered) {
    const WidGlyph& g = font.glyphs[r.code];
    for (int y = 0; y < r.h; ++y) {
      std::memcpy(&font.coverage[static_cast<std::size_t>(g.y + y) * kAtlasWidth + g.x],
                  &r.pixels[static_cast<std::size_t>(y) * r.w], static_cast<std::size_t>(r.w));
    }
  }

  // Value-initialised, so any fields not set below are zero.
  WidHeader h{};
  std::memcpy(h.magic, kWidMagic, 4);
  h.version = 1;
  h.cellHeight = static_cast<std::uint16_t>(options.cellHeight);
  h.ascent = static_cast<std::uint16_t>(options.ascent);
  h.atlasWidth = kAtlasWidth;
  h.atlasHeight = static_cast<std::uint16_t>(atlasHeight);
  std::vector<std::uint8_t> out;
  Append(out, h);
  // All 256 records are written in byte order; bytes outside the set stay zero with present = 0.
  for (const WidGlyph& g : font.glyphs) Append(out, g);
  out.insert(out.end(), font.coverage.begin(), font.coverage.end());
  return out;
}

bool ParseWidFont(const std::vector<std::uint8_t>& bytes, WidFont& font) {
  // The fixed part is the header plus 256 glyph records; the size is checked before anything is
  // copied.
  const std::size_t fixed = sizeof(WidHeader) + 256 * sizeof(WidGlyph);
  if (bytes.size() < fixed) return false;
  std::memcpy(&font.header, bytes.data(), sizeof(WidHeader));
  if (std::memcmp(font.header.magic, kWidMagic, 4) != 0 || font.header.version != 1) return false;
  // A zero cellHeight is rejected because the measuring functions divide by it.
  if (font.header.cellHeight == 0) return false;
  std::memcpy(font.glyphs.data(), bytes.data() + sizeof(WidHeader), 256 * sizeof(WidGlyph));
  const std::size_t area = static_cast<std::size_t>(font.header.atlasWidth) * font.header.atlasHeight;
  // The file must end exactly at the atlas; trailing bytes are rejected.
  if (bytes.size() != fixed + area) return false;
  font.coverage.assign(bytes.begin() + static_cast<std::ptrdiff_t>(fixed), bytes.end());
  for (const WidGlyph& g : font.glyphs) {
    if (!g.present) continue;
    // The uint16 fields are added as int, so a box past the atlas cannot wrap around. This keeps
    // PrintWid's reads inside `coverage`.
    if (g.x + g.w > font.header.atlasWidth || g.y + g.h > font.header.atlasHeight) return false;
  }
  return true;
}

double PrintedAdvance(const WidFont& font, std::string_view cp866, double sizeX, double spacing) {
  // k turns font pixels into world units: with cellHeight 64 and sizeX 0.5, k = 1/64, so an
  // advance of 32 spans 0.5.
  const double k = 2.0 * sizeX / font.header.cellHeight;
  double pen = 0;
  // Spacing is added after every character, the last one included.
  for (char ch : cp866) pen += GlyphOrSpace(font, static_cast<unsigned char>(ch)).advance * k + spacing;
  return pen;
}

double PrintedRight(const WidFont& font, std::string_view cp866, double sizeX, double spacing) {
  const double k = 2.0 * sizeX / font.header.cellHeight;
  double pen = 0, right = 0;
  bool ink = false;
  for (char ch : cp866) {
    const auto c = static_cast<unsigned char>(ch);
    const WidGlyph& g = GlyphOrSpace(font, c);
    // Only a real glyph with ink counts; a fallback space only moves the pen.
    if (font.glyphs[c].present && g.w > 0) {
      right = std::max(right, pen + (g.bearingX + g.w) * k);
      ink = true;
    }
    pen += g.advance * k + spacing;
  }
  // With no ink, the result is the pen position, trailing spacing included.
  return ink ? right : pen;
}

void PrintWid(cairo_t* cr, const WidFont& font, const ViewMapping& view, std::string_view cp866, double x, double y,
              double sizeX, double sizeY, double spacing, double r, double g, double b) {
  const double kx = 2.0 * sizeX / font.header.cellHeight;
  const double ky = 2.0 * sizeY / font.header.cellHeight;
  double pen = x;
  cairo_save(cr);
  cairo_set_source_rgb(cr, r, g, b);
  for (char ch : cp866) {
    const auto c = static_cast<unsigned char>(ch);
    const WidGlyph& gl = GlyphOrSpace(font, c);
    if (font.glyphs[c].present && gl.w > 0 && gl.h > 0) {
      // Cairo requires its own A8 stride, so the glyph's atlas rows are copied into a padded
      // buffer. The surface uses that buffer directly and is destroyed before the buffer is.
      const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, gl.w);
      std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * gl.h, 0);
      for (int row = 0; row < gl.h; ++row) {
        std::memcpy(&pixels[static_cast<std::size_t>(row) * stride],
                    &font.coverage[static_cast<std::size_t>(gl.y + row) * font.header.atlasWidth + gl.x], gl.w);
      }
      cairo_surface_t* mask = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_A8, gl.w, gl.h, stride);
      const double left = view.X(pen + gl.bearingX * kx);
      // A cell spans 2 * sizeY centred on y, so y + sizeY is the cell top; bearingY * ky is
      // measured down from it.
      const double top = view.Y(y + sizeY - gl.bearingY * ky);
      cairo_save(cr);
      cairo_translate(cr, left, top);
      // After the translate and scale, one atlas pixel covers kx * pixelsPerUnit by ky *
      // pixelsPerUnit picture pixels.
      cairo_scale(cr, kx * view.pixelsPerUnit, ky * view.pixelsPerUnit);
      cairo_mask_surface(cr, mask, 0, 0);
      cairo_restore(cr);
      cairo_surface_destroy(mask);
    }
    // The pen moves even for blank or absent glyphs, exactly as in PrintedAdvance.
    pen += gl.advance * kx + spacing;
  }
  cairo_restore(cr);
}
