// Read access to the engine's in-memory state and scripted input, for tests, the
// headless runner and its JSON dumps. Not used by game code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

struct SpriteInfo {
  bool exists = false;
  bool visible = false;
  iVector2 location;
  iVector2 scale{1, 1};
  float orientation = 0;  // degrees
  float r = 1, g = 1, b = 1, a = 1;
  int priority = 0;
  iHandle texture = 0;      // the picture showing, 0 for none
  std::string textureFile;  // its game file name, "" for none
};
SpriteInfo EngineSpriteInfo(iHandle sprite);
// Every live sprite handle, in creation order.
std::vector<iHandle> EngineSprites();

struct PrintInfo {
  std::string text;  // code page 866 bytes
  iVector2 location;
  iVector2 size;
  float spacing = 0;
  iHandle font = 0;
  float r = 1, g = 1, b = 1, a = 1;
  bool centered = false;
  bool overlay = false;  // made by iPrintOverlay
};
// The prints collected so far in the current frame (or, after a frame was
// presented, those it drew).
std::vector<PrintInfo> EngineFramePrints();
// The world-unit width a text would take when printed.
float EngineTextWidth(const char* text, iVector2 size, float spacing, iHandle font);

struct SoundInfo {
  bool exists = false;
  std::string file;
  int plays = 0;  // how many times it was started
  bool playing = false;
  bool looping = false;
};
SoundInfo EngineSoundInfo(iHandle sound);
// Game file names of the sounds started since the last call, oldest first.
std::vector<std::string> EngineTakePlayedSounds();

// Every file or URL handed to the desktop's opener since the last call, oldest
// first (whether or not the opener could be started).
std::vector<std::string> EngineTakeShellOpens();

int EngineTextureCount();
// Frames the frame loop has drawn and shown in the window since the process started.
std::uint64_t EnginePresentedFrames();
int EngineParticleCount();  // live particles over all systems
// How additive particles reach a software renderer's picture: each one's
// light added on the processor straight onto the picture's pixels (the
// default, when they are in reach), the same in the plain four-pixel steps
// every processor has (what one without wider vectors does), into a light
// layer added as a texture (a picture drawn to a texture first, as when the
// window is enlarged), or drawn quad by quad as on a GPU. For tests comparing them.
enum class LightDrawing { Composed, ComposedNarrow, ComposedLayer, Quads };
void EngineSetLightDrawing(LightDrawing how);

// --- Scripted input and the clock (headless runs and tests) -----------------------
void EngineKeyPress(int scanCode);
void EngineKeyRelease(int scanCode);
// Pointer in window pixels (0..800, 0..600).
void EngineMouseMove(int x, int y);
void EngineMouseClick(int button);
// Sets the engine clock (seconds). Headless runs advance it 1/60 s per frame.
void EngineSetTime(GameTime seconds);
// From now on the clock reads this value (microseconds after the time set by
// EngineSetTime) until it is set again: demo playback sets each frame's clock.
void EngineSetFrameClock(std::int64_t microseconds);
// Window-system events, handled at the start of the next frame exactly as the
// real window's would be (the game's handlers, then the defaults).
enum class HostWindowEvent { Close, Minimize, Maximize, CaptionDoubleClick, Activate };
void EngineWindowEvent(HostWindowEvent event);
// The window events the game's handlers got in the frame just run, in order
// (what a recording of the run keeps besides the keys and the pointer).
std::vector<HostWindowEvent> EngineWindowEventsOfFrame();
// Marks the end of a frame for input: clicks are forgotten, held keys stay.
void EngineEndInputFrame();

// Draws the current state (sprites, then this frame's prints) offscreen and
// writes an 800 x 600 PNG. Returns false on failure.
bool EngineSaveScreenshot(const std::string& pngPath);
// The same offscreen picture as 800 x 600 pixels, row by row from the top,
// each 0xAARRGGBB. Returns false on failure.
bool EngineRenderPixels(std::vector<std::uint32_t>& pixels);
