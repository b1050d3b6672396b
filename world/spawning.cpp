// Filling a level, its per-frame housekeeping, its end, and the reset for a new game.
#include <cstdlib>
#include <memory>

#include "engine/host.h"
#include "core/globals.h"
#include "core/program.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "pickups/bonus.h"
#include "pickups/obstacle.h"
#include "world/game.h"

namespace {

float Home(std::size_t i, float offset) { return 64.0f * static_cast<float>(i) + offset; }

void DestroyBonusObjects(TBonus& bonus) {
  iSpriteDestroy(bonus.Sprite);
  if (auto* soul = AsSoul(&bonus)) {
    iParticleEmitterDestroy(soul->Emitter);
    iParticleDestroy(soul->Particles);
  }
}

void DestroyGroundSprites(TGroundEnemy& enemy) {
  iSpriteDestroy(enemy.BodySprite);
  iSpriteDestroy(enemy.WeaponSprite);
}

void DestroyAirObjects(TAirEnemy& enemy) {
  iSpriteDestroy(enemy.BodySprite);
  iSpriteDestroy(enemy.HeadSprite);
  for (auto& missile : enemy.Missiles) iSpriteDestroy(missile->Sprite);
  enemy.Missiles.clear();
}

// Removes the members the test picks, walking with an index that moves on after
// a removal too: the member that slid into the freed place waits a frame.
template <typename List, typename Gone, typename Release>
void SweepList(List& list, Gone gone, Release release) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (gone(*list[i])) {
      release(*list[i]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

}  // namespace

void TGame::StartLevel() {
  iSpriteShow(LoadingSprite);
  iSpriteRender(LoadingSprite, -1);

  ++Level;
  Hero->ResetForLevel();

  // Enemies avoid the obstacles placed before them and bonuses settle on them.
  SpawnObstacles();
  SpawnEnemies();
  SpawnBonuses();
  SpawnScenery();

  GrassCount = FirstPlaneCount;
  BuildGrass();
  for (iHandle sprite : GrassSprites) iSpriteShow(sprite);

  iSpriteHide(LoadingSprite);
  iScreenWipe(0, 0, 0);
  ShowGameSprites();
}

void TGame::SpawnObstacles() {
  const int n = 15 + Random(10);
  for (int i = 0; i < n; ++i) {
    const int k = Random(4);
    // Into the list first: each one sees those before it and skips itself.
    FirstPlaneThings.emplace_back(NewObstacle(static_cast<std::uint8_t>(k + 1)));
    FirstPlaneThings.back()->Setup();
  }
}

void TGame::SpawnEnemies() {
  const int walkers = 15 + Random(10);
  for (int i = 0; i < walkers; ++i) {
    int kind = 1;
    if (Level == 2)
      kind = 1 + Random(2);
    else if (Level == 3)
      kind = 1 + Random(3);
    else if (Level >= 4)
      kind = 1 + Random(4);
    GroundEnemies.emplace_back(NewGroundEnemy(static_cast<std::uint8_t>(kind)));
    GroundEnemies.back()->Setup();
  }

  if (Level % 3 == 0) {
    Boss.reset(NewGroundEnemy(Random(2) == 0 ? 5 : 6));
    Boss->Setup();
  }

  const int flyers = 3 + Random(5);
  for (int i = 0; i < flyers; ++i) {
    int kind = 1;
    if (Level == 2)
      kind = 1 + Random(2);
    else if (Level >= 3)
      kind = 1 + Random(3);
    AirEnemies.emplace_back(NewAirEnemy(static_cast<std::uint8_t>(kind)));
    AirEnemies.back()->Setup();
  }
}

void TGame::SpawnBonuses() {
  const int n = 8 + Random(3);
  for (int i = 0; i < n; ++i) {
    const int k = 1 + Random(5);
    Bonuses.emplace_back(NewBonus(static_cast<std::uint8_t>(k)));
    Bonuses.back()->Setup();
  }
}

void TGame::UpdateWorld() {
  SweepList(Bonuses, [](const TBonus& b) { return b.Taken; }, DestroyBonusObjects);
  SweepList(GroundEnemies, [](const TGroundEnemy& e) { return e.Dead; }, DestroyGroundSprites);
  SweepList(AirEnemies, [](const TAirEnemy& e) { return e.Dead; }, DestroyAirObjects);

  if (Boss && !Boss->Awake && std::abs(Hero->X - Boss->X) < 400) {
    Boss->HitPoints = Hero->Life;
    Boss->Awake = true;
  }

  // A hero who died earlier in this frame (the dead boss's last blow, a
  // missile) has already started the game-over timers: the level's end must
  // not start the next level over them.
  if (Boss && Boss->Dead && HeroInPlay()) {
    DestroyGroundSprites(*Boss);
    Boss.reset();
    EndLevel();
  }

  for (auto& thing : FirstPlaneThings)
    if (auto* fire = AsFire(thing.get())) fire->Step();

  const std::int32_t length = LevelLength();
  if (Level % 3 != 0) {
    // A fire may just have killed the hero (the fires burn above).
    if (Hero->X >= length - 100 && HeroInPlay()) EndLevel();
  } else if (Hero->X >= length - 900 && !Hero->ArenaMode) {
    EnterArena();
  }

  for (auto& bonus : Bonuses)
    if (auto* soul = AsSoul(bonus.get())) soul->Step();
}

bool TGame::HeroInPlay() const { return GameState == gsPlaying && Hero && Hero->Life > 0; }

void TGame::EndLevel() {
  if (Settings.sound != 0) iSoundPlay(ApplauseSound, 0);
  iSoundStop(StepSound, 0);
  ClearLevel();
  if (Program != nullptr) Program->SetTimerEnabled(5, true);
  GameState = gsLevelComplete;
  HideGameSprites();
  iSpriteHide(BackgroundSprite);
}

void TGame::ClearLevel() {
  for (std::size_t i = 0; i < ThirdPlaneSprites.size(); ++i)
    iSpriteLocationSet(ThirdPlaneSprites[i], {Home(i, 16), 0.0f});
  for (std::size_t i = 0; i < SecondPlaneSprites.size(); ++i)
    iSpriteLocationSet(SecondPlaneSprites[i], {Home(i, 16), -9.5f});
  for (std::size_t i = 0; i < FirstPlaneSprites.size(); ++i)
    iSpriteLocationSet(FirstPlaneSprites[i], {Home(i, 16), -12.0f});
  for (std::size_t i = 0; i < LavaSprites.size(); ++i)
    iSpriteLocationSet(LavaSprites[i], {Home(i, 38), -11.8f});
  for (std::size_t i = 0; i < GrassSprites.size(); ++i)
    iSpriteLocationSet(GrassSprites[i], {Home(i, 16), -11.8f});

  for (auto& thing : FirstPlaneThings) {
    if (!thing) continue;
    iSpriteDestroy(thing->Sprite);
    if (auto* fire = AsFire(thing.get())) iSpriteDestroy(fire->FlameSprite);
  }
  FirstPlaneThings.clear();

  for (auto& enemy : GroundEnemies) DestroyGroundSprites(*enemy);
  GroundEnemies.clear();

  for (auto& enemy : AirEnemies) DestroyAirObjects(*enemy);
  AirEnemies.clear();

  if (Hero) {
    for (auto& bolt : Hero->Bolts) iSpriteDestroy(bolt->Sprite);
    Hero->Bolts.clear();
    // No bolt is left to be loaded; an old index would point past the list.
    Hero->LoadedBolt = -1;
  }

  for (auto& item : Scenery) iSpriteDestroy(item.Sprite);
  Scenery.clear();

  for (auto& bonus : Bonuses) DestroyBonusObjects(*bonus);
  Bonuses.clear();

  if (Boss) {
    DestroyGroundSprites(*Boss);
    Boss.reset();
  }

  QuakeActive = false;
  ShakeShift = 0;
  iSpriteHide(Light1Sprite);
  iSpriteHide(Light2Sprite);
}

void TGame::ResetGame() {
  Score = 0;
  if (Hero) {
    iSpriteScaleSet(Hero->BodySprite, {1, 2});
    Hero->Life = 100;
  }
  ClearLevel();
  HideGameSprites();
  Level = 0;
}
