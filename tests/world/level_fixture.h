// A headless engine with the whole scene built (planes, hero, HUD, effects),
// the clock under the test's control, and small stand-ins for obstacles and
// walking enemies whose rectangles the test chooses exactly. Shared by the
// world and hero tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "engine/host.h"
#include "engine/observe.h"
#include "core/globals.h"
#include "app/mainform.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "pickups/bonus.h"
#include "pickups/obstacle.h"
#include "world/effects.h"
#include "world/game.h"

namespace level_test {

// An obstacle with a chosen rectangle; kind 4 counts as a fire.
class BlockDouble : public TFirstPlaneThing {
 public:
  explicit BlockDouble(std::uint8_t kind) : kind_(kind) {}
  void Setup() override {}
  std::uint8_t KindNumber() const override { return kind_; }

 private:
  std::uint8_t kind_;
};

// A walking enemy that stands still; hits go through the real TakeHit.
class WalkerDouble : public TGroundEnemy {
 public:
  void Setup() override {}
  void Update() override {}
  void PlaceWeapon() override {}
  void Strike() override {}
  std::uint8_t KindNumber() const override { return 1; }
};

class LevelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetLevel();
    // The main menu's buttons from an earlier engine would name sprites of this one.
    if (MainMenu) *MainMenu = TMainMenu{};
    HostOptions options;
    options.headless = true;
    options.gameDir = GRIMVALE_GAME_DIR;
    HostInit(options);
    GameState = gsPlaying;
    Settings.sound = 1;
    RandomSeed(1);
    clock_ = 100;
    EngineSetTime(clock_);
    BackgroundSprite = MakeSprite(kSpriteMesh, "data\\background.png", {20, 15});
    GameOverSprite = MakeSprite(kSpriteMesh, "data\\gameover.png", {20, 15});
    LoadSharedSounds();
    Game->BuildLevel();
    Game->Level = 1;
    EngineTakePlayedSounds();
  }

  void TearDown() override {
    for (int key : {key::Left, key::Right}) EngineKeyRelease(key);
    ForgetLevel();
    GameState = gsNone;
  }

  // Whatever a test left in the shared level belongs to the engine that the
  // next HostInit resets: drop it before handles start over.
  static void ForgetLevel() {
    Game->FirstPlaneThings.clear();
    Game->GroundEnemies.clear();
    Game->AirEnemies.clear();
    Game->Bonuses.clear();
    Game->Boss.reset();
    Game->Scenery.clear();
    Game->Froze.reset();
    Game->RollingStone.reset();
    Game->FirstPlaneSprites.clear();
    Game->SecondPlaneSprites.clear();
    Game->ThirdPlaneSprites.clear();
    Game->LavaSprites.clear();
    Game->GrassSprites.clear();
    Game->Hero.reset();
    Game->QuakeActive = Game->LightningActive = Game->StunActive = Game->TimeSlowActive = false;
    Game->Ready = false;
  }

  static THero& Hero() { return *Game->Hero; }
  static std::int32_t L() { return Game->LevelLength(); }

  // Moves the clock on and runs the hero's part of one playing frame.
  void Frame(GameTime dt = 0.06L) {
    clock_ += dt;
    EngineSetTime(clock_);
    Hero().Update();
  }
  void Advance(GameTime dt) {
    clock_ += dt;
    EngineSetTime(clock_);
  }
  GameTime Clock() const { return clock_; }

  // Real goblins, set up and placed on the screen, standing still at these x.
  static void AddStandingGoblins(std::initializer_list<std::int32_t> xs) {
    for (std::int32_t x : xs) {
      TGroundEnemy* goblin = NewGroundEnemy(1);
      goblin->Setup();
      goblin->X = x;
      goblin->PlaceOnScreen();
      goblin->Walking = false;
      Game->GroundEnemies.emplace_back(goblin);
    }
  }

  static SpriteInfo Info(iHandle sprite) { return EngineSpriteInfo(sprite); }
  static iVector2 At(iHandle sprite) { return EngineSpriteInfo(sprite).location; }

  static TFirstPlaneThing& AddBlock(std::uint8_t kind, std::int32_t x, std::int32_t y, std::int32_t halfWidth,
                                    std::int32_t halfHeight) {
    auto block = std::make_unique<BlockDouble>(kind);
    block->X = x;
    block->Y = y;
    block->HalfWidth = halfWidth;
    block->HalfHeight = halfHeight;
    block->Sprite = iSpriteCreate(kSpriteMesh, Camera);
    iSpriteLocationSet(block->Sprite, {static_cast<float>(x) / 25.0f - 16.0f, static_cast<float>(y) / 25.0f});
    Game->FirstPlaneThings.push_back(std::move(block));
    return *Game->FirstPlaneThings.back();
  }

  // A walker of a goblin's size unless told otherwise, with hit points enough
  // to survive every test's blows.
  static TGroundEnemy& AddWalker(std::int32_t x, std::int32_t y = -247, std::int32_t halfWidth = 12,
                                 std::int32_t halfHeight = 25) {
    Game->GroundEnemies.push_back(MakeWalker(x, y, halfWidth, halfHeight));
    return *Game->GroundEnemies.back();
  }
  static TGroundEnemy& SetBoss(std::int32_t x) {
    Game->Boss = MakeWalker(x, -210, 25, 50);
    return *Game->Boss;
  }
  static std::unique_ptr<TGroundEnemy> MakeWalker(std::int32_t x, std::int32_t y, std::int32_t halfWidth,
                                                  std::int32_t halfHeight) {
    auto enemy = std::make_unique<WalkerDouble>();
    enemy->X = x;
    enemy->Y = y;
    enemy->HalfWidth = halfWidth;
    enemy->HalfHeight = halfHeight;
    enemy->HitPoints = 1000;
    enemy->Walking = true;
    enemy->StepInterval = 0.1L;
    enemy->BodySprite = iSpriteCreate(kSpriteMesh, Camera);
    enemy->WeaponSprite = iSpriteCreate(kSpriteMesh, Camera);
    iSpriteLocationSet(enemy->BodySprite,
                       {static_cast<float>(x - Game->CameraX()) / 25.0f, static_cast<float>(y) / 25.0f});
    return enemy;
  }

  // Places the hero at a pixel x with its sprites where the camera rule puts them.
  static void PutHeroAt(std::int32_t x, std::int32_t y = -245) {
    THero& hero = Hero();
    hero.X = x;
    hero.Y = y;
    iSpriteLocationSet(hero.BodySprite,
                       {static_cast<float>(x - Game->CameraX()) / 25.0f, static_cast<float>(y) / 25.0f});
    hero.PlaceWeapon();
  }

 private:
  GameTime clock_ = 100;
};

}  // namespace level_test
