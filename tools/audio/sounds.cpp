#include "tools/generators.h"

void GenerateSounds(AssetWriter& /*out*/) {}
