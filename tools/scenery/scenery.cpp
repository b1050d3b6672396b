#include "tools/generators.h"

void GenerateScenery(AssetWriter& /*out*/) {}
