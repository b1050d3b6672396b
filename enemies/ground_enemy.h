// The walking monsters: four common kinds on every level and two big kinds that
// guard the end of every third level.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "core/globals.h"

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

  // True when the next 12-px step in the current facing is barred: an obstacle,
  // a lava edge or the level's ends (the arena's walls for the big kinds), or,
  // walking left, the hero.
  bool Blocked() const;
  // The two big kinds guard the arena at the level's end.
  bool IsBig() const { return KindNumber() >= 5; }

 protected:
  // The one implementation every kind runs with its own constants.
  void SetupKind();
  void UpdateKind();
  void PlaceWeaponKind();
  void StrikeKind();
};

template <std::uint8_t Kind>
class TGroundEnemyKind : public TGroundEnemy {
 public:
  void Setup() override { SetupKind(); }
  void Update() override { UpdateKind(); }
  void PlaceWeapon() override { PlaceWeaponKind(); }
  void Strike() override { StrikeKind(); }
  std::uint8_t KindNumber() const override { return Kind; }
};

class TGoblin final : public TGroundEnemyKind<1> {
 public:
  // A failure while setting up is reported ("AAA") and the goblin goes on as
  // far as it got.
  void Setup() override;
};
class TWeakOrk final : public TGroundEnemyKind<2> {};
class TOrk final : public TGroundEnemyKind<3> {};
class TStrongOrk final : public TGroundEnemyKind<4> {};
class TCannibal final : public TGroundEnemyKind<5> {};
class TOgr final : public TGroundEnemyKind<6> {};

// The constants that tell the kinds apart.
struct GroundEnemyConstants {
  const char* walkLeft;
  const char* walkRight;
  const char* weaponLeft;
  const char* weaponRight;
  iVector2 bodyScale;
  bool weaponScaled;
  iVector2 weaponScale;
  std::int32_t y;
  std::int32_t halfHeight, halfWidth;
  std::int32_t hitPoints;
  std::int32_t reward;
  std::int32_t attackDistance;
  std::int32_t strikeHalfHeight;
  std::int32_t damage;
  float weaponOffsetRight, weaponOffsetLeft, weaponOffsetY;
  bool hasDeathSound;
};
// Kind 1..6; anything else is a programming error.
const GroundEnemyConstants& GroundEnemyKindConstants(std::uint8_t kind);

// Tries to find a free place for a common kind before falling back to a sweep
// of the level from its left end.
inline constexpr int kPlacementTries = 10000;

// Makes an enemy of a kind number (1..6), not yet set up; nullptr for others.
TGroundEnemy* NewGroundEnemy(std::uint8_t kind);
