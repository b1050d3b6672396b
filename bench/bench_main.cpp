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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "app/mainform.h"
#include "app/shell.h"
#include "engine/host.h"
#include "engine/internal.h"
#include "engine/observe.h"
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

// --- The parent ------------------------------------------------------------------------
std::string gSelf;

struct ChildResult {
  std::map<std::string, double> values;
  double startedAt = 0;
  bool ok = false;
};

ChildResult RunChild(const std::vector<std::string>& args) {
  ChildResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The game's own warnings (no audio device and the like) would bury the table.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all{gSelf, "--game-dir", gGameDir, "--child"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  result.startedAt = Wall();
  const int rc = posix_spawn(&pid, gSelf.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return result;
  }
  std::string text;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(out[0], buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::istringstream lines(text);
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
  const double shotCpu = Median(draw["screenshot_cpu_ms"]);
  rows.push_back({"screenshot of the busy level (CPU; wall)",
                  Fixed(shotCpu, 1) + " ms; " + Fixed(Median(draw["screenshot_ms"]), 1) + " ms", "<= 10 ms",
                  shotCpu <= 10});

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
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--game-dir" && i + 1 < args.size()) {
      gGameDir = args[++i];
    } else if (args[i] == "--runs" && i + 1 < args.size()) {
      runs = std::max(1, std::atoi(args[++i].c_str()));
    } else if (args[i] == "--child" && i + 1 < args.size()) {
      child = args[++i];
      if (i + 1 < args.size() && std::isdigit(static_cast<unsigned char>(args[i + 1][0]))) {
        childArg = std::atoi(args[++i].c_str());
      }
    } else {
      std::cerr << "usage: grimvale-bench [--game-dir DIR] [--runs N]\n";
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
  std::cerr << "grimvale-bench: unknown child " << child << "\n";
  return 2;
}
