// The level object: the scene's one-time build, the camera rule, the random
// scenery of a level and the parallax scroll.
#include "world/game.h"

#include <string>

#include "engine/host.h"
#include "core/globals.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "pickups/bonus.h"
#include "pickups/obstacle.h"
#include "world/effects.h"
#include "world/feedback.h"

namespace {

// The level object lives from program start to the very end and is never
// destroyed: the enemies and bonuses it may still own at exit free engine
// objects in their destructors, and the engine may already be gone by then.
union GameStorage {
  TGame game;
  GameStorage() : game() {}
  ~GameStorage() {}
};
GameStorage Storage;

void ShiftSprite(iHandle sprite, float dx, float dy) {
  iVector2 at = iSpriteLocation(sprite);
  at.x += dx;
  at.y += dy;
  iSpriteLocationSet(sprite, at);
}

iHandle NewPictureSprite(iHandle texture, iVector2 scale, iVector2 location) {
  const iHandle sprite = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteTextureSwap(sprite, texture);
  iSpriteScaleSet(sprite, scale);
  iSpriteLocationSet(sprite, location);
  return sprite;
}

// World x of a pixel x under the camera of a level's start (hero at 400).
float StartWorldX(std::int32_t x) { return static_cast<float>(x) / 25.0f - 16.0f; }

}  // namespace

TGame* Game = &Storage.game;
iHandle Light1Sprite = 0;
iHandle Light2Sprite = 0;
bool ShakeUp = false;
float ShakeShift = 0;

TGame::TGame() = default;
TGame::~TGame() = default;

std::int32_t TGame::CameraX() const {
  return CameraXFor(Hero ? Hero->X : 400, Hero && Hero->ArenaMode);
}

std::int32_t TGame::CameraXFor(std::int32_t heroX, bool arena) const {
  const std::int32_t l = LevelLength();
  if (arena) return l - 900;
  if (heroX < 400) return 400;
  if (heroX > l - 400) return l - 400;
  return heroX;
}

void TGame::BuildLevel() {
  // The play aids watched the sprites of the engine start before this one.
  FeedbackReset();
  // 1. A fresh game's counters and no effect running.
  Level = 0;
  Score = 0;
  TimeSlowActive = false;
  StunActive = false;
  QuakeActive = false;
  ShakeShift = 0;
  LightningActive = false;

  // 2. One texture slot per plane.
  FirstPlaneTex.assign(1, iTextureCreate("data\\FirstPlane.png"));
  SecondPlaneTex.assign(1, iTextureCreate("data\\SecondPlane.png"));
  ThirdPlaneTex.assign(1, iTextureCreate("data\\ThirdPlane.png"));
  GrassTex.assign(1, 0);

  // 3. Plane counts and sprite lists.
  FirstPlaneCount = 5;
  SecondPlaneCount = 4;
  ThirdPlaneCount = 3;
  FirstPlaneSprites.assign(FirstPlaneCount, 0);
  LavaSprites.assign(FirstPlaneCount, 0);
  SecondPlaneSprites.assign(SecondPlaneCount, 0);
  ThirdPlaneSprites.assign(ThirdPlaneCount, 0);

  // 4. The hero.
  Hero = std::make_unique<THero>();

  // 5. Far plane, then the middle plane.
  for (int i = 0; i < ThirdPlaneCount; ++i) {
    ThirdPlaneTex[0] = iTextureCreate("data\\ThirdPlane.png");
    ThirdPlaneSprites[i] = NewPictureSprite(ThirdPlaneTex[0], {40, 15}, {64.0f * i + 16, 0});
    iSpritePrioritySet(ThirdPlaneSprites[i], 2);
  }
  for (int i = 0; i < SecondPlaneCount; ++i) {
    SecondPlaneTex[0] = iTextureCreate("data\\SecondPlane.png");
    SecondPlaneSprites[i] = NewPictureSprite(SecondPlaneTex[0], {40, 5}, {64.0f * i + 16, -9.5f});
    iSpritePrioritySet(SecondPlaneSprites[i], 2);
  }

  // 6. The hero's sprites and pictures.
  Hero->Setup();

  // 7. Every weapon picture once, so a weapon change never waits for the disk.
  Hero->PreloadWeaponPictures();

  // 8. Lava pits.
  for (int i = 0; i < FirstPlaneCount; ++i) {
    LavaSprites[i] = NewPictureSprite(iTextureCreate("data\\lava.png"), {3, 0.5f}, {64.0f * i + 38, -11.8f});
  }

  // 9. The ground strip.
  FirstPlaneTex[0] = iTextureCreate("data\\FirstPlane.png");
  for (int i = 0; i < FirstPlaneCount; ++i) {
    const iHandle sprite = iSpriteCreate(kSpriteMesh, Camera);
    iSpriteTextureSet(sprite, FirstPlaneTex[0]);
    iSpriteScaleSet(sprite, {40, 1});
    iSpriteLocationSet(sprite, {64.0f * i + 16, -12});
    FirstPlaneSprites[i] = sprite;
  }

  // 10. Grass.
  BuildGrass();

  // The lightning pictures are made before the heads-up panel: of sprites
  // at one depth the later one is drawn on top, and the bolt, which reaches
  // the top of the view, must pass behind the score, not over it.
  Light1Sprite = NewPictureSprite(iTextureCreate("data\\light1.png"), {7.5f, 17}, {0, 6});
  Light2Sprite = NewPictureSprite(iTextureCreate("data\\light2.png"), {7.5f, 17}, {0, 6});
  iSpriteHide(Light1Sprite);
  iSpriteHide(Light2Sprite);

  // 11. The heads-up panel and the life bar.
  InterfaceSprite = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteTextureSwap(InterfaceSprite, iTextureCreate("data\\interface.png"));
  iSpriteLocationSet(InterfaceSprite, {0, 11});
  iSpriteScaleSet(InterfaceSprite, {20, 1.5f});
  BarSprite = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteTextureSwap(BarSprite, iTextureCreate("data\\bar.png"));
  iSpriteLocationSet(BarSprite, {7.5f, 11});
  iSpriteScaleSet(BarSprite, {4, 0.2f});

  // 12. Load the common enemies' and obstacles' pictures once before the first
  // level, then let them go again.
  for (std::uint8_t kind = 1; kind <= 4; ++kind) {
    TGroundEnemy* enemy = NewGroundEnemy(kind);
    if (enemy) GroundEnemies.emplace_back(enemy);
  }
  for (auto& enemy : GroundEnemies) enemy->Setup();
  for (auto& enemy : GroundEnemies) {
    iSpriteDestroy(enemy->BodySprite);
    iSpriteDestroy(enemy->WeaponSprite);
  }
  GroundEnemies.clear();
  for (std::uint8_t kind = 1; kind <= 2; ++kind) {
    TFirstPlaneThing* thing = NewObstacle(kind);
    if (thing) FirstPlaneThings.emplace_back(thing);
  }
  for (auto& thing : FirstPlaneThings) thing->Setup();
  for (auto& thing : FirstPlaneThings) iSpriteDestroy(thing->Sprite);
  FirstPlaneThings.clear();

  // 13. The frost particles and the rolling stone (the lightning pictures came
  // before the panel).

  FrostParticles = iParticleCreate("data\\particle_clot.dds", 10);
  iParticleRenderModeSet(FrostParticles, 0);
  iParticleGravitySet(FrostParticles, {0, 0, 0});
  iParticleAirResistanceSet(FrostParticles, -1);
  iParticleColorSet(FrostParticles, {1, 1, 1}, {0.6f, 0.85f, 0.95f});
  iParticleLifeTimeSet(FrostParticles, 0.5f);
  FrostEmitter = iParticleEmitterCreate(FrostParticles);
  FrostEmitterLocation = {-2.5f, -2.5f, 0};
  iParticleEmitterLocationSet(FrostEmitter, FrostEmitterLocation);
  iParticleEmitterDirectionSet(FrostEmitter, {-1, -1, -1}, {1, 1, 1});
  iParticleEmitterScaleSet(FrostEmitter, {8, 8}, {8, 8});
  iParticleShow(FrostParticles);

  for (int i = 1; i <= 3; ++i) {
    const std::string file = "data\\stone" + std::to_string(i) + ".png";
    StoneTextures[i] = iTextureCreate(file.c_str());
  }
  StoneSprite = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteScaleSet(StoneSprite, {2, 2});
  iSpriteHide(StoneSprite);

  // 14.
  Ready = true;
}

void TGame::BuildGrass() {
  for (iHandle sprite : GrassSprites) iSpriteDestroy(sprite);
  GrassSprites.clear();
  if (GrassTex.empty()) GrassTex.assign(1, 0);
  if (GrassTex[0] == 0) GrassTex[0] = iTextureCreate("data\\Grass.png");
  for (int i = 0; i < FirstPlaneCount; ++i) {
    GrassSprites.push_back(NewPictureSprite(GrassTex[0], {40, 0.5f}, {64.0f * i + 16, -11.2f}));
  }
}

void TGame::SpawnScenery() {
  const iHandle bigTree = iTextureCreate("data\\BigTree.png");
  const iHandle house = iTextureCreate("data\\house.png");
  const iHandle smallTree = iTextureCreate("data\\SmallTree.png");
  const iHandle bush = iTextureCreate("data\\Bush.png");
  const std::int32_t l = LevelLength();

  const int n = 30 + Random(10);
  const int h = (n - 1) / 2;
  Scenery.assign(n, SceneryItem{});

  // The back row: houses and small far trees on the middle plane.
  for (int i = 0; i <= h; ++i) {
    SceneryItem& item = Scenery[i];
    item.Sprite = iSpriteCreate(kSpriteMesh, Camera);
    if (Random(2) == 0) {
      item.Kind = 4;
      const std::int32_t c = Random(l);
      const std::int32_t o = c % 1600;
      std::int32_t x, y;
      if (o <= 400) {
        x = c - o + 200;
        y = -250;
      } else if (o <= 800) {
        x = c - o + 600;
        y = -230;
      } else if (o <= 1200) {
        x = c - o + 1000;
        y = -160;
      } else {
        x = c - o + 1400;
        y = -200;
      }
      iSpriteTextureSet(item.Sprite, house);
      iSpriteLocationSet(item.Sprite, {StartWorldX(x), static_cast<float>(y) / 25.0f});
      iSpriteScaleSet(item.Sprite, {1, 1});
    } else {
      item.Kind = 5;
      const std::int32_t x = Random(l);
      const std::int32_t o = x % 1600;
      std::int32_t y;
      if (o <= 400) {
        y = Random(50) - 250;
      } else if (o <= 800) {
        y = Random(50) - 280;
      } else if (o <= 1200) {
        y = Random(50) - 210;
      } else {
        y = Random(50) - 250;
      }
      iSpriteTextureSet(item.Sprite, bigTree);
      iSpriteLocationSet(item.Sprite, {StartWorldX(x), static_cast<float>(y) / 25.0f});
      iSpriteScaleSet(item.Sprite, {1.5f, 4});
    }
    iSpritePrioritySet(item.Sprite, 2);
  }

  // The front row on the ground strip, kept clear of the lava pits.
  for (int i = h + 1; i < n; ++i) {
    SceneryItem& item = Scenery[i];
    item.Sprite = iSpriteCreate(kSpriteMesh, Camera);
    const int k = 1 + Random(3);
    std::int32_t x = Random(l);
    while (1150 < x % 1600 && x % 1600 < 1570) x = Random(l);
    iHandle picture = bigTree;
    iVector2 scale{3, 8};
    float y = -6;
    if (k == 2) {
      picture = smallTree;
      scale = {3, 6};
      y = -8;
    } else if (k == 3) {
      picture = bush;
      scale = {4, 3};
      y = -9;
    }
    iSpriteTextureSet(item.Sprite, picture);
    iSpriteScaleSet(item.Sprite, scale);
    iSpriteLocationSet(item.Sprite, {StartWorldX(x), y});
    iSpritePrioritySet(item.Sprite, 2);
    item.Kind = static_cast<std::uint8_t>(k);
  }
}

void TGame::IndexFirstPlaneThings() {
  ThingsByLeft.clear();
  WidestThing = 0;
  for (const auto& thing : FirstPlaneThings) {
    if (!thing) continue;
    const TRect r = thing->Rect();
    ThingsByLeft.push_back({r.x1, r.x2, thing.get()});
    WidestThing = std::max(WidestThing, r.x2 - r.x1);
  }
  std::sort(ThingsByLeft.begin(), ThingsByLeft.end(),
            [](const ThingSpan& a, const ThingSpan& b) { return a.left < b.left; });
  ThingsIndexed = true;
}

void TGame::MoveScene(float ground, float middle, float far) {
  for (iHandle sprite : FirstPlaneSprites) ShiftSprite(sprite, ground, 0);
  for (iHandle sprite : GrassSprites) ShiftSprite(sprite, ground, 0);
  for (auto& thing : FirstPlaneThings) {
    ShiftSprite(thing->Sprite, ground, 0);
    if (auto* fire = AsFire(thing.get())) ShiftSprite(fire->FlameSprite, ground, 0);
  }
  for (iHandle sprite : LavaSprites) ShiftSprite(sprite, ground, 0);
  for (auto& bonus : Bonuses) ShiftSprite(bonus->Sprite, ground, 0);
  for (const SceneryItem& item : Scenery) {
    if (item.Kind >= 1 && item.Kind <= 3) ShiftSprite(item.Sprite, ground, 0);
  }
  for (iHandle sprite : SecondPlaneSprites) ShiftSprite(sprite, middle, 0);
  for (const SceneryItem& item : Scenery) {
    if (item.Kind == 4 || item.Kind == 5) ShiftSprite(item.Sprite, middle, 0);
  }
  for (iHandle sprite : ThirdPlaneSprites) ShiftSprite(sprite, far, 0);
}

void TGame::ScrollWorld(bool heroMovedLeft, int pixels) {
  if (!Hero) return;
  // The hero has already moved. What moves on screen follows from how far the
  // camera moved with it, not from where the hero now stands: a step that
  // crosses a camera limit moves the scene for the part of the step the camera
  // followed and the hero's sprites for the rest, so the two never drift apart.
  const std::int32_t dx = heroMovedLeft ? -pixels : pixels;
  const bool arena = Hero->ArenaMode;
  const std::int32_t cameraDelta = CameraXFor(Hero->X, arena) - CameraXFor(Hero->X - dx, arena);
  FollowCamera(cameraDelta);
  if (dx != cameraDelta) Hero->MoveSprites(static_cast<float>(dx - cameraDelta) / 25.0f, 0);
}

void TGame::FollowCamera(std::int32_t cameraDelta) {
  if (cameraDelta == 0) return;
  // 8 pixels of camera move the ground 0.32, the middle plane 0.1 and the far
  // plane 0.05 world units.
  const float pixels = static_cast<float>(-cameraDelta);
  MoveScene(pixels * 0.04f, pixels * 0.1f / 8.0f, pixels * 0.05f / 8.0f);
}

void TGame::EnterArena() {
  if (!Hero || Hero->ArenaMode) return;
  const std::int32_t before = CameraX();
  Hero->ArenaMode = true;
  // The arena's fixed view takes over from wherever the camera stood; the scene
  // and the hero follow it as the enemies do, which place themselves by the
  // camera at their next step.
  const std::int32_t cameraDelta = CameraX() - before;
  FollowCamera(cameraDelta);
  Hero->MoveSprites(static_cast<float>(-cameraDelta) / 25.0f, 0);
}

namespace {

template <typename Action>
void ForEachGameSprite(TGame& game, Action action) {
  for (iHandle sprite : game.FirstPlaneSprites) action(sprite);
  for (iHandle sprite : game.SecondPlaneSprites) action(sprite);
  for (iHandle sprite : game.ThirdPlaneSprites) action(sprite);
  for (iHandle sprite : game.GrassSprites) action(sprite);
  for (iHandle sprite : game.LavaSprites) action(sprite);
  for (auto& thing : game.FirstPlaneThings) {
    action(thing->Sprite);
    if (auto* fire = AsFire(thing.get())) action(fire->FlameSprite);
  }
  for (auto& enemy : game.GroundEnemies) {
    action(enemy->BodySprite);
    action(enemy->WeaponSprite);
  }
  for (auto& enemy : game.AirEnemies) {
    action(enemy->BodySprite);
    action(enemy->HeadSprite);
  }
  for (auto& bonus : game.Bonuses) action(bonus->Sprite);
  for (const SceneryItem& item : game.Scenery) action(item.Sprite);
  if (game.Hero) {
    action(game.Hero->BodySprite);
    action(game.Hero->WeaponSprite);
  }
  action(game.InterfaceSprite);
  action(game.BarSprite);
  if (game.Boss) {
    action(game.Boss->BodySprite);
    action(game.Boss->WeaponSprite);
  }
}

}  // namespace

SkyTint SkyTintOfLevel(std::int32_t level) {
  // Far plane (sky and mountains), then the middle plane, which takes half the
  // change so the hills stay darker than the sky behind them.
  static constexpr SkyTint kTints[9] = {
      {1.00f, 1.00f, 1.00f},  // 1: dusk, as drawn
      {0.42f, 0.50f, 0.85f},  // 2: night
      {1.00f, 0.62f, 0.45f},  // 3: ember sunset
      {0.50f, 0.58f, 0.62f},  // 4: storm
      {1.00f, 0.86f, 0.70f},  // 5: dawn
      {0.70f, 0.86f, 1.00f},  // 6: frost
      {0.74f, 0.96f, 0.52f},  // 7: miasma
      {0.62f, 0.60f, 0.62f},  // 8: ash
      {1.00f, 0.48f, 0.34f},  // 9: fire
  };
  const std::int32_t index = level >= 1 ? (level - 1) % 9 : 0;
  return kTints[index];
}

void TGame::TintSky() {
  const SkyTint far = SkyTintOfLevel(Level);
  const SkyTint middle{(1 + far.r) / 2, (1 + far.g) / 2, (1 + far.b) / 2};
  for (iHandle sprite : ThirdPlaneSprites) iSpriteColorSet(sprite, far.r, far.g, far.b, 1);
  for (iHandle sprite : SecondPlaneSprites) iSpriteColorSet(sprite, middle.r, middle.g, middle.b, 1);
}

void TGame::ShowGameSprites() {
  TintSky();
  ForEachGameSprite(*this, [](iHandle sprite) { iSpriteShow(sprite); });
  iSpriteHide(BackgroundSprite);
  if (MainMenu) MainMenu->Hide();
}

void TGame::HideGameSprites() {
  ForEachGameSprite(*this, [](iHandle sprite) { iSpriteHide(sprite); });
  iSpriteHide(StoneSprite);
  iSpriteHide(Light1Sprite);
  iSpriteHide(Light2Sprite);
  iSpriteHide(GameOverSprite);
  iSpriteShow(BackgroundSprite);
}
