// The host: SDL setup, the window, audio, the clock, window timers, the frame
// loop, path resolution and starting other programs.
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <iostream>
#include <iterator>

#include "engine/gamepad.h"
#include "engine/gamepad_sdl.h"
#include "engine/internal.h"
#include "platform/platform.h"

namespace gv {

namespace {

struct Timer {
  int intervalMs = 0;
  std::function<void()> handler;
  bool enabled = false;
  GameTime since = 0;  // when enabled or last fired
};

enum class PendingWindowEvent { Close, Minimize, Maximize, CaptionDoubleClick, Activate };

struct Host {
  bool initialized = false;
  HostOptions options;
  bool sdlVideo = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<RenderTarget> target;
  // Full screen: the frame is drawn into this 800 x 600 canvas, which is then
  // scaled onto the desktop with black bars.
  bool fullScreen = false;
  int windowScale = 1;  // how many times the window enlarges the picture
  SDL_Texture* canvas = nullptr;
  bool audioOpen = false;
  bool audioSubsystem = false;

  bool engineRunning = false;
  bool exitRequested = false;
  EngineHooks hooks;
  bool mainClosed = false;

  // Clock: headless runs count frames; real runs read the performance counter.
  GameTime timeBase = 0;
  std::uint64_t framesSinceBase = 0;
  // The frame clock: one value per frame, in microseconds after timeBase.
  bool manualClock = false;
  std::int64_t clockMicros = 0;
  // The clock's reading while it stands still (a frame clock, a headless
  // frame): worked out once, not at every read. Cleared by every change above.
  bool nowKnown = false;
  GameTime now = 0;
  std::function<void()> frameObserver;
  // With the frame clock the system pointer is read once per frame too.
  bool framePointer = false;
  int framePointerX = 0, framePointerY = 0;
  Uint64 counterBase = 0;
  Uint64 lastFrameCounter = 0;

  std::vector<Timer> timers;  // id = index + 1
  WindowEventHandlers windowHandlers;
  std::vector<PendingWindowEvent> pendingEvents;
  // The window events the game's handlers got in this frame, for its recording.
  std::vector<PendingWindowEvent> windowEventsOfFrame;

  // Headless stand-ins for the window system.
  WindowState headlessState = WindowState::Normal;
  HostRect headlessWindow{0, 0, kScreenW, kScreenH};
  int pointerX = 0, pointerY = 0;

  std::map<std::string, Mix_Chunk*> chunks;
  std::vector<pid_t> children;
  bool relaunchRequested = false;
  std::vector<std::string> shellOpens;  // every target handed to the opener, for tests
  std::uint64_t presents = 0;           // frames shown in the window
  bool particlesShown = false;          // the last presented frame had particles
};

Host& H() {
  static Host host;
  return host;
}

std::string ExecutableFolder() {
  const std::filesystem::path exe = PathFromUtf8(PlatformExecutablePath());
  if (exe.empty() || !exe.has_parent_path()) return ".";
  return Utf8FromPath(exe.parent_path());
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(PathFromUtf8(path), ec);
}

#ifndef GRIMVALE_ASSETS_FROM_BIN
#define GRIMVALE_ASSETS_FROM_BIN "../share/grimvale"
#endif

// A built program finds its assets beside it; an installed one in the data
// folder of its prefix.
std::string DefaultGameFolder() {
  const std::string exeFolder = ExecutableFolder();
  if (PathExists(exeFolder + "/data")) return exeFolder;
  const std::string installed = exeFolder + "/" + GRIMVALE_ASSETS_FROM_BIN;
  return PathExists(installed + "/data") ? installed : exeFolder;
}

// One listing per folder of the game's files, read once: a game file name is
// then resolved without touching the disk. A name the listing lacks makes the
// folder be read again when it has changed since (a file added after start).
struct FolderListing {
  bool exists = false;
  std::filesystem::file_time_type changed{};
  std::set<std::string> names;
  std::map<std::string, std::string> byLowerName;  // the first entry of each caseless name
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ReadListing(const std::string& folder, FolderListing& listing) {
  namespace fs = std::filesystem;
  listing = FolderListing{};
  std::error_code ec;
  const fs::path path = PathFromUtf8(folder);
  if (!fs::is_directory(path, ec)) return false;
  const fs::file_time_type changed = fs::last_write_time(path, ec);
  if (ec) return false;
  fs::directory_iterator entries(path, ec);
  if (ec) return false;
  listing.exists = true;
  listing.changed = changed;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = Utf8FromPath(entry.path().filename());
    listing.names.insert(name);
    listing.byLowerName.emplace(Lower(name), name);
  }
  return true;
}

std::map<std::string, FolderListing>& Listings() {
  static std::map<std::string, FolderListing> listings;
  return listings;
}

// The entry of `folder` named `name`, exactly when there is one, else ignoring
// ASCII case; empty when there is none.
std::string FindInFolder(const std::string& folder, const std::string& name) {
  const std::string key = folder.empty() ? "/" : folder;
  auto [it, fresh] = Listings().try_emplace(key);
  FolderListing& listing = it->second;
  if (fresh) ReadListing(key, listing);
  auto look = [&]() -> std::string {
    if (listing.names.count(name)) return name;
    auto found = listing.byLowerName.find(Lower(name));
    return found == listing.byLowerName.end() ? std::string() : found->second;
  };
  std::string match = look();
  if (match.empty() && !fresh) {
    std::error_code ec;
    const std::filesystem::file_time_type changed = std::filesystem::last_write_time(PathFromUtf8(key), ec);
    const bool exists = !ec;
    if (exists != listing.exists || (exists && changed != listing.changed)) {
      ReadListing(key, listing);
      match = look();
    } else if (exists && PathExists(key + "/" + name)) {
      // Made within the folder time's resolution of the listing: same time, new file.
      listing.names.insert(name);
      listing.byLowerName.emplace(Lower(name), name);
      match = name;
    }
  }
  return match;
}

void FreeChunks() {
  Host& h = H();
  if (h.audioOpen) MixerHalt(-1);
  for (auto& entry : h.chunks) {
    if (entry.second) MixerFree(entry.second);
  }
  h.chunks.clear();
}

void CloseAudio() {
  Host& h = H();
  MusicStop();
  FreeChunks();
  if (h.audioOpen) {
    MixerClose();
    h.audioOpen = false;
  }
  if (h.audioSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    h.audioSubsystem = false;
  }
}

void OpenAudio() {
  Host& h = H();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::cerr << "grimvale: no audio device (" << SDL_GetError() << "), running silently" << std::endl;
    return;
  }
  h.audioSubsystem = true;
  constexpr int kRate = 44100;
  std::string error;
  if (!MixerOpen(kRate, error)) {
    std::cerr << "grimvale: the audio device cannot be opened (" << error << "), running silently" << std::endl;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    h.audioSubsystem = false;
    return;
  }
  h.audioOpen = true;
  MusicAttachMixer(kRate);
}

void DestroyWindow() {
  Host& h = H();
  h.target.reset();
  if (h.canvas) SDL_DestroyTexture(h.canvas);
  h.canvas = nullptr;
  h.fullScreen = false;
  if (h.renderer) SDL_DestroyRenderer(h.renderer);
  h.renderer = nullptr;
  if (h.window) SDL_DestroyWindow(h.window);
  h.window = nullptr;
}

void SelectDrawingSurface();

// The window's decorations are known once it is shown: an enlargement chosen
// by the game (not asked for) whose window with its title bar and borders does
// not fit the desktop's usable area becomes the largest that does.
void FitWindowToDesktop() {
  Host& h = H();
  if (!h.window || h.options.windowScale != 0 || h.windowScale < 2) return;
  SDL_Rect usable{};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(h.window));
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  // With this much room no title bar or border can matter.
  constexpr int kRoomForAnyFrame = 200;
  if (usable.w >= kScreenW * h.windowScale + kRoomForAnyFrame && usable.h >= kScreenH * h.windowScale + kRoomForAnyFrame)
    return;
  // The window manager tells the decorations (the frame extents) a moment
  // after the window is mapped: a quarter of a second at most, as without a
  // window manager there are none.
  int top = 0, left = 0, bottom = 0, right = 0;
  for (int waited = 0; waited < 25; ++waited) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(h.window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    if (top != 0 || left != 0 || bottom != 0 || right != 0) break;
    SDL_Delay(10);
  }
  const int scale = ChooseWindowScale(0, usable.w, usable.h, left + right, top + bottom);
  if (scale == h.windowScale) return;
  h.windowScale = scale;
  SDL_SetWindowSize(h.window, kScreenW * scale, kScreenH * scale);
  SDL_SetWindowPosition(h.window, usable.x + (usable.w - kScreenW * scale - left - right) / 2 + left,
                        usable.y + (usable.h - kScreenH * scale - top - bottom) / 2 + top);
  SelectDrawingSurface();
}

SDL_Window* CreateGameWindow(int scale) {
  return SDL_CreateWindow("Grimvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenW * scale,
                          kScreenH * scale, SDL_WINDOW_HIDDEN);
}

// The OpenGL renderer string of the renderer's current context; "" when the
// renderer is not OpenGL.
std::string GlRendererOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

SDL_Renderer* CreateSoftwareRenderer(SDL_Window* window) {
  // Straight to the window through the X server's shared memory: SDL would
  // otherwise present its software picture through OpenGL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void OpenWindow() {
  Host& h = H();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Rect usable{0, 0, kScreenW, kScreenH};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kScreenW, kScreenH};
  h.windowScale = ChooseWindowScale(h.options.windowScale, usable.w, usable.h);
  h.window = CreateGameWindow(h.windowScale);
  if (!h.window) {
    std::cerr << "grimvale: cannot open a window: " << SDL_GetError() << std::endl;
    return;
  }
  const std::string driver = PlatformEnvText("SDL_RENDER_DRIVER");
  if (!ChooseSoftwareDrawing(driver, PlatformEnvText("LIBGL_ALWAYS_SOFTWARE"), PlatformGpuDevicePresent())) {
    h.renderer = SDL_CreateRenderer(h.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // A GPU device is no promise that OpenGL uses it (Xvfb never does): ask
    // OpenGL itself, unless the player chose the driver. The software
    // renderer then starts on a fresh window, not on the OpenGL one.
    if (h.renderer && driver.empty() && IsSoftwareGl(GlRendererOf(h.renderer))) {
      SDL_DestroyRenderer(h.renderer);
      SDL_DestroyWindow(h.window);
      h.renderer = nullptr;
      h.window = CreateGameWindow(h.windowScale);
    }
  }
  // Software by choice, after OpenGL on the processor, or when OpenGL failed.
  if (h.window && !h.renderer) h.renderer = CreateSoftwareRenderer(h.window);
  if (!h.renderer) {
    std::cerr << "grimvale: cannot draw into the window: " << SDL_GetError() << std::endl;
    return;
  }
  h.target = std::make_unique<RenderTarget>(h.renderer, nullptr, h.window);
}

void StopEngine() {
  Host& h = H();
  if (!h.engineRunning) return;
  h.engineRunning = false;
  h.exitRequested = false;
  DestroyAllObjects();
  auto onExit = h.hooks.onExit;
  if (onExit) onExit();
}

// Where the picture lies in the window, in window coordinates (which are not
// the renderer's pixels on a high-density screen).
bool DrawsScaled() {
  const Host& h = H();
  return h.fullScreen || h.windowScale > 1;
}

HostRect PictureInWindow() {
  Host& h = H();
  if (!h.window || !DrawsScaled()) return {0, 0, kScreenW, kScreenH};
  int w = 0, hgt = 0;
  SDL_GetWindowSize(h.window, &w, &hgt);
  return ScaledPictureRect(w, hgt);
}

bool ParticlesShowing() {
  for (const auto& entry : State().particleSystems) {
    if (entry.second.visible && !entry.second.particles.empty()) return true;
  }
  return false;
}

bool SamePrints(const std::vector<PrintInfo>& a, const std::vector<PrintInfo>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PrintInfo& x, const PrintInfo& y) {
    return x.text == y.text && x.location.x == y.location.x && x.location.y == y.location.y &&
           x.size.x == y.size.x && x.size.y == y.size.y && x.spacing == y.spacing && x.font == y.font &&
           x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a && x.centered == y.centered &&
           x.overlay == y.overlay;
  });
}

void UpdatePointerFromWindow(int x, int y) {
  int px = 0, py = 0;
  WindowToPicture(PictureInWindow(), x, y, px, py);
  EngineMouseMove(px, py);
}

// Where the frame is drawn from now on: the canvas in full screen, else the
// window itself.
void SelectDrawingSurface() {
  Host& h = H();
  if (!h.renderer) return;
  if (DrawsScaled() && !h.canvas) {
    h.canvas = SDL_CreateTexture(h.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenW, kScreenH);
    if (!h.canvas) std::cerr << "grimvale: cannot scale the picture to the screen: " << SDL_GetError() << std::endl;
  }
  SDL_SetRenderTarget(h.renderer, DrawsScaled() ? h.canvas : nullptr);
}

// Shows what was drawn. In full screen the canvas goes onto the desktop as
// large as it fits with its shape kept, with sharp pixels when it is enlarged a
// whole number of times.
void PresentFrame() {
  Host& h = H();
  if (!h.renderer) return;
  if (!DrawsScaled() || !h.canvas) {
    SDL_RenderPresent(h.renderer);
    return;
  }
  SDL_SetRenderTarget(h.renderer, nullptr);
  int w = 0, hgt = 0;
  if (SDL_GetRendererOutputSize(h.renderer, &w, &hgt) != 0) w = kScreenW, hgt = kScreenH;
  const HostRect picture = ScaledPictureRect(w, hgt);
  const bool whole = picture.width % kScreenW == 0 && picture.height % kScreenH == 0;
  SDL_SetTextureScaleMode(h.canvas, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(h.renderer, 0, 0, 0, 255);
  SDL_RenderClear(h.renderer);
  const SDL_Rect to{picture.left, picture.top, picture.width, picture.height};
  SDL_RenderCopy(h.renderer, h.canvas, nullptr, &to);
  SDL_RenderPresent(h.renderer);
  SDL_SetRenderTarget(h.renderer, h.canvas);
}

// Handles one window event through the game's handlers; the default handling
// runs when a handler is missing or returns false.
void DispatchWindowEvent(PendingWindowEvent event) {
  Host& h = H();
  h.windowEventsOfFrame.push_back(event);
  const WindowEventHandlers handlers = h.windowHandlers;
  switch (event) {
    case PendingWindowEvent::Close:
      if (!(handlers.onCloseRequest && handlers.onCloseRequest())) HostCloseMainWindow();
      break;
    case PendingWindowEvent::Minimize:
      if (handlers.onMinimize && handlers.onMinimize()) {
        // Handled: the window must not stay minimised.
        if (h.window) SDL_RestoreWindow(h.window);
        h.headlessState = WindowState::Normal;
      } else if (!h.window) {
        h.headlessState = WindowState::Minimized;
      }
      break;
    case PendingWindowEvent::Maximize:
      if (handlers.onMaximize && handlers.onMaximize()) {
        if (h.window) SDL_RestoreWindow(h.window);
        h.headlessState = WindowState::Normal;
      } else if (!h.window) {
        h.headlessState = WindowState::Maximized;
      }
      break;
    case PendingWindowEvent::CaptionDoubleClick:
      if (handlers.onCaptionDoubleClick) handlers.onCaptionDoubleClick();
      break;
    case PendingWindowEvent::Activate:
      if (handlers.onActivate) handlers.onActivate();
      break;
  }
}

void ProcessEvents() {
  Host& h = H();
  h.windowEventsOfFrame.clear();
  std::vector<PendingWindowEvent> pending;
  pending.swap(h.pendingEvents);
  for (PendingWindowEvent e : pending) DispatchWindowEvent(e);
  if (!h.sdlVideo) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (h.options.playback) {
      if (event.type == SDL_QUIT ||
          (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        HostCloseMainWindow();
      } else if (event.type == SDL_WINDOWEVENT) {
        State().sceneChanged = true;
      }
      continue;
    }
    switch (event.type) {
      case SDL_QUIT:
        DispatchWindowEvent(PendingWindowEvent::Close);
        break;
      case SDL_WINDOWEVENT:
        State().sceneChanged = true;  // shown, exposed, resized: draw the picture again
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            DispatchWindowEvent(PendingWindowEvent::Close);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            DispatchWindowEvent(PendingWindowEvent::Minimize);
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            DispatchWindowEvent(PendingWindowEvent::Maximize);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            DispatchWindowEvent(PendingWindowEvent::Activate);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (!event.key.repeat) {
          const int code = ScanCodeFromSdl(event.key.keysym.scancode);
          if (code > 0) EngineKeyPress(code);
        }
        break;
      case SDL_KEYUP: {
        const int code = ScanCodeFromSdl(event.key.keysym.scancode);
        if (code > 0) EngineKeyRelease(code);
        break;
      }
      case SDL_MOUSEMOTION:
        UpdatePointerFromWindow(event.motion.x, event.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        UpdatePointerFromWindow(event.button.x, event.button.y);
        if (event.button.button == SDL_BUTTON_LEFT) EngineMouseClick(0);
        if (event.button.button == SDL_BUTTON_RIGHT) EngineMouseClick(1);
        if (event.button.button == SDL_BUTTON_MIDDLE) EngineMouseClick(2);
        break;
      default:
        GamepadSdlEvent(event);
        break;
    }
  }
}

void RunDueTimers() {
  Host& h = H();
  const GameTime now = iSystemTimer();
  // A handler may create, enable or disable timers: walk by index and look
  // each one up afresh. Each timer fires at most once per frame.
  const std::size_t count = h.timers.size();
  for (std::size_t i = 0; i < count && i < h.timers.size(); ++i) {
    Timer& timer = h.timers[i];
    if (!timer.enabled) continue;
    const GameTime interval = static_cast<GameTime>(timer.intervalMs) / 1000;
    if (now - timer.since + 1e-9L < interval) continue;
    timer.since = now;
    auto handler = timer.handler;
    if (handler) handler();
  }
}

}  // namespace

bool HostHeadless() { return H().options.headless; }

bool AudioOpen() { return H().audioOpen; }
RenderTarget* WindowTarget() { return H().target.get(); }

void PresentNow() { PresentFrame(); }

Mix_Chunk* LoadChunk(const std::string& resolved) {
  Host& h = H();
  auto it = h.chunks.find(resolved);
  if (it != h.chunks.end()) return it->second;
  Mix_Chunk* chunk = PathExists(resolved) ? MixerLoad(resolved) : nullptr;
  h.chunks.emplace(resolved, chunk);
  return chunk;
}

}  // namespace gv

using namespace gv;

// --- Setup --------------------------------------------------------------------------
void HostInit(const HostOptions& options) {
  InstallPixelMemory();
  Host& h = H();
  if (h.initialized && (h.options.headless != options.headless || !options.headless)) HostShutdown();
  h.initialized = true;
  h.options = options;
  if (h.options.gameDir.empty()) h.options.gameDir = DefaultGameFolder();
  while (h.options.gameDir.size() > 1 && h.options.gameDir.back() == '/') h.options.gameDir.pop_back();
  if (h.options.maxFps <= 0) h.options.maxFps = 60;

  MusicStop();
  MusicFreeAll();
  Listings().clear();
  EnginePadReleaseAll();
  HostSetGamepadContext({});
  ResetEngineState();
  FreeChunks();
  ClearResourceCaches();
  h.engineRunning = false;
  h.exitRequested = false;
  h.hooks = {};
  h.mainClosed = false;
  h.timers.clear();
  h.windowHandlers = {};
  h.pendingEvents.clear();
  h.headlessState = WindowState::Normal;
  h.headlessWindow = {0, 0, kScreenW, kScreenH};
  h.pointerX = kScreenW / 2;
  h.pointerY = kScreenH / 2;
  h.timeBase = 0;
  h.framesSinceBase = 0;
  h.manualClock = false;
  h.clockMicros = 0;
  h.nowKnown = false;
  h.frameObserver = nullptr;
  h.framePointer = false;
  h.counterBase = SDL_GetPerformanceCounter();
  h.lastFrameCounter = h.counterBase;

  if (!h.options.headless && !h.sdlVideo) {
    // The close button asks the game (a window event). Signals are the
    // host's (HostEndOnSignals), not a quit request the game could refuse.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::cerr << "grimvale: cannot start SDL video: " << SDL_GetError() << std::endl;
    } else {
      h.sdlVideo = true;
      IMG_Init(IMG_INIT_PNG);
      OpenWindow();
      OpenAudio();
      GamepadOpenSubsystem();
    }
  }
}

void HostShutdown() {
  Host& h = H();
  StopEngine();
  ResetEngineState();
  CloseAudio();
  MusicFreeAll();
  DestroyWindow();
  ClearResourceCaches();
  h.timers.clear();
  h.hooks = {};
  h.windowHandlers = {};
  if (h.sdlVideo) {
    GamepadCloseSubsystem();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    h.sdlVideo = false;
  }
  h.initialized = false;
}

const HostOptions& HostGetOptions() { return H().options; }

std::string HostResolvePath(const std::string& gameFileName) {
  bool found = false;
  return ResolveGamePath(gameFileName, found);
}

std::string gv::ResolveGamePath(const std::string& gameFileName, bool& found) {
  std::string name = gameFileName;
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string path = (!name.empty() && name[0] == '/') ? std::string() : H().options.gameDir;
  bool exists = true;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (exists) {
      const std::string match = FindInFolder(path, part);
      exists = !match.empty();
      path += "/" + (exists ? match : part);
    } else {
      path += "/" + part;
    }
  }
  found = exists;
  return path.empty() ? "/" : path;
}

namespace {
std::string gPictureOverlay;
}

void HostSetPictureOverlay(const std::string& folder) { gPictureOverlay = folder; }

std::string gv::ResolvePicturePath(const std::string& gameFileName, bool& found) {
  if (!gPictureOverlay.empty()) {
    const std::string overlaid = ResolveGamePath(gPictureOverlay + "/" + gameFileName, found);
    if (found) return overlaid;
  }
  return ResolveGamePath(gameFileName, found);
}

std::string HostResolvePicture(const std::string& gameFileName) {
  bool found = false;
  return ResolvePicturePath(gameFileName, found);
}

bool HostFileExists(const std::string& gameFileName) {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathFromUtf8(HostResolvePath(gameFileName)), ec);
}

// --- Engine start ------------------------------------------------------------------------------
namespace {
// A window manager frames and places a window a moment after it is shown.
// Until it has, the window's outer rectangle (frame included) is not yet the
// one the player sees, and the game's start pointer, put in that rectangle's
// middle, would land off the middle of the real window, over a menu button.
// Waits, bounded, until the frame has come and the rectangle holds still; a
// display without a window manager gives no frame, and then a short stillness
// is enough.
void SettleWindowFrame() {
  Host& h = H();
  constexpr int kPollMs = 10, kMostPolls = 60, kStillFramed = 3, kStillUnframed = 15;
  HostRect last = HostWindowRect();
  int still = 0;
  for (int poll = 0; poll < kMostPolls; ++poll) {
    SDL_PumpEvents();
    SDL_Delay(kPollMs);
    const HostRect now = HostWindowRect();
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool framed = SDL_GetWindowBordersSize(h.window, &top, &left, &bottom, &right) == 0 && top + left > 0;
    const bool same = now.left == last.left && now.top == last.top && now.width == last.width &&
                      now.height == last.height;
    still = same ? still + 1 : 0;
    last = now;
    if (still >= (framed ? kStillFramed : kStillUnframed)) return;
  }
}
}  // namespace

void StartEngine(bool windowed, const EngineHooks& hooks) {
  Host& h = H();
  StopEngine();
  h.hooks = hooks;
  h.engineRunning = true;
  h.exitRequested = false;
  State().escEnabled = true;
  State().sceneChanged = true;
  if (h.window) {
    SDL_SetWindowFullscreen(h.window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (windowed) SDL_SetWindowSize(h.window, kScreenW * h.windowScale, kScreenH * h.windowScale);
    h.fullScreen = !windowed;
    SelectDrawingSurface();
    // The game draws its own pointer over a full screen.
    if (!windowed) SDL_ShowCursor(SDL_DISABLE);
    SDL_ShowWindow(h.window);
    if (windowed) FitWindowToDesktop();
    SDL_RaiseWindow(h.window);
    if (windowed) SettleWindowFrame();
  }
  auto onInit = h.hooks.onInit;
  if (onInit) onInit();
}

bool EngineRunning() { return H().engineRunning; }

void iExit() { H().exitRequested = true; }

// --- Clock ---------------------------------------------------------------------------------------
GameTime iSystemTimer() {
  Host& h = H();
  if (h.nowKnown) return h.now;
  if (h.manualClock || (h.options.frameClock && !h.options.headless)) {
    h.now = h.timeBase + static_cast<GameTime>(h.clockMicros) / 1000000;
    h.nowKnown = true;
    return h.now;
  }
  if (h.options.headless) {
    h.now = h.timeBase + static_cast<GameTime>(h.framesSinceBase) / 60;
    h.nowKnown = true;
    return h.now;
  }
  const Uint64 elapsed = SDL_GetPerformanceCounter() - h.counterBase;
  return h.timeBase + static_cast<GameTime>(elapsed) / static_cast<GameTime>(SDL_GetPerformanceFrequency());
}

void EngineSetTime(GameTime seconds) {
  Host& h = H();
  h.timeBase = seconds;
  h.framesSinceBase = 0;
  h.clockMicros = 0;
  h.nowKnown = false;
  h.counterBase = SDL_GetPerformanceCounter();
  State().lastParticleStep = seconds;
}

// --- The message loop ----------------------------------------------------------------------------
bool HostRunFrame() {
  Host& h = H();
  if (!h.initialized || h.mainClosed) return false;
  if (PlatformStopRequested()) {
    HostCloseMainWindow();
    return false;
  }
  PlatformReapChildren();
  if (h.options.frameClock && !h.options.headless && !h.manualClock) {
    const auto elapsed = static_cast<unsigned __int128>(SDL_GetPerformanceCounter() - h.counterBase);
    h.clockMicros = static_cast<std::int64_t>(elapsed * 1000000u / SDL_GetPerformanceFrequency());
    h.nowKnown = false;
  }
  ProcessEvents();
  GamepadStep();
  if (h.options.frameClock && h.sdlVideo && !h.options.playback) {
    SDL_GetGlobalMouseState(&h.framePointerX, &h.framePointerY);
    h.framePointer = true;
  }
  if (h.frameObserver) {
    auto observer = h.frameObserver;
    observer();
  }
  RunDueTimers();
  StepParticles(iSystemTimer());
  if (h.engineRunning) {
    auto onRun = h.hooks.onRun;
    if (onRun) onRun();
  }
  if (!h.audioOpen && h.options.followSongs) MusicAdvanceFrame(1.0 / 60);

  EngineState& st = State();
  if (h.target) {
    // A still screen is not drawn again: the window keeps showing the last frame.
    const bool particles = ParticlesShowing();
    if (st.sceneChanged || particles || h.particlesShown || !SamePrints(st.prints, st.lastPrints)) {
      DrawScene(*h.target, st.prints);
      PresentFrame();
      h.presents++;
    }
    h.particlesShown = particles;
    st.sceneChanged = false;
  }
  // The frame has shown its prints; keep them only for inspection.
  st.lastPrints = std::move(st.prints);
  st.prints.clear();
  st.printsTouched = false;

  if (h.engineRunning && st.escEnabled && st.keyClick[key::Escape]) h.exitRequested = true;
  if (h.exitRequested) StopEngine();
  EngineEndInputFrame();

  if (h.options.headless) {
    h.framesSinceBase++;
    h.nowKnown = false;
  } else {
    // Bolts and missiles move per frame: never run faster than the cap.
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 frameTicks = frequency / static_cast<Uint64>(h.options.maxFps);
    const Uint64 now = SDL_GetPerformanceCounter();
    const Uint64 due = h.lastFrameCounter + frameTicks;
    if (now < due) {
      // Sleep, never spin: presenting with vsync paces too when a frame is drawn.
      std::this_thread::sleep_for(std::chrono::nanoseconds((due - now) * 1000000000ull / frequency));
    }
    const Uint64 after = SDL_GetPerformanceCounter();
    // After a long stall start afresh instead of racing to catch up.
    h.lastFrameCounter = (after - due < frameTicks) ? due : after;
  }
  return !h.mainClosed;
}

void HostSetFrameObserver(std::function<void()> observer) { H().frameObserver = std::move(observer); }

std::int64_t HostFrameClockMicros() { return H().clockMicros; }

void EngineSetFrameClock(std::int64_t microseconds) {
  Host& h = H();
  h.manualClock = true;
  h.clockMicros = microseconds;
  h.nowKnown = false;
}

void HostMessageLoop() {
  while (HostRunFrame()) {
  }
}

void HostCloseMainWindow() {
  Host& h = H();
  h.mainClosed = true;
  if (h.window) SDL_HideWindow(h.window);
}

void HostEndOnSignals() { PlatformCatchStopRequests(); }

// --- Timers --------------------------------------------------------------------------------------------
int HostTimerCreate(int intervalMs, std::function<void()> handler) {
  Host& h = H();
  Timer timer;
  timer.intervalMs = intervalMs;
  timer.handler = std::move(handler);
  h.timers.push_back(std::move(timer));
  return static_cast<int>(h.timers.size());
}

void HostTimerSetEnabled(int timer, bool enabled) {
  Host& h = H();
  if (timer < 1 || timer > static_cast<int>(h.timers.size())) return;
  Timer& t = h.timers[static_cast<std::size_t>(timer - 1)];
  if (enabled && !t.enabled) t.since = iSystemTimer();
  t.enabled = enabled;
}

bool HostTimerEnabled(int timer) {
  Host& h = H();
  if (timer < 1 || timer > static_cast<int>(h.timers.size())) return false;
  return h.timers[static_cast<std::size_t>(timer - 1)].enabled;
}

// --- Window ---------------------------------------------------------------------------------------------
void HostSetWindowTitle(const std::string& title) {
  if (H().window) SDL_SetWindowTitle(H().window, title.c_str());
}

HostRect HostScreenRect() {
  Host& h = H();
  if (!h.sdlVideo) return {0, 0, kScreenW, kScreenH};
  SDL_DisplayMode mode{};
  const int display = h.window ? std::max(0, SDL_GetWindowDisplayIndex(h.window)) : 0;
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return {0, 0, kScreenW, kScreenH};
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(display, &bounds) != 0) bounds = {0, 0, mode.w, mode.h};
  return {bounds.x, bounds.y, mode.w, mode.h};
}

HostRect HostWindowRect() {
  Host& h = H();
  if (!h.window) return h.headlessWindow;
  int x = 0, y = 0, w = 0, hgt = 0;
  SDL_GetWindowPosition(h.window, &x, &y);
  SDL_GetWindowSize(h.window, &w, &hgt);
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(h.window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  return {x - left, y - top, w + left + right, hgt + top + bottom};
}

void HostSetWindowPosition(int left, int top) {
  Host& h = H();
  if (!h.window) {
    h.headlessWindow.left = left;
    h.headlessWindow.top = top;
    return;
  }
  int bt = 0, bl = 0, bb = 0, br = 0;
  if (SDL_GetWindowBordersSize(h.window, &bt, &bl, &bb, &br) != 0) bt = bl = 0;
  SDL_SetWindowPosition(h.window, left + bl, top + bt);
}

WindowState HostGetWindowState() {
  Host& h = H();
  if (!h.window) return h.headlessState;
  const Uint32 flags = SDL_GetWindowFlags(h.window);
  if (flags & SDL_WINDOW_MINIMIZED) return WindowState::Minimized;
  if (flags & SDL_WINDOW_MAXIMIZED) return WindowState::Maximized;
  return WindowState::Normal;
}

void HostSetWindowState(WindowState state) {
  Host& h = H();
  h.headlessState = state;
  if (!h.window) return;
  switch (state) {
    case WindowState::Minimized:
      // A window never shown yet (a copy that starts minimised) is shown first,
      // so it is there to be brought back from the task bar.
      if (SDL_GetWindowFlags(h.window) & SDL_WINDOW_HIDDEN) {
        SDL_ShowWindow(h.window);
        SDL_MinimizeWindow(h.window);
        // The focus that showing it may have brought is not the player's
        // activation: wait for the window manager to iconify it, then forget
        // the window events of our own making.
        for (int waited = 0; waited < 100 && !(SDL_GetWindowFlags(h.window) & SDL_WINDOW_MINIMIZED); ++waited) {
          SDL_PumpEvents();
          SDL_Delay(10);
        }
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
        break;
      }
      SDL_MinimizeWindow(h.window);
      break;
    case WindowState::Maximized:
      SDL_MaximizeWindow(h.window);
      break;
    case WindowState::Normal:
      SDL_RestoreWindow(h.window);
      break;
  }
}

bool HostSystemPointer(int& x, int& y) {
  Host& h = H();
  if (h.options.playback && h.window) {
    // The recorded pointer, in window pixels, over the window as it lies now.
    const HostRect window = HostWindowRect();
    x = window.left + static_cast<int>(State().mouseX) * window.width / kScreenW;
    y = window.top + static_cast<int>(State().mouseY) * window.height / kScreenH;
    return true;
  }
  if (!h.sdlVideo) {
    // The scripted pointer, over a window at the top left of the screen.
    x = h.headlessWindow.left + static_cast<int>(State().mouseX);
    y = h.headlessWindow.top + static_cast<int>(State().mouseY);
    return true;
  }
  if (h.framePointer) {
    x = h.framePointerX;
    y = h.framePointerY;
    return true;
  }
  SDL_GetGlobalMouseState(&x, &y);
  return true;
}

void HostSetSystemPointer(int x, int y) {
  Host& h = H();
  if (h.options.playback && h.window) {
    const HostRect window = HostWindowRect();
    if (window.width > 0 && window.height > 0) {
      EngineMouseMove((x - window.left) * kScreenW / window.width, (y - window.top) * kScreenH / window.height);
    }
    return;
  }
  if (!h.sdlVideo) {
    EngineMouseMove(x - h.headlessWindow.left, y - h.headlessWindow.top);
    return;
  }
  SDL_WarpMouseGlobal(x, y);
  h.framePointerX = x;
  h.framePointerY = y;
}

void HostSetWindowEventHandlers(const WindowEventHandlers& handlers) { H().windowHandlers = handlers; }

void iMouseReset(iVector2 position) {
  Host& h = H();
  const float px = position.x * kScreenW, py = position.y * kScreenH;
  EngineMouseMove(static_cast<int>(px), static_cast<int>(py));
  if (h.window && h.renderer && !(SDL_GetWindowFlags(h.window) & SDL_WINDOW_HIDDEN)) {
    const HostRect picture = PictureInWindow();
    const int wx = picture.left + static_cast<int>(px * static_cast<float>(picture.width) / kScreenW);
    const int wy = picture.top + static_cast<int>(py * static_cast<float>(picture.height) / kScreenH);
    SDL_WarpMouseInWindow(h.window, wx, wy);
  }
}

void iWindowsMouseHide(int hide) {
  if (H().sdlVideo) SDL_ShowCursor(hide != 0 ? SDL_DISABLE : SDL_ENABLE);
}

void EngineWindowEvent(HostWindowEvent event) {
  PendingWindowEvent e = PendingWindowEvent::Close;
  switch (event) {
    case HostWindowEvent::Close: e = PendingWindowEvent::Close; break;
    case HostWindowEvent::Minimize: e = PendingWindowEvent::Minimize; break;
    case HostWindowEvent::Maximize: e = PendingWindowEvent::Maximize; break;
    case HostWindowEvent::CaptionDoubleClick: e = PendingWindowEvent::CaptionDoubleClick; break;
    case HostWindowEvent::Activate: e = PendingWindowEvent::Activate; break;
  }
  H().pendingEvents.push_back(e);
}

std::vector<HostWindowEvent> EngineWindowEventsOfFrame() {
  std::vector<HostWindowEvent> events;
  for (PendingWindowEvent e : H().windowEventsOfFrame) {
    switch (e) {
      case PendingWindowEvent::Close: events.push_back(HostWindowEvent::Close); break;
      case PendingWindowEvent::Minimize: events.push_back(HostWindowEvent::Minimize); break;
      case PendingWindowEvent::Maximize: events.push_back(HostWindowEvent::Maximize); break;
      case PendingWindowEvent::CaptionDoubleClick: events.push_back(HostWindowEvent::CaptionDoubleClick); break;
      case PendingWindowEvent::Activate: events.push_back(HostWindowEvent::Activate); break;
    }
  }
  return events;
}

// --- Shell ------------------------------------------------------------------------------------------------
bool HostShellOpen(const std::string& target) {
  if (target.empty()) return false;
  H().shellOpens.push_back(target);
  // A recording played back opens no page the recorded player opened: not on
  // the watcher's desktop, not on the score server that checks a score.
  if (H().options.playback) return true;
  return PlatformOpenWithDesktop(target);
}

std::uint64_t EnginePresentedFrames() { return H().presents; }

std::vector<std::string> EngineTakeShellOpens() {
  std::vector<std::string> taken;
  taken.swap(H().shellOpens);
  return taken;
}

bool HostRestartSelf() {
  Host& h = H();
  if (h.options.headless || h.options.playback) {
    // No second process here: whoever drives the headless game or plays a
    // recording back starts it afresh in this one (HostTakeRelaunchRequest).
    h.relaunchRequested = true;
    return true;
  }
  const std::string exe = PlatformExecutablePath();
  if (exe.empty()) return false;
  // The same arguments as this copy got (its game folder included).
  std::vector<std::string> args = PlatformOwnArguments();
  if (args.empty()) args.push_back(exe);
  // The new copy takes this process's place, so whatever started the game (a
  // terminal, a launcher, a supervisor) still has it.
  std::cout.flush();
  std::cerr.flush();
  return PlatformReplaceProcess(exe, args);
}

bool HostTakeRelaunchRequest() {
  Host& h = H();
  const bool requested = h.relaunchRequested;
  h.relaunchRequested = false;
  return requested;
}

bool ChooseSoftwareDrawing(const std::string& renderDriver, const std::string& glAlwaysSoftware, bool gpuDevice) {
  if (!renderDriver.empty()) return EqualsIgnoringAsciiCase(renderDriver, "software");
  if (!glAlwaysSoftware.empty() && glAlwaysSoftware != "0" && !EqualsIgnoringAsciiCase(glAlwaysSoftware, "false")) {
    return true;
  }
  return !gpuDevice;
}

bool IsSoftwareGl(const std::string& glRenderer) {
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (ContainsIgnoringAsciiCase(glRenderer, name)) return true;
  }
  return false;
}

int ChooseWindowScale(int requested, int desktopWidth, int desktopHeight, int frameWidth, int frameHeight) {
  if (requested >= 1 && requested <= 4) return requested;
  for (int scale = 2; scale > 1; --scale) {
    if (kScreenW * scale + frameWidth <= desktopWidth && kScreenH * scale + frameHeight <= desktopHeight) return scale;
  }
  return 1;
}

HostRect ScaledPictureRect(int width, int height) {
  if (width <= 0 || height <= 0) return {0, 0, kScreenW, kScreenH};
  // The larger picture that fits: by width when the screen is relatively
  // taller than 4:3, else by height. Integer arithmetic keeps it exact.
  int w = width, hgt = height;
  if (static_cast<long long>(width) * kScreenH > static_cast<long long>(height) * kScreenW) {
    w = static_cast<int>(static_cast<long long>(height) * kScreenW / kScreenH);
  } else {
    hgt = static_cast<int>(static_cast<long long>(width) * kScreenH / kScreenW);
  }
  return {(width - w) / 2, (height - hgt) / 2, w, hgt};
}

void WindowToPicture(const HostRect& picture, int x, int y, int& px, int& py) {
  if (picture.width <= 0 || picture.height <= 0) {
    px = x;
    py = y;
    return;
  }
  const long long rx = static_cast<long long>(x - picture.left) * kScreenW / picture.width;
  const long long ry = static_cast<long long>(y - picture.top) * kScreenH / picture.height;
  px = static_cast<int>(std::clamp<long long>(rx, 0, kScreenW - 1));
  py = static_cast<int>(std::clamp<long long>(ry, 0, kScreenH - 1));
}
