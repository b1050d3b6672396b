/*
 * Runs the landscape, vegetation, obstacle, effect and bonus writers into one asset writer.
 */
#include "tools/scenery/scenery.h"

#include "tools/generators.h"

void GenerateScenery(AssetWriter& out) {
  scenery::WriteLandscape(out);
  scenery::WriteVegetation(out);
  scenery::WriteObstacles(out);
  scenery::WriteEffects(out);
  scenery::WriteBonuses(out);
}
