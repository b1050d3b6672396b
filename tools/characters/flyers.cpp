// Flying monsters: bodies with beating wings and no head (the head is its own
// sprite that turns to aim), the heads, and their fireball.
#include <algorithm>
#include <cmath>

#include "tools/characters/kit.h"

namespace chars {

namespace {

struct FlyerLook {
  Rgb body, belly, membrane, bone;
  double lw;
};

// Picks the species colours and a stroke width of one fortieth of the shorter side. For example, a
// 200 by 160 body gives lw = 4, and a head of size S gives S/40. A value outside the three cases
// gets a default-built look.
FlyerLook LookOf(Flyer f, double W, double H) {
  const double lw = std::min(W, H) / 40.0;
  switch (f) {
    case Flyer::Rat: return {Hex(0x6a4a32), Hex(0x9a7656), Hex(0x4a3228), Hex(0x3a2418), lw};
    case Flyer::Dino: return {Hex(0x7c8a3c), Hex(0xc8a458), Hex(0x9a7a3c), Hex(0x5a5a28), lw};
    case Flyer::Dragon: return {Hex(0xa8281e), Hex(0xe0a850), Hex(0x6a1a1a), Hex(0x3a0e0c), lw};
  }
  return {};
}

// A bat-like wing, drawn pointing up from the shoulder and then squashed or
// flipped vertically for the stroke: three finger bones fan back from the
// wrist with a scalloped membrane between them and back to the flank.
// lift: 1 wings up, about 0.3 level, negative wings down.
void Wing(cairo_t* cr, const FlyerLook& l, Pt shoulder, double flankBack, double len, double lift, double dim) {
  // Every caller passes dim 0.35 for the far wing and 0.0 for the near wing, so the membrane and
  // bones are dimmed by the same amount.
  const Rgb mem = Dim(l.membrane, dim), bone = Dim(l.bone, dim);
  // Wing points are in an unscaled frame where the wing points up (negative y) and has length len.
  // The frame lambda later multiplies x by spread and y by lift.
  const Pt wrist{len * 0.14, -len * 0.5};
  const Pt tips[3] = {{-len * 0.12, -len}, {-len * 0.45, -len * 0.86}, {-len * 0.72, -len * 0.56}};
  // Broad wings sweep back over the body: the span is limited by the picture's
  // height, not its width.
  const double spread = 2.3;
  // The flank x is divided by spread so that it lands flankBack behind the shoulder once
  // cairo_scale multiplies x by 2.3. For example, flankBack 20 becomes -8.7 here and -20 when
  // drawn.
  const Pt flank{-flankBack / spread, len * 0.02};
  // Each path lambda applies the transform between save and restore, and cairo stores path points
  // in device space as they are added. The non-uniform scale therefore bends the outline, but the
  // stroke that Shape and Line draw afterwards keeps an even width.
  auto frame = [&](cairo_t* k) {
    cairo_translate(k, shoulder.x, shoulder.y);
    // A lift of 1 keeps the wing raised, 0.32 squashes it near level, and a negative value mirrors
    // it below the shoulder.
    cairo_scale(k, spread, lift);
  };
  Shape(cr, l.lw, [&](cairo_t* k) {
    cairo_save(k);
    frame(k);
    cairo_new_sub_path(k);
    cairo_move_to(k, 0, 0);
    cairo_line_to(k, wrist.x, wrist.y);
    cairo_line_to(k, tips[0].x, tips[0].y);
    Pt prev = tips[0];
    // Three curves run tip 0 to tip 1, tip 1 to tip 2, and tip 2 to the flank. Each uses one
    // control point pulled 28% of the way from the segment midpoint toward the wrist, so the
    // membrane edge scallops inward between the fingers.
    for (int i = 1; i <= 3; ++i) {
      const Pt next = i < 3 ? tips[i] : flank;
      const Pt mid = (prev + next) * 0.5;
      const Pt c = mid + (wrist - mid) * 0.28;
      cairo_curve_to(k, c.x, c.y, c.x, c.y, next.x, next.y);
      prev = next;
    }
    // Closing runs from the flank straight back to the shoulder at the origin, which finishes the
    // membrane along the body.
    cairo_close_path(k);
    cairo_restore(k);
  }, mem);
  // The bones are stroked after the membrane so they lie on top of it. Each finger starts with a
  // fresh move_to at the wrist, so the three fingers are separate segments.
  Line(cr, l.lw * 1.3, [&](cairo_t* k) {
    cairo_save(k);
    frame(k);
    cairo_move_to(k, 0, 0);
    cairo_line_to(k, wrist.x, wrist.y);
    for (const Pt& t : tips) {
      cairo_move_to(k, wrist.x, wrist.y);
      cairo_line_to(k, t.x, t.y);
    }
    cairo_restore(k);
  }, bone);
  // The thumb claw at the wrist.
  Shape(cr, l.lw * 0.7, [&](cairo_t* k) {
    cairo_save(k);
    frame(k);
    // The claw is a small triangle placed relative to the wrist, so it follows the wing through
    // every lift.
    PolyPath(k, {wrist + Pt{-len * 0.03, 0}, wrist + Pt{len * 0.1, -len * 0.08}, wrist + Pt{len * 0.03, len * 0.03}});
    cairo_restore(k);
  }, Dim(Hex(0xe8e0c8), dim));
}

// Wing lift by frame: up, mid, down, mid.
double WingLift(int frame) {
  // Frames 0 and 2, and any other number, get the level pose. Only frame 1 raises the wings and
  // only frame 3 lowers them.
  switch (frame) {
    case 1: return 1.0;
    case 3: return -0.8;
    default: return 0.32;
  }
}

// The longest wing that stays in the picture when raised; the downstroke is
// flattened if the room below the shoulder is shorter.
double WingLen(double shoulderY, double want, double lw) { return std::min(want, shoulderY - lw * 1.5); }

// A raised or level lift is returned as is. A downstroke is clamped so that the tip, at shoulderY
// + |lift|·len, stays 1.5·lw above the bottom. For example, H 160, lw 4, shoulderY 100 and len 90
// give room 54, so 54/90 = 0.6 beats 0.8 and the result is -0.6.
double Lift(int frame, double shoulderY, double H, double len, double lw) {
  const double lift = WingLift(frame);
  if (lift >= 0) return lift;
  return -std::min(-lift, (H - lw * 1.5 - shoulderY) / len);
}

// The rat is drawn back to front: the far wing first, then the tail, legs, neck, body, belly and
// tufts, and the near wing last. The body centre is placed relative to the head pivot, so the
// separate head sprite meets the neck stump.
void RatBody(cairo_t* cr, double W, double H, int frame, Pt neck) {
  const FlyerLook l = LookOf(Flyer::Rat, W, H);
    const Pt c{W * 0.44, neck.y - H * 0.1};
  const Pt sh{c.x + W * 0.06, c.y - H * 0.12};
  const double len = WingLen(sh.y, H * 0.7, l.lw);
  // One lift value drives both wings. The far wing is given 0.9 of it and 0.92 of the length, and
  // is shifted slightly back, so it reads as the wing on the other side.
  const double lift = Lift(frame, sh.y, H, len, l.lw);
  Wing(cr, l, sh + Pt{-W * 0.05, 0}, W * 0.12, len * 0.92, lift * 0.9, 0.35);
  // Naked tail.
  Line(cr, l.lw * 2.2, [&](cairo_t* kk) {
    cairo_move_to(kk, c.x - W * 0.2, c.y + H * 0.05);
    cairo_curve_to(kk, c.x - W * 0.3, c.y + H * 0.4, c.x - W * 0.38, c.y - H * 0.1, W * 0.04, c.y + H * 0.15);
  }, Ink(Hex(0xc88a8a)));
  Line(cr, l.lw * 1.1, [&](cairo_t* kk) {
    cairo_move_to(kk, c.x - W * 0.2, c.y + H * 0.05);
    cairo_curve_to(kk, c.x - W * 0.3, c.y + H * 0.4, c.x - W * 0.38, c.y - H * 0.1, W * 0.04, c.y + H * 0.15);
  }, Hex(0xc88a8a));
  // Hind legs with claws.
  for (int i = 0; i < 2; ++i) {
    // The two legs sit 0.12·W apart. The first one drawn gets Dim 0.2 and is covered by the
    // second, which is not dimmed, so the back leg looks farther away.
    const Pt hip = c + Pt{-W * 0.1 + i * W * 0.12, H * 0.12};
    Shape(cr, l.lw, [&](cairo_t* kk) { CapsulePath(kk, hip, hip + Pt{-W * 0.03, H * 0.13}, l.lw * 2, l.lw * 1.4); },
          Dim(l.body, 0.2 * (1 - i)));
  }
  // Neck stump toward the head's pivot.
  Shape(cr, l.lw, [&](cairo_t* kk) { CapsulePath(kk, c + Pt{W * 0.12, -H * 0.02}, neck, H * 0.13, H * 0.09); }, l.body);
  // The body ellipse is drawn after the legs and the neck stump, so it hides their inner ends.
  Shape(cr, l.lw, [&](cairo_t* kk) { EllipsePath(kk, c.x, c.y, W * 0.22, H * 0.24); }, l.body);
  Shape(cr, l.lw * 0.7, [&](cairo_t* kk) { EllipsePath(kk, c.x + W * 0.04, c.y + H * 0.08, W * 0.14, H * 0.12); }, l.belly);
  // Fur tufts.
  Rng rng(11);
  for (int i = 0; i < 7; ++i) {
    // Seven tufts are spaced 0.05·W apart from 0.16·W left of centre. Each gets a vertical jitter
    // taken from rng.Range(-1, 1), with rng built from the constant seed 11.
    const double x = c.x - W * 0.16 + i * W * 0.05, y = c.y - H * 0.18 + rng.Range(-1, 1);
    Line(cr, l.lw * 0.7, [&](cairo_t* kk) {
      cairo_move_to(kk, x, y);
      cairo_line_to(kk, x - W * 0.025, y - H * 0.06);
    }, Ink(l.body), 0.7);
  }
  // The near wing is drawn last, undimmed and at full lift, over the whole body.
  Wing(cr, l, sh, W * 0.14, len, lift, 0.0);
}

// The pterosaur's body sits 0.25·H above the neck pivot, so the long neck has to curve down to
// reach the head. Its wings may reach up to 0.8·H instead of the rat's 0.7·H.
void DinoBody(cairo_t* cr, double W, double H, int frame, Pt neck) {
  const FlyerLook l = LookOf(Flyer::Dino, W, H);
    const Pt c{W * 0.45, neck.y - H * 0.25};
  const Pt sh{c.x + W * 0.04, c.y - H * 0.08};
  const double len = WingLen(sh.y, H * 0.8, l.lw);
  const double lift = Lift(frame, sh.y, H, len, l.lw);
  Wing(cr, l, sh + Pt{-W * 0.03, 0}, W * 0.1, len * 0.92, lift * 0.9, 0.35);
  // Long stiff tail with a vane.
  Shape(cr, l.lw, [&](cairo_t* kk) {
    // The stiff tail is a four-point polygon that tapers from the body out to x = 0.08·W.
    PolyPath(kk, {c + Pt{-W * 0.12, -H * 0.05}, {W * 0.08, c.y - H * 0.02}, {W * 0.08, c.y + H * 0.02}, c + Pt{-W * 0.12, H * 0.06}});
  }, l.body);
  Shape(cr, l.lw, [&](cairo_t* kk) {
    // The vane sits on the tail end and reuses the crest colour drawn on the pterosaur head.
    PolyPath(kk, {{W * 0.1, c.y}, {W * 0.03, c.y - H * 0.1}, {W * 0.015, c.y + H * 0.02}, {W * 0.05, c.y + H * 0.08}});
  }, Hex(0xb04a2a));
  // Clawed feet trailing.
  Shape(cr, l.lw, [&](cairo_t* kk) { CapsulePath(kk, c + Pt{-W * 0.04, H * 0.12}, c + Pt{-W * 0.12, H * 0.28}, l.lw * 2, l.lw * 1.3); },
        Dim(l.body, 0.15));
  // Long neck curving down to the head.
  const Pt base = c + Pt{W * 0.1, 0};
  // The neck outline runs along an upper curve to 0.06·H above the pivot, straight down to 0.06·H
  // below it, and back along a lower curve. The neck end is therefore 0.12·H tall where the head
  // sprite attaches.
  Shape(cr, l.lw, [&](cairo_t* kk) {
    cairo_new_sub_path(kk);
    cairo_move_to(kk, base.x, base.y - H * 0.1);
    cairo_curve_to(kk, base.x + W * 0.1, base.y - H * 0.1, neck.x - W * 0.06, neck.y - H * 0.12, neck.x, neck.y - H * 0.06);
    cairo_line_to(kk, neck.x, neck.y + H * 0.06);
    cairo_curve_to(kk, neck.x - W * 0.08, neck.y + H * 0.02, base.x + W * 0.06, base.y + H * 0.1, base.x - W * 0.02, base.y + H * 0.12);
    cairo_close_path(kk);
  }, l.body);
  // The body and belly come after the tail, feet and neck, so they cover those joins.
  Shape(cr, l.lw, [&](cairo_t* kk) { EllipsePath(kk, c.x, c.y, W * 0.16, H * 0.17); }, l.body);
  Shape(cr, l.lw * 0.7, [&](cairo_t* kk) { EllipsePath(kk, c.x + W * 0.02, c.y + H * 0.06, W * 0.11, H * 0.08); }, l.belly);
  Wing(cr, l, sh, W * 0.12, len, lift, 0.0);
}

// The dragon's body sits 0.1·H below the neck pivot, so the neck rises to the head.
void DragonBody(cairo_t* cr, double W, double H, int frame, Pt neck) {
  const FlyerLook l = LookOf(Flyer::Dragon, W, H);
    const Pt c{W * 0.46, neck.y + H * 0.1};
  const Pt sh{c.x + W * 0.04, c.y - H * 0.1};
  const double len = WingLen(sh.y, H * 0.8, l.lw);
  const double lift = Lift(frame, sh.y, H, len, l.lw);
  Wing(cr, l, sh + Pt{-W * 0.03, 0}, W * 0.12, len * 0.92, lift * 0.9, 0.35);
  // Tail with an arrowhead tip.
  const Pt tip{W * 0.08, c.y + H * 0.18};
  // Two curves meet at the tail tip, and closing the path joins the lower edge back to the top of
  // the body.
  Shape(cr, l.lw, [&](cairo_t* kk) {
    cairo_new_sub_path(kk);
    cairo_move_to(kk, c.x - W * 0.12, c.y - H * 0.08);
    cairo_curve_to(kk, c.x - W * 0.25, c.y - H * 0.05, c.x - W * 0.3, c.y + H * 0.2, tip.x, tip.y);
    cairo_curve_to(kk, c.x - W * 0.3, c.y + H * 0.28, c.x - W * 0.22, c.y + H * 0.1, c.x - W * 0.1, c.y + H * 0.1);
    cairo_close_path(kk);
  }, l.body);
  // The arrowhead triangle is placed around the tail tip and drawn over the end of the tail.
  Shape(cr, l.lw, [&](cairo_t* kk) {
    PolyPath(kk, {tip + Pt{W * 0.02, -H * 0.04}, tip + Pt{-W * 0.07, -H * 0.02}, tip + Pt{W * 0.0, H * 0.1}});
  }, Hex(0x6a1010));
  for (int i = 0; i < 2; ++i) {
    const Pt hip = c + Pt{-W * 0.06 + i * W * 0.12, H * 0.1};
    Shape(cr, l.lw, [&](cairo_t* kk) { CapsulePath(kk, hip, hip + Pt{-W * 0.035, H * 0.1}, l.lw * 2.4, l.lw * 1.6); },
          Dim(l.body, 0.2 * (1 - i)));
    Shape(cr, l.lw * 0.7, [&](cairo_t* kk) {
      const Pt f = hip + Pt{-W * 0.035, H * 0.1};
      // Claw point f is the same point as the capsule end above, so each claw hangs from its own
      // leg.
      PolyPath(kk, {f + Pt{-l.lw * 2, 0}, f + Pt{W * 0.03, H * 0.04}, f + Pt{0, H * 0.07}});
    }, Hex(0xe8e0c8));
  }
  // Neck to the head's pivot, spikes along the back.
  Shape(cr, l.lw, [&](cairo_t* kk) {
    cairo_new_sub_path(kk);
    cairo_move_to(kk, c.x + W * 0.06, c.y - H * 0.14);
    cairo_curve_to(kk, c.x + W * 0.18, c.y - H * 0.16, neck.x - W * 0.1, neck.y - H * 0.08, neck.x, neck.y - H * 0.06);
    cairo_line_to(kk, neck.x, neck.y + H * 0.06);
    cairo_curve_to(kk, neck.x - W * 0.1, neck.y + H * 0.06, c.x + W * 0.18, c.y + H * 0.04, c.x + W * 0.08, c.y + H * 0.1);
    cairo_close_path(kk);
  }, l.body);
  Shape(cr, l.lw, [&](cairo_t* kk) { EllipsePath(kk, c.x, c.y, W * 0.13, H * 0.16); }, l.body);
  for (int i = 0; i < 5; ++i) {
    const double x = c.x - W * 0.12 + i * W * 0.06;
    // The sine term raises the middle spike most. For i = 2 it gives sin(0.5π) = 1, a lift of
    // 0.03·H, while the end spikes get sin(0.1π) ≈ 0.31.
    const double y = c.y - H * 0.17 - std::sin((i + 0.5) / 5.0 * kPi) * H * 0.03;
    Shape(cr, l.lw * 0.7, [&](cairo_t* kk) { PolyPath(kk, {{x - W * 0.015, y + H * 0.02}, {x - W * 0.02, y - H * 0.08}, {x + W * 0.018, y + H * 0.02}}); },
          Hex(0xf0c060));
  }
  // Belly plates.
  Shape(cr, l.lw * 0.8, [&](cairo_t* kk) { EllipsePath(kk, c.x + W * 0.01, c.y + H * 0.09, W * 0.1, H * 0.08); }, l.belly);
  // Four plate lines are spaced 0.035·W apart, each leaning slightly right.
  for (int i = 0; i < 4; ++i) {
    const double x = c.x - W * 0.05 + i * W * 0.035;
    Line(cr, l.lw * 0.6, [&](cairo_t* kk) {
      cairo_move_to(kk, x, c.y + H * 0.03);
      cairo_line_to(kk, x + W * 0.005, c.y + H * 0.16);
    }, Ink(l.belly), 0.6);
  }
  // Scales.
  for (int i = 0; i < 8; ++i) {
    // The eight scales form 2 rows of 4, with i % 4 picking the column and i / 4 the row. Each arc
    // from 20° to 160° is the lower half of a small circle, because cairo's y axis points down.
    const double x = c.x - W * 0.1 + (i % 4) * W * 0.05, y = c.y - H * 0.06 + (i / 4) * H * 0.08;
    Line(cr, l.lw * 0.6, [&](cairo_t* kk) { cairo_arc(kk, x, y, W * 0.015, Rad(20), Rad(160)); }, Ink(l.body), 0.6);
  }
  // The near wing covers the body, spikes and scales, the same as for the other species.
  Wing(cr, l, sh, W * 0.14, len, lift, 0.0);
}

}  // namespace

// Dispatches to the species body. The frame goes to the wing lift, and neck is the pivot where the
// head sprite is attached. A Flyer value outside the cases draws nothing.
void DrawFlyerBody(cairo_t* cr, Flyer f, double W, double H, int frame, Pt neck) {
  switch (f) {
    case Flyer::Rat: RatBody(cr, W, H, frame, neck); break;
    case Flyer::Dino: DinoBody(cr, W, H, frame, neck); break;
    case Flyer::Dragon: DragonBody(cr, W, H, frame, neck); break;
  }
}

// The head fills a square of side S whose centre is the neck pivot. Every part is an offset from
// that centre, with the face pointing toward +x, so the sprite can be rotated about its middle to
// aim.
void DrawFlyerHead(cairo_t* cr, Flyer f, double S) {
  const FlyerLook l = LookOf(f, S, S);
  const double lw = l.lw;
  const Pt o{S / 2, S / 2};  // the neck pivot
  switch (f) {
    case Flyer::Rat: {
      // The rat head is drawn skull, ear, inner ear, snout, nose, tooth, then eye, each covering
      // the one before it.
      Shape(cr, lw, [&](cairo_t* k) { CapsulePath(k, o + Pt{-S * 0.1, 0}, o + Pt{S * 0.15, 0}, S * 0.2, S * 0.18); }, l.body);
      Shape(cr, lw, [&](cairo_t* k) { PolyPath(k, {o + Pt{S * 0.0, -S * 0.1}, o + Pt{S * 0.05, -S * 0.45}, o + Pt{S * 0.22, -S * 0.12}}); },
            l.body);
      Fill(cr, [&](cairo_t* k) { PolyPath(k, {o + Pt{S * 0.06, -S * 0.12}, o + Pt{S * 0.08, -S * 0.34}, o + Pt{S * 0.16, -S * 0.13}}); },
           Hex(0xc88a8a));
      Shape(cr, lw, [&](cairo_t* k) {
        std::vector<Pt> pts = {o + Pt{S * 0.05, -S * 0.16}, o + Pt{S * 0.3, -S * 0.08}, o + Pt{S * 0.44, S * 0.05},
                               o + Pt{S * 0.3, S * 0.15}, o + Pt{S * 0.05, S * 0.16}};
        SmoothPath(k, pts);
      }, l.body);
      Fill(cr, [&](cairo_t* k) { EllipsePath(k, o.x + S * 0.43, o.y + S * 0.05, S * 0.04, S * 0.035); }, Hex(0xe08a9a));
      Shape(cr, lw * 0.6, [&](cairo_t* k) { PolyPath(k, {o + Pt{S * 0.33, S * 0.12}, o + Pt{S * 0.36, S * 0.24}, o + Pt{S * 0.39, S * 0.11}}); },
            Hex(0xf0ead2));
      Eye(cr, o + Pt{S * 0.22, -S * 0.03}, S * 0.05, Hex(0xff3a1a));
      break;
    }
    case Flyer::Dino: {
      // One long skull running into the beak, a crest sweeping back over the neck.
      Shape(cr, lw, [&](cairo_t* k) { CapsulePath(k, o + Pt{-S * 0.12, S * 0.01}, o + Pt{S * 0.02, 0}, S * 0.09, S * 0.1); }, l.body);
      // The crest is drawn right after the short back capsule and before the long skull, so the
      // skull hides the crest's root.
      Shape(cr, lw, [&](cairo_t* k) {
        PolyPath(k, {o + Pt{-S * 0.02, -S * 0.08}, o + Pt{-S * 0.4, -S * 0.3}, o + Pt{-S * 0.3, -S * 0.2},
                     o + Pt{-S * 0.06, -S * 0.02}});
      }, Hex(0xb04a2a));
      Shape(cr, lw, [&](cairo_t* k) {
        std::vector<Pt> pts = {o + Pt{-S * 0.06, -S * 0.06}, o + Pt{S * 0.06, -S * 0.13}, o + Pt{S * 0.18, -S * 0.08},
                               o + Pt{S * 0.34, -S * 0.02}, o + Pt{S * 0.46, S * 0.04}, o + Pt{S * 0.3, S * 0.07},
                               o + Pt{S * 0.14, S * 0.11}, o + Pt{-S * 0.04, S * 0.08}};
        SmoothPath(k, pts);
      }, l.body);
      // The beak fill and the mouth line are drawn over the front half of the skull outline.
      Fill(cr, [&](cairo_t* k) {
        PolyPath(k, {o + Pt{S * 0.16, -S * 0.06}, o + Pt{S * 0.34, -S * 0.01}, o + Pt{S * 0.45, S * 0.04},
                     o + Pt{S * 0.3, S * 0.06}, o + Pt{S * 0.16, S * 0.06}});
      }, Hex(0xd0b060));
      Line(cr, lw * 0.8, [&](cairo_t* k) {
        cairo_move_to(k, o.x + S * 0.1, o.y + S * 0.05);
        cairo_line_to(k, o.x + S * 0.43, o.y + S * 0.045);
      }, Ink(l.body));
      Eye(cr, o + Pt{S * 0.07, -S * 0.05}, S * 0.035, Hex(0xffd23a));
      break;
    }
    case Flyer::Dragon: {
      // Horns back, then the skull, the snout and a small flame at the mouth.
      for (int i = 0; i < 2; ++i) {
        const double dy = i * S * 0.06;
        Shape(cr, lw, [&](cairo_t* k) {
          cairo_new_sub_path(k);
          cairo_move_to(k, o.x + S * 0.02, o.y - S * 0.1 + dy);
          cairo_curve_to(k, o.x - S * 0.15, o.y - S * 0.18 + dy, o.x - S * 0.3, o.y - S * 0.28 + dy, o.x - S * 0.4, o.y - S * 0.38 + dy);
          cairo_curve_to(k, o.x - S * 0.25, o.y - S * 0.2 + dy, o.x - S * 0.1, o.y - S * 0.06 + dy, o.x + S * 0.06, o.y - S * 0.03 + dy);
          cairo_close_path(k);
        }, i == 0 ? Hex(0xd8c8a0) : Hex(0xa89878));
      }
      Shape(cr, lw, [&](cairo_t* k) { CapsulePath(k, o + Pt{-S * 0.1, 0}, o + Pt{S * 0.06, 0}, S * 0.12, S * 0.13); }, l.body);
      Shape(cr, lw, [&](cairo_t* k) {
        std::vector<Pt> pts = {o + Pt{S * 0.0, -S * 0.14}, o + Pt{S * 0.16, -S * 0.12}, o + Pt{S * 0.36, -S * 0.04},
                               o + Pt{S * 0.37, S * 0.04}, o + Pt{S * 0.2, S * 0.06}, o + Pt{S * 0.02, S * 0.1}};
        SmoothPath(k, pts);
      }, l.body);
      // The lower jaw triangle is drawn over the snout, and the flame then comes out from between
      // them.
      Shape(cr, lw, [&](cairo_t* k) {
        PolyPath(k, {o + Pt{S * 0.04, S * 0.06}, o + Pt{S * 0.3, S * 0.1}, o + Pt{S * 0.06, S * 0.15}});
      }, Hex(0x8a1e18));
      // Flame licking out of the mouth.
      Fill(cr, [&](cairo_t* k) {
        cairo_new_sub_path(k);
        cairo_move_to(k, o.x + S * 0.3, o.y + S * 0.06);
        cairo_curve_to(k, o.x + S * 0.38, o.y + S * 0.0, o.x + S * 0.44, o.y + S * 0.04, o.x + S * 0.46, o.y + S * 0.02);
        cairo_curve_to(k, o.x + S * 0.45, o.y + S * 0.08, o.x + S * 0.47, o.y + S * 0.12, o.x + S * 0.46, o.y + S * 0.16);
        cairo_curve_to(k, o.x + S * 0.42, o.y + S * 0.13, o.x + S * 0.36, o.y + S * 0.13, o.x + S * 0.3, o.y + S * 0.09);
        cairo_close_path(k);
      }, Hex(0xff7a1a), 0.95);
      // The yellow spot sits inside the orange flame as its hot core. The dark dot behind it is
      // drawn on the snout.
      Fill(cr, [&](cairo_t* k) { EllipsePath(k, o.x + S * 0.37, o.y + S * 0.07, S * 0.05, S * 0.025); }, Hex(0xffe070));
      Fill(cr, [&](cairo_t* k) { EllipsePath(k, o.x + S * 0.32, o.y - S * 0.05, S * 0.015, S * 0.012); }, Hex(0x1a0606));
      Line(cr, lw * 0.8, [&](cairo_t* k) {
        cairo_move_to(k, o.x + S * 0.05, o.y - S * 0.11);
        cairo_line_to(k, o.x + S * 0.2, o.y - S * 0.07);
      }, Ink(l.body));
      Eye(cr, o + Pt{S * 0.14, -S * 0.05}, S * 0.035, Hex(0xffd23a));
      break;
    }
  }
}

// The fireball is drawn into a square of side S around its centre: a radial glow first, then seven
// tongues, then a solid core and an off-centre highlight.
void DrawFireball(cairo_t* cr, double S) {
  const double c = S / 2;
  // Soft glow is allowed for fire: it lights the air around it.
  cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 0, c, c, S * 0.5);
  cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.95, 0.7, 1.0);
  cairo_pattern_add_color_stop_rgba(glow, 0.3, 1.0, 0.82, 0.23, 1.0);
  cairo_pattern_add_color_stop_rgba(glow, 0.6, 1.0, 0.35, 0.0, 0.85);
  cairo_pattern_add_color_stop_rgba(glow, 1.0, 0.7, 0.1, 0.0, 0.0);
  cairo_set_source(cr, glow);
  // cairo_paint covers the whole clip area. Gradients pad with the last stop by default, and that
  // stop has alpha 0, so nothing shows beyond radius S/2.
  cairo_paint(cr);
  // set_source has taken its own reference to the gradient, so it can be destroyed here.
  cairo_pattern_destroy(glow);
  // Flame tongues around the core.
  for (int i = 0; i < 7; ++i) {
    // The seven tongues are about 51.4° apart, starting at 10°. Each one's tip leans 0.35 rad
    // ahead of its base and its side point 0.7 rad ahead, so they all swirl the same way. The tip
    // radius of 0.44·S stays inside the square.
    const double a = Rad(i * 360.0 / 7 + 10);
    const Pt base{c + std::cos(a) * S * 0.18, c + std::sin(a) * S * 0.18};
    const Pt tip{c + std::cos(a + 0.35) * S * 0.44, c + std::sin(a + 0.35) * S * 0.44};
    const Pt side{c + std::cos(a + 0.7) * S * 0.2, c + std::sin(a + 0.7) * S * 0.2};
    Fill(cr, [&](cairo_t* k) { PolyPath(k, {base, tip, side}); }, Hex(0xff7a1a), 0.75);
  }
  // The core of radius 0.2·S covers the tongue bases. The highlight is moved up and to the left by
  // 0.03·S.
  Fill(cr, [&](cairo_t* k) { EllipsePath(k, c, c, S * 0.2, S * 0.2); }, Hex(0xffd23a));
  Fill(cr, [&](cairo_t* k) { EllipsePath(k, c - S * 0.03, c - S * 0.03, S * 0.1, S * 0.1); }, Hex(0xfff6d0));
}

}  // namespace chars
