/*
 * Builds a JSON snapshot of the running game for the headless runner and writes it to a file. The
 * snapshot covers the settings, the hero, the enemy, bonus and obstacle lists, active effects, the
 * exit screen, the ground sprites and the frame's printed text. A private Json writer tracks only
 * the nesting depth and whether the current container is still empty. Each value's Key call
 * therefore emits its own separating comma, newline and two-space indentation. The Dump helpers
 * each pair their Begin and End calls, so depth returns to zero. StateDumpJson fixes the key order
 * by calling them in a set sequence, and CP866 text goes through Cp866ToUtf8 before quoting.
 */
#include "runner/state_dump.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/cp866.h"
#include "engine/observe.h"
#include "core/globals.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "pickups/bonus.h"
#include "pickups/obstacle.h"
#include "promo/share.h"
#include "world/effects.h"
#include "world/game.h"
#include "platform/platform.h"

namespace {

// A small hand-written JSON writer: objects and arrays with commas handled,
// strings escaped, floats printed with enough digits to compare.
class Json {
 public:
  std::string str() const { return out_.str(); }

  // With a null key the container is written as a bare value, which is how array elements and the
  // top-level object are opened.
  void BeginObject(const char* key = nullptr) { Open(key, '{'); }
  void EndObject() { Close('}'); }
  void BeginArray(const char* key = nullptr) { Open(key, '['); }
  void EndArray() { Close(']'); }

  void Int(const char* key, long long v) {
    Key(key);
    out_ << v;
  }
  void Bool(const char* key, bool v) {
    Key(key);
    out_ << (v ? "true" : "false");
  }
  void Null(const char* key) {
    Key(key);
    out_ << "null";
  }
  void Float(const char* key, double v) {
    Key(key);
    // JSON has no NaN or infinity, so these become null rather than producing unparsable output.
    if (!std::isfinite(v)) {
      out_ << "null";
      return;
    }
    char buf[32];
    // Six significant digits: 1234567.0 prints as 1.23457e+06, and 0.5 prints as 0.5.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out_ << buf;
  }
  void String(const char* key, const std::string& utf8) {
    Key(key);
    Quote(utf8);
  }
  // The coordinates are written only for an existing sprite, but the exists and visible flags are
  // always present.
  void Location(const char* key, iHandle sprite) {
    BeginObject(key);
    const SpriteInfo info = EngineSpriteInfo(sprite);
    if (info.exists) {
      Float("x", info.location.x);
      Float("y", info.location.y);
    }
    Bool("exists", info.exists);
    Bool("visible", info.visible);
    EndObject();
  }

 private:
  std::ostringstream out_;
  int depth_ = 0;
  // True until the current container receives a value; no stack is needed because Close sets it
  // false, since the parent now holds the closed child.
  bool first_ = true;

  void Newline() {
    out_ << '\n';
    for (int i = 0; i < depth_; ++i) out_ << "  ";
  }
  // Every value but the first in a container is preceded by a comma. At depth 0 there is no
  // newline, so the output starts directly with the opening brace.
  void Key(const char* key) {
    if (!first_) out_ << ',';
    first_ = false;
    if (depth_ > 0) Newline();
    if (key != nullptr) {
      Quote(key);
      out_ << ": ";
    }
  }
  void Open(const char* key, char c) {
    Key(key);
    out_ << c;
    ++depth_;
    first_ = true;
  }
  // An empty container closes on the same line as it opened, giving {} or []. Otherwise the
  // closing bracket goes on a new line at the outer indentation.
  void Close(char c) {
    --depth_;
    if (!first_) Newline();
    out_ << c;
    first_ = false;
  }
  void Quote(const std::string& s) {
    out_ << '"';
    for (unsigned char ch : s) {
      switch (ch) {
        case '"':
          out_ << "\\\"";
          break;
        case '\\':
          out_ << "\\\\";
          break;
        case '\n':
          out_ << "\\n";
          break;
        case '\t':
          out_ << "\\t";
          break;
        default:
          if (ch < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            out_ << buf;
          } else {
            out_ << static_cast<char>(ch);
          }
      }
    }
    out_ << '"';
  }
};

void DumpSettings(Json& j) {
  j.BeginObject("settings");
  j.Int("windowMode", Settings.windowMode);
  j.Int("sound", Settings.sound);
  j.Int("music", Settings.music);
  j.String("country", Cp866ToUtf8(Settings.country.str()));
  j.Int("bossKey", Settings.bossKey);
  j.Int("bossShift", Settings.bossShift);
  j.Int("bossAlt", Settings.bossAlt);
  j.Int("bossCtrl", Settings.bossCtrl);
  j.EndObject();
}

void DumpHero(Json& j) {
  const THero* hero = Game->Hero.get();
  // A missing hero is written as null, so the hero key is present in every dump.
  if (hero == nullptr) {
    j.Null("hero");
    return;
  }
  j.BeginObject("hero");
  j.Int("X", hero->X);
  j.Int("Y", hero->Y);
  j.Int("Life", hero->Life);
  j.Int("LifeCap", hero->LifeCap);
  j.Int("WeaponKind", hero->WeaponKind);
  j.Int("BodyFrame", hero->BodyFrame);
  j.Bool("FacingRight", hero->FacingRight);
  j.Bool("Walking", hero->Walking);
  j.Bool("TakingOff", hero->TakingOff);
  j.Bool("Rising", hero->Rising);
  j.Bool("Falling", hero->Falling);
  j.Int("JumpTick", hero->JumpTick);
  j.Bool("ArenaMode", hero->ArenaMode);
  j.Int("SelectedSpell", hero->SelectedSpell);
  j.BeginArray("Spells");
  for (const SpellStock& s : hero->Spells) {
    j.BeginObject();
    j.Int("Kind", s.Kind);
    j.Int("Count", s.Count);
    j.EndObject();
  }
  j.EndArray();
  // Only the number of bolts is recorded, not their positions.
  j.Int("Bolts", static_cast<long long>(hero->Bolts.size()));
  j.Location("BodySprite", hero->BodySprite);
  j.Location("WeaponSprite", hero->WeaponSprite);
  j.EndObject();
}

// Kind, place and hit points: what every walking enemy and the boss show.
void EnemyBasics(Json& j, const TGroundEnemy& e) {
  j.Int("kind", e.KindNumber());
  j.Int("X", e.X);
  j.Int("Y", e.Y);
  j.Int("HitPoints", e.HitPoints);
}

void DumpLists(Json& j) {
  j.BeginArray("groundEnemies");
  for (const auto& e : Game->GroundEnemies) {
    j.BeginObject();
    EnemyBasics(j, *e);
    j.Bool("Dead", e->Dead);
    j.Bool("FacingRight", e->FacingRight);
    j.Bool("Walking", e->Walking);
    j.EndObject();
  }
  j.EndArray();
  j.BeginArray("airEnemies");
  for (const auto& e : Game->AirEnemies) {
    j.BeginObject();
    j.Int("kind", e->KindNumber());
    j.Int("X", e->X);
    j.Int("Y", e->Y);
    j.Int("HitPoints", e->HitPoints);
    j.Bool("Dead", e->Dead);
    j.Bool("FacingRight", e->FacingRight);
    j.BeginArray("missiles");
    for (const auto& m : e->Missiles) {
      j.BeginObject();
      j.Int("X", m->X);
      j.Int("Y", m->Y);
      j.Bool("Spent", m->Spent);
      j.EndObject();
    }
    j.EndArray();
    j.EndObject();
  }
  j.EndArray();
  j.BeginArray("bonuses");
  for (const auto& b : Game->Bonuses) {
    j.BeginObject();
    j.Int("kind", b->Kind());
    j.Int("X", b->X);
    j.Int("Y", b->Y);
    j.Bool("Taken", b->Taken);
    j.EndObject();
  }
  j.EndArray();
  j.BeginArray("obstacles");
  // The obstacles array is filled from FirstPlaneThings.
  for (const auto& o : Game->FirstPlaneThings) {
    j.BeginObject();
    j.Int("kind", o->KindNumber());
    j.Int("X", o->X);
    j.Int("Y", o->Y);
    j.EndObject();
  }
  j.EndArray();
  // As with the hero, an absent boss still yields a boss key holding null.
  if (Game->Boss) {
    const TGroundEnemy& b = *Game->Boss;
    j.BeginObject("boss");
    EnemyBasics(j, b);
    j.Bool("Awake", b.Awake);
    j.Bool("Dead", b.Dead);
    j.EndObject();
  } else {
    j.Null("boss");
  }
}

void DumpEffects(Json& j) {
  j.BeginObject("effects");
  j.Bool("TimeSlowActive", Game->TimeSlowActive);
  j.Bool("StunActive", Game->StunActive);
  j.Bool("QuakeActive", Game->QuakeActive);
  j.Bool("LightningActive", Game->LightningActive);
  // Froze and RollingStone report only their X position, or null when absent.
  if (Game->Froze) {
    j.BeginObject("Froze");
    j.Int("X", Game->Froze->X);
    j.EndObject();
  } else {
    j.Null("Froze");
  }
  if (Game->RollingStone) {
    j.BeginObject("RollingStone");
    j.Int("X", Game->RollingStone->X);
    j.EndObject();
  } else {
    j.Null("RollingStone");
  }
  j.EndObject();
}

// The exit screen once quitting was confirmed: its countdown and buttons.
void DumpExitScreen(Json& j) {
  if (!ExitScreen) {
    j.Null("exitScreen");
    return;
  }
  const TShareScreen& screen = *ExitScreen;
  j.BeginObject("exitScreen");
  j.Bool("Enabled", screen.Enabled);
  j.Float("Countdown", static_cast<double>(screen.Countdown));
  // The countdown plus one, truncated: a Countdown of 2.4 shows 3, and any value at or below zero
  // shows 0.
  j.Int("shownNumber", screen.Countdown > 0 ? static_cast<long long>(screen.Countdown + 1) : 0);
  j.Int("NumberSize", screen.NumberSize);
  j.BeginArray("buttons");
  for (const TButton& b : screen.Buttons) {
    j.BeginObject();
    j.String("Name", b.Name);
    j.Bool("Hover", b.Hover);
    j.Bool("Active", b.Active);
    j.EndObject();
  }
  j.EndArray();
  j.EndObject();
}

}  // namespace

std::string StateDumpJson(long frame) {
  Json j;
  j.BeginObject();
  j.Int("frame", frame);
  j.Int("GameState", GameState);
  j.Int("MenuMusic", MenuMusic);
  DumpSettings(j);
  j.Int("level", Game->Level);
  j.Int("score", Game->Score);
  DumpHero(j);
  DumpLists(j);
  DumpEffects(j);
  DumpExitScreen(j);
  j.BeginArray("groundSprites");
  // Each ground sprite becomes a keyless Location object in the array.
  for (iHandle s : Game->FirstPlaneSprites) {
    j.Location(nullptr, s);
  }
  j.EndArray();
  j.BeginArray("prints");
  for (const PrintInfo& p : EngineFramePrints()) {
    // Skipped entirely, so overlay prints never appear in the prints array.
    if (p.overlay) continue;  // a picture-only aid, not the game's own text
    j.BeginObject();
    j.String("text", Cp866ToUtf8(p.text));
    j.Float("x", p.location.x);
    j.Float("y", p.location.y);
    j.EndObject();
  }
  j.EndArray();
  j.EndObject();
  // The trailing newline ends the file with a line break.
  return j.str() + "\n";
}

bool WriteStateDump(const std::string& path, long frame) {
  // Binary mode keeps the newlines unchanged, and trunc replaces any earlier dump at the same
  // path.
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  out << StateDumpJson(frame);
  // The stream's state after the write. A file that failed to open also yields false, because
  // writing to it sets the fail bit.
  return static_cast<bool>(out);
}
