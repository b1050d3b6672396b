// The flying monsters and the missiles they shoot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "core/globals.h"

class TAirEnemyMissile {
 public:
  ~TAirEnemyMissile();  // frees Texture; the owner destroys Sprite first

  iHandle Sprite = 0;
  iHandle Texture = 0;
  std::int32_t X = 0, Y = 0;
  GameTime Angle = 0;
  std::int32_t Damage = 0;
  bool FacingRight = false;
  bool Spent = false;

  void Setup();
  void Update();
};

class TAirEnemy {
 public:
  virtual ~TAirEnemy();  // frees the ten pictures

  iHandle BodySprite = 0;
  iHandle FlyRight[5]{};  // 1..4
  iHandle FlyLeft[5]{};
  iHandle HeadRight = 0, HeadLeft = 0;
  iHandle HeadSprite = 0;
  std::int32_t X = 0, Y = 0;
  std::int32_t HalfHeight = 0, HalfWidth = 0;
  std::vector<std::unique_ptr<TAirEnemyMissile>> Missiles;
  std::int32_t Reward = 0;
  std::int32_t HitPoints = 0;
  std::uint8_t Frame = 0;
  bool FacingRight = false;
  GameTime LastStepTime = 0;
  GameTime StepInterval = 0;
  bool Dead = false;
  bool Reloading = false;
  GameTime LastShotTime = 0;
  GameTime Aim = 0;

  // Slot order: Setup, Update, PlaceHead, Fire.
  virtual void Setup() = 0;
  virtual void Update() = 0;
  virtual void PlaceHead() = 0;
  virtual void Fire() = 0;
  // 1 flying rat, 2 dino, 3 mini dragon.
  virtual std::uint8_t KindNumber() const = 0;

  void TurnTo(bool left);
  void TakeHit(std::int32_t damage);

  TRect Rect() const { return {X - HalfWidth, Y - HalfHeight, X + HalfWidth, Y + HalfHeight}; }
  // Hides (or shows) the body, the head and every missile's sprite.
  void SetSpritesVisible(bool visible);

 protected:
  // The one implementation every kind runs with its own constants.
  void SetupKind();
  void UpdateKind();
  void PlaceHeadKind();
  void FireKind();
};

template <std::uint8_t Kind>
class TAirEnemyKind : public TAirEnemy {
 public:
  void Setup() override { SetupKind(); }
  void Update() override { UpdateKind(); }
  void PlaceHead() override { PlaceHeadKind(); }
  void Fire() override { FireKind(); }
  std::uint8_t KindNumber() const override { return Kind; }
};

class TFlyingRat final : public TAirEnemyKind<1> {};
class TDino final : public TAirEnemyKind<2> {};
class TMiniDragon final : public TAirEnemyKind<3> {};

struct AirEnemyConstants {
  const char* flyLeft;
  const char* flyRight;
  const char* headLeft;
  const char* headRight;
  iVector2 bodyScale;
  iVector2 headScale;
  std::int32_t halfHeight, halfWidth;
  float headOffsetRight, headOffsetLeft, headOffsetY;
  std::int32_t launchDistance;
  std::int32_t missileDamage;
};
// Kind 1..3.
const AirEnemyConstants& AirEnemyKindConstants(std::uint8_t kind);

// Makes a flying enemy of a kind number (1..3), not yet set up.
TAirEnemy* NewAirEnemy(std::uint8_t kind);
