// A headless engine, a fresh hero and empty level lists, with the clock and the
// random generator under the test's control. Shared by the enemy, pickup and
// spawning tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/observe.h"
#include "core/globals.h"
#include "app/mainform.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "pickups/bonus.h"
#include "pickups/obstacle.h"
#include "world/effects.h"
#include "world/game.h"

class FightFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever an earlier test left in the shared level belongs to the engine
    // about to be reset: drop it before handles start over.
    ForgetLevel();
    HostOptions options;
    options.headless = true;
    options.gameDir = GRIMVALE_GAME_DIR;
    HostInit(options);
    // The shared sounds the engine init would make; the globals go back as
    // they were when the test ends.
    for (int i = 0; i < kSharedSounds; ++i) savedSounds_[i] = *SharedSounds()[i];
    LoadSharedSounds();
    GameState = gsPlaying;
    Settings.sound = 1;
    RandomSeed(1);
    Now(100);
    Game->Level = 1;
    Game->Score = 0;
    Game->FirstPlaneCount = 5;
    Game->TimeSlowActive = false;
    Game->StunActive = false;
    Game->Hero = std::make_unique<THero>();
    THero& hero = *Game->Hero;
    hero.X = 400;
    hero.Y = -245;
    hero.Life = 100;
    hero.LifeCap = 150;
    hero.FacingRight = true;
    hero.ArenaMode = false;
    EngineTakePlayedSounds();
  }

  void TearDown() override {
    Game->ClearLevel();
    Game->Hero.reset();
    GameState = gsNone;
    for (int i = 0; i < kSharedSounds; ++i) *SharedSounds()[i] = savedSounds_[i];
  }

  static constexpr int kSharedSounds = 10;
  static iHandle* const* SharedSounds() {
    static iHandle* const sounds[kSharedSounds] = {&MenuChangeSound, &StepSound,     &DrinkingSound, &ApplauseSound,
                                                   &LightningSound,  &WindSound,     &AllStopSound,  &MoneySound,
                                                   &HurtSound,       &BadBonusSound};
    return sounds;
  }
  iHandle savedSounds_[kSharedSounds]{};

  static void ForgetLevel() {
    Game->FirstPlaneThings.clear();
    Game->GroundEnemies.clear();
    Game->AirEnemies.clear();
    Game->Bonuses.clear();
    Game->Boss.reset();
    Game->Scenery.clear();
    Game->FirstPlaneSprites.clear();
    Game->SecondPlaneSprites.clear();
    Game->ThirdPlaneSprites.clear();
    Game->LavaSprites.clear();
    Game->GrassSprites.clear();
    Game->Hero.reset();
    Game->Ready = false;
  }

  static void Now(GameTime t) { EngineSetTime(t); }
  static THero& Hero() { return *Game->Hero; }
  static std::int32_t L() { return Game->LevelLength(); }

  // A set-up enemy of a kind, then moved to a known place and facing.
  static TGroundEnemy& AddWalker(std::uint8_t kind, std::int32_t x, bool facingRight) {
    Game->GroundEnemies.emplace_back(NewGroundEnemy(kind));
    TGroundEnemy& e = *Game->GroundEnemies.back();
    e.Setup();
    e.X = x;
    if (e.FacingRight != facingRight) e.TurnTo(!facingRight);
    return e;
  }

  static TAirEnemy& AddFlyer(std::uint8_t kind, std::int32_t x, std::int32_t y, bool facingRight) {
    Game->AirEnemies.emplace_back(NewAirEnemy(kind));
    TAirEnemy& e = *Game->AirEnemies.back();
    e.Setup();
    e.X = x;
    e.Y = y;
    if (e.FacingRight != facingRight) e.TurnTo(!facingRight);
    return e;
  }

  // An obstacle of a kind put exactly at x, without its own placement.
  static TFirstPlaneThing& AddObstacleAt(std::uint8_t kind, std::int32_t x) {
    Game->FirstPlaneThings.emplace_back(NewObstacle(kind));
    TFirstPlaneThing& t = *Game->FirstPlaneThings.back();
    t.Setup();
    t.X = x;
    return t;
  }

  // An obstacle with its kind's size, standing at x, with no sprite and no
  // placement of its own: for crowding a level quickly.
  static TFirstPlaneThing& AddBareObstacle(std::uint8_t kind, std::int32_t x) {
    Game->FirstPlaneThings.emplace_back(NewObstacle(kind));
    TFirstPlaneThing& t = *Game->FirstPlaneThings.back();
    static const int y[] = {0, -265, -265, -250, -275};
    static const int hh[] = {0, 25, 25, 40, 25};
    static const int hw[] = {0, 12, 12, 25, 12};
    t.X = x;
    t.Y = y[kind];
    t.HalfHeight = hh[kind];
    t.HalfWidth = hw[kind];
    return t;
  }

  static TBonus& AddBonusAt(std::uint8_t kind, std::int32_t x, std::int32_t y) {
    if (kind == 6)
      Game->Bonuses.push_back(std::make_unique<TSoul>());
    else
      Game->Bonuses.emplace_back(NewBonus(kind));
    TBonus& b = *Game->Bonuses.back();
    b.Setup();
    b.X = x;
    b.Y = y;
    return b;
  }

  static int CountSounds(const std::vector<std::string>& played, const std::string& file) {
    int n = 0;
    for (const auto& p : played) n += p == file;
    return n;
  }
};
