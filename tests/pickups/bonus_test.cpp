/*
 * Checks the bonus pickups against the fight fixture's level. NewBonus makes kinds 1 to 5 by
 * number, and TSoul (kind 6) is built directly. Setup places a bonus and creates its sprite.
 * CollectBonuses applies the effect of every bonus touching the hero and marks it Taken. Tests
 * that depend on placement seed the random generator first, and every bonus is set up before it is
 * checked.
 */
#include "tests/enemies/fight_fixture.h"

namespace {

class BonusTest : public FightFixture {};

TEST_F(BonusTest, LyingBonusesAvoidTheStartAndTheLavaStretchesUnderManySeeds) {
  // Runs 200 seeds for each of the five kinds to probe the placement rule on a level with no
  // obstacles.
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    RandomSeed(seed);
    for (std::uint8_t kind = 1; kind <= 5; ++kind) {
      // This bonus is held in a unique_ptr rather than in Game->Bonuses, so its sprite is
      // destroyed by hand at the end of each pass.
      std::unique_ptr<TBonus> b(NewBonus(kind));
      b->Setup();
      SCOPED_TRACE(testing::Message() << "seed " << seed << " x " << b->X);
      EXPECT_EQ(b->Kind(), kind);
      // Together with the next check, X must lie in 501..L() - 401, clear of the first 500 pixels
      // and the last 400.
      EXPECT_GT(b->X, 500);
      EXPECT_LE(b->X, L() - 401);
      // The level repeats in 1600-pixel periods, and offsets 1201..1519 of each period are
      // excluded: X = 2800 gives 1200 and is allowed, but 2801 gives 1201 and is rejected.
      const int o = b->X % 1600;
      EXPECT_FALSE(o >= 1201 && o <= 1519);
      EXPECT_EQ(b->Y, -265);  // nothing to climb on
      EXPECT_EQ(b->HalfWidth, 12);
      EXPECT_EQ(b->HalfHeight, 12);
      EXPECT_FALSE(b->Taken);
      iSpriteDestroy(b->Sprite);
    }
  }
  // Numbers outside 1..5 yield nullptr, so kind 6 never comes from NewBonus.
  EXPECT_EQ(NewBonus(0), nullptr);
  EXPECT_EQ(NewBonus(6), nullptr);
}

TEST_F(BonusTest, SetupShowsThePictureAtTheStartOfLevelCamera) {
  struct Case {
    std::uint8_t kind;
    const char* picture;
    iVector2 scale;
  };
  // Only kind 1 keeps a full-width scale; the other kinds are drawn at half width.
  const Case cases[] = {
      {1, "data\\+100.png", {1, 1}},         {2, "data\\+50l.png", {0.5f, 1}},
      {3, "data\\-50.png", {0.5f, 1}},       {4, "data\\timeslower.png", {0.5f, 1}},
      {5, "data\\elixir.png", {0.5f, 1}},
  };
  for (const Case& c : cases) {
    Game->Bonuses.emplace_back(NewBonus(c.kind));
    TBonus& b = *Game->Bonuses.back();
    b.Setup();
    const SpriteInfo info = EngineSpriteInfo(b.Sprite);
    EXPECT_EQ(info.textureFile, c.picture);
    EXPECT_FLOAT_EQ(info.scale.x, c.scale.x);
    EXPECT_FLOAT_EQ(info.scale.y, c.scale.y);
    // Pixels map to engine units by dividing by 25 and shifting x left by 16: X = 1000 gives 24,
    // and Y = -265 gives -10.6.
    EXPECT_NEAR(info.location.x, b.X / 25.0 - 16, 1e-4);
    EXPECT_NEAR(info.location.y, -265 / 25.0, 1e-4);
    EXPECT_FALSE(info.visible);
  }
}

// A level packed with one kind of obstacle: wherever a bonus falls it lies on
// one (or two) of them and climbs on top.
TEST_F(BonusTest, ABonusClimbsOnTopOfTheObstacleItLandsOn) {
  struct Case {
    std::uint8_t obstacle;
    int spacing;
    int y;
  };
  // Each case gives an obstacle kind, a spacing close enough that every X overlaps one, and the
  // height a bonus must rise to; kind 3 is 50 px wide, so 40 px spacing covers the level, and the
  // others are 24 px wide at 24 px spacing.
  const Case cases[] = {{3, 40, -198}, {1, 24, -228}, {2, 24, -228}, {4, 24, -238}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.obstacle));
    for (int x = 0; x < L(); x += c.spacing) AddBareObstacle(c.obstacle, x);
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
      RandomSeed(seed);
      // seed % 5 + 1 cycles through kinds 1..5, so every kind is tried on every obstacle.
      Game->Bonuses.emplace_back(NewBonus(static_cast<std::uint8_t>(1 + seed % 5)));
      TBonus& b = *Game->Bonuses.back();
      b.Setup();
      EXPECT_EQ(b.Y, c.y);
      EXPECT_NEAR(EngineSpriteInfo(b.Sprite).location.y, c.y / 25.0, 1e-4);
    }
    // The level is cleared between cases so one case's obstacles do not reach the next.
    Game->ClearLevel();
  }
}

TEST_F(BonusTest, TheLastObstacleOverlappedAtGroundLevelDecidesTheHeight) {
  // A stub and a big stone both under every place; the stone comes later in
  // the list, and the rectangle is not rebuilt after the first lift.
  for (int x = 0; x < L(); x += 24) AddBareObstacle(1, x);
  for (int x = 0; x < L(); x += 40) AddBareObstacle(3, x);
  Game->Bonuses.emplace_back(NewBonus(1));
  Game->Bonuses.back()->Setup();
  // -198 is the big stone's height, not the stub's -228, because the stone was added after the
  // stubs.
  EXPECT_EQ(Game->Bonuses.back()->Y, -198);
}

// One collection case: the starting score, life and LifeCap, the expected score and life, and the
// sounds in the order they play.
struct CollectCase {
  const char* name;
  std::uint8_t kind;
  int score, life, cap;
  int scoreAfter, lifeAfter;
  std::vector<std::string> sounds;
};
// Failure messages name the case instead of dumping its bytes.
void PrintTo(const CollectCase& c, std::ostream* os) { *os << c.name; }

class CollectTest : public FightFixture, public testing::WithParamInterface<CollectCase> {};

// The hero and the bonus share X = 1000, so the bonus always touches; the second CollectBonuses
// call proves that Taken blocks any repeat.
TEST_P(CollectTest, TakingABonusAppliesItsEffectOnce) {
  const CollectCase& c = GetParam();
  Game->Score = c.score;
  Hero().Life = c.life;
  Hero().LifeCap = c.cap;
  Hero().X = 1000;
  TBonus& b = AddBonusAt(c.kind, 1000, -265);
  // Drains the sounds queued so far, so only what collecting plays is compared.
  EngineTakePlayedSounds();
  CollectBonuses();
  EXPECT_TRUE(b.Taken);
  EXPECT_EQ(Game->Score, c.scoreAfter);
  EXPECT_EQ(Hero().Life, c.lifeAfter);
  EXPECT_EQ(EngineTakePlayedSounds(), c.sounds);
  // Taken once: a second pass changes nothing.
  CollectBonuses();
  EXPECT_EQ(Game->Score, c.scoreAfter);
  EXPECT_EQ(Hero().Life, c.lifeAfter);
  EXPECT_TRUE(EngineTakePlayedSounds().empty());
}

const std::string kMoney = "sound\\money.wav";
const std::string kDrinking = "sound\\drinking.wav";
const std::string kBad = "sound\\bad_bonus.wav";

// Worked numbers: kind 2 adds 25 life and clamps to the cap (100 to 125, 140 to 150, 300 pulled
// down to 225). Kind 3 takes 50 from the score but stops at 0 (30 to 0). Kind 6 also adds 25 life,
// with no sound. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Effects, CollectTest,
    testing::Values(CollectCase{"Extra100", 1, 10, 100, 150, 110, 100, {kMoney}},
                    CollectCase{"Life50", 2, 0, 100, 150, 0, 125, {kDrinking}},
                    CollectCase{"Life50CappedAt150", 2, 0, 140, 150, 0, 150, {kDrinking}},
                    CollectCase{"Life50PullsDownToTheCap", 2, 0, 300, 225, 0, 225, {kDrinking}},
                    CollectCase{"Decrement50", 3, 100, 100, 150, 50, 100, {kBad}},
                    CollectCase{"Decrement50FloorsAtZero", 3, 30, 100, 150, 0, 100, {kBad}},
                    CollectCase{"TimeSlowIsSilent", 4, 0, 100, 150, 0, 100, {}},
                    CollectCase{"ElixirDrinksThenTastesBad", 5, 0, 100, 150, 0, 100, {kDrinking, kBad}},
                    CollectCase{"SoulGivesLifeSilently", 6, 0, 100, 150, 0, 125, {}}),
    [](const testing::TestParamInfo<CollectCase>& info) { return std::string(info.param.name); });

// With Settings.sound at 0 the effects still apply: kind 1 adds 100 to the score and kind 5 starts
// the stun; only the sounds are dropped.
TEST_F(BonusTest, SoundsAreOffWithTheSoundEffectsFlag) {
  Settings.sound = 0;
  Hero().X = 1000;
  AddBonusAt(1, 1000, -265);
  AddBonusAt(5, 1000, -265);
  EngineTakePlayedSounds();
  CollectBonuses();
  EXPECT_TRUE(EngineTakePlayedSounds().empty());
  EXPECT_EQ(Game->Score, 100);
  EXPECT_TRUE(Game->StunActive);
}

// A 24-pixel offset still counts as touching, since 12 + 12 = 24 and edges are included; 25
// misses. Both touching bonuses are taken in one call, which makes the score 200.
TEST_F(BonusTest, OnlyBonusesTouchingTheHeroAreTakenAndSeveralInOneFrame) {
  Hero().X = 1000;
  Hero().Y = -245;
  TBonus& left = AddBonusAt(1, 1000 - 24, -265);   // touches the hero's left edge
  TBonus& right = AddBonusAt(1, 1000 + 24, -265);  // and its right edge
  TBonus& far = AddBonusAt(1, 1000 + 25, -265);
  TBonus& high = AddBonusAt(1, 1000, -245 + 38);
  CollectBonuses();
  EXPECT_TRUE(left.Taken);
  EXPECT_TRUE(right.Taken);
  EXPECT_FALSE(far.Taken);
  EXPECT_FALSE(high.Taken);
  EXPECT_EQ(Game->Score, 200);
}

// Now(123) fixes the timer so TimeSlowStart can be compared. Kind 4 sets a step interval of 0.2 on
// the listed walker and flyer, while the boss keeps 0.1.
TEST_F(BonusTest, TimeSlowSlowsTheListedEnemiesButNotTheBoss) {
  Hero().X = 1000;
  TGroundEnemy& walker = AddWalker(1, 3000, true);
  TAirEnemy& flyer = AddFlyer(2, 3000, 100, true);
  Game->Boss.reset(NewGroundEnemy(5));
  Game->Boss->Setup();
  Now(123);
  AddBonusAt(4, 1000, -265);
  CollectBonuses();
  EXPECT_TRUE(Game->TimeSlowActive);
  EXPECT_EQ(Game->TimeSlowStart, iSystemTimer());
  EXPECT_EQ(walker.StepInterval, 0.2L);
  EXPECT_EQ(flyer.StepInterval, 0.2L);
  EXPECT_EQ(Game->Boss->StepInterval, 0.1L);
}

TEST_F(BonusTest, ElixirStartsTheStun) {
  Hero().X = 1000;
  Now(150);
  AddBonusAt(5, 1000, -265);
  CollectBonuses();
  EXPECT_TRUE(Game->StunActive);
  EXPECT_EQ(Game->StunStart, iSystemTimer());
}

// TSoul is constructed directly because NewBonus has no kind 6. Setup gives it particle and
// emitter handles and a sprite with texture 0, and one Step at X = 1000 adds particles.
TEST_F(BonusTest, ASoulMakesItsParticlesAndEmitsEachStep) {
  Game->Bonuses.push_back(std::make_unique<TSoul>());
  auto& soul = static_cast<TSoul&>(*Game->Bonuses.back());
  soul.Setup();
  EXPECT_NE(soul.Particles, 0);
  EXPECT_NE(soul.Emitter, 0);
  EXPECT_EQ(soul.Kind(), 6);
  EXPECT_EQ(soul.Y, -265);
  EXPECT_EQ(EngineSpriteInfo(soul.Sprite).texture, 0);
  soul.X = 1000;
  const int before = EngineParticleCount();
  soul.Step();
  EXPECT_GT(EngineParticleCount(), before);
}

}  // namespace
