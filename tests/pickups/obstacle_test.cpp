/*
 * Checks obstacle placement and the fire obstacle through the fight fixture. SpawnObstacles fills
 * Game->FirstPlaneThings. Each obstacle's Setup keeps it clear of the ones already in that list,
 * using the margin ObstacleSpacingMargin gives for its own kind, and ChooseObstacleX is also
 * tested directly on a level with no room. Kind 4 is a fire whose Step cycles a flame sprite and
 * burns the hero. Seeded rounds clear the level between them.
 */
#include <algorithm>
#include <cstdlib>

#include "tests/enemies/fight_fixture.h"

namespace {

class ObstacleTest : public FightFixture {};

TEST_F(ObstacleTest, PlacementKeepsOutOfTheStartTheLavaAndTheLastStretch) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    RandomSeed(seed);
    Game->SpawnObstacles();
    for (const auto& t : Game->FirstPlaneThings) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " x " << t->X);
      // X lies in 500..L() - 1351. Offsets 1151..1569 of each 1600-pixel period are excluded, a
      // wider band than the bonuses' 1201..1519: X = 2750 (offset 1150) is allowed.
      EXPECT_GE(t->X, 500);
      EXPECT_LE(t->X, L() - 1351);
      const int o = t->X % 1600;
      EXPECT_FALSE(o >= 1151 && o <= 1569);
    }
    Game->ClearLevel();
  }
}

// Each obstacle keeps its own kind's margin from the ones placed before it;
// bounds are inclusive, so the gap must be strictly wider than the sum.
TEST_F(ObstacleTest, EachKeepsItsMarginFromThoseBeforeIt) {
  // Counts stub-by-stub pairs so the test fails if no seed ever produced one and the 89-pixel
  // check never ran.
  int stubPairs = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    RandomSeed(seed);
    Game->SpawnObstacles();
    const auto& things = Game->FirstPlaneThings;
    for (std::size_t j = 0; j < things.size(); ++j) {
      for (std::size_t i = 0; i < j; ++i) {
        const int gap = std::abs(things[j]->X - things[i]->X);
        // The margin comes from the later obstacle's kind (j), because a newcomer applies its own
        // margin to those placed before it.
        const int needed = things[i]->HalfWidth + things[j]->HalfWidth + ObstacleSpacingMargin(things[j]->KindNumber());
        SCOPED_TRACE(testing::Message() << "seed " << seed << " kinds " << int(things[i]->KindNumber()) << "/"
                                        << int(things[j]->KindNumber()));
        EXPECT_GT(gap, needed);
        if (things[i]->KindNumber() == 1 && things[j]->KindNumber() == 1) {
          ++stubPairs;
          // 12 + 12 + 64 + 1: two stubs with the stub's 64-pixel margin, plus one because the
          // bounds are inclusive.
          EXPECT_GE(gap, 89);
        }
        if (things[i]->KindNumber() == 1 && things[j]->KindNumber() == 3) {
          // 12 + 25 + 128 + 1: a big stone placed after a stub uses its 128-pixel margin.
          EXPECT_GE(gap, 166);
        }
        if (things[i]->KindNumber() == 3 && things[j]->KindNumber() == 1) {
          // 25 + 12 + 64 + 1: a stub placed after a big stone uses only its own 64.
          EXPECT_GE(gap, 102);
        }
      }
    }
    Game->ClearLevel();
  }
  EXPECT_GT(stubPairs, 0);
}

// One obstacle already standing; the newcomer's own margin decides how close it
// may come: 12 + 12 + 64 = 88 for a stub by a stub still overlaps, and a big
// stone keeps 128 px from a stub, a stub 64 px from a big stone.
TEST_F(ObstacleTest, ANewcomerKeepsItsOwnMarginFromWhatStandsBefore) {
  struct Case {
    std::uint8_t standing;
    std::uint8_t newcomer;
    int closest;
  };
  // The last two cases follow the same sum: 12 + 12 + 64 + 1 = 89 for kind 2 after kind 4, and 25
  // + 25 + 128 + 1 = 179 for two big stones.
  const Case cases[] = {{1, 1, 89}, {1, 3, 166}, {3, 1, 102}, {4, 2, 89}, {3, 3, 179}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.standing) << " then " << int(c.newcomer));
    AddBareObstacle(c.standing, 2000);
    AddBareObstacle(c.standing, 3800);
    // Tracks the smallest distance any newcomer reached from either standing obstacle over 300
    // seeds.
    int nearest = 100000;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      RandomSeed(seed);
      // Set up in the list, as spawning does, then taken out again.
      Game->FirstPlaneThings.emplace_back(NewObstacle(c.newcomer));
      TFirstPlaneThing& newcomer = *Game->FirstPlaneThings.back();
      newcomer.Setup();
      nearest = std::min({nearest, std::abs(newcomer.X - 2000), std::abs(newcomer.X - 3800)});
      // The newcomer's sprites are destroyed and it is popped, so each seed's newcomer sees only
      // the two standing obstacles; a fire also owns a flame sprite.
      iSpriteDestroy(newcomer.Sprite);
      if (newcomer.IsFire()) iSpriteDestroy(static_cast<TFire&>(newcomer).FlameSprite);
      Game->FirstPlaneThings.pop_back();
    }
    EXPECT_GE(nearest, c.closest);
    Game->ClearLevel();
  }
}

TEST_F(ObstacleTest, ACrowdedLevelStillGetsAPlaceWithoutLooping) {
  // Stubs every 100 px leave no room for a big stone's 128-px margin anywhere.
  for (int x = 0; x < L(); x += 100) AddBareObstacle(1, x);
  // The stone's sizes are set by hand instead of by Setup, so only ChooseObstacleX runs.
  TBigStone stone;
  stone.Y = -250;
  stone.HalfHeight = 40;
  stone.HalfWidth = 25;
  // Even with no admissible place, the call must return an X within 0..L() - 1351.
  const int x = ChooseObstacleX(stone, ObstacleSpacingMargin(3));
  EXPECT_GE(x, 0);
  EXPECT_LT(x, L() - 1350);
}

TEST_F(ObstacleTest, KindsHaveTheirSizesAndPictures) {
  struct Case {
    std::uint8_t kind;
    int y, halfHeight, halfWidth;
    const char* picture;
    iVector2 scale;
  };
  // Kind 3 is the only large obstacle (50 x 80), and only kind 4 reports IsFire.
  const Case cases[] = {
      {1, -265, 25, 12, "data\\stub.png", {2, 1}},
      {2, -265, 25, 12, "data\\lstone.png", {1, 1}},
      {3, -250, 40, 25, "data\\bstone.png", {2, 2}},
      {4, -275, 25, 12, "data\\drova.png", {1, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    Game->FirstPlaneThings.emplace_back(NewObstacle(c.kind));
    TFirstPlaneThing& t = *Game->FirstPlaneThings.back();
    t.Setup();
    EXPECT_EQ(t.KindNumber(), c.kind);
    EXPECT_EQ(t.IsFire(), c.kind == 4);
    EXPECT_EQ(t.Y, c.y);
    EXPECT_EQ(t.HalfHeight, c.halfHeight);
    EXPECT_EQ(t.HalfWidth, c.halfWidth);
    const SpriteInfo info = EngineSpriteInfo(t.Sprite);
    EXPECT_EQ(info.textureFile, c.picture);
    EXPECT_FLOAT_EQ(info.scale.x, c.scale.x);
    EXPECT_FLOAT_EQ(info.scale.y, c.scale.y);
    EXPECT_NEAR(info.location.x, t.X / 25.0 - 16, 1e-4);
    EXPECT_NEAR(info.location.y, t.Y / 25.0, 1e-4);
    EXPECT_FALSE(info.visible);
  }
  // Numbers outside 1..4 yield nullptr.
  EXPECT_EQ(NewObstacle(0), nullptr);
  EXPECT_EQ(NewObstacle(5), nullptr);
}

TEST_F(ObstacleTest, TheFlameStandsOverTheLogs) {
  Game->FirstPlaneThings.emplace_back(NewObstacle(4));
  auto& fire = static_cast<TFire&>(*Game->FirstPlaneThings.back());
  fire.Setup();
  const SpriteInfo logs = EngineSpriteInfo(fire.Sprite);
  const SpriteInfo flame = EngineSpriteInfo(fire.FlameSprite);
  EXPECT_EQ(flame.textureFile, "data\\fire1.png");
  EXPECT_FLOAT_EQ(flame.scale.x, 1.2f);
  // The flame sits 0.1 units (2.5 px) left of the logs and 1 unit (25 px) above them, and starts
  // on picture 1.
  EXPECT_NEAR(flame.location.x, logs.location.x - 0.1f, 1e-5);
  EXPECT_NEAR(flame.location.y, logs.location.y + 1.0f, 1e-5);
  EXPECT_EQ(fire.Frame, 1);
}

TEST_F(ObstacleTest, TheFlameCyclesItsSevenPicturesAtMostTenTimesASecond) {
  Game->FirstPlaneThings.emplace_back(NewObstacle(4));
  auto& fire = static_cast<TFire&>(*Game->FirstPlaneThings.back());
  fire.Setup();
  // The hero stands 1000 px away so the flame never burns it during the loop.
  Hero().X = fire.X + 1000;
  std::vector<int> shown;
  iHandle last = EngineSpriteInfo(fire.FlameSprite).texture;
  for (int frame = 0; frame < 120; ++frame) {
    // 120 steps at 1/60 s each, starting at time 100: two simulated seconds.
    Now(100 + frame / 60.0L);
    fire.Step();
    const iHandle now = EngineSpriteInfo(fire.FlameSprite).texture;
    // Records, for each change of texture, which of FlameTextures[1..7] is now shown.
    if (now != last) {
      for (int i = 1; i <= 7; ++i)
        if (fire.FlameTextures[i] == now) shown.push_back(i);
      last = now;
    }
  }
  // Two seconds at 60 frames: a change every seventh frame at the most.
  EXPECT_LE(shown.size(), 20u);
  ASSERT_GE(shown.size(), 9u);
  // The sequence starts after picture 1 and wraps: (i + 1) % 7 + 1 gives 2 for i = 0, 7 for i = 5
  // and 1 for i = 6.
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>((i + 1) % 7 + 1));
}

TEST_F(ObstacleTest, AFireBurnsAHeroInItsFlameAtMost50LifeASecond) {
  Game->FirstPlaneThings.emplace_back(NewObstacle(4));
  auto& fire = static_cast<TFire&>(*Game->FirstPlaneThings.back());
  fire.Setup();
  Hero().X = fire.X + 14;  // the flame's 2-px half-width touches the hero's 12
  Hero().Y = -245;
  Hero().Life = 500;
  for (int frame = 0; frame < 60; ++frame) {
    Now(100 + frame / 60.0L);
    fire.Step();
  }
  // One second of steps must burn something, at most 50 life, and always in steps of 5.
  EXPECT_LT(Hero().Life, 500);
  EXPECT_GE(Hero().Life, 450);
  EXPECT_EQ((500 - Hero().Life) % 5, 0);

  // At 15 px the 2 + 12 half-widths no longer reach the hero, so its life stays unchanged.
  Hero().X = fire.X + 15;
  const int life = Hero().Life;
  for (int frame = 60; frame < 120; ++frame) {
    Now(100 + frame / 60.0L);
    fire.Step();
  }
  EXPECT_EQ(Hero().Life, life);
}

}  // namespace
