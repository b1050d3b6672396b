// Weapons: the choice by life and its one-time spell gifts, the weapon's place,
// the swing and its reach, the crossbow and its bolts.
#include <cmath>
#include <numbers>
#include <string>

#include "tests/world/level_fixture.h"

namespace {

using namespace level_test;

class WeaponsTest : public LevelFixture {
 protected:
  static int TotalCharges() {
    int n = 0;
    for (const SpellStock& s : Hero().Spells) n += s.Count;
    return n;
  }
  // Holds the crossbow, standing at x facing right.
  void TakeCrossbowAt(std::int32_t x) {
    PutHeroAt(x);
    Hero().Life = 800;
    Frame();
    ASSERT_EQ(Hero().WeaponKind, 7);
  }
  static bool SpriteExists(iHandle sprite) { return EngineSpriteInfo(sprite).exists; }
};

TEST_F(WeaponsTest, WeaponFollowsLifeAndEachLevelGivesOneSpellOnce) {
  struct Step {
    std::int32_t life;
    std::uint8_t kind;
    bool gift;
    const char* picture;
  };
  const Step steps[] = {
      {100, 1, false, "data\\hcr1.png"}, {150, 2, true, "data\\hswr1.png"},  {149, 1, false, "data\\hcr1.png"},
      {150, 2, false, "data\\hswr1.png"}, {224, 2, false, "data\\hswr1.png"}, {225, 3, true, "data\\haxr1.png"},
      {425, 4, true, "data\\hhamr1.png"}, {525, 5, true, "data\\hbr1.png"},    {650, 6, true, "data\\hlaxr1.png"},
      {800, 7, true, "data\\harbr.png"},  {799, 6, false, "data\\hlaxr1.png"}, {0, 6, false, "data\\hlaxr1.png"},
      {-5, 6, false, "data\\hlaxr1.png"}, {1, 1, false, "data\\hcr1.png"},     {950, 7, false, "data\\harbr.png"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.life);
    const int chargesBefore = TotalCharges();
    Hero().Life = s.life;
    Frame();
    EXPECT_EQ(Hero().WeaponKind, s.kind);
    EXPECT_EQ(TotalCharges() > chargesBefore, s.gift);
    EXPECT_EQ(Info(Hero().WeaponSprite).textureFile, s.picture);
  }
  // A level that starts a cycle of three clears the flags: the gifts come again.
  Game->Level = 4;
  Hero().ResetForLevel();
  Hero().Life = 150;
  const int before = TotalCharges();
  Frame();
  EXPECT_GT(TotalCharges(), before);
}

TEST_F(WeaponsTest, EachWeaponHasItsScaleAndPlaceBesideTheBody) {
  struct Case {
    int kind;
    float scale, dx, dy;
    const char* right;
    const char* left;
  };
  const Case cases[] = {
      {1, 1.3f, 0.4f, 0.2f, "data\\hcr1.png", "data\\hcl1.png"},
      {2, 1.3f, 0.0f, 0.2f, "data\\hswr1.png", "data\\hswl1.png"},
      {3, 1.8f, -0.2f, 0.2f, "data\\haxr1.png", "data\\haxl1.png"},
      {4, 1.8f, -0.15f, 0.25f, "data\\hhamr1.png", "data\\hhaml1.png"},
      {5, 1.8f, 0.0f, 0.3f, "data\\hbr1.png", "data\\hbl1.png"},
      {6, 1.8f, 0.0f, 0.2f, "data\\hlaxr1.png", "data\\hlaxl1.png"},
      {7, 1.8f, -0.1f, 0.21f, "data\\harbr.png", "data\\harbl.png"},
  };
  PutHeroAt(1000);
  for (bool right : {true, false}) {
    Hero().FacingRight = right;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << (right ? " right" : " left"));
      Hero().EquipWeapon(c.kind);
      Hero().PlaceWeapon();
      const SpriteInfo w = Info(Hero().WeaponSprite);
      const iVector2 body = At(Hero().BodySprite);
      EXPECT_EQ(Hero().WeaponKind, c.kind);
      EXPECT_EQ(Hero().WeaponFrame, 1);
      EXPECT_EQ(w.textureFile, right ? c.right : c.left);
      EXPECT_FLOAT_EQ(w.scale.x, c.scale);
      EXPECT_NEAR(w.location.x, body.x + (right ? c.dx : -c.dx), 1e-5);
      EXPECT_NEAR(w.location.y, body.y + c.dy, 1e-5);
    }
  }
  // Pictures are loaded once and reused at every change.
  const int textures = EngineTextureCount();
  for (int kind = 1; kind <= 6; ++kind) Hero().EquipWeapon(kind);
  EXPECT_EQ(EngineTextureCount(), textures);
}

TEST_F(WeaponsTest, SwingShowsThreeFramesAndStrikesOnItsFourthStep) {
  PutHeroAt(1000);
  TGroundEnemy& goblin = AddWalker(1030);
  Hero().LastSwingTime = Clock();  // the previous swing step was just now
  Hero().Attack();
  const char* expected[] = {"data\\hcr2.png", "data\\hcr3.png", "data\\hcr4.png", "data\\hcr1.png"};
  for (int step = 0; step < 4; ++step) {
    EXPECT_EQ(goblin.HitPoints, 1000) << step;
    Frame(0.03L);  // inside the interval: no step
    EXPECT_EQ(Hero().WeaponFrame, step + 1);
    Frame(0.03L);
    EXPECT_EQ(Info(Hero().WeaponSprite).textureFile, expected[step]);
  }
  EXPECT_FALSE(Hero().Attacking);
  EXPECT_EQ(goblin.HitPoints, 990);
  // One more frame: no second blow.
  Frame();
  EXPECT_EQ(goblin.HitPoints, 990);
}

TEST_F(WeaponsTest, StrikeReachesTheEnemyWhoseEndsLieInItsBand) {
  struct Case {
    bool right;
    std::int32_t x, y, halfWidth, halfHeight;
    bool hit;
  };
  // The hero at 1000, -245: facing right the reach spans x 1010..1040 at
  // heights -237 and -257.
  const Case cases[] = {
      {true, 1030, -247, 12, 25, true},   {true, 1050, -247, 12, 25, true},  {true, 1053, -247, 12, 25, false},
      {true, 1000, -247, 12, 25, true},   {true, 985, -247, 12, 25, false},
      {true, 1025, -247, 5, 5, false},    // wholly inside the reach, touching neither x end
      {true, 1030, -200, 12, 25, false},  // above both heights
      {true, 1030, -280, 12, 25, true},   // only the lower height inside
      {false, 970, -247, 12, 25, true},   {false, 947, -247, 12, 25, false}, {false, 975, -247, 5, 5, false},
      {false, 1015, -247, 12, 25, false},
  };
  PutHeroAt(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.right ? "right " : "left ") << c.x << "," << c.y << " w " << c.halfWidth);
    Game->GroundEnemies.clear();
    TGroundEnemy& enemy = AddWalker(c.x, c.y, c.halfWidth, c.halfHeight);
    Hero().FacingRight = c.right;
    EngineTakePlayedSounds();
    Hero().Strike();
    EXPECT_EQ(enemy.HitPoints, c.hit ? 990 : 1000);
    // The blow sounds whether it hits or not.
    EXPECT_EQ(EngineTakePlayedSounds(), std::vector<std::string>{"sound\\bita.wav"});
  }
}

TEST_F(WeaponsTest, BlowHurtsOnlyTheFirstWalkerInReachElseTheBoss) {
  const std::int32_t damage[] = {0, 10, 15, 20, 25, 30, 35};
  PutHeroAt(1000);
  TGroundEnemy& first = AddWalker(1030);
  TGroundEnemy& second = AddWalker(1030);
  TGroundEnemy& boss = SetBoss(1050);
  for (int kind = 1; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    Hero().EquipWeapon(kind);
    const std::int32_t before = first.HitPoints;
    EngineTakePlayedSounds();
    Hero().Strike();
    EXPECT_EQ(before - first.HitPoints, damage[kind]);
    EXPECT_EQ(EngineTakePlayedSounds().at(0), kind == 1 ? "sound\\bita.wav" : "sound\\metal_wep.wav");
  }
  EXPECT_EQ(second.HitPoints, 1000);
  EXPECT_EQ(boss.HitPoints, 1000);
  first.Dead = true;  // a dead walker still takes the blow
  Hero().Strike();
  EXPECT_EQ(boss.HitPoints, 1000);
  Game->GroundEnemies.clear();
  Hero().Strike();
  EXPECT_EQ(boss.HitPoints, 965);
}

TEST_F(WeaponsTest, LevelBoltFliesEightPixelsAFrameUntilMoreThan600FromItsStart) {
  TakeCrossbowAt(1000);
  ASSERT_EQ(Hero().Bolts.size(), 1u);
  Hero().Attack();
  ASSERT_EQ(Hero().Bolts.size(), 2u);
  EXPECT_EQ(Hero().LoadedBolt, 1);
  const iHandle sprite = Hero().Bolts[0]->Sprite;
  EXPECT_EQ(Hero().Bolts[0]->StartX, 994);
  for (int frame = 1; frame <= 76; ++frame) {
    Frame();
    ASSERT_EQ(Hero().Bolts.size(), 2u) << frame;
    const TArbaletMissile& bolt = *Hero().Bolts[0];
    ASSERT_EQ(bolt.X, 994 + 8 * frame);
    ASSERT_EQ(bolt.Y, -245);
    ASSERT_NEAR(At(sprite).x, (bolt.X - 1000) / 25.0f, 1e-4);
  }
  // 75 frames bring it to exactly 600 pixels, still in range; the frame after
  // the one that passes 600 ends it and removes it.
  Frame();
  EXPECT_EQ(Hero().Bolts.size(), 1u);
  EXPECT_EQ(Hero().LoadedBolt, 0);
  EXPECT_FALSE(SpriteExists(sprite));
}

TEST_F(WeaponsTest, BoltFollowsTheAim) {
  struct Case {
    bool right;
    long double angle;
    std::int32_t dx, dy;
  };
  const Case cases[] = {
      {true, 0, 8, 0},
      {true, std::numbers::pi_v<long double> / 4, 5, 5},
      {false, -std::numbers::pi_v<long double> / 4, -5, 5},
      {true, 0.3L, 7, 2},
      {false, 0, -8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << (c.right ? " right" : " left"));
    TakeCrossbowAt(3000);
    Hero().FacingRight = c.right;
    Hero().AimAngle = c.angle;
    Hero().Shoot();
    TArbaletMissile& bolt = *Hero().Bolts[Hero().Bolts.size() - 2];
    EXPECT_EQ(bolt.GoingRight, c.right);
    const std::int32_t x0 = bolt.X, y0 = bolt.Y;
    bolt.Fly();
    EXPECT_EQ(bolt.X - x0, c.dx);
    EXPECT_EQ(bolt.Y - y0, c.dy);
    // The new loaded bolt lies on the crossbow at the aim's angle.
    const SpriteInfo loaded = Info(Hero().Bolts.back()->Sprite);
    EXPECT_NEAR(loaded.orientation, static_cast<float>(c.angle * 180 / std::numbers::pi_v<long double>), 1e-3);
    EXPECT_FLOAT_EQ(loaded.location.x, Info(Hero().WeaponSprite).location.x);
  }
}

TEST_F(WeaponsTest, BoltPassesTheDeadStopsAtObstaclesAndHurtsTheLiving) {
  struct Case {
    const char* name;
    bool deadWalkerFirst, obstacle, liveWalker, flyer, boss;
    std::int32_t walkerDamage, bossDamage;
  };
  const Case cases[] = {
      {"dead walker then live walker", true, false, true, false, false, 40, 0},
      {"obstacle before the walker", false, true, true, false, false, 0, 0},
      {"boss alone", false, false, false, false, true, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game->GroundEnemies.clear();
    Game->FirstPlaneThings.clear();
    Game->Boss.reset();
    TakeCrossbowAt(1000);
    if (c.deadWalkerFirst) AddWalker(1100).Dead = true;
    if (c.obstacle) AddBlock(2, 1100, -250, 15, 10);
    TGroundEnemy* live = c.liveWalker ? &AddWalker(1200) : nullptr;
    TGroundEnemy* boss = c.boss ? &SetBoss(1200) : nullptr;
    Hero().Attack();
    for (int frame = 0; frame < 100; ++frame) Frame();
    EXPECT_EQ(Hero().Bolts.size(), 1u);  // only the loaded bolt is left
    if (c.deadWalkerFirst) {
      EXPECT_EQ(Game->GroundEnemies[0]->HitPoints, 1000);
    }
    if (live) {
      EXPECT_EQ(1000 - live->HitPoints, c.walkerDamage);
    }
    if (boss) {
      EXPECT_EQ(1000 - boss->HitPoints, c.bossDamage);
    }
  }
}

TEST_F(WeaponsTest, PuttingTheCrossbowDownDropsItsLoadedBoltOrAllBoltsForTheGreatAxe) {
  TakeCrossbowAt(1000);
  Hero().Attack();  // one bolt in flight, one loaded
  Frame();
  ASSERT_EQ(Hero().Bolts.size(), 2u);
  const iHandle flying = Hero().Bolts[0]->Sprite;
  const iHandle loaded = Hero().Bolts[1]->Sprite;

  // Down to the mace: the loaded bolt leaves the screen, the flying one goes on.
  Hero().Life = 600;
  Frame();
  EXPECT_EQ(Hero().WeaponKind, 5);
  EXPECT_FALSE(SpriteExists(loaded));
  ASSERT_EQ(Hero().Bolts.size(), 1u);
  EXPECT_EQ(Hero().Bolts[0]->Sprite, flying);
  const std::int32_t x = Hero().Bolts[0]->X;
  Frame();
  EXPECT_EQ(Hero().Bolts[0]->X, x + 8);

  // Back up to the crossbow: one new loaded bolt, which stays on the crossbow.
  Hero().Life = 900;
  Frame();
  EXPECT_EQ(Hero().WeaponKind, 7);
  ASSERT_EQ(Hero().Bolts.size(), 2u);
  EXPECT_EQ(Hero().LoadedBolt, 1);
  const iVector2 onCrossbow = At(Hero().Bolts[1]->Sprite);
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(At(Hero().Bolts[1]->Sprite).x, onCrossbow.x);
  EXPECT_EQ(Hero().Bolts[1]->X, Hero().X - 6);

  // A level start with the crossbow's life: club for a frame, then one loaded bolt again.
  Game->Level = 2;
  Hero().ResetForLevel();
  Frame();
  EXPECT_EQ(Hero().WeaponKind, 7);
  int loadedBolts = 0;
  for (const auto& bolt : Hero().Bolts) loadedBolts += bolt->StartX == 394 && !bolt->Done ? 1 : 0;
  EXPECT_EQ(loadedBolts, 1);

  // Down to the great axe: every bolt goes, the flying ones too.
  Hero().Attack();
  Hero().Life = 799;
  Frame();
  EXPECT_EQ(Hero().WeaponKind, 6);
  EXPECT_TRUE(Hero().Bolts.empty());
  EXPECT_FALSE(SpriteExists(flying));
}

TEST_F(WeaponsTest, TurningWithTheCrossbowResetsTheAimAndFlipsTheLoadedBolt) {
  TakeCrossbowAt(1000);
  Hero().AimAngle = 0.5L;
  Hero().PlaceWeapon();
  TArbaletMissile& bolt = *Hero().Bolts.back();
  EXPECT_EQ(Info(bolt.Sprite).textureFile, "data\\harbmr.png");
  EngineKeyPress(key::Left);
  Hero().Walk(true);
  EXPECT_EQ(Hero().AimAngle, 0);
  EXPECT_EQ(Info(bolt.Sprite).textureFile, "data\\harbml.png");
  EXPECT_FLOAT_EQ(Info(bolt.Sprite).orientation, 0);
  EXPECT_FLOAT_EQ(Info(Hero().WeaponSprite).orientation, 0);
  EXPECT_EQ(Info(Hero().WeaponSprite).textureFile, "data\\harbl.png");
}

}  // namespace

namespace {

using namespace level_test;

class WeaponTiltTest : public WeaponsTest {
 protected:
  // Aims the crossbow as the pointer does: the angle and both sprites' tilt.
  static void AimCrossbow(long double angle) {
    Hero().AimAngle = angle;
    const auto degrees = static_cast<float>(angle * 180 / std::numbers::pi_v<long double>);
    iSpriteOrientationSet(Hero().WeaponSprite, degrees);
    iSpriteOrientationSet(Hero().Bolts.back()->Sprite, degrees);
  }
};

TEST_F(WeaponTiltTest, AMeleeWeaponTakenUpAfterTheCrossbowIsHeldLevel) {
  struct Case {
    const char* name;
    std::int32_t life;
    std::uint8_t kind;
  };
  const Case cases[] = {{"sword", 160, 2}, {"axe", 300, 3}, {"great axe", 700, 6}, {"club", 100, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeCrossbowAt(1000);
    AimCrossbow(0.6L);
    ASSERT_NE(Info(Hero().WeaponSprite).orientation, 0);
    Hero().Life = c.life;
    Frame();
    ASSERT_EQ(Hero().WeaponKind, c.kind);
    EXPECT_FLOAT_EQ(Info(Hero().WeaponSprite).orientation, 0);
    EXPECT_EQ(Hero().AimAngle, 0);
    // Taking the crossbow up again starts level too: weapon and bolt agree.
    Hero().Life = 800;
    Frame();
    ASSERT_EQ(Hero().WeaponKind, 7);
    EXPECT_FLOAT_EQ(Info(Hero().WeaponSprite).orientation, 0);
    EXPECT_FLOAT_EQ(Info(Hero().Bolts.back()->Sprite).orientation, 0);
  }
}

TEST_F(WeaponTiltTest, ANewGameStartsWithTheClubLevelAfterAnAimedCrossbow) {
  TakeCrossbowAt(1000);
  AimCrossbow(-0.4L);
  Game->ResetGame();
  Game->Level = 1;
  Hero().ResetForLevel();
  Frame();
  EXPECT_EQ(Hero().WeaponKind, 1);
  EXPECT_FLOAT_EQ(Info(Hero().WeaponSprite).orientation, 0);
  EXPECT_EQ(Hero().AimAngle, 0);
}

// The death and the record entry take the crossbow's bolts off the screen with
// the weapon: the one lying on the crossbow and those in flight.
TEST_F(WeaponsTest, DeathAndRecordEntryLeaveNoWeaponOrBoltOnTheScreen) {
  struct Case {
    const char* name;
    void (*leave)();
  };
  const Case cases[] = {
      {"death", [] { Hero().Hurt(Hero().Life + 400); }},
      {"record entry", [] { RecordEntry->Show(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameState = gsPlaying;
    Hero().Life = 100;  // the club first, so the crossbow comes with a loaded bolt
    Frame();
    TakeCrossbowAt(1000);
    iSpriteShow(Hero().WeaponSprite);
    Hero().Attack();  // one bolt in flight, one loaded
    Frame();
    ASSERT_EQ(Hero().Bolts.size(), 2u);
    for (const auto& bolt : Hero().Bolts) ASSERT_TRUE(Info(bolt->Sprite).visible);

    c.leave();
    EXPECT_FALSE(Info(Hero().WeaponSprite).visible);
    for (const auto& bolt : Hero().Bolts) EXPECT_FALSE(Info(bolt->Sprite).visible);
    Game->ClearLevel();
  }
  MainForm->SetTimerEnabled(6, false);
}

}  // namespace
