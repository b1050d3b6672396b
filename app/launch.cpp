#include "app/launch.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "app/demo.h"
#include "core/globals.h"
#include "core/texts.h"
#include "data/preferences.h"
#include "data/restart.h"
#include "engine/gamepad.h"
#include "hero/hero.h"
#include "platform/platform.h"
#include "world/game.h"

namespace {

LaunchOptions gLaunch;
DemoRecorder gRecorder;

}  // namespace

const LaunchOptions& Launch() { return gLaunch; }

bool ParseLaunchOptions(int argc, char** argv, std::string& error) {
  gLaunch = LaunchOptions{};
  Language language = LanguageFromEnvironment();
  if (const auto scale = PlatformEnv("GRIMVALE_SCALE")) gLaunch.scale = std::atoi(scale->c_str());
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    const bool hasValue = i + 1 < argc;
    if (opt == "--lang" && hasValue) {
      if (!ParseLanguage(argv[++i], language)) {
        error = "--lang takes ru or en";
        return false;
      }
    } else if (opt == "--record" && hasValue) {
      gLaunch.recordPath = argv[++i];
    } else if (opt == "--scale" && hasValue) {
      const std::string value = argv[++i];
      if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
        error = "--scale takes 1, 2, 3 or 4";
        return false;
      }
      gLaunch.scale = value[0] - '0';
    } else {
      error = "unknown option " + opt + " (options: --lang ru|en, --record FILE, --scale 1..4)";
      return false;
    }
  }
  if (gLaunch.scale < 0 || gLaunch.scale > 4) gLaunch.scale = 0;
  SetLanguage(language);
  // A self-restart starts the program without arguments: it keeps the language
  // and the scale through the environment.
  PlatformSetEnv("GRIMVALE_LANG", LanguageName(language));
  if (gLaunch.scale > 0) PlatformSetEnv("GRIMVALE_SCALE", std::to_string(gLaunch.scale));
  return true;
}

void LaunchAdjustHost(HostOptions& options) {
  if (!gLaunch.recordPath.empty()) options.frameClock = true;
  // The command line's scale, else the one the player's preferences keep.
  options.windowScale = gLaunch.scale > 0 ? gLaunch.scale : PeekPreferredWindowScale();
}

void LaunchStarted() {
  InstallGamepadContext();
  if (gLaunch.recordPath.empty()) return;
  if (RestoredRun()) {
    std::cerr << "grimvale: this run continues a saved game; its demo will not play back the same\n";
  }
  // A seed of our own after the form's, as the runner's --seed does.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seed = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  RandomSeed(seed);
  if (!gRecorder.Start(gLaunch.recordPath, seed, CurrentLanguage())) {
    std::cerr << "grimvale: cannot write the demo " << gLaunch.recordPath << "\n";
    return;
  }
  HostSetFrameObserver([] { gRecorder.Frame(); });
}

void LaunchEnded() {
  HostSetFrameObserver(nullptr);
  gRecorder.Finish();
}

void InstallGamepadContext() {
  GamepadContext context;
  context.playing = [] { return GameState == gsPlaying || GameState == gsPaused; };
  context.aimOrigin = [](iVector2& origin) {
    if (!Game->Hero || Game->Hero->BodySprite == 0) return false;
    origin = iSpriteLocation(Game->Hero->BodySprite);
    return true;
  };
  HostSetGamepadContext(context);
}
