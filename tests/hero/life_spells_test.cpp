// Damage, death and the spell stock with its five casts.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/world/level_fixture.h"

namespace {

using namespace level_test;

// An air enemy whose setup, update, head placement and firing do nothing, so the death test can
// give the level a flyer with shown sprites and check only that the hero's death hides them.
class FlyerDouble : public TAirEnemy {
 public:
  void Setup() override {}
  void Update() override {}
  void PlaceHead() override {}
  void Fire() override {}
  std::uint8_t KindNumber() const override { return 1; }
};

class LifeSpellsTest : public LevelFixture {
 protected:
  // Counts exact matches of file in played, such as the sound list taken from the engine.
  static int Count(const std::vector<std::string>& played, const std::string& file) {
    int n = 0;
    for (const auto& p : played) n += p == file;
    return n;
  }
  // Sets the hero's stock and selected index directly, without going through gifts.
  static void Stock(std::vector<SpellStock> spells, std::int32_t selected) {
    Hero().Spells = std::move(spells);
    Hero().SelectedSpell = selected;
  }
};

TEST_F(LifeSpellsTest, HurtLowersLifeRedrawsTheBarAndSoundsOnlyForRealDamage) {
  struct Case {
    std::int32_t life, amount;
    std::uint8_t sound;
    bool hurtSound;
  };
  // Each case is life, damage, the sound setting and whether the hurt sound should play: zero
  // damage and a muted game play no hurt sound, and 200 - 500 leaves -300 and starts the dying.
  const Case cases[] = {{100, 5, 1, true}, {100, 0, 1, false}, {100, 20, 0, false}, {200, 500, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.life << " - " << c.amount);
    GameState = gsPlaying;
    Settings.sound = c.sound;
    Hero().Life = c.life;
    EngineTakePlayedSounds();
    Hero().Hurt(c.amount);
    // Hurt subtracts with no floor at zero; the bar's width is 4 x life / 150 held within 0 to 4,
    // so 95 left gives about 2.53 and -300 gives 0.
    EXPECT_EQ(Hero().Life, c.life - c.amount);
    // The bar shows at most a full cap and at least nothing.
    EXPECT_NEAR(Info(Game->BarSprite).scale.x, std::clamp(4.0f * (c.life - c.amount) / 150, 0.0f, 4.0f), 1e-5);
    EXPECT_EQ(Count(EngineTakePlayedSounds(), "sound\\RRR.wav"), c.hurtSound ? 1 : 0);
    // A remainder of exactly zero would also count as dying, since only a positive life keeps the
    // game playing.
    EXPECT_EQ(GameState, c.life - c.amount > 0 ? gsPlaying : gsHeroDying);
  }
}

TEST_F(LifeSpellsTest, DeathStopsTheLevelShowsGameOverAndFrameTwelve) {
  // Both facings are run because the frame-12 picture file differs by side.
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "facing right" : "facing left");
    GameState = gsPlaying;
    // Timer 6 starts off so the test can see the death turn it on.
    MainForm->SetTimerEnabled(6, false);
    Hero().FacingRight = right;
    // A walking frame, so the check below sees the death pose replace it.
    Hero().BodyFrame = 4;
    iSpriteShow(Hero().WeaponSprite);
    Game->AirEnemies.clear();
    Game->AirEnemies.push_back(std::make_unique<FlyerDouble>());
    TAirEnemy& flyer = *Game->AirEnemies.back();
    flyer.BodySprite = iSpriteCreate(kSpriteMesh, Camera);
    flyer.HeadSprite = iSpriteCreate(kSpriteMesh, Camera);
    flyer.Missiles.push_back(std::make_unique<TAirEnemyMissile>());
    flyer.Missiles.back()->Sprite = iSpriteCreate(kSpriteMesh, Camera);
    for (iHandle s : {flyer.BodySprite, flyer.HeadSprite, flyer.Missiles.back()->Sprite}) iSpriteShow(s);
    // A step sound playing, which the death must stop.
    iSoundPlayNow(StepSound, -1);
    Advance(1);

    Hero().Life = 3;
    // 3 - 5 leaves -2: damage beyond the remaining life is not cut at zero.
    Hero().Hurt(5);
    EXPECT_EQ(Hero().Life, -2);
    EXPECT_EQ(GameState, gsHeroDying);
    EXPECT_TRUE(MainForm->TimerEnabled(6));
    EXPECT_TRUE(Info(GameOverSprite).visible);
    EXPECT_EQ(Hero().BodyFrame, 12);
    EXPECT_EQ(Info(Hero().BodySprite).textureFile, right ? "data\\hsr12.png" : "data\\hsl12.png");
    // The death step time is taken at the moment of the hurt.
    EXPECT_EQ(DeathStepTime, Clock());
    EXPECT_FALSE(Info(Hero().WeaponSprite).visible);
    for (iHandle s : {flyer.BodySprite, flyer.HeadSprite, flyer.Missiles.back()->Sprite}) {
      EXPECT_FALSE(Info(s).visible);
    }
    EXPECT_FALSE(iSoundPlaying(StepSound));
  }
  // Timer 6 is turned off again so the last death does not leave it running.
  MainForm->SetTimerEnabled(6, false);
}

TEST_F(LifeSpellsTest, LifeCapClimbsItsStepsAndStopsAt950) {
  // Each pair is a cap and the cap the next raise gives: 150, 225, 425, 525, 650, 800, 950, where
  // 950 stays; caps off this ladder, such as 100 or 300, come back unchanged.
  const std::pair<std::int32_t, std::int32_t> steps[] = {
      {150, 225}, {225, 425}, {425, 525}, {525, 650}, {650, 800}, {800, 950}, {950, 950}, {100, 100}, {300, 300},
  };
  for (auto [cap, next] : steps) EXPECT_EQ(NextLifeCap(cap), next) << cap;
}

TEST_F(LifeSpellsTest, GiftsAddAKindOnceAndSelectEachNewKind) {
  // The charges a new entry of each kind starts with, indexed by Kind, so every kind must be 0 to
  // 4.
  const std::int32_t charges[] = {1, 4, 2, 1, 1};
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    RandomSeed(seed);
    Stock({}, -1);
    // Twelve gifts outnumber the five kinds, so each seed must also hit kinds it already holds.
    for (int gift = 0; gift < 12; ++gift) {
      const auto before = Hero().Spells;
      const std::int32_t selectedBefore = Hero().SelectedSpell;
      Hero().GrantRandomSpell();
      const auto& after = Hero().Spells;
      // A gift either appends one kind not yet held, with its starting charges, and selects it, or
      // adds that kind's charges to exactly one existing entry and keeps the selection.
      if (after.size() > before.size()) {
        ASSERT_EQ(after.size(), before.size() + 1);
        const SpellStock& added = after.back();
        for (const SpellStock& s : before) EXPECT_NE(s.Kind, added.Kind);
        EXPECT_EQ(added.Count, charges[added.Kind]);
        EXPECT_EQ(Hero().SelectedSpell, static_cast<std::int32_t>(after.size()) - 1);
      } else {
        ASSERT_EQ(after.size(), before.size());
        int changed = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
          if (after[i].Count != before[i].Count) {
            ++changed;
            EXPECT_EQ(after[i].Count - before[i].Count, charges[after[i].Kind]);
          }
        }
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(Hero().SelectedSpell, selectedBefore);
      }
    }
  }
}

TEST_F(LifeSpellsTest, SelectionWrapsBothWaysAndIsNoneForAnEmptyStock) {
  struct Case {
    int entries;
    std::int32_t selected;
    bool forward;
    std::int32_t expected;
  };
  // Forward from the last of three wraps to 0, back from 0 wraps to 2, a single entry stays at 0,
  // and an empty stock gives -1 even from a stale index of 2.
  const Case cases[] = {
      {0, -1, true, -1}, {0, -1, false, -1}, {0, 2, true, -1}, {3, 2, true, 0}, {3, 0, false, 2},
      {3, 1, true, 2},   {3, 1, false, 0},   {1, 0, true, 0},  {1, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries, from " << c.selected << (c.forward ? " A" : " Z"));
    std::vector<SpellStock> spells;
    for (int i = 0; i < c.entries; ++i) spells.push_back({static_cast<std::uint8_t>(i), 1});
    Stock(spells, c.selected);
    Hero().SelectSpell(c.forward);
    EXPECT_EQ(Hero().SelectedSpell, c.expected);
  }
}

TEST_F(LifeSpellsTest, CastingUsesOneChargeAndEmptyEntriesLeaveTheStock) {
  PutHeroAt(3000);  // nothing in range: only the stock changes
  struct Case {
    const char* name;
    std::vector<SpellStock> spells;
    std::int32_t selected;
    std::vector<SpellStock> after;
    std::int32_t selectedAfter;
  };
  // An entry at one charge is removed and the selection keeps its index, so removing the middle
  // entry selects the one after it; a selection of -1 or past the end changes nothing.
  const Case cases[] = {
      {"frost used up, last of two", {{LightningSpell, 4}, {FrostSpell, 1}}, 1, {{LightningSpell, 4}}, 0},
      {"lightning loses a charge", {{LightningSpell, 4}, {FrostSpell, 1}}, 0, {{LightningSpell, 3}, {FrostSpell, 1}}, 0},
      {"middle entry used up", {{QuakeSpell, 1}, {FrostSpell, 1}, {StoneSpell, 1}}, 1, {{QuakeSpell, 1}, {StoneSpell, 1}}, 1},
      // The last entry used up while others remain: the selection comes round to the first.
      {"last of three used up", {{QuakeSpell, 1}, {AllStopSpell, 2}, {StoneSpell, 1}}, 2, {{QuakeSpell, 1}, {AllStopSpell, 2}}, 0},
      {"only entry used up", {{QuakeSpell, 1}}, 0, {}, -1},
      {"no selection", {{QuakeSpell, 1}}, -1, {{QuakeSpell, 1}}, -1},
      {"selection past the list", {{QuakeSpell, 1}}, 1, {{QuakeSpell, 1}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stock(c.spells, c.selected);
    Hero().CastSpell();
    ASSERT_EQ(Hero().Spells.size(), c.after.size());
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(Hero().Spells[i].Kind, c.after[i].Kind);
      EXPECT_EQ(Hero().Spells[i].Count, c.after[i].Count);
    }
    EXPECT_EQ(Hero().SelectedSpell, c.selectedAfter);
  }
}

// Lightning reaches living walkers less than 600 away on either side: 2599 is hit and 2600 is not.
// Each hit takes 20 of 1000 points, and the dead walker keeps all of its points.
TEST_F(LifeSpellsTest, LightningHurtsWalkersInRangeAndLightsTwoOfThemAndTheBoss) {
  PutHeroAt(2000);
  TGroundEnemy& a = AddWalker(1500);   // 500 to the left
  TGroundEnemy& dead = AddWalker(1900);
  dead.Dead = true;
  TGroundEnemy& b = AddWalker(2300);
  TGroundEnemy& far = AddWalker(2600);  // exactly 600 away: out of range
  TGroundEnemy& c = AddWalker(2599);
  TGroundEnemy& boss = SetBoss(2200);
  Settings.sound = 0;  // spell sounds play regardless
  Stock({{LightningSpell, 4}}, 0);
  EngineTakePlayedSounds();
  Hero().CastSpell();

  EXPECT_EQ(a.HitPoints, 980);
  EXPECT_EQ(b.HitPoints, 980);
  EXPECT_EQ(c.HitPoints, 980);
  EXPECT_EQ(dead.HitPoints, 1000);
  EXPECT_EQ(far.HitPoints, 1000);
  EXPECT_EQ(boss.HitPoints, 1000);  // lit, not hurt
  const SpriteInfo light1 = Info(Light1Sprite);
  const SpriteInfo light2 = Info(Light2Sprite);
  EXPECT_TRUE(light1.visible);
  EXPECT_TRUE(light2.visible);
  // Light positions are in world units, the distance from the hero divided by 25: (1500 - 2000) /
  // 25 = -20 on walker a, and 10 above its body's y.
  EXPECT_NEAR(light1.location.x, (1500 - 2000) / 25.0f, 1e-5);
  EXPECT_NEAR(light1.location.y, At(a.BodySprite).y + 10, 1e-5);
  // The second picture went to b, then to the boss.
  EXPECT_NEAR(light2.location.x, (2200 - 2000) / 25.0f, 1e-5);
  EXPECT_NEAR(light2.location.y, At(boss.BodySprite).y + 10, 1e-5);
  EXPECT_TRUE(Game->LightningActive);
  EXPECT_EQ(Game->LightningStart, Clock());
  EXPECT_EQ(Count(EngineTakePlayedSounds(), "sound\\lightning.wav"), 1);
  // The charge drops from 4 to 3 and the entry stays in the stock.
  EXPECT_EQ(Hero().Spells[0].Count, 3);

  // With no walker lit, the boss gets the first picture.
  Game->GroundEnemies.clear();
  // Both lights are hidden so that only the next cast's placements are seen.
  iSpriteHide(Light1Sprite);
  iSpriteHide(Light2Sprite);
  Hero().CastSpell();
  EXPECT_TRUE(Info(Light1Sprite).visible);
  EXPECT_FALSE(Info(Light2Sprite).visible);
  // The boss at 2200 is 200 right of the hero: 200 / 25 = 8.
  EXPECT_NEAR(At(Light1Sprite).x, 200 / 25.0f, 1e-5);
}

// With the hero at 2000, 1401 is 599 away and is reached, while 1400 is 600 away and is not; the
// boss, 500 away, is hurt by the quake, unlike with lightning.
TEST_F(LifeSpellsTest, QuakeAndAllStopReachLivingEnemiesWithin600Pixels) {
  PutHeroAt(2000);
  TGroundEnemy& near = AddWalker(1401);
  TGroundEnemy& edge = AddWalker(1400);
  TGroundEnemy& dead = AddWalker(2100);
  dead.Dead = true;
  TGroundEnemy& boss = SetBoss(2500);
  Settings.sound = 0;
  Stock({{QuakeSpell, 1}, {AllStopSpell, 2}}, 0);
  Hero().CastSpell();
  EXPECT_EQ(near.HitPoints, 980);
  EXPECT_EQ(edge.HitPoints, 1000);
  EXPECT_EQ(dead.HitPoints, 1000);
  EXPECT_EQ(boss.HitPoints, 980);
  EXPECT_TRUE(Game->QuakeActive);
  EXPECT_EQ(Game->QuakeStart, Clock());
  // Quake's single charge is spent, so its entry goes and AllStop, now at index 0, stays selected.
  ASSERT_EQ(Hero().Spells.size(), 1u);
  EXPECT_EQ(Hero().SelectedSpell, 0);

  EngineTakePlayedSounds();
  Hero().CastSpell();
  // AllStop stops the living walker and the boss in range; the walker exactly 600 away and the
  // dead one keep walking.
  EXPECT_FALSE(near.Walking);
  EXPECT_TRUE(edge.Walking);
  EXPECT_TRUE(dead.Walking);
  EXPECT_FALSE(boss.Walking);
  EXPECT_EQ(Count(EngineTakePlayedSounds(), "sound\\allstop.wav"), 1);
  EXPECT_EQ(Hero().Spells[0].Count, 1);
}

// Each cast replaces the projectile in flight with a new one 30 from the hero.
TEST_F(LifeSpellsTest, FrostAndStoneReplaceTheOneInFlight) {
  PutHeroAt(1000);
  Settings.sound = 0;
  Stock({{FrostSpell, 3}, {StoneSpell, 3}}, 0);
  EngineTakePlayedSounds();
  Hero().CastSpell();
  ASSERT_TRUE(Game->Froze);
  Game->Froze->Step();
  Game->Froze->Step();
  Hero().CastSpell();
  // After two steps, a second frost cast restarts it at 1030 with its step count back to 0.
  EXPECT_EQ(Game->Froze->X, 1030);
  EXPECT_EQ(Game->Froze->Steps, 0);
  EXPECT_GE(Count(EngineTakePlayedSounds(), "sound\\wind.wav"), 1);

  // Moves the selection to the stone, which is cast facing left and so starts at 1000 - 30 = 970.
  Hero().SelectSpell(true);
  Hero().FacingRight = false;
  Hero().CastSpell();
  ASSERT_TRUE(Game->RollingStone);
  Game->RollingStone->Step();
  EXPECT_EQ(Info(Game->StoneSprite).texture, Game->StoneTextures[3]);
  // The recast resets the stone to picture 1 and shows it, after one step had moved it to picture
  // 3.
  Hero().CastSpell();
  EXPECT_EQ(Game->RollingStone->X, 970);
  EXPECT_EQ(Game->RollingStone->Picture, 1);
  EXPECT_EQ(Info(Game->StoneSprite).texture, Game->StoneTextures[1]);
  EXPECT_TRUE(Info(Game->StoneSprite).visible);
  // Two stone casts leave 3 - 2 = 1 charge.
  EXPECT_EQ(Hero().Spells[1].Count, 1);
}

}  // namespace
