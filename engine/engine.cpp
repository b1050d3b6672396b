// The engine's in-memory objects and the i* operations on them. Drawing lives
// in render.cpp, the window, the clock and the frame loop in host.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/internal.h"
#include "engine/music.h"

namespace gv {

// A function-local static, created on first use and shared by every i* call and helper in this
// file.
EngineState& State() {
  static EngineState state;
  return state;
}

namespace {

// The pointer refers into the map node and stays valid until that entry is erased; an unknown
// handle gives nullptr.
template <typename T>
T* Find(std::map<iHandle, T>& objects, iHandle handle) {
  auto it = objects.find(handle);
  return it == objects.end() ? nullptr : &it->second;
}

// One counter serves every object kind, cameras included, so handles are never reused until
// ResetEngineState restores the default state.
iHandle NewHandle() { return State().nextHandle++; }

// A null text becomes an empty string, so callers may pass null names.
std::string SafeText(const char* text) { return text ? std::string(text) : std::string(); }

// xorshift32: particles draw from their own stream so the game's random
// sequence never depends on what is on screen.
float ParticleRandom01() {
  std::uint32_t& s = State().particleSeed;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  // The top 24 bits are scaled by 2^-24, giving a value in [0, 1); the largest, 16777215, maps
  // just below 1.
  return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// The mixer is halted only if the channel still holds this sound's chunk, so a channel already
// taken by another sound keeps playing. The flags are reset either way.
void StopChannel(Sound& sound) {
  if (AudioOpen() && sound.channel >= 0 && MixerHolds(sound.channel, sound.chunk)) MixerHalt(sound.channel);
  sound.channel = -1;
  sound.playing = false;
  sound.looping = false;
}

// With a mixer the mixer is the authority; without one the stored flag stands in.
bool SoundIsPlaying(const Sound& sound) {
  if (AudioOpen() && sound.chunk) {
    return sound.channel >= 0 && MixerPlays(sound.channel, sound.chunk);
  }
  return sound.playing;
}

// Channel owners: a channel started by one sound handle belongs to it until
// another sound takes it, so two handles of one file stay apart.
std::map<int, iHandle>& ChannelOwners() {
  static std::map<int, iHandle> owners;
  return owners;
}

// Read only when a sound starts, so a volume change reaches later plays, not ones already running.
int gSoundVolume = kMixerMaxVolume;

void StartSound(iHandle handle, Sound& sound, int loop, bool restart) {
  EngineState& st = State();
  // Every start is counted and its file queued for EngineTakePlayedSounds, even when no mixer is
  // open.
  sound.plays++;
  sound.looping = loop == -1;
  st.playedSounds.push_back(sound.file);
  if (AudioOpen() && sound.chunk) {
    int channel = -1;
    // A restart reuses this handle's channel only while it still owns it. Otherwise -1 lets the
    // mixer pick one, so a restart never cuts another handle's sound.
    if (restart && sound.channel >= 0 && ChannelOwners()[sound.channel] == handle) channel = sound.channel;
    channel = MixerPlay(channel, sound.chunk, loop < 0 ? -1 : loop, gSoundVolume);
    sound.channel = channel;
    // A failed play (a negative channel) records no owner and leaves the sound not playing.
    if (channel >= 0) ChannelOwners()[channel] = handle;
    sound.playing = channel >= 0;
    return;
  }
  // No mixer: a single play is over at once, a loop runs until stopped.
  sound.playing = sound.looping;
}

}  // namespace

void DestroyAllObjects() {
  EngineState& st = State();
  // Channels are stopped while the sounds still exist, before the maps are emptied.
  for (auto& [handle, sound] : st.sounds) StopChannel(sound);
  ChannelOwners().clear();
  st.sprites.clear();
  st.spriteIndex.clear();
  st.textures.clear();
  st.fonts.clear();
  st.sounds.clear();
  st.particleSystems.clear();
  st.emitters.clear();
  st.prints.clear();
  st.lastPrints.clear();
  st.printsTouched = false;
  st.sceneChanged = true;
}

void ResetEngineState() {
  DestroyAllObjects();
  EngineState& st = State();
  // Overwriting with a default state also restarts the handle counter and the particle seed.
  st = EngineState{};
}

const std::vector<PrintInfo>& PrintsForDrawing() {
  const EngineState& st = State();
  // When no print call touched the list since it was last reset, last frame's texts are drawn
  // again.
  return st.printsTouched ? st.prints : st.lastPrints;
}

void StepParticles(GameTime now) {
  EngineState& st = State();
  // Negative elapsed time, from a clock going backwards, is treated as no time passing.
  float dt = static_cast<float>(now - st.lastParticleStep);
  st.lastParticleStep = now;
  if (dt < 0) dt = 0;
  const double at = static_cast<double>(now);
  for (auto& [handle, system] : st.particleSystems) {
    auto& ps = system.particles;
    const double life = system.life;
    // A particle is dead once its age reaches the system's life, for example 0.5 s after birth
    // when the life is 0.5.
    const auto dead = [&](const Particle& p) { return at - p.born >= life; };
    // Particles are kept in the order they were born and share one life, so
    // the dead lead: one move drops them all.
    ps.DropFront(static_cast<std::size_t>(std::find_if_not(ps.begin(), ps.end(), dead) - ps.begin()));
    // Negative resistance would speed particles up without bound; treat it as none.
    const float drag = system.resistance > 0 ? std::max(0.0f, 1.0f - system.resistance * dt) : 1.0f;
    const float gx = system.gravity.x * dt, gy = system.gravity.y * dt;
    bool deadLeft = false;
    // With no gravity and no drag, velocities are left untouched and only positions move.
    if (gx == 0 && gy == 0 && drag == 1) {  // drifting at a steady speed, as most do
      for (Particle& p : ps) {
        // Collects whether any dead particle survived the front drop, which triggers the full
        // erase below.
        deadLeft |= dead(p);
        p.x += p.vx * dt;
        p.y += p.vy * dt;
      }
    } else {
      for (Particle& p : ps) {
        deadLeft |= dead(p);
        p.vx = (p.vx + gx) * drag;
        p.vy = (p.vy + gy) * drag;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
      }
    }
    // Out of order only when the clock or the life changed under them.
    if (deadLeft) ps.EraseIf(dead);
  }
}

}  // namespace gv

using namespace gv;

void HostSetVolumes(int soundPercent, int musicPercent) {
  soundPercent = std::clamp(soundPercent, 0, 100);
  // Adding 50 before dividing rounds to the nearest mixer step instead of down.
  gSoundVolume = (soundPercent * kMixerMaxVolume + 50) / 100;
  SongSetVolume(std::clamp(musicPercent, 0, 100));
}

// --- Setup ---------------------------------------------------------------------
void iEscEnable(int enable) { State().escEnabled = enable != 0; }
// Cameras exist only as handles; location and field of view are ignored.
iHandle iCameraCreate(float, float, float, float) { return NewHandle(); }
void iCameraLocationSet(iHandle, iVector3) {}
void iCameraFovSet(iHandle, float) {}

void iScreenWipe(float r, float g, float b) {
  RenderTarget* target = WindowTarget();
  if (!target) return;
  // Each channel is clamped to 0..1 and rounded, so 0.5 becomes 128.
  auto c = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  SDL_SetRenderDrawColor(target->renderer(), c(r), c(g), c(b), 255);
  SDL_RenderClear(target->renderer());
  PresentNow();
  State().sceneChanged = true;  // the next frame draws over the wipe
}

// --- Sprites ------------------------------------------------------------------------
iHandle iSpriteCreate(const char* mesh, iHandle) {
  Sprite sprite;
  sprite.quad = LoadMesh(SafeText(mesh));
  iHandle handle = NewHandle();
  EngineState& st = State();
  // The stored pointer refers into the map node, which does not move, so it stays valid until
  // iSpriteDestroy clears its slot.
  Sprite* stored = &st.sprites.emplace(handle, sprite).first->second;
  // spriteIndex is indexed by handle number and grows to the largest sprite handle, leaving null
  // slots for handles of other kinds.
  if (st.spriteIndex.size() <= static_cast<std::size_t>(handle)) st.spriteIndex.resize(handle + 1, nullptr);
  st.spriteIndex[static_cast<std::size_t>(handle)] = stored;
  return handle;
}

void iSpriteTextureSet(iHandle sprite, iHandle texture) {
  if (Sprite* s = FindSprite(sprite); s && s->texture != texture) {
    s->texture = texture;
    SpriteChanged(*s);
  }
}

void iSpriteTextureSwap(iHandle sprite, iHandle texture) {
  // The game swaps in pairs (the picture showing, then the new one). A call
  // with the picture already showing leaves it on; any other puts that one on,
  // so a pair, or a lone call, always ends with the new picture showing.
  Sprite* s = FindSprite(sprite);
  if (!s || s->texture == texture) return;
  s->texture = texture;
  SpriteChanged(*s);
}

void iSpriteLocationSet(iHandle sprite, iVector2 location) {
  Sprite* s = FindSprite(sprite);
  // Like the other setters, this calls SpriteChanged only when the value actually changes, so
  // repeating it each frame costs nothing.
  if (!s || (s->location.x == location.x && s->location.y == location.y)) return;
  s->location = location;
  SpriteChanged(*s);
}

void iSpriteLocation(iHandle sprite, iVector2& location) { location = iSpriteLocation(sprite); }

iVector2 iSpriteLocation(iHandle sprite) {
  Sprite* s = FindSprite(sprite);
  // An unknown handle reads as the zero vector.
  return s ? s->location : iVector2{};
}

void iSpriteScaleSet(iHandle sprite, iVector2 scale) {
  Sprite* s = FindSprite(sprite);
  if (!s || (s->scale.x == scale.x && s->scale.y == scale.y)) return;
  s->scale = scale;
  SpriteChanged(*s);
}

void iSpriteOrientationSet(iHandle sprite, float degrees) {
  Sprite* s = FindSprite(sprite);
  if (!s || s->orientation == degrees) return;
  s->orientation = degrees;
  SpriteChanged(*s);
}

void iSpriteColorSet(iHandle sprite, float r, float g, float b, float a) {
  Sprite* s = FindSprite(sprite);
  if (!s || (s->r == r && s->g == g && s->b == b && s->a == a)) return;
  s->r = r;
  s->g = g;
  s->b = b;
  s->a = a;
  SpriteChanged(*s);
}

void iSpritePrioritySet(iHandle sprite, int priority) {
  Sprite* s = FindSprite(sprite);
  // The first call always counts, even if it equals the default priority.
  if (!s || (s->prioritySet && s->priority == priority)) return;
  s->priority = priority;
  s->prioritySet = true;
  SpriteChanged(*s);
}

void iSpriteShow(iHandle sprite) {
  Sprite* s = FindSprite(sprite);
  if (!s || s->visible) return;
  s->visible = true;
  SpriteChanged(*s);
}

void iSpriteHide(iHandle sprite) {
  Sprite* s = FindSprite(sprite);
  if (!s || !s->visible) return;
  // SpriteChanged runs while the sprite is still visible here, whereas iSpriteShow calls it after
  // showing.
  SpriteChanged(*s);
  s->visible = false;
}

void iSpriteDestroy(iHandle sprite) {
  if (Sprite* s = FindSprite(sprite)) {
    SpriteChanged(*s);
    // The index slot is cleared before the entry is erased; erasing an unknown handle does
    // nothing.
    State().spriteIndex[static_cast<std::size_t>(sprite)] = nullptr;
  }
  State().sprites.erase(sprite);
}

void iSpriteRender(iHandle sprite, int mode) {
  // Only mode -1 draws. The sprite is drawn alone and presented at once, and the next frame
  // redraws the whole scene.
  if (mode != -1 || !FindSprite(sprite)) return;
  RenderTarget* target = WindowTarget();
  if (!target) return;
  DrawSpriteAlone(*target, sprite);
  PresentNow();
  State().sceneChanged = true;
}

// --- Textures -------------------------------------------------------------------------
iHandle iTextureCreate(const char* file) {
  Texture texture;
  texture.file = SafeText(file);
  bool found = false;
  texture.resolved = ResolvePicturePath(texture.file, found);
  // A missing picture still gets a handle; the warning is keyed by its resolved path, so it
  // appears once per path.
  if (!found) {
    WarnOnce("picture:" + texture.resolved,
             "grimvale: missing picture \"" + texture.file + "\" (" + texture.resolved + "), showing a placeholder");
  }
  iHandle handle = NewHandle();
  State().textures.emplace(handle, std::move(texture));
  return handle;
}

void iTextureDestroy(iHandle texture) {
  // The scene is marked changed only if a texture was removed; sprites still holding that handle
  // are left pointing at it.
  if (State().textures.erase(texture)) State().sceneChanged = true;
}

// --- Text -------------------------------------------------------------------------------
iHandle iFontCreate(const char* file, iHandle) {
  Font font;
  font.file = SafeText(file);
  font.data = LoadFont(HostResolvePath(font.file));
  // An unreadable font still gets a handle, and texts in it are not drawn.
  if (!font.data) {
    WarnOnce("font:" + font.file, "grimvale: font \"" + font.file + "\" missing or unreadable, its texts are not drawn");
  }
  iHandle handle = NewHandle();
  State().fonts.emplace(handle, std::move(font));
  return handle;
}

// The colour is copied into each print as it is added, so it affects only later prints.
void iPrintColorSet(float r, float g, float b, float a) {
  EngineState& st = State();
  st.printR = r;
  st.printG = g;
  st.printB = b;
  st.printA = a;
}

namespace {
void AddPrint(const char* text, iVector2 location, iVector2 size, float spacing, iHandle font, bool centered,
              bool overlay = false) {
  EngineState& st = State();
  // The first print after a reset empties the list, so each frame starts from an empty list.
  if (!st.printsTouched) {
    st.prints.clear();
    st.printsTouched = true;
  }
  PrintInfo info;
  info.text = SafeText(text);
  info.location = location;
  info.size = size;
  info.spacing = spacing;
  info.font = font;
  info.r = st.printR;
  info.g = st.printG;
  info.b = st.printB;
  info.a = st.printA;
  info.centered = centered;
  info.overlay = overlay;
  st.prints.push_back(std::move(info));
}
}  // namespace

void iPrint(const char* text, iVector2 location, iVector2 size, float spacing, iHandle font) {
  AddPrint(text, location, size, spacing, font, false);
}

// The trailing int is ignored.
void iPrintCentered(const char* text, iVector2 location, iVector2 size, float spacing, iHandle font, int) {
  AddPrint(text, location, size, spacing, font, true);
}

void iPrintOverlay(const char* text, iVector2 location, iVector2 size, float spacing, iHandle font, bool centered) {
  AddPrint(text, location, size, spacing, font, centered, true);
}

void iPrintsHide() {
  EngineState& st = State();
  // Marking the list touched keeps last frame's texts from being shown in place of the empty list.
  st.prints.clear();
  st.printsTouched = true;
}

// --- Sound ---------------------------------------------------------------------------------
iHandle iSoundCreate(const char* file, int) {
  Sound sound;
  sound.file = SafeText(file);
  bool found = false;
  const std::string resolved = ResolveGamePath(sound.file, found);
  // With audio open, a load failure warns; with no audio, only a missing file warns.
  if (AudioOpen()) {
    sound.chunk = LoadChunk(resolved);
    if (!sound.chunk) WarnOnce("sound:" + resolved, "grimvale: sound \"" + sound.file + "\" cannot be loaded, it stays silent");
  } else if (!found) {
    WarnOnce("sound:" + resolved, "grimvale: missing sound \"" + sound.file + "\" (" + resolved + ")");
  }
  iHandle handle = NewHandle();
  State().sounds.emplace(handle, std::move(sound));
  return handle;
}

void iSoundPlay(iHandle sound, int loop) {
  Sound* s = Find(State().sounds, sound);
  // A sound still playing is left alone, unlike iSoundPlayNow, which restarts it on its own
  // channel.
  if (!s || SoundIsPlaying(*s)) return;
  StartSound(sound, *s, loop, false);
}

void iSoundPlayNow(iHandle sound, int loop) {
  Sound* s = Find(State().sounds, sound);
  if (!s) return;
  StartSound(sound, *s, loop, true);
}

void iSoundStop(iHandle sound, int) {
  Sound* s = Find(State().sounds, sound);
  if (!s) return;
  // If another handle took the channel, it is forgotten first. Two handles of one file may share a
  // chunk, so the chunk test in StopChannel alone cannot tell them apart.
  if (s->channel >= 0 && ChannelOwners()[s->channel] != sound) s->channel = -1;
  StopChannel(*s);
}

bool iSoundPlaying(iHandle sound) {
  Sound* s = Find(State().sounds, sound);
  if (!s) return false;
  // A sound whose channel now belongs to another handle reads as not playing.
  if (AudioOpen() && s->chunk && s->channel >= 0 && ChannelOwners()[s->channel] != sound) return false;
  return SoundIsPlaying(*s);
}

// --- Input -----------------------------------------------------------------------------------
bool iKeyClick(int key) { return key >= 0 && key < 256 && State().keyClick[key]; }
bool iKeyDown(int key) { return key >= 0 && key < 256 && State().keyDown[key]; }
// Mouse positions are divided by the screen size, so the screen's width and height map to 0..1.
float iMouseX() { return State().mouseX / static_cast<float>(kScreenW); }
float iMouseY() { return State().mouseY / static_cast<float>(kScreenH); }
bool iMouseButtonClick(int button) { return button >= 0 && button < 3 && State().mouseClick[button]; }

// --- Particles ----------------------------------------------------------------------------------
iHandle iParticleCreate(const char* textureFile, int maxParticles) {
  ParticleSystem system;
  system.file = SafeText(textureFile);
  bool found = false;
  system.resolved = ResolveGamePath(system.file, found);
  // The game asks for "10": read as hundreds, so a puff of 20 a frame living
  // half a second is not starved.
  system.capacity = static_cast<std::size_t>(std::max(maxParticles, 1)) * 100;
  if (!found) {
    WarnOnce("picture:" + system.resolved, "grimvale: missing particle picture \"" + system.file + "\" (" +
                                               system.resolved + "), showing a placeholder");
  }
  iHandle handle = NewHandle();
  State().particleSystems.emplace(handle, std::move(system));
  return handle;
}

void iParticleRenderModeSet(iHandle particles, int mode) {
  if (auto* p = Find(State().particleSystems, particles)) p->mode = mode;
}
void iParticleGravitySet(iHandle particles, iVector3 gravity) {
  if (auto* p = Find(State().particleSystems, particles)) p->gravity = gravity;
}
void iParticleAirResistanceSet(iHandle particles, float resistance) {
  if (auto* p = Find(State().particleSystems, particles)) p->resistance = resistance;
}
void iParticleColorSet(iHandle particles, iVector3 fromColour, iVector3 toColour) {
  if (auto* p = Find(State().particleSystems, particles)) {
    p->from = fromColour;
    p->to = toColour;
  }
}
void iParticleLifeTimeSet(iHandle particles, float seconds) {
  if (auto* p = Find(State().particleSystems, particles)) p->life = seconds;
}
void iParticleShow(iHandle particles) {
  if (auto* p = Find(State().particleSystems, particles)) p->visible = true;
}
void iParticleHide(iHandle particles) {
  if (auto* p = Find(State().particleSystems, particles)) p->visible = false;
}
void iParticleDestroy(iHandle particles) {
  EngineState& st = State();
  st.particleSystems.erase(particles);
  // Emitters feeding the destroyed system are removed with it.
  std::erase_if(st.emitters, [particles](const auto& entry) { return entry.second.system == particles; });
}

iHandle iParticleEmitterCreate(iHandle particles) {
  EngineState& st = State();
  // Returns 0 when the system does not exist.
  if (!Find(st.particleSystems, particles)) return 0;
  Emitter emitter;
  emitter.system = particles;
  iHandle handle = NewHandle();
  st.emitters.emplace(handle, emitter);
  return handle;
}

void iParticleEmitterLocationSet(iHandle emitter, iVector3 location) {
  if (auto* e = Find(State().emitters, emitter)) e->location = location;
}
void iParticleEmitterDirectionSet(iHandle emitter, iVector3 from, iVector3 to) {
  if (auto* e = Find(State().emitters, emitter)) {
    e->dirFrom = from;
    e->dirTo = to;
  }
}
void iParticleEmitterScaleSet(iHandle emitter, iVector2 from, iVector2 to) {
  if (auto* e = Find(State().emitters, emitter)) {
    e->scaleFrom = from;
    e->scaleTo = to;
  }
}

void iParticleEmitterEmit(iHandle emitter, int count, int) {
  EngineState& st = State();
  Emitter* e = Find(st.emitters, emitter);
  if (!e) return;
  ParticleSystem* system = Find(st.particleSystems, e->system);
  if (!system) return;
  const double now = static_cast<double>(iSystemTimer());
  // Emission stops early at the system's capacity, and the trailing int is ignored.
  for (int i = 0; i < count && system->particles.size() < system->capacity; ++i) {
    Particle p;
    p.born = now;
    p.x = e->location.x;
    p.y = e->location.y;
    // Each velocity axis draws its own random factor, but the size below uses one factor for both
    // axes, keeping the scale's aspect.
    p.vx = Lerp(e->dirFrom.x, e->dirTo.x, ParticleRandom01());
    p.vy = Lerp(e->dirFrom.y, e->dirTo.y, ParticleRandom01());
    // Scale 8 (the frost cloud) makes a puff about a unit across, scale 1
    // (a soul) a small glow.
    const float t = ParticleRandom01();
    // For example, scale 8 gives 0.1 * 8 + 0.3 = 1.1 units, and scale 1 gives 0.4.
    p.w = 0.1f * Lerp(e->scaleFrom.x, e->scaleTo.x, t) + 0.3f;
    p.h = 0.1f * Lerp(e->scaleFrom.y, e->scaleTo.y, t) + 0.3f;
    system->particles.push_back(p);
  }
}

void iParticleEmitterDestroy(iHandle emitter) { State().emitters.erase(emitter); }

// --- Inspection --------------------------------------------------------------------------------
SpriteInfo EngineSpriteInfo(iHandle sprite) {
  SpriteInfo info;
  EngineState& st = State();
  Sprite* s = FindSprite(sprite);
  // An unknown sprite returns the default info, with exists false.
  if (!s) return info;
  info.exists = true;
  info.visible = s->visible;
  info.location = s->location;
  info.scale = s->scale;
  info.orientation = s->orientation;
  info.r = s->r;
  info.g = s->g;
  info.b = s->b;
  info.a = s->a;
  info.priority = s->priority;
  info.texture = s->texture;
  if (Texture* t = Find(st.textures, s->texture)) info.textureFile = t->file;
  return info;
}

std::vector<iHandle> EngineSprites() {
  std::vector<iHandle> handles;
  for (const auto& entry : State().sprites) handles.push_back(entry.first);
  return handles;
}

std::vector<PrintInfo> EngineFramePrints() { return PrintsForDrawing(); }

SoundInfo EngineSoundInfo(iHandle sound) {
  SoundInfo info;
  Sound* s = Find(State().sounds, sound);
  if (!s) return info;
  info.exists = true;
  info.file = s->file;
  info.plays = s->plays;
  // Going through iSoundPlaying respects channel ownership, and looping is reported only while
  // playing.
  info.playing = iSoundPlaying(sound);
  info.looping = s->looping && info.playing;
  return info;
}

std::vector<std::string> EngineTakePlayedSounds() {
  std::vector<std::string> taken;
  // The swap hands out the queue and leaves it empty for the next plays.
  taken.swap(State().playedSounds);
  return taken;
}

int EngineTextureCount() { return static_cast<int>(State().textures.size()); }

int EngineParticleCount() {
  std::size_t count = 0;
  for (const auto& entry : State().particleSystems) count += entry.second.particles.size();
  return static_cast<int>(count);
}

void EngineKeyPress(int scanCode) {
  if (scanCode < 0 || scanCode >= 256) return;
  EngineState& st = State();
  // A click is recorded only on the change from up to down, so repeated presses while held do not
  // click again.
  if (!st.keyDown[scanCode]) st.keyClick[scanCode] = true;
  st.keyDown[scanCode] = true;
}

void EngineKeyRelease(int scanCode) {
  if (scanCode < 0 || scanCode >= 256) return;
  State().keyDown[scanCode] = false;
}

void EngineMouseMove(int x, int y) {
  State().mouseX = static_cast<float>(x);
  State().mouseY = static_cast<float>(y);
}

void EngineMouseClick(int button) {
  if (button >= 0 && button < 3) State().mouseClick[button] = true;
}

void EngineEndInputFrame() {
  EngineState& st = State();
  // Only the one-frame clicks are cleared; held keys stay down until released.
  st.keyClick.fill(false);
  st.mouseClick.fill(false);
}
