// Pictures, fonts and meshes from disk, and drawing the engine's state through
// an SDL renderer (the window's, or a software one for screenshots).
#include <SDL_image.h>
#include <png.h>
#include <zlib.h>
#include <csetjmp>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>

#include "engine/internal.h"
#include "engine/screenshots.h"
#include "platform/platform.h"

namespace gv {
// See EngineSetLightDrawing.
LightDrawing gLightDrawing = LightDrawing::Composed;

Image::~Image() {
  if (surface) SDL_FreeSurface(surface);
}

FontData::~FontData() {
  if (atlas) SDL_FreeSurface(atlas);
  for (FontLevel& level : levels) {
    if (level.atlas) SDL_FreeSurface(level.atlas);
  }
}

SDL_Surface* FontData::Atlas() {
  if (atlas) return atlas;
  atlas = SDL_CreateRGBSurfaceWithFormat(0, header.atlasWidth, header.atlasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!atlas) return nullptr;
  for (int y = 0; y < header.atlasHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(atlas->pixels) + y * atlas->pitch);
    for (int x = 0; x < header.atlasWidth; ++x) {
      row[x] = (static_cast<std::uint32_t>(coverage[static_cast<std::size_t>(y) * header.atlasWidth + x]) << 24) |
               0x00ffffffu;
    }
  }
  return atlas;
}

const FontLevel* FontData::Level(int x, int y) {
  FontLevel& level = levels[static_cast<std::size_t>(x * kFontLevels + y)];
  if (level.atlas) return &level;
  const int fx = 1 << x, fy = 1 << y;
  constexpr int kWidth = 1024, kPad = 2;
  // Shelf packing in code order, as the generator packs the full atlas.
  int penX = kPad, penY = kPad, shelf = 0;
  for (std::size_t c = 0; c < glyphs.size(); ++c) {
    const WidGlyph& g = glyphs[c];
    if (!g.present || g.w == 0 || g.h == 0) continue;
    const int w = (g.w + fx - 1) / fx, h = (g.h + fy - 1) / fy;
    if (penX + w + kPad > kWidth) {
      penX = kPad;
      penY += shelf + kPad;
      shelf = 0;
    }
    level.boxes[c] = SDL_Rect{penX, penY, w, h};
    penX += w + kPad;
    shelf = std::max(shelf, h);
  }
  level.atlas = SDL_CreateRGBSurfaceWithFormat(0, kWidth, penY + shelf + kPad, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!level.atlas) return nullptr;
  SDL_FillRect(level.atlas, nullptr, 0x00ffffffu);
  for (std::size_t c = 0; c < glyphs.size(); ++c) {
    const WidGlyph& g = glyphs[c];
    const SDL_Rect& box = level.boxes[c];
    if (!g.present || g.w == 0 || g.h == 0) continue;
    for (int by = 0; by < box.h; ++by) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(level.atlas->pixels) +
                                                   (box.y + by) * level.atlas->pitch);
      for (int bx = 0; bx < box.w; ++bx) {
        // The block's ink over the whole block: past the glyph's box is blank.
        unsigned sum = 0;
        for (int sy = by * fy; sy < std::min<int>((by + 1) * fy, g.h); ++sy) {
          const std::uint8_t* src = &coverage[static_cast<std::size_t>(g.y + sy) * header.atlasWidth + g.x];
          for (int sx = bx * fx; sx < std::min<int>((bx + 1) * fx, g.w); ++sx) sum += src[sx];
        }
        const unsigned alpha = (sum + static_cast<unsigned>(fx * fy) / 2) / static_cast<unsigned>(fx * fy);
        row[box.x + bx] = (alpha << 24) | 0x00ffffffu;
      }
    }
  }
  return &level;
}

namespace {

struct Caches {
  std::map<std::string, std::shared_ptr<Image>> images;
  std::map<std::string, std::shared_ptr<FontData>> fonts;
  std::map<std::string, Quad> meshes;
  std::set<std::string> warned;
};

Caches& TheCaches() {
  static Caches caches;
  return caches;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary | std::ios::ate);
  if (!in) return false;
  // In one read of the size the file has, not a character at a time.
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) return false;
  bytes.resize(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return !in.bad();
}

SDL_Surface* MakePlaceholder() {
  // Magenta and black squares: impossible to mistake for real art.
  constexpr int kSize = 64;
  constexpr int kSquare = 8;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  for (int y = 0; y < kSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < kSize; ++x) {
      row[x] = ((x / kSquare + y / kSquare) % 2 == 0) ? 0xffff00ffu : 0xff000000u;
    }
  }
  return surface;
}

std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Extracts the channel under `mask` and scales it to 0..255.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 255;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  const std::uint32_t max = mask >> shift;
  const std::uint32_t raw = (value & mask) >> shift;
  return max == 255 ? raw : (raw * 255 + max / 2) / max;
}

// Uncompressed 32-bit DDS with RGB and alpha masks, first mip level only.
SDL_Surface* DecodeDds(const std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t kHeaderEnd = 128;
  if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data(), "DDS ", 4) != 0) return nullptr;
  const std::uint8_t* h = bytes.data() + 4;
  if (ReadU32(h) != 124) return nullptr;
  const std::uint32_t height = ReadU32(h + 8);
  const std::uint32_t width = ReadU32(h + 12);
  const std::uint8_t* pf = h + 72;  // pixel format block
  const std::uint32_t pfFlags = ReadU32(pf + 4);
  const std::uint32_t bitCount = ReadU32(pf + 12);
  const std::uint32_t rMask = ReadU32(pf + 16), gMask = ReadU32(pf + 20), bMask = ReadU32(pf + 24),
                      aMask = ReadU32(pf + 28);
  constexpr std::uint32_t kRgb = 0x40, kAlphaPixels = 0x1, kFourCc = 0x4;
  if ((pfFlags & kFourCc) || !(pfFlags & kRgb) || bitCount != 32) return nullptr;
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return nullptr;
  const std::size_t needed = kHeaderEnd + static_cast<std::size_t>(width) * height * 4;
  if (bytes.size() < needed) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                                        SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  const bool hasAlpha = (pfFlags & kAlphaPixels) != 0;
  const std::uint8_t* src = bytes.data() + kHeaderEnd;
  for (std::uint32_t y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
    for (std::uint32_t x = 0; x < width; ++x, src += 4) {
      const std::uint32_t v = ReadU32(src);
      const std::uint32_t a = hasAlpha ? Channel(v, aMask) : 255;
      row[x] = (a << 24) | (Channel(v, rMask) << 16) | (Channel(v, gMask) << 8) | Channel(v, bMask);
    }
  }
  return surface;
}

SDL_Surface* DecodePicture(const std::string& resolved) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(resolved, bytes) || bytes.empty()) return nullptr;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0) return DecodeDds(bytes);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) return nullptr;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  return converted;
}

// Averages each w x h cell of the source over the source pixels it covers,
// colour weighted by alpha, so a glow keeps its brightness and soft edge when
// made small (plain bilinear sampling would skip most of the source).
SDL_Surface* ShrinkByArea(SDL_Surface* source, int w, int h) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out || SDL_LockSurface(source) != 0) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  const int sw = source->w, sh = source->h;
  for (int y = 0; y < h; ++y) {
    const int y0 = y * sh / h, y1 = std::max(y0 + 1, (y + 1) * sh / h);
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * sw / w, x1 = std::max(x0 + 1, (x + 1) * sw / w);
      std::uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1 && sy < sh; ++sy) {
        const auto* src =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(source->pixels) + sy * source->pitch);
        for (int sx = x0; sx < x1 && sx < sw; ++sx) {
          const std::uint32_t p = src[sx];
          const std::uint32_t pa = p >> 24;
          a += pa;
          r += pa * ((p >> 16) & 0xFF);
          g += pa * ((p >> 8) & 0xFF);
          b += pa * (p & 0xFF);
          ++n;
        }
      }
      const auto channel = [a](std::uint64_t sum) { return a ? static_cast<std::uint32_t>(sum / a) : 0u; };
      const std::uint32_t alpha = n ? static_cast<std::uint32_t>((a + n / 2) / n) : 0u;
      row[x] = alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
  }
  SDL_UnlockSurface(source);
  return out;
}

// World units to window pixels.
float PixelX(float x) { return (x + kViewHalfW) * kPixelsPerUnit; }
float PixelY(float y) { return (kViewHalfH - y) * kPixelsPerUnit; }

constexpr float kAdditiveIntensity = 0.3f;

std::vector<RecordedDraw>* gRecorder = nullptr;

void RecordGeometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, int count,
                    const int* indices, int indexCount) {
  if (!gRecorder) return;
  RecordedDraw draw;
  draw.texture = texture;
  draw.blend = blend;
  draw.vertices.assign(vertices, vertices + count);
  draw.indices.assign(indices, indices + indexCount);
  gRecorder->push_back(std::move(draw));
}

void RecordCopy(SDL_Texture* texture, SDL_BlendMode blend, SDL_Color mod, const SDL_Rect* source,
                const SDL_FRect& destination) {
  if (!gRecorder) return;
  RecordedDraw draw;
  draw.texture = texture;
  draw.blend = blend;
  draw.mod = mod;
  draw.hasSource = source != nullptr;
  if (source) draw.source = *source;
  draw.destination = destination;
  gRecorder->push_back(std::move(draw));
}

Uint8 ToByte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

const std::shared_ptr<Image>& ImageOf(Texture& texture) {
  if (!texture.image) texture.image = LoadImage(texture.resolved);
  return texture.image;
}

// The picture a sprite would draw with now, or null when it draws nothing:
// no picture, no area, fully transparent, or wholly outside the view.
Texture* DrawnTexture(const Sprite& sprite) {
  EngineState& st = State();
  if (ToByte(sprite.a) == 0) return nullptr;
  auto tex = st.textures.find(sprite.texture);
  if (tex == st.textures.end()) return nullptr;
  const Quad& q = sprite.quad;
  const float x0 = q.x0 * sprite.scale.x, x1 = q.x1 * sprite.scale.x;
  const float y0 = q.y0 * sprite.scale.y, y1 = q.y1 * sprite.scale.y;
  if (x0 == x1 || y0 == y1) return nullptr;
  // Most of a level lies outside the view: skip what cannot touch it, at any turn.
  const float reach = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}) * 1.4143f;
  if (sprite.location.x + reach < -kViewHalfW || sprite.location.x - reach > kViewHalfW ||
      sprite.location.y + reach < -kViewHalfH || sprite.location.y - reach > kViewHalfH) {
    return nullptr;
  }
  return &tex->second;
}

void DrawOneSprite(RenderTarget& target, const Sprite& sprite) {
  Texture* drawn = DrawnTexture(sprite);
  if (!drawn) return;
  Texture& texture = *drawn;
  const Quad& q = sprite.quad;
  const float x0 = q.x0 * sprite.scale.x, x1 = q.x1 * sprite.scale.x;
  const float y0 = q.y0 * sprite.scale.y, y1 = q.y1 * sprite.scale.y;
  SDL_Texture* sdl = target.TextureFor(ImageOf(texture));
  if (!sdl) return;
  SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(sdl, 255, 255, 255);
  SDL_SetTextureAlphaMod(sdl, 255);
  // Two textured triangles: they turn, mirror (negative scale) and clip at the
  // screen edge alike on every renderer. The picture's top edge lies on the
  // quad's y1 side; the turn is counter-clockwise about the location.
  const float radians = sprite.orientation * 3.14159265358979f / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  const SDL_Color colour{ToByte(sprite.r), ToByte(sprite.g), ToByte(sprite.b), ToByte(sprite.a)};
  const float corners[4][4] = {{x0, y1, 0, 0}, {x1, y1, 1, 0}, {x1, y0, 1, 1}, {x0, y0, 0, 1}};
  SDL_Vertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    const float lx = corners[i][0], ly = corners[i][1];
    const float wx = sprite.location.x + lx * c - ly * s;
    const float wy = sprite.location.y + lx * s + ly * c;
    vertices[i].position = SDL_FPoint{PixelX(wx), PixelY(wy)};
    vertices[i].color = colour;
    vertices[i].tex_coord = SDL_FPoint{corners[i][2], corners[i][3]};
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(target.renderer(), sdl, vertices, 4, indices, 6);
  RecordGeometry(sdl, SDL_BLENDMODE_BLEND, vertices, 4, indices, 6);
}

// One particle as drawn: its pixel rectangle and its colour (alpha included).
struct ParticleQuad {
  int left, top, w, h;
  SDL_Color colour;
};

// Whole pixels below v, without a call into the maths library.
int FloorToInt(float v) {
  const int i = static_cast<int>(v);
  return static_cast<float>(i) > v ? i - 1 : i;
}

// Whether two doubles hold the same bits: a plain compare costs a check for
// not-a-number as well, in a loop run for every particle.
bool SameBits(double a, double b) {
  std::uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// The particles of a system that show, placed on whole pixels at a whole
// number of pixels in size.
void PlaceParticles(const ParticleSystem& system, GameTime now, std::vector<ParticleQuad>& out) {
  // Room for every particle first, then written in place: cheaper than a
  // push for each.
  out.resize(system.particles.size());
  ParticleQuad* placed = out.data();
  // Hundreds of overlapping additive particles would burn to flat white;
  // each one adds only part of its colour.
  const float intensity = system.mode == 0 ? kAdditiveIntensity : 1.0f;
  // Particles are emitted in groups that share their birth and their size:
  // the colour and the pixel size are worked out once a group.
  const double at = static_cast<double>(now);
  // The last group's birth and size, as bits; at first no clock reading's
  // and no size's.
  double born = std::numeric_limits<double>::quiet_NaN();
  SDL_Color colour{};
  std::uint64_t size = ~std::uint64_t{0};
  int w = 1, h = 1;
  float offsetX = 0, offsetY = 0;
  constexpr float kAcross = kParticleToWorldX * kPixelsPerUnit, kDown = kParticleToWorldY * kPixelsPerUnit;
  for (const Particle& p : system.particles) {
    if (!SameBits(p.born, born)) {
      born = p.born;
      const float age = static_cast<float>(at - p.born);
      const float t = system.life > 0 ? std::clamp(age / system.life, 0.0f, 1.0f) : 1.0f;
      colour = SDL_Color{ToByte(system.from.x + (system.to.x - system.from.x) * t),
                         ToByte(system.from.y + (system.to.y - system.from.y) * t),
                         ToByte(system.from.z + (system.to.z - system.from.z) * t), ToByte((1.0f - t) * intensity)};
    }
    if (colour.a == 0) continue;
    std::uint64_t sizeNow;
    static_assert(offsetof(Particle, h) == offsetof(Particle, w) + sizeof(float));
    std::memcpy(&sizeNow, reinterpret_cast<const unsigned char*>(&p) + offsetof(Particle, w), sizeof sizeNow);
    if (sizeNow != size) {
      size = sizeNow;
      w = std::max(1, static_cast<int>(std::lround(p.w * kPixelsPerUnit)));
      h = std::max(1, static_cast<int>(std::lround(p.h * kPixelsPerUnit)));
      // The top left corner is the centre less half the size, rounded to the nearest pixel.
      offsetX = kViewHalfW * kPixelsPerUnit - static_cast<float>(w) / 2 + 0.5f;
      offsetY = kViewHalfH * kPixelsPerUnit - static_cast<float>(h) / 2 + 0.5f;
    }
    const float x = p.x * kAcross + offsetX, y = offsetY - p.y * kDown;
    // Off the view, or not a number: nothing to draw.
    if (!(x > static_cast<float>(-w) && x < static_cast<float>(kScreenW + 1) && y > static_cast<float>(-h) &&
          y < static_cast<float>(kScreenH + 1))) {
      continue;
    }
    *placed++ = ParticleQuad{FloorToInt(x), FloorToInt(y), w, h, colour};
  }
  out.resize(static_cast<std::size_t>(placed - out.data()));
}

// Batches of textured quads, one draw per particle size, from the picture
// shrunk once to that size: the way for a GPU.
void DrawParticleQuads(RenderTarget& target, const ParticleSystem& system, const std::vector<ParticleQuad>& quads,
                       SDL_BlendMode blend) {
  struct Batch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
  };
  std::map<std::pair<int, int>, Batch> batches;
  for (const ParticleQuad& q : quads) {
    const float left = static_cast<float>(q.left), top = static_cast<float>(q.top);
    const float right = left + static_cast<float>(q.w), bottom = top + static_cast<float>(q.h);
    Batch& batch = batches[{q.w, q.h}];
    const int first = static_cast<int>(batch.vertices.size());
    batch.vertices.push_back({{left, top}, q.colour, {0, 0}});
    batch.vertices.push_back({{right, top}, q.colour, {1, 0}});
    batch.vertices.push_back({{right, bottom}, q.colour, {1, 1}});
    batch.vertices.push_back({{left, bottom}, q.colour, {0, 1}});
    for (int i : {0, 1, 2, 0, 2, 3}) batch.indices.push_back(first + i);
  }
  for (auto& [size, batch] : batches) {
    SDL_Texture* sdl = target.TextureFor(system.image, size.first, size.second);
    if (!sdl) continue;
    SDL_SetTextureBlendMode(sdl, blend);
    SDL_SetTextureColorMod(sdl, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdl, 255);
    SDL_RenderGeometry(target.renderer(), sdl, batch.vertices.data(), static_cast<int>(batch.vertices.size()),
                       batch.indices.data(), static_cast<int>(batch.indices.size()));
    RecordGeometry(sdl, blend, batch.vertices.data(), static_cast<int>(batch.vertices.size()),
                   batch.indices.data(), static_cast<int>(batch.indices.size()));
  }
}

// Saturating adds of xRGB pixels, each channel at most 255 (the x byte
// stays as it was when `from` holds 0 there). Light only ever adds, so adding
// each particle's bytes in turn and stopping at white gives the very pixels a
// sum stopped at white once would.
void AddLight(std::uint32_t* __restrict to, const std::uint32_t* __restrict from, int n) {
  int i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_adds_epu8(a, b));
  }
#endif
  for (; i < n; ++i) {
    std::uint32_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      sum |= std::min(255u, ((to[i] >> shift) & 0xFFu) + ((from[i] >> shift) & 0xFFu)) << shift;
    }
    to[i] = sum;
  }
}

// A whole stamp (rows of `stride` pixels, a multiple of four) added at `to`.
struct AddWholeStamp {
  void operator()(std::uint32_t* to, std::size_t pitch, const std::uint32_t* from, int stride, int rows) const {
    for (int y = 0; y < rows; ++y, to += pitch, from += stride) AddLight(to, from, stride);
  }
};

#if defined(__x86_64__) || defined(__i386__)
// The same in eight-pixel steps, and one of four at a row's end. A soul's
// glow is 8 to 12 pixels wide: those widths get loops of their own.
struct AddWholeStampAvx2 {
  __attribute__((target("avx2"))) static void Add8(std::uint32_t* to, const std::uint32_t* from) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_adds_epu8(a, b));
  }
  static void Add4(std::uint32_t* to, const std::uint32_t* from) { AddLight(to, from, 4); }
  __attribute__((target("avx2"))) void operator()(std::uint32_t* to, std::size_t pitch, const std::uint32_t* from,
                                                  int stride, int rows) const {
    switch (stride) {
      case 8:
        for (int y = 0; y < rows; ++y, to += pitch, from += 8) Add8(to, from);
        return;
      case 12:
        for (int y = 0; y < rows; ++y, to += pitch, from += 12) Add8(to, from), Add4(to + 8, from + 8);
        return;
      default:
        for (int y = 0; y < rows; ++y, to += pitch, from += stride) {
          int x = 0;
          for (; x + 8 <= stride; x += 8) Add8(to + x, from + x);
          if (x < stride) Add4(to + x, from + x);
        }
    }
  }
};
#endif

// Every particle's light stamp added onto `pixels` (`pitch` pixels a row),
// within `clip`; `addWhole` adds the stamps that lie wholly inside.
template <typename AddWhole>
void AddStampsWith(RenderTarget& target, const ParticleSystem& system, const std::vector<ParticleQuad>& quads,
                   std::uint32_t* pixels, std::size_t pitch, const SDL_Rect& clip, AddWhole addWhole) {
  // Everything the loop reads again and again lives in locals: the vector
  // stores may write anywhere as far as the compiler knows, which would make
  // it load every field a second time after each particle.
  const int clipX = clip.x, clipY = clip.y, clipRight = clip.x + clip.w, clipBottom = clip.y + clip.h;
  const RenderTarget::LightStamp* stamp = nullptr;
  std::uint32_t colour = 0;
  int w = 0, h = 0;
  int stampX = 0, stampY = 0, litW = 0, litH = 0, stride = 0;
  const std::uint32_t* light = nullptr;
  // Where a stamp's lit corner may lie for the stamp to be wholly inside, as
  // offsets from the clip's corner: one unsigned compare a side.
  unsigned roomX = 0, roomY = 0;
  bool fits = false;
  const ParticleQuad* const end = quads.data() + quads.size();
  for (const ParticleQuad* q = quads.data(); q != end; ++q) {
    // Particles born together come one after another with one colour: the
    // stamp is looked up once for them.
    std::uint32_t colourNow;
    std::memcpy(&colourNow, &q->colour, sizeof colourNow);
    const int left0 = q->left, top0 = q->top;
    if (colourNow != colour || q->w != w || q->h != h || !stamp) {
      stamp = target.StampFor(system.image, q->w, q->h, q->colour);
      if (!stamp) return;
      colour = colourNow, w = q->w, h = q->h;
      stampX = stamp->x, stampY = stamp->y, litW = stamp->litW, litH = stamp->litH, stride = stamp->stride;
      light = stamp->pixels.data();
      fits = clipRight - clipX >= stride && clipBottom - clipY >= litH;
      roomX = static_cast<unsigned>(clipRight - clipX - stride);
      roomY = static_cast<unsigned>(clipBottom - clipY - litH);
    }
    if (litW == 0) continue;
    const int left = left0 + stampX, top = top0 + stampY;
    if (static_cast<unsigned>(left - clipX) <= roomX && static_cast<unsigned>(top - clipY) <= roomY && fits) {
      addWhole(pixels + static_cast<std::size_t>(top) * pitch + static_cast<std::size_t>(left), pitch, light, stride,
               litH);
      continue;
    }
    // Across the clip's edge: only the part inside.
    const int x0 = std::max(left, clipX), x1 = std::min(left + litW, clipRight);
    const int y0 = std::max(top, clipY), y1 = std::min(top + litH, clipBottom);
    for (int y = y0; y < y1; ++y) {
      AddLight(pixels + static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x0),
               light + static_cast<std::size_t>(y - top) * static_cast<std::size_t>(stride) +
                   static_cast<std::size_t>(x0 - left),
               x1 - x0);
    }
  }
}

void AddStampsPlain(RenderTarget& target, const ParticleSystem& system, const std::vector<ParticleQuad>& quads,
                    std::uint32_t* pixels, std::size_t pitch, const SDL_Rect& clip) {
  AddStampsWith(target, system, quads, pixels, pitch, clip, AddWholeStamp{});
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"), flatten)) void AddStampsAvx2(RenderTarget& target, const ParticleSystem& system,
                                                     const std::vector<ParticleQuad>& quads, std::uint32_t* pixels,
                                                     std::size_t pitch, const SDL_Rect& clip) {
  AddStampsWith(target, system, quads, pixels, pitch, clip, AddWholeStampAvx2{});
}
#endif

// The whole loop in the widest steps the processor has: thousands of small
// stamps a frame, where a call per stamp would cost as much as the adding.
void AddStamps(RenderTarget& target, const ParticleSystem& system, const std::vector<ParticleQuad>& quads,
               std::uint32_t* pixels, std::size_t pitch, const SDL_Rect& clip) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && gLightDrawing != LightDrawing::ComposedNarrow) {
    return AddStampsAvx2(target, system, quads, pixels, pitch, clip);
  }
#endif
  AddStampsPlain(target, system, quads, pixels, pitch, clip);
}

// Additive light composed on the processor: each particle's light, made once
// per colour and size, added straight onto the picture's pixels, or into one
// layer that is then added onto the picture once. A software renderer pays a
// fixed cost per drawn quad, which hundreds of glow particles (a few souls)
// would multiply, and filters every pixel of every quad on top.
void ComposeLight(RenderTarget& target, const ParticleSystem& system, const std::vector<ParticleQuad>& quads) {
  // Straight onto the picture where it lies in reach: the layer's own copy
  // and SDL's general blending cost more than composing the light.
  const bool direct = gLightDrawing == LightDrawing::Composed || gLightDrawing == LightDrawing::ComposedNarrow;
  SDL_Surface* picture = direct ? target.PixelsInMemory() : nullptr;
  if (picture) {
    if (SDL_MUSTLOCK(picture) && SDL_LockSurface(picture) != 0) return;
    AddStamps(target, system, quads, static_cast<std::uint32_t*>(picture->pixels),
              static_cast<std::size_t>(picture->pitch) / 4, SDL_Rect{0, 0, picture->w, picture->h});
    if (SDL_MUSTLOCK(picture)) SDL_UnlockSurface(picture);
    return;
  }
  int x0 = kScreenW, y0 = kScreenH, x1 = 0, y1 = 0;
  for (const ParticleQuad& q : quads) {
    x0 = std::min(x0, q.left);
    y0 = std::min(y0, q.top);
    x1 = std::max(x1, q.left + q.w);
    y1 = std::max(y1, q.top + q.h);
  }
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, kScreenW), y1 = std::min(y1, kScreenH);
  if (x0 >= x1 || y0 >= y1) return;
  SDL_Texture* layer = target.LightLayer();
  if (!layer) return;
  const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
  std::vector<std::uint32_t>& pixels = target.LightPixels();
  pixels.resize(static_cast<std::size_t>(kScreenW) * kScreenH);
  std::uint32_t* corner = pixels.data() + static_cast<std::size_t>(y0) * kScreenW + static_cast<std::size_t>(x0);
  // Opaque black adds nothing; the stamps leave the alpha as it is.
  for (int y = 0; y < area.h; ++y) std::fill_n(corner + static_cast<std::size_t>(y) * kScreenW, area.w, 0xFF000000u);
  AddStamps(target, system, quads, pixels.data(), kScreenW, area);
  if (SDL_UpdateTexture(layer, &area, corner, kScreenW * 4) != 0) return;
  SDL_RenderCopy(target.renderer(), layer, &area, &area);
  RecordCopy(layer, SDL_BLENDMODE_ADD, SDL_Color{255, 255, 255, 255}, &area,
             SDL_FRect{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(area.w),
                       static_cast<float>(area.h)});
}

// Each system's particles, those off the view left out.
void DrawParticles(RenderTarget& target) {
  std::vector<ParticleQuad> quads;
  const GameTime now = iSystemTimer();
  for (auto& [handle, system] : State().particleSystems) {
    if (!system.visible || system.particles.empty()) continue;
    if (!system.image) system.image = LoadImage(system.resolved);
    PlaceParticles(system, now, quads);
    if (quads.empty()) continue;
    const bool additive = system.mode == 0;
    if (additive && target.Software() && gLightDrawing != LightDrawing::Quads) {
      ComposeLight(target, system, quads);
    } else {
      DrawParticleQuads(target, system, quads, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    }
  }
}

float Advance(const FontData& font, std::uint8_t c) {
  const WidGlyph& g = font.glyphs[c];
  return g.present ? g.advance : font.glyphs[' '].advance;
}

float TextWidthWith(const FontData& font, const std::string& text, iVector2 size, float spacing) {
  const float cell = font.header.cellHeight;
  float width = 0;
  for (unsigned char c : text) width += Advance(font, c) / cell * 2 * size.x + spacing;
  return width;
}

void DrawPrint(RenderTarget& target, const PrintInfo& print) {
  EngineState& st = State();
  auto it = st.fonts.find(print.font);
  if (it == st.fonts.end() || !it->second.data) return;
  const std::shared_ptr<FontData>& font = it->second.data;
  const float cell = font->header.cellHeight;
  const float sx = 2 * print.size.x / cell, sy = 2 * print.size.y / cell;
  // The smallest shrink of the glyphs still at least as large as the print:
  // the filtered copy then never skips more than every other pixel.
  auto shrink = [](float pixelsPerAtlasPixel) {
    int level = 0;
    while (level + 1 < kFontLevels && pixelsPerAtlasPixel * static_cast<float>(1 << (level + 1)) <= 1.0f) ++level;
    return level;
  };
  int lx = shrink(sx * kPixelsPerUnit), ly = shrink(sy * kPixelsPerUnit);
  const FontLevel* level = (lx > 0 || ly > 0) ? font->Level(lx, ly) : nullptr;
  if (!level) lx = ly = 0;
  SDL_Texture* sdl = level ? target.TextureFor(font, *level) : target.TextureFor(font);
  if (!sdl) return;
  SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(sdl, ToByte(print.r), ToByte(print.g), ToByte(print.b));
  SDL_SetTextureAlphaMod(sdl, ToByte(print.a));
  float pen = print.location.x;
  if (print.centered) pen -= TextWidthWith(*font, print.text, print.size, print.spacing) / 2;
  const float cellTop = print.location.y + print.size.y;
  for (unsigned char c : print.text) {
    const WidGlyph& g = font->glyphs[c];
    if (g.present && g.w > 0 && g.h > 0) {
      // A shrunk box covers whole blocks, up to one block past the glyph.
      const SDL_Rect src = level ? level->boxes[c] : SDL_Rect{g.x, g.y, g.w, g.h};
      const float gx = pen + g.bearingX * sx;
      const float gy = cellTop - g.bearingY * sy;
      SDL_FRect dst{PixelX(gx), PixelY(gy), static_cast<float>(src.w << lx) * sx * kPixelsPerUnit,
                    static_cast<float>(src.h << ly) * sy * kPixelsPerUnit};
      SDL_RenderCopyF(target.renderer(), sdl, &src, &dst);
      RecordCopy(sdl, SDL_BLENDMODE_BLEND, SDL_Color{ToByte(print.r), ToByte(print.g), ToByte(print.b), ToByte(print.a)},
                 &src, dst);
    }
    pen += Advance(*font, c) * sx + print.spacing;
  }
}

void Clear(RenderTarget& target) {
  SDL_SetRenderDrawColor(target.renderer(), 0, 0, 0, 255);
  SDL_RenderClear(target.renderer());
}

}  // namespace

void SetDrawRecorder(std::vector<RecordedDraw>* recorder) { gRecorder = recorder; }

namespace {
void Decode(Image& image) {
  if (image.surface) return;
  image.surface = DecodePicture(image.resolved);
  if (!image.surface) {
    WarnOnce("picture:" + image.resolved, "grimvale: cannot read picture " + image.resolved + ", showing a placeholder");
    image.surface = MakePlaceholder();
    image.placeholder = true;
  }
}

// Decodes the pictures the target is about to need for these sprites (each
// one drawn) on several threads at once, a few at a time, and uploads each
// batch before the next: a screen's first frame needs dozens, and holding all
// their pixels at once would only raise the peak of memory.
void DecodeAhead(RenderTarget& target, const std::vector<const Sprite*>& sprites) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (cores < 2) return;
  std::vector<std::shared_ptr<Image>> needed;
  for (const Sprite* sprite : sprites) {
    const std::shared_ptr<Image>& image = ImageOf(*DrawnTexture(*sprite));
    if (!image->surface && !target.Holds(image.get()) &&
        std::find(needed.begin(), needed.end(), image) == needed.end()) {
      needed.push_back(image);
    }
  }
  if (needed.size() < 2) return;
  const std::size_t batch = 2 * static_cast<std::size_t>(cores);
  for (std::size_t from = 0; from < needed.size(); from += batch) {
    const std::size_t to = std::min(needed.size(), from + batch);
    std::vector<SDL_Surface*> decoded(to - from, nullptr);
    std::atomic<std::size_t> next{from};
    auto work = [&] {
      for (std::size_t i = next++; i < to; i = next++) decoded[i - from] = DecodePicture(needed[i]->resolved);
    };
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < std::min<std::size_t>(cores, to - from); ++i) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    // A picture that could not be read is decoded again by Decode, which warns.
    for (std::size_t i = from; i < to; ++i) {
      needed[i]->surface = decoded[i - from];
      target.TextureFor(needed[i]);
    }
  }
  // The decoders' scratch memory, freed, goes back to the system rather than
  // staying with the process for the rest of its run.
  PlatformReturnFreedMemory();
}
}  // namespace

void WarnOnce(const std::string& key, const std::string& message) {
  if (TheCaches().warned.insert(key).second) std::cerr << message << std::endl;
}

std::shared_ptr<Image> LoadImage(const std::string& resolved) {
  Caches& caches = TheCaches();
  auto it = caches.images.find(resolved);
  if (it != caches.images.end()) return it->second;
  auto image = std::make_shared<Image>();
  image->resolved = resolved;
  caches.images.emplace(resolved, image);
  return image;
}

std::shared_ptr<FontData> LoadFont(const std::string& resolved) {
  Caches& caches = TheCaches();
  auto it = caches.fonts.find(resolved);
  if (it != caches.fonts.end()) return it->second;
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<FontData> font;
  constexpr std::size_t kFixed = sizeof(WidHeader) + 256 * sizeof(WidGlyph);
  if (ReadWholeFile(resolved, bytes) && bytes.size() >= kFixed) {
    auto data = std::make_shared<FontData>();
    std::memcpy(&data->header, bytes.data(), sizeof(WidHeader));
    std::memcpy(data->glyphs.data(), bytes.data() + sizeof(WidHeader), 256 * sizeof(WidGlyph));
    const WidHeader& h = data->header;
    const std::size_t atlasBytes = static_cast<std::size_t>(h.atlasWidth) * h.atlasHeight;
    if (std::memcmp(h.magic, kWidMagic, 4) == 0 && h.version == 1 && h.cellHeight > 0 && atlasBytes > 0 &&
        bytes.size() >= kFixed + atlasBytes) {
      data->coverage.assign(bytes.begin() + kFixed, bytes.begin() + static_cast<std::ptrdiff_t>(kFixed + atlasBytes));
      // A glyph box outside the atlas would read past it: such glyphs are dropped.
      for (WidGlyph& g : data->glyphs) {
        if (g.x + g.w > h.atlasWidth || g.y + g.h > h.atlasHeight) {
          g.w = 0;
          g.h = 0;
        }
      }
      font = data;
    }
  }
  caches.fonts.emplace(resolved, font);
  return font;
}

Quad LoadMesh(const std::string& gameFile) {
  const std::string resolved = HostResolvePath(gameFile);
  Caches& caches = TheCaches();
  auto it = caches.meshes.find(resolved);
  if (it != caches.meshes.end()) return it->second;
  Quad quad;
  bool ok = false;
  std::ifstream in(PathFromUtf8(resolved));
  std::string line;
  if (in && std::getline(in, line) && line.rfind("GVMESH 1", 0) == 0) {
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string word;
      Quad q;
      if (words >> word && word == "quad" && words >> q.x0 >> q.y0 >> q.x1 >> q.y1) {
        quad = q;
        ok = true;
        break;
      }
    }
  }
  if (!ok) {
    quad = Quad{};
    WarnOnce("mesh:" + resolved, "grimvale: mesh \"" + gameFile + "\" missing or unreadable, using a unit quad");
  }
  caches.meshes.emplace(resolved, quad);
  return quad;
}

void ClearResourceCaches() {
  DropOffscreenTarget();
  Caches& caches = TheCaches();
  caches.images.clear();
  caches.fonts.clear();
  caches.meshes.clear();
  caches.warned.clear();
}

RenderTarget::~RenderTarget() { DropTextures(); }

void RenderTarget::DropTextures() {
  for (auto& entry : textures_) SDL_DestroyTexture(entry.second.second);
  textures_.clear();
  for (auto& entry : sized_) SDL_DestroyTexture(entry.second.second);
  sized_.clear();
  glows_.clear();
  stamps_.clear();
  recentStamps_.fill(RecentStamp{});
  if (lightLayer_) SDL_DestroyTexture(lightLayer_);
  lightLayer_ = nullptr;
}

namespace {
// The picture shrunk to w x h; the caller frees it.
SDL_Surface* ShrunkPicture(const Image& image, int w, int h) {
  // The full-size pixels are gone once uploaded; a small picture is quick to read again.
  SDL_Surface* full = image.surface;
  if (!full) full = DecodePicture(image.resolved);
  if (!full) full = MakePlaceholder();
  if (!full) return nullptr;
  SDL_Surface* small = ShrinkByArea(full, w, h);
  if (full != image.surface) SDL_FreeSurface(full);
  return small;
}
}  // namespace

SDL_Texture* RenderTarget::TextureFor(const std::shared_ptr<Image>& image, int w, int h) {
  if (!image || w < 1 || h < 1) return nullptr;
  const auto key = std::make_tuple(image.get(), w, h);
  auto it = sized_.find(key);
  if (it != sized_.end()) return it->second.second;
  SDL_Surface* small = ShrunkPicture(*image, w, h);
  if (!small) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, small);
  SDL_FreeSurface(small);
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  sized_.emplace(key, std::make_pair(image, texture));
  return texture;
}

const RenderTarget::Glow* RenderTarget::GlowFor(const std::shared_ptr<Image>& image, int w, int h) {
  if (!image || w < 1 || h < 1) return nullptr;
  const auto key = std::make_tuple(image.get(), w, h);
  auto it = glows_.find(key);
  if (it != glows_.end()) return &it->second.second;
  SDL_Surface* small = ShrunkPicture(*image, w, h);
  if (!small) return nullptr;
  Glow glow;
  const std::size_t plane = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  glow.rgb.assign(plane * 3, 0.0f);
  for (int y = 0; y < h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(small->pixels) + y * small->pitch);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      const float alpha = static_cast<float>(p >> 24) / (255.0f * 255.0f);
      const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
      glow.rgb[at] = static_cast<float>((p >> 16) & 0xFF) * alpha;
      glow.rgb[plane + at] = static_cast<float>((p >> 8) & 0xFF) * alpha;
      glow.rgb[2 * plane + at] = static_cast<float>(p & 0xFF) * alpha;
    }
  }
  SDL_FreeSurface(small);
  return &glows_.emplace(key, std::make_pair(image, std::move(glow))).first->second.second;
}

const RenderTarget::LightStamp* RenderTarget::StampFor(const std::shared_ptr<Image>& image, int w, int h,
                                                      SDL_Color colour) {
  const std::uint32_t packed = static_cast<std::uint32_t>(colour.r) << 24 | static_cast<std::uint32_t>(colour.g) << 16 |
                               static_cast<std::uint32_t>(colour.b) << 8 | colour.a;
  const StampKey key{image.get(), w, h, packed};
  RecentStamp& recent = recentStamps_[StampKeyHash{}(key) % recentStamps_.size()];
  if (recent.stamp && recent.key == key) return recent.stamp;
  auto it = stamps_.find(key);
  if (it != stamps_.end()) {
    recent = RecentStamp{key, &it->second.second};
    return recent.stamp;
  }
  const Glow* glow = GlowFor(image, w, h);
  if (!glow) return nullptr;
  // A system's colours are few, but fading over a free-running clock can
  // make new ones for ever: start afresh rather than grow without bound.
  constexpr std::size_t kMostStamps = 4096;
  if (stamps_.size() >= kMostStamps) {
    stamps_.clear();
    recentStamps_.fill(RecentStamp{});
  }
  // The particle's colour times its alpha, in 0..255 light per unit of the picture's.
  const float a = static_cast<float>(colour.a) / 255.0f;
  const float light[3] = {static_cast<float>(colour.r) * a, static_cast<float>(colour.g) * a,
                          static_cast<float>(colour.b) * a};
  const std::size_t plane = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::vector<std::uint32_t> bytes(plane);
  int x0 = w, y0 = h, x1 = 0, y1 = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
      std::uint32_t pixel = 0;
      for (int c = 0; c < 3; ++c) {
        const float v = glow->rgb[static_cast<std::size_t>(c) * plane + i] * light[c];
        pixel |= static_cast<std::uint32_t>(std::min(255.0f, v + 0.5f)) << (16 - 8 * c);
      }
      bytes[i] = pixel;
      if (pixel) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    }
  }
  LightStamp stamp;
  if (x0 < x1) {
    stamp.x = x0, stamp.y = y0, stamp.litW = x1 - x0, stamp.litH = y1 - y0;
    stamp.stride = (stamp.litW + 3) / 4 * 4;
    stamp.pixels.assign(static_cast<std::size_t>(stamp.stride) * static_cast<std::size_t>(stamp.litH), 0u);
    for (int y = 0; y < stamp.litH; ++y) {
      std::copy_n(bytes.data() + static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(w) + x0, stamp.litW,
                  stamp.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stamp.stride));
    }
  }
  recent = RecentStamp{key, &stamps_.emplace(key, std::make_pair(image, std::move(stamp))).first->second.second};
  return recent.stamp;
}

SDL_Texture* RenderTarget::LightLayer() {
  if (!lightLayer_) {
    lightLayer_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenW, kScreenH);
    if (lightLayer_) SDL_SetTextureBlendMode(lightLayer_, SDL_BLENDMODE_ADD);
  }
  return lightLayer_;
}

SDL_Surface* RenderTarget::PixelsInMemory() {
  if (!software_ || SDL_GetRenderTarget(renderer_)) return nullptr;
  SDL_Surface* surface = memory_ ? memory_ : (window_ ? SDL_GetWindowSurface(window_) : nullptr);
  if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000u ||
      surface->format->Gmask != 0xFF00u || surface->format->Bmask != 0xFFu) {
    return nullptr;
  }
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer_, &viewport);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  if (viewport.x != 0 || viewport.y != 0 || viewport.w != surface->w || viewport.h != surface->h || sx != 1 ||
      sy != 1 || SDL_RenderIsClipEnabled(renderer_)) {
    return nullptr;
  }
  SDL_RenderFlush(renderer_);
  return surface;
}

RenderTarget::RenderTarget(SDL_Renderer* renderer, SDL_Surface* memory, SDL_Window* window)
    : renderer_(renderer), memory_(memory), window_(window) {
  SDL_RendererInfo info{};
  software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SDL_Texture* RenderTarget::TextureFor(const std::shared_ptr<Image>& image) {
  if (!image) return nullptr;
  auto it = textures_.find(image.get());
  if (it != textures_.end()) return it->second.second;
  if (!image->surface) Decode(*image);
  if (!image->surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, image->surface);
  // The renderer keeps its own copy: the decoded pixels are not needed any more.
  SDL_FreeSurface(image->surface);
  image->surface = nullptr;
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  textures_.emplace(image.get(), std::make_pair(std::shared_ptr<void>(image), texture));
  return texture;
}

SDL_Texture* RenderTarget::TextureFor(const std::shared_ptr<FontData>& font, const FontLevel& level) {
  if (!font || !level.atlas) return nullptr;
  auto it = textures_.find(&level);
  if (it != textures_.end()) return it->second.second;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, level.atlas);
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  textures_.emplace(&level, std::make_pair(std::shared_ptr<void>(font), texture));
  return texture;
}

SDL_Texture* RenderTarget::TextureFor(const std::shared_ptr<FontData>& font) {
  if (!font || !font->Atlas()) return nullptr;
  auto it = textures_.find(font.get());
  if (it != textures_.end()) return it->second.second;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, font->Atlas());
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  textures_.emplace(font.get(), std::make_pair(std::shared_ptr<void>(font), texture));
  return texture;
}

void DrawScene(RenderTarget& target, const std::vector<PrintInfo>& prints) {
  Clear(target);
  // Only what can show is sorted and drawn: shown, on the view, not fully transparent.
  std::vector<const Sprite*> visible;
  for (const auto& entry : State().sprites) {
    if (entry.second.visible && DrawnTexture(entry.second)) visible.push_back(&entry.second);
  }
  // Larger priorities lie further back; the map already gives creation order.
  auto depth = [](const Sprite* s) { return s->prioritySet ? static_cast<float>(s->priority) : kDefaultPriority; };
  std::stable_sort(visible.begin(), visible.end(),
                   [&](const Sprite* a, const Sprite* b) { return depth(a) > depth(b); });
  DecodeAhead(target, visible);
  for (const Sprite* sprite : visible) DrawOneSprite(target, *sprite);
  DrawParticles(target);
  // Copy: drawing must not see prints added by anything it triggers.
  const std::vector<PrintInfo> toDraw = prints;
  for (const PrintInfo& print : toDraw) DrawPrint(target, print);
}

void DrawSpriteAlone(RenderTarget& target, iHandle sprite) {
  Clear(target);
  auto it = State().sprites.find(sprite);
  if (it != State().sprites.end()) DrawOneSprite(target, it->second);
}

}  // namespace gv

using namespace gv;

float EngineTextWidth(const char* text, iVector2 size, float spacing, iHandle font) {
  auto it = State().fonts.find(font);
  if (it == State().fonts.end() || !it->second.data || !text) return 0;
  return TextWidthWith(*it->second.data, text, size, spacing);
}

float iPrintWidth(const char* text, iVector2 size, float spacing, iHandle font) {
  return EngineTextWidth(text, size, spacing, font);
}

namespace gv {
namespace {
// The screenshots' software renderer over its 800 x 600 surface, made once:
// every picture is uploaded to it once, not at each screenshot.
struct Offscreen {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<RenderTarget> target;
  ~Offscreen() {
    target.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};
std::unique_ptr<Offscreen> gOffscreen;
}  // namespace

RenderTarget* OffscreenTarget() {
  if (!gOffscreen) {
    auto off = std::make_unique<Offscreen>();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    off->surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!off->surface) return nullptr;
    off->renderer = SDL_CreateSoftwareRenderer(off->surface);
    if (!off->renderer) return nullptr;
    off->target = std::make_unique<RenderTarget>(off->renderer, off->surface);
    gOffscreen = std::move(off);
  }
  return gOffscreen->target.get();
}

void DropOffscreenTarget() { gOffscreen.reset(); }
}  // namespace gv

namespace {
// libpng reports errors by a long jump back here: nothing in this frame needs
// cleaning up when it does.
bool WriteImage(png_structp png, png_infop info, std::FILE* file, int width, int height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  // Real compression, with the filters chosen per row: deterministic for the
  // same pixels, and a fifth of the stored size.
  png_set_compression_level(png, 6);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  png_set_bgr(png);                         // ARGB8888 lies in memory as B, G, R, A
  png_set_filler(png, 0, PNG_FILLER_AFTER);  // the screen is opaque: its alpha byte is left out
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// An RGB PNG of 32-bit pixels (`pitch` bytes a row) into an open file, which
// it closes.
bool WritePng(std::FILE* file, std::uint8_t* pixels, int width, int height, int pitch) {
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = pixels + y * pitch;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && WriteImage(png, info, file, width, height, rows.data());
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}

// Screenshots queued for the worker: compressing one takes longer than many
// frames, so the frame path only copies the picture.
struct ScreenshotQueue {
  std::mutex mutex;
  std::condition_variable wake, idle;
  std::deque<std::pair<std::FILE*, std::vector<std::uint8_t>>> jobs;  // 800 x 600, 4 bytes a pixel
  bool busy = false;
  bool failed = false;
  std::thread worker;

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return !jobs.empty(); });
      auto job = std::move(jobs.front());
      jobs.pop_front();
      busy = true;
      lock.unlock();
      const bool ok = WritePng(job.first, job.second.data(), kScreenW, kScreenH, kScreenW * 4);
      lock.lock();
      busy = false;
      failed = failed || !ok;
      if (jobs.empty()) idle.notify_all();
    }
  }
};

ScreenshotQueue& Screenshots() {
  // Never destroyed: the worker waits for jobs for the life of the process.
  static ScreenshotQueue* queue = [] {
    auto* q = new ScreenshotQueue;
    q->worker = std::thread([q] { q->Run(); });
    q->worker.detach();
    return q;
  }();
  return *queue;
}

// Draws the scene offscreen; the surface stays the renderer's.
SDL_Surface* RenderOffscreen() {
  RenderTarget* target = OffscreenTarget();
  if (!target) return nullptr;
  DrawScene(*target, PrintsForDrawing());
  SDL_RenderPresent(target->renderer());
  return gOffscreen->surface;
}
}  // namespace

bool EngineSaveScreenshot(const std::string& pngPath) {
  SDL_Surface* surface = RenderOffscreen();
  if (!surface) return false;
  std::FILE* file = PlatformOpenFile(pngPath, "wb");
  if (!file) return false;
  return WritePng(file, static_cast<std::uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch);
}

bool EngineQueueScreenshot(const std::string& pngPath) {
  SDL_Surface* surface = RenderOffscreen();
  if (!surface || surface->w != kScreenW || surface->h != kScreenH) return false;
  std::FILE* file = PlatformOpenFile(pngPath, "wb");
  if (!file) return false;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kScreenW) * kScreenH * 4);
  for (int y = 0; y < kScreenH; ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * kScreenW * 4,
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch, kScreenW * 4);
  }
  ScreenshotQueue& queue = Screenshots();
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.jobs.emplace_back(file, std::move(pixels));
  queue.wake.notify_one();
  return true;
}

bool EngineFinishScreenshots() {
  ScreenshotQueue& queue = Screenshots();
  std::unique_lock<std::mutex> lock(queue.mutex);
  queue.idle.wait(lock, [&] { return queue.jobs.empty() && !queue.busy; });
  const bool ok = !queue.failed;
  queue.failed = false;
  return ok;
}

bool EngineRenderPixels(std::vector<std::uint32_t>& pixels) {
  SDL_Surface* surface = RenderOffscreen();
  if (!surface) return false;
  pixels.resize(static_cast<std::size_t>(kScreenW) * kScreenH);
  for (int y = 0; y < kScreenH; ++y) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * kScreenW,
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch, kScreenW * 4);
  }
  return true;
}

void EngineSetLightDrawing(LightDrawing how) { gv::gLightDrawing = how; }
