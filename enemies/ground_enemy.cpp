/*
 * Sets up, moves, animates and fights the six walking kinds from one table of per-kind constants,
 * each kind's virtual methods forwarding to the shared *Kind methods, which look up their row by
 * KindNumber. SetupKind loads the pictures and chooses a start X: a fixed spot near the level's
 * end for the big kinds, a free random spot for the others. UpdateKind runs every frame. Once per
 * StepInterval it redraws, advances the walk picture, steps unless Blocked and turns toward a
 * nearby hero; a separate three-frame weapon swing ends in Strike and a short cooldown. TakeHit
 * pays out and may drop a soul when hit points run out.
 */
#include "enemies/ground_enemy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "engine/host.h"
#include "data/settings.h"
#include "hero/hero.h"
#include "pickups/bonus.h"
#include "pickups/obstacle.h"
#include "world/game.h"

namespace {

// Order: goblin, weak ork, ork, strong ork, cannibal, ogre. The ogre's weapon
// pictures are drawn mirrored, so its left set is the "r" files and its weapon
// stands behind the body.
const GroundEnemyConstants kKinds[6] = {
    {"data\\gsl%d.png", "data\\gsr%d.png", "data\\gwl%d.png", "data\\gwr%d.png", {1.0f, 2.0f}, false,
     {0, 0}, -247, 25, 12, 15, 5, 60, 10, 5, 0.35f, -0.35f, 0.0f, true},
    {"data\\slosl%d.png", "data\\slosr%d.png", "data\\slowl%d.png", "data\\slowr%d.png", {1.2f, 2.2f}, true,
     {1.3f, 1.3f}, -242, 30, 15, 20, 10, 60, 10, 10, 0.58f, -0.58f, 0.35f, true},
    {"data\\osl%d.png", "data\\osr%d.png", "data\\owl%d.png", "data\\owr%d.png", {1.4f, 2.4f}, true,
     {1.6f, 1.6f}, -240, 36, 18, 25, 10, 60, 10, 20, 0.7f, -0.7f, 0.4f, true},
    {"data\\siosl%d.png", "data\\siosr%d.png", "data\\siowl%d.png", "data\\siowr%d.png", {1.6f, 2.6f}, true,
     {1.9f, 1.9f}, -236, 40, 20, 30, 15, 60, 10, 15, 1.0f, -1.0f, 0.0f, true},
    {"data\\lsl%d.png", "data\\lsr%d.png", "data\\lwl%d.png", "data\\lwr%d.png", {2.0f, 4.0f}, true,
     {2.5f, 2.5f}, -210, 50, 25, 100, 30, 80, 25, 25, 1.3f, -1.3f, 1.1f, false},
    {"data\\ogrsl%d.png", "data\\ogrsr%d.png", "data\\ogrwr%d.png", "data\\ogrwl%d.png", {2.0f, 4.0f}, true,
     {3.0f, 3.0f}, -210, 50, 25, 100, 30, 80, 25, 25, -0.4f, 0.4f, 1.1f, false},
};

// World units per walk step. Blocked probes exactly this far ahead and UpdateKind moves exactly
// this far, so the two stay in step.
constexpr std::int32_t kStep = 12;

// The level repeats every 1600 units, and offsets 1201..1519 of each stretch are lava. For
// example, x = 2900 gives o = 1300, which is inside. A negative x gives a negative remainder, so
// it is never inside.
bool InLavaStretch(std::int32_t x) {
  const std::int32_t o = x % 1600;
  return 1200 < o && o < 1520;
}

}  // namespace

// The table is indexed by kind - 1, so kind 1 reads row 0; out-of-range kinds abort instead of
// reading past the table.
const GroundEnemyConstants& GroundEnemyKindConstants(std::uint8_t kind) {
  if (kind < 1 || kind > 6) std::abort();
  return kKinds[kind - 1];
}

// Only slots 1..9 and 1..3 are used; slot 0 is never loaded, and zero handles are skipped.
TGroundEnemy::~TGroundEnemy() {
  for (int i = 1; i <= 9; ++i)
    if (WalkLeft[i] != 0) iTextureDestroy(WalkLeft[i]);
  for (int i = 1; i <= 9; ++i)
    if (WalkRight[i] != 0) iTextureDestroy(WalkRight[i]);
  for (int i = 1; i <= 3; ++i)
    if (WeaponRight[i] != 0) iTextureDestroy(WeaponRight[i]);
  for (int i = 1; i <= 3; ++i)
    if (WeaponLeft[i] != 0) iTextureDestroy(WeaponLeft[i]);
}

void TGroundEnemy::SetupKind() {
  const GroundEnemyConstants& k = GroundEnemyKindConstants(KindNumber());
  const bool big = IsBig();
  const std::int32_t length = Game->LevelLength();

  BodySprite = iSpriteCreate(kSpriteMesh, Camera);
  WeaponSprite = iSpriteCreate(kSpriteMesh, Camera);

  for (int i = 1; i <= 9; ++i) WalkLeft[i] = LoadNumberedPicture(k.walkLeft, i);
  for (int i = 1; i <= 9; ++i) WalkRight[i] = LoadNumberedPicture(k.walkRight, i);
  for (int i = 1; i <= 3; ++i) WeaponLeft[i] = LoadNumberedPicture(k.weaponLeft, i);
  for (int i = 1; i <= 3; ++i) WeaponRight[i] = LoadNumberedPicture(k.weaponRight, i);

  iSpriteScaleSet(BodySprite, k.bodyScale);

  Reward = k.reward;
  HitPoints = k.hitPoints;
  Dead = false;
  HalfHeight = k.halfHeight;
  HalfWidth = k.halfWidth;
  // Y and the half sizes must be set before the placement lambda below, which builds the body box
  // from them.
  Y = k.y;
  if (big) Awake = false;

  if (big) {
    // With a level length of 8000, the cannibal starts at 7100 and the ogre at 7500. That is the
    // arena's right wall, so the ogre can first step only once facing left.
    X = KindNumber() == 5 ? length - 900 : length - 500;
  } else {
    const auto acceptable = [&](std::int32_t x) {
      if (x < 500 || InLavaStretch(x)) return false;
      const TRect body{x - HalfWidth, Y - HalfHeight, x + HalfWidth, Y + HalfHeight};
      for (const auto& thing : Game->FirstPlaneThings)
        if (thing && RectsOverlap(body, thing->Rect())) return false;
      return true;
    };
    // Random draws first; a level packed so tight that they all fail gets the
    // first free place from the left instead of an endless loop.
    bool found = false;
    for (int attempt = 0; attempt < kPlacementTries && !found; ++attempt) {
      // Each draw is checked by acceptable, which rejects anything left of 500, on lava or
      // overlapping a first-plane thing.
      X = Random(length - 400);
      found = acceptable(X);
    }
    // The sweep runs from 500 to length - 401. If it finds nothing too, X keeps the last random
    // draw.
    for (std::int32_t x = 500; !found && x <= length - 401; ++x) {
      if (acceptable(x)) {
        X = x;
        found = true;
      }
    }
  }

  // Sprite space is world units divided by 25 with x shifted by 16. For example, X = 1000 gives x
  // = 24, and the goblin's Y = -247 gives about -9.88.
  iSpriteLocationSet(BodySprite, {static_cast<float>(X / 25.0L - 16), static_cast<float>(Y / 25.0L)});

  // Big kinds take their weapon scale here. The common kinds get theirs only after the picture
  // swap, and only when weaponScaled is set, which it is not for the goblin.
  if (big) iSpriteScaleSet(WeaponSprite, k.weaponScale);

  Walking = true;
  // This one interval paces both the walk steps and the weapon swing frames.
  StepInterval = 0.1L;
  FacingRight = Random(2) == 1;
  WalkFrame = 1;
  WeaponFrame = 1;

  iSpriteTextureSwap(BodySprite, FacingRight ? WalkRight[1] : WalkLeft[1]);
  iSpriteTextureSwap(WeaponSprite, FacingRight ? WeaponRight[1] : WeaponLeft[1]);
  if (!big && k.weaponScaled) iSpriteScaleSet(WeaponSprite, k.weaponScale);

  // Runs after the body picture and location are set, because the weapon is placed relative to the
  // body sprite.
  PlaceWeapon();
  Cooldown = false;

  // Only rows with hasDeathSound (the four common kinds) get a death sound. For the others
  // DeathSound stays 0, which TakeHit checks before playing.
  if (k.hasDeathSound) DeathSound = iSoundCreate("sound\\goblin_die.wav", 0);
  CrySound = iSoundCreate("sound\\cry.wav", 0);
}

void TGoblin::Setup() {
  try {
    SetupKind();
  } catch (const std::exception&) {
    std::fputs("AAA\n", stderr);
  } catch (...) {
    std::fputs("AAA\n", stderr);
  }
}

// The probe is the body box moved one step in the facing direction; every test below is made
// against that next position.
bool TGroundEnemy::Blocked() const {
  const std::int32_t s = FacingRight ? kStep : -kStep;
  const TRect probe{X - HalfWidth + s, Y - HalfHeight, X + HalfWidth + s, Y + HalfHeight};
  const std::int32_t a = X + s;
  const std::int32_t length = Game->LevelLength();

  // Things are first narrowed by the probe's x range, then tested exactly by rectangle overlap.
  if (Game->AnyFirstPlaneThingMeeting(probe.x1, probe.x2, [&](const TFirstPlaneThing& thing) {
        return RectsOverlap(probe, thing.Rect());
      })) {
    return true;
  }

  if (IsBig()) {
    // The big kinds are held between length - 1300 and length - 500, both ends excluded. With
    // length 8000, probes from 6701 to 7499 pass.
    if (a >= length - 500 || a <= length - 1300) return true;
  } else {
    // The common kinds test their current X, not the probe, against the level's ends.
    if (X < 0 || X > length) return true;
    // C++ keeps the sign of the dividend, so a negative probe never matches.
    const std::int32_t o = a % 1600;
    // The two bands are 13 units wide and steps are 12, so a walker moving one step at a time
    // cannot skip over a band. For example, a = 4460 gives o = 1260, which blocks.
    if ((1260 <= o && o <= 1272) || (1432 <= o && o <= 1444)) return true;
  }

  // The hero blocks only a leftward step; this box is wider than the one StrikeKind hits.
  if (!FacingRight && Game->Hero) {
    const THero& hero = *Game->Hero;
    const TRect heroBox{hero.X - 18, hero.Y - 25, hero.X + 18, hero.Y + 25};
    if (RectsOverlap(probe, heroBox)) return true;
  }
  return false;
}

void TGroundEnemy::UpdateKind() {
  const GroundEnemyConstants& k = GroundEnemyKindConstants(KindNumber());
  // The hero is dereferenced without a check, so Update needs Game->Hero to be set.
  const THero& hero = *Game->Hero;

  // The cooldown clears 0.12 s after the last blow, which lets a new swing start.
  if (iSystemTimer() - LastBlowTime > 0.12L) Cooldown = false;

  const GameTime stepNow = iSystemTimer();
  if (stepNow - LastStepTime > StepInterval) {
    PlaceOnScreen();
    LastStepTime = stepNow;
    if (Walking) {
      // The walk cycle runs 2..9 and then wraps to 2, so frame 1 shows only right after Setup or a
      // turn. For example, 9 becomes 2.
      const std::uint8_t next = WalkFrame >= 9 ? 2 : WalkFrame + 1;
      if (FacingRight)
        ChangePicture(BodySprite, WalkRight[WalkFrame], WalkRight[next]);
      else
        ChangePicture(BodySprite, WalkLeft[WalkFrame], WalkLeft[next]);
      WalkFrame = next;

      if (!Blocked()) X += FacingRight ? kStep : -kStep;

      const std::int32_t d = hero.X - X;
      const std::int32_t distance = std::abs(d);
      // The hero counts as near between 26 and 199 units away, and d <= 0 means the hero is level
      // with or left of the enemy. For example, d = 100 gives TurnTo(false), facing right.
      // Otherwise a blocked walker reverses, since TurnTo(FacingRight) turns a right-facing walker
      // left.
      if (25 < distance && distance < 200)
        TurnTo(d <= 0);
      else if (Blocked())
        TurnTo(FacingRight);
    }
  }

  // Attacking stays set until the swing completes, even if the hero moves away.
  if (std::abs(X - hero.X) < k.attackDistance && !Cooldown) Attacking = true;

  const GameTime swingNow = iSystemTimer();
  if (Attacking && swingNow - LastSwingTime > StepInterval) {
    LastSwingTime = swingNow;
    iHandle* pictures = FacingRight ? WeaponRight : WeaponLeft;
    // Frames 1 and 2 each advance once per interval. On reaching frame 3 the blow lands and the
    // weapon goes back to picture 1 in the same call.
    if (WeaponFrame == 1 || WeaponFrame == 2) {
      ChangePicture(WeaponSprite, pictures[WeaponFrame], pictures[WeaponFrame + 1]);
      ++WeaponFrame;
    } else if (WeaponFrame == 3) {
      iSpriteTextureSwap(WeaponSprite, pictures[3]);
      WeaponFrame = 1;
      Cooldown = true;
      LastBlowTime = iSystemTimer();
      // Called through the virtual Strike, so a kind's override is the one that runs.
      Strike();
      iSpriteTextureSwap(WeaponSprite, pictures[1]);
      Attacking = false;
    }
  }
}

void TGroundEnemy::StrikeKind() {
  const GroundEnemyConstants& k = GroundEnemyKindConstants(KindNumber());
  THero& hero = *Game->Hero;
  // The reach runs 30 units wide, from 10 to 40 units ahead of X in the facing direction.
  const std::int32_t x1 = FacingRight ? X + 10 : X - 40;
  const std::int32_t x2 = FacingRight ? X + 40 : X - 10;
  // The reach goes in with its y pair upside down: only the hero's own corners
  // test can then see it, which is how blows have always landed.
  const TRect reach{x1, Y + k.strikeHalfHeight, x2, Y - k.strikeHalfHeight};
  const TRect heroBox{hero.X - 12, hero.Y - 25, hero.X + 12, hero.Y + 25};
  if (RectsOverlap(reach, heroBox)) hero.Hurt(k.damage);
}

// Offsets are in sprite units, added to the body sprite's current location, so PlaceOnScreen must
// move the body first.
void TGroundEnemy::PlaceWeaponKind() {
  const GroundEnemyConstants& k = GroundEnemyKindConstants(KindNumber());
  iVector2 at = iSpriteLocation(BodySprite);
  at.x += FacingRight ? k.weaponOffsetRight : k.weaponOffsetLeft;
  at.y += k.weaponOffsetY;
  float sway = 0;
  switch (WalkFrame) {
    // Frames 1 and 0 get no sway; the others bob the weapon by 0.05 units, mirrored below for
    // leftward facing.
    case 2: case 5: case 6: case 9: sway = -0.05f; break;
    case 3: case 4: case 7: case 8: sway = 0.05f; break;
    default: break;
  }
  at.x += FacingRight ? sway : -sway;
  iSpriteLocationSet(WeaponSprite, at);
}

void TGroundEnemy::PlaceOnScreen() {
  iVector2 at = iSpriteLocation(BodySprite);
  // Only x follows the world position through ScreenX; the body's y set in Setup is kept.
  at.x = Game->ScreenX(X);
  iSpriteLocationSet(BodySprite, at);
  PlaceWeapon();
}

// Each branch swaps the current body picture before the new one, the pair iSpriteTextureSwap
// expects. The weapon keeps its swing frame across the turn. Walking is set even when no turn
// happens.
void TGroundEnemy::TurnTo(bool left) {
  if (left && FacingRight) {
    iSpriteTextureSwap(BodySprite, WalkRight[WalkFrame]);
    FacingRight = false;
    WalkFrame = 1;
    iSpriteTextureSwap(BodySprite, WalkLeft[1]);
    ChangePicture(WeaponSprite, WeaponRight[WeaponFrame], WeaponLeft[WeaponFrame]);
    PlaceWeapon();
  } else if (!left && !FacingRight) {
    iSpriteTextureSwap(BodySprite, WalkLeft[WalkFrame]);
    FacingRight = true;
    WalkFrame = 1;
    iSpriteTextureSwap(BodySprite, WalkRight[1]);
    ChangePicture(WeaponSprite, WeaponLeft[WeaponFrame], WeaponRight[WeaponFrame]);
    PlaceWeapon();
  }
  Walking = true;
}

void TGroundEnemy::TakeHit(std::int32_t damage) {
  HitPoints -= damage;
  // iSoundPlayNow restarts the cry on every hit; a zero-damage hit makes no sound.
  if (damage != 0 && Settings.sound != 0) iSoundPlayNow(CrySound, 0);

  // A dead enemy not yet removed still pays out: nothing here looks at Dead.
  if (HitPoints <= 0) {
    THero& hero = *Game->Hero;
    Game->Score += Reward;
    hero.Life += Reward;
    // Passing the cap raises it with NextLifeCap and calls Hurt(0); life is then clamped to 950
    // whatever the cap.
    if (hero.Life >= hero.LifeCap) {
      hero.LifeCap = NextLifeCap(hero.LifeCap);
      hero.Hurt(0);
    }
    if (hero.Life > 950) hero.Life = 950;
    Dead = true;
  }

  // iSoundPlay does not restart a death sound that is still playing.
  if (Dead && Settings.sound != 0 && DeathSound != 0) iSoundPlay(DeathSound, 0);

  if (Dead) {
    const int r = 1 + Random(5);
    // Three values of r (2, 3 and 4) drop a soul. Its X is set after Setup, so Setup's own
    // placement is overridden.
    if (r >= 2 && r <= 4) {
      Game->Bonuses.push_back(std::make_unique<TSoul>());
      TBonus& soul = *Game->Bonuses.back();
      soul.Setup();
      soul.X = X;
    }
  }
}

TGroundEnemy* NewGroundEnemy(std::uint8_t kind) {
  switch (kind) {
    case 1: return new TGoblin;
    case 2: return new TWeakOrk;
    case 3: return new TOrk;
    case 4: return new TStrongOrk;
    case 5: return new TCannibal;
    case 6: return new TOgr;
    default: return nullptr;
  }
}
