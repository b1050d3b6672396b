// The travelling spells and the effect clocks.
#include <cmath>
#include <iterator>

#include "tests/world/level_fixture.h"

namespace {

using namespace level_test;

// Air enemy whose every behaviour is empty, with kind number 1; it exists only so the effect
// clocks have a flyer whose StepInterval the test can read back.
class FlyerDouble : public TAirEnemy {
 public:
  void Setup() override {}
  void Update() override {}
  void PlaceHead() override {}
  void Fire() override {}
  std::uint8_t KindNumber() const override { return 1; }
};

class EffectsTest : public LevelFixture {
 protected:
  // Launch reads the hero's facing, so this must be set before a spell is launched.
  static void FaceHero(bool right) {
    Hero().FacingRight = right;
  }
};

TEST_F(EffectsTest, FrostCloudStartsBesideTheHeroAndItsEmitterFollowsTheCamera) {
  struct Case {
    std::int32_t heroX;
    bool right;
    std::int32_t x0;
    float emitter0;
    std::int32_t x1;
    float emitter1;
  };
  // The cloud starts 30 pixels ahead of the hero on its facing side and moves 6 pixels a step:
  // 1030 then 1036 facing right, 970 then 964 facing left. The emitter's x changes sign with the
  // side. With the hero at 100 the camera stays at 400, so the same cloud offset gives a very
  // different emitter x.
  const Case cases[] = {
      {1000, true, 1030, 0.5f, 1036, 0.36f},
      {1000, false, 970, -0.5f, 964, -0.36f},
      {100, true, 130, -2.5f, 136, -2.64f},  // camera held at 400
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heroX << (c.right ? " right" : " left"));
    PutHeroAt(c.heroX);
    FaceHero(c.right);
    TFroze cloud;
    // Launch takes the hero's position and facing at this moment, which is why PutHeroAt and
    // FaceHero come first.
    cloud.Launch();
    EXPECT_EQ(cloud.X, c.x0);
    EXPECT_EQ(cloud.Y, -247);
    EXPECT_EQ(cloud.FacingRight, c.right);
    EXPECT_FALSE(cloud.Finished);
    EXPECT_NEAR(Game->FrostEmitterLocation.x, c.emitter0, 1e-5);
    EXPECT_FLOAT_EQ(Game->FrostEmitterLocation.y, -4);
    cloud.Step();
    EXPECT_EQ(cloud.X, c.x1);
    EXPECT_NEAR(Game->FrostEmitterLocation.x, c.emitter1, 1e-5);
    EXPECT_EQ(cloud.Steps, 1);
  }
}

TEST_F(EffectsTest, CloudAndStoneFinishAfterTheirStepsAndDistances) {
  PutHeroAt(1000);
  FaceHero(true);
  TFroze cloud;
  cloud.Launch();
  int steps = 0;
  // The 1000-step cap turns a cloud that never finishes into a failed count rather than a hung
  // test.
  while (!cloud.Finished && steps < 1000) {
    cloud.Step();
    ++steps;
  }
  // 101 steps of 6 pixels each is the 606 pixels past the start at 1030.
  EXPECT_EQ(steps, 101);
  EXPECT_EQ(cloud.X - 1030, 606);

  // The hero stays at 1000, so the stone launched facing left starts at 970 and rolls leftwards.
  FaceHero(false);
  TRollingStone stone;
  stone.Launch();
  steps = 0;
  while (!stone.Finished && steps < 1000) {
    stone.Step();
    ++steps;
  }
  // 201 steps of 6 pixels is 1206 pixels to the left of 970.
  EXPECT_EQ(steps, 201);
  EXPECT_EQ(970 - stone.X, 1206);
}

TEST_F(EffectsTest, StoneRollsThroughItsPicturesOnTheGround) {
  struct Case {
    bool right;
    int pictures[5];  // after the launch, then after each of four steps
  };
  // After the launch the picture is 1. Rolling right, each step goes 1, 2, 3, 1; rolling left it
  // goes 1, 3, 2, 1, so the order of pictures runs the other way.
  const Case cases[] = {{true, {1, 2, 3, 1, 2}}, {false, {1, 3, 2, 1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right ? "right" : "left");
    PutHeroAt(1000);
    FaceHero(c.right);
    TRollingStone stone;
    stone.Launch();
    EXPECT_TRUE(Info(Game->StoneSprite).visible);
    EXPECT_EQ(Info(Game->StoneSprite).texture, Game->StoneTextures[c.pictures[0]]);
    for (int i = 1; i < 5; ++i) {
      stone.Step();
      EXPECT_EQ(stone.Picture, c.pictures[i]);
      EXPECT_EQ(Info(Game->StoneSprite).texture, Game->StoneTextures[c.pictures[i]]) << i;
      // With the hero at 1000 the camera is at 1000, so the sprite's x is the stone's pixel offset
      // divided by 25.
      EXPECT_NEAR(At(Game->StoneSprite).x, (stone.X - 1000) / 25.0f, 1e-5);
      EXPECT_FLOAT_EQ(At(Game->StoneSprite).y, -10);
    }
  }
}

TEST_F(EffectsTest, CloudHurtsTheFirstOverlappingWalkerEveryFrameElseTheBoss) {
  PutHeroAt(1000);
  FaceHero(true);
  TGroundEnemy& first = AddWalker(1200);
  // Both walkers share one rectangle. Only the one earlier in GroundEnemies should be hurt, so the
  // cloud harms at most one walker per step.
  TGroundEnemy& behind = AddWalker(1200);
  // The boss is well beyond both walkers, so it is reached only on steps where no walker overlaps
  // the cloud.
  TGroundEnemy& boss = SetBoss(1400);
  TFroze cloud;
  cloud.Launch();
  while (!cloud.Finished) cloud.Step();
  // The cloud overlaps the walker at x 1168..1234 (12 steps) and the boss at
  // 1354..1450 (17 steps), 20 each time.
  EXPECT_EQ(first.HitPoints, 1000 - 12 * 20);
  EXPECT_EQ(behind.HitPoints, 1000);
  EXPECT_EQ(boss.HitPoints, 1000 - 17 * 20);
}

TEST_F(EffectsTest, ClocksEndOnlyWhenStrictlyMoreThanTheirTimeHasPassed) {
  TGroundEnemy& walker = AddWalker(2000);
  Game->AirEnemies.push_back(std::make_unique<FlyerDouble>());
  TAirEnemy& flyer = *Game->AirEnemies.back();
  // 0.2 stands for a slowed interval. When the slow-down ends, the test expects every enemy set
  // back to 0.1.
  walker.StepInterval = flyer.StepInterval = 0.2L;

  const GameTime start = Clock();
  // All three clocks start at the same instant, so one timeline can probe each end in turn:
  // lightning 0.2 s, stun 2 s, slow-down 5 s.
  Game->TimeSlowActive = Game->StunActive = Game->LightningActive = true;
  Game->TimeSlowStart = Game->StunStart = Game->LightningStart = start;
  // The bolts are shown by hand because only the lightning clock's ending is under test, and that
  // ending must hide both.
  iSpriteShow(Light1Sprite);
  iSpriteShow(Light2Sprite);

  EngineSetTime(start + 0.199L);
  Game->RunEffectClocks();
  EXPECT_TRUE(Game->LightningActive);
  EXPECT_TRUE(Info(Light1Sprite).visible);
  EngineSetTime(start + 0.201L);
  Game->RunEffectClocks();
  EXPECT_FALSE(Game->LightningActive);
  EXPECT_FALSE(Info(Light1Sprite).visible);
  EXPECT_FALSE(Info(Light2Sprite).visible);

  // At exactly 2 s the stun holds, because a clock ends only once more than its time has passed.
  EngineSetTime(start + 2);
  Game->RunEffectClocks();
  EXPECT_TRUE(Game->StunActive);
  EngineSetTime(start + 2.001L);
  Game->RunEffectClocks();
  EXPECT_FALSE(Game->StunActive);

  EngineSetTime(start + 5);
  Game->RunEffectClocks();
  EXPECT_TRUE(Game->TimeSlowActive);
  // While the slow-down lasts, the clocks leave the walker's slowed interval untouched.
  EXPECT_EQ(walker.StepInterval, 0.2L);
  EngineSetTime(start + 5.001L);
  Game->RunEffectClocks();
  EXPECT_FALSE(Game->TimeSlowActive);
  EXPECT_EQ(walker.StepInterval, 0.1L);
  EXPECT_EQ(flyer.StepInterval, 0.1L);
}

TEST_F(EffectsTest, QuakeShakesTheSceneAndPutsItBack) {
  PutHeroAt(1000);
  // The block sits at pixel y -240, so its home is -9.6 in world units, the value checked once the
  // quake ends.
  TFirstPlaneThing& block = AddBlock(1, 1200, -240, 20, 20);
  const iHandle tree = iSpriteCreate(kSpriteMesh, Camera);
  iSpriteLocationSet(tree, {5, -6});
  Game->Scenery = {{tree, 1}};

  struct Watched {
    iHandle sprite;
    float amount;  // how far it moves per shaking frame
  };
  // Ground, grass and the hero's sprites move 0.4 per shaking frame; the middle plane, scenery and
  // obstacles move 0.2; lava, the far plane and the life bar stay put.
  const Watched watched[] = {
      {Game->FirstPlaneSprites[1], 0.4f}, {Game->GrassSprites[1], 0.4f},    {Hero().BodySprite, 0.4f},
      {Hero().WeaponSprite, 0.4f},        {Game->SecondPlaneSprites[1], 0.2f}, {tree, 0.2f},
      {block.Sprite, 0.2f},               {Game->LavaSprites[1], 0.0f},     {Game->ThirdPlaneSprites[1], 0.0f},
      {Game->BarSprite, 0.0f},
  };

  const GameTime start = Clock();
  Game->QuakeActive = true;
  Game->QuakeStart = start;
  for (int frame = 0; frame < 5; ++frame) {
    float before[std::size(watched)];
    for (std::size_t i = 0; i < std::size(watched); ++i) before[i] = At(watched[i].sprite).y;
    // Each run of the clocks during a quake flips ShakeUp and moves every watched sprite its
    // amount in the new direction.
    const bool wasUp = ShakeUp;
    EngineSetTime(start + 0.5L * frame);
    Game->RunEffectClocks();
    EXPECT_NE(ShakeUp, wasUp);
    const float sign = ShakeUp ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < std::size(watched); ++i) {
      EXPECT_NEAR(At(watched[i].sprite).y - before[i], sign * watched[i].amount, 1e-5) << "frame " << frame << " item " << i;
    }
  }

  EngineSetTime(start + 4);
  Game->RunEffectClocks();
  EXPECT_TRUE(Game->QuakeActive);
  // The quake lasts 4 s: at exactly 4 it is still on, and at 4.01 it ends and the homes below are
  // restored.
  EngineSetTime(start + 4.01L);
  Game->RunEffectClocks();
  EXPECT_FALSE(Game->QuakeActive);
  EXPECT_FLOAT_EQ(At(Game->FirstPlaneSprites[1]).y, -12);
  EXPECT_FLOAT_EQ(At(Game->GrassSprites[1]).y, -11.2f);
  EXPECT_FLOAT_EQ(At(Game->SecondPlaneSprites[1]).y, -9.5f);
  // -9.8 is the hero's pixel y of -245 divided by 25.
  EXPECT_FLOAT_EQ(At(Hero().BodySprite).y, -9.8f);
  EXPECT_FLOAT_EQ(At(Hero().WeaponSprite).y, -9.8f + 0.2f);  // the club's place
  EXPECT_FLOAT_EQ(At(block.Sprite).y, -240 / 25.0f);
  // Scenery is not put back: it keeps at most one step of offset.
  EXPECT_LE(std::fabs(At(tree).y + 6), 0.2f + 1e-5);
  // Nothing moves once the quake is over.
  const float ground = At(Game->FirstPlaneSprites[1]).y;
  EngineSetTime(start + 5);
  Game->RunEffectClocks();
  EXPECT_FLOAT_EQ(At(Game->FirstPlaneSprites[1]).y, ground);
}

}  // namespace
