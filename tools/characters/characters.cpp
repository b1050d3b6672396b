// The hero, the walking and flying monsters and everything they hold or shoot.
#include <cairo.h>

#include <cstdio>
#include <functional>
#include <string>

#include "tools/characters/kit.h"
#include "tools/common/asset_list.h"
#include "tools/generators.h"

using namespace chars;

namespace {

std::string Name(const char* pattern, int n) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern, n);
  return buf;
}

int SurfaceWidth(cairo_surface_t* s) { return cairo_image_surface_get_width(s); }
int SurfaceHeight(cairo_surface_t* s) { return cairo_image_surface_get_height(s); }

using Painter = std::function<void(cairo_t*, double W, double H)>;

// Draws the right-facing picture and writes it, then its exact mirror under
// the left name.
void Pair(AssetWriter& out, const std::string& right, const std::string& left, const Painter& paint) {
  cairo_surface_t* r = NewPictureSurface(right);
  cairo_t* cr = cairo_create(r);
  paint(cr, SurfaceWidth(r), SurfaceHeight(r));
  cairo_destroy(cr);
  out.Png(right, r);
  cairo_surface_t* l = NewPictureSurface(left);
  cr = cairo_create(l);
  cairo_translate(cr, SurfaceWidth(l), 0);
  cairo_scale(cr, -1, 1);
  cairo_set_source_surface(cr, r, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  out.Png(left, l);
  cairo_surface_destroy(l);
  cairo_surface_destroy(r);
}

// Where a weapon picture must hold its grip so that it meets the body's hand:
// the weapon sprite's centre sits at the body's centre plus the place offset.
Pt GripFor(const Body& body, double ox, double oy, double weaponSize) {
  const double hx = (body.hand.x - body.W / 2) / kPxPerWorld;
  const double hy = (body.H / 2 - body.hand.y) / kPxPerWorld;
  return {weaponSize / 2 + (hx - ox) * kPxPerWorld, weaponSize / 2 - (hy - oy) * kPxPerWorld};
}

void HeroBody(cairo_t* cr, const Body& b, int frame) {
  if (frame <= 12) {
    Body shifted = b;
    if (frame == 10 || frame == 11) shifted.hipX -= b.W * 0.05;  // knees forward
    if (frame == 12) {
      // Flung arms and a backward lean need a little more room than the picture
      // has: shrink the figure slightly about the point between its feet.
      shifted.hipX += b.W * 0.04;
      cairo_save(cr);
      cairo_translate(cr, shifted.hipX, b.H);
      cairo_scale(cr, 0.88, 0.88);
      cairo_translate(cr, -shifted.hipX, -b.H);
      DrawBody(cr, shifted, FramePose(shifted, frame));
      cairo_restore(cr);
      return;
    }
    DrawBody(cr, shifted, FramePose(shifted, frame));
    return;
  }
  // 13 and 14 are shown stretched to a square twice as wide: draw them on a
  // square canvas squeezed to half width.
  cairo_save(cr);
  cairo_scale(cr, 0.5, 1.0);
  Body wide = b;
  Pose p = FramePose(b, 12);
  if (frame == 13) {
    // Falling backwards, pivoting on the heels.
    cairo_translate(cr, b.H * 0.85, b.H * 0.97);
    cairo_rotate(cr, Rad(-58));
    cairo_translate(cr, -b.hipX, -b.H);
    p.lean = -8;
    p.farArm = 150;
    p.farElbow = 60;
    p.nearArm = 70;
    p.nearElbow = 20;
    p.thigh[0] = 8;
    p.knee[0] = 30;
    p.thigh[1] = 30;
    p.knee[1] = 12;
  } else {
    // Lying on the back, arms spread, along the ground.
    cairo_translate(cr, b.H * 0.03, b.H + b.hipX - b.chestW * 0.55);
    cairo_rotate(cr, Rad(-90));
    p.lean = 0;
    p.thigh[0] = -4;
    p.thigh[1] = 10;
    p.knee[0] = 8;
    p.knee[1] = 20;
    p.farArm = 150;
    p.farElbow = 70;
    p.nearArm = 8;
    p.nearElbow = 6;
  }
  // The lying figure is nearly as long as the square is wide: a little
  // smaller, about the middle of the ground line.
  const double cy = frame == 13 ? b.H : b.H * 0.5;
  cairo_translate(cr, b.hipX, cy);
  cairo_scale(cr, 0.9, 0.9);
  cairo_translate(cr, -b.hipX, -cy);
  DrawBody(cr, wide, p);
  cairo_restore(cr);
}

struct HeroWeapon {
  const char* left;
  const char* right;
  Weapon weapon;
  double dx, dy, scale, length;  // length: preferred, as a fraction of the picture
};

const HeroWeapon kHeroWeapons[] = {
    {"data\\hcl%d.png", "data\\hcr%d.png", Weapon::Club, 0.4, 0.2, 1.3, 0.75},
    {"data\\hswl%d.png", "data\\hswr%d.png", Weapon::Sword, 0, 0.2, 1.3, 0.8},
    {"data\\haxl%d.png", "data\\haxr%d.png", Weapon::Axe, -0.2, 0.2, 1.8, 0.55},
    {"data\\hhaml%d.png", "data\\hhamr%d.png", Weapon::Hammer, -0.15, 0.25, 1.8, 0.55},
    {"data\\hbl%d.png", "data\\hbr%d.png", Weapon::Mace, 0, 0.3, 1.8, 0.55},
    {"data\\hlaxl%d.png", "data\\hlaxr%d.png", Weapon::GreatAxe, 0, 0.2, 1.8, 0.7},
};

struct Walker {
  Kind kind;
  const char* prefix;
  double bodyX, bodyY, weaponScale, ox, oy;
  Weapon weapon;
  double length;
  // The ogre's weapon pictures are named after the other side.
  bool swappedWeaponNames;
};

const Walker kWalkers[] = {
    {Kind::Goblin, "g", 1, 2, 1, 0.35, 0, Weapon::Dagger, 0.6, false},
    {Kind::WeakOrk, "slo", 1.2, 2.2, 1.3, 0.58, 0.35, Weapon::Cleaver, 0.6, false},
    {Kind::Ork, "o", 1.4, 2.4, 1.6, 0.7, 0.4, Weapon::Chopper, 0.6, false},
    {Kind::StrongOrk, "sio", 1.6, 2.6, 1.9, 1.0, 0, Weapon::Poleaxe, 0.65, false},
    {Kind::Cannibal, "l", 2, 4, 2.5, 1.3, 1.1, Weapon::BoneClub, 0.6, false},
    {Kind::Ogre, "ogr", 2, 4, 3, -0.4, 1.1, Weapon::Maul, 0.62, true},
};

void GenerateHero(AssetWriter& out) {
  const Body body = MakeBody(Kind::Knight, 80, 160);
  for (int f = 1; f <= 14; ++f) {
    Pair(out, Name("data\\hsr%d.png", f), Name("data\\hsl%d.png", f),
         [&](cairo_t* cr, double, double) { HeroBody(cr, body, f); });
  }
  for (const HeroWeapon& w : kHeroWeapons) {
    const double size = w.scale * 80;
    const Swing s = FitSwing(w.weapon, size, GripFor(body, w.dx, w.dy, size), size * w.length, -30, 120);
    for (int f = 1; f <= 5; ++f) {
      Pair(out, Name(w.right, f), Name(w.left, f),
           [&](cairo_t* cr, double W, double) { DrawWeapon(cr, w.weapon, W, s, f - 1, 5); });
    }
  }
  Pair(out, "data\\harbr.png", "data\\harbl.png", [](cairo_t* cr, double W, double) { DrawCrossbow(cr, W); });
  Pair(out, "data\\harbmr.png", "data\\harbml.png", [](cairo_t* cr, double W, double) { DrawBolt(cr, W); });
}

void GenerateWalkers(AssetWriter& out) {
  for (const Walker& w : kWalkers) {
    const Body body = MakeBody(w.kind, w.bodyX * 80, w.bodyY * 80);
    const std::string p = std::string("data\\") + w.prefix;
    for (int f = 1; f <= 9; ++f) {
      Pair(out, Name((p + "sr%d.png").c_str(), f), Name((p + "sl%d.png").c_str(), f),
           [&](cairo_t* cr, double, double) { DrawBody(cr, body, FramePose(body, f)); });
    }
    const double size = w.weaponScale * 80;
    const Swing s = FitSwing(w.weapon, size, GripFor(body, w.ox, w.oy, size), size * w.length, w.kind == Kind::Ogre ? -55 : -35, 120);
    const std::string shownRight = p + (w.swappedWeaponNames ? "wl%d.png" : "wr%d.png");
    const std::string shownLeft = p + (w.swappedWeaponNames ? "wr%d.png" : "wl%d.png");
    for (int f = 1; f <= 3; ++f) {
      Pair(out, Name(shownRight.c_str(), f), Name(shownLeft.c_str(), f),
           [&](cairo_t* cr, double W, double) { DrawWeapon(cr, w.weapon, W, s, f - 1, 3); });
    }
  }
}

struct Flying {
  Flyer flyer;
  const char* body;  // pattern with %d and side letter before it
  const char* bodyLeft;
  const char* headRight;
  const char* headLeft;
  double bodyX, bodyY, headDX, headDY;
};

const Flying kFlyers[] = {
    {Flyer::Rat, "data\\frr%d.png", "data\\frl%d.png", "data\\frhr.png", "data\\frhl.png", 2, 1, 1.0, -0.3},
    {Flyer::Dino, "data\\dinosr%d.png", "data\\dinosl%d.png", "data\\dinohr.png", "data\\dinohl.png", 4, 2, 2.5, -1.0},
    {Flyer::Dragon, "data\\drmr%d.png", "data\\drml%d.png", "data\\drmhr.png", "data\\drmhl.png", 4, 2, 2.5, 0},
};

void GenerateFlyers(AssetWriter& out) {
  for (const Flying& f : kFlyers) {
    for (int frame = 1; frame <= 4; ++frame) {
      // The game lowers the head on the upstroke and raises it on the
      // downstroke; the body's neck follows it.
      const double bob = frame == 1 ? 0.15 : (frame == 3 ? -0.15 : 0.0);
      Pair(out, Name(f.body, frame), Name(f.bodyLeft, frame), [&](cairo_t* cr, double W, double H) {
        const Pt neck{W / 2 + f.headDX * kPxPerWorld, H / 2 - (f.headDY - bob) * kPxPerWorld};
        DrawFlyerBody(cr, f.flyer, W, H, frame, neck);
      });
    }
    Pair(out, f.headRight, f.headLeft, [&](cairo_t* cr, double W, double) { DrawFlyerHead(cr, f.flyer, W); });
  }
  cairo_surface_t* s = NewPictureSurface("data\\drmm.png");
  cairo_t* cr = cairo_create(s);
  DrawFireball(cr, SurfaceWidth(s));
  cairo_destroy(cr);
  out.Png("data\\drmm.png", s);
  cairo_surface_destroy(s);
}

}  // namespace

void GenerateCharacters(AssetWriter& out) {
  GenerateHero(out);
  GenerateWalkers(out);
  GenerateFlyers(out);
}
