#include "menus/save_notice.h"

#include <string>

#include "core/cp866.h"
#include "core/globals.h"
#include "core/texts.h"
#include "data/settings.h"

namespace {

constexpr GameTime kNoticeSeconds = 4;
constexpr iVector2 kNoticeAt = {0, -11.35f};
constexpr iVector2 kNoticeSize = {0.4f, 0.4f};

std::string gNotice;  // the line now shown, "" when none
GameTime gShownSince = 0;

bool NoticeScreen(std::uint8_t state) {
  return state == gsMainMenu || state == gsRecords || state == gsSendScoreConfirm;
}

std::string NoticeText(std::uint8_t failures) {
  const bool settings = (failures & kSettingsSaveFailed) != 0;
  const bool records = (failures & kRecordsSaveFailed) != 0;
  if (settings && records) return Tr(cp866("НАСТРОЙКИ И РЕКОРДЫ НЕ СОХРАНЕНЫ"));
  if (records) return Tr(cp866("РЕКОРДЫ НЕ СОХРАНЕНЫ"));
  return Tr(cp866("НАСТРОЙКИ НЕ СОХРАНЕНЫ"));
}

}  // namespace

void DrawSaveNotice() {
  if (!NoticeScreen(GameState)) return;
  const GameTime now = iSystemTimer();
  if (gNotice.empty()) {
    // Failures wait for a screen that can show them (a save during a level
    // is told when the menus come back).
    const std::uint8_t failures = TakeSaveFailures();
    if (failures == 0) return;
    if ((failures & kGameSaveFailed) != 0) {
      // A relaunch that could not save the game: told first, the other
      // failures after it.
      gNotice = Tr(cp866("ИГРА НЕ СОХРАНЕНА"));
      NoteSaveFailures(failures & ~kGameSaveFailed);
    } else {
      gNotice = NoticeText(failures);
    }
    gShownSince = now;
  }
  // A clock set back (a new engine) starts the few seconds again.
  if (now < gShownSince) gShownSince = now;
  if (now - gShownSince > kNoticeSeconds) {
    gNotice.clear();
    return;
  }
  iPrintColorSet(kNormalColour[0], kNormalColour[1], kNormalColour[2], kNormalColour[3]);
  iPrintCentered(gNotice.c_str(), kNoticeAt, kNoticeSize, 0.1f, MainFont, 0);
}
