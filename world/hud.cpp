// The heads-up display: the life bar, the level, score and spell letter over
// the panel, the banner between levels and the pause word.
#include <algorithm>
#include <string>

#include "core/cp866.h"
#include "core/globals.h"
#include "core/texts.h"
#include "hero/hero.h"
#include "world/game.h"

namespace {

constexpr float kHudColour[4] = {0.65f, 0.2f, 0.6f, 1.0f};

void PrintInHudColour(const std::string& text, iVector2 location, iVector2 size) {
  iPrintColorSet(kHudColour[0], kHudColour[1], kHudColour[2], kHudColour[3]);
  iPrint(text.c_str(), location, size, 0.2f, MainFont);
  iPrintColorSet(1, 1, 1, 1);
}

// The letter shown for each spell kind.
const char* SpellLetter(std::uint8_t kind) {
  static constexpr auto kQuake = cp866("Т");
  static constexpr auto kLightning = cp866("М");
  static constexpr auto kAllStop = cp866("С");
  static constexpr auto kFrost = cp866("З");
  static constexpr auto kStone = cp866("К");
  switch (kind) {
    case QuakeSpell: return kQuake.c_str();
    case LightningSpell: return kLightning.c_str();
    case AllStopSpell: return kAllStop.c_str();
    case FrostSpell: return kFrost.c_str();
    case StoneSpell: return kStone.c_str();
    default: return nullptr;
  }
}

}  // namespace

void TGame::UpdateLifeBar(std::int32_t life, std::int32_t lifeCap) {
  // The cap never falls below 150; a zero cap would only come from a broken
  // snapshot, and then the bar shows empty rather than infinite. Life runs
  // below 0 at a death (the lava takes 500) and past the cap after a kill: the
  // bar stays between empty and full instead of turning over or running across
  // the panel's labels.
  const double f = lifeCap > 0 ? std::clamp(static_cast<double>(life) / lifeCap, 0.0, 1.0) : 0.0;
  iSpriteScaleSet(BarSprite, {static_cast<float>(4 * f), 0.2f});
  iSpriteLocationSet(BarSprite, {static_cast<float>(7.5 - (4 - 4 * f) * 5 / 8), 11});
}

void TGame::DrawHudLine() {
  PrintInHudColour(std::to_string(Level), {-9, 11.1f}, {0.5f, 0.5f});
  PrintInHudColour(std::to_string(Score), {-1, 11.1f}, {0.5f, 0.5f});
  if (!Hero || Hero->SelectedSpell == -1) return;
  const SpellStock* spell = Hero->Selected();
  if (!spell) return;
  if (const char* letter = SpellLetter(spell->Kind)) PrintInHudColour(Tr(letter), {15, 11.1f}, {0.4f, 0.4f});
}

void TGame::DrawLevelBanner() {
  static constexpr auto kLevelWord = cp866("УРОВЕНЬ ");
  const std::string text = Tr(kLevelWord) + std::to_string(Level + 1);
  iPrintColorSet(1, 1, 1, 1);
  iPrint(text.c_str(), {-7, 0}, {1, 1}, 0.1f, MainFont);
}

void TGame::DrawPauseText() {
  static constexpr auto kPauseWord = cp866("П А У З А");
  iPrintColorSet(kHudColour[0], kHudColour[1], kHudColour[2], kHudColour[3]);
  iPrintCentered(Tr(kPauseWord).c_str(), {2, 0}, {2, 2}, 1, MainFont, 0);
  iPrintColorSet(1, 1, 1, 1);
}
