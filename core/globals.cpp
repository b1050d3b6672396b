/*
 * Defines the shared globals declared in the header and the small helpers every subsystem uses.
 * Every handle starts at 0, GameState at gsNone and MenuMusic at 1. The sound handles stay 0 until
 * LoadSharedSounds fills them, so nothing may play a shared sound before that call.
 */
#include "core/globals.h"

#include <cstdio>

std::uint8_t GameState = gsNone;
std::uint8_t MenuMusic = 1;
GameTime DeathStepTime = 0;

iHandle Camera = 0;
iHandle LoadingSprite = 0;
iHandle BackgroundSprite = 0;
iHandle GameOverSprite = 0;
iHandle CursorSprite = 0;
iHandle MainFont = 0;
iHandle ArialFont = 0;

iHandle MenuChangeSound = 0;
iHandle StepSound = 0;
iHandle DrinkingSound = 0;
iHandle ApplauseSound = 0;
iHandle LightningSound = 0;
iHandle WindSound = 0;
iHandle AllStopSound = 0;
iHandle MoneySound = 0;
iHandle HurtSound = 0;
iHandle BadBonusSound = 0;

// Eleven states count as playing. gsHeroDying, gsSendingScore and the menu states fall to the
// default and give false.
bool InPlayingStates(std::uint8_t state) {
  switch (state) {
    case gsPlaying:
    case gsPaused:
    case gsLevelComplete:
    case gsLeaveGameConfirm:
    case gsLevelStart:
    case gsRecordEntry:
    case gsRecordEntryName:
    case gsRecordEntryCountry:
    case gsSendScoreConfirm:
    case gsGameOver:
    case gsSendFailed:
      return true;
    default:
      return false;
  }
}

namespace {
bool InRange(std::int32_t v, std::int32_t p, std::int32_t q) { return p <= v && v <= q; }
}  // namespace

// Both ranges are inclusive, so rectangles that only touch still overlap. For example, a =
// {0,0,10,10} and b = {5,-5,6,20} give false: neither y end of b lies in 0..10, and neither x end
// of a lies in 5..6.
bool RectsOverlap(const TRect& a, const TRect& b) {
  const bool bInA = (InRange(b.x1, a.x1, a.x2) || InRange(b.x2, a.x1, a.x2)) &&
                    (InRange(b.y1, a.y1, a.y2) || InRange(b.y2, a.y1, a.y2));
  const bool aInB = (InRange(a.x1, b.x1, b.x2) || InRange(a.x2, b.x1, b.x2)) &&
                    (InRange(a.y1, b.y1, b.y2) || InRange(a.y2, b.y1, b.y2));
  return bInA || aInB;
}

// A new texture is created on each call, and the single swap puts it onto the fresh sprite.
iHandle MakeSprite(const char* mesh, const char* picture, iVector2 scale) {
  const iHandle sprite = iSpriteCreate(mesh, 0);
  iSpriteTextureSwap(sprite, iTextureCreate(picture));
  iSpriteScaleSet(sprite, scale);
  return sprite;
}

void LoadSharedSounds() {
  MenuChangeSound = iSoundCreate("sound\\mainmenuchg.WAV", 0);
  StepSound = iSoundCreate("sound\\step.wav", 0);
  DrinkingSound = iSoundCreate("sound\\drinking.wav", 0);
  ApplauseSound = iSoundCreate("sound\\applause.wav", 0);
  LightningSound = iSoundCreate("sound\\lightning.wav", 0);
  WindSound = iSoundCreate("sound\\wind.wav", 0);
  AllStopSound = iSoundCreate("sound\\allstop.wav", 0);
  MoneySound = iSoundCreate("sound\\money.wav", 0);
  HurtSound = iSoundCreate("sound\\RRR.wav", 0);
  BadBonusSound = iSoundCreate("sound\\bad_bonus.wav", 0);
}

// A showing value of 0 means the sprite has no picture yet, so only one swap is made.
void ChangePicture(iHandle sprite, iHandle showing, iHandle next) {
  if (showing != 0) iSpriteTextureSwap(sprite, showing);
  iSpriteTextureSwap(sprite, next);
}

// The pattern must hold exactly one %d. snprintf cuts a longer result at 127 characters plus the
// terminator.
std::string NumberedName(const char* pattern, int number) {
  char name[128];
  std::snprintf(name, sizeof name, pattern, number);
  return name;
}

iHandle LoadNumberedPicture(const char* pattern, int number) {
  return iTextureCreate(NumberedName(pattern, number).c_str());
}
