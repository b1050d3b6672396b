// Play aids drawn over the game, each a picture only: a struck monster and the
// hurt hero flash, a newly gained weapon or spell is named for a moment, the
// selected spell's count stands beside its letter, and the -50 pouch and the
// elixir show what they did above the hero. They watch the game's state from
// frame to frame and never change it: the game plays, dumps and records the
// same with them or without them (the preferences' "feedback" line).
#pragma once

#include <string>

// Once per frame after the heads-up display, in every state.
void FeedbackFrame();
// Forgets everything watched and shown (a new engine start).
void FeedbackReset();

// The texts the aids print, in the game's language (code page 866).
std::string WeaponNotice(int weaponKind);
std::string SpellNotice(int spellKind);
