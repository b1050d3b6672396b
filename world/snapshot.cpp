/*
 * Saves the level being played to a set of player files and brings it back. There is one file per
 * kind of record: hero, game, obstacles, the three planes, walkers and scenery. CaptureSnapshot
 * gathers the state of Game into a LevelSnapshot, and SaveSnapshot encodes each list with its
 * codec and writes the files in turn. LoadSnapshot reads and checks every file through
 * ReadSnapshot before ApplySnapshot touches Game, so a missing or damaged file leaves the running
 * level as it was. A quake's shake is taken out at capture, so a save made mid-quake restores the
 * scene at rest.
 */
#include "world/snapshot.h"

#include <iostream>

#include "core/globals.h"
#include "engine/host.h"
#include "data/bytes.h"
#include "data/game_file.h"
#include "enemies/ground_enemy.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "pickups/obstacle.h"
#include "world/game.h"

// --- Codecs ------------------------------------------------------------------------

std::array<std::uint8_t, kHeroRecordSize> EncodeHero(const HeroRecord& r) {
  // The array starts zeroed, so unused bytes are written as 0. Layout: x, y, reserved and life at
  // 0, 4, 8 and 12, seven weapon flags at 16..22, weapon kind at 24, then five 8-byte spell slots
  // from 28, each with a kind byte and a count four bytes later. Slot 4, for example, has its kind
  // at 60 and its count at 64.
  std::array<std::uint8_t, kHeroRecordSize> b{};
  PutInt32(&b[0], r.x);
  PutInt32(&b[4], r.y);
  PutInt32(&b[8], r.reserved);
  PutInt32(&b[12], r.life);
  // Record flag i is the hero's WeaponReached[i + 1]; CaptureSnapshot and ApplyHero make the same
  // shift.
  for (std::size_t i = 0; i < 7; ++i) b[16 + i] = r.weaponReached[i];
  PutInt32(&b[24], r.weaponKind);
  for (std::size_t i = 0; i < 5; ++i) {
    b[28 + 8 * i] = r.spells[i].kind;
    PutInt32(&b[32 + 8 * i], r.spells[i].count);
  }
  return b;
}

HeroRecord DecodeHero(const std::uint8_t* b) {
  HeroRecord r;
  r.x = GetInt32(&b[0]);
  r.y = GetInt32(&b[4]);
  r.reserved = GetInt32(&b[8]);
  r.life = GetInt32(&b[12]);
  for (std::size_t i = 0; i < 7; ++i) r.weaponReached[i] = b[16 + i];
  // Only the low byte names the weapon.
  r.weaponKind = b[24];
  for (std::size_t i = 0; i < 5; ++i) {
    r.spells[i].kind = b[28 + 8 * i];
    r.spells[i].count = GetInt32(&b[32 + 8 * i]);
  }
  return r;
}

std::array<std::uint8_t, kGameRecordSize> EncodeGame(const GameRecord& r) {
  std::array<std::uint8_t, kGameRecordSize> b{};
  PutInt32(&b[0], r.level);
  PutInt32(&b[4], r.score);
  PutInt32(&b[8], r.newRecordPlace);
  // The name is cut to 10 bytes. Its length goes in byte 12 and its characters from byte 13, and
  // the zeroed bytes after a shorter name are left as they are.
  const std::size_t n = r.entryName.size() > 10 ? 10 : r.entryName.size();
  b[12] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) b[13 + i] = static_cast<std::uint8_t>(r.entryName[i]);
  return b;
}

GameRecord DecodeGame(const std::uint8_t* b) {
  GameRecord r;
  r.level = GetInt32(&b[0]);
  r.score = GetInt32(&b[4]);
  r.newRecordPlace = GetInt32(&b[8]);
  // A damaged length byte is clamped to 10, so the read never goes past the name's ten bytes.
  const std::size_t n = b[12] > 10 ? 10 : b[12];
  r.entryName.assign(reinterpret_cast<const char*>(&b[13]), n);
  return r;
}

std::array<std::uint8_t, kObstacleRecordSize> EncodeObstacle(const ObstacleRecord& r) {
  std::array<std::uint8_t, kObstacleRecordSize> b{};
  // Kind at byte 0, bytes 1..3 zero, the level pixels at 4 and 8, and the sprite's world location
  // as floats at 12 and 16.
  b[0] = r.kind;
  PutInt32(&b[4], r.x);
  PutInt32(&b[8], r.y);
  PutFloat(&b[12], r.at.x);
  PutFloat(&b[16], r.at.y);
  return b;
}

ObstacleRecord DecodeObstacle(const std::uint8_t* b) {
  return {b[0], GetInt32(&b[4]), GetInt32(&b[8]), {GetFloat(&b[12]), GetFloat(&b[16])}};
}

std::array<std::uint8_t, kPlaneRecordSize> EncodePlane(const PlaneRecord& r) {
  std::array<std::uint8_t, kPlaneRecordSize> b{};
  PutFloat(&b[0], r.at.x);
  PutFloat(&b[4], r.at.y);
  return b;
}

PlaneRecord DecodePlane(const std::uint8_t* b) { return {{GetFloat(&b[0]), GetFloat(&b[4])}}; }

std::array<std::uint8_t, kWalkerRecordSize> EncodeWalker(const WalkerRecord& r) {
  std::array<std::uint8_t, kWalkerRecordSize> b{};
  // Laid out as an obstacle record, with the hit points put in at byte 12, which moves the
  // location to 16 and 20.
  b[0] = r.kind;
  PutInt32(&b[4], r.x);
  PutInt32(&b[8], r.y);
  PutInt32(&b[12], r.hitPoints);
  PutFloat(&b[16], r.at.x);
  PutFloat(&b[20], r.at.y);
  return b;
}

WalkerRecord DecodeWalker(const std::uint8_t* b) {
  return {b[0], GetInt32(&b[4]), GetInt32(&b[8]), GetInt32(&b[12]), {GetFloat(&b[16]), GetFloat(&b[20])}};
}

std::array<std::uint8_t, kSceneryRecordSize> EncodeScenery(const SceneryRecord& r) {
  std::array<std::uint8_t, kSceneryRecordSize> b{};
  // The location comes first here and the kind byte follows at 8.
  PutFloat(&b[0], r.at.x);
  PutFloat(&b[4], r.at.y);
  b[8] = r.kind;
  return b;
}

SceneryRecord DecodeScenery(const std::uint8_t* b) { return {{GetFloat(&b[0]), GetFloat(&b[4])}, b[8]}; }

// --- Files ---------------------------------------------------------------------------

namespace {

// A file is its records back to back with nothing between them, so an empty list is written as a
// file of zero bytes.
template <typename Record, typename Encode>
bool WriteRecords(const char* file, const std::vector<Record>& records, Encode encode, std::string& error) {
  std::vector<std::uint8_t> bytes;
  for (const Record& r : records) {
    const auto one = encode(r);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return WritePlayerFile(file, bytes, error);
}

// Reads every record of a file; at least `minimum` of them must be there.
template <typename Record, typename Decode>
bool ReadRecords(const char* file, std::size_t size, std::size_t minimum, Decode decode, std::vector<Record>& out,
                 std::string& reason) {
  std::vector<std::uint8_t> bytes;
  const PlayerFileRead read = ReadPlayerFile(file, bytes);
  const std::string path = PlayerFilePath(file);
  if (read == PlayerFileRead::Missing) {
    reason = path + " is missing";
    return false;
  }
  if (read == PlayerFileRead::Failed) {
    reason = path + " cannot be read";
    return false;
  }
  // The checks run in order: missing, unreadable, not a whole number of records, too few records.
  // For example, a 50-byte file of 20-byte records is refused at the third check.
  if (bytes.size() % size != 0) {
    reason = path + " holds " + std::to_string(bytes.size()) + " bytes, not a whole number of " +
             std::to_string(size) + "-byte records";
    return false;
  }
  if (bytes.size() / size < minimum) {
    reason = path + " is truncated (" + std::to_string(bytes.size() / size) + " records of " +
             std::to_string(minimum) + ")";
    return false;
  }
  // The output is cleared only once every check has passed, so a refused file leaves `out`
  // unchanged.
  out.clear();
  for (std::size_t at = 0; at < bytes.size(); at += size) out.push_back(decode(&bytes[at]));
  return true;
}

// A quake shakes the scene up and down from frame to frame; the snapshot keeps
// it at rest, where the quake's end puts it (the ground at -12, the middle
// plane at -9.5, each obstacle at its own height), or for the scenery, which
// the quake's end leaves where it is, half the ground's shake back.
bool Shaken() { return Game->QuakeActive; }

// During a quake each sprite keeps its x but is written at the plane's rest height.
std::vector<PlaneRecord> PlaneRecords(const std::vector<iHandle>& sprites, float restY) {
  std::vector<PlaneRecord> records;
  for (iHandle sprite : sprites) {
    iVector2 at = iSpriteLocation(sprite);
    if (Shaken()) at.y = restY;
    records.push_back({at});
  }
  return records;
}

// Used for the far plane, which is written where it stands, with no rest height.
std::vector<PlaneRecord> PlaneRecords(const std::vector<iHandle>& sprites) {
  std::vector<PlaneRecord> records;
  for (iHandle sprite : sprites) records.push_back({iSpriteLocation(sprite)});
  return records;
}

iVector2 AtRest(iVector2 at, float restY) {
  if (Shaken()) at.y = restY;
  return at;
}

// The spells in the five slots, rotated so the selected one is written last:
// the reader selects the last slot it restores, and the order round the list
// (what the spell keys step through) stays the same.
std::array<SpellSlot, 5> SpellSlots(const THero& hero) {
  // Slots beyond the hero's spells stay zero. For spells A, B, C, D with B selected (index 1), the
  // loop writes C, D, A, B. A selection of -1 or one out of range counts as the last spell, which
  // leaves the order unchanged.
  std::array<SpellSlot, 5> slots{};
  const std::size_t n = hero.Spells.size() > 5 ? 5 : hero.Spells.size();
  if (n == 0) return slots;
  const std::size_t selected =
      hero.SelectedSpell >= 0 && static_cast<std::size_t>(hero.SelectedSpell) < n ? hero.SelectedSpell : n - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const SpellStock& spell = hero.Spells[(selected + 1 + i) % n];
    slots[i] = {spell.Kind, spell.Count};
  }
  return slots;
}

struct SceneryLook {
  const char* picture;
  iVector2 scale;
};

// As the level's start makes each kind (front row 1..3, back row 4..5).
const SceneryLook* SceneryLookOf(std::uint8_t kind) {
  // Entry 0 only fills the slot so the kind can index the table directly. The pictures and scales
  // are the ones SpawnScenery gives each kind.
  static const SceneryLook kLooks[6] = {{nullptr, {0, 0}},
                                        {"data\\BigTree.png", {3, 8}},
                                        {"data\\SmallTree.png", {3, 6}},
                                        {"data\\Bush.png", {4, 3}},
                                        {"data\\house.png", {1, 1}},
                                        {"data\\BigTree.png", {1.5f, 4}}};
  return kind >= 1 && kind <= 5 ? &kLooks[kind] : nullptr;
}

// The hero's body x under the camera rule, for a hero at level pixel x. On a
// boss level a hero inside the arena is seen by the arena's camera.
float HeroWorldX(std::int32_t x, std::int32_t length, bool arena) {
  // Mirrors CameraXFor. With L = 8000, a hero in the arena at 7500 sits at (7500 - 7100) / 25 =
  // 16, and a hero at 200 sits at (200 - 400) / 25 = -8. A hero at 7800 sits at 200 / 25 = 8.
  // Between the limits the camera follows the hero, who stays at 0.
  if (arena) return static_cast<float>(x - (length - 900)) / 25.0f;
  if (x < 400) return static_cast<float>(x) / 25.0f - 16.0f;
  if (x > length - 400) return static_cast<float>(x - (length - 400)) / 25.0f;
  return 0.0f;
}

void ApplyHero(THero& hero, const HeroRecord& r) {
  hero.X = r.x;
  hero.Y = r.y;
  hero.Reserved = r.reserved;
  hero.Life = r.life;
  for (std::size_t i = 0; i < 7; ++i) hero.WeaponReached[i + 1] = r.weaponReached[i] != 0;
  // The life cap is not saved: it is the step the life has reached.
  hero.LifeCap = 150;
  // The cap climbs one NextLifeCap step at a time while the life has reached it. The loop ends
  // once the life is below the cap or NextLifeCap returns the cap it was given.
  for (std::int32_t next = NextLifeCap(hero.LifeCap); hero.Life >= hero.LifeCap && next != hero.LifeCap;
       next = NextLifeCap(hero.LifeCap)) {
    hero.LifeCap = next;
  }
  hero.Spells.clear();
  hero.SelectedSpell = -1;
  // Slots are restored in file order and each one kept becomes the selected spell, so the last
  // valid slot ends up selected. That matches the rotation SpellSlots applies on saving. Slots
  // with a negative count or an unknown kind are skipped.
  for (const SpellSlot& slot : r.spells) {
    if (slot.count < 0 || slot.kind > StoneSpell) continue;
    hero.Spells.push_back({slot.kind, slot.count});
    hero.SelectedSpell = static_cast<std::int32_t>(hero.Spells.size()) - 1;
  }
  const std::int32_t length = Game->LevelLength();
  // Arena mode holds only on levels divisible by 3, the ones RemakeBoss gives a boss, and only
  // within 900 pixels of the level's end. This uses Game->Level, which ApplySnapshot has already
  // set.
  hero.ArenaMode = Game->Level % 3 == 0 && hero.X >= length - 900;
  iSpriteLocationSet(hero.BodySprite, {HeroWorldX(hero.X, length, hero.ArenaMode), static_cast<float>(hero.Y) / 25.0f});
  const int kind = r.weaponKind;
  // A weapon kind outside 1..7 leaves the hero's current weapon in place.
  if (kind >= 1 && kind <= 7) {
    hero.WeaponKind = static_cast<std::uint8_t>(kind);
    hero.EquipWeapon(kind);
    hero.PlaceWeapon();
  }
  // Life and cap have both changed, so the bar is redrawn from them.
  Game->UpdateLifeBar(hero.Life, hero.LifeCap);
}

void ApplyObstacles(const std::vector<ObstacleRecord>& records) {
  // The old obstacles' sprites, flames included, are destroyed before their entries are dropped
  // from the list.
  for (auto& thing : Game->FirstPlaneThings) {
    iSpriteDestroy(thing->Sprite);
    if (auto* fire = AsFire(thing.get())) iSpriteDestroy(fire->FlameSprite);
  }
  Game->FirstPlaneThings.clear();
  for (const ObstacleRecord& r : records) {
    if (r.kind < 1 || r.kind > 4) continue;  // an unknown kind leaves no slot behind
    Game->FirstPlaneThings.emplace_back(NewObstacle(r.kind));
    TFirstPlaneThing& thing = *Game->FirstPlaneThings.back();
    // Setup makes the sprite and its picture; the saved pixels and location then replace the
    // position Setup gave.
    thing.Setup();
    thing.X = r.x;
    thing.Y = r.y;
    iSpriteLocationSet(thing.Sprite, r.at);
    // The flames stand on the logs as the fire's set-up puts them.
    if (auto* fire = AsFire(&thing)) iSpriteLocationSet(fire->FlameSprite, {r.at.x - 0.1f, r.at.y + 1.0f});
  }
}

void ApplyPlanes(const LevelSnapshot& s) {
  // ReadSnapshot demands at least one record per plane sprite, so each index here is in range, and
  // any extra records are ignored. The +22 and +0.2 are the offsets between a pit (64i + 38,
  // -11.8) and its ground segment (64i + 16, -12) in BuildLevel.
  for (std::size_t i = 0; i < Game->FirstPlaneSprites.size(); ++i) {
    const iVector2 at = s.ground[i].at;
    iSpriteLocationSet(Game->FirstPlaneSprites[i], at);
    // The pit keeps the height the level build gives it above the ground strip.
    if (i < Game->LavaSprites.size()) iSpriteLocationSet(Game->LavaSprites[i], {at.x + 22, at.y + 0.2f});
  }
  for (std::size_t i = 0; i < Game->SecondPlaneSprites.size(); ++i)
    iSpriteLocationSet(Game->SecondPlaneSprites[i], s.middle[i].at);
  for (std::size_t i = 0; i < Game->ThirdPlaneSprites.size(); ++i)
    iSpriteLocationSet(Game->ThirdPlaneSprites[i], s.far[i].at);
}

void ApplyWalkers(const std::vector<WalkerRecord>& records) {
  for (auto& enemy : Game->GroundEnemies) {
    iSpriteDestroy(enemy->BodySprite);
    iSpriteDestroy(enemy->WeaponSprite);
  }
  Game->GroundEnemies.clear();
  for (const WalkerRecord& r : records) {
    if (r.kind < 1 || r.kind > 4) continue;  // the big kinds are never in the list
    Game->GroundEnemies.emplace_back(NewGroundEnemy(r.kind));
    TGroundEnemy& enemy = *Game->GroundEnemies.back();
    // Setup comes first, then the saved state. PlaceWeapon runs after the body has moved so the
    // weapon is placed against the body's restored location.
    enemy.Setup();
    enemy.X = r.x;
    enemy.Y = r.y;
    enemy.HitPoints = r.hitPoints;
    iSpriteLocationSet(enemy.BodySprite, r.at);
    enemy.PlaceWeapon();
  }
}

void ApplyScenery(const std::vector<SceneryRecord>& records) {
  // Each scenery item gets a new sprite whose picture and scale come from its kind, and records of
  // an unknown kind are dropped.
  for (auto& item : Game->Scenery) iSpriteDestroy(item.Sprite);
  Game->Scenery.clear();
  for (const SceneryRecord& r : records) {
    const SceneryLook* look = SceneryLookOf(r.kind);
    if (!look) continue;
    SceneryItem item;
    item.Sprite = iSpriteCreate(kSpriteMesh, Camera);
    iSpriteTextureSet(item.Sprite, iTextureCreate(look->picture));
    iSpriteScaleSet(item.Sprite, look->scale);
    iSpritePrioritySet(item.Sprite, 2);
    iSpriteLocationSet(item.Sprite, r.at);
    item.Kind = r.kind;
    Game->Scenery.push_back(item);
  }
}

// On a boss level the boss comes back as the level's start makes it, so the
// level can still end.
void RemakeBoss() {
  // Any boss from the running level is removed first, so a level without a boss is left with none.
  if (Game->Boss) {
    iSpriteDestroy(Game->Boss->BodySprite);
    iSpriteDestroy(Game->Boss->WeaponSprite);
    Game->Boss.reset();
  }
  if (Game->Level % 3 != 0) return;
  // The boss kind is picked at random between 5 and 6, so a restored boss need not be the one that
  // was saved.
  Game->Boss.reset(NewGroundEnemy(Random(2) == 0 ? 5 : 6));
  Game->Boss->Setup();
  Game->Boss->PlaceOnScreen();
}

}  // namespace

LevelSnapshot CaptureSnapshot() {
  LevelSnapshot s;
  // Requires a hero; SaveSnapshot checks for one before calling.
  const THero& hero = *Game->Hero;
  s.hero.x = hero.X;
  s.hero.y = hero.Y;
  s.hero.reserved = hero.Reserved;
  s.hero.life = hero.Life;
  for (std::size_t i = 0; i < 7; ++i) s.hero.weaponReached[i] = hero.WeaponReached[i + 1] ? 1 : 0;
  s.hero.weaponKind = hero.WeaponKind;
  s.hero.spells = SpellSlots(hero);

  s.game.level = Game->Level;
  s.game.score = Game->Score;
  s.game.newRecordPlace = NewRecordPlace;
  // Cut to 10 characters, the same limit EncodeGame applies.
  s.game.entryName = RecordEntry ? RecordEntry->EntryName.substr(0, 10) : std::string();

  for (const auto& thing : Game->FirstPlaneThings)
    s.obstacles.push_back({thing->KindNumber(), thing->X, thing->Y,
                           AtRest(iSpriteLocation(thing->Sprite), static_cast<float>(thing->Y) / 25.0f)});
  s.ground = PlaneRecords(Game->FirstPlaneSprites, -12);
  s.middle = PlaneRecords(Game->SecondPlaneSprites, -9.5f);
  s.far = PlaneRecords(Game->ThirdPlaneSprites);
  for (const auto& enemy : Game->GroundEnemies) {
    if (enemy->Dead) continue;  // paid for already; the next world update removes it
    s.walkers.push_back({enemy->KindNumber(), enemy->X, enemy->Y, enemy->HitPoints, iSpriteLocation(enemy->BodySprite)});
  }
  for (const SceneryItem& item : Game->Scenery) {
    const iVector2 at = iSpriteLocation(item.Sprite);
    // Scenery moves half as far as the ground. A tree resting at -6 is drawn at -5.8 while
    // ShakeShift is 0.4, and is saved as -5.8 - 0.2 = -6.
    s.scenery.push_back({AtRest(at, at.y - ShakeShift / 2), item.Kind});
  }
  return s;
}

bool SaveSnapshot(std::string& error) {
  if (!Game->Hero) {
    error = "no level to save";
    return false;
  }
  const LevelSnapshot s = CaptureSnapshot();
  // A file that fails ends the save: the set is of no use without it.
  return WriteRecords(kHeroFile, std::vector<HeroRecord>{s.hero}, EncodeHero, error) &&
         WriteRecords(kGameFile, std::vector<GameRecord>{s.game}, EncodeGame, error) &&
         WriteRecords(kObstaclesFile, s.obstacles, EncodeObstacle, error) &&
         WriteRecords(kGroundPlaneFile, s.ground, EncodePlane, error) &&
         WriteRecords(kMiddlePlaneFile, s.middle, EncodePlane, error) &&
         WriteRecords(kFarPlaneFile, s.far, EncodePlane, error) &&
         WriteRecords(kWalkersFile, s.walkers, EncodeWalker, error) &&
         WriteRecords(kSceneryFile, s.scenery, EncodeScenery, error);
}

bool SaveSnapshot() {
  std::string error;
  if (SaveSnapshot(error)) return true;
  // Without a caller to receive the error, it is written to standard error.
  std::cerr << "grimvale: the level is not saved: " << error << "\n";
  return false;
}

bool ReadSnapshot(LevelSnapshot& s, std::string& reason) {
  std::vector<HeroRecord> heroes;
  std::vector<GameRecord> games;
  // The hero and game files need one record each, and only the first is used. Obstacles, walkers
  // and scenery may be empty, and each plane needs one record per sprite.
  if (!ReadRecords(kHeroFile, kHeroRecordSize, 1, DecodeHero, heroes, reason)) return false;
  if (!ReadRecords(kGameFile, kGameRecordSize, 1, DecodeGame, games, reason)) return false;
  if (!ReadRecords(kObstaclesFile, kObstacleRecordSize, 0, DecodeObstacle, s.obstacles, reason)) return false;
  if (!ReadRecords(kGroundPlaneFile, kPlaneRecordSize, Game->FirstPlaneSprites.size(), DecodePlane, s.ground, reason))
    return false;
  if (!ReadRecords(kMiddlePlaneFile, kPlaneRecordSize, Game->SecondPlaneSprites.size(), DecodePlane, s.middle,
                   reason))
    return false;
  if (!ReadRecords(kFarPlaneFile, kPlaneRecordSize, Game->ThirdPlaneSprites.size(), DecodePlane, s.far, reason))
    return false;
  if (!ReadRecords(kWalkersFile, kWalkerRecordSize, 0, DecodeWalker, s.walkers, reason)) return false;
  if (!ReadRecords(kSceneryFile, kSceneryRecordSize, 0, DecodeScenery, s.scenery, reason)) return false;
  s.hero = heroes.front();
  s.game = games.front();
  // A negative level is refused, while level 0 is accepted.
  if (s.game.level < 0) {
    reason = PlayerFilePath(kGameFile) + " names level " + std::to_string(s.game.level);
    return false;
  }
  return true;
}

void ApplySnapshot(const LevelSnapshot& s) {
  // The level first: the hero's camera rule asks whether this is a boss level.
  Game->Level = s.game.level;
  Game->Score = s.game.score;
  NewRecordPlace = s.game.newRecordPlace;
  // The record entry's name is restored only if a record entry exists.
  if (RecordEntry) RecordEntry->EntryName = s.game.entryName;
  ApplyHero(*Game->Hero, s.hero);
  ApplyObstacles(s.obstacles);
  ApplyPlanes(s);
  ApplyWalkers(s.walkers);
  ApplyScenery(s.scenery);
  RemakeBoss();
}

bool LoadSnapshot() {
  LevelSnapshot s;
  std::string reason;
  // ApplyHero needs the hero. When there is none, `reason` stays empty and the message says "no
  // level".
  if (!Game->Hero || !ReadSnapshot(s, reason)) {
    std::cerr << "grimvale: the saved level cannot be restored (" << (reason.empty() ? "no level" : reason)
              << "); back to the main menu\n";
    return false;
  }
  ApplySnapshot(s);
  return true;
}
