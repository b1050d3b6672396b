// The hero's movement: walking and the scroll, turning, the jump and the fall,
// obstacles, lava pits and the arena.
#include <cmath>
#include <vector>

#include "tests/world/level_fixture.h"

namespace {

using namespace level_test;

class MovementTest : public LevelFixture {
 protected:
  // One frame with a walk key held, as the keyboard does it on the ground.
  void WalkFrame(bool toLeft) {
    EngineKeyPress(toLeft ? key::Left : key::Right);
    Hero().Walk(toLeft);
    Frame();
  }
  // Thin planks just below the walk probe across every lava pit: the hero
  // stands on them, and they never stop a step.
  static void BridgeThePits() {
    for (std::int32_t segment = 0; segment < 5; ++segment) {
      for (std::int32_t x = 1280; x <= 1424; x += 16) AddBlock(2, 1600 * segment + x, -273, 4, 1);
    }
  }
};

TEST_F(MovementTest, SetupStandsTheHeroAtTheStart) {
  const THero& hero = Hero();
  EXPECT_EQ(hero.X, 400);
  EXPECT_EQ(hero.Y, -245);
  EXPECT_TRUE(hero.FacingRight);
  EXPECT_EQ(hero.BodyFrame, 1);
  EXPECT_EQ(hero.Life, 100);
  EXPECT_EQ(hero.LifeCap, 150);
  EXPECT_EQ(hero.WeaponKind, 1);
  EXPECT_EQ(hero.SelectedSpell, -1);
  const SpriteInfo body = Info(hero.BodySprite);
  EXPECT_FLOAT_EQ(body.location.x, 0);
  EXPECT_FLOAT_EQ(body.location.y, -9.8f);
  EXPECT_FLOAT_EQ(body.scale.y, 2);
  EXPECT_EQ(body.textureFile, "data\\hsr1.png");
  EXPECT_FALSE(body.visible);
  EXPECT_EQ(Info(hero.WeaponSprite).textureFile, "data\\hcr1.png");
}

TEST_F(MovementTest, WalkingRightScrollsTheSceneUntilTheEndStretchThenMovesTheHero) {
  BridgeThePits();
  const float groundHome = At(Game->FirstPlaneSprites[0]).x;
  const float middleHome = At(Game->SecondPlaneSprites[0]).x;
  const float farHome = At(Game->ThirdPlaneSprites[0]).x;
  int doubleSteps = 0;
  for (int frame = 0; frame < 1000 && Hero().X < L(); ++frame) {
    const std::int32_t before = Hero().X;
    WalkFrame(false);
    const std::int32_t step = Hero().X - before;
    ASSERT_EQ(Hero().X % 8, 0);
    if (step == 16) {
      ++doubleSteps;
      EXPECT_EQ(before, L() - 408);
    } else {
      ASSERT_EQ(step, 8) << "from " << before;
    }
    const float expectedBody = Hero().X <= L() - 400 ? 0.0f : (Hero().X - (L() - 400)) / 25.0f;
    ASSERT_NEAR(At(Hero().BodySprite).x, expectedBody, 0.01f) << Hero().X;
    ASSERT_GE(Hero().BodyFrame, 2);
    ASSERT_LE(Hero().BodyFrame, 9);
    ASSERT_EQ(Hero().Y, -245);
  }
  EXPECT_EQ(doubleSteps, 1);
  EXPECT_EQ(Hero().X, L());
  // 900 scrolling steps from 400 to 7600.
  EXPECT_NEAR(At(Game->FirstPlaneSprites[0]).x - groundHome, -0.32f * 900, 0.05f);
  EXPECT_NEAR(At(Game->SecondPlaneSprites[0]).x - middleHome, -0.1f * 900, 0.05f);
  EXPECT_NEAR(At(Game->ThirdPlaneSprites[0]).x - farHome, -0.05f * 900, 0.05f);

  // At the level's end the walk animates but goes nowhere.
  for (int frame = 0; frame < 5; ++frame) WalkFrame(false);
  EXPECT_EQ(Hero().X, L());
  EXPECT_NEAR(At(Hero().BodySprite).x, 16.0f, 0.01f);
}

TEST_F(MovementTest, TurningLeftAnimatesInPlaceThenWalksTheHeroToTheLeftEnd) {
  const float groundHome = At(Game->FirstPlaneSprites[0]).x;
  WalkFrame(true);
  // The turn showed frame 1 of the left side; the step after it animated only.
  EXPECT_FALSE(Hero().FacingRight);
  EXPECT_EQ(Hero().X, 400);
  EXPECT_EQ(Hero().BodyFrame, 2);
  EXPECT_EQ(Info(Hero().BodySprite).textureFile, "data\\hsl2.png");
  EXPECT_FALSE(Hero().JustTurned);

  for (int frame = 0; frame < 100 && Hero().X > 0; ++frame) {
    const std::int32_t before = Hero().X;
    WalkFrame(true);
    ASSERT_EQ(before - Hero().X, 8);
    EXPECT_NEAR(At(Hero().BodySprite).x, (Hero().X - 400) / 25.0f, 1e-4);
  }
  EXPECT_EQ(Hero().X, 0);
  for (int frame = 0; frame < 5; ++frame) WalkFrame(true);
  EXPECT_EQ(Hero().X, 0);
  EXPECT_FLOAT_EQ(At(Game->FirstPlaneSprites[0]).x, groundHome);  // the camera never moved

  // Letting the keys go stops the walk and shows the standing picture.
  EngineKeyRelease(key::Left);
  Frame();
  EXPECT_FALSE(Hero().Walking);
  EXPECT_EQ(Hero().BodyFrame, 1);
  EXPECT_EQ(Info(Hero().BodySprite).textureFile, "data\\hsl1.png");
}

TEST_F(MovementTest, WalkStepWaitsStrictlyMoreThanItsInterval) {
  PutHeroAt(1000);
  EngineKeyPress(key::Right);
  Hero().Walk(false);
  Frame(0.06L);
  EXPECT_EQ(Hero().X, 1008);
  // Several frames inside one interval give one step; a slow frame is not caught up.
  for (int i = 0; i < 3; ++i) {
    Hero().Walk(false);
    Frame(0.01L);
  }
  EXPECT_EQ(Hero().X, 1008);
  Hero().Walk(false);
  Frame(0.03L);
  EXPECT_EQ(Hero().X, 1016);
  Hero().Walk(false);
  Frame(1.0L);
  EXPECT_EQ(Hero().X, 1024);
}

TEST_F(MovementTest, JumpCrouchesRisesEightyFourPixelsAndLandsBack) {
  PutHeroAt(1000);
  Hero().StartJump();
  Frame();
  EXPECT_EQ(Hero().BodyFrame, 10);
  EXPECT_TRUE(Hero().TakingOff);
  Frame();
  EXPECT_EQ(Hero().BodyFrame, 11);

  std::vector<std::int32_t> rises, falls;
  for (int frame = 0; frame < 200; ++frame) {
    const std::int32_t before = Hero().Y;
    Frame();
    if (Hero().Y > before) rises.push_back(Hero().Y - before);
    if (Hero().Y < before) falls.push_back(before - Hero().Y);
    if (!Hero().Rising && !Hero().Falling && !Hero().TakingOff) break;
  }
  const std::vector<std::int32_t> expectedRises = {7, 7, 7, 7, 7, 7, 7, 7, 6, 6, 5, 5, 4, 2};
  const std::vector<std::int32_t> expectedFalls = {2, 4, 5, 5, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_EQ(rises, expectedRises);
  EXPECT_EQ(falls, expectedFalls);  // plus a first tick of 0 at the top
  EXPECT_EQ(Hero().Y, -245);
  EXPECT_EQ(Hero().JumpTick, -1);
  EXPECT_EQ(Hero().BodyFrame, 1);
  EXPECT_NEAR(At(Hero().BodySprite).y, -9.8f, 1e-4);
  EXPECT_NEAR(At(Hero().WeaponSprite).y, -9.6f, 1e-4);
}

TEST_F(MovementTest, SteeringInTheAirDriftsEightPixelsPerAirTick) {
  PutHeroAt(1000);
  const float groundHome = At(Game->FirstPlaneSprites[0]).x;
  Hero().StartJump();
  for (int frame = 0; frame < 200; ++frame) {
    if (Hero().TakingOff || Hero().Rising || Hero().Falling) Hero().AirSteer(true);
    Frame();
    if (frame > 3 && !Hero().Rising && !Hero().Falling) break;
  }
  // 14 ascent ticks and 15 fall ticks drift; the tick that ends the ascent does not.
  EXPECT_EQ(Hero().X, 1000 + 29 * 8);
  EXPECT_EQ(Hero().Y, -245);
  EXPECT_FALSE(Hero().JumpDrift);
  EXPECT_NEAR(At(Game->FirstPlaneSprites[0]).x - groundHome, -0.32f * 29, 1e-3);
  EXPECT_NEAR(At(Hero().BodySprite).x, 0, 1e-4);

  // Steering the other way during the take-off turns the body but keeps its frame.
  PutHeroAt(2000);
  Hero().StartJump();
  Frame();
  ASSERT_EQ(Hero().BodyFrame, 10);
  Hero().AirSteer(false);
  EXPECT_FALSE(Hero().FacingRight);
  EXPECT_EQ(Hero().BodyFrame, 10);
  EXPECT_EQ(Info(Hero().BodySprite).textureFile, "data\\hsl10.png");
  EXPECT_FALSE(Hero().JustTurned);
}

// Jumps that drift across a camera limit, and the camera's jump when the boss
// arena begins: after landing the hero's sprite and the ground stand where the
// camera rule puts them, so hero, scene and enemies stay in line.
TEST_F(MovementTest, AirDriftKeepsTheHeroAndTheSceneInLineAcrossTheCameraLimits) {
  struct Case {
    const char* name;
    std::int32_t level, start;
    bool right, arena;
    int jumps;
    std::int32_t landing;
    float heroX, groundX;  // world x of the hero's body and of ground piece 0
  };
  const Case cases[] = {
      {"left across 408 to 400", 1, 500, false, false, 1, 268, -5.28f, 16},
      {"two left jumps near the start", 1, 600, false, false, 2, 136, -10.56f, 16},
      {"right out of the start stretch", 1, 300, true, false, 1, 532, 0, 10.72f},
      {"right across 7592 to 7600", 1, 7400, true, false, 1, 7632, 1.28f, -272},
      {"left across 7608 to 7600", 1, 7816, false, false, 1, 7584, 0, -271.36f},
      {"arena, right up to L - 496", 3, 7400, true, true, 1, 7504, 16.16f, -252},
      {"into the arena: the camera jumps to 7100", 3, 7000, true, false, 1, 7232, 5.28f, -252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game->Level = c.level;
    Hero().ArenaMode = c.arena;
    Hero().X = c.start;
    // The scene as the camera rule has it for the start (it was built for 400).
    Game->ClearLevel();
    Game->FollowCamera(Game->CameraX() - 400);
    PutHeroAt(c.start);
    for (int jump = 0; jump < c.jumps; ++jump) {
      Hero().StartJump();
      for (int frame = 0; frame < 200; ++frame) {
        if (Hero().TakingOff || Hero().Rising || Hero().Falling) Hero().AirSteer(c.right);
        Frame();
        Game->UpdateWorld();
        if (frame > 3 && !Hero().TakingOff && !Hero().Rising && !Hero().Falling) break;
      }
    }
    ASSERT_EQ(GameState, gsPlaying);
    EXPECT_EQ(Hero().X, c.landing);
    EXPECT_EQ(Hero().Y, -245);
    EXPECT_EQ(Hero().ArenaMode, c.level == 3);
    EXPECT_NEAR(At(Hero().BodySprite).x, c.heroX, 1e-3);
    EXPECT_NEAR(At(Game->FirstPlaneSprites[0]).x, c.groundX, 1e-3);
    // Every plane keeps its speed relative to the ground.
    const float cameraMoved = (16 - At(Game->FirstPlaneSprites[0]).x) * 25;
    EXPECT_NEAR(At(Game->SecondPlaneSprites[0]).x, 16 - cameraMoved * 0.1f / 8, 1e-3);
    EXPECT_NEAR(At(Game->ThirdPlaneSprites[0]).x, 16 - cameraMoved * 0.05f / 8, 1e-3);
  }
}

TEST_F(MovementTest, FallTickSpeedFollowsTheTickCount) {
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {14, 0}, {13, 2}, {12, 4}, {11, 5}, {10, 5}, {9, 6}, {8, 6}, {7, 7}, {0, 7}, {-10, 7}, {-11, 10}, {-30, 10},
  };
  for (auto [tick, dy] : cases) {
    SCOPED_TRACE(tick);
    PutHeroAt(1000, 0);
    Hero().JumpTick = tick;
    Hero().LastAirTime = 0;
    Frame();
    EXPECT_EQ(Hero().Y, -dy);
    EXPECT_EQ(Hero().JumpTick, tick - 1);
  }
}

TEST_F(MovementTest, StandingOverALavaPitFallsAndTheLavaHurts) {
  const std::pair<std::int32_t, bool> edges[] = {
      {1290, false}, {1291, true}, {1352, true}, {1413, true}, {1414, false}, {1291 + 3200, true}, {1000, false},
  };
  for (auto [x, falls] : edges) {
    SCOPED_TRACE(x);
    PutHeroAt(x);
    Hero().Falling = false;
    Frame();
    EXPECT_EQ(Hero().Falling, falls);
  }

  PutHeroAt(1296);
  Hero().Life = 950;
  Hero().JumpTick = 0;
  Frame();  // -252
  EXPECT_EQ(Hero().Y, -252);
  EXPECT_EQ(Hero().Life, 950);
  Frame();  // -259: below -255
  EXPECT_EQ(Hero().Life, 450);
  EXPECT_EQ(GameState, gsPlaying);
  Frame();
  EXPECT_EQ(Hero().Life, -50);
  EXPECT_EQ(GameState, gsHeroDying);
}

TEST_F(MovementTest, StubsHoldAndStopTheHeroButFiresDoNot) {
  // Standing on a stub's top: no fall; beside it, a fall.
  AddBlock(1, 600, -250, 20, 15);
  PutHeroAt(600, -215);
  Frame();
  EXPECT_FALSE(Hero().Falling);
  EXPECT_EQ(Hero().Y, -215);
  PutHeroAt(700, -215);
  Frame();
  EXPECT_TRUE(Hero().Falling);
  Game->FirstPlaneThings.clear();

  struct Case {
    std::uint8_t kind;
    std::int32_t stopsAt;  // -1: walks past
  };
  for (Case c : {Case{1, 408}, Case{4, -1}}) {
    SCOPED_TRACE(int(c.kind));
    Game->FirstPlaneThings.clear();
    AddBlock(c.kind, 440, -245, 12, 20);
    PutHeroAt(400);
    Hero().FacingRight = true;
    for (int frame = 0; frame < 20; ++frame) WalkFrame(false);
    if (c.stopsAt >= 0) {
      EXPECT_EQ(Hero().X, c.stopsAt);
    } else {
      EXPECT_EQ(Hero().X, 400 + 20 * 8);
    }
    EngineKeyRelease(key::Right);
    Frame();
  }
}

TEST_F(MovementTest, ArenaKeepsTheSceneStillAndTheHeroBetweenItsBounds) {
  struct Case {
    std::int32_t x;
    bool right;
    std::int32_t after;
  };
  const Case cases[] = {
      {6696, true, 6704}, {6696, false, 6696}, {6704, false, 6696},
      {7504, true, 7504}, {7496, true, 7504},  {7504, false, 7496},
  };
  const float groundHome = At(Game->FirstPlaneSprites[0]).x;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << (c.right ? " right" : " left"));
    Hero().ArenaMode = true;
    Hero().FacingRight = c.right;
    PutHeroAt(c.x);
    Hero().JustTurned = false;
    const float bodyBefore = At(Hero().BodySprite).x;
    EngineKeyPress(c.right ? key::Right : key::Left);
    Hero().Walk(!c.right);
    Frame();
    EXPECT_EQ(Hero().X, c.after);
    EXPECT_NEAR(At(Hero().BodySprite).x - bodyBefore, (c.after - c.x) * 0.04f, 1e-4);
    EngineKeyRelease(key::Right);
    EngineKeyRelease(key::Left);
  }
  EXPECT_FLOAT_EQ(At(Game->FirstPlaneSprites[0]).x, groundHome);
}

TEST_F(MovementTest, LevelStartPutsTheHeroBackAndEveryThirdLevelClearsItsGifts) {
  PutHeroAt(3000);
  Hero().FacingRight = false;
  Hero().BodyFrame = 5;
  Hero().ArenaMode = true;
  Hero().Life = 300;
  Hero().Spells = {{FrostSpell, 1}};
  Hero().SelectedSpell = 0;
  Hero().WeaponReached[3] = true;

  for (std::int32_t level : {2, 4}) {
    SCOPED_TRACE(level);
    Game->Level = level;
    Hero().ResetForLevel();
    EXPECT_EQ(Hero().X, 400);
    EXPECT_EQ(Hero().Y, -245);
    EXPECT_TRUE(Hero().FacingRight);
    EXPECT_FALSE(Hero().ArenaMode);
    EXPECT_EQ(Hero().BodyFrame, 1);
    EXPECT_EQ(Info(Hero().BodySprite).textureFile, "data\\hsr1.png");
    EXPECT_FLOAT_EQ(At(Hero().BodySprite).x, 0);
    EXPECT_EQ(Hero().WeaponKind, 1);
    EXPECT_EQ(Hero().Life, 300);
    const bool cleared = level % 3 == 1;
    EXPECT_EQ(Hero().Spells.empty(), cleared);
    EXPECT_EQ(Hero().SelectedSpell, cleared ? -1 : 0);
    EXPECT_EQ(Hero().WeaponReached[3], !cleared);
  }
  // Redrawn on level 4: full, as the life is past the cap.
  EXPECT_NEAR(Info(Game->BarSprite).scale.x, 4.0f, 1e-5);
}

}  // namespace
