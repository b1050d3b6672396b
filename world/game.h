// The level: three parallax planes, lava pits, grass and scenery, the hero, the
// lists of enemies, obstacles and bonuses, the HUD sprites, level and score, and
// the clocks of the timed effects.
//
// Coordinates: every game object keeps integer pixels along the level, x from 0
// to L = 1600 * FirstPlaneCount, y up with the ground near -245. A thing at pixel
// (x, y) is drawn at world ((x - CameraX()) / 25, y / 25).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"

class THero;
class TGroundEnemy;
class TAirEnemy;
class TBonus;
class TFirstPlaneThing;
class TFroze;
class TRollingStone;

struct SceneryItem {
  iHandle Sprite = 0;
  std::uint8_t Kind = 0;  // 1 big tree, 2 small tree, 3 bush, 4 house, 5 far big tree
};

// The colour the far planes take on a level: each of nine levels has a sky
// of its own (night, storm, dawn...), repeating from the tenth.
struct SkyTint {
  float r = 1, g = 1, b = 1;
};
SkyTint SkyTintOfLevel(std::int32_t level);

class TGame {
 public:
  TGame();
  ~TGame();

  bool Ready = false;
  std::vector<iHandle> FirstPlaneTex, SecondPlaneTex, ThirdPlaneTex, GrassTex;
  std::vector<iHandle> FirstPlaneSprites;   // ground strip, one per segment
  std::vector<iHandle> LavaSprites;         // one lava pit per segment
  std::vector<iHandle> SecondPlaneSprites;  // middle plane
  std::vector<iHandle> ThirdPlaneSprites;   // far plane
  std::vector<iHandle> GrassSprites;
  std::vector<SceneryItem> Scenery;
  std::uint8_t FirstPlaneCount = 5;
  std::uint8_t SecondPlaneCount = 4;
  std::uint8_t ThirdPlaneCount = 3;
  std::uint8_t GrassCount = 0;
  std::unique_ptr<THero> Hero;
  iHandle InterfaceSprite = 0;
  iHandle BarSprite = 0;
  std::int32_t Level = 0;
  std::int32_t Score = 0;
  std::vector<std::unique_ptr<TFirstPlaneThing>> FirstPlaneThings;
  // While the ground enemies move, the first-plane things ordered by their
  // left edge: each enemy's probe then looks only at the things near it, not
  // at every thing of the level. The list must not change while indexed.
  void IndexFirstPlaneThings();
  void DropFirstPlaneIndex() { ThingsIndexed = false; }
  // True when `test` holds for a first-plane thing whose x range meets
  // [left, right] (inclusive); with no index every thing is tried.
  template <class Test>
  bool AnyFirstPlaneThingMeeting(std::int32_t left, std::int32_t right, Test test) const {
    if (!ThingsIndexed) {
      for (const auto& thing : FirstPlaneThings)
        if (thing && test(*thing)) return true;
      return false;
    }
    auto it = std::lower_bound(ThingsByLeft.begin(), ThingsByLeft.end(), left - WidestThing,
                               [](const ThingSpan& span, std::int32_t x) { return span.left < x; });
    for (; it != ThingsByLeft.end() && it->left <= right; ++it)
      if (it->right >= left && test(*it->thing)) return true;
    return false;
  }
  std::vector<std::unique_ptr<TGroundEnemy>> GroundEnemies;
  std::vector<std::unique_ptr<TAirEnemy>> AirEnemies;
  std::unique_ptr<TGroundEnemy> Boss;
  struct ThingSpan {
    std::int32_t left, right;
    const TFirstPlaneThing* thing;
  };
  std::vector<ThingSpan> ThingsByLeft;
  std::int32_t WidestThing = 0;
  bool ThingsIndexed = false;
  std::vector<std::unique_ptr<TBonus>> Bonuses;
  iHandle FrostParticles = 0;
  iHandle FrostEmitter = 0;
  iVector3 FrostEmitterLocation;
  std::unique_ptr<TFroze> Froze;
  iHandle StoneTextures[4]{};  // index 1..3
  iHandle StoneSprite = 0;
  std::unique_ptr<TRollingStone> RollingStone;
  GameTime TimeSlowStart = 0;
  bool TimeSlowActive = false;
  GameTime StunStart = 0;
  bool StunActive = false;
  GameTime QuakeStart = 0;
  bool QuakeActive = false;
  GameTime LightningStart = 0;
  bool LightningActive = false;

  // L, the level length in pixels.
  std::int32_t LevelLength() const { return 1600 * FirstPlaneCount; }
  // The pixel x at the screen centre.
  std::int32_t CameraX() const;
  // The camera rule for a hero at heroX, with or without the arena's view.
  std::int32_t CameraXFor(std::int32_t heroX, bool arena) const;
  // World x at which a thing at level pixel x is drawn now.
  float ScreenX(std::int32_t x) const { return static_cast<float>(x - CameraX()) / 25.0f; }

  // World model, planes and scenery.
  void BuildLevel();
  void BuildGrass();
  void SpawnScenery();
  void ScrollWorld(bool heroMovedLeft, int pixels);
  // Moves the scene opposite to a camera move of cameraDelta pixels, each
  // plane at its own speed.
  void FollowCamera(std::int32_t cameraDelta);
  // The boss arena's fixed view begins: the scene and the hero's sprites
  // follow the camera's jump to L - 900.
  void EnterArena();
  // Moves the scene's planes by world units: the ground strip with everything on
  // it, the middle plane with the back-row scenery, and the far plane.
  void MoveScene(float ground, float middle, float far);
  void ShowGameSprites();
  // Gives the far and middle planes the colour of the level's sky.
  void TintSky();
  void HideGameSprites();

  // Spawning and the level cycle.
  void StartLevel();
  void SpawnObstacles();
  void SpawnEnemies();
  void SpawnBonuses();
  void UpdateWorld();
  // The hero is alive and the level is being played: only then does the
  // level's end or the boss's death finish the level.
  bool HeroInPlay() const;
  void EndLevel();
  void ClearLevel();
  void ResetGame();

  // Heads-up display.
  void UpdateLifeBar(std::int32_t life, std::int32_t lifeCap);
  void DrawHudLine();
  void DrawLevelBanner();
  void DrawPauseText();

  // Effects.
  void RunEffectClocks();
};

extern TGame* Game;

// Effects' shared objects, made by BuildLevel.
extern iHandle Light1Sprite;
extern iHandle Light2Sprite;
extern bool ShakeUp;
// How far the quake has moved the ground from its rest now (0 or +-0.4; the
// middle plane, the scenery and the obstacles move half as far).
extern float ShakeShift;
