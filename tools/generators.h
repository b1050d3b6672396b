// The generators, one per family of assets. Each writes its files through the
// writer; together they make every name of the asset list.
#pragma once

#include "tools/common/asset_writer.h"

// Hero body and weapons, walking enemies and their weapons, flying enemies,
// their heads and the missile.
void GenerateCharacters(AssetWriter& out);
// Planes, grass, lava, scenery, obstacles, fire, rolling stone, lightning,
// particles, bonuses.
void GenerateScenery(AssetWriter& out);
// Mesh, fonts, HUD, cursor, loading and game-over pictures, menu background,
// buttons, panels, help pages, the exit screen's set and the shortcut files.
void GenerateInterface(AssetWriter& out);
// The fourteen sound effects.
void GenerateSounds(AssetWriter& out);
// The two XM music tracks.
void GenerateMusic(AssetWriter& out);
// One PNG showing every picture with its name (written beside the game folder).
void WriteContactSheet(const AssetWriter& out, const std::string& pngPath);
