// Bonuses: pictures lying on the ground or on obstacles that the hero collects,
// and the soul a killed walking enemy leaves behind.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "core/globals.h"

class TSoul;

class TBonus {
 public:
  virtual ~TBonus() = default;
  // The soul among the bonuses, itself; null for the others (a virtual call,
  // no type-name compares).
  virtual TSoul* AsSoulBonus() { return nullptr; }

  iHandle Sprite = 0;
  std::int32_t X = 0, Y = 0;
  std::int32_t HalfHeight = 0, HalfWidth = 0;
  bool Taken = false;

  // Slot order: Kind, Setup.
  virtual std::uint8_t Kind() const = 0;
  virtual void Setup() = 0;

  TRect Rect() const { return {X - HalfWidth, Y - HalfHeight, X + HalfWidth, Y + HalfHeight}; }
};

// The five kinds that lie on the level from its start share one set-up.
class TLyingBonus : public TBonus {
 public:
  void Setup() override;
};

template <std::uint8_t K>
class TLyingBonusKind : public TLyingBonus {
 public:
  std::uint8_t Kind() const override { return K; }
};

class TExtra100 final : public TLyingBonusKind<1> {};
class TLife50 final : public TLyingBonusKind<2> {};
class TDecrement50 final : public TLyingBonusKind<3> {};
class TTimeSlow final : public TLyingBonusKind<4> {};
class TElixir final : public TLyingBonusKind<5> {};

class TSoul final : public TBonus {
 public:
  iHandle Particles = 0;
  iHandle Emitter = 0;

  std::uint8_t Kind() const override { return 6; }
  TSoul* AsSoulBonus() override { return this; }
  void Setup() override;
  void Step();
};

// The soul among the bonuses, or null.
inline TSoul* AsSoul(TBonus* bonus) { return bonus ? bonus->AsSoulBonus() : nullptr; }

// Makes a bonus of a kind number (1..5), not yet set up.
TBonus* NewBonus(std::uint8_t kind);
// Applies the effect of a bonus the hero touches (hero update, collect step).
void CollectBonuses();
