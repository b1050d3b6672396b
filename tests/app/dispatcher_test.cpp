// The frame dispatcher's order, the level and death timers, and the shared
// collision test.
#include "tests/app/shell_fixture.h"

namespace apptest {
namespace {

struct OverlapCase {
  const char* name;
  TRect a, b;
  bool overlap;
};

TEST(RectsOverlapTest, Table) {
  const OverlapCase cases[] = {
      {"same rectangle", {0, 0, 10, 10}, {0, 0, 10, 10}, true},
      {"corner inside", {0, 0, 10, 10}, {5, 5, 20, 20}, true},
      {"touching edges count", {0, 0, 10, 10}, {10, 10, 20, 20}, true},
      {"one past the edge", {0, 0, 10, 10}, {11, 0, 20, 10}, false},
      {"far apart", {0, 0, 10, 10}, {100, 100, 110, 110}, false},
      {"B inside A", {0, 0, 100, 100}, {40, 40, 60, 60}, true},
      {"A inside B", {40, 40, 60, 60}, {0, 0, 100, 100}, true},
      // Neither has an x end and a y end inside the other.
      {"plus-shaped crossing", {0, 40, 100, 60}, {40, 0, 60, 100}, false},
      {"plus-shaped crossing swapped", {40, 0, 60, 100}, {0, 40, 100, 60}, false},
      // A reach rectangle with its y pair reversed: nothing lies in its y range,
      // so only its own corners inside the other rectangle can hit.
      {"reversed y, its corner inside", {0, 30, 20, -30}, {10, -25, 40, 25}, false},
      {"reversed y, inside the target", {5, 10, 15, -10}, {0, -25, 20, 25}, true},
      {"reversed y, target inside it", {0, 30, 40, -30}, {10, -5, 20, 5}, false},
      {"negative coordinates", {-30, -30, -10, -10}, {-15, -15, 0, 0}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(RectsOverlap(c.a, c.b), c.overlap) << c.name;
}

using DispatcherTest = ShellTest;

TEST_F(DispatcherTest, EscapeWhilePlayingOpensTheDialogWithoutThePlayingFrame) {
  StartPlaying();
  Hold(key::Right);
  Frame(40);
  const std::int32_t walkedTo = Game->Hero->X;
  ASSERT_GT(walkedTo, 400) << "the hero should walk while Right is held";

  Tap(key::Escape);
  EXPECT_EQ(GameState, gsLeaveGameConfirm);
  EXPECT_EQ(Game->Hero->X, walkedTo) << "the playing frame ran after Escape";
  EXPECT_TRUE(Printed(cp866("ВЫЙТИ В МЕНЮ?").str())) << "the dialog is drawn in the same frame";
  EXPECT_TRUE(PrintedAt(-9, 11.1f)) << "the heads-up line is drawn in the same frame";

  Frame(20);
  EXPECT_EQ(Game->Hero->X, walkedTo) << "the level stays frozen under the dialog";
}

TEST_F(DispatcherTest, LevelEndingInAFrameShowsTheNextLevelsBannerThatFrame) {
  StartPlaying();
  Game->Hero->X = Game->LevelLength() - 100;
  Frame();
  ASSERT_EQ(GameState, gsLevelComplete);
  EXPECT_TRUE(Printed(cp866("УРОВЕНЬ 2").str()));
  EXPECT_FALSE(PrintedAt(-9, 11.1f)) << "no heads-up line over the banner";
  EXPECT_TRUE(MainForm->TimerEnabled(5));
}

TEST_F(DispatcherTest, Timer5StartsTheNextLevelTwoSecondsAfterTheEnd) {
  StartPlaying();
  Game->Hero->X = Game->LevelLength() - 100;
  Frame();
  ASSERT_EQ(GameState, gsLevelComplete);
  const GameTime ended = iSystemTimer();
  int frames = 0;
  while (GameState == gsLevelComplete && frames < 400) {
    Frame();
    ++frames;
  }
  const GameTime waited = iSystemTimer() - ended;
  // A window timer fires once its interval has passed, between frames.
  EXPECT_GE(waited, 2.0L - 1e-9L);
  EXPECT_LT(waited, 2.0L + 3.0L / 60);
  // The timer sets 15 between frames; the frame that follows starts the level.
  EXPECT_EQ(GameState, gsPlaying);
  EXPECT_EQ(Game->Level, 2);
  EXPECT_FALSE(MainForm->TimerEnabled(5));
}

TEST_F(DispatcherTest, DeathRunsIntoGameOverAndBackToTheMenu) {
  StartPlaying();
  Game->Score = 0;  // beats no entry of the default table
  GameState = gsHeroDying;
  MenuMusic = 0;
  MainForm->SetTimerEnabled(6, true);
  const GameTime died = iSystemTimer();
  while (GameState == gsHeroDying && iSystemTimer() - died < 3) Frame();
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_GE(iSystemTimer() - died, 1.0L - 1e-9L);
  EXPECT_FALSE(MainForm->TimerEnabled(6));
  EXPECT_TRUE(MainForm->TimerEnabled(7));

  const GameTime over = iSystemTimer();
  while (GameState == gsGameOver && iSystemTimer() - over < 4) Frame();
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_GE(iSystemTimer() - over, 2.0L - 1e-9L);
  EXPECT_EQ(MenuMusic, 1);
  EXPECT_FALSE(MainForm->TimerEnabled(7));
  EXPECT_TRUE(EngineSpriteInfo(CursorSprite).visible);
  EXPECT_FALSE(EngineSpriteInfo(GameOverSprite).visible);
}

TEST_F(DispatcherTest, EscapeAtGameOverEndsItAtOnceAndStopsTimer7) {
  StartPlaying();
  Game->Score = 0;
  GameState = gsGameOver;
  MainForm->SetTimerEnabled(7, true);
  Tap(key::Escape);
  EXPECT_EQ(GameState, gsMainMenu);
  EXPECT_FALSE(MainForm->TimerEnabled(7));
}

// Escape pressed while the game-over picture shows, in the frame whose
// timer opens the record entry, was meant for the picture: the new high
// score's entry stays open.
TEST_F(DispatcherTest, EscapeInTheFrameTimer7OpensTheRecordEntryKeepsIt) {
  StartPlaying();
  Game->Score = 5000;  // beats the default table
  GameState = gsGameOver;
  MainForm->SetTimerEnabled(7, true);
  int frames = 0;
  while (GameState == gsGameOver && frames < 300) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(GameState, gsRecordEntryName);
  // Once more, with Escape in the timer's very frame (the clock runs alike).
  RecordEntry->Hide();
  GameState = gsGameOver;
  MainForm->SetTimerEnabled(7, true);
  Frame(frames - 1);
  ASSERT_EQ(GameState, gsGameOver);
  Tap(key::Escape);
  EXPECT_EQ(GameState, gsRecordEntryName);
  EXPECT_EQ(Game->Score, 5000);
  EXPECT_FALSE(MainForm->TimerEnabled(7));
  // The next Escape belongs to the entry: it drops the record as it should.
  Tap(key::Escape);
  EXPECT_EQ(GameState, gsMainMenu);
}

TEST_F(DispatcherTest, DeathAnimationStopsAtItsLastFrameForEachFacing) {
  struct Case {
    bool facingRight;
    int lastFrame;
  };
  for (const Case c : {Case{true, 14}, Case{false, 13}}) {
    SCOPED_TRACE(c.facingRight ? "facing right" : "facing left");
    StartPlaying();
    THero& hero = *Game->Hero;
    hero.FacingRight = c.facingRight;
    hero.BodyFrame = 12;
    GameState = gsHeroDying;
    DeathStepTime = iSystemTimer();
    std::vector<int> seen{12};
    for (int i = 0; i < 150; ++i) {
      Frame();
      if (hero.BodyFrame != seen.back()) seen.push_back(hero.BodyFrame);
    }
    std::vector<int> expected;
    for (int f = 12; f <= c.lastFrame; ++f) expected.push_back(f);
    EXPECT_EQ(seen, expected);
    const SpriteInfo body = EngineSpriteInfo(hero.BodySprite);
    EXPECT_FLOAT_EQ(body.scale.x, 2);
    EXPECT_FLOAT_EQ(body.scale.y, 2);
    const iHandle* pictures = c.facingRight ? hero.BodyRight : hero.BodyLeft;
    EXPECT_EQ(body.texture, pictures[c.lastFrame]);
    DropLevel();
  }
}

// A death in the frame in which the level would end: the game is over, and
// neither the level banner nor a next level comes over the death.
TEST_F(DispatcherTest, DeathInTheLevelEndFrameLeadsToGameOverNotANewLevel) {
  enum class Killer { Fire, Missile };
  struct Case {
    const char* name;
    std::int32_t level;
    bool bossDead;
    std::int32_t heroX;
    Killer killer;
  };
  const Case cases[] = {
      {"a fire burns at the level's end", 1, false, 7900, Killer::Fire},
      {"a missile hits at the level's end", 1, false, 7904, Killer::Missile},
      {"a missile hits as the boss falls", 3, true, 7300, Killer::Missile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartPlaying();
    DropLevel();
    Game->Level = c.level;
    Game->Score = 0;  // beats no entry of the default table
    THero& hero = *Game->Hero;
    hero.X = c.heroX;
    hero.ArenaMode = c.level % 3 == 0;
    hero.Life = 5;
    if (c.bossDead) {
      Game->Boss.reset(NewGroundEnemy(5));
      Game->Boss->Setup();
      Game->Boss->X = c.heroX + 300;
      Game->Boss->Dead = true;
    }
    if (c.killer == Killer::Fire) {
      auto fire = std::make_unique<TFire>();
      fire->Setup();
      fire->X = hero.X;
      fire->Y = -275;
      fire->LastFrameTime = -1;  // its flame steps in the first frame
      Game->FirstPlaneThings.push_back(std::move(fire));
    } else {
      Game->AirEnemies.emplace_back(NewAirEnemy(1));
      TAirEnemy& flyer = *Game->AirEnemies.back();
      flyer.Setup();
      flyer.Missiles.push_back(std::make_unique<TAirEnemyMissile>());
      TAirEnemyMissile& missile = *flyer.Missiles.back();
      missile.Setup();
      missile.X = hero.X;
      missile.Y = hero.Y;
      missile.Damage = 10;
    }

    Frame();
    EXPECT_EQ(GameState, gsHeroDying);
    EXPECT_LE(hero.Life, 0);
    EXPECT_TRUE(MainForm->TimerEnabled(6));
    EXPECT_FALSE(MainForm->TimerEnabled(5)) << "the level end started its timer over the death";

    bool levelEnded = false;
    bool gameOver = false;
    for (int i = 0; i < 6 * 60 && GameState != gsMainMenu; ++i) {
      Frame();
      levelEnded |= GameState == gsLevelComplete || GameState == gsLevelStart || GameState == gsPlaying;
      gameOver |= GameState == gsGameOver;
    }
    EXPECT_FALSE(levelEnded);
    EXPECT_TRUE(gameOver);
    EXPECT_EQ(GameState, gsMainMenu);
    EXPECT_EQ(Game->Hero->Life, 100) << "the next game starts afresh";
    DropLevel();
  }
}

TEST_F(DispatcherTest, TimersAreSafeBeforeTheFormAndAfterTheHostIsSetUpAgain) {
  MainForm->SetTimerEnabled(6, true);
  EXPECT_TRUE(MainForm->TimerEnabled(6));
  StartHost(GRIMVALE_GAME_DIR);  // the host forgets every timer
  EXPECT_FALSE(MainForm->TimerEnabled(6));
  GameState = gsHeroDying;
  MainForm->SetTimerEnabled(6, true);
  Frame(61);
  EXPECT_EQ(GameState, gsGameOver) << "a timer enabled after the host came back must fire";
  MainForm->SetTimerEnabled(0, true);  // out of range: ignored
  MainForm->SetTimerEnabled(8, true);
  EXPECT_FALSE(MainForm->TimerEnabled(8));
}

}  // namespace
}  // namespace apptest
