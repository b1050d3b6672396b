// The generated game folder against the one list of assets: every file is
// there, every picture has the size its sprite scale gives, the fonts parse
// and every character the game prints has a glyph.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "tools/common/asset_list.h"
#include "tools/interface/wid_font.h"

namespace {

namespace fs = std::filesystem;

std::string GamePath(const std::string& gameName) { return std::string(GRIMVALE_GAME_DIR) + "/" + AssetPath(gameName); }

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(AssetList, EveryNameIsGeneratedAndNotEmpty) {
  std::vector<std::string> missing, empty;
  for (const AssetSpec& asset : AllAssets()) {
    const std::string path = GamePath(asset.name);
    if (!fs::exists(path)) {
      missing.push_back(asset.name);
    } else if (fs::file_size(path) == 0) {
      empty.push_back(asset.name);
    }
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << (missing.empty() ? "" : missing[0]);
  EXPECT_TRUE(empty.empty()) << empty.size() << " empty, first: " << (empty.empty() ? "" : empty[0]);
}

TEST(AssetList, NamesAreUniqueAndPicturesArePngs) {
  std::set<std::string> seen;
  for (const AssetSpec& asset : AllAssets()) {
    EXPECT_TRUE(seen.insert(asset.name).second) << "listed twice: " << asset.name;
    if (asset.type == AssetType::Picture) {
      EXPECT_TRUE(EndsWith(asset.name, ".png")) << asset.name;
      EXPECT_GT(asset.scaleX, 0) << asset.name;
      EXPECT_GT(asset.scaleY, 0) << asset.name;
    }
  }
}

// Width and height from a PNG's header, or (0, 0) when it is not a PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::vector<std::uint8_t>& b) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 24 || !std::equal(kSignature, kSignature + 8, b.begin())) return {0, 0};
  if (std::string(b.begin() + 12, b.begin() + 16) != "IHDR") return {0, 0};
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
  };
  return {be32(16), be32(20)};
}

TEST(AssetList, EveryPictureHasTheSizeOfItsScale) {
  for (const AssetSpec& asset : AllAssets()) {
    if (asset.type != AssetType::Picture) continue;
    const std::string path = GamePath(asset.name);
    if (!fs::exists(path)) continue;  // reported by EveryNameIsGeneratedAndNotEmpty
    const auto [w, h] = PngSize(ReadBytes(path));
    EXPECT_EQ(w, static_cast<std::uint32_t>(PictureWidth(asset))) << asset.name;
    EXPECT_EQ(h, static_cast<std::uint32_t>(PictureHeight(asset))) << asset.name;
  }
}

WidFont LoadFont(const std::string& gameName) {
  WidFont font;
  const std::vector<std::uint8_t> bytes = ReadBytes(GamePath(gameName));
  EXPECT_TRUE(ParseWidFont(bytes, font)) << gameName << " does not parse (" << bytes.size() << " bytes)";
  return font;
}

TEST(Fonts, BothParseAndCoverThePrintedCharacterSet) {
  for (const char* name : {"data\\_font\\Lezvie KK.wid", "data\\_fontl\\Arial.wid"}) {
    SCOPED_TRACE(name);
    const WidFont font = LoadFont(name);
    if (font.header.cellHeight == 0) continue;
    EXPECT_GE(font.header.cellHeight, 48);
    EXPECT_LE(font.header.cellHeight, 96);
    EXPECT_LT(font.header.ascent, font.header.cellHeight);
    for (unsigned char c : PrintedCharacterSet()) {
      const WidGlyph& g = font.glyphs[c];
      EXPECT_EQ(g.present, 1) << "byte " << int(c);
      EXPECT_GT(g.advance, 0) << "byte " << int(c);
      if (c == ' ') continue;
      // Accents (Й, Ё) and descenders (Щ, у) stay inside the cell, or they
      // would be cut off or run into the line above or below.
      EXPECT_GE(g.bearingY, -2) << "byte " << int(c) << " rises above the cell";
      EXPECT_LE(g.bearingY + g.h, font.header.cellHeight + 2) << "byte " << int(c) << " hangs below the cell";
      // A glyph that is present must also have ink in the atlas.
      std::uint32_t ink = 0;
      for (int y = 0; y < g.h; ++y) {
        for (int x = 0; x < g.w; ++x) ink += font.coverage[(g.y + y) * font.header.atlasWidth + g.x + x];
      }
      EXPECT_GT(ink, 0u) << "byte " << int(c) << " has an empty box";
    }
  }
}

// Every cp866("...") literal in a source text, as written (UTF-8).
std::vector<std::string> Cp866Literals(const std::string& text) {
  std::vector<std::string> out;
  const std::string open = "cp866(\"";
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    std::string literal;
    std::size_t i = at + open.size();
    for (; i < text.size() && text[i] != '"'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        ++i;
        const char e = text[i];
        literal += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        literal += text[i];
      }
    }
    out.push_back(literal);
  }
  return out;
}

TEST(Fonts, ScannerReadsLiteralsWithEscapesAndSeveralPerLine) {
  const auto found = Cp866Literals("a(cp866(\"ДА\"), cp866(\" НЕТ\")); x = cp866(\"\\\"Ё\\\"\");");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], "ДА");
  EXPECT_EQ(found[1], " НЕТ");
  EXPECT_EQ(found[2], "\"Ё\"");
}

TEST(Fonts, EveryCharacterTheGamePrintsHasAGlyph) {
  const WidFont font = LoadFont("data\\_font\\Lezvie KK.wid");
  ASSERT_GT(font.header.cellHeight, 0);
  std::vector<std::string> texts;
  for (const char* folder : {"app", "menus", "world", "hero", "enemies", "pickups", "online", "promo"}) {
    const fs::path dir = fs::path(GRIMVALE_SOURCE_DIR) / folder;
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream f(entry.path());
      const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
      for (const std::string& t : Cp866Literals(text)) texts.push_back(t);
    }
  }
  // The scan must really find the game's texts, or this test proves nothing.
  ASSERT_GE(texts.size(), 10u);
  // Names of the keys, digits and the texts the game builds from ASCII.
  for (const char* t : {"ESCAPE", "BACKSPACE", "TAB", "F1", "F10", "F11", "F12", "0123456789", "-=+/.:?_",
                        "+SHIFT+ALT+CTRL", "...", "OK", "I"}) {
    texts.push_back(t);
  }
  for (const std::string& utf8 : texts) {
    const std::string bytes = Utf8ToCp866(utf8);
    std::size_t question = 0;
    for (char ch : utf8) question += ch == '?';
    std::size_t converted = 0;
    for (char ch : bytes) converted += ch == '?';
    // A character outside the code page shows as '?' on screen.
    EXPECT_EQ(converted, question) << "\"" << utf8 << "\" has a character the code page cannot show";
    for (char ch : bytes) {
      EXPECT_EQ(font.glyphs[static_cast<unsigned char>(ch)].present, 1)
          << "no glyph for byte " << int(static_cast<unsigned char>(ch)) << " of \"" << utf8 << "\"";
    }
  }
}

TEST(Fonts, CountdownDigitsHaveGlyphsInThePlainFace) {
  const WidFont font = LoadFont("data\\_fontl\\Arial.wid");
  ASSERT_GT(font.header.cellHeight, 0);
  for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(font.glyphs[static_cast<unsigned char>(c)].present, 1) << c;
}

}  // namespace
