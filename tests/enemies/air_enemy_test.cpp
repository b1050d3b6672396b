/*
 * Checks the flying enemies and their missiles on a FightFixture level. It covers Setup's kind
 * constants and random placement, and how Update turns the head toward a hero ahead and fires once
 * the aim is reached. It also covers missile flight, spending and damage, the removal of spent
 * missiles, turning past the level's ends, wing beats and head placement, kill payouts and sprite
 * visibility. Flyers made with AddFlyer live in Game->AirEnemies and go with Game->ClearLevel
 * between cases. Enemies and missiles built on their own have their sprites destroyed by hand.
 */
#include <cmath>
#include <numbers>

#include "tests/enemies/fight_fixture.h"

namespace {

// Adds one helper that keeps a rat in place while its aiming and firing are watched.
class AirEnemyTest : public FightFixture {
 protected:
  // A flying rat that takes no flight step unless the test lets it.
  TAirEnemy& HoveringRat(std::int32_t x, std::int32_t y, bool facingRight) {
    TAirEnemy& e = AddFlyer(1, x, y, facingRight);
    // No clock the tests set comes near this LastStepTime, so the step interval never passes.
    // Update then never moves the rat or beats its wings, and X, Y stay as placed, which the
    // launch point checks rely on.
    e.LastStepTime = 1e9L;
    return e;
  }
};

// Thirty seeds per kind check the random placement: X within 200 and L - 201, Y within 50 and 249.
// The body texture file is checked only when the enemy happens to face right, because each case
// names the right-facing picture.
TEST_F(AirEnemyTest, SetupPlacesWithinTheLevelAndSkyWithTheKindsConstants) {
  struct Case {
    std::uint8_t kind;
    int halfHeight, halfWidth;
    const char* body;
  };
  const Case cases[] = {{1, 12, 25, "data\\frr1.png"}, {2, 25, 50, "data\\dinosr1.png"}, {3, 25, 50, "data\\drmr1.png"}};
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    RandomSeed(seed);
    for (const Case& c : cases) {
      // Held by a unique_ptr rather than the level's list, so its two sprites are destroyed at the
      // end of each case.
      std::unique_ptr<TAirEnemy> e(NewAirEnemy(c.kind));
      e->Setup();
      EXPECT_EQ(e->KindNumber(), c.kind);
      EXPECT_GE(e->X, 200);
      EXPECT_LE(e->X, L() - 201);
      EXPECT_GE(e->Y, 50);
      EXPECT_LE(e->Y, 249);
      EXPECT_EQ(e->HalfHeight, c.halfHeight);
      EXPECT_EQ(e->HalfWidth, c.halfWidth);
      EXPECT_EQ(e->HitPoints, 10);
      EXPECT_EQ(e->Reward, 10);
      EXPECT_EQ(e->Aim, 0);
      if (e->FacingRight) {
        EXPECT_EQ(EngineSpriteInfo(e->BodySprite).textureFile, c.body);
      }
      iSpriteDestroy(e->BodySprite);
      iSpriteDestroy(e->HeadSprite);
    }
  }
  // A kind past 3 yields no enemy.
  EXPECT_EQ(NewAirEnemy(4), nullptr);
}

// The aim moves only when the hero is more than 300 and less than 400 px ahead in the facing
// direction. A single Update moves it by one 0.2 rad step: negative facing right, positive facing
// left. The head sprite's orientation follows in degrees.
TEST_F(AirEnemyTest, AimsOnlyAtAHeroStrictlyBetween300And400PixelsAhead) {
  struct Case {
    bool facingRight;
    int heroOffset;  // Hero.X - X
    long double aim;
  };
  // The offsets 300 and 400 are the excluded bounds. The two facing-away cases lie inside the band
  // by distance, yet still give no aim.
  const Case cases[] = {
      {true, 300, 0},   {true, 301, -0.2L}, {true, 399, -0.2L}, {true, 400, 0},
      {false, -301, 0.2L}, {false, -400, 0},
      // Facing away the hero is never aimed at, however close.
      {true, -350, 0},  {false, 350, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.facingRight << " " << c.heroOffset);
    TAirEnemy& e = HoveringRat(3000, 100, c.facingRight);
    Hero().X = 3000 + c.heroOffset;
    e.Update();
    EXPECT_NEAR(static_cast<double>(e.Aim), static_cast<double>(c.aim), 1e-9);
    // A single turning step does not fire.
    EXPECT_TRUE(e.Missiles.empty());
    // Orientation is the aim in degrees; for example, -0.2 rad is about -11.46.
    EXPECT_NEAR(EngineSpriteInfo(e.HeadSprite).orientation, static_cast<double>(c.aim) * 180 / std::numbers::pi, 1e-3);
    // Removes the rat so the next case starts with an empty air list.
    Game->ClearLevel();
  }
}

TEST_F(AirEnemyTest, TurnsTheHeadInStepsThenFiresAndReloads) {
  // Hero 350 ahead and 345 below: the target is -atan(345/350) = -0.778.
  TAirEnemy& e = HoveringRat(3000, 100, true);
  Hero().X = 3350;
  Hero().Y = -245;
  // The first three steps stay short of -0.778, and the fourth goes past it to -0.8. Only the
  // fifth Update fires.
  const long double aims[] = {-0.2L, -0.4L, -0.6L, -0.8L};
  for (long double aim : aims) {
    e.Update();
    EXPECT_NEAR(static_cast<double>(e.Aim), static_cast<double>(aim), 1e-9);
    EXPECT_TRUE(e.Missiles.empty());
  }
  e.Update();
  // The missile starts 30 px ahead of the rat at its height, carrying the final aim as its angle.
  ASSERT_EQ(e.Missiles.size(), 1u);
  const TAirEnemyMissile& m = *e.Missiles[0];
  EXPECT_EQ(m.X, 3030);
  EXPECT_EQ(m.Y, 100);
  EXPECT_EQ(m.Damage, 10);
  EXPECT_TRUE(m.FacingRight);
  EXPECT_NEAR(static_cast<double>(m.Angle), -0.8, 1e-9);
  EXPECT_TRUE(EngineSpriteInfo(m.Sprite).visible);
  EXPECT_TRUE(e.Reloading);

  // The reload ends after the aim-and-shoot step of the frame that sees
  // 0.36 s passed, so the next shot comes a frame later.
  Now(100.2L);
  // The clock stood at 100 from SetUp when the shot was fired, so at 0.2 s the reload still runs.
  e.Update();
  EXPECT_EQ(e.Missiles.size(), 1u);
  Now(100.37L);
  e.Update();
  EXPECT_EQ(e.Missiles.size(), 1u);
  EXPECT_FALSE(e.Reloading);
  // The aim is already on target, so the first frame after the reload fires at once.
  Now(100.38L);
  e.Update();
  EXPECT_EQ(e.Missiles.size(), 2u);
}

// Fire on its own, without aiming. Kind 1 launches 30 px ahead, kind 2 60 px ahead, and kind 3
// facing left 60 px behind its X (2000 - 60 = 1940). Their damages are 10, 20 and 30.
TEST_F(AirEnemyTest, KindsLaunchFromTheirOwnDistanceWithTheirOwnDamage) {
  struct Case {
    std::uint8_t kind;
    bool facingRight;
    int missileX, damage;
  };
  const Case cases[] = {{1, true, 2030, 10}, {2, true, 2060, 20}, {3, false, 1940, 30}};
  // The camera on the shooter, so the launch point is on screen.
  Game->Hero->X = 2000;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TAirEnemy& e = AddFlyer(c.kind, 2000, 150, c.facingRight);
    e.Fire();
    ASSERT_EQ(e.Missiles.size(), 1u);
    EXPECT_EQ(e.Missiles[0]->X, c.missileX);
    EXPECT_EQ(e.Missiles[0]->Y, 150);
    EXPECT_EQ(e.Missiles[0]->Damage, c.damage);
    EXPECT_EQ(e.Missiles[0]->FacingRight, c.facingRight);
    // The frame that fires draws the missile already at the launch point, not
    // at the screen's centre where a new sprite stands.
    const SpriteInfo drawn = EngineSpriteInfo(e.Missiles[0]->Sprite);
    EXPECT_TRUE(drawn.visible);
    // The screen position is the offset from the hero's X divided by 25. For kind 1 that is (2030
    // - 2000) / 25 = 1.2, and Y gives 150 / 25 = 6.
    EXPECT_NEAR(drawn.location.x, (c.missileX - 2000) / 25.0f, 1e-5);
    EXPECT_NEAR(drawn.location.y, 150 / 25.0f, 1e-5);
    Game->ClearLevel();
  }
}

TEST_F(AirEnemyTest, MissilesAlwaysGoDownAndForward) {
  struct Case {
    long double angle;
    bool facingRight;
    int dx, dy;
  };
  const Case cases[] = {
      {0.6L, true, 6, -4}, {-0.6L, true, 6, -4}, {0.6L, false, -6, -4},
      {0.8L, true, 5, -5}, {-0.8L, false, -5, -5}, {0, true, 8, 0},
  };
  // The hero far from x 3000 keeps the missile from meeting him.
  Hero().X = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.angle));
    // A lone missile outside any enemy, so its sprite is destroyed at the end of each case.
    TAirEnemyMissile m;
    m.Setup();
    m.Angle = c.angle;
    m.FacingRight = c.facingRight;
    m.X = 3000;
    m.Y = 0;
    m.Update();
    EXPECT_EQ(m.X, 3000 + c.dx);
    EXPECT_EQ(m.Y, c.dy);
    m.Update();
    EXPECT_EQ(m.X, 3000 + 2 * c.dx);
    // Two steps down from Y 0 stay far above the -280 limit.
    EXPECT_FALSE(m.Spent);
    iSpriteDestroy(m.Sprite);
  }
}

// At 5 px down per Update, a start of -275 reaches -280 and stays live. A start of -276 reaches
// -281, is spent and is hidden.
TEST_F(AirEnemyTest, AMissileIsSpentOnlyBelowMinus280) {
  struct Case {
    int startY;
    bool spent;
  };
  const Case cases[] = {{-274, false}, {-275, false}, {-276, true}};
  Hero().X = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startY);
    TAirEnemyMissile m;
    m.Setup();
    // Shown first so that the hide on spending can be seen.
    iSpriteShow(m.Sprite);
    m.Angle = 0.8L;  // 5 px down per frame
    m.FacingRight = true;
    m.X = 3000;
    m.Y = c.startY;
    m.Update();
    EXPECT_EQ(m.Spent, c.spent);
    EXPECT_EQ(EngineSpriteInfo(m.Sprite).visible, !c.spent);
    if (c.spent) {
      const int y = m.Y;
      m.Update();
      EXPECT_EQ(m.Y, y);  // a spent missile no longer moves
    }
    iSpriteDestroy(m.Sprite);
  }
}

// The hero's Life drops from 100 to 80 once. The spent missile does no further harm on the next
// Update.
TEST_F(AirEnemyTest, AMissileThatMeetsTheHeroHurtsOnce) {
  Hero().X = 1000;
  Hero().Life = 100;
  TAirEnemyMissile m;
  m.Setup();
  iSpriteShow(m.Sprite);
  m.FacingRight = true;
  // Ten px from the hero's X at 1000 and 15 px above his Y of -245, so the first Update meets him.
  m.X = 990;
  m.Y = -230;
  m.Damage = 20;
  m.Update();
  EXPECT_TRUE(m.Spent);
  EXPECT_FALSE(EngineSpriteInfo(m.Sprite).visible);
  EXPECT_EQ(Hero().Life, 80);
  m.Update();
  EXPECT_EQ(Hero().Life, 80);
  iSpriteDestroy(m.Sprite);
}

// With two spent missiles side by side, one Update removes and destroys only the first. The second
// goes on the next Update, leaving the live missile as the only one.
TEST_F(AirEnemyTest, SpentMissilesNextToEachOtherGoOnSuccessiveUpdates) {
  TAirEnemy& e = HoveringRat(3000, 200, true);
  // The hero at 400 is far from the launch point, so the live missile hits nothing.
  Hero().X = 400;
  for (int i = 0; i < 3; ++i) e.Fire();
  const iHandle first = e.Missiles[0]->Sprite;
  const iHandle second = e.Missiles[1]->Sprite;
  e.Missiles[0]->Spent = true;
  e.Missiles[1]->Spent = true;
  TAirEnemyMissile* live = e.Missiles[2].get();
  e.Update();
  ASSERT_EQ(e.Missiles.size(), 2u);
  EXPECT_FALSE(EngineSpriteInfo(first).exists);
  EXPECT_TRUE(EngineSpriteInfo(second).exists);
  e.Update();
  ASSERT_EQ(e.Missiles.size(), 1u);
  EXPECT_EQ(e.Missiles[0].get(), live);
  EXPECT_FALSE(EngineSpriteInfo(second).exists);
}

// Kind 2 steps 24 px in its facing and turns only when it ends more than 100 px past an end. From
// -77 it reaches -101 and turns, while from -76 it reaches -100 and does not. The same holds at L
// = 8000 on the right.
TEST_F(AirEnemyTest, TurnsOnlyMoreThan100PixelsBeyondTheLevelsEnds) {
  struct Case {
    int x;
    bool facingRight;
    bool turns;
  };
  const int l = 8000;
  const Case cases[] = {{-76, false, false}, {-77, false, true}, {l + 76, true, false}, {l + 77, true, true}};
  Hero().X = 4000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    TAirEnemy& e = AddFlyer(2, c.x, 100, c.facingRight);
    // A nonzero aim shows that the turn resets it to 0.
    e.Aim = 0.4L;
    // A clock far past the fixture's 100 lets the step happen.
    Now(200);
    e.Update();
    EXPECT_EQ(e.X, c.x + (c.facingRight ? 24 : -24));
    EXPECT_EQ(e.FacingRight, c.facingRight != c.turns);
    if (c.turns) {
      EXPECT_EQ(e.Aim, 0);
      // Turning restarts the wings at frame 1 and gives the head the texture of the new facing.
      EXPECT_EQ(e.Frame, 1);
      EXPECT_EQ(EngineSpriteInfo(e.HeadSprite).texture, c.facingRight ? e.HeadLeft : e.HeadRight);
    }
    Game->ClearLevel();
  }
}

// Kind 3 steps 24 px once the step interval has passed since LastStepTime. With the starting
// interval, 0.09 s is too soon and 0.11 s is enough.
TEST_F(AirEnemyTest, FliesAndBeatsItsWingsOncePerStepInterval) {
  Hero().X = 400;
  TAirEnemy& e = AddFlyer(3, 3000, 100, true);
  e.LastStepTime = 100;
  Now(100.09L);
  e.Update();
  EXPECT_EQ(e.X, 3000);
  Now(100.11L);
  e.Update();
  EXPECT_EQ(e.X, 3024);
  // One beat moves the wing frame from 1 to 2, and the body texture follows it.
  EXPECT_EQ(e.Frame, 2);
  EXPECT_EQ(EngineSpriteInfo(e.BodySprite).texture, e.FlyRight[2]);
  // Slowed down, the next beat waits 0.2 s.
  e.StepInterval = 0.2L;
  // 100.3 is only 0.19 s after the step at 100.11, which is short of the new 0.2.
  Now(100.3L);
  e.Update();
  EXPECT_EQ(e.X, 3024);
  Now(100.32L);
  e.Update();
  EXPECT_EQ(e.X, 3048);
  EXPECT_EQ(e.Frame, 3);
  // Two more steps 0.21 s apart take the frame from 3 to 4 and then back to 1.
  for (int i = 0; i < 2; ++i) {
    Now(100.32L + 0.21L * (i + 1));
    e.Update();
  }
  EXPECT_EQ(e.Frame, 1);  // 4 wraps to 1
}

// PlaceHead sets the head at the body's location plus a kind's offset. Across it is ±1.0 for kind
// 1 and ±2.5 for kinds 2 and 3, the sign by facing. For kind 1, frame 1 sits 0.15 lower than frame
// 2's -0.3, and kind 2's frame 3 sits 0.15 above its -1.0.
TEST_F(AirEnemyTest, HeadSitsBesideTheBodyAndBobsWithTheWings) {
  struct Case {
    std::uint8_t kind;
    bool facingRight;
    std::uint8_t frame;
    float dx, dy;
  };
  const Case cases[] = {
      {1, true, 1, 1.0f, -0.3f - 0.15f}, {1, false, 2, -1.0f, -0.3f},
      {2, true, 3, 2.5f, -1.0f + 0.15f}, {3, false, 4, -2.5f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    TAirEnemy& e = AddFlyer(c.kind, 3000, 100, c.facingRight);
    // A fixed body location, so only PlaceHead's offset is measured.
    iSpriteLocationSet(e.BodySprite, {1.0f, 2.0f});
    e.Frame = c.frame;
    e.PlaceHead();
    const iVector2 head = EngineSpriteInfo(e.HeadSprite).location;
    EXPECT_NEAR(head.x, 1.0f + c.dx, 1e-5);
    EXPECT_NEAR(head.y, 2.0f + c.dy, 1e-5);
    Game->ClearLevel();
  }
}

// Kind 1 has 10 hit points, so the second 5-point hit kills it. The kill adds the reward of 10 to
// the score and to Life, taking 140 up to the cap of 150, which then steps to 225. It leaves no
// soul and plays no sound.
TEST_F(AirEnemyTest, AKillPaysSilentlyWithoutASoul) {
  TAirEnemy& e = AddFlyer(1, 3000, 100, true);
  Hero().Life = 140;
  Hero().LifeCap = 150;
  // Drops the sounds recorded so far, so the later check sees only what the hits play.
  EngineTakePlayedSounds();
  e.TakeHit(5);
  EXPECT_FALSE(e.Dead);
  EXPECT_EQ(Game->Score, 0);
  e.TakeHit(5);
  EXPECT_TRUE(e.Dead);
  EXPECT_EQ(Game->Score, 10);
  EXPECT_EQ(Hero().Life, 150);
  EXPECT_EQ(Hero().LifeCap, 225);
  EXPECT_TRUE(Game->Bonuses.empty());
  EXPECT_TRUE(EngineTakePlayedSounds().empty());

  Hero().Life = 945;
  Hero().LifeCap = 950;
  TAirEnemy& other = AddFlyer(2, 3000, 100, true);
  // An overkill of 40 on 10 hit points. Life 945 + 10 is held at 950, and the cap of 950 stays.
  other.TakeHit(40);
  EXPECT_EQ(Hero().Life, 950);
  EXPECT_EQ(Hero().LifeCap, 950);
}

// SetSpritesVisible shows or hides the body, the head and the missiles together. When showing, it
// leaves a spent missile hidden.
TEST_F(AirEnemyTest, SpritesHideAndShowTogetherButSpentMissilesStayHidden) {
  TAirEnemy& e = AddFlyer(3, 3000, 100, true);
  e.Fire();
  e.Fire();
  e.Missiles[1]->Spent = true;
  // Hidden by hand, as spending a missile would do.
  iSpriteHide(e.Missiles[1]->Sprite);
  e.SetSpritesVisible(true);
  EXPECT_TRUE(EngineSpriteInfo(e.BodySprite).visible);
  EXPECT_TRUE(EngineSpriteInfo(e.HeadSprite).visible);
  EXPECT_TRUE(EngineSpriteInfo(e.Missiles[0]->Sprite).visible);
  EXPECT_FALSE(EngineSpriteInfo(e.Missiles[1]->Sprite).visible);
  e.SetSpritesVisible(false);
  EXPECT_FALSE(EngineSpriteInfo(e.BodySprite).visible);
  EXPECT_FALSE(EngineSpriteInfo(e.HeadSprite).visible);
  EXPECT_FALSE(EngineSpriteInfo(e.Missiles[0]->Sprite).visible);
}

}  // namespace
