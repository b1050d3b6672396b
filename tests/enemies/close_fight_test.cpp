// The close fight, distance by distance: who hits whom when a walking monster
// and the hero stand a few pixels apart, from the game's own numbers (the
// hero's reach 10 to 40 px ahead, the monsters' blows 10 to 40 px ahead, the
// hero's box 12 px either side of him, each kind's half width, the hero's
// block at 18 px and the 12 px step). A blow lands when one end of its reach
// lies within the other's box, so a box narrower than the 30 px reach can
// stand inside the reach, touching neither end, and go unhit.
#include <string>
#include <vector>

#include "tests/enemies/fight_fixture.h"

namespace {

class CloseFightTest : public FightFixture {};

struct Range {
  int from, to;  // gap in pixels, both included
};

bool Within(const std::vector<Range>& ranges, int gap) {
  for (const Range& r : ranges) {
    if (r.from <= gap && gap <= r.to) return true;
  }
  return false;
}

TEST_F(CloseFightTest, WhoHitsWhomAtEachGapFacingEachOther) {
  // gap = how far the monster stands in front of the hero, both facing each
  // other, the hero on the ground (Y -245) and the monster at its own Y.
  struct Kind {
    std::uint8_t kind;
    const char* name;
    std::vector<Range> heroHits;     // the hero's blow lands on the monster
    std::vector<Range> monsterHits;  // the monster's blow lands on the hero
  };
  const std::vector<Range> everyMonsterBlow = {{0, 22}, {28, 52}};
  const Kind kinds[] = {
      // Half width 12: inside the reach from 23 to 27 px the goblin is missed.
      {1, "goblin", {{0, 22}, {28, 52}}, everyMonsterBlow},
      {2, "weak ork", {{0, 55}}, everyMonsterBlow},  // half width 15
      {3, "ork", {{0, 58}}, everyMonsterBlow},       // 18
      {4, "strong ork", {{0, 60}}, everyMonsterBlow},  // 20
      {5, "cannibal", {{0, 65}}, everyMonsterBlow},  // 25
      {6, "ogre", {{0, 65}}, everyMonsterBlow},
  };
  for (const Kind& k : kinds) {
    for (int gap = 0; gap <= 70; ++gap) {
      for (bool heroFacesRight : {true, false}) {
        SCOPED_TRACE(testing::Message() << k.name << " " << gap << " px " << (heroFacesRight ? "right" : "left"));
        const int heroX = 4000;
        const int monsterX = heroFacesRight ? heroX + gap : heroX - gap;
        TGroundEnemy& e = AddWalker(k.kind, monsterX, !heroFacesRight);
        e.HitPoints = 100000;
        Hero().X = heroX;
        Hero().FacingRight = heroFacesRight;
        Hero().WeaponKind = 1;
        Hero().Life = 100;
        Hero().Strike();
        EXPECT_EQ(e.HitPoints < 100000, Within(k.heroHits, gap)) << "the hero's blow";
        e.Strike();
        EXPECT_EQ(Hero().Life < 100, Within(k.monsterHits, gap)) << "the monster's blow";
        Game->ClearLevel();
      }
    }
  }
}

TEST_F(CloseFightTest, AMonsterAtTheHerosBackHitsHimAndCannotBeHitUntilHeTurns) {
  // A monster that walked through him strikes his back; his reach is ahead.
  for (int gap : {5, 15, 30, 45}) {
    SCOPED_TRACE(gap);
    TGroundEnemy& e = AddWalker(1, 4000 - gap, true);
    e.HitPoints = 100000;
    Hero().X = 4000;
    Hero().Life = 100;
    Hero().Strike();
    EXPECT_EQ(e.HitPoints, 100000);
    e.Strike();
    EXPECT_LT(Hero().Life, 100);
    Game->ClearLevel();
  }
}

TEST_F(CloseFightTest, AWalkerComingAtTheHeroStopsWhereBothBlowsLand) {
  // A goblin facing left walks at a still hero from every 12-px phase: the
  // hero's 36-px wide block stops it 31 to 42 px in front of him, where his
  // blow and its own both land; it never stops in the 23-27 px band.
  for (int start = 100; start < 112; ++start) {
    SCOPED_TRACE(start);
    Hero().X = 4000;
    TGroundEnemy& e = AddWalker(1, 4000 + start, false);
    GameTime t = 300;
    for (int step = 0; step < 12; ++step) {
      t += 0.11L;
      Now(t);
      e.Update();
    }
    const int gap = e.X - Hero().X;
    EXPECT_GE(gap, 31);
    EXPECT_LE(gap, 42);
    EXPECT_FALSE(e.FacingRight);
    Game->ClearLevel();
  }
}

TEST_F(CloseFightTest, AWalkerFacingAwayPassesThroughAndTurnsBeyondTwentyFivePixels) {
  // Coming from behind, facing right, it walks through the hero and turns
  // back only once more than 25 px past him; then it stands where its blow
  // lands on him (28 px and more) or, at 26 or 27 px, where neither lands.
  for (int start = 40; start < 52; ++start) {
    SCOPED_TRACE(start);
    Hero().X = 4000;
    TGroundEnemy& e = AddWalker(1, 4000 - start, true);
    GameTime t = 300;
    for (int step = 0; step < 14; ++step) {
      t += 0.11L;
      Now(t);
      e.Update();
    }
    const int gap = e.X - Hero().X;
    EXPECT_FALSE(e.FacingRight);
    EXPECT_GE(gap, 26);
    EXPECT_LE(gap, 37);
    Game->ClearLevel();
  }
}

}  // namespace
