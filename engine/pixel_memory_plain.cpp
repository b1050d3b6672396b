// Where SDL's big blocks come from on systems without the huge-page pool of
// pixel_memory.cpp (Windows): SDL's own allocator, unchanged.
#include "engine/internal.h"

namespace gv {

void InstallPixelMemory() {}

std::size_t PixelMemoryKeptBytes() { return 0; }

}  // namespace gv
