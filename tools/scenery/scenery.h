// The scenery generator's parts and the layout facts the pictures are drawn to.
#pragma once

#include <string>

#include "tools/common/asset_writer.h"

namespace scenery {

// The ground strip and the grass are 3200 pixels wide for a 64-unit piece (50
// pixels per unit). The lava sprite sits 22 units right of the piece's centre
// and is 4.8 units wide, so both pictures leave this span transparent.
inline constexpr int kStripWidth = 3200;
inline constexpr int kGapLeft = 2580;   // first transparent column
inline constexpr int kGapRight = 2820;  // first opaque column after the gap

// The row of the middle plane's near-hill crest at column x (periodic over the
// picture's 3200 columns). The houses of the level stand on this crest.
double NearHillTop(double x);

// Far plane, middle plane, ground strip, grass and lava.
void WriteLandscape(AssetWriter& out);
// Trees, bush, house.
void WriteVegetation(AssetWriter& out);
// Stub, stones, fire logs and flames, rolling-stone frames.
void WriteObstacles(AssetWriter& out);
// Lightning pictures and the two particle pictures.
void WriteEffects(AssetWriter& out);
// The five bonus pictures.
void WriteBonuses(AssetWriter& out);
// Paints the bonus picture of that game file name ("data\\-50.png") into cr,
// in the picture's own pixels (NewPictureSurface gives its size): the help
// page shows each bonus exactly as the level does. False for another name.
bool PaintBonus(cairo_t* cr, const std::string& gameName);

}  // namespace scenery
