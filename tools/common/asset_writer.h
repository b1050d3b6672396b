// Where generators put their output. Thread-safe: generators run in parallel.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class AssetWriter {
 public:
  explicit AssetWriter(std::string outDir);

  // Writes a Cairo image surface as a PNG under its game name ("data\\a.png").
  void Png(const std::string& gameName, cairo_surface_t* surface);
  // Writes raw bytes under a game name.
  void Bytes(const std::string& gameName, const std::vector<std::uint8_t>& bytes);
  void Text(const std::string& gameName, const std::string& text);

  // Names written so far.
  std::set<std::string> Written() const;
  const std::string& OutDir() const { return outDir_; }
  // The full path a game name is written to.
  std::string FullPath(const std::string& gameName) const;

 private:
  void Record(const std::string& gameName);
  std::string outDir_;
  mutable std::mutex mutex_;
  std::set<std::string> written_;
};

// A new ARGB32 surface of a picture of the asset list, sized from its scale.
cairo_surface_t* NewPictureSurface(const std::string& gameName);
