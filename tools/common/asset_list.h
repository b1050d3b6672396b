// The one list of every file the game loads, used by the generator (to check it
// made everything) and by the tests. Names are the game's own, with "\" as the
// folder separator; the generator writes them with "/" under the game folder.
#pragma once

#include <string>
#include <vector>

enum class AssetType { Picture, Particle, Mesh, Font, Sound, Music, Text };

struct AssetSpec {
  std::string name;  // e.g. "data\\hsr1.png"
  AssetType type;
  // Pictures: the sprite scale the game shows it at. The picture is painted at
  // 80 pixels per scale unit (twice the 40 of an 800 x 600 screen), so its
  // canvas is (scaleX * 80, scaleY * 80) pixels.
  float scaleX = 0;
  float scaleY = 0;
  // The far and middle landscape planes and the full-screen pictures are saved
  // at the size they are drawn (40 pixels per unit, the canvas halved): twice
  // the pixels only cost memory and decoding time.
  bool atDrawnSize = false;
};

// The folder of the English pictures, beside "data".
inline constexpr const char* kEnglishFolder = "en";

// Every asset, in a stable order.
const std::vector<AssetSpec>& AllAssets();
// The on-disk relative path of a game file name ("data\\a.png" -> "data/a.png").
std::string AssetPath(const std::string& gameName);
// Pixel size of a picture's canvas (80 pixels per scale unit, rounded).
int PaintWidth(const AssetSpec& asset);
int PaintHeight(const AssetSpec& asset);
// Pixel size of the picture file: the canvas, or half of it at drawn size.
int PictureWidth(const AssetSpec& asset);
int PictureHeight(const AssetSpec& asset);
// The asset of a name, or nullptr.
const AssetSpec* FindAsset(const std::string& gameName);
