// Pictures, fonts and meshes from disk, and drawing the engine's state through
// an SDL renderer (the window's, or a software one for screenshots).
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "engine/internal.h"

namespace gv {

Image::~Image() {
  if (surface) SDL_FreeSurface(surface);
}

FontData::~FontData() {
  if (atlas) SDL_FreeSurface(atlas);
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

// World units to window pixels.
float PixelX(float x) { return (x + kViewHalfW) * kPixelsPerUnit; }
float PixelY(float y) { return (kViewHalfH - y) * kPixelsPerUnit; }

constexpr float kAdditiveIntensity = 0.3f;

Uint8 ToByte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void DrawOneSprite(RenderTarget& target, const Sprite& sprite) {
  EngineState& st = State();
  auto tex = st.textures.find(sprite.texture);
  if (tex == st.textures.end()) return;
  Texture& texture = tex->second;
  const Quad& q = sprite.quad;
  const float x0 = q.x0 * sprite.scale.x, x1 = q.x1 * sprite.scale.x;
  const float y0 = q.y0 * sprite.scale.y, y1 = q.y1 * sprite.scale.y;
  if (x0 == x1 || y0 == y1) return;
  // Most of a level lies outside the view: skip what cannot touch it, at any turn.
  const float reach = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)}) * 1.4143f;
  if (sprite.location.x + reach < -kViewHalfW || sprite.location.x - reach > kViewHalfW ||
      sprite.location.y + reach < -kViewHalfH || sprite.location.y - reach > kViewHalfH) {
    return;
  }
  if (!texture.image) texture.image = LoadImage(texture.resolved);
  SDL_Texture* sdl = target.TextureFor(texture.image);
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
}

void DrawParticles(RenderTarget& target) {
  for (auto& [handle, system] : State().particleSystems) {
    if (!system.visible || system.particles.empty()) continue;
    if (!system.image) system.image = LoadImage(system.resolved);
    SDL_Texture* sdl = target.TextureFor(system.image);
    if (!sdl) continue;
    SDL_SetTextureBlendMode(sdl, system.mode == 0 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    // Hundreds of overlapping additive particles would burn to flat white;
    // each one adds only part of its colour.
    const float intensity = system.mode == 0 ? kAdditiveIntensity : 1.0f;
    const GameTime now = iSystemTimer();
    for (const Particle& p : system.particles) {
      const float age = static_cast<float>(now - p.born);
      const float t = system.life > 0 ? std::clamp(age / system.life, 0.0f, 1.0f) : 1.0f;
      SDL_SetTextureColorMod(sdl, ToByte(system.from.x + (system.to.x - system.from.x) * t),
                             ToByte(system.from.y + (system.to.y - system.from.y) * t),
                             ToByte(system.from.z + (system.to.z - system.from.z) * t));
      SDL_SetTextureAlphaMod(sdl, ToByte((1.0f - t) * intensity));
      const float cx = p.x * kParticleToWorldX, cy = p.y * kParticleToWorldY;
      SDL_FRect dst{PixelX(cx - p.w / 2), PixelY(cy + p.h / 2), p.w * kPixelsPerUnit, p.h * kPixelsPerUnit};
      SDL_RenderCopyF(target.renderer(), sdl, nullptr, &dst);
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
  SDL_Texture* sdl = target.TextureFor(font);
  if (!sdl) return;
  SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(sdl, ToByte(print.r), ToByte(print.g), ToByte(print.b));
  SDL_SetTextureAlphaMod(sdl, ToByte(print.a));
  const float cell = font->header.cellHeight;
  const float sx = 2 * print.size.x / cell, sy = 2 * print.size.y / cell;
  float pen = print.location.x;
  if (print.centered) pen -= TextWidthWith(*font, print.text, print.size, print.spacing) / 2;
  const float cellTop = print.location.y + print.size.y;
  for (unsigned char c : print.text) {
    const WidGlyph& g = font->glyphs[c];
    if (g.present && g.w > 0 && g.h > 0) {
      SDL_Rect src{g.x, g.y, g.w, g.h};
      const float gx = pen + g.bearingX * sx;
      const float gy = cellTop - g.bearingY * sy;
      SDL_FRect dst{PixelX(gx), PixelY(gy), g.w * sx * kPixelsPerUnit, g.h * sy * kPixelsPerUnit};
      SDL_RenderCopyF(target.renderer(), sdl, &src, &dst);
    }
    pen += Advance(*font, c) * sx + print.spacing;
  }
}

void Clear(RenderTarget& target) {
  SDL_SetRenderDrawColor(target.renderer(), 0, 0, 0, 255);
  SDL_RenderClear(target.renderer());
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
  image->surface = DecodePicture(resolved);
  if (!image->surface) {
    WarnOnce("picture:" + resolved, "grimvale: cannot read picture " + resolved + ", showing a placeholder");
    image->surface = MakePlaceholder();
    image->placeholder = true;
  }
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
      data->atlas = SDL_CreateRGBSurfaceWithFormat(0, h.atlasWidth, h.atlasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
      if (data->atlas) {
        for (int y = 0; y < h.atlasHeight; ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(data->atlas->pixels) +
                                                       y * data->atlas->pitch);
          for (int x = 0; x < h.atlasWidth; ++x) {
            row[x] = (static_cast<std::uint32_t>(data->coverage[static_cast<std::size_t>(y) * h.atlasWidth + x])
                      << 24) |
                     0x00ffffffu;
          }
        }
        font = data;
      }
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
  std::ifstream in(resolved);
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
}

SDL_Texture* RenderTarget::TextureFor(const std::shared_ptr<Image>& image) {
  if (!image || !image->surface) return nullptr;
  auto it = textures_.find(image.get());
  if (it != textures_.end()) return it->second.second;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, image->surface);
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  textures_.emplace(image.get(), std::make_pair(std::shared_ptr<void>(image), texture));
  return texture;
}

SDL_Texture* RenderTarget::TextureFor(const std::shared_ptr<FontData>& font) {
  if (!font || !font->atlas) return nullptr;
  auto it = textures_.find(font.get());
  if (it != textures_.end()) return it->second.second;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, font->atlas);
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  textures_.emplace(font.get(), std::make_pair(std::shared_ptr<void>(font), texture));
  return texture;
}

void DrawScene(RenderTarget& target, const std::vector<PrintInfo>& prints) {
  Clear(target);
  std::vector<const Sprite*> visible;
  for (const auto& entry : State().sprites) {
    if (entry.second.visible) visible.push_back(&entry.second);
  }
  // Larger priorities lie further back; the map already gives creation order.
  auto depth = [](const Sprite* s) { return s->prioritySet ? static_cast<float>(s->priority) : kDefaultPriority; };
  std::stable_sort(visible.begin(), visible.end(),
                   [&](const Sprite* a, const Sprite* b) { return depth(a) > depth(b); });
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

namespace {
// Draws the scene with the software renderer onto a new 800 x 600 surface.
SDL_Surface* RenderOffscreen() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  {
    RenderTarget target(renderer);
    DrawScene(target, PrintsForDrawing());
    SDL_RenderPresent(renderer);
  }
  SDL_DestroyRenderer(renderer);
  return surface;
}
}  // namespace

bool EngineSaveScreenshot(const std::string& pngPath) {
  SDL_Surface* surface = RenderOffscreen();
  if (!surface) return false;
  const bool ok = IMG_SavePNG(surface, pngPath.c_str()) == 0;
  SDL_FreeSurface(surface);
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
  SDL_FreeSurface(surface);
  return true;
}
