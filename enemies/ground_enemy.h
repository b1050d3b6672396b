// The walking monsters: four common kinds on every level and two big kinds that
// guard the end of every third level.
#pragma once

#include <cstdint>

#include "app/engine/engine.h"
#include "app/globals.h"

class TGroundEnemy {
 public:
  virtual ~TGroundEnemy();  // frees the pictures

  iHandle BodySprite = 0;
  iHandle WalkRight[10]{};  // 1..9
  iHandle WalkLeft[10]{};
  iHandle WeaponRight[4]{};  // 1..3
  iHandle WeaponLeft[4]{};
  iHandle WeaponSprite = 0;
  GameTime LastSwingTime = 0;
  bool Attacking = false;
  std::uint8_t WeaponFrame = 0;
  std::int32_t X = 0, Y = 0;
  std::int32_t HalfHeight = 0, HalfWidth = 0;
  std::int32_t Reward = 0;
  std::int32_t HitPoints = 0;
  bool Walking = false;
  std::uint8_t WalkFrame = 0;
  bool FacingRight = false;
  GameTime LastStepTime = 0;
  GameTime StepInterval = 0;
  bool Dead = false;
  bool Cooldown = false;
  GameTime LastBlowTime = 0;
  iHandle DeathSound = 0, CrySound = 0;
  bool Awake = false;

  // Slot order: Setup, Update, PlaceWeapon, Strike.
  virtual void Setup() = 0;
  virtual void Update() = 0;
  virtual void PlaceWeapon() = 0;
  virtual void Strike() = 0;
  // 1 goblin, 2 weak ork, 3 ork, 4 strong ork, 5 cannibal, 6 ogre.
  virtual std::uint8_t KindNumber() const = 0;

  void TurnTo(bool left);
  void TakeHit(std::int32_t damage);
  void PlaceOnScreen();

  TRect Rect() const { return {X - HalfWidth, Y - HalfHeight, X + HalfWidth, Y + HalfHeight}; }
};

class TGoblin;
class TWeakOrk;
class TOrk;
class TStrongOrk;
class TCannibal;
class TOgr;

// Makes an enemy of a kind number (1..6), not yet set up; nullptr for others.
TGroundEnemy* NewGroundEnemy(std::uint8_t kind);
