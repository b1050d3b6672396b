/*
 * Drives flying enemies of three kinds and the missiles they shoot at the hero. A kind number from
 * 1 to 3 picks a row of kKinds, which gives the pictures, scales, head offsets, launch distance
 * and missile damage. At setup the enemy gets a random start and facing. Each update moves the
 * enemy's missiles and drops the spent ones. It turns the head toward the hero while he is 300 to
 * 400 units ahead and fires once the aim is close enough. On a timer it steps the wing frame and
 * the flight, turning back past either end of the level.
 */
#include "enemies/air_enemy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/host.h"
#include "hero/hero.h"
#include "world/game.h"

namespace {

// Order: flying rat, dino, mini dragon.
const AirEnemyConstants kKinds[3] = {
    {"data\\frl%d.png", "data\\frr%d.png", "data\\frhl.png", "data\\frhr.png", {2.0f, 1.0f}, {0.5f, 0.5f}, 12,
     25, 1.0f, -1.0f, -0.3f, 30, 10},
    {"data\\dinosl%d.png", "data\\dinosr%d.png", "data\\dinohl.png", "data\\dinohr.png", {4.0f, 2.0f},
     {1.0f, 1.0f}, 25, 50, 2.5f, -2.5f, -1.0f, 60, 20},
    {"data\\drml%d.png", "data\\drmr%d.png", "data\\drmhl.png", "data\\drmhr.png", {4.0f, 2.0f}, {1.0f, 1.0f},
     25, 50, 2.5f, -2.5f, 0.0f, 60, 30},
};

// Used only to turn Aim from radians into the degrees the head sprite's orientation takes.
constexpr GameTime kPi = 3.14159265358979323846264338327950288L;
// World units flown per wing step; the enemy moves only when its frame advances.
constexpr std::int32_t kFlightStep = 24;
// Radians the head turns toward its target per update.
constexpr GameTime kAimStep = 0.2L;

}  // namespace

const AirEnemyConstants& AirEnemyKindConstants(std::uint8_t kind) {
  // An index of kind - 1 outside 0..2 would read past the three rows, so any other kind aborts.
  if (kind < 1 || kind > 3) std::abort();
  return kKinds[kind - 1];
}

// --- Missiles ----------------------------------------------------------------

TAirEnemyMissile::~TAirEnemyMissile() {
  // Only the texture is freed here; UpdateKind destroys the sprite when it removes a spent
  // missile.
  if (Texture != 0) iTextureDestroy(Texture);
}

void TAirEnemyMissile::Setup() {
  Sprite = iSpriteCreate(kSpriteMesh, Camera);
  Texture = iTextureCreate("data\\drmm.png");
  iSpriteTextureSwap(Sprite, Texture);
  iSpriteScaleSet(Sprite, {0.5f, 0.5f});
  Spent = false;
}

void TAirEnemyMissile::Update() {
  if (Spent) return;
  // Whatever the sign of the angle, a missile only ever goes down and forward.
  const auto dx = static_cast<std::int32_t>(std::trunc(std::fabs(std::cos(Angle) * 8)));
  const auto dy = static_cast<std::int32_t>(std::trunc(std::fabs(std::sin(Angle) * 8)));
  X += FacingRight ? dx : -dx;
  Y -= dy;
  iSpriteLocationSet(Sprite, {Game->ScreenX(X), static_cast<float>(Y / 25.0L)});

  THero& hero = *Game->Hero;
  // A 16-unit square tested against a box of 24 by 50 around the hero.
  const TRect box{X - 8, Y - 8, X + 8, Y + 8};
  const TRect heroBox{hero.X - 12, hero.Y - 25, hero.X + 12, hero.Y + 25};
  if (RectsOverlap(box, heroBox)) {
    Spent = true;
    iSpriteHide(Sprite);
    hero.Hurt(Damage);
  }
  // Testing Spent first keeps a missile that already hit the hero from being hidden a second time.
  if (!Spent && Y < -280) {
    Spent = true;
    iSpriteHide(Sprite);
  }
}

// --- Flying enemies ----------------------------------------------------------

TAirEnemy::~TAirEnemy() {
  // Frames are numbered 1 to 4, matching Frame, and a texture handle of 0 was never created.
  for (int i = 1; i <= 4; ++i)
    if (FlyLeft[i] != 0) iTextureDestroy(FlyLeft[i]);
  for (int i = 1; i <= 4; ++i)
    if (FlyRight[i] != 0) iTextureDestroy(FlyRight[i]);
  if (HeadLeft != 0) iTextureDestroy(HeadLeft);
  if (HeadRight != 0) iTextureDestroy(HeadRight);
}

void TAirEnemy::SetupKind() {
  const AirEnemyConstants& k = AirEnemyKindConstants(KindNumber());
  const std::int32_t length = Game->LevelLength();

  BodySprite = iSpriteCreate(kSpriteMesh, Camera);
  HeadSprite = iSpriteCreate(kSpriteMesh, Camera);

  for (int i = 1; i <= 4; ++i) FlyLeft[i] = LoadNumberedPicture(k.flyLeft, i);
  for (int i = 1; i <= 4; ++i) FlyRight[i] = LoadNumberedPicture(k.flyRight, i);
  HeadLeft = iTextureCreate(k.headLeft);
  HeadRight = iTextureCreate(k.headRight);

  iSpriteScaleSet(BodySprite, k.bodyScale);

  X = 200 + Random(length - 400);
  Y = 50 + Random(200);
  HalfHeight = k.halfHeight;
  HalfWidth = k.halfWidth;
  FacingRight = Random(2) == 1;
  Reward = 10;
  HitPoints = 10;
  Dead = false;

  iSpriteLocationSet(BodySprite, {static_cast<float>(X / 25.0L - 16), static_cast<float>(Y / 25.0L)});
  iSpriteScaleSet(HeadSprite, k.headScale);

  StepInterval = 0.1L;
  Frame = 1;

  iSpriteTextureSwap(BodySprite, FacingRight ? FlyRight[1] : FlyLeft[1]);
  iSpriteTextureSwap(HeadSprite, FacingRight ? HeadRight : HeadLeft);

  // The head is placed relative to the body sprite, so the body's location must be set first.
  PlaceHead();
  Reloading = false;
  Aim = 0;
}

void TAirEnemy::UpdateKind() {
  for (auto& missile : Missiles) missile->Update();
  // The index moves on after a removal too: the missile that slid into the
  // freed place waits for the next update.
  for (std::size_t i = 0; i < Missiles.size(); ++i) {
    if (Missiles[i]->Spent) {
      iSpriteDestroy(Missiles[i]->Sprite);
      Missiles.erase(Missiles.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  const THero& hero = *Game->Hero;
  // Positive when the hero lies on the side the enemy faces. Example: facing right at X 1000 with
  // the hero at 1350 gives 350, which is in range.
  const std::int32_t ahead = FacingRight ? hero.X - X : X - hero.X;
  if (300 < ahead && ahead < 400) {
    // The angle to the hero matters only while he is in range: measured then.
    const GameTime dx = std::abs(X - hero.X);
    const GameTime dy = std::abs(Y - hero.Y);
    // With both distances taken as absolute, atan2 gives 0..π/2; it is negated when the hero is to
    // the right. Example: dx 350 and dy 100 give about 0.28, which becomes -0.28.
    GameTime target = std::atan2(dy, dx);
    if (hero.X > X) target = -target;
    // Steps of 0.2 against a tolerance of 0.1 always land within it. Example: from Aim 0 toward
    // -0.28, one step reaches -0.2, and the next update fires.
    if (std::fabs(target - Aim) > 0.1L) {
      Aim += target >= Aim ? kAimStep : -kAimStep;
    } else if (!Reloading) {
      Fire();
    }
  }

  iSpriteOrientationSet(HeadSprite, static_cast<float>(Aim * 180 / kPi));

  // A shot is possible again 0.36 after the last one.
  if (iSystemTimer() - LastShotTime > 0.36L) Reloading = false;

  const GameTime now = iSystemTimer();
  if (now - LastStepTime > StepInterval) {
    LastStepTime = now;
    // The frames cycle 1, 2, 3, 4, 1.
    const std::uint8_t next = Frame >= 4 ? 1 : Frame + 1;
    if (FacingRight)
      ChangePicture(BodySprite, FlyRight[Frame], FlyRight[next]);
    else
      ChangePicture(BodySprite, FlyLeft[Frame], FlyLeft[next]);
    Frame = next;

    X += FacingRight ? kFlightStep : -kFlightStep;

    iVector2 at = iSpriteLocation(BodySprite);
    at.x = Game->ScreenX(X);
    iSpriteLocationSet(BodySprite, at);
    PlaceHead();

    // Past 100 units beyond either end the enemy turns back toward the level.
    if (X < -100) TurnTo(false);
    if (X > Game->LevelLength() + 100) TurnTo(true);
  }
}

void TAirEnemy::PlaceHeadKind() {
  const AirEnemyConstants& k = AirEnemyKindConstants(KindNumber());
  iVector2 at = iSpriteLocation(BodySprite);
  at.x += FacingRight ? k.headOffsetRight : k.headOffsetLeft;
  at.y += k.headOffsetY;
  iSpriteLocationSet(HeadSprite, at);
  // The head bobs with the wings.
  if (Frame == 1 || Frame == 3) {
    iVector2 head = iSpriteLocation(HeadSprite);
    head.y += Frame == 1 ? -0.15f : 0.15f;
    iSpriteLocationSet(HeadSprite, head);
  }
}

void TAirEnemy::FireKind() {
  const AirEnemyConstants& k = AirEnemyKindConstants(KindNumber());
  Missiles.push_back(std::make_unique<TAirEnemyMissile>());
  TAirEnemyMissile& missile = *Missiles.back();
  missile.Setup();
  missile.Angle = Aim;
  missile.FacingRight = FacingRight;
  // The missile starts launchDistance ahead of the enemy on the side it faces.
  missile.X = FacingRight ? X + k.launchDistance : X - k.launchDistance;
  missile.Y = Y;
  missile.Damage = k.missileDamage;
  // The new sprite stands at the world's centre: put it at the launch point
  // before it is first drawn.
  iSpriteLocationSet(missile.Sprite, {Game->ScreenX(missile.X), static_cast<float>(missile.Y / 25.0L)});
  iSpriteShow(missile.Sprite);
  // Cleared again by UpdateKind once 0.36 has passed.
  Reloading = true;
  LastShotTime = iSystemTimer();
}

// Whether or not the facing changes, the head is set level again with Aim 0, so aiming starts
// over.
void TAirEnemy::TurnTo(bool left) {
  if (left && FacingRight) {
    iSpriteTextureSwap(BodySprite, FlyRight[Frame]);
    FacingRight = false;
    Frame = 1;
    iSpriteTextureSwap(BodySprite, FlyLeft[1]);
    ChangePicture(HeadSprite, HeadRight, HeadLeft);
    PlaceHead();
  } else if (!left && !FacingRight) {
    iSpriteTextureSwap(BodySprite, FlyLeft[Frame]);
    FacingRight = true;
    Frame = 1;
    iSpriteTextureSwap(BodySprite, FlyRight[1]);
    ChangePicture(HeadSprite, HeadLeft, HeadRight);
    PlaceHead();
  }
  iSpriteOrientationSet(HeadSprite, 0);
  Aim = 0;
}

void TAirEnemy::TakeHit(std::int32_t damage) {
  HitPoints -= damage;
  if (HitPoints <= 0) {
    THero& hero = *Game->Hero;
    Game->Score += Reward;
    hero.Life += Reward;
    // Reaching the cap raises it through NextLifeCap, while life itself never goes above 950.
    if (hero.Life >= hero.LifeCap) hero.LifeCap = NextLifeCap(hero.LifeCap);
    if (hero.Life > 950) hero.Life = 950;
    Dead = true;
  }
}

void TAirEnemy::SetSpritesVisible(bool visible) {
  const auto apply = [visible](iHandle sprite) {
    if (visible)
      iSpriteShow(sprite);
    else
      iSpriteHide(sprite);
  };
  apply(BodySprite);
  apply(HeadSprite);
  for (const auto& missile : Missiles) {
    // A spent missile stays hidden until its owner removes it.
    if (visible && missile->Spent) continue;
    apply(missile->Sprite);
  }
}

// Any kind outside 1..3 gives nullptr.
TAirEnemy* NewAirEnemy(std::uint8_t kind) {
  switch (kind) {
    case 1: return new TFlyingRat;
    case 2: return new TDino;
    case 3: return new TMiniDragon;
    default: return nullptr;
  }
}
