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

void AssetWriter::Png(const std::string& gameName, cairo_surface_t* surface) {
  const std::string path = FullPath(gameName);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  cairo_surface_flush(surface);
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + path);
  }
  Record(gameName);
}

void AssetWriter::Bytes(const std::string& gameName, const std::vector<std::uint8_t>& bytes) {
  const std::string path = FullPath(gameName);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, PictureWidth(*asset), PictureHeight(*asset));
}
