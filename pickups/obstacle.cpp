/*
 * Sets up the foreground obstacles and animates the fire. Each Setup takes its look, size and y,
 * then ChooseObstacleX places it outside the excluded stretches. The chosen x also keeps clear of
 * every other thing in Game->FirstPlaneThings, whose boxes are widened in x by the kind's margin.
 * TFire::Step changes the flame picture at most every tenth of a second and, on those steps, hurts
 * a hero touching the flame.
 */
#include "pickups/obstacle.h"

#include <cstdio>

#include "engine/host.h"
#include "hero/hero.h"
#include "world/game.h"

namespace {

// Indexed by KindNumber() - 1 for the three solid kinds.
struct SolidLook {
  const char* picture;
  iVector2 scale;
  std::int32_t y, halfHeight, halfWidth;
};

// Stub, small stone, big stone.
const SolidLook kSolids[3] = {
    {"data\\stub.png", {2.0f, 1.0f}, -265, 25, 12},
    {"data\\lstone.png", {1.0f, 1.0f}, -265, 25, 12},
    {"data\\bstone.png", {2.0f, 2.0f}, -250, 40, 25},
};

// Accepts x from 500 up unless its offset in each 1600-wide stretch lies in 1151..1569, a wider
// gap than the bonuses avoid.
bool AcceptableStretch(std::int32_t x) {
  if (x < 500) return false;
  const std::int32_t o = x % 1600;
  return !(1150 < o && o < 1570);
}

// Level x 900, y -265 become sprite (20, -10.6): 900 / 25 - 16 and -265 / 25.
iVector2 StartOfLevelLocation(std::int32_t x, std::int32_t y) {
  return {static_cast<float>(x / 25.0L - 16), static_cast<float>(y / 25.0L)};
}

}  // namespace

// Big stones keep 128 of extra room in x; the other kinds keep 64.
std::int32_t ObstacleSpacingMargin(std::uint8_t kind) { return kind == 3 ? 128 : 64; }

std::int32_t ChooseObstacleX(const TFirstPlaneThing& self, std::int32_t margin) {
  const std::int32_t range = Game->LevelLength() - 1350;
  const auto acceptable = [&](std::int32_t x) {
    if (!AcceptableStretch(x)) return false;
    // The candidate box uses this thing's own y and half sizes, so things at heights that do not
    // overlap never block each other.
    const TRect mine{x - self.HalfWidth, self.Y - self.HalfHeight, x + self.HalfWidth, self.Y + self.HalfHeight};
    for (const auto& other : Game->FirstPlaneThings) {
      // Null entries are skipped, and so is the thing itself when it is already listed, so it
      // never blocks its own place.
      if (!other || other.get() == &self) continue;
      const TRect widened{other->X - other->HalfWidth - margin, other->Y - other->HalfHeight,
                          other->X + other->HalfWidth + margin, other->Y + other->HalfHeight};
      if (RectsOverlap(mine, widened)) return false;
    }
    return true;
  };
  std::int32_t x = 0;
  for (int attempt = 0; attempt < kObstaclePlacementTries; ++attempt) {
    x = Random(range);
    if (acceptable(x)) return x;
  }
  // Only a level crowded far beyond what spawning makes gets here: take the
  // first free place from the left, or the last draw when there is none.
  for (std::int32_t candidate = 500; candidate < range; ++candidate)
    if (acceptable(candidate)) return candidate;
  // When nothing was free, the last random draw is used even though it failed the test.
  return x;
}

void TSolidThing::Setup() {
  const SolidLook& look = kSolids[KindNumber() - 1];
  const iHandle picture = iTextureCreate(look.picture);
  Sprite = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteTextureSwap(Sprite, picture);
  iSpriteScaleSet(Sprite, look.scale);
  Y = look.y;
  HalfHeight = look.halfHeight;
  HalfWidth = look.halfWidth;
  X = ChooseObstacleX(*this, ObstacleSpacingMargin(KindNumber()));
  iSpriteLocationSet(Sprite, StartOfLevelLocation(X, Y));
}

void TFire::Setup() {
  for (int i = 1; i <= 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "data\\fire%d.png", i);
    // Slot 0 stays unset; frames are 1..7.
    FlameTextures[i] = iTextureCreate(name);
  }
  const iHandle logs = iTextureCreate("data\\drova.png");

  Sprite = iSpriteCreate(kSpriteMesh, Camera);
  FlameSprite = iSpriteCreate(kSpriteMesh, Camera);
  Frame = 1;
  iSpriteTextureSwap(FlameSprite, FlameTextures[1]);

  iSpriteScaleSet(Sprite, {1.0f, 0.5f});
  iSpriteTextureSwap(Sprite, logs);
  Y = -275;
  HalfHeight = 25;
  HalfWidth = 12;
  iSpriteScaleSet(FlameSprite, {1.2f, 1.2f});

  // A fire keeps the kind-4 margin of 64.
  X = ChooseObstacleX(*this, ObstacleSpacingMargin(4));

  iSpriteLocationSet(Sprite, StartOfLevelLocation(X, Y));
  const iVector2 logsAt = StartOfLevelLocation(X, Y);
  // The flame sits one sprite unit above the logs and 0.1 to the left.
  iSpriteLocationSet(FlameSprite, {logsAt.x - 0.1f, logsAt.y + 1.0f});
}

void TFire::Step() {
  const GameTime now = iSystemTimer();
  // At most one frame change each 0.1 s; the hurt test below runs only on those steps, so Hurt(5)
  // lands at most about ten times a second.
  if (now - LastFrameTime <= 0.1L) return;
  LastFrameTime = now;
  const std::int32_t shown = Frame;
  // Frames run 1..7, and 7 wraps back to 1.
  Frame = Frame >= 7 ? 1 : Frame + 1;
  iSpriteTextureSwap(FlameSprite, FlameTextures[shown]);
  iSpriteTextureSwap(FlameSprite, FlameTextures[Frame]);

  if (!Game->Hero) return;
  THero& hero = *Game->Hero;
  // The flame box is 4 wide and 40 tall around the fire's X and Y, much narrower than the logs'
  // rectangle.
  const TRect flame{X - 2, Y - 20, X + 2, Y + 20};
  const TRect heroBox{hero.X - 12, hero.Y - 25, hero.X + 12, hero.Y + 25};
  if (RectsOverlap(flame, heroBox)) hero.Hurt(5);
}

TFirstPlaneThing* NewObstacle(std::uint8_t kind) {
  switch (kind) {
    case 1: return new TStub;
    case 2: return new TSmallStone;
    case 3: return new TBigStone;
    case 4: return new TFire;
    default: return nullptr;
  }
}
