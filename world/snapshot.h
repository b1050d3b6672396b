// The level snapshot: eight files of fixed-size records that carry a level in
// play across a relaunch. Little-endian, no header, no count; padding bytes are
// written as zero and never read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

inline constexpr const char* kHeroFile = "data\\hero.dat";
inline constexpr const char* kGameFile = "data\\game.dat";
inline constexpr const char* kObstaclesFile = "data\\FPT.dat";
inline constexpr const char* kGroundPlaneFile = "data\\fs.dat";
inline constexpr const char* kMiddlePlaneFile = "data\\ss.dat";
inline constexpr const char* kFarPlaneFile = "data\\ts.dat";
inline constexpr const char* kWalkersFile = "data\\ge.dat";
inline constexpr const char* kSceneryFile = "data\\horz.dat";

inline constexpr std::size_t kHeroRecordSize = 68;
inline constexpr std::size_t kGameRecordSize = 24;
inline constexpr std::size_t kObstacleRecordSize = 20;
inline constexpr std::size_t kPlaneRecordSize = 8;
inline constexpr std::size_t kWalkerRecordSize = 24;
inline constexpr std::size_t kSceneryRecordSize = 12;

struct SpellSlot {
  std::uint8_t kind = 0;
  std::int32_t count = -1;  // negative: the slot is empty
};

struct HeroRecord {
  std::int32_t x = 0, y = 0, reserved = 0, life = 0;
  std::array<std::uint8_t, 7> weaponReached{};  // weapons 1..7
  std::int32_t weaponKind = 0;
  std::array<SpellSlot, 5> spells{};
};

struct GameRecord {
  std::int32_t level = 0, score = 0, newRecordPlace = 0;
  std::string entryName;  // at most 10 characters
};

struct ObstacleRecord {
  std::uint8_t kind = 0;  // 1 stub, 2 small stone, 3 big stone, 4 fire
  std::int32_t x = 0, y = 0;
  iVector2 at;  // the sprite's location (for a fire, the logs)
};

struct PlaneRecord {
  iVector2 at;
};

struct WalkerRecord {
  std::uint8_t kind = 0;  // 1 goblin, 2 weak ork, 3 ork, 4 strong ork
  std::int32_t x = 0, y = 0, hitPoints = 0;
  iVector2 at;  // the body sprite's location
};

struct SceneryRecord {
  iVector2 at;
  std::uint8_t kind = 0;  // 1..5
};

// One codec per record: the exact bytes, and back.
std::array<std::uint8_t, kHeroRecordSize> EncodeHero(const HeroRecord& r);
HeroRecord DecodeHero(const std::uint8_t* bytes);
std::array<std::uint8_t, kGameRecordSize> EncodeGame(const GameRecord& r);
GameRecord DecodeGame(const std::uint8_t* bytes);
std::array<std::uint8_t, kObstacleRecordSize> EncodeObstacle(const ObstacleRecord& r);
ObstacleRecord DecodeObstacle(const std::uint8_t* bytes);
std::array<std::uint8_t, kPlaneRecordSize> EncodePlane(const PlaneRecord& r);
PlaneRecord DecodePlane(const std::uint8_t* bytes);
std::array<std::uint8_t, kWalkerRecordSize> EncodeWalker(const WalkerRecord& r);
WalkerRecord DecodeWalker(const std::uint8_t* bytes);
std::array<std::uint8_t, kSceneryRecordSize> EncodeScenery(const SceneryRecord& r);
SceneryRecord DecodeScenery(const std::uint8_t* bytes);

// The whole level as the eight files hold it.
struct LevelSnapshot {
  HeroRecord hero;
  GameRecord game;
  std::vector<ObstacleRecord> obstacles;
  std::vector<PlaneRecord> ground, middle, far;
  std::vector<WalkerRecord> walkers;
  std::vector<SceneryRecord> scenery;
};

// The running level (Game, its hero and the record entry's pending name).
LevelSnapshot CaptureSnapshot();
// Writes the eight files, each whole or not at all, and stops at the first
// that fails: false, with one line on stderr, or quietly with error set.
bool SaveSnapshot();
bool SaveSnapshot(std::string& error);

// Reads and checks the eight files without touching the level. On a missing,
// unreadable or damaged file returns false with a one-line reason.
bool ReadSnapshot(LevelSnapshot& snapshot, std::string& reason);
// Puts a read snapshot onto the freshly built level. On a boss level the boss
// is made again as the level's start makes it.
void ApplySnapshot(const LevelSnapshot& snapshot);
// Reads, then applies. A faulty snapshot is one line on stderr and false, and
// the level is left as it was.
bool LoadSnapshot();
