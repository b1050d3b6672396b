// A scripted player on the real main form: it walks right, jumps the lava
// pits and the obstacles in its way, strikes the walkers in front of it and
// casts what it has picked up, and so reaches the big monster of level 3,
// started directly as the headless runner's --start-level does.
#include <cstdlib>
#include <string>

#include "tests/app/shell_fixture.h"

namespace apptest {
namespace {

struct PlayerLog {
  bool pitJump = false;  // the jump under way was taken for a pit
  int pitsJumped = 0;
  int strikes = 0;
  int casts = 0;
  bool heldASpell = false;
};

class ScriptedPlayerTest : public ShellTest {
 protected:
  void TearDown() override {
    Steer(0);
    ShellTest::TearDown();
  }

  // Holds one of the two arrow keys.
  // Holds one of the two arrow keys, or none (0).
  void Steer(int arrow) {
    if (arrow == steering_) return;
    if (steering_ != 0) EngineKeyRelease(steering_);
    if (arrow != 0) EngineKeyPress(arrow);
    steering_ = arrow;
  }

  // The frame's choice of keys, from what a player sees on the screen.
  void PlayOneFrame(PlayerLog& log) {
    THero& hero = *Game->Hero;
    const bool onGround = !hero.Rising && !hero.Falling && !hero.TakingOff;
    const std::int32_t inSegment = hero.X % 1600;
    const bool pitAhead = inSegment >= 1210 && inSegment <= 1290;
    bool obstacleAhead = false;
    for (const auto& thing : Game->FirstPlaneThings) {
      const TRect r = thing->Rect();
      if (r.x1 > hero.X && r.x1 - hero.X < 40) obstacleAhead = true;
    }
    bool walkerInReach = false;
    bool walkerAhead = false;
    bool walkerBehind = false;
    bool walkerNear = false;
    for (const auto& enemy : Game->GroundEnemies) {
      if (enemy->Dead) continue;
      const std::int32_t dx = enemy->X - hero.X;
      if (dx >= -5 && dx <= 50) walkerInReach = true;
      if (dx >= -50 && dx < -5) walkerBehind = true;
      if (dx >= 30 && dx <= 80) walkerAhead = true;
      if (dx > -20 && dx < 400) walkerNear = true;
    }
    if (Game->Boss && !Game->Boss->Dead && std::abs(Game->Boss->X - hero.X) < 400) walkerNear = true;
    if (!hero.Spells.empty()) log.heldASpell = true;

    // Over an obstacle the jump carries on some 220 pixels: one that would
    // come down in the next pit is steered back to land before it.
    const bool steerBack = !onGround && !log.pitJump && inSegment >= 1150 && inSegment < 1300;
    // A walker at its back is faced and fought.
    const bool turnBack = onGround && walkerBehind && !walkerInReach && !pitAhead;
    Steer(steerBack || turnBack ? key::Left : key::Right);
    const bool facingWalker = turnBack ? !hero.FacingRight : (walkerInReach && hero.FacingRight);

    // A jump comes down some 220 pixels on: over a walker only where that is
    // clear of the next pit.
    const std::int32_t landing = (inSegment + 224) % 1600;
    const bool safeLanding = landing < 1270 || landing > 1434;
    if (onGround && (pitAhead || obstacleAhead || (walkerAhead && safeLanding))) {
      log.pitJump = pitAhead;
      if (pitAhead) ++log.pitsJumped;
      Tap(key::Up);
    } else if (facingWalker && !hero.Attacking) {
      ++log.strikes;
      Tap(key::LeftCtrl);
    } else if (walkerNear && !hero.Spells.empty()) {
      ++log.casts;
      Tap(key::Space);
    } else {
      Frame();
    }
  }

 private:
  int steering_ = 0;
};

TEST_F(ScriptedPlayerTest, ReachesTheBossOfLevelThree) {
  // A fresh hero on level 3 is no sure winner (this player gets there about
  // four times in five): each try is a new level from its own seed, and one
  // of them must take the hero to the boss alive.
  const std::uint32_t seeds[] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string tries;
  bool reached = false;
  PlayerLog log;
  MainMenu->Hide();
  Game->BuildLevel();
  for (const std::uint32_t seed : seeds) {
    RandomSeed(seed);
    Game->ResetGame();
    for (int t = 5; t <= 7; ++t) MainForm->SetTimerEnabled(t, false);
    Game->Level = 2;
    GameState = gsLevelStart;
    Frame();
    ASSERT_EQ(GameState, gsPlaying);
    ASSERT_EQ(Game->Level, 3);
    ASSERT_NE(Game->Boss, nullptr) << "every third level has its big monster";

    log = PlayerLog{};
    Steer(key::Right);
    // Five minutes of game time at most: the level is 8000 pixels long.
    int frame = 0;
    for (; frame < 5 * 60 * 60 && GameState == gsPlaying; ++frame) {
      if (Game->Boss && Game->Boss->Awake) break;
      PlayOneFrame(log);
    }
    Steer(0);
    tries += "seed " + std::to_string(seed) + ": frame " + std::to_string(frame) + ", x " + std::to_string(Game->Hero->X) + ", life " +
             std::to_string(Game->Hero->Life) + ", pits " + std::to_string(log.pitsJumped) + ", strikes " +
             std::to_string(log.strikes) + ", casts " + std::to_string(log.casts) + "\n";
    if (GameState == gsPlaying && Game->Boss && Game->Boss->Awake) {
      reached = true;
      break;
    }
    // A hero still on its feet but stuck is a fault, not bad luck.
    ASSERT_NE(GameState, gsPlaying) << "the hero stopped before the boss\n" << tries;
  }
  ASSERT_TRUE(reached) << tries;
  // The hero stands near the arena; four pits lie before it, each counted once
  // per take-off.
  EXPECT_GE(Game->Hero->X, Game->LevelLength() - 1600) << tries;
  EXPECT_GE(log.pitsJumped, 4) << tries;
  EXPECT_GT(log.strikes, 0) << tries;
  if (log.heldASpell) {
    EXPECT_GT(log.casts, 0) << tries;
  }
}

}  // namespace
}  // namespace apptest
