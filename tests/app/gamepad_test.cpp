// A gamepad plays like the keyboard and the mouse: the same play through pad
// events and through keys ends in the same game state.
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

#include "app/launch.h"
#include "engine/gamepad.h"
#include "tests/app/shell_fixture.h"

namespace apptest {
namespace {

class GamepadTest : public ShellTest {
 protected:
  // Pad buttons and axes left held would keep their keys down into the next test.
  // EnginePadReleaseAll lets go of every one of them before the shell is torn down.
  void TearDown() override {
    EnginePadReleaseAll();
    ShellTest::TearDown();
  }

  // What the play changed: the screens' selections and the hero.
  static std::string Signature() {
    // The whole state goes into one string, so a single EXPECT_EQ compares every field at once,
    // and a failure prints both strings in full.
    std::ostringstream s;
    s << "state " << int(GameState) << " main " << int(MainMenu->Selection) << " options "
      << int(OptionsMenu->Selection) << " choice " << int(QueryDialog->Choice);
    // Menu plays have no hero. In that case only the screen selections and the dialog choice make
    // up the signature.
    if (const THero* hero = Game->Hero.get()) {
      s << " hero " << hero->X << "," << hero->Y << " frame " << int(hero->BodyFrame) << " right "
        << hero->FacingRight << " walk " << hero->Walking << " jump " << hero->TakingOff << hero->Rising
        << hero->Falling << " spell " << hero->SelectedSpell << " life " << hero->Life << " aim "
        << static_cast<double>(hero->AimAngle);
      // Hit points are written in list order. Two runs that hurt different enemies by the same
      // amount still give different signatures.
      for (const auto& enemy : Game->GroundEnemies) s << " enemy " << enemy->HitPoints;
    }
    return s.str();
  }

  // Runs one play from a fresh start, in a level or in the main menu.
  std::string Play(bool inLevel, const std::function<void()>& play) {
    // Each play starts from the same point: the level is dropped, the game is reset if a hero is
    // left over, the host is restarted and the seed is fixed at 11. A keyboard run and a pad run
    // of one case can then differ only through their input.
    DropLevel();
    if (Game->Hero) Game->ResetGame();
    StartHost(GRIMVALE_GAME_DIR);
    InstallGamepadContext();
    RandomSeed(11);
    if (inLevel) {
      StartPlaying();
    } else {
      // Selection 1 is a known first item. This lets the menu cases (moving down, or wrapping up)
      // land on a predictable item.
      MainMenu->Selection = 1;
      MainMenu->Show();
      Frame();
    }
    play();
    return Signature();
  }

  // One frame runs after the release, so the release is handled before the next step of the play.
  // Without it, two taps in a row could merge into one hold.
  static void Key(int code, int frames) {
    EngineKeyPress(code);
    Frame(frames);
    EngineKeyRelease(code);
    Frame();
  }
  static void Button(PadButton button, int frames) {
    EnginePadButton(button, true);
    Frame(frames);
    EnginePadButton(button, false);
    Frame();
  }
  // The axis goes back to 0 rather than to its earlier value. A tap of the stick therefore always
  // ends at rest.
  static void Axis(PadAxis axis, int value, int frames) {
    EnginePadAxis(axis, value);
    Frame(frames);
    EnginePadAxis(axis, 0);
    Frame();
  }
};

struct SameAsKeys {
  const char* name;
  bool inLevel;
  std::function<void()> keys;
  std::function<void()> pad;
};

TEST_F(GamepadTest, PadPlaysLikeTheKeys) {
  using B = PadButton;
  // Each case pairs a key script with a pad script meant to have the same effect. Durations match
  // frame for frame: Key(x, 40) and Button(b, 40) both hold for 40 frames and then run one more
  // frame.
  const SameAsKeys cases[] = {
      {"walk_right_dpad", true, [] { Key(key::Right, 40); }, [] { Button(B::DpadRight, 40); }},
      {"walk_left_stick", true, [] { Key(key::Left, 25); }, [] { Axis(PadAxis::LeftX, -30000, 25); }},
      {"jump_a", true, [] { Key(key::Up, 1); Frame(20); }, [] { Button(B::A, 1); Frame(20); }},
      {"walk_and_jump", true,
       [] {
         EngineKeyPress(key::Right);
         Frame(10);
         Key(key::Up, 1);
         Frame(15);
         EngineKeyRelease(key::Right);
         Frame();
       },
       [] {
         // 32767 is the full right deflection of a signed 16-bit axis. The walk therefore starts
         // at once, just as holding Right does.
         EnginePadAxis(PadAxis::LeftX, 32767);
         Frame(10);
         Button(B::A, 1);
         Frame(15);
         EnginePadAxis(PadAxis::LeftX, 0);
         Frame();
       }},
      {"strike_x", true, [] { Key(key::LeftCtrl, 1); Frame(10); }, [] { Button(B::X, 1); Frame(10); }},
      {"strike_trigger", true, [] { Key(key::LeftCtrl, 1); Frame(10); },
       [] { Axis(PadAxis::RightTrigger, 30000, 1); Frame(10); }},
      {"cast_b", true, [] { Key(key::Space, 1); }, [] { Button(B::B, 1); }},
      {"spells_shoulders", true, [] { Key(key::A, 1); Key(key::A, 1); Key(key::Z, 1); },
       [] { Button(B::RightShoulder, 1); Button(B::RightShoulder, 1); Button(B::LeftShoulder, 1); }},
      {"pause_start", true, [] { Key(key::Pause, 1); Frame(30); }, [] { Button(B::Start, 1); Frame(30); }},
      {"pause_and_resume", true, [] { Key(key::Pause, 1); Frame(5); Key(key::Pause, 1); },
       [] { Button(B::Start, 1); Frame(5); Button(B::Start, 1); }},
      // Back asks to leave; in the dialog B answers no and the game goes on.
      {"leave_and_stay", true, [] { Key(key::Escape, 1); Key(key::Escape, 1); Frame(5); },
       [] { Button(B::Back, 1); Button(B::B, 1); Frame(5); }},
      {"leave_choose_confirm", true,
       [] {
         Key(key::Escape, 1);
         Key(key::Right, 1);
         Key(key::Right, 1);
         Key(key::Enter, 1);
       },
       [] {
         Button(B::Back, 1);
         Button(B::DpadRight, 1);
         // Here the stick, not the D-pad, gives the second Right. A pushed stick must count as a
         // key tap just as a button does.
         Axis(PadAxis::LeftX, 30000, 1);
         Button(B::A, 1);
       }},
      {"menu_down_and_open", false, [] { Key(key::Down, 1); Key(key::Enter, 1); },
       [] { Button(B::DpadDown, 1); Button(B::A, 1); }},
      {"menu_options_back", false,
       [] {
         Key(key::Down, 1);
         Key(key::Enter, 1);
         Key(key::Down, 1);
         Key(key::Escape, 1);
       },
       [] {
         // A positive LeftY stands for Down. In the menus, Start answers like Enter and B like
         // Escape, which is what this case checks against the key script.
         Axis(PadAxis::LeftY, 30000, 1);
         Button(B::Start, 1);
         Button(B::DpadDown, 1);
         Button(B::B, 1);
       }},
      {"menu_up_wraps", false, [] { Key(key::Up, 1); }, [] { Axis(PadAxis::LeftY, -32768, 1); }},
  };
  // Keys run first and pad second. Each call to Play starts afresh, so the order does not matter.
  for (const SameAsKeys& c : cases) {
    const std::string byKeys = Play(c.inLevel, c.keys);
    const std::string byPad = Play(c.inLevel, c.pad);
    EXPECT_EQ(byPad, byKeys) << c.name;
  }
}

TEST_F(GamepadTest, StickAtRestAndUpDownInALevelTouchNothing) {
  // The baseline is 20 idle frames. The play below also spans 20 frames: four one-frame taps, each
  // followed by a frame after its release, and then Frame(16).
  const std::string still = Play(true, [] { Frame(20); });
  EXPECT_EQ(Play(true,
                 [] {
                   // This axis is never returned to 0. It stays at 9000 for all the frames below,
                   // so any drift it caused would show in the hero's X.
                   EnginePadAxis(PadAxis::LeftX, 9000);  // inside the dead zone
                   Button(PadButton::DpadUp, 1);         // would jump by accident
                   Button(PadButton::DpadDown, 1);       // would strike by accident
                   // Full down on the left stick must not act like Down either. In a level the
                   // vertical stick and D-pad directions are mapped to nothing.
                   Axis(PadAxis::LeftY, 32767, 1);
                   Frame(16);
                 }),
            still);
}

TEST_F(GamepadTest, AKeyIsLetGoByTheButtonThatPressedIt) {
  StartPlaying();
  InstallGamepadContext();
  // Back opens the dialog: the menu mapping now holds, yet letting go of Back
  // must release Escape, not Enter.
  EnginePadButton(PadButton::Back, true);
  // Back is read through the in-level mapping. The frame then opens the leave dialog, which
  // switches the active mapping to the menu one.
  Frame();
  ASSERT_EQ(GameState, gsLeaveGameConfirm);
  EXPECT_TRUE(iKeyDown(key::Escape));
  EnginePadButton(PadButton::Back, false);
  // No frame runs between the release and these checks. The key must be let go at the moment of
  // the pad event, and it must be the key Back pressed, not the one Back means under the new
  // mapping.
  EXPECT_FALSE(iKeyDown(key::Escape));
  EXPECT_FALSE(iKeyDown(key::Enter));
}

TEST_F(GamepadTest, DpadAndStickShareAKeyUntilBothLetGo) {
  StartPlaying();
  InstallGamepadContext();
  EnginePadButton(PadButton::DpadRight, true);
  // 30000 holds Right a second time. Lifting the D-pad alone must then leave the key down.
  EnginePadAxis(PadAxis::LeftX, 30000);
  EnginePadButton(PadButton::DpadRight, false);
  EXPECT_TRUE(iKeyDown(key::Right)) << "the stick still holds it";
  // 12000 still holds the key, and 2000 lets it go. Once the stick has pressed the key, its
  // release threshold lies between those two values.
  EnginePadAxis(PadAxis::LeftX, 12000);
  EXPECT_TRUE(iKeyDown(key::Right)) << "above the release threshold";
  EnginePadAxis(PadAxis::LeftX, 2000);
  EXPECT_FALSE(iKeyDown(key::Right));
}

TEST_F(GamepadTest, UnpluggingLetsGoOfEveryKey) {
  StartPlaying();
  InstallGamepadContext();
  EnginePadButton(PadButton::DpadLeft, true);
  EnginePadAxis(PadAxis::RightTrigger, 32767);
  ASSERT_TRUE(iKeyDown(key::Left));
  ASSERT_TRUE(iKeyDown(key::LeftCtrl));
  // EnginePadReleaseAll is what runs when the pad is unplugged. Both the button-held Left and the
  // trigger-held LeftCtrl must drop.
  EnginePadReleaseAll();
  EXPECT_FALSE(iKeyDown(key::Left));
  EXPECT_FALSE(iKeyDown(key::LeftCtrl));
  // The keyboard keeps working beside it.
  EngineKeyPress(key::Right);
  EXPECT_TRUE(iKeyDown(key::Right));
  EngineKeyRelease(key::Right);
}

// The right stick aims the crossbow as the mouse does: pointing at the same
// spot gives the same angle.
TEST_F(GamepadTest, RightStickAimsLikeTheMouse) {
  auto aim = [this](bool withPad) {
    return Play(true, [withPad] {
      // The crossbow comes with 800 life.
      Game->Hero->LifeCap = 1000;
      Game->Hero->Life = 900;
      Frame();  // the hero takes up the weapon of its life
      ASSERT_EQ(Game->Hero->WeaponKind, 7);
      Game->Hero->FacingRight = true;
      const iVector2 at = iSpriteLocation(Game->Hero->BodySprite);
      // Up and to the right at 45 degrees, five units away.
      if (withPad) {
        // Equal magnitudes on both axes, with Y negative meaning up, point at 45 degrees up and to
        // the right.
        EnginePadAxis(PadAxis::RightX, 20000);
        EnginePadAxis(PadAxis::RightY, -20000);
      } else {
        // The same 45-degree point is reached by the mouse. Five units along the diagonal is d =
        // 5/√2 ≈ 3.536 on each axis. The pixel is (world + 16) × 25 across and (12 − world) × 25
        // down. With the hero at (0, 0) that gives lround(488.39) = 488 and lround(211.61) = 212.
        const float d = 5.0f / std::sqrt(2.0f);
        EngineMouseMove(static_cast<int>(std::lround((at.x + d + 16) * 25)),
                        static_cast<int>(std::lround((12 - at.y - d) * 25)));
      }
      Frame();
    });
  };
  const std::string byMouse = aim(false);
  const std::string byPad = aim(true);
  EXPECT_EQ(byPad, byMouse);
  // Game still holds the pad run, since it ran last. Its angle must be within 0.02 rad of π/4.
  EXPECT_NEAR(static_cast<double>(Game->Hero->AimAngle), std::numbers::pi / 4, 0.02);
}

}  // namespace
}  // namespace apptest
