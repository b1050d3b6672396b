/*
 * Writes generated assets under an output folder, turning each game name into a path there and
 * keeping a mutex-guarded set of the names written so far. Png, Bytes and Text each create the
 * parent folders, write the file and throw std::runtime_error on failure; they record the name
 * only after a successful write, so Written() never lists a file that failed. Png halves a
 * canvas-sized surface for assets kept at drawn size, and NewPictureSurface hands generators a
 * surface of exactly the canvas size from the asset list.
 */
#include "tools/common/asset_writer.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tools/common/asset_list.h"

AssetWriter::AssetWriter(std::string outDir) : outDir_(std::move(outDir)) {}

std::string AssetWriter::FullPath(const std::string& gameName) const { return outDir_ + "/" + AssetPath(gameName); }

void AssetWriter::Record(const std::string& gameName) {
  std::lock_guard<std::mutex> lock(mutex_);
  written_.insert(gameName);
}

std::set<std::string> AssetWriter::Written() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

namespace {
// Each 2 x 2 block of premultiplied pixels averaged into one: what drawing the
// canvas at half its size with linear filtering showed.
cairo_surface_t* HalfSize(cairo_surface_t* surface) {
  const int w = cairo_image_surface_get_width(surface) / 2, h = cairo_image_surface_get_height(surface) / 2;
  cairo_surface_t* half = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  const unsigned char* src = cairo_image_surface_get_data(surface);
  unsigned char* dst = cairo_image_surface_get_data(half);
  const int srcStride = cairo_image_surface_get_stride(surface), dstStride = cairo_image_surface_get_stride(half);
  for (int y = 0; y < h; ++y) {
    const unsigned char* top = src + 2 * y * srcStride;
    const unsigned char* bottom = top + srcStride;
    unsigned char* out = dst + y * dstStride;
    for (int x = 0; x < w * 4; ++x) {
      // Output byte x is channel x % 4 of pixel x / 4, which starts at byte 8 * (x / 4) of the
      // source row; e.g. x = 5 gives sx = 9, averaging channel 1 of source pixels 2 and 3 on both
      // rows, with +2 rounding to nearest. An odd last column or row is dropped by the halving.
      const int channel = x % 4, sx = (x / 4) * 8 + channel;
      out[x] = static_cast<unsigned char>((top[sx] + top[sx + 4] + bottom[sx] + bottom[sx + 4] + 2) / 4);
    }
  }
  cairo_surface_mark_dirty(half);
  return half;
}
}  // namespace

void AssetWriter::Png(const std::string& gameName, cairo_surface_t* surface) {
  const std::string path = FullPath(gameName);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  cairo_surface_flush(surface);
  const AssetSpec* asset = FindAsset(gameName);
  cairo_surface_t* saved = surface;
  // Halves only when the surface width matches the canvas width, so a surface already drawn at
  // half size is written unchanged; e.g. a 20-unit plane is painted 1600 wide and saved 800 wide.
  if (asset && asset->atDrawnSize && cairo_image_surface_get_width(surface) == PaintWidth(*asset)) {
    saved = HalfSize(surface);
  }
  const cairo_status_t status = cairo_surface_write_to_png(saved, path.c_str());
  // Frees only the half-size copy; the caller still owns and destroys its own surface.
  if (saved != surface) cairo_surface_destroy(saved);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
  Record(gameName);
}

void AssetWriter::Bytes(const std::string& gameName, const std::vector<std::uint8_t>& bytes) {
  const std::string path = FullPath(gameName);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state also catches a file that could not be opened, since the write then leaves the
  // failbit set.
  if (!f) throw std::runtime_error("cannot write " + path);
  Record(gameName);
}

void AssetWriter::Text(const std::string& gameName, const std::string& text) {
  Bytes(gameName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

cairo_surface_t* NewPictureSurface(const std::string& gameName) {
  const AssetSpec* asset = FindAsset(gameName);
  if (asset == nullptr || asset->type != AssetType::Picture) {
    throw std::runtime_error("not a picture of the asset list: " + gameName);
  }
  // The canvas is 80 pixels per scale unit, e.g. a 1 x 2 hero frame gives 80 x 160.
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, PaintWidth(*asset), PaintHeight(*asset));
}
