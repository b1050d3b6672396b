// The launcher icon the desktop shows for the installed game: crossed sword
// and axe over a dusky valley with a lava glow, on a dark stone tile.
#pragma once

#include <string>
#include <vector>

// The sizes installed into the hicolor theme.
const std::vector<int>& AppIconSizes();
// Writes <folder>/hicolor/<N>x<N>/apps/grimvale.png for every size; throws on
// a write failure.
void WriteAppIcons(const std::string& folder);
