#include "tools/generators.h"

void GenerateMusic(AssetWriter& /*out*/) {}
