// grimvale-bench: the engine layer's speed and memory figures in one run.
//
// Every figure is measured in a child process of its own (this executable
// started again with --child MODE), so one figure's caches, windows and heap
// never colour another's, and each is taken several times; the table shows
// medians, and for the ratio of frame costs with four times the objects each
// side's fastest run (the souls are compared inside one process). CPU figures
// come from the process's CPU clock (user + system of every thread, so a
// renderer's or mixer's helper threads count), wall figures from the monotonic
// clock; on a shared machine the CPU figures are the ones to judge by. Window
// figures use the display SDL finds (run under Xvfb for software OpenGL) or
// SDL's dummy video driver when there is none.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "app/demo.h"
#include "app/launch.h"
#include "app/mainform.h"
#include "app/shell.h"
#include "data/data_dir.h"
#include "data/settings.h"
#include "engine/host.h"
#include "engine/internal.h"
#include "engine/observe.h"
#include "engine/screenshots.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "online/recording.h"
#include "online/upload.h"
#include "pickups/bonus.h"
#include "world/game.h"

extern char** environ;

namespace {

// --- Clocks -------------------------------------------------------------------------
double Seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
double Cpu() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }
double Wall() { return Seconds(CLOCK_MONOTONIC); }

double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long RssKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string gGameDir;

// --- The scripted game ------------------------------------------------------------
// The busy level: the main menu's Start at frame 20, then the hero walks right
// from frame 40, striking every 12 frames and jumping every 45, fighting the
// first level's goblins and flying rats (the end-to-end fight's script).
constexpr int kStartFrame = 20;
constexpr int kWalkFrame = 40;
std::vector<int> gTapped;

void Drive(long frame, bool fighting) {
  for (int code : gTapped) EngineKeyRelease(code);
  gTapped.clear();
  auto tap = [](int code) {
    EngineKeyPress(code);
    gTapped.push_back(code);
  };
  if (frame == kStartFrame) tap(key::Enter);
  if (!fighting) {
    EngineKeyRelease(key::Right);
    return;
  }
  if (frame == kWalkFrame) EngineKeyPress(key::Right);
  if (frame >= 50 && (frame - 50) % 12 == 0) tap(key::LeftCtrl);
  if (frame >= 55 && (frame - 55) % 45 == 0) tap(key::Up);
}

void StartGame(bool headless, int maxFps = 1000) {
  HostOptions options;
  options.gameDir = gGameDir;
  options.headless = headless;
  options.maxFps = maxFps;
  HostInit(options);
  MainForm->FormCreate();
  RandomSeed(1);
}

// Runs the script up to and including `last`.
void RunTo(long& frame, long last, bool fighting = true) {
  for (; frame <= last; ++frame) {
    Drive(frame, fighting);
    HostRunFrame();
  }
}

// An offscreen software renderer, the one screenshots use.
struct Offscreen {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<gv::RenderTarget> target;
  Offscreen() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    surface = SDL_CreateRGBSurfaceWithFormat(0, gv::kScreenW, gv::kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    target = std::make_unique<gv::RenderTarget>(renderer, surface);
  }
  ~Offscreen() {
    target.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void Draw() {
    gv::DrawScene(*target, gv::PrintsForDrawing());
    SDL_RenderPresent(renderer);
  }
};

// The same calls with nothing around them: what a plain SDL2 program drawing
// this sprite list would do each frame.
void Replay(SDL_Renderer* renderer, const std::vector<gv::RecordedDraw>& draws) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  for (const gv::RecordedDraw& d : draws) {
    SDL_SetTextureBlendMode(d.texture, d.blend);
    SDL_SetTextureColorMod(d.texture, d.mod.r, d.mod.g, d.mod.b);
    SDL_SetTextureAlphaMod(d.texture, d.mod.a);
    if (!d.vertices.empty()) {
      SDL_RenderGeometry(renderer, d.texture, d.vertices.data(), static_cast<int>(d.vertices.size()),
                         d.indices.data(), static_cast<int>(d.indices.size()));
    } else {
      SDL_RenderCopyF(renderer, d.texture, d.hasSource ? &d.source : nullptr, &d.destination);
    }
  }
  SDL_RenderPresent(renderer);
}

void Print(const std::string& key, double value) { std::cout << key << " " << value << "\n"; }

// Sixteen souls spread over the view, clear of the hero.
void AddSouls(int count) {
  const int camera = Game->CameraX();
  for (int i = 0; i < count; ++i) {
    auto soul = std::make_unique<TSoul>();
    soul->Setup();
    const int offset = -380 + i * 760 / std::max(1, count - 1);
    soul->X = camera + (std::abs(offset) < 40 ? offset + 80 : offset);
    Game->Bonuses.push_back(std::move(soul));
  }
}

// --- Child modes --------------------------------------------------------------------
int ChildHeadlessFps() {
  StartGame(true);
  long frame = 1;
  RunTo(frame, 60);
  const double c0 = Cpu();
  int playing = 0;
  for (; frame <= 1060; ++frame) {
    Drive(frame, true);
    HostRunFrame();
    playing += GameState == gsPlaying;
  }
  const double cpu = Cpu() - c0;
  Print("fps", 1000 / cpu);
  Print("level", Game->Level);
  Print("playing", playing);
  HostShutdown();
  return 0;
}

int ChildDraw() {
  StartGame(true);
  long frame = 1;
  RunTo(frame, 300);
  Offscreen off;
  std::vector<gv::RecordedDraw> draws;
  gv::SetDrawRecorder(&draws);
  off.Draw();
  gv::SetDrawRecorder(nullptr);
  Replay(off.renderer, draws);  // warm both paths alike
  constexpr int kLoops = 40;
  std::vector<double> engine, plain;
  for (int round = 0; round < 7; ++round) {
    double c0 = Cpu();
    for (int i = 0; i < kLoops; ++i) off.Draw();
    engine.push_back((Cpu() - c0) / kLoops);
    c0 = Cpu();
    for (int i = 0; i < kLoops; ++i) Replay(off.renderer, draws);
    plain.push_back((Cpu() - c0) / kLoops);
  }
  Print("engine_ms", Median(engine) * 1000);
  Print("plain_ms", Median(plain) * 1000);
  Print("ratio", Median(engine) / Median(plain));
  Print("calls", static_cast<double>(draws.size()));
  // Screenshots of the same frame.
  const std::string shot = "/tmp/grimvale-bench-" + std::to_string(getpid()) + ".png";
  std::vector<double> shots, shotsCpu;
  for (int i = 0; i < 7; ++i) {
    const double w0 = Wall(), c0 = Cpu();
    EngineSaveScreenshot(shot);
    shots.push_back(Wall() - w0);
    shotsCpu.push_back(Cpu() - c0);
  }
  std::remove(shot.c_str());
  Print("screenshot_ms", Median(shots) * 1000);
  Print("screenshot_cpu_ms", Median(shotsCpu) * 1000);
  // As the runner takes them: the frame path only draws the picture and hands
  // it over; a worker compresses and writes it while the frames go on.
  std::vector<double> queuedCpu;
  for (int i = 0; i < 7; ++i) {
    const double c0 = Cpu();
    EngineQueueScreenshot(shot);
    queuedCpu.push_back(Cpu() - c0);
    EngineFinishScreenshots();  // one at a time: the worker's CPU is not the frame's
  }
  std::remove(shot.c_str());
  Print("screenshot_queued_cpu_ms", Median(queuedCpu) * 1000);
  HostShutdown();
  return 0;
}

// A frame of the level as a window would show it (the frame loop plus a full
// draw) without souls and with `souls` souls in view, on the very same frames
// and in one process: a whole process on a shared virtual machine can run at
// half the speed of the next, more than the souls cost, and later frames of
// the level cost more than earlier ones. The hero stands still meanwhile. The
// game is played twice from the same seed: once without souls and once with
// them added at the same frame, each frame's loop timed. Every frame of both
// is drawn three times, so the loop meets the same caches after the drawing:
// once to warm up, then twice timed in the second game, with the souls'
// particles shown and hidden in turns.
constexpr long kSoulsAdded = 380, kSoulsTimedFrom = 420, kSoulsTimedTo = 539;

int ChildSouls(int souls) {
  double loops[2] = {0, 0}, drawSouls = 0, drawNone = 0;
  for (const int pass : {0, 1}) {
    StartGame(true);
    long frame = 1;
    RunTo(frame, 300);
    RunTo(frame, kSoulsAdded, false);
    if (pass == 1) AddSouls(souls);
    Offscreen off;
    const auto show = [](bool on) {
      for (auto& bonus : Game->Bonuses) {
        auto* soul = dynamic_cast<TSoul*>(bonus.get());
        if (!soul) continue;
        if (on) {
          iParticleShow(soul->Particles);
        } else {
          iParticleHide(soul->Particles);
        }
      }
    };
    for (; frame <= kSoulsTimedTo; ++frame) {
      Drive(frame, false);
      const bool timed = frame >= kSoulsTimedFrom;
      double c0 = Cpu();
      HostRunFrame();
      if (timed) loops[pass] += Cpu() - c0;
      off.Draw();
      for (const bool shown : {frame % 2 == 0, frame % 2 != 0}) {
        show(shown);
        c0 = Cpu();
        off.Draw();
        if (timed && pass == 1) (shown ? drawSouls : drawNone) += Cpu() - c0;
      }
      show(true);
    }
    if (pass == 1) {
      // To look at the souls: GRIMVALE_BENCH_SHOT=file.png grimvale-bench --child souls 16
      if (const char* shot = std::getenv("GRIMVALE_BENCH_SHOT")) EngineSaveScreenshot(shot);
      Print("particles", EngineParticleCount());
    }
    // As the game's own relaunch in one process does: the next game starts
    // from nothing, as a new process's would.
    ForgetRunForRelaunch();
    HostShutdown();
  }
  const double n = static_cast<double>(kSoulsTimedTo - kSoulsTimedFrom + 1);
  const double none = (loops[0] + drawNone) / n * 1000, with = (loops[1] + drawSouls) / n * 1000;
  Print("none_ms", none);
  Print("souls_ms", with);
  Print("ratio", with / none);
  // Where the difference lies: the frame loop (stepping, emitting) and the drawing.
  Print("loop_extra_ms", (loops[1] - loops[0]) / n * 1000);
  Print("draw_extra_ms", (drawSouls - drawNone) / n * 1000);
  return 0;
}

// The game's own frame with `times` times the level's obstacles, enemies and bonuses.
int ChildScaling(int times) {
  StartGame(true);
  long frame = 1;
  for (; GameState != gsPlaying && frame < 200; ++frame) {
    Drive(frame, true);
    HostRunFrame();
  }
  for (int i = 1; i < times; ++i) {
    Game->SpawnObstacles();
    Game->SpawnEnemies();
    Game->SpawnBonuses();
  }
  Game->ShowGameSprites();
  RunTo(frame, 60);
  const double c0 = Cpu();
  const long first = frame;
  RunTo(frame, 660);
  Print("frame_us", (Cpu() - c0) / static_cast<double>(frame - first) * 1e6);
  Print("enemies", static_cast<double>(Game->GroundEnemies.size()));
  HostShutdown();
  return 0;
}

int ChildFirstFrame() {
  StartGame(false);
  HostRunFrame();
  // CPU of the whole process since it started, every thread.
  std::printf("shown_at %.9f\ncpu_s %.6f\nmenu_rss_mb %.1f\n", Wall(), Cpu(), RssKb() / 1024.0);
  std::fflush(stdout);
  HostShutdown();
  return 0;
}

// The main menu left alone at the game's frame cap.
int ChildStillMenu() {
  StartGame(false, 60);
  for (int i = 0; i < 240; ++i) HostRunFrame();  // the menu fades in over two seconds
  rusage r0{};
  getrusage(RUSAGE_SELF, &r0);
  const double w0 = Wall();
  const std::uint64_t p0 = EnginePresentedFrames();
  constexpr int kFrames = 180;
  for (int i = 0; i < kFrames; ++i) HostRunFrame();
  rusage r1{};
  getrusage(RUSAGE_SELF, &r1);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  const double cpu = sec(r1.ru_utime) - sec(r0.ru_utime) + sec(r1.ru_stime) - sec(r0.ru_stime);
  Print("cpu_pct", 100 * cpu / (Wall() - w0));
  Print("presents_per_60", static_cast<double>(EnginePresentedFrames() - p0) * 60 / kFrames);
  HostShutdown();
  return 0;
}

// A level in a window: its build time and the memory it holds.
int ChildLevel() {
  StartGame(false);
  long frame = 1;
  RunTo(frame, kStartFrame - 1);
  const double w0 = Wall();
  const double c0 = Cpu();
  // The frame of the Start press, the loading frame that builds the level, and
  // the level's first frame drawn.
  for (int shown = 0; shown < 2 && frame < 200; ++frame) {
    Drive(frame, true);
    HostRunFrame();
    if (GameState == gsPlaying) ++shown;
  }
  Print("build_s", Wall() - w0);
  Print("build_cpu_s", Cpu() - c0);
  RunTo(frame, 600);
  Print("rss_mb", RssKb() / 1024.0);
  if (gv::WindowTarget()) Print("texture_mb", static_cast<double>(gv::WindowTarget()->TextureBytes()) / (1 << 20));
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  Print("peak_mb", static_cast<double>(r.ru_maxrss) / 1024.0);
  HostShutdown();
  return 0;
}

// --- The busy game: half an hour of play over menus and levels --------------------------
// A player that looks at the game's state as a person looks at the screen:
// through the options, the help pages and the records, then into a level,
// walking east (now and then back), striking, jumping, casting and switching
// spells, aiming and clicking the crossbow, pausing; after a game over it
// types a name into the table, answers no to sending, and starts again. Past
// half an hour its next record ends the game at the question whether to send
// the score, where the game's recording of the run stops. The game records
// itself exactly as a player's game does, on the runner's clock of 16,667
// microseconds a frame, so the recording is the same on every run.
constexpr long kHalfHour = 108'000;  // 30 minutes at 60 frames a second
long gBusyFrames = kHalfHour;        // --busy-frames: a shorter game for the score server's benchmark

class BusyPlayer {
 public:
  // This frame's input, before it runs. True once the game waits at the send
  // question of a record past half an hour: the recording ends there.
  bool Input(long frame) {
    for (int code : tapped_) EngineKeyRelease(code);
    tapped_.clear();
    if (GameState != state_) {
      state_ = GameState;
      since_ = frame;
      if (state_ != gsPlaying && state_ != gsPaused) Hold(0);
    }
    const long t = frame - since_;
    switch (state_) {
      case gsMainMenu: MainMenuInput(t); break;
      case gsOptions:
        if (t == 20 || t == 40) Tap(key::Down);
        if (t == 30) Tap(key::Right);  // toggles an option of the working copy; Escape drops it
        if (t == 70) Tap(key::Escape);
        break;
      case gsHelp:
        if (t >= 20 && t <= 200 && t % 30 == 20) Tap(t < 120 ? key::Enter : key::Right);
        if (t == 230) Tap(key::Escape);
        break;
      case gsRecords:
        if (t == 90) Tap(key::Escape);
        break;
      case gsQuitConfirm:
      case gsLeaveGameConfirm:
      case gsClearRecordsConfirm:
      case gsSendFailed:
        if (t == 30) Tap(key::Escape);
        break;
      case gsPlaying: PlayingInput(frame); break;
      case gsPaused:
        if (t == 45) Tap(key::Pause);
        break;
      case gsGameOver:
        if (t == 150) Tap(key::Escape);
        break;
      case gsRecordEntryName:
        // Q W E: three letters of the name, then Enter ends it.
        if (t == 30) Tap(16);
        if (t == 36) Tap(17);
        if (t == 42) Tap(18);
        if (t == 55) Tap(key::Enter);
        break;
      case gsRecordEntryCountry:
        if (t == 30) Tap(key::Enter);
        break;
      case gsRecordEntry:
        // Down to "OK", then Enter.
        if (t >= 20 && t % 10 == 0) Tap(RecordEntry->Selection == 3 ? key::Enter : key::Down);
        break;
      case gsSendScoreConfirm:
        // The frame that began at the question ran: the recording ends before it.
        if (frame > gBusyFrames && t >= 1) return true;
        if (t == 30) Tap(key::Escape);
        break;
      default: break;
    }
    return false;
  }

 private:
  void Tap(int code) {
    EngineKeyPress(code);
    tapped_.push_back(code);
  }
  // Holds one walking key (0: none).
  void Hold(int code) {
    if (held_ == code) return;
    if (held_ != 0) EngineKeyRelease(held_);
    held_ = code;
    if (held_ != 0) EngineKeyPress(held_);
  }

  // Each visit to the main menu opens its next screen of the tour; the game
  // starts from it once per round.
  void MainMenuInput(long t) {
    static constexpr int kTour[] = {2, 4, 3, 1, 4, 1, 1, 2, 1, 3, 1};
    static constexpr std::size_t kRepeatFrom = 4;
    if (t < 30 || t % 8 != 0) return;
    const int goal = kTour[tour_];
    if (MainMenu->Selection != goal) {
      Tap(MainMenu->Selection < goal ? key::Down : key::Up);
      return;
    }
    Tap(key::Enter);
    tour_ = tour_ + 1 < std::size(kTour) ? tour_ + 1 : kRepeatFrom;
  }

  void PlayingInput(long frame) {
    // Mostly east; a second back west every fifteen seconds. Past half an
    // hour the hero only walks, so the game heads for its end.
    const bool late = frame > gBusyFrames;
    // A lava pit lies 1290 to 1414 pixels into every 1600 of the level: the
    // player jumps it, and never walks back towards it.
    // A stone or a stub in the way is jumped too (the hero has not moved for
    // a third of a second); a jump that would come down in the pit is steered
    // back before it.
    const THero* hero = Game->Hero.get();
    if (!hero) return;
    const int along = hero->X % 1600;
    const bool nearPit = along > 1000 && along < 1290, afterPit = along >= 1290 && along < 1600;
    const bool inAir = hero->Rising || hero->Falling || hero->TakingOff;
    if (!inAir) takeOff_ = along;
    stillFrames_ = hero->X == lastX_ ? stillFrames_ + 1 : 0;
    lastX_ = hero->X;
    if (inAir && takeOff_ < 1200 && along >= 1220 && along < 1290) {
      Hold(key::Left);
    } else {
      Hold(frame % 900 >= 600 && frame % 900 < 660 && !afterPit ? key::Left : key::Right);
    }
    if ((nearPit && along >= 1240) || stillFrames_ >= 20) Tap(key::Up);
    if (late) return;
    if (frame % 12 == 0) Tap(key::LeftCtrl);
    if (frame % 45 == 7 && !nearPit) Tap(key::Up);
    if (frame % 240 == 100) Tap(key::Space);
    if (frame % 700 == 350) Tap(key::A);
    if (frame % 6 == 0) {
      // The pointer sweeps the upper half of the view, as a crossbow's aim does.
      const int step = static_cast<int>(frame / 6 % 120);
      EngineMouseMove(100 + (step < 60 ? step : 120 - step) * 10, 120 + static_cast<int>(frame / 6 % 7) * 20);
    }
    if (frame % 90 == 45) EngineMouseClick(0);
    if (frame % 5000 == 2500) Tap(key::Pause);
  }

  std::vector<int> tapped_;
  int held_ = 0;
  int state_ = -1;
  long since_ = 0;
  std::size_t tour_ = 0;
  int takeOff_ = 0;  // where along its segment the hero last stood on the ground
  int lastX_ = 0;
  int stillFrames_ = 0;
};

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Plays the busy game and writes its recording to `path`; prints what a
// score's claim needs (the score, level, name and country in hex).
int ChildMakeBusy(const std::string& path) {
  // The run's table and settings stay in a folder of its own.
  std::string dataDir = "/tmp/grimvale-bench-data-XXXXXX";
  if (!mkdtemp(dataDir.data())) return 1;
  SetDataDir(dataDir);
  StartGame(true);
  InstallGamepadContext();
  // A table any score enters, so the games end in a record and the question.
  for (TRecordEntry& entry : Records.entries) entry.score = -1;
  constexpr std::uint32_t kSeed = 7;
  RandomSeed(kSeed);
  EngineSetFrameClock(0);
  RunRecorder recorder;
  recorder.Start(kSeed, Language::Russian);
  HostSetFrameObserver([&recorder] { recorder.Frame(static_cast<std::uint8_t>(UploadThread->LatchResult())); });
  UploadThread->SetLatching(true);
  BusyPlayer player;
  std::int64_t clock = 0;
  long frame = 1;
  bool ended = false;
  int levels = 0, games = 0, level = 0;
  for (; frame <= 3 * gBusyFrames + 20000; ++frame) {
    const std::uint8_t before = GameState;
    if (player.Input(frame)) {
      ended = true;
      break;
    }
    clock += 16667;
    EngineSetFrameClock(clock);
    if (!HostRunFrame()) break;
    if (Game->Level != level) {
      levels += Game->Level > level;
      level = Game->Level;
    }
    if (GameState == gsHeroDying && before != gsHeroDying) ++games;
  }
  HostSetFrameObserver(nullptr);
  if (!ended) {
    std::cerr << "grimvale-bench: the busy game did not end at a send question (frame " << frame << ", state "
              << static_cast<int>(GameState) << ")\n";
    return 1;
  }
  // The frames up to the question's first: replayed, the game stands there.
  const std::vector<std::uint8_t> bytes = recorder.FinishAtSendQuestion();
  recording::Header header;
  std::int64_t frames = 0;
  std::string error;
  if (!recording::Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {}, header,
                       frames, [](const recording::Frame&) { return true; }, error)) {
    std::cerr << "grimvale-bench: the busy game's recording does not read back: " << error << "\n";
    return 1;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The claim grimvale-verify checks it against, as its options.
  std::ofstream claim(path + ".claim", std::ios::trunc);
  claim << "--score " << Game->Score << " --level " << Game->Level << " --name-hex " << Hex(RecordEntry->EntryName);
  if (!Settings.country.str().empty()) claim << " --country-hex " << Hex(Settings.country.str());
  claim << "\n";
  if (!out.flush() || !claim.flush()) return 1;
  std::printf("frames %lld\nbytes %zu\nscore %lld\nlevel %d\nlevels %d\ngames %d\n", static_cast<long long>(frames),
              bytes.size(), static_cast<long long>(Game->Score), static_cast<int>(Game->Level), levels, games);
  HostShutdown();
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return 0;
}

// A recording replayed in this process as the runner (songs followed) or the
// verifier (`quiet`: songs left still) replays it: the start (the game's
// creation and the recording's reading) and the frames timed apart.
int ChildReplay(const std::string& path, bool quiet) {
  std::string dataDir = "/tmp/grimvale-bench-data-XXXXXX";
  if (!mkdtemp(dataDir.data())) return 1;
  SetDataDir(dataDir);
  const double c0 = Cpu();
  DemoHeader header;
  recording::FrameList frames;
  std::string error;
  if (!LoadRecording(path, header, frames, error)) {
    std::cerr << "grimvale-bench: " << error << "\n";
    return 1;
  }
  HostOptions options;
  options.gameDir = gGameDir;
  options.headless = true;
  options.followSongs = !quiet;
  StartReplay(header, options);
  const double c1 = Cpu();
  std::int64_t clock = 0;
  for (std::size_t i = 0; i < frames.Size(); ++i) {
    ApplyRecordedFrame(frames, i, clock);
    if (!HostRunFrame()) return 1;
  }
  const double c2 = Cpu();
  Print("start_ms", (c1 - c0) * 1000);
  Print("frame_us", (c2 - c1) / static_cast<double>(frames.Size()) * 1e6);
  Print("fps", static_cast<double>(frames.Size()) / (c2 - c1));
  Print("at_question", GameState == gsSendScoreConfirm);
  HostShutdown();
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return 0;
}

// --- The parent ------------------------------------------------------------------------
std::string gSelf;

struct ChildResult {
  std::map<std::string, double> values;
  double startedAt = 0;
  bool ok = false;
};

// A program started with `args` (args[0] its path): its standard output,
// its exit status and the processor time (user + system) it took from its
// start to its exit. Its standard error is dropped: the game's own warnings
// (no audio device and the like) would bury the table. `input`, when named,
// is its standard input.
struct Spawned {
  bool started = false;
  int status = 0;
  std::string out;
  double cpu = 0;
  double startedAt = 0;
};

Spawned Spawn(std::vector<std::string> args, const std::string& input = "") {
  Spawned result;
  int out[2];
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  result.startedAt = Wall();
  const int rc = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return result;
  }
  result.started = true;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof(buffer))) > 0) result.out.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  rusage usage{};
  while (wait4(pid, &result.status, 0, &usage) < 0 && errno == EINTR) {
  }
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  result.cpu = sec(usage.ru_utime) + sec(usage.ru_stime);
  return result;
}

ChildResult RunChild(const std::vector<std::string>& args) {
  ChildResult result;
  std::vector<std::string> all{gSelf, "--game-dir", gGameDir, "--child"};
  all.insert(all.end(), args.begin(), args.end());
  const Spawned run = Spawn(all);
  result.startedAt = run.startedAt;
  result.ok = run.started && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
  std::istringstream lines(run.out);
  std::string key;
  double value = 0;
  while (lines >> key >> value) result.values[key] = value;
  if (!result.ok) std::cerr << "grimvale-bench: child " << args[0] << " failed\n";
  return result;
}

// Every value the child prints, over `runs` runs of it (failed runs left
// out); "wait_s" is the time from its start to its "shown_at" mark.
using Series = std::map<std::string, std::vector<double>>;
Series Collect(const std::vector<std::string>& args, int runs) {
  Series series;
  for (int i = 0; i < runs; ++i) {
    ChildResult r = RunChild(args);
    if (!r.ok) continue;
    for (const auto& [key, value] : r.values) series[key].push_back(value);
    if (r.values.count("shown_at")) series["wait_s"].push_back(r.values["shown_at"] - r.startedAt);
  }
  return series;
}

// Another program of the game (the runner, the verifier) as a whole process:
// the processor time it took from its start to its exit, and its first line
// of output.
struct ProgramRun {
  bool ok = false;
  double cpu = 0;
  std::string firstLine;
};

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& input = "") {
  const Spawned run = Spawn(args, input);
  return {run.started && WIFEXITED(run.status), run.cpu, run.out.substr(0, run.out.find('\n'))};
}

std::vector<std::uint8_t> Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Row {
  std::string figure;
  std::string value;
  std::string goal;
  bool met;
};

std::string Fixed(double v, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.*f", digits, v);
  return buffer;
}

// Replay speed and recording size. The busy game (half an hour of play over
// menus and levels, made by a child of this benchmark) is replayed by the
// runner (--demo) and checked by the verifier, each a whole process timed from
// its start to its exit; its first frame alone gives a process's start cost,
// and the rest the cost of a frame. The same replay in one process times the
// game loop alone. Recording sizes come from the busy game and from the demos
// of real play (saved again in the compact form by the runner).
void ReplayRows(std::vector<Row>& rows, int runs) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() / ("grimvale-bench-replay-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work / "game", ec);
  // A game folder of its own: the replays write the table and the settings
  // into its data/, never into the build's.
  for (const char* sub : {"data", "sound", "wdata", "en"}) {
    if (fs::exists(fs::path(gGameDir) / sub)) {
      fs::copy(fs::path(gGameDir) / sub, work / "game" / sub, fs::copy_options::recursive, ec);
    }
  }
  const std::string game = (work / "game").string();
  const std::string busy = (work / "busy.rec").string();
  ChildResult made = RunChild({"make-busy", busy});
  if (!made.ok) {
    rows.push_back({"replay: the busy game could not be made", "-", "-", false});
    return;
  }
  const double frames = made.values["frames"];
  // The busy game's first frame alone: what a process costs before its frames.
  const std::string first = (work / "first.rec").string();
  {
    const std::vector<std::uint8_t> bytes = Slurp(busy);
    recording::Header header;
    std::int64_t count = 0;
    std::string error;
    recording::Writer writer;
    recording::Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {}, header, count,
                    [&](const recording::Frame& frame) {
                      if (!writer.Started()) writer.Start(header);
                      writer.AddFrame(frame.clockStep, frame.events);
                      return false;
                    },
                    error);
    const std::vector<std::uint8_t> one = writer.Finish();
    std::ofstream(first, std::ios::binary).write(reinterpret_cast<const char*>(one.data()),
                                                 static_cast<std::streamsize>(one.size()));
  }
  std::vector<std::string> claim;
  {
    std::ifstream in(busy + ".claim");
    std::string word;
    while (in >> word) claim.push_back(word);
  }
  const std::string dir = fs::path(gSelf).parent_path().string();
  const std::string runner = dir + "/grimvale-headless", verifier = dir + "/grimvale-verify";
  std::vector<std::string> verify = {verifier, "--game-dir", game};
  verify.insert(verify.end(), claim.begin(), claim.end());

  std::vector<double> runnerAll, runnerFirst, verifyAll, verifyFirst;
  bool verified = true;
  for (int i = 0; i < runs; ++i) {
    const ProgramRun a = RunProgram({runner, "--game-dir", game, "--demo", busy});
    const ProgramRun b = RunProgram({runner, "--game-dir", game, "--demo", first});
    const ProgramRun c = RunProgram(verify, busy);
    const ProgramRun d = RunProgram(verify, first);
    if (a.ok) runnerAll.push_back(a.cpu);
    if (b.ok) runnerFirst.push_back(b.cpu);
    if (c.ok) verifyAll.push_back(c.cpu);
    if (d.ok) verifyFirst.push_back(d.cpu);
    verified = verified && c.firstLine.rfind("verified ", 0) == 0;
  }
  auto process = [&](const char* who, const std::vector<double>& all, const std::vector<double>& one) {
    const double whole = Median(all), start = Median(one);
    const double fps = frames / whole;
    rows.push_back({std::string("replay, whole process: ") + who + " frames/s (CPU)",
                    Fixed(fps, 0) + " (" + Fixed(whole, 3) + " s)", ">= 200000", fps >= 200000});
    rows.push_back({std::string("  its start (CPU); its frame after the start"),
                    Fixed(start * 1000, 1) + " ms; " + Fixed((whole - start) / (frames - 1) * 1e6, 2) + " us", "-",
                    true});
  };
  std::cout << "replay: the busy game has " << Fixed(frames, 0) << " frames (" << Fixed(frames / 3600, 1)
            << " min; " << Fixed(made.values["games"], 0) << " games, " << Fixed(made.values["levels"], 0)
            << " levels begun), ends at the send question with score " << Fixed(made.values["score"], 0)
            << " on level " << Fixed(made.values["level"], 0) << "\n";
  process("runner --demo", runnerAll, runnerFirst);
  process("grimvale-verify", verifyAll, verifyFirst);
  rows.push_back({"  the verifier's verdict on the busy game", verified ? "verified" : "NOT VERIFIED", "verified",
                  verified});
  for (const bool quiet : {false, true}) {
    Series in = Collect({quiet ? "replay-quiet" : "replay", busy}, runs);
    const double fps = Median(in["fps"]);
    rows.push_back({std::string("replay in one process, frames alone: ") + (quiet ? "as the verifier" : "as the runner") +
                        " frames/s (CPU)",
                    Fixed(fps, 0) + " (" + Fixed(Median(in["frame_us"]), 2) + " us; start " +
                        Fixed(Median(in["start_ms"]), 1) + " ms)",
                    "-", Median(in["at_question"]) == 1});
  }

  // Recording size per minute of play: 200 KB in half an hour at most. A
  // minute is one of the recording's own clock (the demos of real play were
  // recorded at 10 to 20 frames a second on a virtual display, not 60). The
  // header (the table, the settings) is a fixed cost, which weighs heavily in
  // a few seconds of play: the frames alone are what a long game adds.
  constexpr double kMostPerMinute = 200.0 * 1024 / 30;
  auto size = [&](const std::string& name, const std::string& path) {
    const std::vector<std::uint8_t> bytes = Slurp(path);
    recording::Header header;
    std::int64_t count = 0, micros = 0;
    std::string error;
    if (!recording::Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {}, header,
                         count,
                         [&](const recording::Frame& frame) {
                           micros += frame.clockStep;
                           return true;
                         },
                         error) ||
        micros <= 0) {
      rows.push_back({"recording size per minute: " + name, "cannot be read", "-", false});
      return;
    }
    recording::Writer empty;
    empty.Start(header);
    const double minutes = static_cast<double>(micros) / 60e6;
    const double perMinute = static_cast<double>(bytes.size()) / minutes;
    const double framesPerMinute = static_cast<double>(bytes.size() - empty.Finish().size()) / minutes;
    rows.push_back({"recording size per minute: " + name,
                    Fixed(perMinute / 1024, 2) + " KB (" + Fixed(static_cast<double>(bytes.size()) / 1024, 1) +
                        " KB / " + Fixed(minutes, 2) + " min, " + Fixed(static_cast<double>(count), 0) +
                        " frames; frames alone " + Fixed(framesPerMinute / 1024, 2) + " KB)",
                    "<= 6.67 KB", framesPerMinute <= kMostPerMinute});
  };
  size("the busy game", busy);
  for (const char* demo : {"level", "menus"}) {
    const std::string source = std::string(GRIMVALE_SOURCE_DIR) + "/tests/e2e/demos/" + demo + ".demo";
    const std::string saved = (work / (std::string(demo) + ".rec")).string();
    RunProgram({runner, "--game-dir", game, "--demo", source, "--save-recording", saved});
    size(std::string("demo ") + demo + " (real play)", saved);
  }
  fs::remove_all(work, ec);
}

int Parent(int runs) {
  const char* display = std::getenv("DISPLAY");
  const bool haveDisplay = display && *display;
  if (!haveDisplay) setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::cout << "grimvale-bench: game folder " << gGameDir << ", window figures on "
            << (haveDisplay ? std::string("display ") + display : std::string("SDL's dummy video driver"))
            << ", medians of " << runs << " runs\n"
            << std::flush;
  std::vector<Row> rows;

  const double fps = Median(Collect({"headless-fps"}, runs)["fps"]);
  rows.push_back({"headless frames/s, busy level (CPU time)", Fixed(fps, 0), ">= 150000", fps >= 150000});
  ReplayRows(rows, runs);

  Series draw = Collect({"draw"}, runs);
  const double ratio = Median(draw["ratio"]);
  rows.push_back({"level frame draw: engine / plain SDL2 (software renderer)",
                  Fixed(ratio, 2) + " (" + Fixed(Median(draw["engine_ms"]), 2) + " / " +
                      Fixed(Median(draw["plain_ms"]), 2) + " ms)",
                  "about 1.2", ratio <= 1.25});

  // Two cases run alternately, so a busy spell of the machine weighs on both,
  // each judged by its fastest run: on a shared virtual machine a whole
  // process can run at half speed (its pages, its core's neighbours), and a
  // median of a few runs then compares one case's slow runs with the other's
  // fast ones. Noise only ever adds time.
  auto compare = [&](const char* figure, const std::string& mode, const char* base, const char* more,
                     const std::string& key, const char* unit, int digits, const char* goal, double bound) {
    std::vector<double> a, b;
    for (int i = 0; i < runs; ++i) {
      ChildResult x = RunChild({mode, base});
      ChildResult y = RunChild({mode, more});
      if (x.ok && y.ok) {
        a.push_back(x.values[key]);
        b.push_back(y.values[key]);
      }
    }
    const double fastA = a.empty() ? NAN : *std::min_element(a.begin(), a.end());
    const double fastB = b.empty() ? NAN : *std::min_element(b.begin(), b.end());
    const double ratio = fastB / fastA;
    rows.push_back({figure,
                    Fixed(ratio, 2) + " (" + Fixed(fastB, digits) + " / " + Fixed(fastA, digits) + " " + unit + ")",
                    goal, ratio <= bound});
  };
  // Each run compares the two in one process; the table shows the medians.
  Series souls = Collect({"souls", "16"}, runs);
  const double soulsRatio = Median(souls["ratio"]);
  rows.push_back({"frame with 16 souls / with none (loop + draw, CPU)",
                  Fixed(soulsRatio, 2) + " (" + Fixed(Median(souls["souls_ms"]), 2) + " / " +
                      Fixed(Median(souls["none_ms"]), 2) + " ms)",
                  "<= 1.10", soulsRatio <= 1.10});
  // The same with no souls at all: the method's own bias, which should be none.
  const double controlRatio = Median(Collect({"souls", "0"}, runs)["ratio"]);
  rows.push_back({"  the same with 0 souls (the method's check)", Fixed(controlRatio, 2), "about 1.00",
                  controlRatio >= 0.97 && controlRatio <= 1.03});
  compare("game frame with 4x objects / 1x (CPU)", "scaling", "1", "4", "frame_us", "us", 1, "<= 4.5", 4.5);

  Series first = Collect({"first-frame"}, runs);
  const double firstCpu = Median(first["cpu_s"]);
  // The machine is shared: CPU time is what the game spends, wall time what it waited too.
  rows.push_back({"first menu frame after start (CPU; wall)",
                  Fixed(firstCpu, 3) + " s; " + Fixed(Median(first["wait_s"]), 3) + " s", "<= 0.3 s",
                  firstCpu <= 0.3});

  Series level = Collect({"level"}, runs);
  const double buildCpu = Median(level["build_cpu_s"]), peak = Median(level["peak_mb"]);
  rows.push_back({"level build to its first frame (CPU; wall)",
                  Fixed(buildCpu, 3) + " s; " + Fixed(Median(level["build_s"]), 3) + " s", "<= 0.1 s",
                  buildCpu <= 0.1});
  rows.push_back({"memory in a level: peak RSS (RSS now)",
                  Fixed(peak, 0) + " MB (" + Fixed(Median(level["rss_mb"]), 0) + " MB)", "<= 120 MB", peak <= 120});

  Series still = Collect({"still-menu"}, runs);
  const double cpuPct = Median(still["cpu_pct"]), presents = Median(still["presents_per_60"]);
  rows.push_back({"main menu left alone: CPU (% of a core)", Fixed(cpuPct, 1) + " %", "<= 10 %", cpuPct <= 10});
  rows.push_back({"main menu left alone: frames presented per 60", Fixed(presents, 0), "0", presents == 0});
  // What a screenshot costs the frame it is taken after, and the whole of it
  // (drawn, compressed, written) when taken in one go.
  const double shotQueued = Median(draw["screenshot_queued_cpu_ms"]);
  rows.push_back({"screenshot of the busy level: on the frame path (CPU)", Fixed(shotQueued, 1) + " ms", "<= 10 ms",
                  shotQueued <= 10});
  rows.push_back({"  the whole screenshot, compressed, in one go (CPU; wall)",
                  Fixed(Median(draw["screenshot_cpu_ms"]), 1) + " ms; " + Fixed(Median(draw["screenshot_ms"]), 1) + " ms",
                  "-", true});

  std::size_t width = 0;
  for (const Row& row : rows) width = std::max(width, row.figure.size());
  std::cout << "\n";
  for (const Row& row : rows) {
    std::cout << row.figure << std::string(width + 2 - row.figure.size(), ' ') << row.value
              << std::string(row.value.size() < 28 ? 28 - row.value.size() : 1, ' ') << "goal " << row.goal
              << (row.met ? "  ok" : "  MISSED") << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int runs = 5;
  std::string child;
  int childArg = 0;
  std::string childPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--game-dir" && i + 1 < args.size()) {
      gGameDir = args[++i];
    } else if (args[i] == "--make-busy" && i + 1 < args.size()) {
      // The busy game's recording alone (and its claim in FILE.claim), for
      // the score server's benchmark of verified uploads.
      child = "make-busy";
      childPath = args[++i];
    } else if (args[i] == "--busy-frames" && i + 1 < args.size()) {
      gBusyFrames = std::max(1L, std::atol(args[++i].c_str()));
    } else if (args[i] == "--runs" && i + 1 < args.size()) {
      runs = std::max(1, std::atoi(args[++i].c_str()));
    } else if (args[i] == "--child" && i + 1 < args.size()) {
      child = args[++i];
      if (i + 1 < args.size() && std::isdigit(static_cast<unsigned char>(args[i + 1][0]))) {
        childArg = std::atoi(args[++i].c_str());
      } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
        childPath = args[++i];
      }
    } else {
      std::cerr << "usage: grimvale-bench [--game-dir DIR] [--runs N] | [--game-dir DIR] --make-busy FILE [--busy-frames N]\n";
      return 2;
    }
  }
  std::error_code ec;
  gSelf = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (gGameDir.empty()) gGameDir = std::filesystem::path(gSelf).parent_path().string();
  if (child.empty()) return Parent(runs);
  // A frame's cost is read in microseconds: a process moved between cores
  // mid-measure pays for cold caches, which showed as runs up to twice as
  // slow. The single-threaded figures stay on the core they started on.
  if (child == "headless-fps" || child == "draw" || child == "souls" || child == "scaling") {
    cpu_set_t one;
    CPU_ZERO(&one);
    const int cpu = sched_getcpu();
    if (cpu >= 0) {
      CPU_SET(cpu, &one);
      sched_setaffinity(0, sizeof(one), &one);
    }
  }
  if (child == "headless-fps") return ChildHeadlessFps();
  if (child == "draw") return ChildDraw();
  if (child == "souls") return ChildSouls(childArg);
  if (child == "scaling") return ChildScaling(childArg);
  if (child == "first-frame") return ChildFirstFrame();
  if (child == "still-menu") return ChildStillMenu();
  if (child == "level") return ChildLevel();
  if (child == "make-busy") return ChildMakeBusy(childPath);
  if (child == "replay") return ChildReplay(childPath, false);
  if (child == "replay-quiet") return ChildReplay(childPath, true);
  std::cerr << "grimvale-bench: unknown child " << child << "\n";
  return 2;
}
