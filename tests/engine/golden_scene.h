// A scene that exercises every way the engine draws a picture (turned,
// mirrored, tinted, translucent, cut by the screen edge, a full-view
// background) and a print, built from pictures made here. Its pixels were
// recorded once from the engine's first offscreen renderer: a change to how
// screenshots are made must keep them exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace enginetest {

inline constexpr std::uint64_t kGoldenSceneHash = 8921173343561419023ull;

// Writes the scene's files under `dir` and builds it in the running engine.
inline void BuildGoldenScene(const std::filesystem::path& dir) {
  WriteText(dir / "data/sprite.x", "GVMESH 1\nquad -0.8 -0.8 0.8 0.8\n");
  WriteFile(dir / "data/pattern.png", PatternPng(16, 16, [](int x, int y) {
              const std::uint32_t a = (x == 0 || y == 15) ? 0x80 : 0xff;
              return (static_cast<std::uint32_t>(x * 16) << 24) | (static_cast<std::uint32_t>(y * 16) << 16) |
                     (static_cast<std::uint32_t>((x ^ y) * 16) << 8) | a;
            }));
  WriteFile(dir / "data/_font/Test KK.wid", BoxFont(10, {{'A', 4, 10, 0, 0, 5}, {'B', 6, 10, 1, 0, 8}}, 3));
  const iHandle pattern = iTextureCreate("data\\pattern.png");
  struct Placed {
    iVector2 location, scale;
    float orientation;
    float r, g, b, a;
    int priority;
  };
  const Placed placed[] = {
      {{0, 0}, {20, 15}, 0, 0.3f, 0.3f, 0.3f, 1, 5},     // background
      {{-5, 3}, {3, 2}, 30, 1, 1, 1, 1, 2},              // turned
      {{4, -2}, {-4, 2.5f}, 0, 1, 0.5f, 0.5f, 0.6f, 1},  // mirrored, tinted, translucent
      {{15, 11}, {3, 3}, 0, 1, 1, 1, 1, 1},              // cut by the corner
      {{-9, -7}, {2, 2}, 200, 0.2f, 1, 0.4f, 0.85f, 0},  // turned past half a circle
  };
  for (const Placed& p : placed) {
    const iHandle sprite = iSpriteCreate("data\\sprite.x", 0);
    iSpriteTextureSwap(sprite, pattern);
    iSpriteLocationSet(sprite, p.location);
    iSpriteScaleSet(sprite, p.scale);
    iSpriteOrientationSet(sprite, p.orientation);
    iSpriteColorSet(sprite, p.r, p.g, p.b, p.a);
    iSpritePrioritySet(sprite, p.priority);
    iSpriteShow(sprite);
  }
  const iHandle font = iFontCreate("data\\_font\\Test KK.wid", 0);
  iPrintColorSet(1, 0.2f, 0.2f, 1);
  iPrint("ABBA AB", {-10, 8}, {1.5f, 1.5f}, 0.1f, font);
  iPrintColorSet(0.65f, 0.2f, 0.6f, 0.7f);
  iPrintCentered("BAB", {0, -9}, {2, 1}, 0, font, 0);
}

// FNV-1a over the 800 x 600 pixels.
inline std::uint64_t PixelHash(const std::vector<std::uint32_t>& pixels) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint32_t p : pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

}  // namespace enginetest
