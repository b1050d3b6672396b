/*
 * Checks, on the fight fixture's shared Game, hero and MainForm, how a level is filled, run and
 * emptied. The spawners are checked by level and seed, StartLevel by its first level, and
 * ClearLevel by leaving the engine's sprite list as it found it. UpdateWorld is checked for
 * removing taken or dead things one per list per frame, for waking the boss and ending the level
 * on its death, for the exit and arena thresholds, and for fire damage. Tests that end a level
 * switch MainForm timer 5 off again at their end, so the next test starts with it off.
 */
#include <set>

#include "tests/enemies/fight_fixture.h"

namespace {

class SpawningTest : public FightFixture {
 protected:
  // Fills a level at the current Game->Level without going through StartLevel, so the level number
  // stays what the test set.
  static void Spawn() {
    Game->SpawnObstacles();
    Game->SpawnEnemies();
    Game->SpawnBonuses();
  }
};

TEST_F(SpawningTest, CountsAndKindsFollowTheLevel) {
  struct Case {
    int level;
    int maxWalker, maxFlyer;
    bool boss;
  };
  // Each row gives a level, the highest walker and flyer kind expected on it, and whether a boss
  // is spawned.
  const Case cases[] = {
      {1, 1, 1, false}, {2, 2, 2, false}, {3, 3, 3, true}, {4, 4, 3, false}, {6, 4, 3, true}, {7, 4, 3, false},
  };
  for (const Case& c : cases) {
    std::set<int> walkers, flyers, obstacles, bonuses, bosses;
    // Ten fixed seeds make each run repeatable and are enough for every allowed kind to turn up;
    // ClearLevel at the end of each seed lets the next spawn start from an empty level.
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(testing::Message() << "level " << c.level << " seed " << seed);
      RandomSeed(seed);
      Game->Level = c.level;
      Spawn();
      EXPECT_GE(Game->FirstPlaneThings.size(), 15u);
      EXPECT_LE(Game->FirstPlaneThings.size(), 24u);
      EXPECT_GE(Game->GroundEnemies.size(), 15u);
      EXPECT_LE(Game->GroundEnemies.size(), 24u);
      EXPECT_GE(Game->AirEnemies.size(), 3u);
      EXPECT_LE(Game->AirEnemies.size(), 7u);
      EXPECT_GE(Game->Bonuses.size(), 8u);
      EXPECT_LE(Game->Bonuses.size(), 10u);
      for (const auto& e : Game->GroundEnemies) walkers.insert(e->KindNumber());
      for (const auto& e : Game->AirEnemies) flyers.insert(e->KindNumber());
      for (const auto& t : Game->FirstPlaneThings) obstacles.insert(t->KindNumber());
      for (const auto& b : Game->Bonuses) bonuses.insert(b->Kind());
      // A boss exists exactly on the boss rows, and it is always spawned asleep.
      EXPECT_EQ(Game->Boss != nullptr, c.boss);
      if (Game->Boss) {
        bosses.insert(Game->Boss->KindNumber());
        EXPECT_FALSE(Game->Boss->Awake);
      }
      Game->ClearLevel();
    }
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    // Every allowed kind turns up over the seeds, and no other.
    EXPECT_EQ(static_cast<int>(walkers.size()), c.maxWalker);
    EXPECT_EQ(*walkers.begin(), 1);
    EXPECT_EQ(*walkers.rbegin(), c.maxWalker);
    EXPECT_EQ(static_cast<int>(flyers.size()), c.maxFlyer);
    EXPECT_EQ(*flyers.rbegin(), c.maxFlyer);
    EXPECT_EQ(obstacles, (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(bonuses, (std::set<int>{1, 2, 3, 4, 5}));
    if (c.boss) {
      // The bosses set is reset for each level, so each boss level must yield both kind 5 and kind
      // 6 over its ten seeds.
      EXPECT_EQ(bosses, (std::set<int>{5, 6}));
    }
  }
}

// StartLevel counts Level up before filling, so starting from 0 gives level 1 and a filled level
// with the loading sprite hidden.
TEST_F(SpawningTest, StartLevelCountsUpAndFillsTheLevel) {
  Game->Level = 0;
  Game->StartLevel();
  EXPECT_EQ(Game->Level, 1);
  EXPECT_FALSE(Game->FirstPlaneThings.empty());
  EXPECT_FALSE(Game->GroundEnemies.empty());
  EXPECT_FALSE(Game->AirEnemies.empty());
  EXPECT_FALSE(Game->Bonuses.empty());
  EXPECT_EQ(Game->GrassCount, Game->FirstPlaneCount);
  EXPECT_FALSE(EngineSpriteInfo(LoadingSprite).visible);
}

TEST_F(SpawningTest, ClearLevelLeavesNoSpriteOrParticleSystemBehind) {
  // A snapshot taken before spawning; after ClearLevel the sprite list must equal it exactly,
  // including the sprites made during play.
  const std::vector<iHandle> before = EngineSprites();
  Game->Level = 3;
  Spawn();
  // Things that appear while playing: a soul, a missile.
  Game->GroundEnemies[0]->TakeHit(1000);
  Game->GroundEnemies[1]->TakeHit(1000);
  Game->GroundEnemies[2]->TakeHit(1000);
  Game->AirEnemies[0]->Fire();
  // Three killed walkers and one missile must have added sprites, otherwise the later equality
  // would prove nothing.
  ASSERT_GT(EngineSprites().size(), before.size());
  Game->ClearLevel();
  EXPECT_EQ(EngineSprites(), before);
  EXPECT_TRUE(Game->FirstPlaneThings.empty());
  EXPECT_TRUE(Game->GroundEnemies.empty());
  EXPECT_TRUE(Game->AirEnemies.empty());
  EXPECT_TRUE(Game->Bonuses.empty());
  EXPECT_EQ(Game->Boss, nullptr);
}

// The hero at 400 is far from the objects at 3000 to 3300. Indices 1 and 2 of each list are
// marked, and only one is removed per list each frame: after the first update 4 items become 3,
// with the second marked one moved to index 1 and its sprite still alive. After the second update
// 2 remain, and the untouched fourth object sits at index 1.
TEST_F(SpawningTest, TakenOrDeadNeighboursGoOnSuccessiveFrames) {
  Hero().X = 400;
  for (int i = 0; i < 4; ++i) AddBonusAt(1, 3000 + 100 * i, -265);
  for (int i = 0; i < 4; ++i) AddWalker(1, 3000 + 100 * i, true);
  for (int i = 0; i < 4; ++i) AddFlyer(1, 3000 + 100 * i, 100, true);
  TBonus* keptBonus = Game->Bonuses[3].get();
  TGroundEnemy* keptWalker = Game->GroundEnemies[3].get();
  TAirEnemy* keptFlyer = Game->AirEnemies[3].get();
  for (int i = 1; i <= 2; ++i) {
    Game->Bonuses[i]->Taken = true;
    Game->GroundEnemies[i]->Dead = true;
    Game->AirEnemies[i]->Dead = true;
  }
  const iHandle secondBonusSprite = Game->Bonuses[2]->Sprite;

  Game->UpdateWorld();
  EXPECT_EQ(Game->Bonuses.size(), 3u);
  EXPECT_EQ(Game->GroundEnemies.size(), 3u);
  EXPECT_EQ(Game->AirEnemies.size(), 3u);
  EXPECT_TRUE(Game->Bonuses[1]->Taken);
  EXPECT_TRUE(EngineSpriteInfo(secondBonusSprite).exists);

  Game->UpdateWorld();
  ASSERT_EQ(Game->Bonuses.size(), 2u);
  EXPECT_EQ(Game->Bonuses[1].get(), keptBonus);
  ASSERT_EQ(Game->GroundEnemies.size(), 2u);
  EXPECT_EQ(Game->GroundEnemies[1].get(), keptWalker);
  ASSERT_EQ(Game->AirEnemies.size(), 2u);
  EXPECT_EQ(Game->AirEnemies[1].get(), keptFlyer);
  EXPECT_FALSE(EngineSpriteInfo(secondBonusSprite).exists);
}

TEST_F(SpawningTest, ADeadFlyerTakesItsMissilesAlong) {
  // Two missiles are fired before the kill, so removing the flyer must also destroy the second
  // missile's sprite and the head sprite.
  TAirEnemy& e = AddFlyer(3, 3000, 100, true);
  e.Fire();
  e.Fire();
  const iHandle missile = e.Missiles[1]->Sprite;
  const iHandle head = e.HeadSprite;
  e.TakeHit(10);
  Game->UpdateWorld();
  EXPECT_TRUE(Game->AirEnemies.empty());
  EXPECT_FALSE(EngineSpriteInfo(missile).exists);
  EXPECT_FALSE(EngineSpriteInfo(head).exists);
}

TEST_F(SpawningTest, TheBossWakesWithTheHerosLifeWithin400Pixels) {
  Game->Level = 3;
  // Setup places the kind 6 boss, and the hero is set relative to that position. At exactly 400
  // pixels the boss stays asleep with 100 hit points; at 399 it wakes and takes the hero's life,
  // 321, as its hit points.
  Game->Boss.reset(NewGroundEnemy(6));
  Game->Boss->Setup();
  const int bossX = Game->Boss->X;
  Hero().Life = 321;
  Hero().X = bossX - 400;
  Game->UpdateWorld();
  EXPECT_FALSE(Game->Boss->Awake);
  EXPECT_EQ(Game->Boss->HitPoints, 100);
  Hero().X = bossX - 399;
  Game->UpdateWorld();
  EXPECT_TRUE(Game->Boss->Awake);
  EXPECT_EQ(Game->Boss->HitPoints, 321);
  // Awake once: a later life does not change it.
  Hero().Life = 500;
  // The hit points are set only on waking, so a later life of 500 leaves them at 321.
  Game->UpdateWorld();
  EXPECT_EQ(Game->Boss->HitPoints, 321);
}

TEST_F(SpawningTest, TheBossDeathEndsTheLevel) {
  Game->Level = 3;
  Spawn();
  ASSERT_NE(Game->Boss, nullptr);
  // Standing 100 pixels before the boss in arena mode wakes it on the first update; timer 5 is
  // switched off first so that the level's end visibly switches it on.
  Hero().X = Game->Boss->X - 100;
  Hero().ArenaMode = true;
  MainForm->SetTimerEnabled(5, false);
  Game->UpdateWorld();
  ASSERT_TRUE(Game->Boss->Awake);
  const iHandle body = Game->Boss->BodySprite;
  // Drains the sounds played so far, so the count below sees only the frame of the boss's death.
  EngineTakePlayedSounds();
  Game->Boss->TakeHit(Game->Boss->HitPoints);
  Game->UpdateWorld();
  EXPECT_EQ(GameState, gsLevelComplete);
  EXPECT_TRUE(MainForm->TimerEnabled(5));
  EXPECT_EQ(Game->Boss, nullptr);
  EXPECT_FALSE(EngineSpriteInfo(body).exists);
  EXPECT_TRUE(Game->GroundEnemies.empty());
  EXPECT_TRUE(Game->FirstPlaneThings.empty());
  EXPECT_TRUE(Game->Bonuses.empty());
  EXPECT_EQ(CountSounds(EngineTakePlayedSounds(), "sound\\applause.wav"), 1);
  EXPECT_EQ(Game->Level, 3);  // the banner names the next one from here
  MainForm->SetTimerEnabled(5, false);
}

TEST_F(SpawningTest, ExitAndArenaThresholds) {
  struct Case {
    int level;
    int heroX;  // from the level's end
    bool ends;
    bool arena;
  };
  // Level 1 ends at L - 100 but not at L - 101, and level 2 ends at L. Levels 3 and 6 never end at
  // their right end and enter arena mode from L - 900, inclusive.
  const Case cases[] = {
      {1, 101, false, false}, {1, 100, true, false}, {2, 0, true, false},
      // A boss level never ends at its right end; the arena starts at L - 900.
      {3, 100, false, true},  {3, 901, false, false}, {3, 900, false, true}, {6, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " at L - " << c.heroX);
    GameState = gsPlaying;
    MainForm->SetTimerEnabled(5, false);
    Game->Level = c.level;
    Hero().ArenaMode = false;
    Hero().X = L() - c.heroX;
    // A bonus is added in each case so that an ending level can be seen clearing it.
    AddBonusAt(2, 3000, -265);
    Game->UpdateWorld();
    EXPECT_EQ(GameState, c.ends ? gsLevelComplete : gsPlaying);
    EXPECT_EQ(MainForm->TimerEnabled(5), c.ends);
    EXPECT_EQ(Game->Bonuses.empty(), c.ends);
    EXPECT_EQ(Hero().ArenaMode, c.arena);
    Game->ClearLevel();
  }
  MainForm->SetTimerEnabled(5, false);
}

TEST_F(SpawningTest, EndingTheLevelStopsTheFootstepsAndIsQuietWithoutSoundEffects) {
  const iHandle savedBackground = BackgroundSprite;
  // A mesh sprite made for the test takes the background's place, so its hiding can be checked;
  // the saved handle is put back at the end.
  BackgroundSprite = iSpriteCreate(kSpriteMesh, 0);
  iSpriteShow(BackgroundSprite);
  Settings.sound = 0;
  // A footstep sound played in a loop, then drained from the played list, so the end of the level
  // can be seen stopping it without playing anything new with sound set to 0.
  iSoundPlayNow(StepSound, -1);
  EngineTakePlayedSounds();
  Game->Level = 1;
  Hero().X = L();
  Game->UpdateWorld();
  EXPECT_EQ(GameState, gsLevelComplete);
  EXPECT_FALSE(iSoundPlaying(StepSound));
  EXPECT_TRUE(EngineTakePlayedSounds().empty());
  EXPECT_FALSE(EngineSpriteInfo(BackgroundSprite).visible);
  MainForm->SetTimerEnabled(5, false);
  iSpriteDestroy(BackgroundSprite);
  BackgroundSprite = savedBackground;
}

TEST_F(SpawningTest, FiresBurnAndSoulsEmitDuringTheWorldUpdate) {
  // The fire stands at the hero's x. After Now(300) and one update, the fire's frame is 2 and the
  // hero's life drops from 100 to 95; the kind 6 bonus raises the engine's particle count.
  TFirstPlaneThing& fire = AddObstacleAt(4, 2000);
  Hero().X = 2000;
  Hero().Life = 100;
  TBonus& soul = AddBonusAt(6, 5000, -265);
  const int particles = EngineParticleCount();
  Now(300);
  Game->UpdateWorld();
  EXPECT_EQ(static_cast<TFire&>(fire).Frame, 2);
  EXPECT_EQ(Hero().Life, 95);
  EXPECT_GT(EngineParticleCount(), particles);
  (void)soul;
}

TEST_F(SpawningTest, ResetGameReturnsToBeforeLevelOne) {
  Game->Level = 5;
  Game->Score = 1234;
  Hero().Life = 20;
  Spawn();
  // ResetGame undoes each change made above: level and score go back to 0, the hero's life to 100,
  // and every spawned list is emptied.
  Game->ResetGame();
  EXPECT_EQ(Game->Level, 0);
  EXPECT_EQ(Game->Score, 0);
  EXPECT_EQ(Hero().Life, 100);
  EXPECT_TRUE(Game->GroundEnemies.empty());
  EXPECT_TRUE(Game->AirEnemies.empty());
  EXPECT_TRUE(Game->FirstPlaneThings.empty());
  EXPECT_TRUE(Game->Bonuses.empty());
}

}  // namespace
