/*
 * Checks the walking enemies on a FightFixture level. It covers random placement away from the
 * start, the lava stretches and obstacles, each kind's constants and pictures, and the Blocked
 * probe at lava edges, level ends, arena walls, obstacles and the hero. It also checks the
 * obstacle index against a full scan, then stepping, turning toward the hero, swinging, striking
 * and cooling down, and the payouts, sounds and soul drops of kills. Enemies made with AddWalker
 * live in Game->GroundEnemies and go with Game->ClearLevel. Those held in a unique_ptr have their
 * body and weapon sprites destroyed by hand.
 */
#include <cstdlib>

#include "tests/enemies/fight_fixture.h"

namespace {

class GroundEnemyTest : public FightFixture {};

// --- Placement -----------------------------------------------------------------------

TEST_F(GroundEnemyTest, CommonKindsAvoidTheStartTheLavaStretchesAndObstaclesUnderManySeeds) {
  // Each seed lays out fresh obstacles and then places three enemies of each common kind among
  // them.
  for (std::uint32_t seed = 1; seed <= 25; ++seed) {
    RandomSeed(seed);
    Game->SpawnObstacles();
    for (std::uint8_t kind = 1; kind <= 4; ++kind) {
      for (int n = 0; n < 3; ++n) {
        std::unique_ptr<TGroundEnemy> e(NewGroundEnemy(kind));
        e->Setup();
        SCOPED_TRACE(testing::Message() << "seed " << seed << " kind " << int(kind) << " x " << e->X);
        EXPECT_GE(e->X, 500);
        EXPECT_LE(e->X, L() - 401);
        // Within each 1600 px segment, offsets 1201 to 1519 cover the lava edges at 1260..1272 and
        // 1432..1444, and no enemy is placed there.
        const int o = e->X % 1600;
        EXPECT_FALSE(o > 1200 && o < 1520);
        // The enemy's rectangle may not overlap any obstacle's rectangle, touching included.
        for (const auto& thing : Game->FirstPlaneThings) EXPECT_FALSE(RectsOverlap(e->Rect(), thing->Rect()));
        iSpriteDestroy(e->BodySprite);
        iSpriteDestroy(e->WeaponSprite);
      }
    }
    Game->ClearLevel();
  }
}

TEST_F(GroundEnemyTest, SetupGivesEachKindItsConstants) {
  struct Case {
    std::uint8_t kind;
    int y, halfHeight, halfWidth, hitPoints, reward;
    bool deathSound;
    const char* firstWalkLeft;
    const char* firstWeaponLeft;
  };
  const Case cases[] = {
      {1, -247, 25, 12, 15, 5, true, "data\\gsl1.png", "data\\gwl1.png"},
      {2, -242, 30, 15, 20, 10, true, "data\\slosl1.png", "data\\slowl1.png"},
      {3, -240, 36, 18, 25, 10, true, "data\\osl1.png", "data\\owl1.png"},
      {4, -236, 40, 20, 30, 15, true, "data\\siosl1.png", "data\\siowl1.png"},
      {5, -210, 50, 25, 100, 30, false, "data\\lsl1.png", "data\\lwl1.png"},
      // The ogre's weapon pictures are mirrored: its left set is the "r" files.
      {6, -210, 50, 25, 100, 30, false, "data\\ogrsl1.png", "data\\ogrwr1.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    // At X 0 facing left, so the sprites carry the first left-walking and left-weapon pictures.
    TGroundEnemy& e = AddWalker(c.kind, 0, false);
    EXPECT_EQ(e.KindNumber(), c.kind);
    EXPECT_EQ(e.Y, c.y);
    EXPECT_EQ(e.HalfHeight, c.halfHeight);
    EXPECT_EQ(e.HalfWidth, c.halfWidth);
    EXPECT_EQ(e.HitPoints, c.hitPoints);
    EXPECT_EQ(e.Reward, c.reward);
    // Only the cannibal and the ogre have no death sound.
    EXPECT_EQ(e.DeathSound != 0, c.deathSound);
    EXPECT_NE(e.CrySound, 0);
    EXPECT_TRUE(e.Walking);
    EXPECT_EQ(e.StepInterval, 0.1L);
    EXPECT_EQ(EngineSpriteInfo(e.BodySprite).textureFile, c.firstWalkLeft);
    EXPECT_EQ(EngineSpriteInfo(e.WeaponSprite).textureFile, c.firstWeaponLeft);
    EXPECT_FALSE(EngineSpriteInfo(e.BodySprite).visible);
    // Walk frames 1 to 9 are loaded for the right-facing set.
    for (int i = 1; i <= 9; ++i) EXPECT_NE(e.WalkRight[i], 0);
  }
  // Kinds 0 and 7 yield no enemy, which bounds the valid kinds to 1..6.
  EXPECT_EQ(NewGroundEnemy(0), nullptr);
  EXPECT_EQ(NewGroundEnemy(7), nullptr);
}

TEST_F(GroundEnemyTest, BigKindsTakeTheirArenaPlacesAsleep) {
  std::unique_ptr<TGroundEnemy> cannibal(NewGroundEnemy(5));
  std::unique_ptr<TGroundEnemy> ogre(NewGroundEnemy(6));
  cannibal->Setup();
  ogre->Setup();
  // The big kinds get fixed places rather than random ones, 900 and 500 px before the level's end,
  // and start asleep.
  EXPECT_EQ(cannibal->X, L() - 900);
  EXPECT_EQ(ogre->X, L() - 500);
  EXPECT_FALSE(cannibal->Awake);
  EXPECT_FALSE(ogre->Awake);
  // Screen x is the world X over 25, less 16, and 16 is the hero's X of 400 over 25.
  EXPECT_FLOAT_EQ(EngineSpriteInfo(ogre->BodySprite).location.x, (L() - 500) / 25.0f - 16);
  for (auto* e : {cannibal.get(), ogre.get()}) {
    iSpriteDestroy(e->BodySprite);
    iSpriteDestroy(e->WeaponSprite);
  }
}

TEST_F(GroundEnemyTest, DestroyFreesTheTwentyFourPictures) {
  const int before = EngineTextureCount();
  std::unique_ptr<TGroundEnemy> e(NewGroundEnemy(3));
  e->Setup();
  // A kind 3 enemy loads 24 textures and frees each of them once it is destroyed after its
  // sprites.
  EXPECT_EQ(EngineTextureCount(), before + 24);
  iSpriteDestroy(e->BodySprite);
  iSpriteDestroy(e->WeaponSprite);
  e.reset();
  EXPECT_EQ(EngineTextureCount(), before);
}

// --- The blocked test ----------------------------------------------------------------

TEST_F(GroundEnemyTest, BlockedAtLavaEdgesLevelEndsAndArenaWalls) {
  struct Case {
    std::uint8_t kind;
    int x;
    bool facingRight;
    bool blocked;
  };
  const int l = 8000;
  // The probe is 12 px ahead whatever the kind's width. For example, 1248 + 12 = 1260 is the first
  // edge, while 1261 + 12 = 1273 is past it. Kind 4 at 3200 + 1248 shows that every segment
  // repeats the edges.
  const Case cases[] = {
      // The probe point is 12 px ahead; the lava edges 1260..1272 and 1432..1444
      // of each segment count with both bounds.
      {1, 1247, true, false},
      {1, 1248, true, true},
      {1, 1260, true, true},
      {1, 1261, true, false},
      {1, 1419, true, false},
      {1, 1420, true, true},
      {1, 1432, true, true},
      {1, 1433, true, false},
      {1, 1600 + 1272 + 12, false, true},
      {1, 1600 + 1273 + 12, false, false},
      {1, 1600 + 1444 + 12, false, true},
      {1, 1600 + 1445 + 12, false, false},
      {4, 3200 + 1248, true, true},
      // Off the level's ends the common kinds stop; a negative probe point never
      // matches a lava edge.
      {1, -1, true, true},
      {1, l + 1, false, true},
      {1, l, true, false},
      {1, 0, false, false},
      // The big kinds stay between L - 1300 and L - 500, exclusive.
      {6, l - 512, true, true},
      {6, l - 513, true, false},
      {5, l - 1288, false, true},
      {5, l - 1287, false, false},
      {5, l - 900, true, false},
  };
  // The hero at 4000 is far from every probe in the table.
  Hero().X = 4000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " x " << c.x << " right " << c.facingRight);
    TGroundEnemy& e = AddWalker(c.kind, c.x, c.facingRight);
    EXPECT_EQ(e.Blocked(), c.blocked);
    Game->ClearLevel();
  }
}

TEST_F(GroundEnemyTest, ObstaclesBlockBothWaysButTheHeroOnlyAnEnemyFacingLeft) {
  TFirstPlaneThing& stub = AddObstacleAt(1, 2000);
  Hero().X = 5000;
  // Goblin half-width 12, stub half-width 12, probe 12 ahead: touching at 36.
  TGroundEnemy& e = AddWalker(1, 2000 - 36, true);
  // Facing right at 1964, the probe at 1976 plus the goblin's half width of 12 reaches 1988, the
  // stub's left edge. Touching blocks.
  EXPECT_TRUE(e.Blocked());
  e.X = 2000 - 37;
  EXPECT_FALSE(e.Blocked());
  // TurnTo(true) makes it face left, as AddWalker's use shows. From 2036 it touches the stub's
  // right edge the same way.
  e.TurnTo(true);
  e.X = 2000 + 36;
  EXPECT_TRUE(e.Blocked());
  (void)stub;

  // The hero's box for this test is 18 px wide on each side.
  e.X = 3000;
  // Facing left at 3000, the probe 2988 less 12 is 2976, the right edge of the hero's box at 2958
  // + 18.
  Hero().X = 3000 - 12 - 12 - 18;
  EXPECT_TRUE(e.Blocked());
  Hero().X = 3000 - 12 - 12 - 19;
  EXPECT_FALSE(e.Blocked());
  e.TurnTo(false);
  // Facing right, a hero touching just as closely ahead does not block, so the enemy walks into
  // him.
  Hero().X = 3000 + 12 + 12 + 18;
  EXPECT_FALSE(e.Blocked());
}

// The ground enemies' pass probes only the obstacles near each enemy: every
// answer, touching edges included, must be the one a scan of all gives.
TEST_F(GroundEnemyTest, TheObstacleIndexAnswersAsAScanOfEveryObstacle) {
  // Kinds of different widths, some far apart, some touching or overlapping.
  const std::int32_t places[] = {900, 930, 960, 1500, 1530, 2600, 2601, 4000, 4090, 6200};
  // Ten obstacles cycling through kinds 1 to 4, with neighbours from 1 to 90 px apart.
  for (std::size_t i = 0; i < std::size(places); ++i) AddObstacleAt(static_cast<std::uint8_t>(1 + i % 4), places[i]);
  Hero().X = 20000;
  TGroundEnemy& e = AddWalker(1, 800, true);
  int blocked = 0;
  for (const bool right : {true, false}) {
    e.TurnTo(right);
    for (std::int32_t x = 700; x <= 6400; x += 1) {
      e.X = x;
      // Without an index, Blocked scans every obstacle. It then asks again with the index built,
      // and the index is dropped so the next x starts from a scan.
      Game->DropFirstPlaneIndex();
      const bool scanned = e.Blocked();
      Game->IndexFirstPlaneThings();
      const bool indexed = e.Blocked();
      Game->DropFirstPlaneIndex();
      ASSERT_EQ(indexed, scanned) << "x " << x << (right ? " facing right" : " facing left");
      blocked += scanned;
    }
  }
  // The sweep met obstacles (and free ground) in both directions.
  EXPECT_GT(blocked, 100);
  // Both bounds show the sweep met both obstacles and free ground.
  EXPECT_LT(blocked, 2 * (6400 - 700));
}

// --- Walking and turning --------------------------------------------------------------

// One step of an enemy facing right at x 1000 (it moves to 1012), with the hero
// behind it at a distance from where it ends up.
TEST_F(GroundEnemyTest, FacesTheHeroOnlyBetween26And199Pixels) {
  struct Case {
    int distance;
    bool turns;
  };
  // The hero stands this far behind the stepped position of 1012. 25 and 200 are the excluded
  // bounds.
  const Case cases[] = {{25, false}, {26, true}, {199, true}, {200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    TGroundEnemy& e = AddWalker(1, 1000, true);
    Hero().X = 1012 - c.distance;
    Now(200);
    // The step comes first, and the facing rule then measures from the new X.
    e.Update();
    EXPECT_EQ(e.X, 1012);
    EXPECT_EQ(e.FacingRight, !c.turns);
    Game->ClearLevel();
  }
}

TEST_F(GroundEnemyTest, StepsTwelvePixelsPerIntervalAndTurnsBackWhenBlocked) {
  Hero().X = 6000;
  TGroundEnemy& e = AddWalker(2, 1200, true);
  e.LastStepTime = 100;
  // 0.05 s is too soon for a step, and 0.11 s is enough with the 0.1 s interval set by Setup.
  Now(100.05L);
  e.Update();
  EXPECT_EQ(e.X, 1200);
  Now(100.11L);
  e.Update();
  EXPECT_EQ(e.X, 1212);
  EXPECT_EQ(e.WalkFrame, 2);
  // 1212 + 12 = 1224 is short of the lava edge; the next probe (1236) is not,
  // the one after (1248) neither, and 1260 is the edge itself.
  for (GameTime t = 100.22L; e.FacingRight && t < 101; t += 0.11L) {
    Now(t);
    e.Update();
  }
  EXPECT_FALSE(e.FacingRight);
  // It stops at 1248, whose probe 1260 is the lava edge, and turns there without stepping. The
  // turn puts the body back on walk frame 1.
  EXPECT_EQ(e.X, 1248);
  EXPECT_EQ(EngineSpriteInfo(e.BodySprite).texture, e.WalkLeft[1]);
}

TEST_F(GroundEnemyTest, FacingLeftStopsInFrontOfTheHeroFacingRightWalksThrough) {
  // Hero 250 px away so the facing rule does not turn the enemy.
  TGroundEnemy& left = AddWalker(1, 2000, false);
  // The hero is 42 px ahead, so his box touches the probe and the left-facing walker stays at 2000
  // for this step.
  Hero().X = 2000 - 12 - 12 - 18;
  Now(200);
  left.Update();
  EXPECT_EQ(left.X, 2000);
  Game->ClearLevel();

  // Straight into the hero's box and on.
  TGroundEnemy& right = AddWalker(1, 2000, true);
  Hero().X = 2000 + 12 + 12 + 18;
  GameTime t = 200;
  for (int i = 0; i < 3; ++i) {
    t += 0.11L;
    Now(t);
    right.Update();
  }
  // Three steps of 12 take it to 2036, inside the hero's box. He is still ahead of it, so no turn.
  EXPECT_EQ(right.X, 2036);
  EXPECT_TRUE(right.FacingRight);
}

TEST_F(GroundEnemyTest, AnOgreStartingRightTurnsLeftOnItsFirstStep) {
  Hero().X = 400;
  TGroundEnemy& ogre = AddWalker(6, L() - 500, true);
  Now(200);
  ogre.Update();
  // At L - 500 the probe lies past the arena wall, so the ogre turns in place.
  EXPECT_EQ(ogre.X, L() - 500);
  EXPECT_FALSE(ogre.FacingRight);
}

// With Walking off, Update neither steps nor turns toward the hero behind it, yet it still swings.
TEST_F(GroundEnemyTest, AFrozenEnemyNeverMovesOrTurnsButStillStrikes) {
  TGroundEnemy& e = AddWalker(1, 2000, false);
  e.Walking = false;
  Hero().X = 2000 + 100;  // behind it, in the turning range
  GameTime t = 200;
  for (int i = 0; i < 20; ++i) {
    t += 0.11L;
    Now(t);
    e.Update();
  }
  EXPECT_EQ(e.X, 2000);
  EXPECT_FALSE(e.FacingRight);

  Hero().X = 2000 - 20;
  const int life = Hero().Life;
  for (int i = 0; i < 4; ++i) {
    t += 0.11L;
    Now(t);
    e.Update();
  }
  // In four updates 0.11 s apart the swing strikes once, on the third. The fourth comes 0.11 s
  // after the blow, still in the cooldown, so only 5 is lost.
  EXPECT_EQ(Hero().Life, life - 5);
  EXPECT_EQ(e.X, 2000);
}

// --- Swings and blows ----------------------------------------------------------------

TEST_F(GroundEnemyTest, AGoblinBlowLandsAt20And30PixelsButNotAt25) {
  struct Case {
    bool facingRight;
    int offset;  // Hero.X - X
    bool hits;
  };
  const Case cases[] = {
      // Only the reach's two x ends count: X + 10 and X + 40 within Hero.X +- 12.
      {true, 20, true},   {true, 30, true},   {true, 25, false},  {true, 22, true},
      {true, 23, false},  {true, 27, false},  {true, 28, true},   {true, 52, true},
      {true, 53, false},  {true, -2, true},   {true, -3, false},  {false, -20, true},
      {false, -30, true}, {false, -25, false}, {true, -20, false}, {false, 20, false},
  };
  // Facing right at 3000, the ends are 3010 and 3040. A hero at 3025 has the box 3013..3037, which
  // holds neither end, so the blow misses. At -2 his box 2986..3010 holds 3010.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "right " << c.facingRight << " offset " << c.offset);
    TGroundEnemy& e = AddWalker(1, 3000, c.facingRight);
    Hero().X = 3000 + c.offset;
    Hero().Life = 100;
    e.Strike();
    EXPECT_EQ(Hero().Life, c.hits ? 95 : 100);
    Game->ClearLevel();
  }
}

TEST_F(GroundEnemyTest, EachKindStrikesWithItsOwnDamage) {
  // Per kind, from 1 to 6. Kind 4 deals less than kind 3.
  const int damage[] = {5, 10, 20, 15, 25, 25};
  for (std::uint8_t kind = 1; kind <= 6; ++kind) {
    SCOPED_TRACE(int(kind));
    TGroundEnemy& e = AddWalker(kind, 3000, true);
    // At 20 ahead, the near end 3010 lies in the box 3008..3032 for every kind.
    Hero().X = 3020;
    Hero().Life = 100;
    e.Strike();
    EXPECT_EQ(Hero().Life, 100 - damage[kind - 1]);
    Game->ClearLevel();
  }
}

TEST_F(GroundEnemyTest, SwingShowsTwoPicturesThenStrikesThenCoolsDown) {
  TGroundEnemy& e = AddWalker(1, 3000, true);
  e.Walking = false;
  Hero().X = 3020;
  Hero().Life = 100;

  Now(200);
  // The first Update in range starts the swing on weapon frame 2.
  e.Update();
  EXPECT_TRUE(e.Attacking);
  EXPECT_EQ(e.WeaponFrame, 2);
  EXPECT_EQ(EngineSpriteInfo(e.WeaponSprite).texture, e.WeaponRight[2]);

  Now(200.09L);
  e.Update();
  EXPECT_EQ(e.WeaponFrame, 2);

  Now(200.11L);
  e.Update();
  EXPECT_EQ(e.WeaponFrame, 3);
  EXPECT_EQ(Hero().Life, 100);

  // The third picture's interval has passed: the blow lands for 5, the weapon returns to frame 1,
  // and the cooldown starts from this time.
  Now(200.22L);
  e.Update();
  EXPECT_EQ(Hero().Life, 95);
  EXPECT_EQ(e.WeaponFrame, 1);
  EXPECT_TRUE(e.Cooldown);
  EXPECT_FALSE(e.Attacking);
  EXPECT_EQ(e.LastBlowTime, iSystemTimer());
  EXPECT_EQ(EngineSpriteInfo(e.WeaponSprite).texture, e.WeaponRight[1]);

  // Cooling down: no new swing until more than 0.12 s after the blow.
  Now(200.33L);
  e.Update();
  EXPECT_TRUE(e.Cooldown);
  EXPECT_FALSE(e.Attacking);
  EXPECT_EQ(e.WeaponFrame, 1);

  // 0.13 s after the blow the cooldown ends, and a new swing starts in the same Update.
  Now(200.35L);
  e.Update();
  EXPECT_FALSE(e.Cooldown);
  EXPECT_TRUE(e.Attacking);
  EXPECT_EQ(e.WeaponFrame, 2);
}

TEST_F(GroundEnemyTest, AttackDistanceIgnoresFacing) {
  struct Case {
    std::uint8_t kind;
    int offset;
    bool attacks;
  };
  // The bounds are exclusive: a goblin swings at 59 px but not at 60, a cannibal at 79, and the
  // ogre not at 80.
  const Case cases[] = {{1, -59, true}, {1, 59, true}, {1, 60, false}, {5, 79, true}, {6, -80, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.offset);
    // 7300 lies between L - 1300 and L - 500, inside the big kinds' arena.
    TGroundEnemy& e = AddWalker(c.kind, 7300, true);
    e.Walking = false;
    Hero().X = 7300 + c.offset;
    Now(200);
    e.Update();
    EXPECT_EQ(e.Attacking, c.attacks);
    Game->ClearLevel();
  }
}

// --- Hits and kills ----------------------------------------------------------------------

TEST_F(GroundEnemyTest, AKillPaysTheRewardStepsTheCapAndKeepsLifeAt950) {
  struct Case {
    std::uint8_t kind;
    int life, cap;
    int lifeAfter, capAfter;
  };
  // Life gains the kind's reward. The cap steps only when Life was at or above it before the kill,
  // as with 145/150 to 225 and 220/225 to 425 (kind 4's reward of 15). Lives of 140 and 790 stay
  // under.
  const Case cases[] = {
      {1, 140, 150, 145, 150},  // below the cap: no step
      {1, 145, 150, 150, 225},  // exactly the cap: one step
      {4, 220, 225, 235, 425},
      {1, 790, 800, 795, 800},
      {4, 945, 800, 950, 950},  // over 950: held there, cap to its last step
      {1, 948, 950, 950, 950},  // the last cap stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.life << "/" << c.cap);
    TGroundEnemy& e = AddWalker(c.kind, 3000, true);
    Hero().Life = c.life;
    Hero().LifeCap = c.cap;
    // A nonzero starting score shows that the reward is added, not set.
    Game->Score = 7;
    e.TakeHit(e.HitPoints);
    EXPECT_TRUE(e.Dead);
    EXPECT_EQ(Game->Score, 7 + e.Reward);
    EXPECT_EQ(Hero().Life, c.lifeAfter);
    EXPECT_EQ(Hero().LifeCap, c.capAfter);
    Game->ClearLevel();
  }
}

TEST_F(GroundEnemyTest, AWoundThatDoesNotKillPaysNothing) {
  TGroundEnemy& e = AddWalker(2, 3000, true);
  // 19 of kind 2's 20 hit points leaves 1, and a wound pays nothing.
  e.TakeHit(19);
  EXPECT_EQ(e.HitPoints, 1);
  EXPECT_FALSE(e.Dead);
  EXPECT_EQ(Game->Score, 0);
  EXPECT_EQ(Hero().Life, 100);
  EXPECT_TRUE(Game->Bonuses.empty());
}

TEST_F(GroundEnemyTest, SoundsOfHitsAndKills) {
  TGroundEnemy& goblin = AddWalker(1, 3000, true);
  EngineTakePlayedSounds();
  // A zero-damage hit plays nothing.
  goblin.TakeHit(0);
  EXPECT_TRUE(EngineTakePlayedSounds().empty());
  goblin.TakeHit(5);
  EXPECT_EQ(EngineTakePlayedSounds(), std::vector<std::string>{"sound\\cry.wav"});
  goblin.TakeHit(10);
  // A kill plays the cry and then the kind's death sound.
  EXPECT_EQ(EngineTakePlayedSounds(), (std::vector<std::string>{"sound\\cry.wav", "sound\\goblin_die.wav"}));

  TGroundEnemy& cannibal = AddWalker(5, 7100, true);
  EngineTakePlayedSounds();
  cannibal.TakeHit(100);
  EXPECT_TRUE(cannibal.Dead);
  // The cannibal has no death sound, so only the cry plays.
  EXPECT_EQ(EngineTakePlayedSounds(), std::vector<std::string>{"sound\\cry.wav"});

  // With sound off, the kill plays nothing; SetUp turns sound back on for every test.
  Settings.sound = 0;
  TGroundEnemy& quiet = AddWalker(1, 3000, true);
  EngineTakePlayedSounds();
  quiet.TakeHit(15);
  EXPECT_TRUE(quiet.Dead);
  EXPECT_TRUE(EngineTakePlayedSounds().empty());
}

// Hitting the dead goblin at 0 hit points pays the kill again: the score is 5 + 5 and Life is 100
// + 5 + 5.
TEST_F(GroundEnemyTest, ASecondHitOnADeadEnemyPaysAgainAndRollsAgain) {
  TGroundEnemy& e = AddWalker(1, 3000, true);
  e.TakeHit(15);
  e.TakeHit(1);
  EXPECT_EQ(Game->Score, 10);
  EXPECT_EQ(Hero().Life, 110);
  EXPECT_EQ(e.HitPoints, -1);
}

TEST_F(GroundEnemyTest, KillsLeaveSoulsThreeTimesInFiveAtTheEnemysPlace) {
  int souls = 0;
  const int kills = 300;
  for (int i = 0; i < kills; ++i) {
    // Each kill is at a different X, so the soul's X shows it belongs to this enemy.
    TGroundEnemy& e = AddWalker(1, 1000 + i, true);
    const std::size_t before = Game->Bonuses.size();
    e.TakeHit(15);
    // A kill adds at most one bonus, and any added bonus is a soul (kind 6) at the enemy's X and Y
    // -265.
    ASSERT_LE(Game->Bonuses.size(), before + 1);
    if (Game->Bonuses.size() == before + 1) {
      ++souls;
      TBonus& soul = *Game->Bonuses.back();
      EXPECT_EQ(soul.Kind(), 6);
      EXPECT_EQ(soul.X, e.X);
      EXPECT_EQ(soul.Y, -265);
      EXPECT_FALSE(soul.Taken);
    }
  }
  // 180 expected; the bounds are far wider than the spread of any seed.
  EXPECT_GT(souls, 130);
  EXPECT_LT(souls, 230);
}

// PlaceWeapon sets the weapon at the body plus 0.7 across in the facing direction and 0.4 up for
// kind 3. Walk frames 2 and 3 sway it 0.05 to the left for either facing.
TEST_F(GroundEnemyTest, WeaponFollowsTheBodyWithItsOffsetAndSway) {
  TGroundEnemy& e = AddWalker(3, 3000, true);
  iSpriteLocationSet(e.BodySprite, {2.0f, -9.6f});
  e.WalkFrame = 2;
  e.PlaceWeapon();
  iVector2 w = EngineSpriteInfo(e.WeaponSprite).location;
  EXPECT_NEAR(w.x, 2.0f + 0.7f - 0.05f, 1e-5);
  EXPECT_NEAR(w.y, -9.6f + 0.4f, 1e-5);
  // Facing left now, the weapon sits 0.7 to the left.
  e.TurnTo(true);  // frame 1 after a turn: no sway
  w = EngineSpriteInfo(e.WeaponSprite).location;
  EXPECT_NEAR(w.x, 2.0f - 0.7f, 1e-5);
  e.WalkFrame = 3;
  e.PlaceWeapon();
  EXPECT_NEAR(EngineSpriteInfo(e.WeaponSprite).location.x, 2.0f - 0.7f - 0.05f, 1e-5);

  TGroundEnemy& ogre = AddWalker(6, 7500, false);
  iSpriteLocationSet(ogre.BodySprite, {1.0f, -8.4f});
  ogre.PlaceWeapon();
  // The ogre faces left, yet its weapon sits 0.4 to the right of the body.
  EXPECT_NEAR(EngineSpriteInfo(ogre.WeaponSprite).location.x, 1.4f, 1e-5);
}

}  // namespace
