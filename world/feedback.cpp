#include "world/feedback.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/cp866.h"
#include "core/globals.h"
#include "core/texts.h"
#include "data/preferences.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "world/game.h"

namespace {

constexpr GameTime kFlash = 0.12L;       // a hit's flash
constexpr GameTime kNotice = 2.5L;       // a gain's name on the screen
constexpr GameTime kFloat = 1.2L;        // a bonus's effect rising over the hero
constexpr float kFloatRise = 1.6f;       // world units risen over that time
constexpr int kMostNotices = 3;

struct Notice {
  std::string text;
  GameTime since = 0;
};

struct Floating {
  std::string text;
  iVector2 from;
  GameTime since = 0;
};

// What the last watched frame held.
struct Seen {
  bool valid = false;
  std::int32_t life = 0;
  std::int32_t score = 0;
  bool stun = false;
  bool weaponReached[8]{};
  std::int32_t spellCount[5]{};
  // Each monster's hit points, in the order of the level's list (the boss last).
  std::vector<std::pair<const TGroundEnemy*, std::int32_t>> hitPoints;

  // Empty again, keeping the list's room: a frame allocates nothing for it.
  void Reset() {
    auto room = std::move(hitPoints);
    *this = Seen{};
    room.clear();
    hitPoints = std::move(room);
  }
};

struct Aids {
  Seen seen;   // valid only when a level was showing or starting
  Seen spare;  // the frame before's, its room reused for the next
  std::map<iHandle, GameTime> flashes;  // body sprite -> flash start
  std::vector<iHandle> tinted;          // sprites now drawn in the flash's colour
  std::vector<Notice> notices;
  std::vector<Floating> floats;
  std::uint8_t seenState = 0;  // GameState of the watched frame
};

Aids& State() {
  static Aids aids;
  return aids;
}

bool LevelShowing() {
  return GameState == gsPlaying || GameState == gsPaused || GameState == gsLeaveGameConfirm;
}

template <std::size_t N>
std::string Text(const Cp866Text<N>& russian) {
  return Tr(russian);
}

void Watch(Seen& now) {
  const THero& hero = *Game->Hero;
  now.life = hero.Life;
  now.score = Game->Score;
  now.stun = Game->StunActive;
  std::copy(std::begin(hero.WeaponReached), std::end(hero.WeaponReached), now.weaponReached);
  for (const SpellStock& s : hero.Spells) {
    if (s.Kind < 5) now.spellCount[s.Kind] += s.Count;
  }
  for (const auto& enemy : Game->GroundEnemies) now.hitPoints.emplace_back(enemy.get(), enemy->HitPoints);
  if (Game->Boss) now.hitPoints.emplace_back(Game->Boss.get(), Game->Boss->HitPoints);
}

// sameEnemies: the monsters are those of the frame before (not a level that
// has just been built, whose new monsters may sit where the old ones lay).
void Compare(const Seen& before, const Seen& now, GameTime t, bool sameEnemies) {
  Aids& a = State();
  const THero& hero = *Game->Hero;
  if (now.life < before.life) a.flashes[hero.BodySprite] = t;
  // Both lists follow the level's order: each search starts where the last
  // one ended, so a frame costs one pass however many monsters there are.
  const auto& seen = before.hitPoints;
  std::size_t next = 0;
  auto struck = [&](const TGroundEnemy* enemy) {
    for (std::size_t k = 0; k < seen.size(); ++k) {
      const std::size_t at = (next + k) % seen.size();
      if (seen[at].first != enemy) continue;
      next = at + 1;
      if (enemy->HitPoints < seen[at].second) a.flashes[enemy->BodySprite] = t;
      return;
    }
  };
  if (sameEnemies) {
    for (const auto& enemy : Game->GroundEnemies) struck(enemy.get());
    if (Game->Boss) struck(Game->Boss.get());
  }

  for (int kind = 2; kind <= 7; ++kind) {
    if (now.weaponReached[kind] && !before.weaponReached[kind]) a.notices.push_back({WeaponNotice(kind), t});
  }
  for (int kind = 0; kind < 5; ++kind) {
    if (now.spellCount[kind] > before.spellCount[kind]) a.notices.push_back({SpellNotice(kind), t});
  }
  if (a.notices.size() > kMostNotices) a.notices.erase(a.notices.begin(), a.notices.end() - kMostNotices);

  const iVector2 body = iSpriteLocation(hero.BodySprite);
  const iVector2 above{body.x, body.y + 2.2f};
  if (now.score < before.score) a.floats.push_back({"-" + std::to_string(before.score - now.score), above, t});
  if (now.stun && !before.stun) {
    static constexpr auto kDazed = cp866("ОГЛУШЕНИЕ");
    a.floats.push_back({Text(kDazed), {above.x, above.y + 0.8f}, t});
  }
}

void Untint() {
  Aids& a = State();
  for (iHandle sprite : a.tinted) iSpriteColorSet(sprite, 1, 1, 1, 1);
  a.tinted.clear();
}

// A sprite gone with its monster is simply no longer drawn: the engine never
// gives its handle to another sprite.
void Tint(GameTime t) {
  Aids& a = State();
  Untint();
  for (auto it = a.flashes.begin(); it != a.flashes.end();) {
    if (t - it->second > kFlash) {
      it = a.flashes.erase(it);
      continue;
    }
    iSpriteColorSet(it->first, 1, 0.3f, 0.25f, 1);
    a.tinted.push_back(it->first);
    ++it;
  }
}

// A notice's text centred on `at`, over its shadow one pixel down and right.
void Shadowed(const std::string& text, iVector2 at, iVector3 colour, float alpha) {
  constexpr iVector2 kSize{0.45f, 0.45f};
  constexpr float kPixel = 0.06f;
  iPrintColorSet(0.05f, 0.03f, 0.08f, alpha * 0.8f);
  iPrintOverlay(text.c_str(), {at.x + kPixel, at.y - kPixel}, kSize, 0.1f, MainFont, true);
  iPrintColorSet(colour.x, colour.y, colour.z, alpha);
  iPrintOverlay(text.c_str(), at, kSize, 0.1f, MainFont, true);
}

void Print(GameTime t) {
  Aids& a = State();
  std::erase_if(a.notices, [&](const Notice& n) { return t - n.since > kNotice; });
  std::erase_if(a.floats, [&](const Floating& f) { return t - f.since > kFloat; });
  // Below the moon, over the dark sky, each with a dark shadow so it reads
  // over any plane.
  float y = 5.0f;
  for (const Notice& n : a.notices) {
    const float fade = std::clamp(static_cast<float>((kNotice - (t - n.since)) / 0.5L), 0.0f, 1.0f);
    Shadowed(n.text, {0, y}, {1, 0.82f, 0.35f}, fade);
    y -= 1.2f;
  }
  for (const Floating& f : a.floats) {
    const float k = static_cast<float>((t - f.since) / kFloat);
    Shadowed(f.text, {f.from.x, f.from.y + kFloatRise * k}, {1, 0.3f, 0.25f}, std::clamp(1.5f - 1.5f * k, 0.0f, 1.0f));
  }
  iPrintColorSet(1, 1, 1, 1);
}

// The count of the selected spell, small and low beside its letter in the
// panel's spell box, in the notices' gold so it never reads as part of it.
void SpellCount() {
  const THero& hero = *Game->Hero;
  if (hero.SelectedSpell == -1) return;
  const SpellStock* spell = hero.Selected();
  if (!spell) return;
  const std::string count = std::to_string(spell->Count);
  iPrintColorSet(1, 0.82f, 0.35f, 1);
  iPrintOverlay(count.c_str(), {15.5f, 10.75f}, {0.3f, 0.3f}, 0.03f, MainFont, false);
  iPrintColorSet(1, 1, 1, 1);
}

}  // namespace

std::string WeaponNotice(int weaponKind) {
  static constexpr auto kNew = cp866("НОВОЕ ОРУЖИЕ: ");
  static constexpr auto kClub = cp866("ДУБИНА");
  static constexpr auto kSword = cp866("МЕЧ");
  static constexpr auto kAxe = cp866("ТОПОР");
  static constexpr auto kHammer = cp866("МОЛОТ");
  static constexpr auto kMace = cp866("БУЛАВА");
  static constexpr auto kGreatAxe = cp866("СЕКИРА");
  static constexpr auto kCrossbow = cp866("АРБАЛЕТ");
  std::string name;
  switch (weaponKind) {
    case 1: name = Text(kClub); break;
    case 2: name = Text(kSword); break;
    case 3: name = Text(kAxe); break;
    case 4: name = Text(kHammer); break;
    case 5: name = Text(kMace); break;
    case 6: name = Text(kGreatAxe); break;
    case 7: name = Text(kCrossbow); break;
    default: return {};
  }
  return Text(kNew) + name;
}

std::string SpellNotice(int spellKind) {
  static constexpr auto kNew = cp866("НОВОЕ ЗАКЛИНАНИЕ: ");
  static constexpr auto kQuake = cp866("ЗЕМЛЕТРЯСЕНИЕ");
  static constexpr auto kLightning = cp866("МОЛНИЯ");
  static constexpr auto kAllStop = cp866("ВСЕОБЩАЯ ОСТАНОВКА");
  static constexpr auto kFrost = cp866("ЛЕДЯНОЕ ОБЛАКО");
  static constexpr auto kStone = cp866("КАТЯЩИЙСЯ КАМЕНЬ");
  std::string name;
  switch (spellKind) {
    case QuakeSpell: name = Text(kQuake); break;
    case LightningSpell: name = Text(kLightning); break;
    case AllStopSpell: name = Text(kAllStop); break;
    case FrostSpell: name = Text(kFrost); break;
    case StoneSpell: name = Text(kStone); break;
    default: return {};
  }
  return Text(kNew) + name;
}

void FeedbackReset() { State() = Aids{}; }

void FeedbackFrame() {
  Aids& a = State();
  if (Preferences.feedback == 0 || !Game || !Game->Hero || !Game->Ready) {
    Untint();
    a = Aids{};
    return;
  }
  const GameTime t = iSystemTimer();
  Seen now = std::move(a.spare);
  now.Reset();
  Watch(now);
  // Only play running on from the frame before is compared; a restored game,
  // a new one or the menus are only taken in.
  if (GameState == gsPlaying && a.seen.valid) Compare(a.seen, now, t, a.seenState != gsLevelStart);
  now.valid = LevelShowing() || GameState == gsLevelStart;
  a.spare = std::move(a.seen);
  a.seen = std::move(now);
  a.seenState = GameState;
  if (!LevelShowing()) {
    Untint();
    a.flashes.clear();
    a.notices.clear();
    a.floats.clear();
    return;
  }
  Tint(t);
  Print(t);
  SpellCount();
}
