// grimvale-headless: the game and its engine without a window or a sound
// device, driven frame by frame on a fixed 1/60 s clock (or a demo's own
// clock). For tests, automation and demos.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/observe.h"
#include "engine/screenshots.h"
#include "app/demo.h"
#include "core/globals.h"
#include "app/launch.h"
#include "app/mainform.h"
#include "app/shell.h"
#include "core/texts.h"
#include "data/settings.h"
#include "online/upload.h"
#include "runner/state_dump.h"
#include "world/game.h"
#include "platform/platform.h"

namespace {

struct Action {
  enum Kind { Press, Release, Tap, Move, Click, Clock, Check, Upload, Window, Screenshot, Dump } kind = Press;
  int a = 0, b = 0;
  long long micros = 0;  // the clock step
  std::string file;
};

struct RunOptions {
  std::string gameDir;
  bool haveSeed = false;
  std::uint32_t seed = 0;
  long frames = 0;
  bool haveFrames = false;
  long startLevel = 0;  // 0: the game's own first level
  std::map<long, std::vector<Action>> actions;  // by frame, in file order
  bool haveDemo = false;
  DemoHeader demo;
  recording::FrameList recorded;  // a compact recording's frames
  bool timedemo = false;
  std::string saveRecording;  // --save-recording: the run in the compact form
  bool haveLanguage = false;
  Language language = Language::Russian;
};

void Usage() {
  std::cerr << "usage: grimvale-headless [--game-dir DIR] [--seed N] [--frames N] [--script FILE]\n"
               "                         [--screenshot F:FILE]... [--dump F:FILE]...\n"
               "                         [--demo FILE [--timedemo]] [--lang ru|en]\n"
               "                         [--start-level N] [--save-recording FILE]\n";
}

bool ParseLong(const std::string& text, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && end != nullptr && *end == '\0';
}

// "F:FILE" of the shortcut options.
bool ParseFrameFile(const std::string& text, long& frame, std::string& file) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  file = text.substr(colon + 1);
  return ParseLong(text.substr(0, colon), frame) && !file.empty();
}

bool LoadScript(const std::string& path, RunOptions& run) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  if (!in) {
    std::cerr << "grimvale-headless: cannot read script " << path << "\n";
    return false;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    // A script written on Windows reads the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++lineNo;
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    long frame = 0;
    std::string verb;
    if (!(words >> frame)) {
      // Blank and comment-only lines.
      std::string rest;
      std::istringstream again(line);
      if (again >> rest) {
        std::cerr << "grimvale-headless: " << path << ":" << lineNo << ": expected a frame number\n";
        return false;
      }
      continue;
    }
    if (!(words >> verb)) {
      std::cerr << "grimvale-headless: " << path << ":" << lineNo << ": missing action\n";
      return false;
    }
    Action act;
    bool ok = true;
    if (verb == "press" || verb == "release" || verb == "tap") {
      act.kind = verb == "press" ? Action::Press : verb == "release" ? Action::Release : Action::Tap;
      ok = static_cast<bool>(words >> act.a) && act.a >= 1 && act.a <= 255;
    } else if (verb == "move") {
      act.kind = Action::Move;
      ok = static_cast<bool>(words >> act.a >> act.b);
    } else if (verb == "click") {
      act.kind = Action::Click;
    } else if (verb == "check") {
      // The rest of the line: the recorded game's state as the frame began.
      act.kind = Action::Check;
      std::getline(words >> std::ws, act.file);
      while (!act.file.empty() && (act.file.back() == ' ' || act.file.back() == '\r')) act.file.pop_back();
      ok = !act.file.empty();
    } else if (verb == "upload") {
      // The outcome of a score upload the recorded game took up in this frame.
      act.kind = Action::Upload;
      ok = static_cast<bool>(words >> act.a) && (act.a == 1 || act.a == 2);
    } else if (verb == "clock") {
      act.kind = Action::Clock;
      ok = static_cast<bool>(words >> act.micros) && act.micros >= 0;
    } else if (verb == "window") {
      // A window-system event: close, minimize, maximize, caption, activate.
      act.kind = Action::Window;
      std::string name;
      HostWindowEvent event = HostWindowEvent::Close;
      ok = static_cast<bool>(words >> name) && WindowEventFromName(name, event);
      if (ok) act.a = static_cast<int>(event);
    } else if (verb == "screenshot" || verb == "dump") {
      act.kind = verb == "screenshot" ? Action::Screenshot : Action::Dump;
      ok = static_cast<bool>(words >> act.file);
    } else {
      ok = false;
    }
    if (!ok || frame < 1) {
      std::cerr << "grimvale-headless: " << path << ":" << lineNo << ": cannot read \"" << line << "\"\n";
      return false;
    }
    run.actions[frame].push_back(act);
  }
  return true;
}

bool ParseArgs(int argc, char** argv, RunOptions& run) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& opt = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (opt == "--help" || opt == "-h") {
      Usage();
      std::exit(0);
    } else if (opt == "--game-dir") {
      if (!value(run.gameDir)) return false;
    } else if (opt == "--seed") {
      long seed = 0;
      if (!value(v) || !ParseLong(v, seed)) return false;
      run.haveSeed = true;
      run.seed = static_cast<std::uint32_t>(seed);
    } else if (opt == "--frames") {
      if (!value(v) || !ParseLong(v, run.frames) || run.frames < 0) return false;
      run.haveFrames = true;
    } else if (opt == "--demo") {
      std::string error;
      if (!value(v)) return false;
      std::ifstream probe(v, std::ios::binary);
      char magic[4] = {};
      probe.read(magic, 4);
      if (recording::LooksLikeRecording(std::string_view(magic, static_cast<std::size_t>(probe.gcount())))) {
        // The game's compact recording (a score's proof, a downloaded .demo).
        if (!LoadRecording(v, run.demo, run.recorded, error)) {
          std::cerr << "grimvale-headless: " << error << "\n";
          return false;
        }
      } else {
        if (!ReadDemoHeader(v, run.demo, error)) {
          std::cerr << "grimvale-headless: " << error << "\n";
          return false;
        }
        if (!LoadScript(v, run)) return false;
      }
      run.haveDemo = true;
    } else if (opt == "--save-recording") {
      if (!value(run.saveRecording) || run.saveRecording.empty()) return false;
    } else if (opt == "--timedemo") {
      run.timedemo = true;
    } else if (opt == "--lang") {
      if (!value(v) || !ParseLanguage(v, run.language)) return false;
      run.haveLanguage = true;
    } else if (opt == "--start-level") {
      if (!value(v) || !ParseLong(v, run.startLevel) || run.startLevel < 1 || run.startLevel > 1000) return false;
    } else if (opt == "--script") {
      if (!value(v) || !LoadScript(v, run)) return false;
    } else if (opt == "--screenshot" || opt == "--dump") {
      Action act;
      long frame = 0;
      if (!value(v) || !ParseFrameFile(v, frame, act.file) || frame < 1) return false;
      act.kind = opt == "--dump" ? Action::Dump : Action::Screenshot;
      run.actions[frame].push_back(act);
    } else {
      std::cerr << "grimvale-headless: unknown option " << opt << "\n";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions run;
  if (!ParseArgs(argc, argv, run)) {
    Usage();
    return 2;
  }
  if (run.timedemo && !run.haveDemo) {
    std::cerr << "grimvale-headless: --timedemo plays a --demo\n";
    Usage();
    return 2;
  }
  if (run.haveDemo) {
    // The demo's start: its language, then (after the form read the player's
    // files) its settings, table and seed.
    if (!run.haveLanguage) run.language = run.demo.language;
    run.haveLanguage = true;
    if (!run.haveSeed) run.seed = run.demo.seed;
    run.haveSeed = true;
    if (!run.haveFrames) {
      run.frames = run.demo.frames;
      if (run.frames == 0 && !run.actions.empty()) run.frames = run.actions.rbegin()->first;
    }
  }
  SetLanguage(run.haveLanguage ? run.language : LanguageFromEnvironment());

  HostOptions options;
  options.gameDir = run.gameDir;  // empty: beside the runner, or the installed tree
  options.headless = true;
  // A demo's player opened pages in the recorded run; its replay opens none.
  options.playback = run.haveDemo;
  HostInit(options);
  // A recording that goes on in a new copy of the program needs the files the
  // recorded run started with: the new copy reads them again.
  if (run.recorded.HasNewCopy() && !WriteReplayStartFiles(run.demo)) {
    std::cerr << "grimvale-headless: cannot write the recording's settings into the game folder\n";
    HostShutdown();
    return 1;
  }
  // Ctrl+C or a termination request ends the run after the current frame,
  // with the files as the game last wrote them.
  HostEndOnSignals();
  MainForm->FormCreate();
  InstallGamepadContext();
  if (run.haveDemo) {
    Settings = DecodeSettings(run.demo.settings);
    Records = DecodeRecords(run.demo.records);
    // Score uploads reach no server: their outcomes come from the recording.
    UploadThread->SetReplay(true);
  }
  // After the form's clock seeding, so a run is reproducible.
  if (run.haveSeed) RandomSeed(run.seed);
  // --save-recording: the game's own recorder watches every frame as the
  // game's would. A run without a demo's clock steps its clock by whole
  // microseconds, as a recorded game's does, so the recording replays it.
  RunRecorder recorder;
  const bool ownClock = !run.saveRecording.empty() && !run.haveDemo;
  if (!run.saveRecording.empty()) {
    if (run.startLevel > 1) {
      std::cerr << "grimvale-headless: --save-recording records games from their first level\n";
      return 2;
    }
    if (ownClock) EngineSetFrameClock(0);
    recorder.Start(run.haveSeed ? run.seed : 0, run.haveLanguage ? run.language : CurrentLanguage());
    if (!run.haveSeed) RandomSeed(0);
  }
  auto observeForRecording = [&] {
    if (run.saveRecording.empty()) return;
    HostSetFrameObserver([&recorder] { recorder.Frame(static_cast<std::uint8_t>(UploadThread->LatchResult())); });
    UploadThread->SetLatching(true);
  };
  observeForRecording();
  GameTime clock = 0;

  // --start-level: every game of the run starts at that level. The level is
  // built now, as the Start button would build it, so the count can be set
  // before the first start; it is set again between frames whenever no game
  // is on (a count of 0), since a game may end and the next start in one frame.
  if (run.startLevel > 1 && EngineRunning() && !Game->Ready) Game->BuildLevel();
  auto applyStartLevel = [&] {
    if (run.startLevel > 1 && Game->Ready && Game->Level == 0) {
      Game->Level = static_cast<std::int32_t>(run.startLevel - 1);
    }
  };

  int status = 0;
  std::vector<int> releaseNext;  // taps pressed in the previous frame
  std::int64_t clockMicros = 0;    // the demo's clock
  bool diverged = false;
  bool newCopyStarted = false;  // the recording's new copy started before this frame
  long framesRun = 0;
  std::vector<std::uint32_t> pixels;
  const auto started = std::chrono::steady_clock::now();
  for (long frame = 1; frame <= run.frames; ++frame) {
    for (int code : releaseNext) EngineKeyRelease(code);
    releaseNext.clear();
    const auto it = run.actions.find(frame);
    std::vector<const Action*> after;  // screenshots and dumps, after the frame ran
    if (static_cast<std::size_t>(frame) <= run.recorded.Size()) {
      const auto index = static_cast<std::size_t>(frame - 1);
      if (run.recorded.StartsNewCopy(index) && !newCopyStarted && !diverged) {
        std::cerr << "grimvale-headless: the demo parts from its recording at frame " << frame
                  << ": the recording starts a new copy of the program, which did not ask for one\n";
        diverged = true;
        status = 3;
      }
      newCopyStarted = false;
      ApplyRecordedFrame(run.recorded, index, clockMicros);
    }
    if (it != run.actions.end()) {
      for (const Action& act : it->second) {
        switch (act.kind) {
          case Action::Press:
            EngineKeyPress(act.a);
            break;
          case Action::Release:
            EngineKeyRelease(act.a);
            break;
          case Action::Tap:
            EngineKeyPress(act.a);
            releaseNext.push_back(act.a);
            break;
          case Action::Move:
            EngineMouseMove(act.a, act.b);
            break;
          case Action::Click:
            EngineMouseClick(0);
            break;
          case Action::Clock:
            if (ownClock) break;
            clockMicros += act.micros;
            EngineSetFrameClock(clockMicros);
            break;
          case Action::Check:
            if (!diverged && DemoStateCheck() != act.file) {
              std::cerr << "grimvale-headless: the demo parts from its recording at frame " << frame << ": \""
                        << DemoStateCheck() << "\" instead of \"" << act.file << "\"\n";
              diverged = true;
              status = 3;
            }
            break;
          case Action::Upload:
            UploadThread->InjectResult(static_cast<UploadOutcome>(act.a));
            break;
          case Action::Window:
            EngineWindowEvent(static_cast<HostWindowEvent>(act.a));
            break;
          case Action::Screenshot:
          case Action::Dump:
            after.push_back(&act);
            break;
        }
      }
    }
    applyStartLevel();
    if (ownClock) {
      clockMicros += 16667;
      EngineSetFrameClock(clockMicros);
    }
    bool open = HostRunFrame();
    ++framesRun;
    // A time demo draws every frame, as the window would.
    if (run.timedemo) EngineRenderPixels(pixels);
    clock += 1.0L / 60;
    if (!open && HostTakeRelaunchRequest()) {
      // The game asked for a new copy of itself (a display-mode switch, a hide,
      // a page opened from full screen): it starts afresh here, on the same
      // game folder, and the frames go on.
      std::cerr << "grimvale-headless: the game relaunched itself after frame " << frame << "\n";
      if (run.recorded.Size() > 0) {
        // A compact recording says how its new copy started; without one there
        // the recording ends.
        const auto next = static_cast<std::size_t>(frame);
        open = StartRecordedRelaunch(run.recorded, next, options, clockMicros);
        newCopyStarted = open;
        if (open && recorder.Recording()) {
          recorder.Relaunched(static_cast<std::uint32_t>(run.recorded.Events(next).front().a));
          observeForRecording();
        }
        if (!open && next < run.recorded.Size() && !diverged) {
          std::cerr << "grimvale-headless: the demo parts from its recording at frame " << frame + 1
                    << ": the recording does not go on in a new copy of the program\n";
          diverged = true;
          status = 3;
        }
      } else {
        ForgetRunForRelaunch();
        HostInit(options);
        const std::uint32_t seed = run.seed + static_cast<std::uint32_t>(frame);
        if (recorder.Recording()) {
          // Recorded as the game's new copy starts: its clock from 0 and a
          // seed of its own, which the recording carries.
          clockMicros = 0;
        } else {
          // A script's clock goes on, as a new process's would.
          EngineSetTime(clock);
        }
        // The new copy's start seeds the generator, and the level it restores
        // draws from it: a run with a seed of its own takes one here too.
        if (run.haveSeed || recorder.Recording()) RandomSetClockSeed(seed);
        MainForm->FormCreate();
        InstallGamepadContext();
        if (recorder.Recording()) {
          recorder.Relaunched(seed);
          observeForRecording();
        }
        open = true;
      }
    }
    for (const Action* act : after) {
      if (act->kind == Action::Screenshot) {
        // Drawn now, compressed and written by a worker while the frames go on.
        if (!EngineQueueScreenshot(act->file)) {
          std::cerr << "grimvale-headless: cannot write screenshot " << act->file << "\n";
          status = 1;
        }
      } else if (!WriteStateDump(act->file, frame)) {
        std::cerr << "grimvale-headless: cannot write dump " << act->file << "\n";
        status = 1;
      }
    }
    if (!open) {
      // The program ended itself (the exit screen): so does the run.
      std::cerr << "grimvale-headless: the program ended at frame " << frame << "\n";
      break;
    }
  }
  if (!EngineFinishScreenshots()) {
    std::cerr << "grimvale-headless: a screenshot could not be written in full\n";
    status = 1;
  }
  if (run.timedemo) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << framesRun << " frames in " << seconds << " s: " << (seconds > 0 ? framesRun / seconds : 0.0)
              << " frames per second\n";
  }
  if (!run.saveRecording.empty()) {
    HostSetFrameObserver(nullptr);
    const std::vector<std::uint8_t> bytes = recorder.Finish();
    std::ofstream out(run.saveRecording, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      std::cerr << "grimvale-headless: cannot write recording " << run.saveRecording << "\n";
      status = 1;
    } else {
      std::cerr << "grimvale-headless: " << recorder.Frames() << " frames recorded in " << bytes.size()
                << " bytes\n";
    }
  }
  HostShutdown();
  return status;
}
