// The spells as a player sees them: real goblins on the built level, the
// lightning over the first two in reach, the frost cloud's particles and the
// rolling stone on the ground in front of the hero. With GRIMVALE_SHOTS set to
// a folder, the scenes are also written there as screenshots for review.
#include <cstdlib>
#include <string>

#include "engine/host.h"
#include "tests/world/level_fixture.h"

namespace {

using level_test::LevelFixture;

class SpellSceneTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    Hero().X = 1000;
    AddStandingGoblins({1150, 1250, 1400});
    Game->ShowGameSprites();
  }

  static void Shot(const char* name) {
    const char* folder = std::getenv("GRIMVALE_SHOTS");
    if (folder == nullptr) return;
    EXPECT_TRUE(EngineSaveScreenshot(std::string(folder) + "/" + name));
  }

  static void Give(std::uint8_t kind) {
    Hero().Spells = {{kind, 1}};
    Hero().SelectedSpell = 0;
  }
};

TEST_F(SpellSceneTest, LightningStrikesTheFirstTwoGoblinsInReach) {
  Give(LightningSpell);
  Hero().CastSpell();
  const SpriteInfo first = Info(Light1Sprite);
  const SpriteInfo second = Info(Light2Sprite);
  ASSERT_TRUE(first.visible);
  ASSERT_TRUE(second.visible);
  // Each picture stands over its goblin: same x, 10 units above its body.
  EXPECT_FLOAT_EQ(first.location.x, At(Game->GroundEnemies[0]->BodySprite).x);
  EXPECT_FLOAT_EQ(second.location.x, At(Game->GroundEnemies[1]->BodySprite).x);
  EXPECT_FLOAT_EQ(first.location.y, At(Game->GroundEnemies[0]->BodySprite).y + 10);
  // The bolt's lower end (the picture is 27.2 units tall) comes down to the goblin.
  EXPECT_LT(first.location.y - 13.6f, At(Game->GroundEnemies[0]->BodySprite).y + 1.6f);
  Shot("spell-lightning.png");
}

TEST_F(SpellSceneTest, FrostCloudPuffsOnTheGroundAheadOfTheHero) {
  Give(FrostSpell);
  Hero().CastSpell();
  ASSERT_TRUE(Game->Froze);
  // Real frames, so the engine moves and fades the particles as in play.
  for (int i = 0; i < 20; ++i) {
    HostRunFrame();
    Game->Froze->Step();
  }
  EXPECT_GT(EngineParticleCount(), 0);
  // Its emitter follows the cloud, in the particle space a quarter of world x.
  EXPECT_NEAR(Game->FrostEmitterLocation.x * 4, Game->ScreenX(Game->Froze->X), 0.01);
  EXPECT_FLOAT_EQ(Game->FrostEmitterLocation.y, -4);
  Shot("spell-frost.png");
}

TEST_F(SpellSceneTest, RollingStoneRollsOnTheGrassLine) {
  Give(StoneSpell);
  Hero().CastSpell();
  ASSERT_TRUE(Game->RollingStone);
  for (int i = 0; i < 10; ++i) Game->RollingStone->Step();
  const SpriteInfo stone = Info(Game->StoneSprite);
  ASSERT_TRUE(stone.visible);
  EXPECT_FLOAT_EQ(stone.location.y, -10);
  // A scale-2 sprite is 3.2 units tall: its bottom rests on the grass, -11.6.
  EXPECT_NEAR(stone.location.y - 1.6f, -11.6f, 0.01);
  EXPECT_FLOAT_EQ(stone.location.x, Game->ScreenX(Game->RollingStone->X));
  Shot("spell-stone.png");
}

}  // namespace
