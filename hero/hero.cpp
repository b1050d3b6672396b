// The hero: movement and animation, weapons and the crossbow, damage and death,
// and the spell stock.
#include "hero/hero.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "engine/host.h"
#include "core/program.h"
#include "data/settings.h"
#include "enemies/air_enemy.h"
#include "enemies/ground_enemy.h"
#include "pickups/bonus.h"
#include "pickups/obstacle.h"
#include "world/effects.h"
#include "world/game.h"

// Set to the timer on each Walk call, together with WalkPressed; both live at file scope rather
// than in the hero.
GameTime WalkPressTime = 0;
bool WalkPressed = false;

namespace {

// Codes passed to iKeyDown in Update, which ends a walk once neither key is held.
constexpr int kKeyRight = 205;
constexpr int kKeyLeft = 203;
// The hero's X counts pixels and sprite positions are X / 25, so one 8-pixel step is 8 / 25 =
// 0.32.
constexpr float kWalkMove = 0.32f;  // 8 pixels in world units
// Update runs AscentTick or FallTick only once iSystemTimer has advanced more than this since
// LastAirTime.
constexpr GameTime kAirTickInterval = 0.02L;

// One row per weapon kind, read by EquipWeapon, PlaceWeapon, Strike and PreloadWeaponPictures.
struct WeaponTraits {
  const char* leftPictures;   // printf pattern, frames 1..5 (the crossbow: one file)
  const char* rightPictures;
  float equipOffset;          // toward the facing side, when the weapon is taken up
  float scale;
  float placeDx, placeDy;     // from the body, dx toward the facing side
  std::int32_t damage;
};

// Index 1..7 by weapon kind.
constexpr WeaponTraits kWeapons[8] = {
    {nullptr, nullptr, 0, 1, 0, 0, 0},
    {"data\\hcl%d.png", "data\\hcr%d.png", 0.4f, 1.3f, 0.4f, 0.2f, 10},
    {"data\\hswl%d.png", "data\\hswr%d.png", 0.0f, 1.3f, 0.0f, 0.2f, 15},
    {"data\\haxl%d.png", "data\\haxr%d.png", 0.0f, 1.8f, -0.2f, 0.2f, 20},
    {"data\\hhaml%d.png", "data\\hhamr%d.png", 0.4f, 1.8f, -0.15f, 0.25f, 25},
    {"data\\hbl%d.png", "data\\hbr%d.png", 0.4f, 1.8f, 0.0f, 0.3f, 30},
    {"data\\hlaxl%d.png", "data\\hlaxr%d.png", 0.4f, 1.8f, 0.0f, 0.2f, 35},
    {"data\\harbl.png", "data\\harbr.png", 0.0f, 1.8f, -0.1f, 0.21f, 0},
};

// Indexed by spell kind 0..4; GrantRandomSpell adds this many charges per grant, so kind 1 gives 4
// and the rest give 1 or 2.
constexpr std::int32_t kSpellCharges[5] = {1, 4, 2, 1, 1};

// Moves a sprite relative to where it already is; dx and dy are in sprite units, not pixels.
void ShiftSprite(iHandle sprite, float dx, float dy) {
  iVector2 at = iSpriteLocation(sprite);
  at.x += dx;
  at.y += dy;
  iSpriteLocationSet(sprite, at);
}

// Fire in the first plane is skipped, so it neither holds the hero up in SupportTest nor blocks
// him in BlockedAhead.
bool ObstacleOverlaps(const TRect& probe) {
  for (auto& thing : Game->FirstPlaneThings) {
    if (thing->IsFire()) continue;
    if (RectsOverlap(probe, thing->Rect())) return true;
  }
  return false;
}

// Strictly under 600 pixels horizontally: a hero at 1000 reaches an enemy at 1599 but not one at
// 1600.
bool InRange(const TGroundEnemy& enemy, std::int32_t heroX) { return std::abs(heroX - enemy.X) < 600; }


}  // namespace

// Each cap on the ladder 150, 225, 425, 525, 650, 800 is a low bound of a band in
// ChooseWeaponByLife. 950 and any value off the ladder come back unchanged, so 150 gives 225 but
// 200 gives 200.
std::int32_t NextLifeCap(std::int32_t cap) {
  switch (cap) {
    case 150: return 225;
    case 225: return 425;
    case 425: return 525;
    case 525: return 650;
    case 650: return 800;
    case 800: return 950;
    default: return cap;
  }
}

THero::THero() = default;
THero::~THero() = default;

// --- Pictures and small helpers ----------------------------------------------------

iHandle THero::Picture(const std::string& file) {
  // Each file name is created at most once per hero. Bolts depend on this to share their two
  // textures.
  auto found = PictureCache.find(file);
  if (found != PictureCache.end()) return found->second;
  const iHandle texture = iTextureCreate(file.c_str());
  PictureCache.emplace(file, texture);
  return texture;
}

// Only kinds 2..6 are loaded ahead. Kind 1 is loaded when Setup equips it, and the crossbow's
// single picture is loaded when it is taken up.
void THero::PreloadWeaponPictures() {
  for (int kind = 2; kind <= 6; ++kind) {
    for (int frame = 1; frame <= 5; ++frame) {
      Picture(NumberedName(kWeapons[kind].leftPictures, frame));
      Picture(NumberedName(kWeapons[kind].rightPictures, frame));
    }
  }
}

// Frames run 1..14 and index 0 is never filled. Anything out of range gives 0, which some callers
// test for before swapping.
iHandle THero::BodyPicture(int frame, bool right) const {
  if (frame < 1 || frame > 14) return 0;
  return right ? BodyRight[frame] : BodyLeft[frame];
}

// Frames run 1..5; for the crossbow, EquipWeapon fills only frame 1.
iHandle THero::WeaponPicture(int frame, bool right) const {
  if (frame < 1 || frame > 5) return 0;
  return right ? WeaponRight[frame] : WeaponLeft[frame];
}

// LoadedBolt is -1 when the crossbow holds no bolt. The range test also covers an index left stale
// by an erase.
TArbaletMissile* THero::LoadedBoltPtr() const {
  if (LoadedBolt < 0 || LoadedBolt >= static_cast<std::int32_t>(Bolts.size())) return nullptr;
  return Bolts[LoadedBolt].get();
}

// SelectedSpell is -1 when nothing is chosen, including when Spells is empty.
const SpellStock* THero::Selected() const {
  if (SelectedSpell < 0 || SelectedSpell >= static_cast<std::int32_t>(Spells.size())) return nullptr;
  return &Spells[SelectedSpell];
}

// Called from Hurt once the hero's life runs out.
void THero::HideWeaponSprites() {
  iSpriteHide(WeaponSprite);
  // The bolt on the crossbow goes with the crossbow; bolts in flight stop with
  // the level and would hang in the air.
  for (auto& bolt : Bolts) iSpriteHide(bolt->Sprite);
}

// Moves the body, the weapon and the bolt resting on the crossbow together. Bolts in flight set
// their own place from X in Fly.
void THero::MoveSprites(float dx, float dy) {
  ShiftSprite(BodySprite, dx, dy);
  ShiftSprite(WeaponSprite, dx, dy);
  if (TArbaletMissile* bolt = LoadedBoltPtr()) ShiftSprite(bolt->Sprite, dx, dy);
}

// --- Creation and level start ----------------------------------------------------------

void THero::Setup() {
  // The 28 body textures are created directly, outside PictureCache.
  BodySprite = iSpriteCreate(kSpriteMesh, Camera);
  WeaponSprite = iSpriteCreate(kSpriteMesh, Camera);
  for (int i = 1; i <= 14; ++i) BodyLeft[i] = iTextureCreate(NumberedName("data\\hsl%d.png", i).c_str());
  for (int i = 1; i <= 14; ++i) BodyRight[i] = iTextureCreate(NumberedName("data\\hsr%d.png", i).c_str());
  iSpriteScaleSet(BodySprite, {1, 2});
  iSpriteTextureSwap(BodySprite, BodyRight[1]);

  Reserved = 0;
  // Life 100 falls in the 1..149 band, so the first frame's ChooseWeaponByLife keeps kind 1.
  Life = 100;
  LifeCap = 150;
  for (bool& reached : WeaponReached) reached = false;

  X = 400;
  Y = -245;
  // With X 400 and Y -245 this gives 400 / 25 - 16 = 0 and -245 / 25 = -9.8, the same place
  // ResetForLevel sets as literals. It must be set before EquipWeapon, which positions the weapon
  // from the body sprite.
  iSpriteLocationSet(BodySprite, {static_cast<float>(X) / 25.0f - 16.0f, static_cast<float>(Y) / 25.0f});

  Walking = false;
  // Paces the walk frames, the crouch before a jump and the weapon swing.
  StepInterval = 0.05L;
  FacingRight = true;
  BodyFrame = 1;
  TakingOff = false;
  Rising = false;
  JumpTick = 0;
  JumpDrift = false;
  JustTurned = false;
  SelectedSpell = -1;
  ArenaMode = false;

  // The weapon is placed relative to the body sprite, so this comes after the body is positioned.
  EquipWeapon(1);

  MetalSound = iSoundCreate("sound\\metal_wep.wav", 0);
  WoodSound = iSoundCreate("sound\\bita.wav", 0);
}

void THero::ResetForLevel() {
  // The body's picture comes off now and the standing one goes on below.
  if (const iHandle now = BodyPicture(BodyFrame, FacingRight)) iSpriteTextureSwap(BodySprite, now);
  Reserved = 0;
  // On levels 1, 4, 7 and so on, weapons already reached and spells are forgotten, so reaching a
  // weapon grants a spell again. Hurt(0) leaves Life as it is and plays no sound; it redraws the
  // life bar, or starts dying if Life is already at or below zero.
  if (Game->Level % 3 == 1) {
    Hurt(0);
    SelectedSpell = -1;
    for (bool& reached : WeaponReached) reached = false;
    Spells.clear();
  }
  X = 400;
  Y = -245;
  // Equals X / 25 - 16 and Y / 25 for the X and Y set just above.
  iSpriteLocationSet(BodySprite, {0.0f, -9.8f});
  Walking = false;
  StepInterval = 0.05L;
  FacingRight = true;
  BodyFrame = 1;
  TakingOff = false;
  Rising = false;
  JumpTick = 0;
  JumpDrift = false;
  iSpriteTextureSwap(BodySprite, BodyRight[1]);
  ArenaMode = false;
  EquipWeapon(1);
}

// --- The frame ---------------------------------------------------------------------------

void THero::Update() {
  // SupportTest runs before the air ticks so that FallTick acts on this frame's Falling. A crouch
  // advances only while not walking, and SwingStep paces itself.
  ChooseWeaponByLife();
  CollectBonuses();
  BoltsUpkeep();
  SupportTest();
  if (!iKeyDown(kKeyRight) && !iKeyDown(kKeyLeft) && Walking) {
    Walking = false;
    StopWalking();
  }
  if (Walking && iSystemTimer() - LastStepTime > StepInterval) WalkStep();
  if (TakingOff && !Walking && iSystemTimer() - LastStepTime > StepInterval) CrouchStep();
  if (Rising && iSystemTimer() - LastAirTime > kAirTickInterval) AscentTick();
  if (Falling && iSystemTimer() - LastAirTime > kAirTickInterval) FallTick();
  if (Attacking) SwingStep();
}

void THero::SupportTest() {
  // Falling is worked out again every frame and stays false while rising. The probe is 24 pixels
  // wide and 50 tall around the hero.
  Falling = false;
  if (!Rising) {
    const TRect probe{X - 12, Y - 30, X + 12, Y + 20};
    if (!ObstacleOverlaps(probe)) {
      // Above ground level with nothing under him, the hero falls. At ground level he falls only
      // over a pit: X 3000 gives 3000 % 1600 = 1400, which lies inside 1290..1414.
      if (Y > -245) {
        Falling = true;
      } else {
        const std::int32_t o = X % 1600;
        Falling = 1290 < o && o < 1414;  // over a lava pit
      }
    }
  }
  // Standing on support and not mid-jump ends any steering set by AirSteer.
  if (!Falling && !Rising && !TakingOff) JumpDrift = false;
}

// --- Walking and turning ------------------------------------------------------------------

void THero::ChangeSide(bool toRight, int bodyFrame) {
  // The old pictures come from FacingRight before it is changed at the end, so that order must
  // stay.
  ChangePicture(BodySprite, BodyPicture(BodyFrame, FacingRight), BodyPicture(bodyFrame, toRight));
  BodyFrame = static_cast<std::uint8_t>(bodyFrame);
  ChangePicture(WeaponSprite, WeaponPicture(WeaponFrame, FacingRight), WeaponPicture(WeaponFrame, toRight));
  if (WeaponKind == 7) {
    if (TArbaletMissile* bolt = LoadedBoltPtr()) {
      ChangePicture(bolt->Sprite, FacingRight ? bolt->RightTexture : bolt->LeftTexture,
                  toRight ? bolt->RightTexture : bolt->LeftTexture);
      iSpriteOrientationSet(bolt->Sprite, 0);
    }
    AimAngle = 0;
    iSpriteOrientationSet(WeaponSprite, 0);
  }
  FacingRight = toRight;
}

void THero::Walk(bool toLeft) {
  // Pressing toward the side behind the hero turns him. JustTurned makes the next WalkStep change
  // frames without moving, so a turn costs one step.
  if (toLeft == FacingRight) {
    ChangeSide(!toLeft, 1);
    PlaceWeapon();
    JustTurned = true;
  }
  Walking = true;
  WalkPressed = true;
  WalkPressTime = iSystemTimer();
}

void THero::AirSteer(bool toRight) {
  // ChangeSide keeps the current body frame here, so the airborne pose survives a turn.
  JumpRight = toRight;
  JumpDrift = true;
  if (FacingRight != toRight) ChangeSide(toRight, BodyFrame);
  FacingRight = toRight;
  PlaceWeapon();
}

void THero::StartJump() {
  // StopWalking clears Walking, which CrouchStep needs before Update will advance the crouch.
  StopWalking();
  TakingOff = true;
}

// Leaves the standing frame 1 on the body and silences the looping step sound.
void THero::StopWalking() {
  ChangePicture(BodySprite, BodyPicture(BodyFrame, FacingRight), BodyPicture(1, FacingRight));
  BodyFrame = 1;
  Walking = false;
  PlaceWeapon();
  if (iSoundPlaying(StepSound)) iSoundStop(StepSound, 0);
}

bool THero::BlockedAhead(bool right) const {
  // The probe reaches 20 pixels ahead and 4 behind, over a height of 50 pixels.
  const TRect probe = right ? TRect{X - 4, Y - 25, X + 20, Y + 25} : TRect{X - 20, Y - 25, X + 4, Y + 25};
  return ObstacleOverlaps(probe);
}

void THero::WalkStep() {
  LastStepTime = iSystemTimer();
  // The step sound loops (-1) until StopWalking, CrouchStep or Hurt stops it.
  if (!iSoundPlaying(StepSound) && Settings.sound != 0) iSoundPlayNow(StepSound, -1);

  // The weapon bobs with the stride; one cycle adds up to nothing.
  static constexpr float kBob[10] = {0, 0, 0.05f, 0.05f, -0.05f, -0.05f, 0.05f, 0.05f, -0.1f, 0};
  const int frame = BodyFrame;
  if (const iHandle now = BodyPicture(frame, FacingRight)) iSpriteTextureSwap(BodySprite, now);
  // Shifts are mirrored for a hero facing left.
  if (frame >= 2 && frame <= 8) ShiftSprite(WeaponSprite, FacingRight ? kBob[frame] : -kBob[frame], 0);
  // Frames past the cycle (never reached while walking) restart it as 9 does.
  BodyFrame = static_cast<std::uint8_t>(frame >= 9 ? 2 : frame + 1);
  iSpriteTextureSwap(BodySprite, BodyPicture(BodyFrame, FacingRight));

  // Outside the arena, the scene scrolls while X lies in [400, l - 400) and the hero sprite stays
  // put; near either end the sprite moves instead. In the arena the sprite alone moves inside [l -
  // 1304, l - 496): with l = 8000 that is 6696 up to 7504.
  if (!JustTurned && !BlockedAhead(FacingRight)) {
    const std::int32_t l = Game->LevelLength();
    if (FacingRight) {
      if (ArenaMode) {
        if (l - 1304 <= X && X < l - 496) {
          X += 8;
          MoveSprites(kWalkMove, 0);
        }
      } else {
        if (400 <= X && X < l - 400) {
          X += 8;
          Game->MoveScene(-kWalkMove, -0.1f, -0.05f);
        }
        if (-4 <= X && X < 400) {
          X += 8;
          MoveSprites(kWalkMove, 0);
        }
        if (l - 400 <= X && X < l) {
          X += 8;
          MoveSprites(kWalkMove, 0);
        }
      }
    } else {
      if (ArenaMode) {
        if (l - 1304 < X && X <= l - 496) {
          X -= 8;
          MoveSprites(-kWalkMove, 0);
        }
      } else {
        if (400 < X && X <= l - 400) {
          X -= 8;
          Game->MoveScene(kWalkMove, 0.1f, 0.05f);
        }
        if (0 < X && X <= 400) {
          X -= 8;
          MoveSprites(-kWalkMove, 0);
        }
        if (l - 400 < X && X <= l + 4) {
          X -= 8;
          MoveSprites(-kWalkMove, 0);
        }
      }
    }
  }
  // Only the one step right after a turn is skipped.
  if (JustTurned) JustTurned = false;
}

// --- The jump -------------------------------------------------------------------------------

void THero::CrouchStep() {
  // Frames 10 and 11 show for one StepInterval each. After 11 the body stands at frame 1 and the
  // ascent starts from tick 0. Any frame below 10 jumps straight to 10.
  if (iSoundPlaying(StepSound)) iSoundStop(StepSound, 0);
  LastStepTime = iSystemTimer();
  if (BodyFrame < 10) {
    ChangePicture(BodySprite, BodyPicture(BodyFrame, FacingRight), BodyPicture(10, FacingRight));
    BodyFrame = 10;
  } else if (BodyFrame == 10) {
    ChangePicture(BodySprite, BodyPicture(10, FacingRight), BodyPicture(11, FacingRight));
    BodyFrame = 11;
  } else if (BodyFrame == 11) {
    ChangePicture(BodySprite, BodyPicture(11, FacingRight), BodyPicture(1, FacingRight));
    BodyFrame = 1;
    TakingOff = false;
    Rising = true;
    JumpTick = 0;
  }
}

namespace {

// Pixels per air tick by the tick count: slow at the top of the jump.
std::int32_t AirStep(std::int32_t tick) {
  // Over ticks 0..13 an ascent climbs 8·7 + 2·6 + 2·5 + 4 + 2 = 84 pixels. A fall then goes
  // through the same steps in reverse, starting at tick 14 with 0, and below tick -10 it speeds up
  // to 10 pixels per tick.
  if (tick > 13) return 0;
  if (tick == 13) return 2;
  if (tick == 12) return 4;
  if (tick >= 10) return 5;
  if (tick >= 8) return 6;
  if (tick >= -10) return 7;
  return 10;
}

}  // namespace

void THero::AscentTick() {
  LastAirTime = iSystemTimer();
  // At tick 14 the jump turns into a fall without moving that tick.
  if (JumpTick > 13) {
    Rising = false;
    Falling = true;
    return;
  }
  // The ascent starts at tick 0, so the table's fast tail never applies here.
  const std::int32_t dy = JumpTick < -10 ? 7 : AirStep(JumpTick);
  Y += dy;
  JumpTick += 1;
  // 0.04 is 1 / 25, pixels to sprite units.
  MoveSprites(0, static_cast<float>(dy) * 0.04f);
  AirDrift();
}

void THero::FallTick() {
  LastAirTime = iSystemTimer();
  const std::int32_t dy = AirStep(JumpTick);
  Y -= dy;
  MoveSprites(0, -static_cast<float>(dy) * 0.04f);
  // JumpTick keeps falling past -10, so a long fall keeps going at 10 pixels per tick.
  JumpTick -= 1;
  // Ground level is -245, so this takes 500 on every tick spent more than 10 pixels below it.
  if (Y < -255) Hurt(500);  // the lava
  AirDrift();
}

void THero::AirDrift() {
  // Drift moves 8 pixels per air tick toward JumpRight and scrolls the world rather than the
  // hero's sprites. An obstacle ahead cancels just that tick.
  if (!JumpDrift) return;
  if (BlockedAhead(JumpRight)) return;
  const std::int32_t l = Game->LevelLength();
  if (JumpRight) {
    // Out of the arena the whole level length is allowed here, unlike walking's three separate
    // ranges.
    const bool may = ArenaMode ? (l - 1304 <= X && X < l - 496) : (0 <= X && X < l);
    if (may) {
      X += 8;
      Game->ScrollWorld(false, 8);
    }
  } else {
    const bool may = ArenaMode ? (l - 1304 < X && X <= l - 496) : (0 < X && X <= l);
    if (may) {
      X -= 8;
      Game->ScrollWorld(true, 8);
    }
  }
}

// --- Weapons ----------------------------------------------------------------------------------

void THero::ChooseWeaponByLife() {
  // Life picks the weapon: 430 lies in 425..524 and gives kind 4. Life at or below zero matches no
  // band and leaves the weapon as it is.
  struct Band {
    std::int32_t low, high;  // inclusive; high < 0 for no upper bound
    std::uint8_t kind;
  };
  static constexpr Band kBands[7] = {{1, 149, 1},   {150, 224, 2}, {225, 424, 3}, {425, 524, 4},
                                     {525, 649, 5}, {650, 799, 6}, {800, -1, 7}};
  for (const Band& band : kBands) {
    const bool inBand = Life >= band.low && (band.high < 0 || Life <= band.high);
    if (!inBand || WeaponKind == band.kind) continue;
    WeaponKind = band.kind;
    EquipWeapon(band.kind);
    PlaceWeapon();
    // The first time in a run of levels that the hero reaches each kind from 2 up, he gets one
    // random spell.
    if (band.kind >= 2 && !WeaponReached[band.kind]) {
      WeaponReached[band.kind] = true;
      GrantRandomSpell();
    }
  }
}

void THero::DropLoadedBolt() {
  // Destroys only the bolt resting on the crossbow; LoadedBolt ends at -1 even when there was
  // none.
  if (TArbaletMissile* bolt = LoadedBoltPtr()) {
    iSpriteHide(bolt->Sprite);
    iSpriteDestroy(bolt->Sprite);
    Bolts.erase(Bolts.begin() + LoadedBolt);
  }
  LoadedBolt = -1;
}

void THero::EquipWeapon(int kind) {
  // Kinds outside 1..7 change nothing.
  if (kind < 1 || kind > 7) return;
  const WeaponTraits& traits = kWeapons[kind];

  if (const iHandle now = WeaponPicture(WeaponFrame, FacingRight)) iSpriteTextureSwap(WeaponSprite, now);

  if (kind == 7) {
    WeaponLeft[1] = Picture(traits.leftPictures);
    WeaponRight[1] = Picture(traits.rightPictures);
  } else {
    for (int i = 1; i <= 5; ++i) WeaponLeft[i] = Picture(NumberedName(traits.leftPictures, i));
    for (int i = 1; i <= 5; ++i) WeaponRight[i] = Picture(NumberedName(traits.rightPictures, i));
  }

  iVector2 at = iSpriteLocation(BodySprite);
  // The weapon starts equipOffset to the facing side of the body. Only kinds 2, 3 and 7 are moved
  // at once by PlaceWeapon below.
  at.x += FacingRight ? traits.equipOffset : -traits.equipOffset;
  iSpriteLocationSet(WeaponSprite, at);
  iSpriteScaleSet(WeaponSprite, {traits.scale, traits.scale});

  iSpriteTextureSwap(WeaponSprite, WeaponPicture(1, FacingRight));
  WeaponFrame = 1;
  WeaponKind = static_cast<std::uint8_t>(kind);

  if (kind <= 6) {
    // Only the crossbow aims: a melee weapon is held level, whatever the
    // crossbow's last aim was.
    AimAngle = 0;
    iSpriteOrientationSet(WeaponSprite, 0);
  }

  // Taking up kind 6 destroys every bolt, those in flight too.
  if (kind == 6) {
    for (auto& bolt : Bolts) iSpriteDestroy(bolt->Sprite);
    Bolts.clear();
    LoadedBolt = -1;
  } else if (kind == 7) {
    // A bolt left on a crossbow that was put down never flies: only the new one
    // lies on the crossbow.
    DropLoadedBolt();
    Bolts.push_back(std::make_unique<TArbaletMissile>());
    Bolts.back()->Setup();
    LoadedBolt = static_cast<std::int32_t>(Bolts.size()) - 1;
  } else {
    // Putting the crossbow down takes its loaded bolt off the screen with it.
    DropLoadedBolt();
  }

  if (kind == 2 || kind == 3 || kind == 7) PlaceWeapon();
}

void THero::PlaceWeapon() {
  const iVector2 body = iSpriteLocation(BodySprite);
  // An unknown kind uses row 0, whose offsets are zero, so the weapon sits on the body.
  const WeaponTraits& traits = kWeapons[(WeaponKind >= 1 && WeaponKind <= 7) ? WeaponKind : 0];
  const iVector2 at{FacingRight ? body.x + traits.placeDx : body.x - traits.placeDx, body.y + traits.placeDy};
  if (WeaponKind == 7) {
    if (TArbaletMissile* bolt = LoadedBoltPtr()) {
      iSpriteLocationSet(bolt->Sprite, at);
      // AimAngle is in radians and the sprite takes degrees.
      iSpriteOrientationSet(bolt->Sprite, static_cast<float>(AimAngle * 180 / std::numbers::pi_v<long double>));
    }
  }
  iSpriteLocationSet(WeaponSprite, at);
}

void THero::Attack() {
  // Melee weapons start a swing for SwingStep; the crossbow shoots at once with no swing.
  if (WeaponKind >= 1 && WeaponKind <= 6) {
    Attacking = true;
  } else if (WeaponKind == 7) {
    Shoot();
  }
}

void THero::SwingStep() {
  // Frames go 1 to 5, one per StepInterval. The call that reaches 5 also returns to 1 and strikes,
  // so a blow lands on the fourth paced step.
  if (!(iSystemTimer() - LastSwingTime > StepInterval)) return;
  LastSwingTime = iSystemTimer();
  if (WeaponFrame < 5) {
    ChangePicture(WeaponSprite, WeaponPicture(WeaponFrame, FacingRight), WeaponPicture(WeaponFrame + 1, FacingRight));
    WeaponFrame += 1;
  }
  if (WeaponFrame == 5) {
    ChangePicture(WeaponSprite, WeaponPicture(5, FacingRight), WeaponPicture(1, FacingRight));
    WeaponFrame = 1;
    Strike();
    Attacking = false;
  }
}

void THero::Strike() {
  // The reach's heights come upper first, so only the enemy's own corners
  // falling inside the reach can count as a hit.
  const TRect reach = FacingRight ? TRect{X + 10, Y + 8, X + 40, Y - 12} : TRect{X - 40, Y + 8, X - 10, Y - 12};
  // Damage comes from the kind's row; the crossbow's damage is 0, and Strike is reached only from
  // melee swings.
  const std::int32_t damage = (WeaponKind >= 1 && WeaponKind <= 6) ? kWeapons[WeaponKind].damage : 0;
  bool hit = false;
  // Only the first ground enemy in reach is hit, and the boss is tested only when no ground enemy
  // was.
  for (auto& enemy : Game->GroundEnemies) {
    if (RectsOverlap(reach, enemy->Rect())) {
      if (damage > 0) enemy->TakeHit(damage);
      hit = true;
      break;
    }
  }
  // The sound plays on a miss too; kind 1 uses WoodSound.
  if (Settings.sound != 0) iSoundPlayNow(WeaponKind == 1 ? WoodSound : MetalSound, 0);
  if (!hit && Game->Boss && RectsOverlap(reach, Game->Boss->Rect())) {
    if (damage > 0) Game->Boss->TakeHit(damage);
  }
}

void THero::Shoot() {
  // The fired bolt takes the aim and a start point. A new bolt is then made and loaded, so the
  // fired one stops being LoadedBolt and BoltsUpkeep flies it from the next frame.
  if (TArbaletMissile* bolt = LoadedBoltPtr()) {
    bolt->GoingRight = FacingRight;
    bolt->Angle = AimAngle;
    bolt->X = FacingRight ? X - 6 : X + 6;
    bolt->Y = Y;
    bolt->StartX = bolt->X;
    bolt->StartY = bolt->Y;
  }
  Bolts.push_back(std::make_unique<TArbaletMissile>());
  Bolts.back()->Setup();
  LoadedBolt = static_cast<std::int32_t>(Bolts.size()) - 1;
  PlaceWeapon();
}

void THero::BoltsUpkeep() {
  for (std::size_t i = 0; i < Bolts.size(); ++i) {
    // The bolt resting on the crossbow never flies.
    if (static_cast<std::int32_t>(i) != LoadedBolt && !Bolts[i]->Done) Bolts[i]->Fly();
  }
  // A bolt that moves into a freed place is looked at in the next frame.
  for (std::size_t i = 0; i < Bolts.size(); ++i) {
    if (!Bolts[i]->Done) continue;
    iSpriteDestroy(Bolts[i]->Sprite);
    Bolts.erase(Bolts.begin() + static_cast<std::ptrdiff_t>(i));
    // Bolts after the erased one shift down one place, and LoadedBolt follows them.
    if (LoadedBolt > static_cast<std::int32_t>(i)) LoadedBolt -= 1;
  }
}

void TArbaletMissile::Setup() {
  // Relies on Game->Hero already existing and its PictureCache.
  THero& hero = *Game->Hero;
  Sprite = iSpriteCreate(kSpriteMesh, Camera);
  // Every bolt shows the same two pictures: load them once for the hero.
  LeftTexture = hero.Picture("data\\harbml.png");
  RightTexture = hero.Picture("data\\harbmr.png");
  iSpriteTextureSwap(Sprite, hero.FacingRight ? RightTexture : LeftTexture);
  iSpriteLocationSet(Sprite, iSpriteLocation(hero.BodySprite));
  iSpriteScaleSet(Sprite, {1.8f, 1.8f});
  // The bolt starts 6 pixels behind the hero's X on his facing side, and that is also the start
  // Fly measures range from.
  X = hero.FacingRight ? hero.X - 6 : hero.X + 6;
  Y = hero.Y;
  StartX = X;
  StartY = Y;
  iSpriteShow(Sprite);
}

void TArbaletMissile::Fly() {
  // More than 600 pixels from the start ends the bolt before it moves again.
  if (std::abs(StartX - X) > 600) Done = true;
  if (Done) return;

  // Each tick covers about 8 pixels: angle 0 gives 8 across and 0 up, and pi/4 gives 5 and 5 after
  // truncation. The fabs keeps the horizontal move along GoingRight, while the vertical sign flips
  // for left-going bolts.
  const auto d = static_cast<std::int32_t>(std::trunc(std::fabs(std::cos(Angle) * 8)));
  X += GoingRight ? d : -d;
  const auto e = static_cast<std::int32_t>(std::trunc(std::sin(Angle) * 8));
  Y += GoingRight ? e : -e;
  iSpriteLocationSet(Sprite, {Game->ScreenX(X), static_cast<float>(Y) / 25.0f});

  const TRect me = Rect();
  // Ground enemies, then any first-plane thing (fire included), then air enemies, then the boss:
  // only the first hit counts.
  for (auto& enemy : Game->GroundEnemies) {
    if (enemy->Dead || !RectsOverlap(me, enemy->Rect())) continue;
    Done = true;
    enemy->TakeHit(40);
    break;
  }
  if (!Done) {
    for (auto& thing : Game->FirstPlaneThings) {
      if (RectsOverlap(me, thing->Rect())) {
        Done = true;
        break;
      }
    }
  }
  if (!Done) {
    for (auto& enemy : Game->AirEnemies) {
      if (enemy->Dead || !RectsOverlap(me, enemy->Rect())) continue;
      Done = true;
      enemy->TakeHit(40);
      break;
    }
  }
  if (!Done && Game->Boss && !Game->Boss->Dead && RectsOverlap(me, Game->Boss->Rect())) {
    Done = true;
    Game->Boss->TakeHit(40);
  }
  // Leaving the level by 20 pixels or going outside -260..320 in height also ends the bolt.
  if (X < -20 || X > Game->LevelLength() + 20 || Y < -260 || Y > 320) Done = true;
}

// --- Damage and death ---------------------------------------------------------------------------

void THero::Hurt(std::int32_t amount) {
  // UpdateLifeBar is called even for zero damage.
  Life -= amount;
  Game->UpdateLifeBar(Life, LifeCap);
  if (amount != 0 && Settings.sound != 0) iSoundPlayNow(HurtSound, 0);
  if (Life > 0) return;

  // At zero life or below, dying starts: frame 12, weapon and bolts hidden, air enemies and their
  // missiles hidden. Timer 6 is enabled only when Program exists.
  GameState = gsHeroDying;
  if (Program) Program->SetTimerEnabled(6, true);
  iSpriteShow(GameOverSprite);
  ChangePicture(BodySprite, BodyPicture(BodyFrame, FacingRight), BodyPicture(12, FacingRight));
  BodyFrame = 12;
  DeathStepTime = iSystemTimer();
  HideWeaponSprites();
  for (auto& enemy : Game->AirEnemies) {
    iSpriteHide(enemy->BodySprite);
    iSpriteHide(enemy->HeadSprite);
    for (auto& missile : enemy->Missiles) iSpriteHide(missile->Sprite);
  }
  if (iSoundPlaying(StepSound)) iSoundStop(StepSound, 0);
}

// --- Spells ----------------------------------------------------------------------------------------

void THero::GrantRandomSpell() {
  // A kind already held gains charges and the selection stays: holding kind 1 with 4 and drawing 1
  // again gives 8. A new kind is appended and selected.
  const auto kind = static_cast<std::uint8_t>(Random(5));
  for (SpellStock& entry : Spells) {
    if (entry.Kind == kind) {
      entry.Count += kSpellCharges[kind];
      return;
    }
  }
  Spells.push_back({kind, kSpellCharges[kind]});
  SelectedSpell = static_cast<std::int32_t>(Spells.size()) - 1;
}

// Wraps both ways; from -1, forward gives 0 and backward gives the last entry.
void THero::SelectSpell(bool forward) {
  const auto length = static_cast<std::int32_t>(Spells.size());
  if (length == 0) {
    SelectedSpell = -1;
  } else if (forward) {
    SelectedSpell = SelectedSpell < length - 1 ? SelectedSpell + 1 : 0;
  } else {
    SelectedSpell = SelectedSpell <= 0 ? length - 1 : SelectedSpell - 1;
  }
}

void THero::CastSpell() {
  // Each Cast method spends a charge of the selected entry through UseCharge.
  const SpellStock* spell = Selected();
  if (!spell) return;
  switch (spell->Kind) {
    case QuakeSpell: CastQuake(); break;
    case LightningSpell: CastLightning(); break;
    case AllStopSpell: CastAllStop(); break;
    case FrostSpell: CastFrost(); break;
    case StoneSpell: CastStone(); break;
    default: break;
  }
}

void THero::UseCharge() {
  // With [A with 1 charge, B with 2] and 0 selected, using A erases it and 0 then names B.
  if (!Selected()) return;
  SpellStock& entry = Spells[SelectedSpell];
  entry.Count -= 1;
  if (entry.Count > 0) return;
  Spells.erase(Spells.begin() + SelectedSpell);
  if (Spells.empty()) {
    SelectedSpell = -1;
  } else if (SelectedSpell >= static_cast<std::int32_t>(Spells.size())) {
    // The used-up entry was the last one: the entry after it, counting round
    // the list as A does, is the first.
    SelectedSpell = 0;
  }
  // Otherwise the number now names the entry that followed the used-up one.
}

void THero::CastQuake() {
  // 20 damage to every living ground enemy within 600 pixels, and to the boss; Game is told the
  // quake started so it can time it.
  for (auto& enemy : Game->GroundEnemies) {
    if (!enemy->Dead && InRange(*enemy, X)) enemy->TakeHit(20);
  }
  if (Game->Boss && !Game->Boss->Dead && InRange(*Game->Boss, X)) Game->Boss->TakeHit(20);
  Game->QuakeActive = true;
  Game->QuakeStart = iSystemTimer();
  UseCharge();
}

void THero::CastLightning() {
  int pictures = 0;
  auto strikeOver = [](const TGroundEnemy& enemy, iHandle light) {
    const iVector2 body = iSpriteLocation(enemy.BodySprite);
    iSpriteLocationSet(light, {Game->ScreenX(enemy.X), body.y + 10});
    iSpriteShow(light);
  };
  for (auto& enemy : Game->GroundEnemies) {
    if (enemy->Dead || !InRange(*enemy, X)) continue;
    enemy->TakeHit(20);
    // At most two light pictures are shown over enemies, though every enemy in range is hurt.
    if (pictures < 2) {
      strikeOver(*enemy, pictures == 0 ? Light1Sprite : Light2Sprite);
      pictures += 1;
    }
  }
  // The boss is lit but not hurt.
  if (Game->Boss && !Game->Boss->Dead && InRange(*Game->Boss, X)) {
    // With any picture already used, the boss takes Light2, which may move it away from the second
    // enemy.
    strikeOver(*Game->Boss, pictures > 0 ? Light2Sprite : Light1Sprite);
  }
  Game->LightningActive = true;
  Game->LightningStart = iSystemTimer();
  UseCharge();
  iSoundPlay(LightningSound, 0);
}

void THero::CastAllStop() {
  for (auto& enemy : Game->GroundEnemies) {
    // Only the Walking flag is cleared; nothing in this method restarts it.
    if (!enemy->Dead && InRange(*enemy, X)) enemy->Walking = false;
  }
  if (Game->Boss && !Game->Boss->Dead && InRange(*Game->Boss, X)) Game->Boss->Walking = false;
  UseCharge();
  iSoundPlay(AllStopSound, 0);
}

void THero::CastFrost() {
  // Any earlier frost object is replaced.
  Game->Froze = std::make_unique<TFroze>();
  Game->Froze->Launch();
  UseCharge();
  iSoundPlay(WindSound, 0);
}

void THero::CastStone() {
  // An existing stone's picture number 1..3 first chooses StoneSprite's texture from
  // StoneTextures, and then the stone is dropped for a new one.
  if (Game->RollingStone) {
    const std::int32_t picture = Game->RollingStone->Picture;
    if (picture >= 1 && picture <= 3) iSpriteTextureSwap(Game->StoneSprite, Game->StoneTextures[picture]);
    Game->RollingStone.reset();
  }
  Game->RollingStone = std::make_unique<TRollingStone>();
  Game->RollingStone->Launch();
  UseCharge();
}
