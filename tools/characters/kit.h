// Drawing kit shared by the character pictures: colours, shaded outlined
// shapes, limbs, and the humanoid, weapon and flyer painters built on them.
// Every picture is drawn in its own pixel units, facing right; left pictures
// are exact mirrors.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace chars {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPxPerWorld = 50.0;  // 80 px per scale unit, 1.6 world units per scale unit

inline double Rad(double deg) { return deg * kPi / 180.0; }

struct Rgb {
  double r, g, b;
};
Rgb Hex(std::uint32_t rgb);
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Lit(Rgb c);     // the highlight band of a surface
Rgb Shaded(Rgb c);  // the shade band
Rgb Dim(Rgb c, double t);  // toward black, for parts on the far side
Rgb Ink(Rgb c);     // the near-black outline tinted to the colour
void SetColor(cairo_t* cr, Rgb c, double a = 1.0);

struct Pt {
  double x, y;
};
inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator*(Pt a, double k) { return {a.x * k, a.y * k}; }
// Unit vector of an angle measured from straight down, positive toward the front (+x).
Pt Down(double deg);

using PathFn = std::function<void(cairo_t*)>;

// A flat surface lit from the upper left: base colour, a highlight band on the
// upper-left edges, a shade band on the lower-right ones, and the outline.
// band is the band width in device pixels (0: from the outline width).
void Shape(cairo_t* cr, double lw, const PathFn& path, Rgb base, double band = 0);
void Fill(cairo_t* cr, const PathFn& path, Rgb c, double alpha = 1.0);
void Line(cairo_t* cr, double lw, const PathFn& path, Rgb c, double alpha = 1.0);

// Path pieces.
void CapsulePath(cairo_t* cr, Pt a, Pt b, double ra, double rb);
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void PolyPath(cairo_t* cr, std::initializer_list<Pt> pts);
// A closed smooth curve through the points (Catmull-Rom).
void SmoothPath(cairo_t* cr, const std::vector<Pt>& pts);
// A small glowing eye: halo, bright core, hot centre.
void Eye(cairo_t* cr, Pt c, double r, Rgb glow);

// Deterministic random numbers for texture details.
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  double Next();  // 0..1
  double Range(double lo, double hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t s_;
};

// ---------------------------------------------------------------- humanoids
enum class Kind { Knight, Goblin, WeakOrk, Ork, StrongOrk, Cannibal, Ogre };

struct Body {
  Kind kind;
  double W, H;  // picture size
  double lw;    // outline width
  // Proportions in picture pixels.
  double headR, neck, torsoLen, chestW, waistW, thigh, shin, footH, footLen;
  double upperArm, foreArm, legW, armW;
  double hipX;  // x of the hip joint at rest
  Rgb skin, torso, legs, feet, arms;
  // Where the weapon hand rests, in picture pixels (the weapon's grip is put there).
  Pt hand;
};

Body MakeBody(Kind kind, double W, double H);

struct Pose {
  double thigh[2] = {0, 0};  // 0 = far leg, 1 = near leg; degrees from down, + forward
  double knee[2] = {0, 0};   // knee bend, degrees (the shin folds back)
  double footTilt[2] = {0, 0};
  double farArm = 0, farElbow = 20;  // far arm, forward-kinematic
  bool nearReach = true;            // the near arm reaches for `reach`
  Pt reach{0, 0};
  double nearArm = 0, nearElbow = 20;
  double lean = 0;  // torso lean, degrees, + forward
  double phase = 0;  // walk phase, radians (cape and loincloth sway)
  bool openHands = false;
  bool grounded = true;  // put the lowest sole on the picture's bottom edge
  Pt hipAt{0, 0};        // hip position when not grounded
};

// Pose of a body picture: 1 standing, 2..9 walk, 10..11 crouch, 12 stagger.
Pose FramePose(const Body& b, int frame);
void DrawBody(cairo_t* cr, const Body& b, const Pose& p);

// ---------------------------------------------------------------- weapons
enum class Weapon { Club, Sword, Axe, Hammer, Mace, GreatAxe, Dagger, Cleaver, Chopper, Poleaxe, BoneClub, Maul };

struct Swing {
  Pt grip;             // picture pixels
  double length;       // from the grip to the far end
  double startDeg;     // raised angle (from straight up, + toward the front)
  double sweepDeg;     // rotation from raised to struck
};

// Longest weapon of this kind that stays inside a size x size picture over
// the whole sweep, at the preferred length or shorter.
Swing FitSwing(Weapon w, double size, Pt grip, double preferLen, double startDeg, double sweepDeg);
// One swing frame (0 = raised .. frames-1 = struck).
void DrawWeapon(cairo_t* cr, Weapon w, double size, const Swing& s, int frame, int frames);
void DrawCrossbow(cairo_t* cr, double size);
void DrawBolt(cairo_t* cr, double size);

// ---------------------------------------------------------------- flyers
enum class Flyer { Rat, Dino, Dragon };
// frame 1..4: wings up, mid, down, mid. neck: the head's pivot in body pixels.
void DrawFlyerBody(cairo_t* cr, Flyer f, double W, double H, int frame, Pt neck);
void DrawFlyerHead(cairo_t* cr, Flyer f, double size);
void DrawFireball(cairo_t* cr, double size);

}  // namespace chars
