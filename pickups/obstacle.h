// Foreground obstacles: stubs, stones and camp fires on the ground strip.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "core/globals.h"

class TFire;

class TFirstPlaneThing {
 public:
  virtual ~TFirstPlaneThing() = default;
  // The fire among the obstacles, itself; null for the others. A virtual
  // call where a dynamic_cast would compare type names on every frame.
  virtual TFire* AsFireThing() { return nullptr; }

  iHandle Sprite = 0;  // for a fire, the logs
  std::int32_t X = 0, Y = 0;
  std::int32_t HalfHeight = 0, HalfWidth = 0;

  virtual void Setup() = 0;
  // 1 stub, 2 small stone, 3 big stone, 4 fire.
  virtual std::uint8_t KindNumber() const = 0;
  bool IsFire() const { return KindNumber() == 4; }

  TRect Rect() const { return {X - HalfWidth, Y - HalfHeight, X + HalfWidth, Y + HalfHeight}; }
};

// Stubs and stones: one picture, and a spacing margin kept from the others.
class TSolidThing : public TFirstPlaneThing {
 public:
  void Setup() override;
};

template <std::uint8_t K>
class TSolidThingKind : public TSolidThing {
 public:
  std::uint8_t KindNumber() const override { return K; }
};

class TStub final : public TSolidThingKind<1> {};
class TSmallStone final : public TSolidThingKind<2> {};
class TBigStone final : public TSolidThingKind<3> {};

class TFire final : public TFirstPlaneThing {
 public:
  iHandle FlameTextures[8]{};  // 1..7
  iHandle FlameSprite = 0;
  std::int32_t Frame = 1;
  GameTime LastFrameTime = 0;

  void Setup() override;
  std::uint8_t KindNumber() const override { return 4; }
  TFire* AsFireThing() override { return this; }
  void Step();
};

// The fire among the obstacles, or null.
inline TFire* AsFire(TFirstPlaneThing* thing) { return thing ? thing->AsFireThing() : nullptr; }

// Extra room, in x only, kept around the obstacles already placed when one of
// this kind (1..4) looks for its place.
std::int32_t ObstacleSpacingMargin(std::uint8_t kind);
// Picks a free x for an obstacle of this kind and half sizes; the thing itself
// (already in Game->FirstPlaneThings or not) is skipped.
std::int32_t ChooseObstacleX(const TFirstPlaneThing& self, std::int32_t margin);

inline constexpr int kObstaclePlacementTries = 10000;

// Makes an obstacle of a kind number (1..4), not yet set up.
TFirstPlaneThing* NewObstacle(std::uint8_t kind);
