// Shared helpers for the engine tests: a throw-away game folder, and writers
// for the small files the engine reads (PNG pictures, DDS particles, .wid
// fonts, XM songs), made here so the tests need nothing from the generator.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/host.h"
#include "engine/observe.h"
#include "engine/wid_format.h"
#include "platform/platform.h"

namespace enginetest {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v, low byte first, as the DDS and XM fields need; the cast drops any
// higher bits.
inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Two little-endian halves, low half first, so 0x11223344 becomes 44 33 22 11.
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}
// High byte first, the order PNG lengths, sizes and checksums use.
inline void PutBE32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}
// A fixed-width field: text longer than width is cut off, shorter text is padded with zero bytes.
inline void PutText(Bytes& b, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) b.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// Parent folders are made first, so a test can write "data/..." into a fresh game folder.
inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;  // the same bytes on every system
}

// A PNG whose pixel (x, y) is colour(x, y) as 0xRRGGBBAA, zlib "stored" blocks.
template <typename Colour>
inline Bytes PatternPng(int width, int height, Colour colour) {
  // Bitwise CRC-32 with the reflected polynomial; 0u - (c & 1u) is all ones only when the low bit
  // is set, so the polynomial is XORed in just then.
  auto crc = [](const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  // The length counts only the data, while the CRC covers the four type letters plus the data.
  auto chunk = [&](Bytes& out, const char* type, const Bytes& data) {
    PutBE32(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBE32(out, crc(typed.data(), typed.size()));
  };
  // Each row starts with filter byte 0 (none), then R, G, B, A taken from the top byte down; an 8
  // x 8 picture gives 8 rows of 33 bytes, 264 in all.
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgba = colour(x, y);
      for (int shift = 24; shift >= 0; shift -= 8) raw.push_back(static_cast<std::uint8_t>(rgba >> shift));
    }
  }
  // Zlib header for deflate with a valid check value (0x7801 is a multiple of 31).
  Bytes z{0x78, 0x01};
  std::size_t pos = 0;
  // Uncompressed deflate blocks of at most 65535 bytes, each with a final flag set only on the
  // last, then LEN and its complement little-endian; 264 bytes fit in one final block.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    Put16(z, static_cast<std::uint32_t>(n));
    Put16(z, static_cast<std::uint32_t>(~n & 0xffff));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 over the uncompressed bytes, written big-endian after the blocks.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  PutBE32(z, (b << 16) | a);
  Bytes png{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  Bytes ihdr;
  PutBE32(ihdr, static_cast<std::uint32_t>(width));
  PutBE32(ihdr, static_cast<std::uint32_t>(height));
  // Bit depth 8, colour type 6 (RGBA), default compression and filter, no interlace.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", {});
  return png;
}

// A PNG of one solid RGBA colour (0xRRGGBBAA).
inline Bytes SolidPng(int width, int height, std::uint32_t rgba) {
  return PatternPng(width, height, [rgba](int, int) { return rgba; });
}

// An uncompressed 32-bit DDS (BGRA bytes) of these pixels, 0xAARRGGBB by rows.
inline Bytes PixelsDds(int width, int height, const std::vector<std::uint32_t>& argb) {
  // Magic, then a 124-byte header: flags for caps, height, width and pixel format, a pitch of four
  // bytes a pixel, one mip level and 11 reserved words.
  Bytes d{'D', 'D', 'S', ' '};
  Put32(d, 124);
  Put32(d, 0x1 | 0x2 | 0x4 | 0x1000);
  Put32(d, static_cast<std::uint32_t>(height));
  Put32(d, static_cast<std::uint32_t>(width));
  Put32(d, static_cast<std::uint32_t>(width * 4));
  Put32(d, 0);
  Put32(d, 1);
  for (int i = 0; i < 11; ++i) Put32(d, 0);
  // Pixel format: 32 bytes long, RGB with alpha, no FourCC, 32 bits with red, green, blue and
  // alpha masks.
  Put32(d, 32);
  Put32(d, 0x40 | 0x1);
  Put32(d, 0);
  Put32(d, 32);
  Put32(d, 0x00ff0000);
  Put32(d, 0x0000ff00);
  Put32(d, 0x000000ff);
  Put32(d, 0xff000000);
  // Texture caps bit, then caps2 to caps4 and the last reserved word, bringing the header to its
  // 124 bytes.
  Put32(d, 0x1000);
  for (int i = 0; i < 4; ++i) Put32(d, 0);
  // Each 0xAARRGGBB value goes out little-endian, so the bytes on disk are B, G, R, A; argb needs
  // width * height entries, row by row.
  for (std::uint32_t pixel : argb) Put32(d, pixel);
  return d;
}

// The same of one colour.
inline Bytes SolidDds(int width, int height, std::uint32_t argb) {
  return PixelsDds(width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), argb));
}

struct GlyphSpec {
  unsigned char code;
  int w, h, bearingX, bearingY, advance;
};

// A font whose glyphs are solid boxes, laid out left to right in the atlas.
inline Bytes BoxFont(int cellHeight, const std::vector<GlyphSpec>& glyphs, int spaceAdvance) {
  WidHeader header{};
  std::copy(kWidMagic, kWidMagic + 4, header.magic);
  header.version = 1;
  header.cellHeight = static_cast<std::uint16_t>(cellHeight);
  // Integer four fifths: a cell height of 10 gives an ascent of 8.
  header.ascent = static_cast<std::uint16_t>(cellHeight * 4 / 5);
  int atlasW = 1;
  for (const GlyphSpec& g : glyphs) atlasW += g.w + 1;
  header.atlasWidth = static_cast<std::uint16_t>(atlasW);
  header.atlasHeight = static_cast<std::uint16_t>(cellHeight);
  std::vector<WidGlyph> records(256);
  // The space gets an advance and a present flag but no atlas pixels.
  records[' '].advance = static_cast<std::uint16_t>(spaceAdvance);
  records[' '].present = 1;
  Bytes atlas(static_cast<std::size_t>(atlasW) * cellHeight, 0);
  int x = 1;
  for (const GlyphSpec& g : glyphs) {
    WidGlyph& r = records[g.code];
    r = WidGlyph{static_cast<std::uint16_t>(x), 0, static_cast<std::uint16_t>(g.w), static_cast<std::uint16_t>(g.h),
                 static_cast<std::int16_t>(g.bearingX), static_cast<std::int16_t>(g.bearingY),
                 static_cast<std::uint16_t>(g.advance), 1};
    for (int yy = 0; yy < g.h; ++yy) {
      for (int xx = 0; xx < g.w; ++xx) atlas[static_cast<std::size_t>(yy) * atlasW + x + xx] = 255;
    }
    x += g.w + 1;
  }
  // The file is the header, all 256 glyph records indexed by character code, then the atlas rows
  // of atlasW bytes, copied as the structs lie in memory.
  const std::size_t fixed = sizeof(WidHeader) + 256 * sizeof(WidGlyph);
  Bytes out(fixed + atlas.size());
  std::memcpy(out.data(), &header, sizeof header);
  std::memcpy(out.data() + sizeof header, records.data(), 256 * sizeof(WidGlyph));
  std::memcpy(out.data() + fixed, atlas.data(), atlas.size());
  return out;
}

// A tiny XM: `orders` orders over patterns 0, 1, 0, 1 ..., each pattern `rows`
// rows long at speed 1, with one instrument holding a short sample that the
// first row of pattern 0 plays.
inline Bytes TinyXm(int orders, int rows, int bpm) {
  // Header fields: the 276 counts from the size field itself (20 bytes of fields plus the 256-byte
  // order table); one tick per row and the given bpm set the tempo.
  constexpr int kChannels = 2;
  Bytes x;
  PutText(x, "Extended Module: ", 17);
  PutText(x, "test", 20);
  x.push_back(0x1a);
  PutText(x, "grimvale tests", 20);
  Put16(x, 0x0104);
  Put32(x, 276);
  Put16(x, static_cast<std::uint32_t>(orders));
  Put16(x, 0);  // restart position
  Put16(x, kChannels);
  Put16(x, 2);  // patterns
  Put16(x, 1);  // instruments
  Put16(x, 1);  // linear frequencies
  Put16(x, 1);  // ticks per row
  Put16(x, static_cast<std::uint32_t>(bpm));
  // Orders alternate between pattern 0 and 1; unused table entries are zero.
  for (int i = 0; i < 256; ++i) x.push_back(i < orders ? static_cast<std::uint8_t>(i % 2) : 0);
  for (int p = 0; p < 2; ++p) {
    // Each pattern is stored unpacked, five bytes a cell, so the packed size is rows * channels *
    // 5; only row 0, channel 0 of pattern 0 holds a note (49, instrument 1).
    Put32(x, 9);
    x.push_back(0);
    Put16(x, static_cast<std::uint32_t>(rows));
    Put16(x, static_cast<std::uint32_t>(rows * kChannels * 5));
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < kChannels; ++c) {
        const bool note = p == 0 && r == 0 && c == 0;
        x.insert(x.end(), {static_cast<std::uint8_t>(note ? 49 : 0), static_cast<std::uint8_t>(note ? 1 : 0), 0, 0, 0});
      }
    }
  }
  // The instrument header is 263 bytes: the zeroed keymap, envelopes, point counts, loop points,
  // types and vibrato (206 bytes), fadeout and 22 reserved bytes make it up.
  Put32(x, 263);
  PutText(x, "beep", 22);
  x.push_back(0);
  Put16(x, 1);
  Put32(x, 40);
  x.insert(x.end(), 96 + 48 + 48 + 2 + 6 + 2 + 4, 0);
  Put16(x, 0);  // fadeout
  x.insert(x.end(), 22, 0);
  constexpr int kSampleLength = 32;
  // A 40-byte sample header: length 32, no loop, full volume, centre panning.
  Put32(x, kSampleLength);
  Put32(x, 0);
  Put32(x, 0);
  x.push_back(64);   // volume
  x.push_back(0);    // finetune
  x.push_back(0);    // no loop, 8-bit
  x.push_back(128);  // panning
  x.push_back(0);    // relative note
  x.push_back(0);
  PutText(x, "beep", 22);
  // 32 signed bytes, in groups of four of +40 and four of -40.
  for (int i = 0; i < kSampleLength; ++i) x.push_back(static_cast<std::uint8_t>(i % 8 < 4 ? 40 : -40));
  return x;
}

// A new, empty folder of its own in the system's temporary folder; empty when
// none could be made.
inline std::filesystem::path FreshFolder(const std::string& prefix) {
  // A "-" joins the prefix to the name; an empty result from the platform call becomes an empty
  // path.
  const std::string made = PlatformMakeTempFolder(prefix + "-");
  return made.empty() ? std::filesystem::path() : PathFromUtf8(made);
}

// A headless engine over a fresh game folder.
class EngineTest : public ::testing::Test {
 protected:
  // A failed folder stops the test here; the default mesh, a quad from -0.8 to 0.8 per scale unit,
  // is then written for SolidSprite and the tests.
  void SetUp() override {
    dir_ = FreshFolder("grimvale-engine");
    ASSERT_FALSE(dir_.empty());
    HostOptions options;
    options.headless = true;
    options.gameDir = dir_.string();
    HostInit(options);
    WriteText(Path("data/sprite.x"), "GVMESH 1\nquad -0.8 -0.8 0.8 0.8\n");
  }
  // The engine shuts down before its folder goes; the error_code form keeps a failed removal from
  // throwing.
  void TearDown() override {
    HostShutdown();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path Path(const std::string& relative) const { return dir_ / relative; }

  // EXPECT rather than ASSERT, so a failed render still returns; At's bounds-checked at() then
  // throws on the empty vector.
  std::vector<std::uint32_t> Render() {
    std::vector<std::uint32_t> pixels;
    EXPECT_TRUE(EngineRenderPixels(pixels));
    return pixels;
  }
  static std::uint32_t At(const std::vector<std::uint32_t>& pixels, int x, int y) {
    // Rows are 800 pixels wide, so (500, 350) is index 280500; the top byte is dropped to compare
    // against the 24-bit colour constants.
    return pixels.at(static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) & 0xffffffu;
  }

  // A visible sprite of a solid picture at (x, y), default mesh.
  iHandle SolidSprite(const std::string& picture, std::uint32_t rgba, iVector2 location, iVector2 scale) {
    // The PNG is written only when missing, so a later sprite naming the same picture keeps the
    // first colour.
    if (!std::filesystem::exists(Path(picture))) WriteFile(Path(picture), SolidPng(8, 8, rgba));
    iHandle sprite = iSpriteCreate("data\\sprite.x", 0);
    iSpriteTextureSwap(sprite, iTextureCreate(picture.c_str()));
    iSpriteScaleSet(sprite, scale);
    iSpriteLocationSet(sprite, location);
    iSpriteShow(sprite);
    return sprite;
  }

  // Empty only if SetUp could not make a folder, in which case the test has already stopped.
  std::filesystem::path dir_;
};

// 24-bit values, to compare with what At returns.
inline constexpr std::uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kBlack = 0;

}  // namespace enginetest
