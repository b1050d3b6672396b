// The level's scene: its build, the camera rule, the parallax scroll, the random
// scenery and the showing and hiding of the level's sprites.
#include <cmath>
#include <algorithm>
#include <sstream>
#include <string>

#include "tests/world/level_fixture.h"

namespace {

using namespace level_test;

class SceneTest : public LevelFixture {};

TEST_F(SceneTest, BuildLaysOutThePlanesHiddenAtTheirHomes) {
  struct Plane {
    const char* name;
    const std::vector<iHandle>& sprites;
    std::size_t count;
    const char* picture;
    iVector2 scale;
    float homeX0, homeY;
    int priority;
  };
  const Plane planes[] = {
      {"far", Game->ThirdPlaneSprites, 3, "data\\ThirdPlane.png", {40, 15}, 16, 0, 2},
      {"middle", Game->SecondPlaneSprites, 4, "data\\SecondPlane.png", {40, 5}, 16, -9.5f, 2},
      {"lava", Game->LavaSprites, 5, "data\\lava.png", {3, 0.5f}, 38, -11.8f, 0},
      {"ground", Game->FirstPlaneSprites, 5, "data\\FirstPlane.png", {40, 1}, 16, -12, 0},
      {"grass", Game->GrassSprites, 5, "data\\Grass.png", {40, 0.5f}, 16, -11.2f, 0},
  };
  const int defaultPriority = Info(Game->FirstPlaneSprites[0]).priority;
  for (const Plane& p : planes) {
    SCOPED_TRACE(p.name);
    ASSERT_EQ(p.sprites.size(), p.count);
    for (std::size_t i = 0; i < p.count; ++i) {
      const SpriteInfo s = Info(p.sprites[i]);
      EXPECT_TRUE(s.exists);
      EXPECT_FALSE(s.visible);
      EXPECT_EQ(s.textureFile, p.picture);
      EXPECT_FLOAT_EQ(s.scale.x, p.scale.x);
      EXPECT_FLOAT_EQ(s.scale.y, p.scale.y);
      EXPECT_FLOAT_EQ(s.location.x, 64.0f * i + p.homeX0);
      EXPECT_FLOAT_EQ(s.location.y, p.homeY);
      EXPECT_EQ(s.priority, p.priority == 0 ? defaultPriority : p.priority);
    }
  }
  EXPECT_TRUE(Game->Ready);
  EXPECT_EQ(Game->Level, 1);  // set by the fixture after the build, which left it at 0
  EXPECT_TRUE(Game->GroundEnemies.empty());
  EXPECT_TRUE(Game->FirstPlaneThings.empty());

  const SpriteInfo panel = Info(Game->InterfaceSprite);
  EXPECT_EQ(panel.textureFile, "data\\interface.png");
  EXPECT_FLOAT_EQ(panel.location.y, 11);
  const SpriteInfo bar = Info(Game->BarSprite);
  EXPECT_EQ(bar.textureFile, "data\\bar.png");
  EXPECT_FLOAT_EQ(bar.location.x, 7.5f);
  EXPECT_FLOAT_EQ(bar.scale.x, 4);

  for (iHandle light : {Light1Sprite, Light2Sprite}) {
    EXPECT_FALSE(Info(light).visible);
    EXPECT_FLOAT_EQ(Info(light).scale.y, 17);
  }
  EXPECT_EQ(Info(Game->StoneSprite).texture, 0);
  EXPECT_FALSE(Info(Game->StoneSprite).visible);
  EXPECT_NE(Game->FrostEmitter, 0);
}

TEST_F(SceneTest, CameraFollowsTheHeroWithinTheLevelAndHoldsStillInTheArena) {
  struct Case {
    std::int32_t heroX;
    bool arena;
    std::int32_t camera;
  };
  const Case cases[] = {
      {1000, false, 1000}, {100, false, 400},  {0, false, 400},     {399, false, 400},
      {400, false, 400},   {7600, false, 7600}, {7601, false, 7600}, {7900, false, 7600},
      {8000, false, 7600}, {400, true, 7100},   {7500, true, 7100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.heroX << " arena " << c.arena);
    Hero().X = c.heroX;
    Hero().ArenaMode = c.arena;
    EXPECT_EQ(Game->CameraX(), c.camera);
  }
  // A thing at pixel 1250 is drawn at world x 10 with the hero at 1000, at 34
  // (off screen) with the hero at 100, and at -254 with the hero at 7900.
  const std::pair<std::int32_t, float> drawn[] = {{1000, 10}, {100, 34}, {7900, -254}};
  Hero().ArenaMode = false;
  for (auto [heroX, worldX] : drawn) {
    Hero().X = heroX;
    EXPECT_FLOAT_EQ((1250 - Game->CameraX()) / 25.0f, worldX);
  }
}

TEST_F(SceneTest, ScrollMovesThePlanesAtThreeSpeedsOrOnlyTheHero) {
  // Ground-bound things: an obstacle, a bonus-like sprite and a front tree;
  // back-row scenery goes with the middle plane.
  TFirstPlaneThing& block = AddBlock(1, 1200, -245, 20, 20);
  const iHandle frontTree = iSpriteCreate(kSpriteMesh, Camera);
  const iHandle house = iSpriteCreate(kSpriteMesh, Camera);
  Game->Scenery = {{frontTree, 1}, {house, 4}};

  struct Case {
    std::int32_t x;  // the hero's x after its 8-pixel step
    bool left;
    bool arena;
    float ground, middle, far, hero;
  };
  // What moves follows the camera: the planes by the camera's move, the hero's
  // sprites by the rest of the hero's move.
  const Case cases[] = {
      {1000, false, false, -0.32f, -0.1f, -0.05f, 0},
      {1000, true, false, 0.32f, 0.1f, 0.05f, 0},
      {300, false, false, 0, 0, 0, 0.32f},
      {400, true, false, 0.32f, 0.1f, 0.05f, 0},  // from 408: the camera still follows down to 400
      {392, true, false, 0, 0, 0, -0.32f},        // from 400: the camera stays at 400
      {408, false, false, -0.32f, -0.1f, -0.05f, 0},
      {7600, false, false, -0.32f, -0.1f, -0.05f, 0},  // from 7592: the camera reaches L - 400
      {7608, false, false, 0, 0, 0, 0.32f},            // from 7600: the camera stays
      {7600, true, false, 0, 0, 0, -0.32f},            // from 7608: the camera stays
      {7700, true, false, 0, 0, 0, -0.32f},
      {7000, false, true, 0, 0, 0, 0.32f},
      {7504, false, true, 0, 0, 0, 0.32f},  // the arena's view never moves
      {7504, true, true, 0, 0, 0, -0.32f},
      {6696, true, true, 0, 0, 0, -0.32f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << (c.left ? " left" : " right") << (c.arena ? " arena" : ""));
    Hero().X = c.x;
    Hero().ArenaMode = c.arena;
    const float groundBefore[] = {At(Game->FirstPlaneSprites[2]).x, At(Game->GrassSprites[2]).x,
                                  At(Game->LavaSprites[2]).x, At(block.Sprite).x, At(frontTree).x};
    const float middleBefore[] = {At(Game->SecondPlaneSprites[1]).x, At(house).x};
    const float farBefore = At(Game->ThirdPlaneSprites[1]).x;
    const float bodyBefore = At(Hero().BodySprite).x;
    const float weaponBefore = At(Hero().WeaponSprite).x;
    const float groundYBefore = At(Game->FirstPlaneSprites[2]).y;

    Game->ScrollWorld(c.left, 8);

    const float groundAfter[] = {At(Game->FirstPlaneSprites[2]).x, At(Game->GrassSprites[2]).x,
                                 At(Game->LavaSprites[2]).x, At(block.Sprite).x, At(frontTree).x};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(groundAfter[i] - groundBefore[i], c.ground, 1e-5) << "ground item " << i;
    EXPECT_NEAR(At(Game->SecondPlaneSprites[1]).x - middleBefore[0], c.middle, 1e-5);
    EXPECT_NEAR(At(house).x - middleBefore[1], c.middle, 1e-5);
    EXPECT_NEAR(At(Game->ThirdPlaneSprites[1]).x - farBefore, c.far, 1e-5);
    EXPECT_NEAR(At(Hero().BodySprite).x - bodyBefore, c.hero, 1e-5);
    EXPECT_NEAR(At(Hero().WeaponSprite).x - weaponBefore, c.hero, 1e-5);
    EXPECT_FLOAT_EQ(At(Game->FirstPlaneSprites[2]).y, groundYBefore);
  }
}

TEST_F(SceneTest, ScrollAmountFollowsThePixelCount) {
  Hero().X = 1000;
  const float before = At(Game->FirstPlaneSprites[0]).x;
  const float middleBefore = At(Game->SecondPlaneSprites[0]).x;
  Game->ScrollWorld(false, 25);
  EXPECT_NEAR(At(Game->FirstPlaneSprites[0]).x - before, -1.0f, 1e-5);
  // The back planes keep their speeds: 0.1 and 0.05 for every 8 pixels.
  EXPECT_NEAR(At(Game->SecondPlaneSprites[0]).x - middleBefore, -0.3125f, 1e-5);
}

TEST_F(SceneTest, SceneryKeepsItsRowsSlotsAndDistanceFromTheLava) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    RandomSeed(seed);
    for (const SceneryItem& item : Game->Scenery) iSpriteDestroy(item.Sprite);
    Game->SpawnScenery();
    const int n = static_cast<int>(Game->Scenery.size());
    ASSERT_GE(n, 30);
    ASSERT_LE(n, 39);
    const int h = (n - 1) / 2;
    for (int i = 0; i < n; ++i) {
      const SceneryItem& item = Game->Scenery[i];
      const SpriteInfo s = Info(item.Sprite);
      EXPECT_FALSE(s.visible);
      EXPECT_EQ(s.priority, 2);
      const long pixelX = std::lround((s.location.x + 16) * 25);
      ASSERT_GE(pixelX, 0);
      ASSERT_LT(pixelX, L());
      const long o = pixelX % 1600;
      if (i <= h) {
        ASSERT_TRUE(item.Kind == 4 || item.Kind == 5) << i;
        if (item.Kind == 4) {
          // A house stands at pixel 200, 600, 1000 or 1400 of its segment, at its slot's height.
          const std::pair<long, float> slots[] = {{200, -10}, {600, -9.2f}, {1000, -6.4f}, {1400, -8}};
          bool found = false;
          for (auto [slotX, y] : slots) {
            if (o == slotX) {
              found = true;
              EXPECT_NEAR(s.location.y, y, 1e-4);
            }
          }
          EXPECT_TRUE(found) << o;
          EXPECT_EQ(s.textureFile, "data\\house.png");
        } else {
          EXPECT_EQ(s.textureFile, "data\\BigTree.png");
          EXPECT_FLOAT_EQ(s.scale.x, 1.5f);
          EXPECT_GE(s.location.y, -280 / 25.0f - 1e-4);
          EXPECT_LE(s.location.y, -161 / 25.0f + 1e-4);
        }
      } else {
        ASSERT_TRUE(item.Kind >= 1 && item.Kind <= 3) << i;
        EXPECT_FALSE(o > 1150 && o < 1570) << o;
        const float y[] = {0, -6, -8, -9};
        const char* picture[] = {"", "data\\BigTree.png", "data\\SmallTree.png", "data\\Bush.png"};
        EXPECT_FLOAT_EQ(s.location.y, y[item.Kind]);
        EXPECT_EQ(s.textureFile, picture[item.Kind]);
      }
    }
  }
}

TEST_F(SceneTest, ShowAndHideCoverTheLevelTheHudAndTheBackground) {
  TFirstPlaneThing& block = AddBlock(1, 1200, -245, 20, 20);
  TGroundEnemy& walker = AddWalker(1500);
  iSpriteShow(BackgroundSprite);

  Game->ShowGameSprites();
  for (iHandle sprite : {Game->FirstPlaneSprites[0], Game->SecondPlaneSprites[0], Game->ThirdPlaneSprites[0],
                         Game->GrassSprites[0], Game->LavaSprites[0], block.Sprite, walker.BodySprite,
                         walker.WeaponSprite, Hero().BodySprite, Hero().WeaponSprite, Game->InterfaceSprite,
                         Game->BarSprite}) {
    EXPECT_TRUE(Info(sprite).visible) << sprite;
  }
  EXPECT_FALSE(Info(BackgroundSprite).visible);
  EXPECT_FALSE(Info(Light1Sprite).visible);

  iSpriteShow(Light1Sprite);
  iSpriteShow(Game->StoneSprite);
  iSpriteShow(GameOverSprite);
  Game->HideGameSprites();
  for (iHandle sprite : {Game->FirstPlaneSprites[4], block.Sprite, walker.BodySprite, Hero().BodySprite,
                         Game->BarSprite, Light1Sprite, Game->StoneSprite, GameOverSprite}) {
    EXPECT_FALSE(Info(sprite).visible) << sprite;
  }
  EXPECT_TRUE(Info(BackgroundSprite).visible);
}

TEST_F(SceneTest, EachOfTheNineLevelsHasASkyOfItsOwn) {
  // Levels 1 to 9 each tint the far planes their own way, the first keeps
  // the sky as drawn, and the tenth starts the round again. Only colours
  // change: every plane keeps its place and its picture.
  std::vector<std::string> seen;
  for (std::int32_t level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    Game->Level = level;
    const SpriteInfo before = Info(Game->ThirdPlaneSprites[1]);
    Game->ShowGameSprites();
    const SpriteInfo far = Info(Game->ThirdPlaneSprites[1]);
    const SpriteInfo middle = Info(Game->SecondPlaneSprites[2]);
    EXPECT_EQ(far.texture, before.texture);
    EXPECT_FLOAT_EQ(far.location.x, before.location.x);
    EXPECT_FLOAT_EQ(far.location.y, before.location.y);
    const SkyTint tint = SkyTintOfLevel(level);
    EXPECT_FLOAT_EQ(far.r, tint.r);
    EXPECT_FLOAT_EQ(far.g, tint.g);
    EXPECT_FLOAT_EQ(far.b, tint.b);
    EXPECT_FLOAT_EQ(far.a, 1);
    // The middle plane takes half the change, each of its sprites alike.
    EXPECT_FLOAT_EQ(middle.g, (1 + tint.g) / 2);
    EXPECT_FLOAT_EQ(Info(Game->SecondPlaneSprites[0]).g, middle.g);
    EXPECT_FLOAT_EQ(Info(Game->ThirdPlaneSprites[0]).b, far.b);
    // Ground, grass and the heads-up panel keep their own colours.
    EXPECT_FLOAT_EQ(Info(Game->FirstPlaneSprites[0]).g, 1);
    EXPECT_FLOAT_EQ(Info(Game->InterfaceSprite).b, 1);
    std::ostringstream key;
    key << tint.r << "," << tint.g << "," << tint.b;
    if (level == 1) {
      EXPECT_EQ(key.str(), "1,1,1");
    }
    if (level <= 9) {
      EXPECT_EQ(std::count(seen.begin(), seen.end(), key.str()), 0) << "level " << level << " repeats a sky";
      seen.push_back(key.str());
    } else {
      EXPECT_EQ(key.str(), seen[0]);
    }
  }
}

TEST_F(SceneTest, TheLightningPassesBehindTheHeadsUpPanel) {
  // The bolt reaches the top of the view: where the panel lies, the picture is
  // the same with the bolt shown or hidden; below the panel the bolt shows.
  Game->ShowGameSprites();
  std::vector<std::uint32_t> without, with;
  ASSERT_TRUE(EngineRenderPixels(without));
  iSpriteShow(Light1Sprite);
  iSpriteShow(Light2Sprite);
  ASSERT_TRUE(EngineRenderPixels(with));
  auto rows = [](const std::vector<std::uint32_t>& p, int top, int bottom) {
    return std::vector<std::uint32_t>(p.begin() + top * 800, p.begin() + bottom * 800);
  };
  // The panel: world y 11 +- 1.2 is pixel rows 0 to 30.
  EXPECT_EQ(rows(with, 0, 30), rows(without, 0, 30));
  EXPECT_NE(rows(with, 60, 300), rows(without, 60, 300)) << "the bolt is drawn at all";
}

}  // namespace
