// The flying monsters and the missiles they shoot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/engine/engine.h"
#include "app/globals.h"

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
};

class TFlyingRat;
class TDino;
class TMiniDragon;

// Makes a flying enemy of a kind number (1..3), not yet set up.
TAirEnemy* NewAirEnemy(std::uint8_t kind);
