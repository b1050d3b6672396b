// grimvale-assets: draws, composes and synthesizes every file the game loads.
//   grimvale-assets --out <game folder> [--contact-sheet <png>] [--icons <folder>]
//                   [--manifest <file>] [--allow-missing]
// --allow-missing reports names no generator made but does not fail (for work
// in progress only; the build never passes it unless asked to). The launcher
// icons go beside the game folder (--icons, default <game folder>/../icons):
// they are for the desktop, not for the game to load. The list of every file
// written, relative to the game folder, goes to --manifest (default
// <game folder>/../assets.txt): installing copies exactly those.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/common/asset_list.h"
#include "tools/generators.h"
#include "tools/interface/app_icon.h"

namespace {

void Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s --out <game folder> [--contact-sheet <png>] [--icons <folder>] [--manifest <file>]\n",
               program);
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir;
  std::string sheet;
  std::string icons;
  std::string manifest;
  bool allowMissing = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      outDir = argv[++i];
    } else if (std::strcmp(argv[i], "--allow-missing") == 0) {
      allowMissing = true;
    } else if (std::strcmp(argv[i], "--contact-sheet") == 0 && i + 1 < argc) {
      sheet = argv[++i];
    } else if (std::strcmp(argv[i], "--icons") == 0 && i + 1 < argc) {
      icons = argv[++i];
    } else if (std::strcmp(argv[i], "--manifest") == 0 && i + 1 < argc) {
      manifest = argv[++i];
    } else {
      Usage(argv[0]);
      return 2;
    }
  }
  if (outDir.empty()) {
    Usage(argv[0]);
    return 2;
  }
  if (sheet.empty()) sheet = outDir + "/../contact-sheet.png";
  if (icons.empty()) icons = outDir + "/../icons";
  if (manifest.empty()) manifest = outDir + "/../assets.txt";

  AssetWriter out(outDir);
  const std::vector<std::function<void(AssetWriter&)>> jobs = {
      GenerateCharacters, GenerateScenery, GenerateInterface, GenerateSounds, GenerateMusic,
      [&icons](AssetWriter&) { WriteAppIcons(icons); }};
  // Two workers: the machine has two cores and each job is independent.
  std::vector<std::string> errors(jobs.size());
  std::vector<std::thread> workers;
  std::size_t next = 0;
  std::mutex m;
  for (int w = 0; w < 2; ++w) {
    workers.emplace_back([&] {
      for (;;) {
        std::size_t job;
        {
          std::lock_guard<std::mutex> lock(m);
          if (next >= jobs.size()) return;
          job = next++;
        }
        try {
          jobs[job](out);
        } catch (const std::exception& e) {
          errors[job] = e.what();
        }
      }
    });
  }
  for (auto& t : workers) t.join();

  int failures = 0;
  for (const auto& e : errors) {
    if (!e.empty()) {
      std::fprintf(stderr, "grimvale-assets: %s\n", e.c_str());
      ++failures;
    }
  }
  const auto written = out.Written();
  for (const auto& asset : AllAssets()) {
    if (!written.count(asset.name)) {
      std::fprintf(stderr, "grimvale-assets: not generated: %s\n", asset.name.c_str());
      if (!allowMissing) ++failures;
    }
  }
  if (failures == 0 && !allowMissing) {
    try {
      WriteContactSheet(out, sheet);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "grimvale-assets: contact sheet: %s\n", e.what());
      ++failures;
    }
  }
  if (failures == 0) {
    std::ofstream list(manifest, std::ios::trunc);
    for (const auto& name : written) list << AssetPath(name) << "\n";
    list.flush();
    if (!list) {
      std::fprintf(stderr, "grimvale-assets: cannot write %s\n", manifest.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
