// Foreground obstacles: stubs, stones and camp fires on the ground strip.
#pragma once

#include <cstdint>

#include "app/engine/engine.h"
#include "app/globals.h"

class TFirstPlaneThing {
 public:
  virtual ~TFirstPlaneThing() = default;

  iHandle Sprite = 0;  // for a fire, the logs
  std::int32_t X = 0, Y = 0;
  std::int32_t HalfHeight = 0, HalfWidth = 0;

  virtual void Setup() = 0;
  // 1 stub, 2 small stone, 3 big stone, 4 fire.
  virtual std::uint8_t KindNumber() const = 0;
  bool IsFire() const { return KindNumber() == 4; }

  TRect Rect() const { return {X - HalfWidth, Y - HalfHeight, X + HalfWidth, Y + HalfHeight}; }
};

class TStub;
class TSmallStone;
class TBigStone;

class TFire : public TFirstPlaneThing {
 public:
  iHandle FlameTextures[8]{};  // 1..7
  iHandle FlameSprite = 0;
  std::int32_t Frame = 1;
  GameTime LastFrameTime = 0;

  void Setup() override;
  std::uint8_t KindNumber() const override { return 4; }
  void Step();
};

// Makes an obstacle of a kind number (1..4), not yet set up.
TFirstPlaneThing* NewObstacle(std::uint8_t kind);
