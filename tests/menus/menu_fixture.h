// A headless engine with the menus' engine objects made as at engine init, on a
// game folder of its own: the generated pictures, fonts and sounds are linked
// in, while the settings and records files start absent, so every test writes
// its own files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <iterator>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "engine/host.h"
#include "engine/observe.h"
#include "core/globals.h"
#include "app/input.h"
#include "app/mainform.h"
#include "app/music.h"
#include "data/restart.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "world/game.h"

namespace menus_test {

namespace fs = std::filesystem;

inline std::string U(const std::string& cp866Bytes) { return Cp866ToUtf8(cp866Bytes); }

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("grimvale-menus-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    const fs::path assets = GRIMVALE_GAME_DIR;
    std::error_code ec;
    for (const char* folder : {"sound", "wdata"}) {
      if (fs::exists(assets / folder, ec)) fs::create_directory_symlink(assets / folder, dir_ / folder, ec);
    }
    if (fs::exists(assets / "data", ec)) {
      for (const auto& entry : fs::directory_iterator(assets / "data", ec)) {
        const std::string name = entry.path().filename().string();
        if (name == "settings.dat" || name == "records.dat" || name == "boss.dat") continue;
        fs::create_symlink(entry.path(), dir_ / "data" / name, ec);
      }
    }

    HostOptions options;
    options.gameDir = dir_.string();
    options.headless = true;
    HostInit(options);
    EngineSetTime(0);
    // The main form's timers, as its creation makes them: they also tell the
    // music that the host was not reset since, so songs are freed, not forgotten.
    MainForm->SetTimerEnabled(5, false);

    Settings = DefaultSettings();
    WorkSettings = Settings;
    Records = DefaultRecords();
    RestartRecord = {};
    GameState = gsMainMenu;
    MenuMusic = 1;
    NewRecordPlace = 0;

    ResetGameObject();
    *MainMenu = TMainMenu{};
    *HelpMenu = THelpMenu{};
    *QueryDialog = TExitMenu{};
    *RecordsMenu = TRecordsMenu{};
    *OptionsMenu = TOptMenu{};
    *RecordEntry = TRecordInputMenu{};

    // The engine objects the menus rely on, made as engine init makes them.
    Camera = iCameraCreate(0, 0, 1, 1);
    iCameraLocationSet(Camera, {0, 0, -10});
    iCameraFovSet(Camera, 45);
    LoadingSprite = MakeSprite(kSpriteMesh, "data\\loading.png", {20, 15});
    BackgroundSprite = MakeSprite(kSpriteMesh, "data\\background.png", {20, 15});
    iSpritePrioritySet(BackgroundSprite, 2);
    GameOverSprite = MakeSprite(kSpriteMesh, "data\\gameover.png", {18, 8});
    MainMenu->Create();
    HelpMenu->Create();
    QueryDialog->Create();
    RecordsMenu->Create();
    OptionsMenu->Create();
    RecordEntry->Create();
    MainFont = iFontCreate("data\\_font\\Lezvie KK.wid", Camera);
    CursorSprite = MakeSprite(kSpriteMesh, "data\\cursor.png", {1, 1});
    MenuChangeSound = iSoundCreate("sound\\mainmenuchg.WAV", 0);
    iSpriteShow(BackgroundSprite);
    EngineTakePlayedSounds();
  }

  void TearDown() override {
    MainForm->StopMusic("1");
    ResetGameObject();
    HostShutdown();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  static void ResetGameObject() {
    Game->GroundEnemies.clear();
    Game->AirEnemies.clear();
    Game->Boss.reset();
    Game->Hero.reset();
    Game->Score = 0;
    Game->Level = 0;
    Game->BarSprite = 0;
    Game->Ready = false;
  }

  // A level of the smallest kind: a hero, a walking enemy, a boss and a flying
  // enemy with one missile, every sprite shown.
  void BuildTinyLevel() {
    auto shown = [] {
      const iHandle s = iSpriteCreate(kSpriteMesh, Camera);
      iSpriteShow(s);
      return s;
    };
    Game->Hero = std::make_unique<THero>();
    Game->Hero->BodySprite = shown();
    Game->BarSprite = shown();
    Game->GroundEnemies.emplace_back(NewGroundEnemy(1));
    Game->GroundEnemies[0]->BodySprite = shown();
    Game->GroundEnemies[0]->WeaponSprite = shown();
    Game->Boss.reset(NewGroundEnemy(5));
    Game->Boss->BodySprite = shown();
    Game->Boss->WeaponSprite = shown();
    Game->AirEnemies.emplace_back(NewAirEnemy(1));
    TAirEnemy& bird = *Game->AirEnemies[0];
    bird.BodySprite = shown();
    bird.HeadSprite = shown();
    bird.Missiles.push_back(std::make_unique<TAirEnemyMissile>());
    bird.Missiles[0]->Sprite = shown();
  }

  std::vector<iHandle> TinyLevelSprites() const {
    const TAirEnemy& bird = *Game->AirEnemies[0];
    return {Game->Hero->BodySprite,          Game->BarSprite,        Game->GroundEnemies[0]->BodySprite,
            Game->GroundEnemies[0]->WeaponSprite, Game->Boss->BodySprite, Game->Boss->WeaponSprite,
            bird.BodySprite,                 bird.HeadSprite,        bird.Missiles[0]->Sprite};
  }

  // The generated tracks: without them no song can be seen playing.
  static bool HaveMusic() { return HostFileExists("sound\\1.xm") && HostFileExists("sound\\2.xm"); }

  static bool Visible(iHandle sprite) { return EngineSpriteInfo(sprite).visible; }
  static bool AllMainButtonsVisible(bool visible) {
    for (int i = 1; i <= 6; ++i) {
      if (Visible(MainMenu->PlainSprites[i]) != visible || Visible(MainMenu->HighlightSprites[i]) != visible)
        return false;
    }
    return true;
  }

  // The print of this frame whose text is exactly `text` (UTF-8); fails when absent.
  static PrintInfo FindPrint(const std::string& utf8) {
    for (const PrintInfo& p : EngineFramePrints()) {
      if (U(p.text) == utf8) return p;
    }
    ADD_FAILURE() << "no print \"" << utf8 << "\"";
    return {};
  }
  static std::vector<std::string> PrintTexts() {
    std::vector<std::string> out;
    for (const PrintInfo& p : EngineFramePrints()) out.push_back(U(p.text));
    return out;
  }

  static bool IsColour(const PrintInfo& p, const float (&c)[4]) {
    return std::fabs(p.r - c[0]) < 1e-6f && std::fabs(p.g - c[1]) < 1e-6f && std::fabs(p.b - c[2]) < 1e-6f &&
           std::fabs(p.a - c[3]) < 1e-6f;
  }

  static int MenuSoundPlays() {
    int n = 0;
    for (const std::string& file : EngineTakePlayedSounds()) {
      std::string lower = file;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      if (lower == "sound\\mainmenuchg.wav") ++n;
    }
    return n;
  }

  std::vector<std::uint8_t> ReadGameFile(const std::string& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

}  // namespace menus_test
