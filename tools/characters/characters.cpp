#include "tools/generators.h"

void GenerateCharacters(AssetWriter& /*out*/) {}
