// The heads-up display: the life bar and the printed texts.
#include <string>
#include <vector>

#include "core/cp866.h"
#include "tests/world/level_fixture.h"

namespace {

using namespace level_test;

// Prints clears the frame's texts and runs one TGame drawing member, so only what that member
// printed is returned.
class HudTest : public LevelFixture {
 protected:
  static std::vector<PrintInfo> Prints(void (TGame::*draw)()) {
    iPrintsHide();
    (Game->*draw)();
    return EngineFramePrints();
  }
  // The HUD colour shared by the heads-up line and the pause word.
  static void ExpectHudColour(const PrintInfo& p) {
    EXPECT_FLOAT_EQ(p.r, 0.65f);
    EXPECT_FLOAT_EQ(p.g, 0.2f);
    EXPECT_FLOAT_EQ(p.b, 0.6f);
    EXPECT_FLOAT_EQ(p.a, 1.0f);
  }
};

TEST_F(HudTest, LifeBarShrinksTowardsItsLeftEnd) {
  struct Case {
    std::int32_t life, cap;
    float scaleX, x;
  };
  // Width is 4 * life / cap, clamped to 0..4. The centre is 7.5 - (4 - width) * 5/8, which keeps
  // the left end fixed. For 100/150 the width is 2.667 and the centre is 7.5 - 1.333 * 0.625 =
  // 6.667; an empty bar is centred at 5.
  const Case cases[] = {
      {100, 150, 4.0f * 100 / 150, 7.5f - (4 - 4.0f * 100 / 150) * 5 / 8},  // 2.666..., 6.666...
      {150, 150, 4, 7.5f},
      {0, 150, 0, 5},
      {95, 150, 4.0f * 95 / 150, 7.5f - (4 - 4.0f * 95 / 150) * 5 / 8},
      {100, 950, 4.0f * 100 / 950, 7.5f - (4 - 4.0f * 100 / 950) * 5 / 8},
      // Beyond empty and full the bar stays empty or full: a death in the lava
      // leaves the life at -400, a kill may lift it past the cap.
      {-400, 150, 0, 5},
      {-1, 950, 0, 5},
      {160, 150, 4, 7.5f},
      {950, 800, 4, 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.life << "/" << c.cap);
    // Life and cap are passed in directly, so the cases need no hero state.
    Game->UpdateLifeBar(c.life, c.cap);
    const SpriteInfo bar = Info(Game->BarSprite);
    EXPECT_NEAR(bar.scale.x, c.scaleX, 1e-5);
    EXPECT_FLOAT_EQ(bar.scale.y, 0.2f);
    EXPECT_NEAR(bar.location.x, c.x, 1e-5);
    EXPECT_FLOAT_EQ(bar.location.y, 11);
  }
}

TEST_F(HudTest, HudLinePrintsLevelScoreAndTheSelectedSpellsLetter) {
  Game->Level = 4;
  Game->Score = 0;
  auto prints = Prints(&TGame::DrawHudLine);
  // The level prints at x -9 and the score at x -1, both at size 0.5 with spacing 0.2.
  ASSERT_EQ(prints.size(), 2u);  // no spell selected: no letter
  EXPECT_EQ(prints[0].text, "4");
  EXPECT_FLOAT_EQ(prints[0].location.x, -9);
  EXPECT_FLOAT_EQ(prints[0].location.y, 11.1f);
  EXPECT_FLOAT_EQ(prints[0].size.x, 0.5f);
  EXPECT_FLOAT_EQ(prints[0].spacing, 0.2f);
  EXPECT_EQ(prints[1].text, "0");
  EXPECT_FLOAT_EQ(prints[1].location.x, -1);
  for (const auto& p : prints) {
    ExpectHudColour(p);
    EXPECT_EQ(p.font, MainFont);
    EXPECT_FALSE(p.centered);
  }

  // Each spell kind has one Cyrillic letter, compared as cp866 bytes and printed at x 15 in a
  // smaller size of 0.4.
  const std::pair<std::uint8_t, std::string> letters[] = {
      {QuakeSpell, cp866("Т").str()},     {LightningSpell, cp866("М").str()}, {AllStopSpell, cp866("С").str()},
      {FrostSpell, cp866("З").str()},     {StoneSpell, cp866("К").str()},
  };
  for (auto [kind, letter] : letters) {
    Hero().Spells = {{kind, 1}};
    Hero().SelectedSpell = 0;
    prints = Prints(&TGame::DrawHudLine);
    ASSERT_EQ(prints.size(), 3u);
    EXPECT_EQ(prints[2].text, letter) << int(kind);
    EXPECT_FLOAT_EQ(prints[2].location.x, 15);
    EXPECT_FLOAT_EQ(prints[2].size.x, 0.4f);
    ExpectHudColour(prints[2]);
  }

  // A selection that names no entry prints no letter rather than reading past the list.
  Hero().SelectedSpell = 3;
  EXPECT_EQ(Prints(&TGame::DrawHudLine).size(), 2u);

  // Later prints are white again.
  iPrint("x", {0, 0}, {1, 1}, 0, MainFont);
  EXPECT_FLOAT_EQ(EngineFramePrints().back().g, 1.0f);
}

TEST_F(HudTest, BannerNamesTheNextLevelAndPauseWordIsCentred) {
  Game->Level = 1;
  auto prints = Prints(&TGame::DrawLevelBanner);
  ASSERT_EQ(prints.size(), 1u);
  // The banner names Level + 1, so level 1 shows level 2, printed in white rather than the HUD
  // colour.
  EXPECT_EQ(prints[0].text, cp866("УРОВЕНЬ 2").str());
  EXPECT_FLOAT_EQ(prints[0].location.x, -7);
  EXPECT_FLOAT_EQ(prints[0].size.x, 1);
  EXPECT_FLOAT_EQ(prints[0].spacing, 0.1f);
  EXPECT_FLOAT_EQ(prints[0].g, 1.0f);

  // The pause word is spaced letter by letter and centred, size 2, in the HUD colour.
  prints = Prints(&TGame::DrawPauseText);
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].text, cp866("П А У З А").str());
  EXPECT_TRUE(prints[0].centered);
  EXPECT_FLOAT_EQ(prints[0].location.x, 2);
  EXPECT_FLOAT_EQ(prints[0].size.x, 2);
  EXPECT_FLOAT_EQ(prints[0].spacing, 1);
  ExpectHudColour(prints[0]);
}

}  // namespace
