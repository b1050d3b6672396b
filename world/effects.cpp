// The frost cloud, the rolling stone, and the clocks that end the time slow,
// the lightning pictures, the stun and the quake.
#include "world/effects.h"

#include "core/globals.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "pickups/obstacle.h"
#include "world/game.h"

namespace {

// Moves a sprite vertically by dy, keeping its x; the quake's shake is built from these relative
// shifts.
void ShiftSpriteY(iHandle sprite, float dy) {
  iVector2 at = iSpriteLocation(sprite);
  at.y += dy;
  iSpriteLocationSet(sprite, at);
}

// Puts a sprite at an absolute height, keeping its x; used to undo the accumulated shake.
void SetSpriteY(iHandle sprite, float y) {
  iVector2 at = iSpriteLocation(sprite);
  at.y = y;
  iSpriteLocationSet(sprite, at);
}

// Screen x (world units) of a level pixel x under the current camera.

std::int32_t HeroX() { return Game->Hero ? Game->Hero->X : 400; }
// With no hero, spells launch as if facing right.
bool HeroFacingRight() { return Game->Hero ? Game->Hero->FacingRight : true; }

}  // namespace

// The square spans 50 pixels, 25 each side of (x, y).
void HitFirstEnemyAround(std::int32_t x, std::int32_t y, std::int32_t damage) {
  const TRect square{x - 25, y - 25, x + 25, y + 25};
  // Returns after the first overlapping walking enemy, so one call hurts at most one target, and
  // the boss only when no walking enemy overlaps.
  for (auto& enemy : Game->GroundEnemies) {
    if (RectsOverlap(square, enemy->Rect())) {
      enemy->TakeHit(damage);
      return;
    }
  }
  if (Game->Boss && RectsOverlap(square, Game->Boss->Rect())) Game->Boss->TakeHit(damage);
}

void TFroze::Launch() {
  const std::int32_t heroX = HeroX();
  FacingRight = HeroFacingRight();
  X = FacingRight ? heroX + 30 : heroX - 30;
  // The hero's distance from the camera, divided by 100; the emitter then stands half a unit ahead
  // of it on the facing side.
  const float offset = static_cast<float>(heroX - Game->CameraX()) / 100.0f;
  Game->FrostEmitterLocation = {FacingRight ? offset + 0.5f : offset - 0.5f, -4, 0};
  iParticleEmitterLocationSet(Game->FrostEmitter, Game->FrostEmitterLocation);
  Y = -247;
  Steps = 0;
  Finished = false;
}

void TFroze::Step() {
  // The puff leaves from where the emitter stands before this frame's move.
  iParticleEmitterEmit(Game->FrostEmitter, 20, 1);
  // Six pixels per step over 101 steps: the cloud travels 606 pixels before Finished is set.
  X += FacingRight ? 6 : -6;
  Game->FrostEmitterLocation.x = static_cast<float>(X - Game->CameraX()) / 100.0f;
  iParticleEmitterLocationSet(Game->FrostEmitter, Game->FrostEmitterLocation);
  HitFirstEnemyAround(X, Y, 20);
  Steps += 1;
  if (Steps > 100) Finished = true;
}

void TRollingStone::Launch() {
  const std::int32_t heroX = HeroX();
  FacingRight = HeroFacingRight();
  X = FacingRight ? heroX + 30 : heroX - 30;
  SetSpriteY(Game->StoneSprite, -10);
  Y = -247;
  Steps = 0;
  Finished = false;
  Picture = 1;
  iSpriteTextureSwap(Game->StoneSprite, Game->StoneTextures[1]);
  iSpriteShow(Game->StoneSprite);
}

void TRollingStone::Step() {
  X += FacingRight ? 6 : -6;
  // A Picture outside 1..3 is treated as 1, so the index into StoneTextures stays in range.
  const int previous = (Picture >= 1 && Picture <= 3) ? Picture : 1;
  if (FacingRight) {
    // Facing right cycles 1, 2, 3, 1; facing left cycles 3, 2, 1, 3, so the stone turns with its
    // direction.
    Picture = previous < 3 ? previous + 1 : 1;
  } else {
    Picture = previous > 1 ? previous - 1 : 3;
  }
  iSpriteTextureSwap(Game->StoneSprite, Game->StoneTextures[previous]);
  iSpriteTextureSwap(Game->StoneSprite, Game->StoneTextures[Picture]);
  iVector2 at = iSpriteLocation(Game->StoneSprite);
  at.x = Game->ScreenX(X);
  iSpriteLocationSet(Game->StoneSprite, at);
  HitFirstEnemyAround(X, Y, 20);
  Steps += 1;
  // Finished becomes true on the 201st step, after 1206 pixels of travel.
  Finished = Steps > 200;
}

void TGame::RunEffectClocks() {
  // 1. The time slow ends.
  if (TimeSlowActive && iSystemTimer() - TimeSlowStart > 5) {
    TimeSlowActive = false;
    for (auto& enemy : GroundEnemies) enemy->StepInterval = 0.1L;
    for (auto& enemy : AirEnemies) enemy->StepInterval = 0.1L;
  }
  // 2. The lightning pictures go.
  if (LightningActive && iSystemTimer() - LightningStart > 0.2) {
    LightningActive = false;
    iSpriteHide(Light1Sprite);
    iSpriteHide(Light2Sprite);
  }
  // 3. The stun ends.
  if (StunActive && iSystemTimer() - StunStart > 2) StunActive = false;
  // 4. The quake ends: the shaken sprites go back to their resting heights.
  if (QuakeActive && iSystemTimer() - QuakeStart > 4) {
    // Clearing QuakeActive here keeps step 5 from shaking again on the ending frame; the sprites
    // are set to fixed resting heights rather than shifted back, so any accumulated offset is
    // discarded.
    QuakeActive = false;
    ShakeShift = 0;
    for (iHandle sprite : FirstPlaneSprites) SetSpriteY(sprite, -12);
    for (iHandle sprite : GrassSprites) SetSpriteY(sprite, -11.2f);
    if (Hero) {
      SetSpriteY(Hero->BodySprite, static_cast<float>(Hero->Y) / 25.0f);
      Hero->PlaceWeapon();
    }
    for (iHandle sprite : SecondPlaneSprites) SetSpriteY(sprite, -9.5f);
    for (auto& thing : FirstPlaneThings) SetSpriteY(thing->Sprite, static_cast<float>(thing->Y) / 25.0f);
  }
  // 5. The shake, alternating up and down from frame to frame.
  if (QuakeActive) {
    // The sign flips every frame, so the shifts alternate +0.4, -0.4 and ShakeShift swings between
    // 0 and one shift instead of drifting.
    ShakeUp = !ShakeUp;
    const float a = ShakeUp ? 1.0f : -1.0f;
    ShakeShift += a * 0.4f;
    for (iHandle sprite : FirstPlaneSprites) ShiftSpriteY(sprite, a * 0.4f);
    for (iHandle sprite : GrassSprites) ShiftSpriteY(sprite, a * 0.4f);
    if (Hero) {
      ShiftSpriteY(Hero->BodySprite, a * 0.4f);
      ShiftSpriteY(Hero->WeaponSprite, a * 0.4f);
    }
    // The second plane, scenery and first-plane things move half as far (0.2) as the first plane,
    // grass and hero (0.4).
    for (iHandle sprite : SecondPlaneSprites) ShiftSpriteY(sprite, a * 0.2f);
    for (const SceneryItem& item : Scenery) ShiftSpriteY(item.Sprite, a * 0.2f);
    for (auto& thing : FirstPlaneThings) ShiftSpriteY(thing->Sprite, a * 0.2f);
  }
}
