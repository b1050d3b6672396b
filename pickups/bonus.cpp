/*
 * Sets up the bonuses and applies them when the hero touches one. The five lying kinds take a
 * picture from kLooks by Kind, draw an x outside the excluded stretches, and are lifted onto any
 * foreground obstacle they overlap. The soul sets up a particle emitter that Step keeps placed
 * relative to the camera. CollectBonuses tests the hero's box against each untaken bonus, applies
 * the effect of its kind and marks it taken.
 */
#include "pickups/bonus.h"

#include <algorithm>

#include "engine/host.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "pickups/obstacle.h"
#include "world/game.h"

namespace {

// Indexed by Kind() - 1.
struct BonusLook {
  const char* picture;
  iVector2 scale;
};

// Extra 100, life 50, decrement 50, time slow, elixir.
const BonusLook kLooks[5] = {
    {"data\\+100.png", {1.0f, 1.0f}},      {"data\\+50l.png", {0.5f, 1.0f}},
    {"data\\-50.png", {0.5f, 1.0f}},       {"data\\timeslower.png", {0.5f, 1.0f}},
    {"data\\elixir.png", {0.5f, 1.0f}},
};

constexpr int kBonusPlacementTries = 10000;

// Accepts x above 500 unless its offset in each 1600-wide stretch lies in 1201..1519: 3000 (offset
// 1400) is refused, 3300 (offset 100) is accepted.
bool AcceptableBonusX(std::int32_t x) {
  if (x <= 500) return false;
  const std::int32_t o = x % 1600;
  return !(1200 < o && o < 1520);
}

void GainLife() {
  THero& hero = *Game->Hero;
  // Capped at LifeCap: Life 90 with a cap of 100 becomes 100.
  hero.Life = std::min(hero.Life + 25, hero.LifeCap);
  Game->UpdateLifeBar(hero.Life, hero.LifeCap);
}

}  // namespace

void TLyingBonus::Setup() {
  // Only kinds 1..5 come here, giving indexes 0..4; the soul has its own Setup.
  const BonusLook& look = kLooks[Kind() - 1];
  Sprite = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteTextureSwap(Sprite, iTextureCreate(look.picture));
  HalfHeight = 12;
  HalfWidth = 12;
  Y = -265;
  Taken = false;

  const std::int32_t range = Game->LevelLength() - 400;
  bool found = false;
  for (int attempt = 0; attempt < kBonusPlacementTries && !found; ++attempt) {
    X = Random(range);
    found = AcceptableBonusX(X);
  }
  // The scan from 501 upward runs only when every draw failed. If it finds nothing too, X keeps
  // the last draw.
  for (std::int32_t x = 501; !found && x < range; ++x) {
    if (AcceptableBonusX(x)) {
      X = x;
      found = true;
    }
  }

  // The rectangle is taken once at ground level: a bonus lifted onto one
  // obstacle is still tested against the others where it first lay.
  const TRect lying = Rect();
  for (const auto& thing : Game->FirstPlaneThings)
    if (thing && RectsOverlap(lying, thing->Rect())) Y = thing->Y + thing->HalfHeight + 12;

  iSpriteScaleSet(Sprite, look.scale);
  // Level units become sprite units by dividing by 25, with x shifted by 16, the same mapping the
  // obstacles use.
  iSpriteLocationSet(Sprite, {static_cast<float>(X / 25.0L - 16), static_cast<float>(Y / 25.0L)});
}

void TSoul::Setup() {
  Sprite = iSpriteCreate(kSpriteMesh, Camera);

  Particles = iParticleCreate("data\\particle_globe.dds", 10);
  iParticleRenderModeSet(Particles, 0);
  iParticleGravitySet(Particles, {0, 0, 0});
  iParticleAirResistanceSet(Particles, -1);
  iParticleColorSet(Particles, {1, 1, 1}, {0.6f, 0.85f, 0.95f});
  iParticleLifeTimeSet(Particles, 0.5f);

  Emitter = iParticleEmitterCreate(Particles);
  iParticleEmitterLocationSet(Emitter, {-2.5f, -2.5f, 0});
  iParticleEmitterDirectionSet(Emitter, {-1, -1, -1}, {1, 1, 1});
  iParticleEmitterScaleSet(Emitter, {1, 1}, {1, 1});
  iParticleShow(Particles);

  HalfHeight = 12;
  HalfWidth = 12;
  Y = -265;
}

void TSoul::Step() {
  // X relative to the camera, divided by 25 and then 4.5: X 1000 with the camera at 100 gives 8.
  const GameTime ex = (static_cast<GameTime>(X) - Game->CameraX()) / 25.0L / 4.5L;
  iParticleEmitterLocationSet(Emitter, {static_cast<float>(ex), -3.5f, 0});
  iParticleEmitterEmit(Emitter, 10, 1);
}

TBonus* NewBonus(std::uint8_t kind) {
  switch (kind) {
    case 1: return new TExtra100;
    case 2: return new TLife50;
    case 3: return new TDecrement50;
    case 4: return new TTimeSlow;
    case 5: return new TElixir;
    default: return nullptr;
  }
}

void CollectBonuses() {
  THero& hero = *Game->Hero;
  // The hero's box is 24 wide and 50 tall, centred on the hero.
  const TRect heroBox{hero.X - 12, hero.Y - 25, hero.X + 12, hero.Y + 25};
  // Read once for the whole pass.
  const bool sound = Settings.sound != 0;
  for (std::size_t i = 0; i < Game->Bonuses.size(); ++i) {
    TBonus& bonus = *Game->Bonuses[i];
    if (bonus.Taken || !RectsOverlap(heroBox, bonus.Rect())) continue;
    switch (bonus.Kind()) {
      case 1:
        Game->Score += 100;
        if (sound) iSoundPlayNow(MoneySound, 0);
        break;
      case 2:
        GainLife();
        if (sound) iSoundPlay(DrinkingSound, 0);
        break;
      case 3:
        // Never below zero: a score of 30 becomes 0.
        Game->Score = std::max(Game->Score - 50, 0);
        if (sound) iSoundPlayNow(BadBonusSound, 0);
        break;
      case 4:
        Game->TimeSlowStart = iSystemTimer();
        Game->TimeSlowActive = true;
        // The boss is not in these lists and keeps its pace.
        for (auto& enemy : Game->GroundEnemies) enemy->StepInterval = 0.2L;
        for (auto& enemy : Game->AirEnemies) enemy->StepInterval = 0.2L;
        break;
      case 5:
        Game->StunStart = iSystemTimer();
        Game->StunActive = true;
        if (sound) iSoundPlayNow(DrinkingSound, 0);
        hero.StopWalking();
        if (sound) iSoundPlayNow(BadBonusSound, 0);
        break;
      // The soul (kind 6) restores life without a sound.
      case 6:
        GainLife();
        break;
      default:
        break;
    }
    // Set after the effect for every kind, so each bonus acts once and is skipped from then on.
    bonus.Taken = true;
  }
}
