// Where SDL's big blocks of memory (decoded pictures, textures of the software
// renderer, its scaling scratch) come from.
//
// A block of megabytes from malloc is fresh memory from the kernel, and each of
// its 4 KiB pages costs a fault when first written. In a virtual machine a
// fault can cost over ten microseconds, so writing a freshly allocated 4 MB
// picture took longer than decoding it: most of a level's build time and of
// the start. Big blocks are therefore mapped on 2 MiB boundaries and marked
// for huge pages (one fault per 2 MiB), and a few freed ones are kept for the
// next picture of the same size instead of being handed back at once.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/internal.h"
#include "platform/platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define GRIMVALE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRIMVALE_LSAN 1
#endif
#endif
#ifdef GRIMVALE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace gv {
namespace {

constexpr std::size_t kBigBlock = 512 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// Freed blocks kept for reuse; beyond this they go back to the system.
constexpr std::size_t kKeptLimit = 16 * 1024 * 1024;

struct Pool {
  std::mutex mutex;
  std::unordered_map<void*, std::size_t> blocks;  // block -> mapped bytes
  std::multimap<std::size_t, void*> kept;          // mapped bytes -> freed block
  std::size_t keptBytes = 0;
};

// Never destroyed: SDL may free its blocks after static destructors ran.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

std::size_t RoundUp(std::size_t size) { return (size + kHugePage - 1) / kHugePage * kHugePage; }

void* MapAligned(std::size_t mapped) {
  void* block = PlatformMapBlock(mapped);
  if (!block) return nullptr;
#ifdef GRIMVALE_LSAN
  __lsan_register_root_region(block, mapped);
#endif
  return block;
}

void Unmap(void* block, std::size_t mapped) {
#ifdef GRIMVALE_LSAN
  __lsan_unregister_root_region(block, mapped);
#endif
  PlatformUnmapBlock(block, mapped);
}

void* TakeBig(std::size_t size, bool zeroed) {
  const std::size_t mapped = RoundUp(size);
  Pool& pool = ThePool();
  void* block = nullptr;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto it = pool.kept.find(mapped);
    if (it != pool.kept.end()) {
      block = it->second;
      pool.kept.erase(it);
      pool.keptBytes -= mapped;
    }
  }
  if (block) {
    if (zeroed) std::memset(block, 0, size);
  } else {
    block = MapAligned(mapped);  // the kernel's pages come zeroed
    if (!block) return nullptr;
  }
  std::lock_guard<std::mutex> lock(pool.mutex);
  pool.blocks.emplace(block, mapped);
  return block;
}

// The mapped size of one of our blocks, or 0 for memory from malloc.
std::size_t BigSize(void* p) {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  auto it = pool.blocks.find(p);
  return it == pool.blocks.end() ? 0 : it->second;
}

// Takes back one of our blocks; false for memory from malloc.
bool ReleaseBig(void* block) {
  Pool& pool = ThePool();
  std::size_t mapped = 0;
  std::multimap<std::size_t, void*> evicted;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto it = pool.blocks.find(block);
    if (it == pool.blocks.end()) return false;
    mapped = it->second;
    pool.blocks.erase(it);
    pool.kept.emplace(mapped, block);
    pool.keptBytes += mapped;
    // The biggest kept blocks go first: they are the least likely to fit again.
    while (pool.keptBytes > kKeptLimit) {
      auto biggest = std::prev(pool.kept.end());
      pool.keptBytes -= biggest->first;
      evicted.insert(*biggest);
      pool.kept.erase(biggest);
    }
  }
  for (const auto& [size, gone] : evicted) Unmap(gone, size);
  return true;
}

void* Malloc(std::size_t size) { return size >= kBigBlock ? TakeBig(size, false) : std::malloc(size); }

void* Calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  const std::size_t total = count * size;
  return total >= kBigBlock ? TakeBig(total, true) : std::calloc(count, size);
}

void Free(void* p) {
  if (p && !ReleaseBig(p)) std::free(p);
}

void* Realloc(void* p, std::size_t size) {
  if (!p) return Malloc(size);
  const std::size_t big = BigSize(p);
  if (!big && size < kBigBlock) return std::realloc(p, size);
  if (big && size <= big && size >= kBigBlock) return p;
  // Moving between malloc and our blocks: copy what fits.
  const std::size_t old = big ? big : PlatformMallocUsableSize(p);
  void* moved = Malloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, p, old < size ? old : size);
  Free(p);
  return moved;
}

}  // namespace

void InstallPixelMemory() {
  static const bool installed = SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free) == 0;
  (void)installed;
}

std::size_t PixelMemoryKeptBytes() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.keptBytes;
}

}  // namespace gv
