#include "tools/generators.h"

void GenerateInterface(AssetWriter& /*out*/) {}

void WriteContactSheet(const AssetWriter& /*out*/, const std::string& /*pngPath*/) {}
