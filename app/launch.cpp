#include "app/launch.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "app/demo.h"
#include "core/globals.h"
#include "core/texts.h"
#include "data/data_dir.h"
#include "data/preferences.h"
#include "data/restart.h"
#include "data/game_file.h"
#include "data/settings.h"
#include "engine/gamepad.h"
#include "hero/hero.h"
#include "platform/platform.h"
#include "online/upload.h"
#include "world/game.h"

namespace {

LaunchOptions gLaunch;
DemoRecorder gRecorder;
RunRecorder gRunRecorder;

// --watch: the recording shown and how far it has played.
DemoHeader gWatchHeader;
recording::FrameList gWatchFrames;
std::size_t gWatchNext = 0;
std::int64_t gWatchClock = 0;
std::string gWatchDataDir;

void WatchFrame() {
  if (gWatchNext < gWatchFrames.Size()) {
    ApplyRecordedFrame(gWatchFrames, gWatchNext++, gWatchClock);
    if (gWatchNext == gWatchFrames.Size()) std::cerr << "grimvale: the recording has ended; close the window\n";
  }
}

// At each frame's start, after the window events: a score upload's outcome
// that came in is taken up now, and the frame's input and clock are recorded.
void RecordFrame() {
  const auto outcome = static_cast<std::uint8_t>(UploadThread->LatchResult());
  gRecorder.Frame(outcome);
  gRunRecorder.Frame(outcome);
}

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
    } else if (opt == "--watch" && hasValue) {
      gLaunch.watchPath = argv[++i];
      if (!LoadRecording(gLaunch.watchPath, gWatchHeader, gWatchFrames, error)) return false;
    } else if (opt == "--scale" && hasValue) {
      const std::string value = argv[++i];
      if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
        error = "--scale takes 1, 2, 3 or 4";
        return false;
      }
      gLaunch.scale = value[0] - '0';
    } else {
      error = "unknown option " + opt + " (options: --lang ru|en, --record FILE, --watch FILE, --scale 1..4)";
      return false;
    }
  }
  if (gLaunch.scale < 0 || gLaunch.scale > 4) gLaunch.scale = 0;
  if (!gLaunch.watchPath.empty()) {
    if (!gLaunch.recordPath.empty()) {
      error = "--watch shows a recording and records nothing: leave out --record";
      return false;
    }
    language = gWatchHeader.language;
  }
  SetLanguage(language);
  // A self-restart starts the program without arguments: it keeps the language
  // and the scale through the environment.
  PlatformSetEnv("GRIMVALE_LANG", LanguageName(language));
  if (gLaunch.scale > 0) PlatformSetEnv("GRIMVALE_SCALE", std::to_string(gLaunch.scale));
  return true;
}

bool LaunchPrepareWatchData(std::string& error) {
  if (gLaunch.watchPath.empty()) return true;
  gWatchDataDir = PlatformMakeTempFolder("grimvale-watch-");
  if (gWatchDataDir.empty()) {
    error = "cannot make a data folder for watching";
    return false;
  }
  SetDataDir(gWatchDataDir);
  if (!WriteReplayStartFiles(gWatchHeader)) {
    error = "cannot write the recording's settings into " + gWatchDataDir;
    return false;
  }
  return true;
}

void LaunchAdjustHost(HostOptions& options) {
  // Every run is recorded: its clock reads one value all through a frame.
  options.frameClock = true;
  options.playback = !gLaunch.watchPath.empty();
  // The command line's scale, else the one the player's preferences keep.
  options.windowScale = gLaunch.scale > 0 ? gLaunch.scale : PeekPreferredWindowScale();
}

void LaunchStarted() {
  InstallGamepadContext();
  if (!gLaunch.watchPath.empty()) {
    // The run starts as the recorded one did: its table, settings and seed,
    // then its frames; uploads reach no server.
    Settings = DecodeSettings(gWatchHeader.settings);
    Records = DecodeRecords(gWatchHeader.records);
    RandomSeed(gWatchHeader.seed);
    UploadThread->SetReplay(true);
    HostSetFrameObserver(WatchFrame);
    return;
  }
  UploadThread->SetLatching(true);
  // A fresh run takes a seed of our own after the form's, as the runner's
  // --seed does: the recordings start from it.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  auto seed = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  if (!RestoredRun()) {
    RandomSeed(seed);
    gRunRecorder.Start(seed, CurrentLanguage());
  } else {
    // A new copy's level was restored from the seed the form's start drew: the
    // generator goes on from there, and the recording keeps that seed.
    seed = RandomLastClockSeed();
    // A new copy goes on with the recording its old copy left in the restart
    // set. The file is taken once: a later start must not go on with it.
    // Without one (the old copy recorded nothing, or its file could not be
    // written) this run's scores go without a recording: it cannot be
    // replayed from its start.
    std::vector<std::uint8_t> bytes;
    const bool read = ReadPlayerFile(kRunRecordingFile, bytes) == PlayerFileRead::Ok;
    RemovePlayerFile(kRunRecordingFile);
    if (read && !gRunRecorder.Resume({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, seed)) {
      std::cerr << "grimvale: the recording the game was carried over with is damaged; this run goes unrecorded\n";
    }
  }
  if (gRunRecorder.Recording()) SetRecordingSource([] { return gRunRecorder.FinishAtSendQuestion(); });
  if (!gLaunch.recordPath.empty() && RestoredRun()) {
    // The new copy gets the old one's command line: starting the demo again
    // would write over the game the old copy recorded, and a demo of a
    // continued game could not play back anyway.
    std::cerr << "grimvale: the demo " << gLaunch.recordPath << " keeps the game up to the relaunch\n";
  } else if (!gLaunch.recordPath.empty()) {
    if (!gRecorder.Start(gLaunch.recordPath, seed, CurrentLanguage())) {
      std::cerr << "grimvale: cannot write the demo " << gLaunch.recordPath << "\n";
    }
  }
  HostSetFrameObserver(RecordFrame);
}

void LaunchEnded() {
  HostSetFrameObserver(nullptr);
  SetRecordingSource(nullptr);
  gRunRecorder.Stop();
  gRecorder.Finish();
  if (!gWatchDataDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(gWatchDataDir, ec);
    gWatchDataDir.clear();
  }
}

bool LaunchSaveRunForRelaunch(std::string& error) {
  RemovePlayerFile(kRunRecordingFile);
  if (!gRunRecorder.Recording()) return true;
  return WritePlayerFile(kRunRecordingFile, gRunRecorder.Finish(), error);
}

bool LaunchWatchRelaunched() {
  if (gLaunch.watchPath.empty()) return false;
  const HostOptions options = HostGetOptions();
  if (!StartRecordedRelaunch(gWatchFrames, gWatchNext, options, gWatchClock)) {
    std::cerr << "grimvale: the recording ends where its program relaunched itself\n";
    return false;
  }
  HostSetWindowTitle("Grimvale");
  HostSetFrameObserver(WatchFrame);
  return true;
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
