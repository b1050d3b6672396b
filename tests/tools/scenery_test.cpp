// Landscape, obstacle, effect and bonus pictures: they must line up with where
// the game puts them (the lava gap, the ground line, the house slots, the
// struck monster), join when the planes scroll, and the particle files must be
// in the one DDS form the engine reads.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/common/asset_list.h"
#include "tools/common/asset_writer.h"
#include "tools/scenery/paint.h"
#include "tools/scenery/scenery.h"
#include "tools/interface/icons.h"

namespace {

namespace fs = std::filesystem;

struct Pixel {
  int a, r, g, b;  // straight (not premultiplied) 0..255
};

class Picture {
 public:
  explicit Picture(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy) {}
  bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int w() const { return cairo_image_surface_get_width(surface_.get()); }
  int h() const { return cairo_image_surface_get_height(surface_.get()); }
  Pixel At(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::uint32_t v;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    Pixel p{static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
            static_cast<int>(v & 0xff)};
    if (p.a > 0 && p.a < 255) {
      p.r = p.r * 255 / p.a;
      p.g = p.g * 255 / p.a;
      p.b = p.b * 255 / p.a;
    }
    return p;
  }
  // Lowest row holding a pixel at least this opaque, or -1.
  int LowestRow(int minAlpha) const {
    for (int y = h() - 1; y >= 0; --y) {
      for (int x = 0; x < w(); ++x) {
        if (At(x, y).a >= minAlpha) return y;
      }
    }
    return -1;
  }

 private:
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface_;
};

// The pictures as the build generated them into the game folder.
class SceneryPictures : public ::testing::Test {
 protected:
  static std::string PathOf(const std::string& gameName) {
    return std::string(GRIMVALE_GAME_DIR) + "/" + AssetPath(gameName);
  }
  static Picture Load(const std::string& gameName) {
    Picture p(PathOf(gameName));
    EXPECT_TRUE(p.ok()) << gameName;
    return p;
  }
  static std::vector<std::uint8_t> Bytes(const std::string& gameName) {
    std::ifstream f(PathOf(gameName), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
};

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST_F(SceneryPictures, EveryPictureHasItsListedSize) {
  const std::vector<std::string> names = {
      "data\\ThirdPlane.png", "data\\SecondPlane.png", "data\\FirstPlane.png", "data\\Grass.png",
      "data\\lava.png",       "data\\BigTree.png",     "data\\SmallTree.png",  "data\\Bush.png",
      "data\\house.png",      "data\\stub.png",        "data\\lstone.png",     "data\\bstone.png",
      "data\\drova.png",      "data\\fire1.png",       "data\\fire7.png",      "data\\stone1.png",
      "data\\stone3.png",     "data\\light1.png",      "data\\light2.png",     "data\\+100.png",
      "data\\+50l.png",       "data\\-50.png",         "data\\timeslower.png", "data\\elixir.png"};
  for (const auto& name : names) {
    const AssetSpec* asset = FindAsset(name);
    ASSERT_NE(asset, nullptr) << name;
    const Picture p = Load(name);
    ASSERT_TRUE(p.ok()) << name;
    EXPECT_EQ(p.w(), PictureWidth(*asset)) << name;
    EXPECT_EQ(p.h(), PictureHeight(*asset)) << name;
  }
}

// The ground piece is 64 units wide; the lava sprite is centred 22 units right
// of its centre and is 1.6 x its scale wide. The gap must be exactly there.
TEST_F(SceneryPictures, GapInGroundAndGrassIsExactlyWhereTheLavaShows) {
  const AssetSpec* ground = FindAsset("data\\FirstPlane.png");
  const AssetSpec* lava = FindAsset("data\\lava.png");
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(lava, nullptr);
  const double pieceUnits = 1.6 * ground->scaleX;
  const double pxPerUnit = PictureWidth(*ground) / pieceUnits;
  const double lavaWidth = 1.6 * lava->scaleX;
  EXPECT_NEAR((scenery::kGapRight - scenery::kGapLeft) / pxPerUnit, lavaWidth, 1e-9);
  EXPECT_NEAR((scenery::kGapLeft + scenery::kGapRight) / 2.0 / pxPerUnit - pieceUnits / 2, 22.0, 1e-9);

  struct Strip {
    const char* name;
    int opaqueFrom, opaqueTo;  // rows that must be solid beside the gap
  };
  for (const Strip& s : {Strip{"data\\FirstPlane.png", 0, 79}, Strip{"data\\Grass.png", 24, 30}}) {
    const Picture p = Load(s.name);
    ASSERT_TRUE(p.ok());
    for (int y = 0; y < p.h(); ++y) {
      for (int x = scenery::kGapLeft; x < scenery::kGapRight; ++x) {
        ASSERT_EQ(p.At(x, y).a, 0) << s.name << " at " << x << "," << y;
      }
    }
    for (int y = s.opaqueFrom; y <= s.opaqueTo; ++y) {
      EXPECT_EQ(p.At(scenery::kGapLeft - 1, y).a, 255) << s.name << " row " << y;
      EXPECT_EQ(p.At(scenery::kGapRight, y).a, 255) << s.name << " row " << y;
    }
  }
}

TEST_F(SceneryPictures, LavaFillsItsWholeWidthBelowTheGlow) {
  const Picture p = Load("data\\lava.png");
  ASSERT_TRUE(p.ok());
  for (int y = 14; y < p.h(); ++y) {
    for (int x : {0, 1, p.w() / 2, p.w() - 2, p.w() - 1}) EXPECT_EQ(p.At(x, y).a, 255) << x << "," << y;
  }
}

// Pictures laid side by side must continue across the join: the last column
// must look like the neighbour of the first, no more different than nineteen
// in twenty pairs of neighbouring columns inside the picture are.
TEST_F(SceneryPictures, PlanesJoinSeamlessly) {
  auto columnDiff = [](const Picture& p, int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < p.h(); ++y) {
      const Pixel a = p.At(x0, y), b = p.At(x1, y);
      sum += std::abs(a.a - b.a) + (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b)) *
                                       std::min(a.a, b.a) / 255.0;
    }
    return sum / p.h();
  };
  for (const char* name :
       {"data\\ThirdPlane.png", "data\\SecondPlane.png", "data\\FirstPlane.png", "data\\Grass.png"}) {
    const Picture p = Load(name);
    ASSERT_TRUE(p.ok());
    std::vector<double> inside;
    for (int x = 0; x + 1 < p.w(); x += 3) inside.push_back(columnDiff(p, x, x + 1));
    std::sort(inside.begin(), inside.end());
    const double bound = inside[inside.size() * 95 / 100] + 1.0;
    EXPECT_LE(columnDiff(p, p.w() - 1, 0), bound) << name;
  }
  // The solid part of the ground and of the turf runs right to both edges, so
  // no sliver of sky shows where two pieces meet.
  struct Solid {
    const char* name;
    int fromRow, toRow;
  };
  for (const Solid& s : {Solid{"data\\FirstPlane.png", 0, 79}, Solid{"data\\Grass.png", 24, 30}}) {
    const Picture p = Load(s.name);
    ASSERT_TRUE(p.ok());
    for (int y = s.fromRow; y <= s.toRow; ++y) {
      EXPECT_EQ(p.At(0, y).a, 255) << s.name << " row " << y;
      EXPECT_EQ(p.At(p.w() - 1, y).a, 255) << s.name << " row " << y;
    }
  }
}

// The game stands the cottages at level pixels 200, 600, 1000, 1400 of each
// segment at world heights -10, -9.2, -6.4 and -8 on the middle plane (centre
// height -9.5, 8 units tall, 50 picture pixels per unit). Each house picture
// is 1.6 units tall and drawn with its base a few pixels above its bottom edge,
// so the near hills' crest must run right under it.
TEST(SceneryLayout, NearHillsCarryTheHouseSlots) {
  const double planeTop = -9.5 + 4.0;
  const double slots[4][2] = {{200, -10}, {600, -9.2}, {1000, -6.4}, {1400, -8}};
  for (const auto& s : slots) {
    const double column = s[0] / 25.0 * 50.0;  // level pixels -> units -> picture columns
    const double houseBottomRow = (planeTop - (s[1] - 0.8)) * 50.0;
    const double drawnBase = houseBottomRow - 3;
    EXPECT_NEAR(scenery::NearHillTop(column), drawnBase, 2.5) << "slot " << s[0];
    // And the crest is flat enough there for a house two dozen pixels wide.
    EXPECT_NEAR(scenery::NearHillTop(column - 12), scenery::NearHillTop(column + 12), 3.0) << "slot " << s[0];
  }
}

TEST(SceneryLayout, PeriodicProfileRepeatsAndPassesThroughItsPoints) {
  const scenery::PeriodicProfile p(100, {0, 30, 70}, {10, 50, 20});
  EXPECT_NEAR(p.At(30), 50, 1e-9);
  EXPECT_NEAR(p.At(70), 20, 1e-9);
  for (double x : {-35.0, 0.0, 12.5, 99.9, 250.0}) EXPECT_NEAR(p.At(x), p.At(x + 100), 1e-9) << x;
  // Continuous across the wrap: just before the period meets the start.
  EXPECT_NEAR(p.At(100 - 1e-6), p.At(0), 1e-4);
  EXPECT_THROW(scenery::PeriodicProfile(100, {0, 50}, {1, 2}), std::invalid_argument);
}

// Obstacles, bonuses and the bush are placed by their centre so that their
// picture's bottom edge is the ground line: what is drawn must reach it.
TEST_F(SceneryPictures, ThingsOnTheGroundReachTheBottomEdge) {
  struct Case {
    const char* name;
    int tolerance;  // rows of air allowed under the drawing
  };
  const Case cases[] = {{"data\\stub.png", 3},       {"data\\lstone.png", 3},     {"data\\bstone.png", 5},
                        {"data\\drova.png", 3},      {"data\\fire4.png", 12},     {"data\\stone2.png", 5},
                        {"data\\Bush.png", 2},       {"data\\BigTree.png", 0},    {"data\\SmallTree.png", 0},
                        {"data\\house.png", 4},      {"data\\+100.png", 4},       {"data\\+50l.png", 4},
                        {"data\\-50.png", 4},        {"data\\timeslower.png", 4}, {"data\\elixir.png", 4}};
  for (const Case& c : cases) {
    const Picture p = Load(c.name);
    ASSERT_TRUE(p.ok()) << c.name;
    EXPECT_GE(p.LowestRow(200), p.h() - 1 - c.tolerance) << c.name;
  }
}

// The flame cycle must move: no two neighbouring frames alike, the last one
// leading back to the first.
TEST_F(SceneryPictures, FlameFramesAllDiffer) {
  std::vector<std::vector<std::uint8_t>> frames;
  for (int i = 1; i <= 7; ++i) frames.push_back(Bytes("data\\fire" + std::to_string(i) + ".png"));
  for (int i = 0; i < 7; ++i) EXPECT_NE(frames[i], frames[(i + 1) % 7]) << "frames " << i + 1;
}

// The lightning picture is centred ten units above the struck monster and is
// 27.2 units tall, so the bolt runs down from the top and stops near the
// monster's middle: its bright core must reach about 88% of the height and go
// no further than 92%.
TEST_F(SceneryPictures, LightningStrikesFromTheTopToTheMonster) {
  for (const char* name : {"data\\light1.png", "data\\light2.png"}) {
    const Picture p = Load(name);
    ASSERT_TRUE(p.ok());
    auto coreIn = [&](int y) {
      for (int x = 0; x < p.w(); ++x) {
        const Pixel px = p.At(x, y);
        if (px.a > 240 && px.r > 230 && px.g > 230 && px.b > 230) return true;
      }
      return false;
    };
    EXPECT_TRUE(coreIn(2)) << name;
    int lowest = -1;
    for (int y = 0; y < p.h(); ++y) {
      if (coreIn(y)) lowest = y;
    }
    EXPECT_GE(lowest, static_cast<int>(p.h() * 0.86)) << name;
    EXPECT_LE(lowest, static_cast<int>(p.h() * 0.92)) << name;
    // Transparent around the bolt: the corners show the scene behind.
    EXPECT_EQ(p.At(0, 0).a, 0) << name;
    EXPECT_EQ(p.At(p.w() - 1, p.h() - 1).a, 0) << name;
  }
}

TEST_F(SceneryPictures, ParticlesAreUncompressedDdsTheEngineReads) {
  for (const char* name : {"data\\particle_clot.dds", "data\\particle_globe.dds"}) {
    const std::vector<std::uint8_t> b = Bytes(name);
    ASSERT_EQ(b.size(), 128u + 64 * 64 * 4) << name;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "DDS ");
    EXPECT_EQ(U32(b, 4), 124u);
    EXPECT_EQ(U32(b, 8), 0x100Fu);  // caps | height | width | pitch | pixel format
    EXPECT_EQ(U32(b, 12), 64u);     // height
    EXPECT_EQ(U32(b, 16), 64u);     // width
    EXPECT_EQ(U32(b, 20), 256u);    // pitch
    EXPECT_EQ(U32(b, 28), 1u);      // one mip level
    EXPECT_EQ(U32(b, 76), 32u);
    EXPECT_EQ(U32(b, 80), 0x41u);
    EXPECT_EQ(U32(b, 88), 32u);
    EXPECT_EQ(U32(b, 92), 0x00ff0000u);
    EXPECT_EQ(U32(b, 96), 0x0000ff00u);
    EXPECT_EQ(U32(b, 100), 0x000000ffu);
    EXPECT_EQ(U32(b, 104), 0xff000000u);
    EXPECT_EQ(U32(b, 108), 0x1000u);
    // Soft sprites: nothing at the border, solid in the middle.
    auto alpha = [&](int x, int y) { return b[128 + (y * 64 + x) * 4 + 3]; };
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(alpha(i, 0), 0) << name;
      EXPECT_EQ(alpha(0, i), 0) << name;
      EXPECT_EQ(alpha(i, 63), 0) << name;
      EXPECT_EQ(alpha(63, i), 0) << name;
    }
    EXPECT_GT(alpha(32, 32), 200) << name;
  }
}

TEST(SceneryDds, StoresRowsTopDownAsBgra) {
  // Two rows of one pixel: red over half-transparent blue.
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 0, 255, 128};
  const std::vector<std::uint8_t> b = scenery::EncodeDds(1, 2, rgba);
  ASSERT_EQ(b.size(), 128u + 8);
  EXPECT_EQ(U32(b, 12), 2u);
  EXPECT_EQ(U32(b, 16), 1u);
  EXPECT_EQ(U32(b, 20), 4u);
  const std::vector<std::uint8_t> pixels(b.begin() + 128, b.end());
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 0, 0, 128}));
  EXPECT_THROW(scenery::EncodeDds(2, 2, rgba), std::invalid_argument);
}

TEST(SceneryDeterminism, SameBytesEveryRun) {
  const fs::path base = fs::temp_directory_path() / ("grimvale-scenery-det-" + std::to_string(::getpid()));
  std::vector<std::string> dirs = {(base / "a").string(), (base / "b").string()};
  for (const auto& d : dirs) {
    AssetWriter out(d);
    scenery::WriteObstacles(out);
    scenery::WriteBonuses(out);
    scenery::WriteEffects(out);
  }
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dirs[0])) {
    if (!entry.is_regular_file()) continue;
    const fs::path other = fs::path(dirs[1]) / fs::relative(entry.path(), dirs[0]);
    std::ifstream fa(entry.path(), std::ios::binary), fb(other, std::ios::binary);
    const std::vector<char> a(std::istreambuf_iterator<char>(fa), {}), b(std::istreambuf_iterator<char>(fb), {});
    EXPECT_EQ(a, b) << entry.path();
    ++compared;
  }
  EXPECT_GT(compared, 20);
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace

// The help page's bonus rows show the very pictures the level shows, and what
// its words say of the -50 bonus is what the picture has: a cursed pouch with
// a skull on it.
TEST(BonusPictures, TheHelpPageShowsTheLevelsOwnPictures) {
  const struct {
    Bonus kind;
    const char* gameName;
  } bonuses[] = {{Bonus::Score100, "data\\+100.png"},
                 {Bonus::Life25, "data\\+50l.png"},
                 {Bonus::Minus50, "data\\-50.png"},
                 {Bonus::TimeSlow, "data\\timeslower.png"},
                 {Bonus::Elixir, "data\\elixir.png"}};
  for (const auto& b : bonuses) {
    SCOPED_TRACE(b.gameName);
    cairo_surface_t* picture = NewPictureSurface(b.gameName);
    cairo_t* cr = cairo_create(picture);
    ASSERT_TRUE(scenery::PaintBonus(cr, b.gameName));
    cairo_destroy(cr);
    const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    // A help icon as large as the picture is the picture, centred.
    const int side = std::max(w, h);
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cr = cairo_create(icon);
    DrawBonus(cr, b.kind, side / 2.0, side / 2.0, side);
    cairo_destroy(cr);
    cairo_surface_flush(picture);
    cairo_surface_flush(icon);
    const int dx = (side - w) / 2, dy = (side - h) / 2;
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(picture) +
                                                             y * cairo_image_surface_get_stride(picture));
      const auto* c = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(icon) +
                                                             (y + dy) * cairo_image_surface_get_stride(icon));
      for (int x = 0; x < w; ++x) differing += a[x] != c[x + dx];
    }
    EXPECT_EQ(differing, 0);
    cairo_surface_destroy(icon);
    cairo_surface_destroy(picture);
  }
}

TEST_F(SceneryPictures, TheMinus50BonusIsAPouchWithASkull) {
  const Picture p = Load("data\\-50.png");
  ASSERT_TRUE(p.ok());
  // The skull's pale bone on the pouch's dark violet cloth, and the red "-50".
  const Pixel skull = p.At(20, 56), cloth = p.At(29, 72);
  EXPECT_EQ(skull.a, 255);
  EXPECT_GT(skull.r, 180);
  EXPECT_GT(skull.g, 170);
  EXPECT_GT(cloth.b, cloth.g) << "violet cloth";
  EXPECT_LT(cloth.r + cloth.g + cloth.b, 300) << "dark cloth";
  int red = 0;
  for (int x = 8; x < 32; ++x) {
    for (int y = 6; y < 18; ++y) {
      const Pixel q = p.At(x, y);
      red += q.a > 200 && q.r > 200 && q.g < 90;
    }
  }
  EXPECT_GT(red, 10) << "the -50 above the pouch";
}
