// The engine layer: a flat 2D sprite engine with one camera, text printing,
// sounds, particles, keyboard, mouse and a clock.
//
// Game code talks to the engine only through these i* operations. Every engine
// object is a 32-bit handle (0 is "none"); the engine keeps its whole state in
// memory and draws it through SDL2 when a frame is presented (see host.h).
//
// View: world x -16..16, y -12..12 (y up), 25 pixels per unit at 800 x 600.
// A sprite of scale (sx, sy) covers 1.6 sx by 1.6 sy units centred on its
// location, so scale (20, 15) fills the view. Orientation is in degrees,
// counter-clockwise positive. A larger priority is drawn further back; equal
// priorities are drawn in creation order (later on top).
//
// Texts are code page 866 bytes (see core/cp866.h). File names are the game's
// own ("data\sprite.x"): the engine maps "\" to "/" and resolves the name
// case-insensitively under the game folder.
#pragma once

#include <cstdint>

using iHandle = std::int32_t;

struct iVector2 {
  float x = 0;
  float y = 0;
};

struct iVector3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

// Engine seconds. The game stores times as extended floats.
using GameTime = long double;

// --- Setup -------------------------------------------------------------------
void iEscEnable(int enable);
iHandle iCameraCreate(float x, float y, float width, float height);
void iCameraLocationSet(iHandle camera, iVector3 location);
void iCameraFovSet(iHandle camera, float degrees);
// Stops the engine: the frame loop ends after the current frame.
void iExit();
// Clears the screen to a colour and presents it at once.
void iScreenWipe(float r, float g, float b);

// --- Sprites -----------------------------------------------------------------
// Makes a hidden sprite from a mesh file (a textured quad) with no picture.
iHandle iSpriteCreate(const char* mesh, iHandle camera);
// Puts the texture on the sprite, whatever was there before.
void iSpriteTextureSet(iHandle sprite, iHandle texture);
// The swap pair: the game changes a picture with two calls, first with the
// picture now on the sprite, then with the new one; the new one shows after the
// pair. A single call on a sprite with no picture puts that picture on.
void iSpriteTextureSwap(iHandle sprite, iHandle texture);
void iSpriteLocationSet(iHandle sprite, iVector2 location);
void iSpriteLocation(iHandle sprite, iVector2& location);
iVector2 iSpriteLocation(iHandle sprite);
void iSpriteScaleSet(iHandle sprite, iVector2 scale);
void iSpriteOrientationSet(iHandle sprite, float degrees);
void iSpriteColorSet(iHandle sprite, float r, float g, float b, float a);
void iSpritePrioritySet(iHandle sprite, int priority);
void iSpriteShow(iHandle sprite);
void iSpriteHide(iHandle sprite);
void iSpriteDestroy(iHandle sprite);
// With mode -1: draws the sprite alone on a cleared screen and presents it at
// once (the loading picture while loading goes on).
void iSpriteRender(iHandle sprite, int mode);

// --- Textures ----------------------------------------------------------------
// A missing picture gives a visible placeholder and one line on stderr.
iHandle iTextureCreate(const char* file);
void iTextureDestroy(iHandle texture);

// --- Text --------------------------------------------------------------------
iHandle iFontCreate(const char* file, iHandle camera);
void iPrintColorSet(float r, float g, float b, float a);
// Prints for this frame only. location: the left end of the text at its
// vertical middle. size scales the glyph cell (cell height = 2 * size.y world
// units); spacing (world units) is added to every character's advance.
void iPrint(const char* text, iVector2 location, iVector2 size, float spacing, iHandle font);
// As iPrint, centred horizontally on location.x. The mode is ignored.
void iPrintCentered(const char* text, iVector2 location, iVector2 size, float spacing, iHandle font,
                    int mode);
// As iPrint or iPrintCentered, but a decoration laid over the game's own
// texts: drawn like them and after them, yet not among the frame's prints that
// the state dumps report, so a picture-only aid never changes a dump.
void iPrintOverlay(const char* text, iVector2 location, iVector2 size, float spacing, iHandle font, bool centered);
// Drops every print collected so far in this frame.
void iPrintsHide();
// The width in world units that iPrint would give the text (0 for an unknown
// font): lets a screen line up columns in a proportional font.
float iPrintWidth(const char* text, iVector2 size, float spacing, iHandle font);

// --- Sound -------------------------------------------------------------------
// A missing sound gives silence and one line on stderr.
iHandle iSoundCreate(const char* file, int flags);
// Plays unless the sound is already playing.
void iSoundPlay(iHandle sound, int loop);
// Plays from the start at once; loop -1 repeats until iSoundStop.
void iSoundPlayNow(iHandle sound, int loop);
void iSoundStop(iHandle sound, int flags);
bool iSoundPlaying(iHandle sound);

// --- Input (DirectInput scan codes) -----------------------------------------
bool iKeyClick(int key);  // true once per press, in the frame of the press
bool iKeyDown(int key);   // while held
float iMouseX();          // 0..1 over the window
float iMouseY();          // 0..1 over the window, 0 at the top
bool iMouseButtonClick(int button);  // once per press
void iMouseReset(iVector2 position);
void iWindowsMouseHide(int hide);

// --- Time --------------------------------------------------------------------
GameTime iSystemTimer();

// --- Particles ---------------------------------------------------------------
// Particle space: emitter and particle positions are in a space of their own;
// a point (px, py) of it is drawn at world (px * 4, py * 2.5), so the frost
// emitter at y -4 and the souls at y -3.5 show at ground level.
iHandle iParticleCreate(const char* textureFile, int maxParticles);
void iParticleRenderModeSet(iHandle particles, int mode);
void iParticleGravitySet(iHandle particles, iVector3 gravity);
void iParticleAirResistanceSet(iHandle particles, float resistance);
void iParticleColorSet(iHandle particles, iVector3 fromColour, iVector3 toColour);
void iParticleLifeTimeSet(iHandle particles, float seconds);
void iParticleShow(iHandle particles);
void iParticleHide(iHandle particles);
void iParticleDestroy(iHandle particles);
iHandle iParticleEmitterCreate(iHandle particles);
void iParticleEmitterLocationSet(iHandle emitter, iVector3 location);
void iParticleEmitterDirectionSet(iHandle emitter, iVector3 from, iVector3 to);
void iParticleEmitterScaleSet(iHandle emitter, iVector2 from, iVector2 to);
void iParticleEmitterEmit(iHandle emitter, int count, int mode);
void iParticleEmitterDestroy(iHandle emitter);

// --- Scan codes the game uses -------------------------------------------------
namespace key {
constexpr int Escape = 1;
constexpr int Backspace = 14;
constexpr int Tab = 15;
constexpr int Enter = 28;
constexpr int LeftCtrl = 29;
constexpr int A = 30;
constexpr int LeftShift = 42;
constexpr int Z = 44;
constexpr int RightShift = 54;
constexpr int LeftAlt = 56;
constexpr int Space = 57;
constexpr int F1 = 59;
constexpr int F10 = 68;
constexpr int Numpad0 = 82;
constexpr int F11 = 87;
constexpr int F12 = 88;
constexpr int RightCtrl = 157;
constexpr int RightAlt = 184;
constexpr int Pause = 197;
constexpr int Up = 200;
constexpr int Left = 203;
constexpr int Right = 205;
constexpr int Down = 208;
}  // namespace key
