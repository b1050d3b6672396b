// Character pictures: they must fit together the way the game places them —
// feet on the ground line, weapon grips in the body's hand, heads on the neck —
// and left pictures must mirror right ones.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/characters/kit.h"
#include "tools/common/asset_list.h"
#include "tools/common/asset_writer.h"
#include "tools/generators.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPx = 50.0;  // picture pixels per world unit

class Pic {
 public:
  explicit Pic(const std::string& path)
      : s_(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy) {}
  bool ok() const { return cairo_surface_status(s_.get()) == CAIRO_STATUS_SUCCESS; }
  int w() const { return cairo_image_surface_get_width(s_.get()); }
  int h() const { return cairo_image_surface_get_height(s_.get()); }
  std::uint32_t Raw(int x, int y) const {
    std::uint32_t v;
    std::memcpy(&v, cairo_image_surface_get_data(s_.get()) + y * cairo_image_surface_get_stride(s_.get()) + x * 4, 4);
    return v;
  }
  int Alpha(int x, int y) const {
    if (x < 0 || y < 0 || x >= w() || y >= h()) return 0;
    return static_cast<int>(Raw(x, y) >> 24);
  }
  // Some solid pixel within r pixels of (x, y).
  bool SolidNear(double x, double y, int r) const {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (Alpha(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy) > 200) return true;
    return false;
  }
  int LowestSolidRow() const {
    for (int y = h() - 1; y >= 0; --y)
      for (int x = 0; x < w(); ++x)
        if (Alpha(x, y) > 128) return y;
    return -1;
  }
  int HighestSolidRow() const {
    for (int y = 0; y < h(); ++y)
      for (int x = 0; x < w(); ++x)
        if (Alpha(x, y) > 128) return y;
    return -1;
  }
  // Opaque pixels on the given edges.
  bool TouchesEdge(bool top, bool bottom, bool sides) const {
    for (int x = 0; x < w(); ++x) {
      if (top && Alpha(x, 0) > 0) return true;
      if (bottom && Alpha(x, h() - 1) > 0) return true;
    }
    for (int y = 0; y < h() && sides; ++y)
      if (Alpha(0, y) > 0 || Alpha(w() - 1, y) > 0) return true;
    return false;
  }
  bool MirrorOf(const Pic& o) const {
    if (w() != o.w() || h() != o.h()) return false;
    for (int y = 0; y < h(); ++y)
      for (int x = 0; x < w(); ++x)
        if (Raw(x, y) != o.Raw(w() - 1 - x, y)) return false;
    return true;
  }

 private:
  std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> s_;
};

std::string Fmt(const std::string& pattern, int n) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern.c_str(), n);
  return buf;
}

class CharactersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(fs::temp_directory_path() / ("grimvale-chars-" + std::to_string(::getpid())));
    fs::remove_all(*dir_);
    writer_ = new AssetWriter(dir_->string());
    GenerateCharacters(*writer_);
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete writer_;
    delete dir_;
  }
  static Pic Load(const std::string& gameName) { return Pic(writer_->FullPath(gameName)); }

  static fs::path* dir_;
  static AssetWriter* writer_;
};

fs::path* CharactersTest::dir_ = nullptr;
AssetWriter* CharactersTest::writer_ = nullptr;

// Every right/left pair the game loads for its characters.
std::vector<std::pair<std::string, std::string>> Pairs() {
  std::vector<std::pair<std::string, std::string>> pairs;  // right, left
  for (int f = 1; f <= 14; ++f) pairs.push_back({Fmt("data\\hsr%d.png", f), Fmt("data\\hsl%d.png", f)});
  for (const char* w : {"hc", "hsw", "hax", "hham", "hb", "hlax"})
    for (int f = 1; f <= 5; ++f)
      pairs.push_back({Fmt(std::string("data\\") + w + "r%d.png", f), Fmt(std::string("data\\") + w + "l%d.png", f)});
  pairs.push_back({"data\\harbr.png", "data\\harbl.png"});
  pairs.push_back({"data\\harbmr.png", "data\\harbml.png"});
  for (const char* e : {"g", "slo", "o", "sio", "l", "ogr"}) {
    for (int f = 1; f <= 9; ++f)
      pairs.push_back({Fmt(std::string("data\\") + e + "sr%d.png", f), Fmt(std::string("data\\") + e + "sl%d.png", f)});
    for (int f = 1; f <= 3; ++f)
      pairs.push_back({Fmt(std::string("data\\") + e + "wr%d.png", f), Fmt(std::string("data\\") + e + "wl%d.png", f)});
  }
  for (const char* a : {"drm", "fr", "dinos"})
    for (int f = 1; f <= 4; ++f)
      pairs.push_back({Fmt(std::string("data\\") + a + "r%d.png", f), Fmt(std::string("data\\") + a + "l%d.png", f)});
  for (const char* h : {"drmh", "frh", "dinoh"})
    pairs.push_back({std::string("data\\") + h + "r.png", std::string("data\\") + h + "l.png"});
  return pairs;
}

TEST_F(CharactersTest, WritesEveryCharacterPictureAtItsListedSizeAndNothingElse) {
  std::set<std::string> expected = {"data\\drmm.png"};
  for (const auto& [r, l] : Pairs()) {
    expected.insert(r);
    expected.insert(l);
  }
  // 28 hero bodies, 60 hero weapon frames, the crossbow and the bolt, 6 x 24
  // walker pictures, 3 x 10 flyer pictures and the missile.
  ASSERT_EQ(expected.size(), 28u + 60 + 4 + 144 + 30 + 1);
  EXPECT_EQ(writer_->Written(), expected);
  for (const std::string& name : expected) {
    const AssetSpec* asset = FindAsset(name);
    ASSERT_NE(asset, nullptr) << name << " is not a file the game loads";
    const Pic p = Load(name);
    ASSERT_TRUE(p.ok()) << name;
    EXPECT_EQ(p.w(), PictureWidth(*asset)) << name;
    EXPECT_EQ(p.h(), PictureHeight(*asset)) << name;
  }
}

TEST_F(CharactersTest, LeftPicturesMirrorRightOnes) {
  for (const auto& [r, l] : Pairs()) {
    const Pic pr = Load(r), pl = Load(l);
    ASSERT_TRUE(pr.ok() && pl.ok()) << r;
    EXPECT_TRUE(pr.MirrorOf(pl)) << r << " / " << l;
  }
}

struct BodySet {
  const char* pattern;
  int frames;  // frames that stand on the ground
  int firstFrame;
};

TEST_F(CharactersTest, StandingAndWalkingFeetRestOnTheBottomEdgeAndNothingIsClipped) {
  const BodySet sets[] = {{"data\\hsr%d.png", 11, 1},   {"data\\gsr%d.png", 9, 1},  {"data\\slosr%d.png", 9, 1},
                          {"data\\osr%d.png", 9, 1},    {"data\\siosr%d.png", 9, 1}, {"data\\lsr%d.png", 9, 1},
                          {"data\\ogrsr%d.png", 9, 1}};
  for (const BodySet& s : sets) {
    for (int f = s.firstFrame; f < s.firstFrame + s.frames; ++f) {
      const std::string name = Fmt(s.pattern, f);
      const Pic p = Load(name);
      ASSERT_TRUE(p.ok()) << name;
      EXPECT_EQ(p.LowestSolidRow(), p.h() - 1) << name;
      EXPECT_FALSE(p.TouchesEdge(true, false, true)) << name << " is cut off at the top or a side";
    }
  }
}

TEST_F(CharactersTest, WalkCyclesHaveEightDifferentPoses) {
  for (const char* pattern : {"data\\hsr%d.png", "data\\gsr%d.png", "data\\osr%d.png", "data\\ogrsr%d.png"}) {
    std::vector<std::string> bytes;
    for (int f = 1; f <= 9; ++f) {
      std::ifstream in(writer_->FullPath(Fmt(pattern, f)), std::ios::binary);
      bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (int a = 0; a < 9; ++a)
      for (int b = a + 1; b < 9; ++b) EXPECT_NE(bytes[a], bytes[b]) << pattern << " frames " << a + 1 << ", " << b + 1;
  }
}

TEST_F(CharactersTest, DeathFramesFallAndLieOnTheGround) {
  const Pic stagger = Load("data\\hsr12.png"), falling = Load("data\\hsr13.png"), lying = Load("data\\hsr14.png");
  // Staggering is still on the feet; lying takes only the lowest quarter of the
  // picture; the fall is in between.
  EXPECT_EQ(stagger.LowestSolidRow(), stagger.h() - 1);
  EXPECT_GT(lying.HighestSolidRow(), lying.h() * 3 / 4 - 10);
  EXPECT_GE(lying.LowestSolidRow(), lying.h() - 3);
  EXPECT_GT(falling.HighestSolidRow(), stagger.HighestSolidRow() + 10);
  EXPECT_LT(falling.HighestSolidRow(), lying.HighestSolidRow());
  for (const Pic* p : {&stagger, &falling, &lying}) {
    EXPECT_FALSE(p->TouchesEdge(true, false, true)) << "death frame " << (p == &stagger ? 12 : p == &falling ? 13 : 14)
                                                    << " is cut off";
  }
}

// A weapon as the game places it: the sprite's centre at the body's centre
// plus this offset (toward the facing side), the picture of this scale.
struct Held {
  const char* right;  // shown facing right
  const char* left;   // shown facing left
  int frames;
  chars::Kind kind;
  double bodyX, bodyY;
  double dx, dy, scale;
};

const Held kHeld[] = {
    {"data\\hcr%d.png", "data\\hcl%d.png", 5, chars::Kind::Knight, 1, 2, 0.4, 0.2, 1.3},
    {"data\\hswr%d.png", "data\\hswl%d.png", 5, chars::Kind::Knight, 1, 2, 0, 0.2, 1.3},
    {"data\\haxr%d.png", "data\\haxl%d.png", 5, chars::Kind::Knight, 1, 2, -0.2, 0.2, 1.8},
    {"data\\hhamr%d.png", "data\\hhaml%d.png", 5, chars::Kind::Knight, 1, 2, -0.15, 0.25, 1.8},
    {"data\\hbr%d.png", "data\\hbl%d.png", 5, chars::Kind::Knight, 1, 2, 0, 0.3, 1.8},
    {"data\\hlaxr%d.png", "data\\hlaxl%d.png", 5, chars::Kind::Knight, 1, 2, 0, 0.2, 1.8},
    {"data\\gwr%d.png", "data\\gwl%d.png", 3, chars::Kind::Goblin, 1, 2, 0.35, 0, 1},
    {"data\\slowr%d.png", "data\\slowl%d.png", 3, chars::Kind::WeakOrk, 1.2, 2.2, 0.58, 0.35, 1.3},
    {"data\\owr%d.png", "data\\owl%d.png", 3, chars::Kind::Ork, 1.4, 2.4, 0.7, 0.4, 1.6},
    {"data\\siowr%d.png", "data\\siowl%d.png", 3, chars::Kind::StrongOrk, 1.6, 2.6, 1.0, 0, 1.9},
    {"data\\lwr%d.png", "data\\lwl%d.png", 3, chars::Kind::Cannibal, 2, 4, 1.3, 1.1, 2.5},
    // The ogre's files are named after the other side and it holds its hammer
    // behind its centre.
    {"data\\ogrwl%d.png", "data\\ogrwr%d.png", 3, chars::Kind::Ogre, 2, 4, -0.4, 1.1, 3},
};

TEST_F(CharactersTest, EveryWeaponFrameHasItsGripInTheBodysHand) {
  for (const Held& h : kHeld) {
    const chars::Body body = chars::MakeBody(h.kind, h.bodyX * 80, h.bodyY * 80);
    // The hand in world units from the body's centre, facing right.
    const double hx = (body.hand.x - body.W / 2) / kPx, hy = (body.H / 2 - body.hand.y) / kPx;
    const double size = h.scale * 80;
    for (int f = 1; f <= h.frames; ++f) {
      const Pic right = Load(Fmt(h.right, f)), left = Load(Fmt(h.left, f));
      ASSERT_TRUE(right.ok() && left.ok()) << h.right;
      EXPECT_TRUE(right.SolidNear(size / 2 + (hx - h.dx) * kPx, size / 2 - (hy - h.dy) * kPx, 2))
          << Fmt(h.right, f) << " does not reach the hand facing right";
      EXPECT_TRUE(left.SolidNear(size / 2 + (-hx + h.dx) * kPx, size / 2 - (hy - h.dy) * kPx, 2))
          << Fmt(h.left, f) << " does not reach the hand facing left";
      EXPECT_FALSE(right.TouchesEdge(true, true, true)) << Fmt(h.right, f) << " is cut off";
    }
  }
}

TEST_F(CharactersTest, WeaponsSwingForwardFromRaisedToStruck) {
  // The struck frame reaches further toward the facing side than the raised one.
  for (const Held& h : kHeld) {
    const Pic raised = Load(Fmt(h.right, 1)), struck = Load(Fmt(h.right, h.frames));
    auto rightmost = [](const Pic& p) {
      for (int x = p.w() - 1; x >= 0; --x)
        for (int y = 0; y < p.h(); ++y)
          if (p.Alpha(x, y) > 128) return x;
      return -1;
    };
    EXPECT_GT(rightmost(struck), rightmost(raised) + 5) << h.right;
  }
}

TEST_F(CharactersTest, BodiesHoldTheirHandWhereTheWeaponIs) {
  // The hero's hand follows the weapon sprite's walk bob (world units, summed
  // over the steps that led to the frame shown).
  const double bob[10] = {0, 0, 0, 0.05, 0.1, 0.05, 0, 0.05, 0.1, 0};  // by frame 1..9
  const chars::Body hero = chars::MakeBody(chars::Kind::Knight, 80, 160);
  for (int f = 1; f <= 9; ++f) {
    const Pic p = Load(Fmt("data\\hsr%d.png", f));
    EXPECT_TRUE(p.SolidNear(hero.hand.x + bob[f] * kPx, hero.hand.y, 1)) << "hero frame " << f;
  }
  // A monster's weapon sways 0.05 back or forth by the frame shown.
  const double sway[10] = {0, 0, -0.05, 0.05, 0.05, -0.05, -0.05, 0.05, 0.05, -0.05};
  const struct {
    const char* pattern;
    chars::Kind kind;
    double w, h;
  } walkers[] = {{"data\\gsr%d.png", chars::Kind::Goblin, 80, 160},   {"data\\osr%d.png", chars::Kind::Ork, 112, 192},
                 {"data\\lsr%d.png", chars::Kind::Cannibal, 160, 320}, {"data\\ogrsr%d.png", chars::Kind::Ogre, 160, 320}};
  for (const auto& w : walkers) {
    const chars::Body b = chars::MakeBody(w.kind, w.w, w.h);
    for (int f = 1; f <= 9; ++f) {
      EXPECT_TRUE(Load(Fmt(w.pattern, f)).SolidNear(b.hand.x + sway[f] * kPx, b.hand.y, 1)) << Fmt(w.pattern, f);
    }
  }
}

TEST_F(CharactersTest, CrossbowAndBoltShareTheGrooveThroughTheCentre) {
  const Pic bow = Load("data\\harbr.png"), bolt = Load("data\\harbmr.png");
  const int c = bow.w() / 2;
  // The bolt lies along the centre line: solid at the centre, on both sides
  // of it, and nowhere far above or below it.
  EXPECT_TRUE(bolt.SolidNear(c, c, 2));
  EXPECT_TRUE(bolt.SolidNear(c - bolt.w() * 0.08, c, 2));
  EXPECT_TRUE(bolt.SolidNear(c + bolt.w() * 0.12, c, 2));
  EXPECT_GT(bolt.HighestSolidRow(), c - bolt.h() / 10);
  EXPECT_LT(bolt.LowestSolidRow(), c + bolt.h() / 10);
  // The crossbow has its stock right under the groove and reaches out ahead.
  EXPECT_TRUE(bow.SolidNear(c, c + 3, 2));
  EXPECT_FALSE(bow.TouchesEdge(true, true, true));
}

struct Flight {
  const char* body;
  const char* head;
  double headDX, headDY;
};

TEST_F(CharactersTest, FlyerNecksMeetTheirHeadsPivotInEveryWingFrame) {
  const Flight flights[] = {{"data\\frr%d.png", "data\\frhr.png", 1.0, -0.3},
                            {"data\\dinosr%d.png", "data\\dinohr.png", 2.5, -1.0},
                            {"data\\drmr%d.png", "data\\drmhr.png", 2.5, 0}};
  for (const Flight& fl : flights) {
    const Pic head = Load(fl.head);
    EXPECT_TRUE(head.SolidNear(head.w() / 2.0, head.h() / 2.0, 1)) << fl.head << " has no neck at its pivot";
    for (int f = 1; f <= 4; ++f) {
      const Pic body = Load(Fmt(fl.body, f));
      // The game lowers the head 0.15 on frame 1 and raises it on frame 3.
      const double bob = f == 1 ? -0.15 : (f == 3 ? 0.15 : 0);
      const double nx = body.w() / 2.0 + fl.headDX * kPx, ny = body.h() / 2.0 - (fl.headDY + bob) * kPx;
      // The stump ends at the pivot: solid just behind it.
      EXPECT_TRUE(body.SolidNear(nx - 3, ny, 2)) << Fmt(fl.body, f);
      EXPECT_FALSE(body.TouchesEdge(true, true, false)) << Fmt(fl.body, f) << " is cut off";
    }
    // The wings go up on frame 1 and down on frame 3.
    EXPECT_LT(Load(Fmt(fl.body, 1)).HighestSolidRow(), Load(Fmt(fl.body, 3)).HighestSolidRow()) << fl.body;
  }
}

TEST_F(CharactersTest, GeneratingAgainGivesTheSameBytes) {
  const fs::path again = fs::temp_directory_path() / ("grimvale-chars-again-" + std::to_string(::getpid()));
  fs::remove_all(again);
  AssetWriter second(again.string());
  GenerateCharacters(second);
  for (const std::string& name : writer_->Written()) {
    std::ifstream a(writer_->FullPath(name), std::ios::binary), b(second.FullPath(name), std::ios::binary);
    const std::string ba((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    const std::string bb((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ba, bb) << name;
  }
  fs::remove_all(again);
}

}  // namespace
