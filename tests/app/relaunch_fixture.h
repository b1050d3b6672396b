// The main form over a game folder of its own (the generated pictures and
// sounds linked in, the player's files written there), with the relaunch of
// the program done in this process as the headless runner does it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/shell_fixture.h"
#include "data/restart.h"
#include "world/snapshot.h"

namespace apptest {

class RelaunchTest : public ShellTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("grimvale-relaunch-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    const fs::path game = GRIMVALE_GAME_DIR;
    // Pictures and sounds are only read: links are enough. The player's files
    // are the folder's own.
    for (const auto& entry : fs::directory_iterator(game / "data")) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".dat") || name.ends_with(".tmp") || name.ends_with(".bad")) continue;
      fs::create_symlink(entry.path(), dir_ / "data" / name);
    }
    for (const char* other : {"sound", "wdata", "moregames.url", "play.url"}) {
      if (fs::exists(game / other)) fs::create_symlink(game / other, dir_ / other);
    }
    StartHost(dir_.string());
    RestartRecord.fill(0);
    WriteSettings(Settings);
  }

  void TearDown() override {
    ShellTest::TearDown();
    ForgetRunForRelaunch();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The program ends and starts again on the same folder.
  void Relaunch() {
    ForgetRunForRelaunch();
    HostOptions options;
    options.headless = true;
    options.gameDir = dir_.string();
    HostInit(options);
    MainForm->FormCreate();
  }

  // Runs frames until the game has asked for its new copy (at most a second).
  static bool RunUntilRelaunchAsked() {
    for (int i = 0; i < 60; ++i) {
      if (!HostRunFrame()) return HostTakeRelaunchRequest();
    }
    return false;
  }

  std::filesystem::path Data(const char* name) const { return dir_ / "data" / name; }

  std::vector<std::uint8_t> FileBytes(const char* name) const {
    std::ifstream in(Data(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteBytes(const char* name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(Data(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path dir_;
};

}  // namespace apptest
