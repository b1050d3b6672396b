// The play aids as a player sees them on a built level: a struck goblin and
// the hurt hero flash, a new weapon and a new spell are named, the selected
// spell's count stands in the spell box, the -50 pouch and the elixir show
// their effect over the hero; with the preferences' "feedback=0" none of it.
// With GRIMVALE_SHOTS set to a folder the scenes are written there as
// screenshots for review.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "data/preferences.h"
#include "tests/world/level_fixture.h"
#include "world/feedback.h"

namespace {

using level_test::LevelFixture;

class FeedbackTest : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    MainFont = iFontCreate("data\\_font\\Lezvie KK.wid", Camera);
    Preferences = TPreferences{};
    Hero().X = 1000;
    Hero().Life = 100;
    Hero().LifeCap = 150;
    AddStandingGoblins({1040, 1250});
    Game->ShowGameSprites();
    GameState = gsPlaying;
    Frame();  // the aids take in the level as it stands
  }
  void TearDown() override {
    MainFont = 0;
    Preferences = TPreferences{};
    LevelFixture::TearDown();
  }

  // One frame's drawing: the heads-up line, then the aids over it.
  void Frame(GameTime step = 1.0L / 60) {
    Advance(step);
    iPrintsHide();
    Game->DrawHudLine();
    FeedbackFrame();
  }
  // The aids' texts of the frame, a shadowed one once.
  static std::vector<std::string> Overlays() {
    std::vector<std::string> texts;
    for (const PrintInfo& p : EngineFramePrints()) {
      if (p.overlay && (texts.empty() || texts.back() != p.text)) texts.push_back(p.text);
    }
    return texts;
  }
  static bool Flashing(iHandle sprite) { return Info(sprite).g < 0.5f; }
  static void Shot(const char* name) {
    if (const char* folder = std::getenv("GRIMVALE_SHOTS")) {
      EXPECT_TRUE(EngineSaveScreenshot(std::string(folder) + "/" + name));
    }
  }
  TGroundEnemy& Goblin(int i) { return *Game->GroundEnemies[static_cast<std::size_t>(i)]; }
};

TEST_F(FeedbackTest, AStruckGoblinAndTheHurtHeroFlashBriefly) {
  Goblin(0).TakeHit(10);
  Frame();
  EXPECT_TRUE(Flashing(Goblin(0).BodySprite));
  EXPECT_FALSE(Flashing(Goblin(1).BodySprite)) << "only the one struck";
  EXPECT_FALSE(Flashing(Hero().BodySprite));
  Shot("aid-struck-goblin.png");
  Hero().Hurt(5);
  Frame();
  EXPECT_TRUE(Flashing(Hero().BodySprite));
  Frame(0.2L);
  EXPECT_FALSE(Flashing(Goblin(0).BodySprite)) << "a flash is brief";
  EXPECT_FALSE(Flashing(Hero().BodySprite));
  EXPECT_FLOAT_EQ(Info(Goblin(0).BodySprite).r, 1);
  EXPECT_FLOAT_EQ(Info(Goblin(0).BodySprite).a, 1);
}

TEST_F(FeedbackTest, ANewWeaponAndANewSpellAreNamedAndTheCountShows) {
  Hero().WeaponReached[2] = true;
  Hero().Spells = {{FrostSpell, 3}};
  Hero().SelectedSpell = 0;
  Frame();
  const std::vector<std::string> texts = Overlays();
  EXPECT_NE(std::find(texts.begin(), texts.end(), WeaponNotice(2)), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), SpellNotice(FrostSpell)), texts.end());
  EXPECT_EQ(WeaponNotice(2), cp866("НОВОЕ ОРУЖИЕ: МЕЧ").str());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "3"), texts.end()) << "the frost cloud's count";
  Shot("aid-new-weapon.png");
  // The notices go after a while; the count stays while the spell is held.
  Frame(3);
  const std::vector<std::string> later = Overlays();
  EXPECT_EQ(std::find(later.begin(), later.end(), WeaponNotice(2)), later.end());
  EXPECT_NE(std::find(later.begin(), later.end(), "3"), later.end());
  Shot("aid-hud-frost.png");
  // Taking a spell of the same kind again is named again; spending one is not.
  Hero().Spells[0].Count = 2;
  Frame();
  EXPECT_EQ(Overlays(), std::vector<std::string>{"2"});
}

TEST_F(FeedbackTest, ThePouchAndTheElixirShowWhatTheyDid) {
  Game->Score = 120;
  Frame();
  Game->Score = 70;
  Game->StunActive = true;
  Frame();
  const std::vector<std::string> texts = Overlays();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "-50"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), cp866("ОГЛУШЕНИЕ").str()), texts.end());
  Shot("aid-minus-50.png");
  // The floor at 0 takes less: the drop shown is what was lost.
  Game->StunActive = false;
  Frame(2);
  Game->Score = 30;
  Frame();
  Game->Score = 0;
  Frame();
  const std::vector<std::string> floored = Overlays();
  EXPECT_NE(std::find(floored.begin(), floored.end(), "-30"), floored.end());
}

TEST_F(FeedbackTest, ALevelStartOrANewGameIsOnlyTakenIn) {
  // From the frame that starts a level the monsters are new ones, which may
  // lie where old ones lay: no hit is read into them. A spell the hero is
  // given on the level's first frame (every third level) is a gain.
  Hero().SelectedSpell = -1;
  GameState = gsLevelStart;
  Frame();
  Goblin(0).HitPoints = 5;
  Hero().Spells = {{QuakeSpell, 1}};
  GameState = gsPlaying;
  Frame();
  EXPECT_FALSE(Flashing(Goblin(0).BodySprite));
  EXPECT_EQ(Overlays(), std::vector<std::string>{SpellNotice(QuakeSpell)});
  // Back from the menus (a new game): only taken in, and nothing is left over.
  GameState = gsMainMenu;
  Frame();
  EXPECT_TRUE(Overlays().empty());
  Hero().Spells = {{StoneSpell, 1}};
  GameState = gsPlaying;
  Frame();
  EXPECT_TRUE(Overlays().empty());
}

TEST_F(FeedbackTest, TurnedOffTheGameLooksAsDrawn) {
  Preferences.feedback = 0;
  Hero().Spells = {{FrostSpell, 3}};
  Hero().SelectedSpell = 0;
  Goblin(0).TakeHit(10);
  Game->Score = 0;
  Hero().WeaponReached[3] = true;
  Frame();
  EXPECT_TRUE(Overlays().empty());
  EXPECT_FALSE(Flashing(Goblin(0).BodySprite));
  // Turned off mid-flash, the flash is taken off at once.
  Preferences.feedback = 1;
  Frame();
  Goblin(0).TakeHit(1);
  Frame();
  ASSERT_TRUE(Flashing(Goblin(0).BodySprite));
  Preferences.feedback = 0;
  Frame();
  EXPECT_FALSE(Flashing(Goblin(0).BodySprite));
}

}  // namespace
