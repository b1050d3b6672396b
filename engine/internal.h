// Engine internals shared by the engine's own source files. Game code never
// includes this header: it is the only place (with the engine's .cpp files)
// that knows about SDL.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/host.h"
#include "engine/mixer.h"
#include "engine/observe.h"
#include "engine/wid_format.h"

namespace gv {

// --- Constants of the view --------------------------------------------------
inline constexpr int kScreenW = 800;
inline constexpr int kScreenH = 600;
inline constexpr float kPixelsPerUnit = 25.0f;
inline constexpr float kViewHalfW = 16.0f;
inline constexpr float kViewHalfH = 12.0f;
// A sprite whose priority was never set sits between the back layer (2) and
// the top layer (1).
inline constexpr float kDefaultPriority = 1.5f;
// Particle space is stretched to world space by these factors.
inline constexpr float kParticleToWorldX = 4.0f;
inline constexpr float kParticleToWorldY = 2.5f;

// --- Decoded resources (cached by resolved path) ----------------------------
// A picture file. Its pixels are decoded when a renderer first needs them and
// freed once the renderer holds its own copy; another renderer decodes again.
struct Image {
  std::string resolved;
  SDL_Surface* surface = nullptr;  // 32-bit with alpha, while decoded
  bool placeholder = false;
  ~Image();
};

struct Quad {
  float x0 = -0.8f, y0 = -0.8f, x1 = 0.8f, y1 = 0.8f;
};

// A font's glyphs shrunk by 2^x across and 2^y down, each glyph averaged over
// its own blocks of atlas pixels and packed anew. Small prints sample these
// instead of the full atlas: a straight filtered copy from a picture four or
// five times larger than its print skips whole rows and columns of ink, and
// thin strokes (the diagonal of an N, the bars of a 3 and a З) vanish.
struct FontLevel {
  SDL_Surface* atlas = nullptr;          // white, alpha = averaged coverage
  std::array<SDL_Rect, 256> boxes{};     // each glyph's shrunk box in it
};
inline constexpr int kFontLevels = 4;  // shrinks by 1, 2, 4 and 8 on each axis

struct FontData {
  WidHeader header{};
  std::array<WidGlyph, 256> glyphs{};
  std::vector<std::uint8_t> coverage;
  SDL_Surface* atlas = nullptr;  // white, alpha = coverage; made when first drawn (Atlas)
  std::array<FontLevel, kFontLevels * kFontLevels> levels{};  // [x * kFontLevels + y], made when first needed
  ~FontData();
  // The atlas as a picture, made at the first call: a program that never
  // draws text (the verifier) never makes it.
  SDL_Surface* Atlas();
  // The level shrunk by 2^x across and 2^y down (0, 0 is the atlas itself).
  const FontLevel* Level(int x, int y);
};

// --- Engine objects -----------------------------------------------------------
struct Texture {
  std::string file;      // the game's name
  std::string resolved;  // path on disk
  std::shared_ptr<Image> image;  // decoded on first draw
};

struct Sprite {
  bool visible = false;
  iVector2 location;
  iVector2 scale{1, 1};
  float orientation = 0;
  float r = 1, g = 1, b = 1, a = 1;
  int priority = 0;
  bool prioritySet = false;
  iHandle texture = 0;
  Quad quad;
};

struct Font {
  std::string file;
  std::shared_ptr<FontData> data;  // null when the file was missing or bad
};

struct Sound {
  std::string file;
  Mix_Chunk* chunk = nullptr;  // owned by the chunk cache
  int plays = 0;
  bool playing = false;  // the in-memory flag used when there is no mixer
  bool looping = false;
  int channel = -1;
};

struct Particle {
  float x = 0, y = 0;    // particle space
  float vx = 0, vy = 0;  // particle units per second
  float w = 0, h = 0;    // world units
  double born = 0;       // engine clock at emission (a double keeps a particle small)
};

// A system's live particles in the order they were born. The oldest die
// first, so they leave from the front: an offset steps past them, and the
// storage is closed up only once they fill half of it, not every frame.
class ParticleList {
 public:
  Particle* begin() { return items_.data() + first_; }
  Particle* end() { return items_.data() + items_.size(); }
  const Particle* begin() const { return items_.data() + first_; }
  const Particle* end() const { return items_.data() + items_.size(); }
  std::size_t size() const { return items_.size() - first_; }
  bool empty() const { return size() == 0; }
  void push_back(const Particle& p) { items_.push_back(p); }
  // Drops the first `count` particles.
  void DropFront(std::size_t count) {
    first_ += std::min(count, size());
    if (first_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(first_));
      first_ = 0;
    }
  }
  template <typename Predicate>
  void EraseIf(Predicate dead) {
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(first_));
    first_ = 0;
    std::erase_if(items_, dead);
  }

 private:
  std::vector<Particle> items_;
  std::size_t first_ = 0;
};

struct ParticleSystem {
  std::string file;
  std::string resolved;
  std::shared_ptr<Image> image;
  std::size_t capacity = 0;
  int mode = 0;
  iVector3 gravity;
  float resistance = 0;
  iVector3 from{1, 1, 1};
  iVector3 to{1, 1, 1};
  float life = 1;
  bool visible = false;
  ParticleList particles;
};

struct Emitter {
  iHandle system = 0;
  iVector3 location;
  iVector3 dirFrom, dirTo;
  iVector2 scaleFrom{1, 1}, scaleTo{1, 1};
};

struct EngineState;
EngineState& State();

// Everything the engine keeps between frames.
struct EngineState {
  iHandle nextHandle = 1;
  std::map<iHandle, Sprite> sprites;  // ordered by handle = creation order
  // The sprites by handle, for the game's many calls a frame: a map's search
  // costs more than the change it looks up. Kept with `sprites` (map nodes
  // never move); null where a handle is no live sprite.
  std::vector<Sprite*> spriteIndex;
  std::map<iHandle, Texture> textures;
  std::map<iHandle, Font> fonts;
  std::map<iHandle, Sound> sounds;
  std::map<iHandle, ParticleSystem> particleSystems;
  std::map<iHandle, Emitter> emitters;

  // Prints of the frame being built, and those the last presented frame drew.
  std::vector<PrintInfo> prints;
  std::vector<PrintInfo> lastPrints;
  bool printsTouched = false;
  float printR = 1, printG = 1, printB = 1, printA = 1;

  std::vector<std::string> playedSounds;

  // Input.
  std::array<bool, 256> keyDown{};
  std::array<bool, 256> keyClick{};
  float mouseX = 400, mouseY = 300;  // window pixels
  std::array<bool, 3> mouseClick{};
  bool escEnabled = true;

  // Particle random generator (independent from the game's).
  std::uint32_t particleSeed = 0x9e3779b9u;
  GameTime lastParticleStep = 0;

  // Something drawn (a shown sprite, what the window shows) changed since the
  // last presented frame; prints and particles are compared at the frame's end.
  bool sceneChanged = true;
};

// The live sprite of a handle, or null.
inline Sprite* FindSprite(iHandle handle) {
  const auto& index = State().spriteIndex;
  return handle > 0 && static_cast<std::size_t>(handle) < index.size() ? index[static_cast<std::size_t>(handle)]
                                                                       : nullptr;
}

// Marks the picture as changed when the sprite is on screen.
inline void SpriteChanged(const Sprite& sprite) {
  if (sprite.visible) State().sceneChanged = true;
}

EngineState& State();
// Destroys every engine object (sprites, textures, fonts, sounds, particles).
void DestroyAllObjects();
// Resets objects, prints, input and the particle generator.
void ResetEngineState();

// --- Resource loading (render.cpp) -----------------------------------------
// The one Image of a picture file, shared by every texture handle of it.
std::shared_ptr<Image> LoadImage(const std::string& resolved);
std::shared_ptr<FontData> LoadFont(const std::string& resolved);
Quad LoadMesh(const std::string& gameFile);
void ClearResourceCaches();
// Prints the message once per key for the life of the process (or until the
// caches are cleared).
void WarnOnce(const std::string& key, const std::string& message);

// --- SDL's memory (pixel_memory.cpp) -------------------------------------------
// Routes SDL's allocations through our allocator, which serves blocks of half a
// megabyte and more from huge pages and keeps a few freed ones for reuse. Once
// per process, before SDL allocates much.
void InstallPixelMemory();
// Bytes of freed big blocks held for reuse.
std::size_t PixelMemoryKeptBytes();

// --- Drawing (render.cpp) ------------------------------------------------------
// A renderer plus the SDL textures made for it from the cached resources.
class RenderTarget {
 public:
  // `memory` is the surface a software renderer draws into, when known;
  // `window` the window whose surface it draws into.
  explicit RenderTarget(SDL_Renderer* renderer, SDL_Surface* memory = nullptr, SDL_Window* window = nullptr);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Texture* TextureFor(const std::shared_ptr<Image>& image);
  bool Holds(const void* resource) const { return textures_.count(resource) != 0; }
  // Bytes of pixels the renderer holds for this target (4 a pixel).
  std::size_t TextureBytes() const {
    std::size_t bytes = 0;
    for (const auto& entry : textures_) {
      int w = 0, h = 0;
      SDL_QueryTexture(entry.second.second, nullptr, nullptr, &w, &h);
      bytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    }
    return bytes;
  }
  SDL_Texture* TextureFor(const std::shared_ptr<FontData>& font);
  SDL_Texture* TextureFor(const std::shared_ptr<FontData>& font, const FontLevel& level);
  // The picture shrunk once to exactly w x h pixels, for small things drawn
  // by the thousand (particles): an unscaled copy is far cheaper than
  // filtering the full picture down for every one of them.
  SDL_Texture* TextureFor(const std::shared_ptr<Image>& image, int w, int h);
  // The same shrunk picture as light for additive drawing: per pixel, each
  // colour channel times the alpha, both as fractions of 255.
  struct Glow {
    std::vector<float> rgb;  // three planes of w * h: red, green, blue
  };
  const Glow* GlowFor(const std::shared_ptr<Image>& image, int w, int h);
  // One particle's light as the bytes it adds onto xRGB pixels: the glow at
  // w x h times the particle's colour and alpha, rounded once. A system's
  // particles share a handful of colours (those born together age together),
  // so these are made once and then only added.
  struct LightStamp {
    // The lit part only, the smallest rectangle of pixels that add light: at
    // (x, y) in the particle, litW x litH, its rows `stride` pixels apart and
    // each row's end padded with zeros to a whole number of four, so a row
    // adds in whole vector steps.
    int x = 0, y = 0, litW = 0, litH = 0, stride = 0;
    std::vector<std::uint32_t> pixels;  // xRGB with the x byte 0
  };
  // Valid until the next call.
  const LightStamp* StampFor(const std::shared_ptr<Image>& image, int w, int h, SDL_Color colour);
  // Whether the renderer draws on the processor (SDL's software renderer).
  bool Software() const { return software_; }
  // The 32-bit xRGB pixels the renderer is drawing into right now, once what
  // it was asked to draw so far is done; null when they are out of reach (a
  // GPU, a texture as target, another layout).
  SDL_Surface* PixelsInMemory();
  // A screen-sized streaming texture, added onto the picture, for light
  // composed on the processor.
  SDL_Texture* LightLayer();
  std::vector<std::uint32_t>& LightPixels() { return lightPixels_; }
  void DropTextures();

 private:
  SDL_Renderer* renderer_;
  SDL_Surface* memory_ = nullptr;
  SDL_Window* window_ = nullptr;
  bool software_ = false;
  SDL_Texture* lightLayer_ = nullptr;
  std::vector<std::uint32_t> lightPixels_;
  std::map<std::tuple<const Image*, int, int>, std::pair<std::shared_ptr<Image>, Glow>> glows_;
  struct StampKey {
    const Image* image;
    int w, h;
    std::uint32_t colour;
    bool operator==(const StampKey&) const = default;
  };
  struct StampKeyHash {
    std::size_t operator()(const StampKey& k) const {
      std::uint64_t v = reinterpret_cast<std::uintptr_t>(k.image);
      v = (v ^ (static_cast<std::uint64_t>(k.colour) << 32 | static_cast<std::uint64_t>(k.w) << 16 |
                static_cast<std::uint64_t>(k.h))) * 0x9E3779B97F4A7C15ull;
      return static_cast<std::size_t>(v ^ (v >> 29));
    }
  };
  std::unordered_map<StampKey, std::pair<std::shared_ptr<Image>, LightStamp>, StampKeyHash> stamps_;
  // Looked up for every group of particles each frame, a few dozen colours
  // over and over: the last stamp found for each slot of the key's hash
  // answers most lookups without a walk through the map.
  struct RecentStamp {
    StampKey key{};
    const LightStamp* stamp = nullptr;
  };
  std::array<RecentStamp, 256> recentStamps_{};
  std::map<std::tuple<const Image*, int, int>, std::pair<std::shared_ptr<Image>, SDL_Texture*>> sized_;
  // Keep the resource alive while its SDL texture exists.
  std::unordered_map<const void*, std::pair<std::shared_ptr<void>, SDL_Texture*>> textures_;
};

// The bench's view of one draw call, replayed later with plain SDL calls to
// compare the engine's cost against the bare drawing it asks for.
struct RecordedDraw {
  SDL_Texture* texture = nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_Color mod{255, 255, 255, 255};
  std::vector<SDL_Vertex> vertices;  // geometry when not empty
  std::vector<int> indices;
  bool hasSource = false;  // else a copy of the whole texture
  SDL_Rect source{};
  SDL_FRect destination{};
};
// While set, DrawScene appends every draw call it makes here.
void SetDrawRecorder(std::vector<RecordedDraw>* recorder);

// Clears to black and draws the whole scene: sprites by priority, particles,
// then the prints.
void DrawScene(RenderTarget& target, const std::vector<PrintInfo>& prints);
// Clears to black and draws one sprite.
void DrawSpriteAlone(RenderTarget& target, iHandle sprite);
// The prints of the frame being built or, before any print or hide in it, those
// the last presented frame drew (what a screenshot between frames shows).
const std::vector<PrintInfo>& PrintsForDrawing();

// The persistent offscreen renderer screenshots draw with; null when it cannot be made.
RenderTarget* OffscreenTarget();
void DropOffscreenTarget();
// Resolves a game file name through the cached folder listings; `found` tells
// whether the file was there.
std::string ResolveGamePath(const std::string& gameFileName, bool& found);
// The same for a picture: the language's copy when there is one.
std::string ResolvePicturePath(const std::string& gameFileName, bool& found);

// --- Host services used by the engine ----------------------------------------
bool HostHeadless();
bool AudioOpen();
// The window's render target, or null in headless runs and before a window.
RenderTarget* WindowTarget();
// Present a target at once (the loading picture, screen wipes).
void PresentNow();
// Particle stepping, called once per frame before the frame hook.
void StepParticles(GameTime now);
int ScanCodeFromSdl(SDL_Scancode code);
// The mixer chunk of a sound file, shared by every handle of that file; null
// when it cannot be loaded.
Mix_Chunk* LoadChunk(const std::string& resolved);

// --- Music (music.cpp) ------------------------------------------------------------
// Hooks the song player into an opened mixer.
void MusicAttachMixer(int rate);
// Without a mixer: advance the playing song by one frame of audio.
void MusicAdvanceFrame(double seconds);
// Detaches the player from the mixer and stops the current song.
void MusicStop();
// Frees every loaded song (a new host set-up forgets the old songs).
void MusicFreeAll();
}  // namespace gv
