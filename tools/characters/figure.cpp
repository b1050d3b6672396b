// The humanoid figure: one skeleton posed per frame, dressed per kind.
#include <algorithm>
#include <cmath>

#include "tools/characters/kit.h"

namespace chars {

namespace {

// Shared palette for armour, clothing, bone, teeth and eyes; the per-kind looks below pick from
// these, and colours used only once are written inline with Hex.
const Rgb kSteel = Hex(0x9aa3ad);
const Rgb kDarkSteel = Hex(0x6b737e);
const Rgb kRed = Hex(0x8c1c1c);
const Rgb kPlume = Hex(0xb8302a);
const Rgb kGold = Hex(0xc9a23a);
const Rgb kLeather = Hex(0x6e4a2a);
const Rgb kDarkLeather = Hex(0x3e2a1c);
const Rgb kIron = Hex(0x7a828a);
const Rgb kPlate = Hex(0x505862);
const Rgb kBone = Hex(0xe6dcc2);
const Rgb kHair = Hex(0x221a16);
const Rgb kTooth = Hex(0xf0ead2);
const Rgb kMouth = Hex(0x2a0e0e);
const Rgb kYellowEye = Hex(0xffd23a);
const Rgb kRedEye = Hex(0xff3a1a);

// Rotates a point about the origin by deg degrees. Because cairo's y axis points down, a positive
// angle turns clockwise on screen: Rot({1, 0}, 90) gives {0, 1}, straight below the origin.
Pt Rot(Pt p, double deg) {
  const double c = std::cos(Rad(deg)), s = std::sin(Rad(deg));
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Solved positions for one frame, in picture pixels. Index 0 of each pair is the far limb, which
// DrawBody dims and paints behind the torso; index 1 is the near limb, painted in front.
struct Joints {
  Pt hip;
  Pt legHip[2], knee[2], ankle[2];
  double shinDeg[2];
  double footDeg[2];
  Pt shoulder[2], elbow[2], hand[2];
  Pt headC;
};

// The lowest points of the foot's outline (see DrawFoot): heel, ball, toe.
double SoleLow(const Body& b, Pt ankle, double tilt) {
  // These three points must stay equal to the heel, ball and toe vertices of DrawFoot's outline,
  // or grounded feet will float or sink.
  const Pt pts[] = {{-b.footLen * 0.32, b.footH * 0.85}, {b.footLen * 0.2, b.footH}, {b.footLen * 0.82, b.footH * 0.75}};
  double low = -1e9;
  // The largest y is the lowest point, since y grows downward. Each point is rotated by the same
  // tilt DrawFoot gives the foot.
  for (const Pt& p : pts) low = std::max(low, (ankle + Rot(p, tilt)).y);
  return low;
}

void Reach(Pt s, Pt t, double a, double bl, Pt* elbow, Pt* hand) {
  const Pt v = t - s;
  double d = std::hypot(v.x, v.y);
  // A target on the shoulder has no direction, so straight along +y is used and d is later clamped
  // up to |a - bl| + 1.
  const Pt u = d > 1e-6 ? v * (1.0 / d) : Pt{0, 1};
  // The 1.0 and 0.5 margins keep the arm from folding flat or locking straight. That keeps the
  // acos argument away from exactly plus or minus one.
  d = std::clamp(d, std::fabs(a - bl) + 1.0, a + bl - 0.5);
  const double base = std::atan2(u.y, u.x);
  // This is the angle at the shoulder between the shoulder-to-hand line and the upper arm.
  const double ang = std::acos(std::clamp((a * a + d * d - bl * bl) / (2 * a * d), -1.0, 1.0));
  // The two mirror-image elbow positions on either side of the shoulder-to-hand line; the choice
  // between them follows.
  const Pt e1 = s + Pt{std::cos(base + ang), std::sin(base + ang)} * a;
  const Pt e2 = s + Pt{std::cos(base - ang), std::sin(base - ang)} * a;
  // The elbow hangs low and behind, as a held weapon's elbow does.
  *elbow = (e1.y - e1.x * 0.6 > e2.y - e2.x * 0.6) ? e1 : e2;
  *hand = s + u * d;
}

// Builds the legs from a hip at (hipX, 0), moves the whole lower body into place, and then hangs
// the head, shoulders and arms from the moved hip. The legs must be shifted before the upper body
// is built.
Joints Solve(const Body& b, const Pose& p) {
  Joints j{};
  j.hip = {b.hipX, 0};
  for (int i = 0; i < 2; ++i) {
    // The two hip sockets sit 0.12 of the leg width either side of the body's hip point.
    j.legHip[i] = j.hip + Pt{(i == 0 ? -0.12 : 0.12) * b.legW, 0};
    j.knee[i] = j.legHip[i] + Down(p.thigh[i]) * b.thigh;
    // The shin angle is the thigh angle minus the knee bend. For example, thigh 16 and knee 45
    // give a shin at -29 degrees.
    j.shinDeg[i] = p.thigh[i] - p.knee[i];
    j.ankle[i] = j.knee[i] + Down(j.shinDeg[i]) * b.shin;
    j.footDeg[i] = p.footTilt[i];
  }
  // Poses that are not grounded put the hip exactly at p.hipAt.
  Pt shift = p.hipAt - j.hip;
  // A grounded pose ignores hipAt and shifts only vertically, so the hip keeps x = hipX. For an
  // 80x160 body, lw is 2 and the lowest sole point lands at y = 160 - 0.6 = 159.4. This holds
  // whichever foot is lower.
  if (p.grounded) {
    double low = -1e9;
    for (int i = 0; i < 2; ++i) {
      low = std::max(low, SoleLow(b, j.ankle[i], j.footDeg[i]));
    }
    // The outline of the sole covers the picture's last row.
    shift = {0, b.H - b.lw * 0.3 - low};
  }
  // The same shift is applied to every leg joint so the limbs stay connected.
  j.hip = j.hip + shift;
  for (int i = 0; i < 2; ++i) {
    j.legHip[i] = j.legHip[i] + shift;
    j.knee[i] = j.knee[i] + shift;
    j.ankle[i] = j.ankle[i] + shift;
  }
  // This sets how far forward of the spine the head sits, as a fraction of chest depth. The
  // goblin's large value gives it a stoop.
  const double hunch = b.kind == Kind::Goblin ? 0.35 : (b.kind == Kind::Ogre ? 0.12 : 0.1);
  // The head centre sits above the hip by torso, neck and most of a head radius, turned with the
  // body's lean.
  j.headC = j.hip + Rot({b.chestW * hunch, -b.torsoLen - b.neck - b.headR * 0.85}, p.lean);
  // The far shoulder sits slightly behind the spine and the near one slightly ahead. Both are 0.7
  // of an arm width below the torso top, the same offset MakeBody uses for shoulderY.
  j.shoulder[0] = j.hip + Rot({-b.chestW * 0.12, -b.torsoLen + b.armW * 0.7}, p.lean);
  j.shoulder[1] = j.hip + Rot({b.chestW * 0.05, -b.torsoLen + b.armW * 0.7}, p.lean);
  j.elbow[0] = j.shoulder[0] + Down(p.farArm) * b.upperArm;
  // The forearm angle is cumulative: the elbow bend adds to the upper arm's angle.
  j.hand[0] = j.elbow[0] + Down(p.farArm + p.farElbow) * b.foreArm;
  // The near arm either reaches for p.reach, the point where the weapon's grip is drawn, or
  // follows explicit angles as in the stagger frame.
  if (p.nearReach) {
    Reach(j.shoulder[1], p.reach, b.upperArm, b.foreArm, &j.elbow[1], &j.hand[1]);
  } else {
    j.elbow[1] = j.shoulder[1] + Down(p.nearArm) * b.upperArm;
    j.hand[1] = j.elbow[1] + Down(p.nearArm + p.nearElbow) * b.foreArm;
  }
  return j;
}

// ------------------------------------------------------------------ limbs

struct LegLook {
  // kneeCop adds a knee plate, bare draws toe creases instead of a sole line, and boots adds a
  // shaft over the lower shin.
  Rgb thigh, shin, foot;
  bool kneeCop = false;
  bool bare = false;  // bare feet with toes
  bool boots = false;
};

// A Kind value not listed falls through to a default-constructed look.
LegLook LegsOf(const Body& b) {
  switch (b.kind) {
    case Kind::Knight: return {kSteel, kSteel, kDarkSteel, true, false, false};
    case Kind::Goblin: return {b.skin, b.skin, b.skin, false, true, false};
    case Kind::WeakOrk: return {kLeather, kLeather, kDarkLeather, false, false, true};
    case Kind::Ork: return {Hex(0x4e3e2e), Hex(0x4e3e2e), kDarkLeather, false, false, true};
    case Kind::StrongOrk: return {kPlate, kPlate, Hex(0x3a3f46), true, false, false};
    case Kind::Cannibal: return {b.skin, b.skin, b.skin, false, true, false};
    case Kind::Ogre: return {b.skin, b.skin, b.skin, false, true, false};
  }
  return {};
}

// The outline is drawn in the foot's own frame: the ankle is at the origin, +x points to the toe,
// and the frame is turned by tilt.
void DrawFoot(cairo_t* cr, const Body& b, Pt ankle, double tilt, Rgb c, bool bare) {
  const double h = b.footH, l = b.footLen;
  cairo_save(cr);
  cairo_translate(cr, ankle.x, ankle.y);
  cairo_rotate(cr, Rad(tilt));
  Shape(cr, b.lw, [&](cairo_t* k) {
    std::vector<Pt> pts = {{-l * 0.25, -h * 0.6}, {l * 0.25, -h * 0.7}, {l * 0.7, -h * 0.1},
                           {l * 0.82, h * 0.75},  {l * 0.2, h},          {-l * 0.32, h * 0.85}};
    SmoothPath(k, pts);
  }, c);
  // For bare feet, two toe creases are drawn at 52% and 66% of the foot length; shod feet get one
  // sole line instead.
  if (bare) {
    for (int t = 0; t < 2; ++t) {
      const double x = l * (0.52 + 0.14 * t);
      Line(cr, b.lw * 0.6, [&](cairo_t* k) {
        cairo_move_to(k, x, h * 0.35);
        cairo_line_to(k, x, h * 0.95);
      }, Ink(c));
    }
  } else {
    Line(cr, b.lw * 0.7, [&](cairo_t* k) {
      cairo_move_to(k, -l * 0.3, h * 0.55);
      cairo_line_to(k, l * 0.78, h * 0.55);
    }, Ink(c), 0.6);
  }
  cairo_restore(cr);
}

// The order is thigh, foot, then shin, so the shin's end covers the top of the foot at the ankle.
void DrawLeg(cairo_t* cr, const Body& b, const Joints& j, int i, double dim) {
  const LegLook look = LegsOf(b);
  // A nonzero dim darkens the far leg; DrawBody passes 0.25 for it and 0 for the near leg.
  const Rgb th = Dim(look.thigh, dim), sh = Dim(look.shin, dim), ft = Dim(look.foot, dim);
  const double r = b.legW * 0.5;
  // The capsule radii run from 1.05r at the hip to 0.85r at the knee and 0.62r at the ankle. Thigh
  // and shin share the same radius at the knee so the joint shows no step.
  Shape(cr, b.lw, [&](cairo_t* k) { CapsulePath(k, j.legHip[i], j.knee[i], r * 1.05, r * 0.85); }, th);
  DrawFoot(cr, b, j.ankle[i], j.footDeg[i], ft, look.bare);
  Shape(cr, b.lw, [&](cairo_t* k) { CapsulePath(k, j.knee[i], j.ankle[i], r * 0.85, r * 0.62); }, sh);
  if (look.boots) {
    // Boot shaft over the lower shin.
    const Pt top = j.knee[i] + Down(j.shinDeg[i]) * (b.shin * 0.5);
    // The boot shaft runs from halfway down the shin to the ankle, in the foot's colour.
    Shape(cr, b.lw, [&](cairo_t* k) { CapsulePath(k, top, j.ankle[i], r * 0.82, r * 0.72); }, ft);
  }
  if (look.kneeCop) {
    // The knee plate is pushed 0.15r forward of the joint. Its colour is the thigh colour mixed
    // 10% toward white, then dimmed like the rest of the leg.
    Shape(cr, b.lw, [&](cairo_t* k) { EllipsePath(k, j.knee[i].x + r * 0.15, j.knee[i].y, r * 0.8, r * 0.75); },
          Dim(Mix(look.thigh, Rgb{1, 1, 1}, 0.1), dim));
  }
}

// bracer adds a leather band over the forearm.
struct ArmLook {
  Rgb upper, fore, hand;
  bool bracer = false;
};

// A Kind value not listed falls through to a default-constructed look.
ArmLook ArmsOf(const Body& b) {
  switch (b.kind) {
    case Kind::Knight: return {kSteel, kSteel, kDarkSteel, false};
    case Kind::Goblin: return {b.skin, b.skin, b.skin, false};
    case Kind::WeakOrk: return {b.skin, b.skin, b.skin, true};
    case Kind::Ork: return {b.skin, b.skin, b.skin, true};
    case Kind::StrongOrk: return {kPlate, kPlate, Hex(0x3a3f46), false};
    case Kind::Cannibal: return {b.skin, b.skin, b.skin, false};
    case Kind::Ogre: return {b.skin, b.skin, b.skin, false};
  }
  return {};
}

// Draws the upper arm, forearm, optional bracer and then the hand, so the hand sits on top. An
// open hand is a short capsule continuing along the forearm; a closed one is a round fist.
void DrawArm(cairo_t* cr, const Body& b, const Joints& j, int i, double dim, bool open) {
  const ArmLook look = ArmsOf(b);
  const double r = b.armW * 0.5;
  Shape(cr, b.lw, [&](cairo_t* k) { CapsulePath(k, j.shoulder[i], j.elbow[i], r, r * 0.85); }, Dim(look.upper, dim));
  Shape(cr, b.lw, [&](cairo_t* k) { CapsulePath(k, j.elbow[i], j.hand[i], r * 0.85, r * 0.7); }, Dim(look.fore, dim));
  if (look.bracer) {
    // The bracer covers the stretch from 45% to 85% of the way from elbow to hand.
    const Pt a = j.elbow[i] + (j.hand[i] - j.elbow[i]) * 0.45;
    const Pt c = j.elbow[i] + (j.hand[i] - j.elbow[i]) * 0.85;
    Shape(cr, b.lw, [&](cairo_t* k) { CapsulePath(k, a, c, r * 0.9, r * 0.8); }, Dim(kDarkLeather, dim));
  }
  const Rgb hc = Dim(look.hand, dim);
  if (open) {
    const Pt dir = j.hand[i] - j.elbow[i];
    const double len = std::hypot(dir.x, dir.y);
    // A zero-length forearm has no direction, so the open hand then extends along +y.
    const Pt u = len > 0 ? dir * (1.0 / len) : Pt{0, 1};
    Shape(cr, b.lw, [&](cairo_t* k) { CapsulePath(k, j.hand[i], j.hand[i] + u * (r * 1.3), r * 0.75, r * 0.5); }, hc);
  } else {
    Shape(cr, b.lw, [&](cairo_t* k) { EllipsePath(k, j.hand[i].x, j.hand[i].y, r * 0.95, r * 0.9); }, hc);
  }
}

// Draws a two-layer shoulder plate in a frame at the shoulder, turned with the body's lean.
void DrawPauldron(cairo_t* cr, const Body& b, const Joints& j, int i, Rgb c, double scale, double dim, double lean) {
  const double r = b.armW * 0.5 * scale;
  const Pt s = j.shoulder[i];
  cairo_save(cr);
  cairo_translate(cr, s.x, s.y);
  cairo_rotate(cr, Rad(lean));
  // Layer 1 is drawn first and lies 0.55r lower, slightly smaller and 0.12 darker. Layer 0, drawn
  // last, overlaps it like stacked plates.
  for (int layer = 1; layer >= 0; --layer) {
    const double y = layer * r * 0.55;
    Shape(cr, b.lw, [&](cairo_t* k) {
      cairo_new_sub_path(k);
      // In cairo's y-down frame, the arc from 190 to 350 degrees is the upper dome. The curve then
      // closes it under the shoulder.
      cairo_arc(k, 0, y, r * (1.15 - layer * 0.12), Rad(180 + 10), Rad(360 - 10));
      cairo_curve_to(k, r * 1.1, y + r * 0.5, -r * 1.1, y + r * 0.5, -r * 1.12, y - r * 0.1);
      cairo_close_path(k);
    }, Dim(c, dim + layer * 0.12));
  }
  cairo_restore(cr);
}

// ------------------------------------------------------------------ torso

// The torso outline in the torso's own frame: hip at the origin, spine up
// along -y, chest toward +x.
std::vector<Pt> TorsoPts(const Body& b, double chestScale = 1.0) {
  // chestScale widens both chest and waist but leaves the torso's length alone. The jerkin, mail
  // and plate use values a little over 1 so they show around the skin outline.
  const double L = b.torsoLen, c = b.chestW * 0.5 * chestScale, w = b.waistW * 0.5 * chestScale;
  // The first and last points lie 0.35 of a leg width below the hip, so the torso overlaps the
  // tops of the thighs.
  return {{-w, b.legW * 0.35}, {-w * 1.02, -L * 0.4}, {-c * 0.95, -L * 0.82}, {-c * 0.6, -L * 1.02},
          {c * 0.3, -L * 1.02}, {c * 1.05, -L * 0.72}, {w * 1.02, -L * 0.35}, {w, b.legW * 0.35}};
}

// Draws a skirt from y = top down to top + len, with the hem pushed sideways by sway. A ragged
// skirt has five teeth with uneven dips; an even one has one straight hem.
void Skirt(cairo_t* cr, const Body& b, double top, double len, double sway, Rgb c, bool ragged, Rng& rng) {
  const double w = b.waistW * 0.5;
  Shape(cr, b.lw, [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, -w * 1.1, top);
    cairo_line_to(k, w * 1.1, top);
    cairo_line_to(k, w * 1.15 + sway * 0.4, top + len);
    const int teeth = ragged ? 5 : 1;
    // The generator is copied, so the caller's rng never advances. Every frame of a kind gets the
    // same ragged hem, and only the sway moves it.
    Rng local = rng;
    for (int t = 1; t <= teeth; ++t) {
      // Each tooth steps 2.3w/teeth to the left of the hem's right corner and drifts by a share of
      // 0.6 sway. With teeth = 1, x comes out at -1.15w + sway, the left corner.
      const double x = w * 1.15 + sway * 0.4 - (2.3 * w) * t / teeth + sway * 0.6 * t / teeth;
      const double dip = ragged ? len * (0.1 + 0.18 * local.Next()) : 0;
      cairo_line_to(k, x + (2.3 * w) / teeth * 0.5, top + len - dip);
      cairo_line_to(k, x, top + len + (ragged ? len * 0.08 : 0));
    }
    cairo_close_path(k);
  }, c);
}

// Everything is drawn in the torso's own frame, translated to the hip and turned by the lean. The
// generator is seeded from the kind alone, so the random details match from frame to frame.
void DrawTorso(cairo_t* cr, const Body& b, const Joints& j, const Pose& p) {
  Rng rng(static_cast<std::uint32_t>(b.kind) * 7919u + 17u);
  const double L = b.torsoLen;
  // This is 3 pixels of swing at a 160-pixel height, scaled with H, following the walk phase.
  const double sway = 3.0 * std::sin(p.phase) * b.H / 160.0;
  cairo_save(cr);
  cairo_translate(cr, j.hip.x, j.hip.y);
  cairo_rotate(cr, Rad(p.lean));
  // The returned path callback copies the scale and refers to the body, so it can be passed
  // straight to Shape.
  auto torso = [&](double s) { return [&b, s](cairo_t* k) { SmoothPath(k, TorsoPts(b, s)); }; };
  switch (b.kind) {
    case Kind::Knight: {
      Shape(cr, b.lw, torso(1.0), kSteel);
      // Tabard over the breastplate, hanging to mid thigh.
      const double w = b.waistW * 0.5;
      Shape(cr, b.lw, [&](cairo_t* k) {
        std::vector<Pt> pts = {{-w * 0.55, -L * 0.86}, {b.chestW * 0.3, -L * 0.86}, {w * 0.85, -L * 0.3},
                               {w * 0.9 + sway * 0.3, b.thigh * 0.5}, {-w * 0.1 + sway * 0.5, b.thigh * 0.58},
                               {-w * 0.85, b.thigh * 0.46}, {-w * 0.85, -L * 0.4}};
        SmoothPath(k, pts);
      }, kRed);
      // A gold cross on the tabard.
      Line(cr, b.lw * 1.6, [&](cairo_t* k) {
        cairo_move_to(k, w * 0.2, -L * 0.7);
        cairo_line_to(k, w * 0.2, -L * 0.35);
        cairo_move_to(k, -w * 0.15, -L * 0.58);
        cairo_line_to(k, w * 0.55, -L * 0.58);
      }, kGold);
      // Belt across the waist, then a small buckle over it.
      Shape(cr, b.lw, [&](cairo_t* k) { cairo_rectangle(k, -w * 1.08, -L * 0.2, w * 2.2, L * 0.1); }, kDarkLeather);
      Shape(cr, b.lw * 0.8, [&](cairo_t* k) { cairo_rectangle(k, w * 0.55, -L * 0.22, w * 0.35, L * 0.14); }, kGold);
      break;
    }
    case Kind::Goblin: {
      Shape(cr, b.lw, torso(1.0), b.skin);
      // Ribs and belly lines of a starved creature.
      for (int r = 0; r < 3; ++r) {
        const double y = -L * (0.62 - r * 0.1);
        Line(cr, b.lw * 0.6, [&](cairo_t* k) {
          cairo_move_to(k, b.chestW * 0.05, y);
          cairo_curve_to(k, b.chestW * 0.2, y - 2, b.chestW * 0.3, y - 1, b.chestW * 0.38, y + 2);
        }, Ink(b.skin), 0.55);
      }
      Skirt(cr, b, -L * 0.12, b.thigh * 0.55, sway, Hex(0x6b4a2a), true, rng);
      Line(cr, b.lw * 1.2, [&](cairo_t* k) {
        cairo_move_to(k, -b.waistW * 0.55, -L * 0.1);
        cairo_line_to(k, b.waistW * 0.55, -L * 0.12);
      }, Hex(0x8a7a50));
      break;
    }
    case Kind::WeakOrk: {
      Shape(cr, b.lw, torso(1.0), b.skin);
      // Leather jerkin with lacing.
      Shape(cr, b.lw, [&](cairo_t* k) {
        std::vector<Pt> pts = TorsoPts(b, 1.04);
        // Points 3 and 4 are the top of the outline. Moving them down lowers the jerkin's neckline
        // so skin shows above it.
        pts[3].y += L * 0.1;
        pts[4].y += L * 0.14;
        SmoothPath(k, pts);
      }, kLeather);
      for (int r = 0; r < 4; ++r) {
        const double y = -L * (0.75 - r * 0.15);
        Line(cr, b.lw * 0.7, [&](cairo_t* k) {
          cairo_move_to(k, b.chestW * 0.3, y);
          cairo_line_to(k, b.chestW * 0.44, y + L * 0.06);
        }, Hex(0xc8b080));
      }
      Skirt(cr, b, -L * 0.1, b.thigh * 0.45, sway, kDarkLeather, true, rng);
      Shape(cr, b.lw, [&](cairo_t* k) { cairo_rectangle(k, -b.waistW * 0.56, -L * 0.16, b.waistW * 1.12, L * 0.09); },
            Hex(0x2e2018));
      break;
    }
    case Kind::Ork: {
      Shape(cr, b.lw, torso(1.0), b.skin);
      // Mail shirt under a cross strap.
      Shape(cr, b.lw, [&](cairo_t* k) {
        std::vector<Pt> pts = TorsoPts(b, 1.03);
        // This lowers the mail's top edge the same way as the jerkin, a little further.
        pts[3].y += L * 0.12;
        pts[4].y += L * 0.16;
        SmoothPath(k, pts);
      }, Hex(0x6a6e70));
      // Six horizontal lines across the mail stand for its rows.
      for (int r = 0; r < 6; ++r) {
        const double y = -L * (0.8 - r * 0.12);
        Line(cr, b.lw * 0.5, [&](cairo_t* k) {
          cairo_move_to(k, -b.chestW * 0.4, y);
          cairo_line_to(k, b.chestW * 0.45, y);
        }, Hex(0x3a3e42), 0.5);
      }
      Line(cr, b.lw * 2.4, [&](cairo_t* k) {
        cairo_move_to(k, -b.chestW * 0.35, -L * 0.9);
        cairo_line_to(k, b.chestW * 0.42, -L * 0.2);
      }, kDarkLeather);
      Skirt(cr, b, -L * 0.1, b.thigh * 0.5, sway, kLeather, true, rng);
      Shape(cr, b.lw, [&](cairo_t* k) { cairo_rectangle(k, -b.waistW * 0.56, -L * 0.16, b.waistW * 1.12, L * 0.09); },
            kDarkLeather);
      break;
    }
    case Kind::StrongOrk: {
      // The plate is drawn 5% wider than the body outline.
      Shape(cr, b.lw, torso(1.05), kPlate);
      // Breastplate ridge and rivets.
      Line(cr, b.lw * 0.8, [&](cairo_t* k) {
        cairo_move_to(k, b.chestW * 0.1, -L * 0.95);
        cairo_curve_to(k, b.chestW * 0.45, -L * 0.7, b.chestW * 0.4, -L * 0.4, b.chestW * 0.3, -L * 0.25);
      }, Lit(kPlate));
      for (int r = 0; r < 4; ++r) {
        // Four rivets are spaced 0.2 of the chest depth apart along a row near the waist.
        Fill(cr, [&](cairo_t* k) { EllipsePath(k, -b.chestW * 0.3 + r * b.chestW * 0.2, -L * 0.3, b.lw * 0.8, b.lw * 0.8); },
             Lit(Lit(kPlate)));
      }
      // Plated tassets.
      Skirt(cr, b, -L * 0.14, b.thigh * 0.5, sway * 0.5, Hex(0x444b54), false, rng);
      // The belt is drawn over the tassets' top edge.
      Shape(cr, b.lw, [&](cairo_t* k) { cairo_rectangle(k, -b.waistW * 0.58, -L * 0.2, b.waistW * 1.16, L * 0.1); },
            Hex(0x5a3a1e));
      break;
    }
    case Kind::Cannibal: {
      Shape(cr, b.lw, torso(1.0), b.skin);
      // Muscles and war paint.
      Line(cr, b.lw * 0.6, [&](cairo_t* k) {
        cairo_move_to(k, b.chestW * 0.05, -L * 0.7);
        cairo_curve_to(k, b.chestW * 0.3, -L * 0.6, b.chestW * 0.45, -L * 0.62, b.chestW * 0.48, -L * 0.72);
        cairo_move_to(k, b.chestW * 0.15, -L * 0.45);
        cairo_line_to(k, b.chestW * 0.4, -L * 0.45);
        cairo_move_to(k, b.chestW * 0.15, -L * 0.33);
        cairo_line_to(k, b.chestW * 0.38, -L * 0.33);
      }, Ink(b.skin), 0.5);
      // Three short slanted stripes across the chest.
      for (int s = 0; s < 3; ++s) {
        Line(cr, b.lw * 1.1, [&](cairo_t* k) {
          cairo_move_to(k, -b.chestW * 0.25 + s * b.chestW * 0.12, -L * 0.55);
          cairo_line_to(k, -b.chestW * 0.2 + s * b.chestW * 0.12, -L * 0.4);
        }, Hex(0xe8e0d0), 0.85);
      }
      Skirt(cr, b, -L * 0.1, b.thigh * 0.55, sway, Hex(0x8a6a3a), true, rng);
      // Four dark shapes along the waist; odd ones sit lower by 0.15 of the thigh.
      for (int s = 0; s < 4; ++s) {
        Fill(cr, [&](cairo_t* k) {
          EllipsePath(k, -b.waistW * 0.35 + s * b.waistW * 0.25, -L * 0.02 + (s % 2) * b.thigh * 0.15, b.lw * 1.6, b.lw * 1.2);
        }, Hex(0x4a3620));
      }
      break;
    }
    case Kind::Ogre: {
      Shape(cr, b.lw, torso(1.0), b.skin);
      // The skirt comes before the belly so the belly's lower edge overlaps the skirt's top.
      Skirt(cr, b, -L * 0.08, b.thigh * 0.5, sway, Hex(0x6a4a30), true, rng);
      // The belly hangs over the belt.
      Shape(cr, b.lw, [&](cairo_t* k) { EllipsePath(k, b.waistW * 0.24, -L * 0.32, b.waistW * 0.47, L * 0.33); },
            Mix(b.skin, Hex(0xb8b0a8), 0.35));
      // A strap across the chest holding a pouch.
      Line(cr, b.lw * 2.2, [&](cairo_t* k) {
        cairo_move_to(k, -b.chestW * 0.4, -L * 0.95);
        cairo_curve_to(k, -b.chestW * 0.1, -L * 0.75, b.chestW * 0.2, -L * 0.62, b.waistW * 0.1, -L * 0.5);
      }, Hex(0x5a3a22));
      // The pouch is drawn at 0.7 opacity in a darker skin tone.
      Fill(cr, [&](cairo_t* k) { EllipsePath(k, b.waistW * 0.4, -L * 0.28, b.lw * 1.1, b.lw * 1.4); }, Ink(b.skin), 0.7);
      Line(cr, b.lw * 1.8, [&](cairo_t* k) {
        cairo_move_to(k, -b.waistW * 0.5, -L * 0.08);
        cairo_curve_to(k, -b.waistW * 0.1, -L * 0.02, b.waistW * 0.3, -L * 0.0, b.waistW * 0.62, -L * 0.06);
      }, Hex(0x8a7040));
      break;
    }
  }
  cairo_restore(cr);
}

// Uses the same hip-and-lean frame as DrawTorso, so the necklace stays on the chest in every pose.
void DrawNecklace(cairo_t* cr, const Body& b, const Joints& j, double lean) {
  cairo_save(cr);
  cairo_translate(cr, j.hip.x, j.hip.y);
  cairo_rotate(cr, Rad(lean));
  const double L = b.torsoLen;
  Line(cr, b.lw * 0.6, [&](cairo_t* k) {
    cairo_move_to(k, -b.chestW * 0.3, -L * 0.98);
    cairo_curve_to(k, -b.chestW * 0.1, -L * 0.7, b.chestW * 0.3, -L * 0.72, b.chestW * 0.45, -L * 0.9);
  }, Hex(0x3a2a1a));
  for (int i = 0; i < 5; ++i) {
    // t runs 0, 0.25, 0.5, 0.75 and 1 across the five bones.
    const double t = i / 4.0;
    // The cord sags in the middle: the ends sit at y = -0.9L and the middle bone at -0.76L.
    const Pt at{-b.chestW * 0.22 + t * b.chestW * 0.62, -L * (0.9 - 0.14 * std::sin(t * kPi))};
    // The bones fan out from -25 to +25 degrees along the curve.
    const double ang = -25 + 50 * t;
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    cairo_rotate(cr, Rad(ang));
    Shape(cr, b.lw * 0.7, [&](cairo_t* k) {
      const double l = b.headR * 0.35, r = b.lw * 1.1;
      // Each bone is a short shaft with a knob either side of its far end.
      CapsulePath(k, {0, 0}, {0, l}, r * 0.7, r * 0.7);
      EllipsePath(k, -r * 0.6, l, r * 0.8, r * 0.8);
      EllipsePath(k, r * 0.6, l, r * 0.8, r * 0.8);
    }, kBone);
    cairo_restore(cr);
  }
  cairo_restore(cr);
}

// DrawBody paints the cape first, so everything else covers it. It hangs from the back of the
// shoulders to a hem below the hip.
void DrawCape(cairo_t* cr, const Body& b, const Joints& j, const Pose& p) {
  const Pt top = j.hip + Rot({-b.chestW * 0.35, -b.torsoLen * 0.98}, p.lean);
  const Pt neck = j.hip + Rot({b.chestW * 0.15, -b.torsoLen * 1.0}, p.lean);
  // The cape flares more at the extremes of the walk swing, and by a further 0.2 chest depth when
  // the lean passes 5 degrees, as in the crouch frames.
  const double flare = b.chestW * (0.3 + 0.2 * std::fabs(std::sin(p.phase)) + (p.lean > 5 ? 0.2 : 0));
  // The hem is kept at least one line width above the picture's bottom. For the 80x160 knight,
  // with thigh 34.2, the hem sits about 32.5 below the hip unless that would pass y = 158.
  const double hemY = std::min(j.hip.y + b.thigh * 0.95, b.H - b.lw);
  const Pt hemBack{j.hip.x - b.chestW * 0.35 - flare, hemY - b.thigh * 0.05};
  const Pt hemFront{j.hip.x - b.chestW * 0.05, hemY};
  Shape(cr, b.lw, [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, neck.x, neck.y);
    // The back edge curves from the neck down to the rear hem. The hem then curves to the front,
    // and the shape closes through the hip.
    cairo_curve_to(k, top.x - b.chestW * 0.2, top.y, hemBack.x, hemBack.y - b.thigh * 0.9, hemBack.x, hemBack.y);
    cairo_curve_to(k, hemBack.x + flare * 0.3, hemBack.y + b.lw * 3, hemFront.x - flare * 0.4, hemFront.y - b.lw * 2,
                   hemFront.x, hemFront.y);
    cairo_line_to(k, j.hip.x, j.hip.y);
    cairo_close_path(k);
  }, Dim(kRed, 0.25));
  // One fold line runs down the cape.
  Line(cr, b.lw * 0.6, [&](cairo_t* k) {
    cairo_move_to(k, top.x, top.y + b.torsoLen * 0.2);
    cairo_curve_to(k, top.x - flare * 0.3, top.y + b.torsoLen * 0.6, hemBack.x + flare * 0.5, hemBack.y - b.thigh * 0.4,
                   hemBack.x + flare * 0.55, hemBack.y);
  }, Ink(kRed), 0.5);
}

// ------------------------------------------------------------------ heads

void KnightHead(cairo_t* cr, const Body& b, double R) {
  // Plume first, sweeping back from the crest.
  Shape(cr, b.lw, [&](cairo_t* k) {
    // The plume comes first so the helm covers its root.
    cairo_new_sub_path(k);
    cairo_move_to(k, R * 0.1, -R * 0.95);
    cairo_curve_to(k, -R * 0.2, -R * 1.9, -R * 1.3, -R * 1.7, -R * 1.75, -R * 0.6);
    cairo_curve_to(k, -R * 1.5, -R * 1.0, -R * 1.2, -R * 0.95, -R * 0.55, -R * 0.75);
    cairo_close_path(k);
  }, kPlume);
  Line(cr, b.lw * 0.6, [&](cairo_t* k) {
    cairo_move_to(k, -R * 0.2, -R * 1.2);
    cairo_curve_to(k, -R * 0.7, -R * 1.5, -R * 1.2, -R * 1.3, -R * 1.5, -R * 0.85);
  }, Lit(kPlume));
  // Great helm.
  Shape(cr, b.lw, [&](cairo_t* k) {
    std::vector<Pt> pts = {{-R * 0.95, -R * 0.3}, {-R * 0.6, -R * 0.95}, {R * 0.2, -R * 1.05}, {R * 0.85, -R * 0.55},
                           {R * 1.0, R * 0.2},    {R * 0.85, R * 0.95},  {-R * 0.2, R * 1.02}, {-R * 0.95, R * 0.6}};
    SmoothPath(k, pts);
  }, kSteel);
  // Visor slit and breaths.
  Shape(cr, b.lw * 0.8, [&](cairo_t* k) {
    // Dark visor slit across the face side of the helm, with a glint inside it.
    cairo_rectangle(k, R * 0.05, -R * 0.22, R * 0.98, R * 0.2);
  }, Hex(0x14161c));
  Fill(cr, [&](cairo_t* k) { EllipsePath(k, R * 0.62, -R * 0.12, R * 0.12, R * 0.06); }, Hex(0xff5a3a), 0.8);
  // Three breathing holes below the slit.
  for (int i = 0; i < 3; ++i) {
    Fill(cr, [&](cairo_t* k) { EllipsePath(k, R * (0.5 + i * 0.15), R * 0.35, R * 0.05, R * 0.05); }, Hex(0x14161c));
  }
  Line(cr, b.lw * 0.7, [&](cairo_t* k) {
    cairo_move_to(k, R * 0.2, -R * 1.0);
    cairo_curve_to(k, R * 0.6, -R * 0.8, R * 0.85, -R * 0.5, R * 0.92, -R * 0.25);
  }, Lit(kSteel));
}

// A triangle with a base half as wide as len. Its tip lies len above the base and lean to the
// side, so tusks point upward from the jaw.
void Tusk(cairo_t* cr, double lw, Pt base, double len, double lean, Rgb c) {
  Shape(cr, lw, [&](cairo_t* k) {
    PolyPath(k, {{base.x - len * 0.25, base.y}, {base.x + len * 0.25, base.y}, {base.x + lean, base.y - len}});
  }, c);
}

void GoblinHead(cairo_t* cr, const Body& b, double R) {
  const Rgb s = b.skin;
  // Long ear swept back.
  Shape(cr, b.lw, [&](cairo_t* k) {
    // The ear is drawn before the head so the head covers its root.
    PolyPath(k, {{-R * 0.35, -R * 0.35}, {-R * 1.65, -R * 0.95}, {-R * 0.5, R * 0.2}});
  }, s);
  Line(cr, b.lw * 0.6, [&](cairo_t* k) {
    cairo_move_to(k, -R * 0.55, -R * 0.2);
    cairo_line_to(k, -R * 1.3, -R * 0.7);
  }, Ink(s), 0.6);
  Shape(cr, b.lw, [&](cairo_t* k) {
    std::vector<Pt> pts = {{-R * 0.85, -R * 0.1}, {-R * 0.5, -R * 0.85}, {R * 0.3, -R * 0.9}, {R * 0.85, -R * 0.35},
                           {R * 0.9, R * 0.45},   {R * 0.3, R * 0.85},   {-R * 0.5, R * 0.6}};
    SmoothPath(k, pts);
  }, s);
  // Hooked nose.
  Shape(cr, b.lw, [&](cairo_t* k) {
    cairo_new_sub_path(k);
    cairo_move_to(k, R * 0.6, -R * 0.25);
    cairo_curve_to(k, R * 1.2, -R * 0.2, R * 1.45, R * 0.1, R * 1.35, R * 0.35);
    cairo_curve_to(k, R * 1.1, R * 0.2, R * 0.9, R * 0.25, R * 0.7, R * 0.2);
    cairo_close_path(k);
  }, s);
  // Grin with fangs.
  Shape(cr, b.lw * 0.7, [&](cairo_t* k) {
    // The mouth comes before the fangs so the teeth show on top.
    PolyPath(k, {{R * 0.25, R * 0.45}, {R * 0.95, R * 0.4}, {R * 0.8, R * 0.62}, {R * 0.35, R * 0.62}});
  }, kMouth);
  Tusk(cr, b.lw * 0.5, {R * 0.5, R * 0.62}, R * 0.18, 0, kTooth);
  Tusk(cr, b.lw * 0.5, {R * 0.78, R * 0.6}, R * 0.16, 0, kTooth);
  Line(cr, b.lw * 1.1, [&](cairo_t* k) {
    cairo_move_to(k, R * 0.05, -R * 0.45);
    cairo_line_to(k, R * 0.75, -R * 0.25);
  }, Ink(s));
  Eye(cr, {R * 0.45, -R * 0.12}, R * 0.17, kYellowEye);
}

// Shared by the orc kinds and the cannibal. The eye colour is the only parameter besides the
// radius.
void OrkHead(cairo_t* cr, const Body& b, double R, Rgb eye) {
  const Rgb s = b.skin;
  // Small pointed ear.
  Shape(cr, b.lw, [&](cairo_t* k) {
    PolyPath(k, {{-R * 0.45, -R * 0.25}, {-R * 1.25, -R * 0.55}, {-R * 0.55, R * 0.25}});
  }, s);
  Shape(cr, b.lw, [&](cairo_t* k) {
    std::vector<Pt> pts = {{-R * 0.85, R * 0.1}, {-R * 0.7, -R * 0.75}, {R * 0.1, -R * 0.95}, {R * 0.75, -R * 0.5},
                           {R * 0.8, R * 0.1},   {R * 0.3, R * 0.5},    {-R * 0.5, R * 0.7}};
    SmoothPath(k, pts);
  }, s);
  // Heavy under-biting jaw.
  Shape(cr, b.lw, [&](cairo_t* k) {
    // The jaw is drawn over the head outline and shaded 6% toward black to set it apart.
    std::vector<Pt> pts = {{-R * 0.3, R * 0.1}, {R * 0.6, R * 0.1}, {R * 1.08, R * 0.25},
                           {R * 1.0, R * 0.85}, {R * 0.2, R * 1.0}, {-R * 0.45, R * 0.7}};
    SmoothPath(k, pts);
  }, Mix(s, Rgb{0, 0, 0}, 0.06));
  Line(cr, b.lw * 0.9, [&](cairo_t* k) {
    cairo_move_to(k, R * 0.45, R * 0.35);
    cairo_line_to(k, R * 1.02, R * 0.35);
  }, kMouth);
  // The tusks rise from the mouth line.
  Tusk(cr, b.lw * 0.6, {R * 0.62, R * 0.38}, R * 0.38, R * 0.05, kTooth);
  Tusk(cr, b.lw * 0.6, {R * 0.92, R * 0.38}, R * 0.3, R * 0.05, kTooth);
  // Nose and brow.
  Shape(cr, b.lw * 0.8, [&](cairo_t* k) {
    PolyPath(k, {{R * 0.6, -R * 0.25}, {R * 1.0, R * 0.05}, {R * 0.65, R * 0.12}});
  }, s);
  Eye(cr, {R * 0.42, -R * 0.22}, R * 0.15, eye);
  Line(cr, b.lw * 1.4, [&](cairo_t* k) {
    cairo_move_to(k, R * 0.1, -R * 0.5);
    cairo_line_to(k, R * 0.75, -R * 0.32);
  }, Ink(s));
}

// Every head is drawn in a frame at its centre with +x toward the face, turned by tilt; R is the
// head radius.
void DrawHead(cairo_t* cr, const Body& b, Pt c, double tilt) {
  const double R = b.headR;
  cairo_save(cr);
  cairo_translate(cr, c.x, c.y);
  cairo_rotate(cr, Rad(tilt));
  switch (b.kind) {
    case Kind::Knight: KnightHead(cr, b, R); break;
    case Kind::Goblin: GoblinHead(cr, b, R); break;
    case Kind::WeakOrk:
      OrkHead(cr, b, R, kRedEye);
      // Leather cap.
      Shape(cr, b.lw, [&](cairo_t* k) {
        cairo_new_sub_path(k);
        // The cap is an arc across the top of the head, closed by a straight line.
        cairo_arc(k, -R * 0.05, -R * 0.25, R * 0.85, Rad(190), Rad(345));
        cairo_close_path(k);
      }, kLeather);
      break;
    case Kind::Ork:
      OrkHead(cr, b, R, kYellowEye);
      // Top knot.
      Shape(cr, b.lw, [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, -R * 0.3, -R * 0.85);
        cairo_curve_to(k, -R * 0.3, -R * 1.5, -R * 1.2, -R * 1.5, -R * 1.4, -R * 0.9);
        cairo_curve_to(k, -R * 1.0, -R * 1.1, -R * 0.7, -R * 1.0, -R * 0.6, -R * 0.7);
        cairo_close_path(k);
      }, kHair);
      break;
    case Kind::StrongOrk: {
      OrkHead(cr, b, R, kRedEye);
      // Horned helm with a nose guard.
      for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? -R * 0.55 : R * 0.3;
        const Rgb hc = side == 0 ? Dim(kBone, 0.25) : kBone;
        Shape(cr, b.lw, [&](cairo_t* k) {
          cairo_new_sub_path(k);
          cairo_move_to(k, x - R * 0.22, -R * 0.6);
          cairo_curve_to(k, x - R * 0.5, -R * 1.3, x + R * 0.2, -R * 1.9, x + R * 0.75, -R * 1.75);
          cairo_curve_to(k, x + R * 0.2, -R * 1.5, x + R * 0.1, -R * 1.1, x + R * 0.28, -R * 0.65);
          cairo_close_path(k);
        }, hc);
      }
      // The helm's outline steps around the face to leave the eye, snout and jaw showing.
      Shape(cr, b.lw, [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_arc(k, -R * 0.02, -R * 0.25, R * 0.92, Rad(180), Rad(350));
        cairo_line_to(k, R * 0.92, -R * 0.05);
        cairo_line_to(k, R * 0.7, -R * 0.05);
        cairo_line_to(k, R * 0.6, -R * 0.35);
        cairo_line_to(k, -R * 0.6, -R * 0.2);
        cairo_line_to(k, -R * 0.7, R * 0.4);
        cairo_line_to(k, -R * 0.95, R * 0.3);
        cairo_close_path(k);
      }, kPlate);
      // The eye is drawn again after the helm so none of the helm lies over it.
      Eye(cr, {R * 0.42, -R * 0.2}, R * 0.15, kRedEye);
      break;
    }
    case Kind::Cannibal: {
      // Wild mane behind the face.
      Shape(cr, b.lw, [&](cairo_t* k) {
        std::vector<Pt> pts;
        // Fourteen points 14 degrees apart, from 110 degrees on. Their radius alternates between
        // 1.45R and 1.05R, which gives the mane its spikes.
        for (int i = 0; i < 14; ++i) {
          const double a = Rad(110 + i * 14);
          const double rr = (i % 2 == 0 ? 1.45 : 1.05) * R;
          pts.push_back({-R * 0.25 + std::cos(a) * rr, -R * 0.1 + std::sin(a) * rr});
        }
        pts.push_back({R * 0.2, -R * 0.2});
        SmoothPath(k, pts);
      }, kHair);
      // The face is drawn at 92% size so the mane stands out around it.
      OrkHead(cr, b, R * 0.92, kRedEye);
      // White war paint and a bone through the hair.
      Line(cr, b.lw * 1.2, [&](cairo_t* k) {
        cairo_move_to(k, R * 0.15, R * 0.0);
        cairo_line_to(k, R * 0.3, R * 0.3);
        cairo_move_to(k, R * 0.35, -R * 0.02);
        cairo_line_to(k, R * 0.48, R * 0.25);
      }, Hex(0xf0ece0));
      Shape(cr, b.lw * 0.7, [&](cairo_t* k) {
        CapsulePath(k, {-R * 1.2, -R * 1.1}, {-R * 0.1, -R * 1.25}, R * 0.1, R * 0.1);
        EllipsePath(k, -R * 1.25, -R * 1.18, R * 0.15, R * 0.12);
        EllipsePath(k, -R * 0.05, -R * 1.3, R * 0.15, R * 0.12);
      }, kBone);
      break;
    }
    case Kind::Ogre: {
      const Rgb s = b.skin;
      // The ear is drawn before the head so the head covers its root.
      Shape(cr, b.lw, [&](cairo_t* k) { PolyPath(k, {{-R * 0.5, -R * 0.1}, {-R * 1.0, -R * 0.35}, {-R * 0.6, R * 0.3}}); }, s);
      Shape(cr, b.lw, [&](cairo_t* k) {
        std::vector<Pt> pts = {{-R * 0.8, R * 0.3}, {-R * 0.75, -R * 0.6}, {R * 0.0, -R * 0.95}, {R * 0.7, -R * 0.6},
                               {R * 1.0, R * 0.05}, {R * 1.15, R * 0.7},   {R * 0.4, R * 1.05},  {-R * 0.5, R * 0.85}};
        SmoothPath(k, pts);
      }, s);
      Line(cr, b.lw, [&](cairo_t* k) {
        cairo_move_to(k, R * 0.35, R * 0.45);
        cairo_curve_to(k, R * 0.6, R * 0.55, R * 0.9, R * 0.5, R * 1.1, R * 0.4);
      }, kMouth);
      Tusk(cr, b.lw * 0.7, {R * 0.55, R * 0.55}, R * 0.55, -R * 0.08, kTooth);
      Tusk(cr, b.lw * 0.7, {R * 0.98, R * 0.48}, R * 0.45, R * 0.05, kTooth);
      Shape(cr, b.lw * 0.8, [&](cairo_t* k) { EllipsePath(k, R * 0.9, R * 0.05, R * 0.22, R * 0.18); }, s);
      Line(cr, b.lw * 1.6, [&](cairo_t* k) {
        cairo_move_to(k, R * 0.2, -R * 0.38);
        cairo_line_to(k, R * 0.85, -R * 0.25);
      }, Ink(s));
      Eye(cr, {R * 0.55, -R * 0.15}, R * 0.12, kYellowEye);
      break;
    }
  }
  cairo_restore(cr);
}

}  // namespace

// All proportions scale from the height H; W only sets the line width and the hip position.
Body MakeBody(Kind kind, double W, double H) {
  Body b{};
  b.kind = kind;
  b.W = W;
  b.H = H;
  // For an 80x160 picture this gives lw = 2.
  b.lw = std::min(W, H) / 40.0;
  // Fractions of the standing height F: head radius, neck, torso, thigh, shin,
  // foot height; then chest and waist depth, limb thickness, arm lengths.
  struct Prop {
    double F, head, neck, torso, thigh, shin, footH, chest, waist, leg, arm, upper, fore, foot;
  };
  Prop p{};
  // This switch has no default. An unlisted kind keeps an all-zero Prop and the default skin.
  switch (kind) {
    case Kind::Knight:
      p = {0.95, 0.085, 0.02, 0.33, 0.225, 0.21, 0.045, 0.2, 0.17, 0.085, 0.07, 0.17, 0.16, 0.12};
      b.skin = Hex(0xd8a880);
      break;
    case Kind::Goblin:
      p = {0.72, 0.125, 0.01, 0.27, 0.22, 0.22, 0.04, 0.19, 0.13, 0.07, 0.06, 0.2, 0.19, 0.13};
      b.skin = Hex(0x6fae3c);
      break;
    case Kind::WeakOrk:
      p = {0.86, 0.1, 0.01, 0.32, 0.21, 0.2, 0.05, 0.27, 0.23, 0.1, 0.09, 0.17, 0.16, 0.12};
      b.skin = Hex(0x6b7a3a);
      break;
    case Kind::Ork:
      p = {0.88, 0.1, 0.01, 0.33, 0.21, 0.2, 0.05, 0.3, 0.25, 0.105, 0.095, 0.17, 0.16, 0.12};
      b.skin = Hex(0x5a6b4a);
      break;
    case Kind::StrongOrk:
      p = {0.84, 0.1, 0.01, 0.33, 0.21, 0.2, 0.05, 0.32, 0.27, 0.11, 0.1, 0.17, 0.16, 0.12};
      b.skin = Hex(0x3f5a3a);
      break;
    case Kind::Cannibal:
      p = {0.86, 0.085, 0.02, 0.34, 0.22, 0.21, 0.04, 0.25, 0.2, 0.09, 0.08, 0.18, 0.17, 0.12};
      b.skin = Hex(0xb07a4a);
      break;
    case Kind::Ogre:
      p = {0.9, 0.08, 0.0, 0.38, 0.2, 0.19, 0.04, 0.3, 0.36, 0.12, 0.105, 0.17, 0.16, 0.12};
      b.skin = Hex(0x5b6a7a);
      break;
  }
  // The standing height F is a share of the picture height. Knight example: F = 0.95 * 160 = 152,
  // so headR = 12.92, torso 50.16, thigh 34.2 and shin 31.92.
  const double F = p.F * H;
  b.headR = p.head * F;
  b.neck = p.neck * F;
  b.torsoLen = p.torso * F;
  b.thigh = p.thigh * F;
  b.shin = p.shin * F;
  b.footH = p.footH * F;
  b.chestW = p.chest * F;
  b.waistW = p.waist * F;
  b.legW = p.leg * F;
  b.armW = p.arm * F;
  b.upperArm = p.upper * F;
  b.foreArm = p.fore * F;
  b.footLen = p.foot * F;
  // hipX also sets where the grounded figure stands across the picture, since Solve moves the body
  // only vertically.
  b.hipX = W * (kind == Kind::Goblin ? 0.44 : (kind == Kind::Ogre ? 0.45 : 0.5));
  // Where the weapon hand rests, as fractions of the arm's reach ahead of and
  // below the shoulder. The knight holds his weapons close in front of the
  // chest, the ogre shoulders his hammer, the others hold theirs low.
  const double shoulderY = H - b.footH - b.shin - b.thigh - b.torsoLen + b.armW * 0.7;
  const double reach = b.upperArm + b.foreArm;
  double fx = 0.45, fy = 0.6;
  switch (kind) {
    case Kind::Knight: fx = 0.05; fy = 0.5; break;
    case Kind::Cannibal: fx = 0.5; fy = 0.45; break;
    case Kind::Ogre: fx = 0.05; fy = 0.05; break;
    default: break;
  }
  // Knight: reach = 25.84 + 24.32 = 50.16. That gives hand = (40 + 4.56 + 2.51, 44.33 + 25.08),
  // about (47.07, 69.41).
  b.hand = {b.hipX + b.chestW * 0.15 + reach * fx, shoulderY + reach * fy};
  return b;
}

// Frame 1 is standing, 2 to 9 walking, 10 and 11 crouching. Any other frame number gets the
// staggering pose at the end.
Pose FramePose(const Body& b, int frame) {
  Pose p;
  const double baseLean = b.kind == Kind::Goblin ? 12 : (b.kind == Kind::Ogre ? 4 : 3);
  p.lean = baseLean;
  // By default the near arm reaches for the body's weapon hand.
  p.reach = b.hand;
  p.farArm = -8;
  p.farElbow = 18;
  if (frame == 1) {
    p.thigh[0] = -5;
    p.thigh[1] = 7;
    p.knee[0] = p.knee[1] = 4;
    return p;
  }
  if (frame >= 2 && frame <= 9) {
    // Eight steps of 45 degrees: frame 2 is phase 0 and frame 6 is phase pi. The two legs move in
    // opposite phase.
    const double ph = (frame - 2) * 2 * kPi / 8;
    const double A = 16, K = 40;
    p.phase = ph;
    p.thigh[1] = A * std::sin(ph);
    p.thigh[0] = -A * std::sin(ph);
    // Only the forward-swinging leg bends. At frame 2 the near knee is 5 + 40 = 45 and the far
    // knee 5.
    p.knee[1] = 5 + K * std::max(0.0, std::cos(ph));
    p.knee[0] = 5 + K * std::max(0.0, -std::cos(ph));
    for (int i = 0; i < 2; ++i) {
      // A lifted foot hangs toe-down a little.
      p.footTilt[i] = p.knee[i] > 12 ? (p.knee[i] - 12) * 0.35 : 0;
    }
    p.farArm = 20 * std::sin(ph);
    p.farElbow = 18 + 10 * std::max(0.0, std::sin(ph));
    p.lean = baseLean + 3;
    // The hand follows the weapon sprite across the cycle: the hero's weapon
    // bobs step by step, a monster's sways back and forth by frame.
    static const double heroBob[8] = {0, 2.5, 5, 2.5, 0, 2.5, 5, 0};
    static const double monsterSway[8] = {-2.5, 2.5, 2.5, -2.5, -2.5, 2.5, 2.5, -2.5};
    // frame - 2 runs 0 to 7, one entry per walk frame.
    p.reach.x += b.kind == Kind::Knight ? heroBob[frame - 2] : monsterSway[frame - 2];
    return p;
  }
  if (frame == 10 || frame == 11) {
    const bool deep = frame == 11;
    p.thigh[0] = deep ? 50 : 38;
    p.thigh[1] = deep ? 58 : 46;
    p.knee[0] = deep ? 100 : 76;
    p.knee[1] = deep ? 110 : 86;
    // The deeper crouch also leans further forward, 18 degrees past the base lean instead of 10.
    p.lean = baseLean + (deep ? 18 : 10);
    p.farArm = -25;
    p.farElbow = 30;
    return p;
  }
  // 12: staggering back, arms flung, the weapon lost.
  p.thigh[0] = -14;
  p.knee[0] = 22;
  p.thigh[1] = 20;
  p.knee[1] = 6;
  p.lean = -12;
  p.farArm = -168;
  p.farElbow = 15;
  // With nearReach off, Solve uses nearArm and nearElbow instead of reaching for the weapon hand.
  p.nearReach = false;
  p.nearArm = 162;
  p.nearElbow = -15;
  p.openHands = true;
  return p;
}

// Solves the joints once and then paints back to front: cape, far arm and pauldron, far leg, near
// leg, torso, necklace and head. The near arm and its pauldron come last so the weapon hand lies
// over the body.
void DrawBody(cairo_t* cr, const Body& b, const Pose& p) {
  const Joints j = Solve(b, p);
  if (b.kind == Kind::Knight) DrawCape(cr, b, j, p);
  DrawArm(cr, b, j, 0, 0.28, p.openHands);
  if (b.kind == Kind::Ork) DrawPauldron(cr, b, j, 0, kIron, 1.8, 0.28, p.lean);
  // The knight's far pauldron is steel, the strong orc's is plate.
  if (b.kind == Kind::StrongOrk || b.kind == Kind::Knight) DrawPauldron(cr, b, j, 0, b.kind == Kind::Knight ? kSteel : kPlate, 1.5, 0.28, p.lean);
  DrawLeg(cr, b, j, 0, 0.25);
  DrawLeg(cr, b, j, 1, 0.0);
  DrawTorso(cr, b, j, p);
  if (b.kind == Kind::Cannibal) DrawNecklace(cr, b, j, p.lean);
  // The head tilts half as far as the body leans.
  DrawHead(cr, b, j.headC, p.lean * 0.5);
  DrawArm(cr, b, j, 1, 0.0, p.openHands);
  if (b.kind == Kind::Knight) DrawPauldron(cr, b, j, 1, kSteel, 1.5, 0.0, p.lean);
  if (b.kind == Kind::Ork) DrawPauldron(cr, b, j, 1, kIron, 1.8, 0.0, p.lean);
  if (b.kind == Kind::StrongOrk) DrawPauldron(cr, b, j, 1, kPlate, 1.6, 0.0, p.lean);
}

}  // namespace chars
