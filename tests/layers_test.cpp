// The layering of the game's folders: a folder includes only its own headers
// and those of the folders beneath it, and only the platform layer includes
// an operating system's header. A subsystem that reached up into the program
// (app/) could no longer be built, tested or replayed without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
  std::string folder;
  std::set<std::string> mayInclude;  // besides itself
};

// Bottom up. The subsystems of the game (world, hero, enemies, pickups, menus,
// promo) form one level and use each other.
const std::vector<Layer>& Layers() {
  static const std::vector<Layer> layers = [] {
    const std::set<std::string> base = {"platform", "engine", "core", "data", "online"};
    const std::set<std::string> subsystems = {"world", "hero", "enemies", "pickups", "menus", "promo"};
    std::vector<Layer> list = {
        {"platform", {}},
        {"engine", {"platform"}},
        {"core", {"engine", "platform"}},
        {"data", {"core", "engine", "platform"}},
        {"online", {"core", "data", "engine", "platform"}},
    };
    for (const std::string& folder : subsystems) {
      std::set<std::string> below = base;
      below.insert(subsystems.begin(), subsystems.end());
      list.push_back({folder, below});
    }
    return list;
  }();
  return layers;
}

// Every `#include "folder/..."` of a file, as folder names.
std::vector<std::string> IncludedFolders(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  static const std::regex include(R"(#\s*include\s*"([a-z_]+)/)");
  std::vector<std::string> folders;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), include); it != std::sregex_iterator(); ++it) {
    folders.push_back((*it)[1].str());
  }
  return folders;
}

std::vector<fs::path> Sources(const std::string& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(GRIMVALE_SOURCE_DIR) / folder)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
  }
  return files;
}

}  // namespace

TEST(Layers, NoFolderIncludesOneAboveIt) {
  for (const Layer& layer : Layers()) {
    const std::vector<fs::path> files = Sources(layer.folder);
    EXPECT_FALSE(files.empty()) << layer.folder;
    for (const fs::path& file : files) {
      for (const std::string& folder : IncludedFolders(file)) {
        if (folder == layer.folder) continue;
        EXPECT_TRUE(layer.mayInclude.count(folder) != 0)
            << file.lexically_relative(GRIMVALE_SOURCE_DIR).generic_string() << " includes " << folder << "/";
      }
    }
  }
}

TEST(Layers, OnlyThePlatformLayerIncludesAnOperatingSystemsHeader) {
  static const std::regex osHeader(
      R"(#\s*include\s*<(windows\.h|shellapi\.h|shlobj\.h|io\.h|unistd\.h|fcntl\.h|dirent\.h|signal\.h|spawn\.h|pwd\.h|sys/[a-z_]+\.h)>)");
  // Everything of the game and its runner; the score server is for Linux alone.
  for (const char* folder : {"engine", "core", "data", "online", "pickups", "enemies", "hero", "world", "menus", "promo",
                             "app", "runner"}) {
    for (const fs::path& file : Sources(folder)) {
      std::ifstream in(file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      std::smatch match;
      EXPECT_FALSE(std::regex_search(s, match, osHeader))
          << file.lexically_relative(GRIMVALE_SOURCE_DIR).generic_string() << " includes <" << match[1] << ">";
    }
  }
}
