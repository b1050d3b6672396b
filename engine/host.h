// The host: what the game needs from the window toolkit and the operating
// system, on top of the engine layer. One game thread runs everything: window
// events, the window timers (fired between frames once due), the frame hook and
// drawing. Nothing here includes SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

struct HostOptions {
  // Folder that holds data/, sound/ and wdata/. Empty: the executable's folder,
  // or for an installed program (no data/ beside it) ../share/grimvale.
  std::string gameDir;
  // No window, no audio device: frames are drawn offscreen only when asked for
  // (screenshots) and the clock advances exactly 1/60 s per frame.
  bool headless = false;
  // Frames per second cap for the real window (vsync where available).
  int maxFps = 60;
  // The real window's clock reads one value all through a frame, sampled at
  // the frame's start in whole microseconds, so a recorded run can be played
  // back step for step (see HostFrameClockMicros).
  bool frameClock = false;
  // The window shows the 800 x 600 picture this many times enlarged, with
  // sharp pixels (1 to 4); 0 chooses 2 when that fits the desktop, else 1.
  int windowScale = 0;
  // The window shows a recorded run: the keyboard, the mouse and the gamepad
  // do not reach the game (the recording's input does, through the engine's
  // input calls), the pointer the game reads over the window is the recorded
  // one, closing the window ends the program at once, no page is opened and a
  // relaunch is done in this process. Headless, for a replay: the last two.
  bool playback = false;
  // Headless: follow the songs' positions (the music watch restarts a track
  // when it wraps) though nobody hears them. A run that only needs the game's
  // course (checking a score) leaves them still: music never steers a game.
  bool followSongs = true;
};

// Sets up the host once per process (SDL, the window hidden until an engine
// start, audio). Safe to call again in tests: it resets all engine state.
void HostInit(const HostOptions& options);
// Ends the host: destroys the window, closes audio.
void HostShutdown();
const HostOptions& HostGetOptions();
// Resolves a game file name ("data\Sprite.x") to an existing path under the
// game folder, case-insensitively; returns the mapped path even when missing.
std::string HostResolvePath(const std::string& gameFileName);
// A folder of the game folder whose pictures stand in for the game's own of the
// same name (the English menus); "" for none. Kept across host set-ups.
void HostSetPictureOverlay(const std::string& folder);
// HostResolvePath for a picture: the overlay's copy when it has one.
std::string HostResolvePicture(const std::string& gameFileName);
// True when the resolved file exists.
bool HostFileExists(const std::string& gameFileName);

// --- The engine component ------------------------------------------------------
struct EngineHooks {
  std::function<void()> onInit;  // once per engine start, after the engine opened
  std::function<void()> onRun;   // once per frame
  std::function<void()> onExit;  // when the engine stops
};
// Ends a running engine (destroying every engine object and calling onExit),
// then opens a new one on the window (windowed) or full screen, and runs onInit.
void StartEngine(bool windowed, const EngineHooks& hooks);
bool EngineRunning();

// --- The message loop ------------------------------------------------------------
// One iteration: window events, due timers, the frame hook, presenting, frame
// limiting. Returns false once the main window has closed.
bool HostRunFrame();
// Called once per frame after the window events (the frame's input is in),
// before the timers and the frame hook; empty to remove.
void HostSetFrameObserver(std::function<void()> observer);
// With the frame clock (or a clock set by EngineSetFrameClock): the engine
// clock of this frame in microseconds since the host was set up.
std::int64_t HostFrameClockMicros();
// Runs frames until the main window has closed.
void HostMessageLoop();
// Closes the main window: the message loop ends after the current iteration.
void HostCloseMainWindow();
// From now on SIGINT and SIGTERM end the message loop at the next frame, in
// whatever state the game is (a second one ends the process at once). Without
// this call the signals keep their default action.
void HostEndOnSignals();

// --- Window timers -------------------------------------------------------------------
// A timer fires its handler between frames once its interval has passed since it
// was enabled (or last fired); the handler may disable it.
int HostTimerCreate(int intervalMs, std::function<void()> handler);
void HostTimerSetEnabled(int timer, bool enabled);
bool HostTimerEnabled(int timer);

// --- Window and system pointer ----------------------------------------------------
struct HostRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
enum class WindowState { Normal, Minimized, Maximized };
void HostSetWindowTitle(const std::string& title);
// The player's loudness of the sound effects and of the music, 0 (silent) to
// 100 (as the files are); values outside are taken to the nearest end. Kept
// for the whole process, through every engine start.
void HostSetVolumes(int soundPercent, int musicPercent);
HostRect HostScreenRect();        // the desktop, in screen pixels
HostRect HostWindowRect();        // the main window's outer rectangle
void HostSetWindowPosition(int left, int top);
WindowState HostGetWindowState();
void HostSetWindowState(WindowState state);
bool HostSystemPointer(int& x, int& y);  // screen pixels; false when unknown
void HostSetSystemPointer(int x, int y);

// Full screen: where the 800 x 600 picture lies on a screen of this size (as
// large as fits with its shape kept, centred between black bars).
HostRect ScaledPictureRect(int width, int height);
// The window's enlargement: the one asked for (1 to 4), else the largest of 1
// and 2 whose window, with its decorations (title bar and borders, frameWidth
// and frameHeight pixels in all), fits the desktop's usable area of this size.
int ChooseWindowScale(int requested, int desktopWidth, int desktopHeight, int frameWidth = 0, int frameHeight = 0);
// How the window is drawn. A GPU's OpenGL is the fastest; but OpenGL running
// on the processor (Mesa's llvmpipe: no GPU, a virtual machine, Xvfb) costs
// several times SDL's own software drawing for the same frame, and loads
// dozens of megabytes of driver. `renderDriver` is SDL_RENDER_DRIVER as the
// player set it (empty: not set), `glAlwaysSoftware` LIBGL_ALWAYS_SOFTWARE,
// `gpuDevice` whether the system has a GPU's device node.
bool ChooseSoftwareDrawing(const std::string& renderDriver, const std::string& glAlwaysSoftware, bool gpuDevice);
// Whether an OpenGL renderer string names a rasteriser running on the processor.
bool IsSoftwareGl(const std::string& glRenderer);
// A point of that screen in picture pixels, clamped to the picture (a pointer
// on a bar is at the picture's edge).
void WindowToPicture(const HostRect& picture, int x, int y, int& px, int& py);

// Window events the main form handles; each returns true when handled (the
// default handling is then skipped).
struct WindowEventHandlers {
  std::function<bool()> onCloseRequest;
  std::function<bool()> onMinimize;
  std::function<bool()> onMaximize;
  std::function<bool()> onCaptionDoubleClick;
  std::function<void()> onActivate;  // the program became the active application
};
void HostSetWindowEventHandlers(const WindowEventHandlers& handlers);

// --- Shell -----------------------------------------------------------------------------
// Opens a file or URL with the desktop's default handler (xdg-open), without a
// shell in between. Returns false when it could not be started. A host that
// plays a recording back (HostOptions::playback) opens nothing.
bool HostShellOpen(const std::string& target);
// Self-restart: this process becomes a new run of its own executable with the
// same arguments and environment (the same process id; the window, the audio
// device and every other descriptor above stderr closed by the exec). Returns
// only when that failed, false, and this run goes on as it was. Where a
// process cannot be replaced (Windows) the new copy starts beside this one and
// the answer is true: this run then ends. In a headless run or a playback no
// process is started: the request is kept for whoever drives the game (true).
bool HostRestartSelf();
// True once after a headless run or a playback asked for a new copy of itself.
bool HostTakeRelaunchRequest();

// --- Random ---------------------------------------------------------------------------
// The game's one pseudo-random generator.
void RandomSeed(std::uint32_t seed);
// Seeds from the clock, or once from the seed RandomSetClockSeed handed in.
void RandomSeedFromClock();
// The seed the next RandomSeedFromClock takes instead of the clock's: a
// replay starts a new copy of the program from the seed the recorded copy
// drew at its start.
void RandomSetClockSeed(std::uint32_t seed);
// The seed the last RandomSeedFromClock took (what a recording keeps of it).
std::uint32_t RandomLastClockSeed();
// An integer from 0 to k - 1 (0 when k <= 0).
int Random(int k);
