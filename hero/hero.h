// The player's character: movement and animation, weapons and the crossbow,
// life and death, and the spell stock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "core/globals.h"

// The crossbow bolt.
class TArbaletMissile {
 public:
  iHandle Sprite = 0;
  iHandle LeftTexture = 0, RightTexture = 0;
  std::int32_t X = 0, Y = 0;
  GameTime Angle = 0;  // radians
  bool Done = false;
  bool GoingRight = false;
  std::int32_t StartX = 0, StartY = 0;

  void Setup();
  void Fly();
  TRect Rect() const { return {X - 8, Y - 8, X + 8, Y + 8}; }
};

struct SpellStock {
  std::uint8_t Kind = 0;  // 0 quake, 1 lightning, 2 all-stop, 3 frost, 4 stone
  std::int32_t Count = 0;
};

enum : std::uint8_t { QuakeSpell = 0, LightningSpell = 1, AllStopSpell = 2, FrostSpell = 3, StoneSpell = 4 };

class THero {
 public:
  THero();
  ~THero();

  iHandle BodySprite = 0;
  iHandle BodyRight[15]{};  // 1..14
  iHandle BodyLeft[15]{};
  iHandle WeaponRight[6]{};  // 1..5
  iHandle WeaponLeft[6]{};
  iHandle WeaponSprite = 0;
  std::uint8_t WeaponKind = 0;  // 1..7
  GameTime LastSwingTime = 0;
  bool Attacking = false;
  std::uint8_t WeaponFrame = 1;
  std::int32_t X = 0, Y = 0;
  std::int32_t Reserved = 0;
  std::int32_t Life = 0, LifeCap = 0;
  bool WeaponReached[8]{};  // 1..7
  bool Walking = false;
  std::uint8_t BodyFrame = 1;
  bool FacingRight = true;
  GameTime LastStepTime = 0;
  GameTime StepInterval = 0.05L;
  bool TakingOff = false;
  bool Rising = false;
  bool JumpRight = false;
  bool JumpDrift = false;
  std::int32_t JumpTick = 0;
  GameTime LastAirTime = 0;
  bool Falling = false;
  std::vector<std::unique_ptr<TArbaletMissile>> Bolts;
  std::int32_t LoadedBolt = -1;
  GameTime AimAngle = 0;  // radians
  std::vector<SpellStock> Spells;
  std::int32_t SelectedSpell = -1;
  bool JustTurned = false;
  bool ArenaMode = false;
  iHandle MetalSound = 0, WoodSound = 0;

  TRect Rect() const { return {X - 12, Y - 25, X + 12, Y + 25}; }

  // Movement and animation.
  void Setup();
  void ResetForLevel();
  void Update();
  void Walk(bool toLeft);
  void AirSteer(bool toRight);
  void StartJump();
  void StopWalking();

  // Weapons.
  void EquipWeapon(int kind);
  void PlaceWeapon();
  void Attack();
  void Shoot();
  void Strike();

  // Damage, life and death.
  void Hurt(std::int32_t amount);

  // Spells.
  void GrantRandomSpell();
  void SelectSpell(bool forward);
  void CastSpell();
  void CastQuake();
  void CastLightning();
  void CastAllStop();
  void CastFrost();
  void CastStone();

  // Helpers shared with the world.
  // Loads every weapon picture into the cache (the level build does it once).
  void PreloadWeaponPictures();
  // A picture by game file name, loaded once per hero and kept.
  iHandle Picture(const std::string& file);
  // Hides the weapon and every bolt, loaded or in flight (the death and the
  // record entry take them off the screen with the body).
  void HideWeaponSprites();
  // Moves the hero's sprites (body, weapon, loaded bolt) by world units.
  void MoveSprites(float dx, float dy);
  // The bolt lying on the crossbow, or nullptr when there is none.
  TArbaletMissile* LoadedBoltPtr() const;
  // The selected spell entry, or nullptr when none is selected.
  const SpellStock* Selected() const;

  std::map<std::string, iHandle> PictureCache;

 private:
  iHandle BodyPicture(int frame, bool right) const;
  iHandle WeaponPicture(int frame, bool right) const;
  void ChangeSide(bool toRight, int bodyFrame);
  void WalkStep();
  void CrouchStep();
  void AscentTick();
  void FallTick();
  void AirDrift();
  void SupportTest();
  void SwingStep();
  void BoltsUpkeep();
  void ChooseWeaponByLife();
  bool BlockedAhead(bool right) const;
  void DropLoadedBolt();
  void UseCharge();
};

// Written by Walk each time it runs; read by the dispatcher's walk stop.
extern GameTime WalkPressTime;
extern bool WalkPressed;

// The life cap's next step along 150, 225, 425, 525, 650, 800, 950 (any other
// cap, 950 included, stays).
std::int32_t NextLifeCap(std::int32_t cap);
