// Avatars, flags, the logo and the menu backdrop; icons are in icons.cpp.
#include "art/pictures.h"

#include <optional>
#include <string>

#include "engine/gen/canvas.h"
#include "engine/gen/font.h"

namespace art {

using namespace engine;
using namespace engine::gen;
using namespace engine::gen::detail;

namespace {

// --- avatars ---------------------------------------------------------------------------------

struct Look {
  // Each field is a packed 0xRRGGBB value; draw_avatar turns it into a Color and derives the
  // lighter and darker tones from it, so one value recolours the whole part.
  int background, skin, hair, shirt;
};
// One row per avatar, by index. The same index picks the hairstyle in draw_avatar, so swapping
// rows swaps colours but not hair. A row missing here would be zero-filled and come out black.
const Look kLooks[kAvatarCount] = {{0x4FC3F7, 0xF9D7C0, 0x4A3222, 0x1976D2}, {0xFF8A65, 0xF1C27D, 0xF2C94C, 0x7B1FA2},
                                   {0x81C784, 0xC68642, 0x1B1B1B, 0xF9A825}, {0xBA68C8, 0xFFDBAC, 0xB5522B, 0x00897B},
                                   {0xFFD54F, 0xE0AC69, 0x2B1B14, 0xE53935}, {0x4DB6AC, 0x8D5524, 0x141414, 0xFFFFFF},
                                   {0xE57373, 0xD8A47F, 0x6D4C41, 0x37474F}, {0x7986CB, 0xF5CBA7, 0x5C3A21, 0xD81B60}};

// Hair covering the top of the head: an oversized cap with the face cut out of it.
Shape hair_cap(float top = 19, float hairline = 37) {
  // With the defaults the cap peaks at y 18.5, just above the head's top at 22, and the cut-out
  // starts at y 36, so the hair is about 17 units deep in the middle and thins towards the sides.
  return subtract(ellipse({50, top + 18.5f}, {22, 19}), ellipse({50, hairline + 16}, {19.5f, 17}));
}

// Paints back to front on a 100-unit square with y pointing down, so the order of the fills
// decides what hides what. The index must already be within 0..kAvatarCount - 1, which avatar()
// ensures by wrapping it.
void draw_avatar(Canvas& c, int index) {
  const Look& k = kLooks[index];
  Color bg = rgb(k.background), skin = rgb(k.skin), hair = rgb(k.hair), shirt = rgb(k.shirt);
  Color skin_shade = scale_rgb(skin, 0.86f);
  Shape disc = circle({50, 50}, 48);
  c.fill(disc, radial({42, 30}, 70, lerpc(bg, rgb(0xFFFFFF), 0.35f), scale_rgb(bg, 0.85f)));
  // The shoulders run far below the disc, down to y 131, so everything up to clear_clip is cut to
  // this circle. The white rim drawn at the end hides the cut edge.
  c.clip(circle({50, 50}, 46.5f));
  // Soft rings behind the head give the disc some depth.
  c.fill(arc({50, 50}, 36, 10, 0, 2 * kPi2), Color{1, 1, 1, 0.08f});

  // Hair that falls behind the head and shoulders.
  if (index == 1) c.fill(rounded_rect({27, 30}, {73, 82}, 16), scale_rgb(hair, 0.85f));
  // The ponytail has to come before the head, which then covers its inner side. The front hair of
  // the same style is drawn later, in the switch.
  if (index == 7) c.fill(rotated(ellipse({73, 50}, {7, 16}), {73, 50}, -0.3f), scale_rgb(hair, 0.85f));
  if (index == 5) {
    for (int i = 0; i < 14; ++i) {
      // Angles run from 0.95 to 2.05 half turns, which with y down goes from the left ear over the
      // crown to the right ear. Dividing by 13, not 14, puts the last curl exactly at the far end,
      // level with the first at about y 45.
      float a = kPi2 * (0.95f + 1.1f * static_cast<float>(i) / 13);
      c.fill(circle(Vec2{50, 42} + Vec2{std::cos(a) * 23, std::sin(a) * 21}, 9), scale_rgb(hair, 0.9f));
    }
  }

  // Shoulders and neck.
  Shape body = ellipse({50, 101}, {37, 30});
  c.fill(body, linear({0, 72}, lerpc(shirt, rgb(0xFFFFFF), 0.12f), {0, 100}, scale_rgb(shirt, 0.8f)));
  c.fill(rounded_rect({43, 56}, {57, 76}, 5), skin_shade);
  // The half plane keeps the side its normal points away from, here y >= 72, so only the lower
  // half of the ellipse remains and rounds off the neck over the shirt.
  c.fill(intersect(ellipse({50, 72}, {9, 6}), half_plane({0, 72}, {0, -1})), skin_shade);
  Color collar = index == 5 ? rgb(0xCFD8DC) : lerpc(shirt, rgb(0xFFFFFF), 0.35f);
  c.fill(subtract(arc({50, 70}, 10, 3, 0.15f, kPi2 - 0.15f), half_plane({0, 70}, {0, -1})), collar);

  // Ears and head.
  c.fill(circle({31, 47}, 5), skin_shade);
  // The ears are centred on the head's side edges, x 31 and 69. The head is filled next and covers
  // their inner halves.
  c.fill(circle({69, 47}, 5), skin_shade);
  Shape head = ellipse({50, 44}, {19, 22});
  c.fill(head, radial({46, 38}, 30, lerpc(skin, rgb(0xFFFFFF), 0.12f), skin_shade));

  // Face.
  for (float ex : {42.0f, 58.0f}) {
    c.fill(ellipse({ex, 46}, {4, 4.6f}), rgb(0xFFFFFF));
    // The iris and its highlight shift right in both eyes instead of being mirrored, so that both
    // look the same way.
    c.fill(circle({ex + 0.4f, 46.6f}, 2.7f), rgb(0x3E2723));
    c.fill(circle({ex + 1.2f, 45.5f}, 0.9f), rgb(0xFFFFFF));
    c.fill(capsule({ex - 4, 39.5f}, {ex + 3.5f, 38.6f}, 1.2f), scale_rgb(hair, 0.9f));
    // The cheeks are mirrored, unlike the pupils: they move outwards from the eyes, to x 39 and
    // 61.
    c.fill(circle({ex + (ex < 50 ? -3.0f : 3.0f), 55}, 3.8f), rgb(0xFF8A80, 0.35f), 2);
  }
  c.fill(ellipse({50, 52}, {2.2f, 1.5f}), scale_rgb(skin, 0.75f));
  // Angles from 0.3 to 0.7 half turns lie below the centre when y points down, which makes the
  // curve a smile with its lowest point near y 59.5.
  c.fill(intersect(arc({50, 52}, 7.5f, 2.2f, 0.3f * kPi2, 0.7f * kPi2), half_plane({0, 54}, {0, -1})), rgb(0x8E3B3B));

  // Hair on top, per style.
  switch (index) {
    case 0:
      c.fill(hair_cap(), hair);
      c.fill(rotated(ellipse({44, 28}, {12, 5}), {44, 28}, 0.3f), hair);
      break;
    case 1:
      c.fill(hair_cap(18, 36), hair);
      c.fill(rotated(ellipse({40, 31}, {13, 6}), {40, 31}, 0.5f), hair);
      break;
    case 2:
      // The bun spans y 7 to 25 and the cap starts at 18.5, so the two overlap and merge in the
      // same colour.
      c.fill(circle({50, 16}, 9), hair);
      c.fill(hair_cap(), hair);
      c.fill(arc({50, 16}, 6, 1.5f, 0.6f, 2.4f), Color{1, 1, 1, 0.15f});
      break;
    case 3: {
      Shape spikes = hair_cap(20, 37);
      for (int i = 0; i < 6; ++i) {
        float x = 32 + 7.2f * static_cast<float>(i);
        // Each spike is 11 units wide and the next starts 7.2 further on, so the bases overlap
        // without gaps. The tips alternate between y 12 and 16. All are joined to the cap and
        // filled once, as a single outline.
        spikes = unite(spikes, polygon({{x - 5, 30}, {x + 1, 12 + (i % 2) * 4.0f}, {x + 6, 30}}));
      }
      c.fill(spikes, hair);
      break;
    }
    case 4: {
      // The cap has its own red, equal to this avatar's shirt in kLooks; changing the shirt there
      // leaves the cap as it is.
      Color cap = rgb(0xE53935);
      c.fill(hair_cap(), hair);
      c.fill(intersect(ellipse({50, 36}, {21, 18}), half_plane({0, 34}, {0, 1})),
             linear({0, 18}, cap, {0, 34}, scale_rgb(cap, 0.8f)));
      // The brim reaches 5 units past the crown on the right but only 2 on the left, which turns
      // the cap slightly to one side.
      c.fill(rounded_rect({27, 31}, {76, 37}, 3), scale_rgb(cap, 0.7f));
      c.fill(circle({50, 19}, 2), scale_rgb(cap, 0.7f));
      break;
    }
    case 5:
      for (int i = 0; i < 9; ++i) {
        // The front curls follow a smaller ring and a shorter sweep than those behind the head,
        // 1.05 to 1.95 half turns, so they stay above y 42 and leave the face clear. This style
        // uses no hair_cap.
        float a = kPi2 * (1.05f + 0.9f * static_cast<float>(i) / 8);
        c.fill(circle(Vec2{50, 42} + Vec2{std::cos(a) * 18, std::sin(a) * 17}, 8), hair);
      }
      break;
    case 6: {
      c.fill(hair_cap(20, 38), hair);
      // Full beard round the jaw with the mouth left clear, and a moustache over it.
      Shape jaw = intersect(ellipse({50, 46}, {20, 22.5f}), half_plane({0, 49}, {0, -1}));
      Shape beard = subtract(jaw, ellipse({50, 55.5f}, {6.5f, 3.6f}));
      // This second cut clears the cheeks and the nose down to y 53 for x between 37 and 63,
      // leaving sideburns at the edges.
      beard = subtract(beard, ellipse({50, 49}, {13, 4}));
      c.fill(beard, linear({0, 48}, hair, {0, 68}, scale_rgb(hair, 0.8f)));
      c.fill(unite(capsule({44, 53}, {49, 52}, 1.8f), capsule({51, 52}, {56, 53}, 1.8f)), scale_rgb(hair, 0.85f));
      // The beard hides part of the smile drawn for every face, so a smaller one of radius 5.5 is
      // drawn on top. Its lowest point, near y 57.5, stays inside the gap, which ends at 59.1.
      c.fill(intersect(arc({50, 52}, 5.5f, 2, 0.3f * kPi2, 0.7f * kPi2), half_plane({0, 54}, {0, -1})), rgb(0x8E3B3B));
      break;
    }
    case 7:
      c.fill(hair_cap(), hair);
      c.fill(rotated(ellipse({58, 29}, {13, 5}), {58, 29}, -0.35f), hair);
      for (float ex : {42.0f, 58.0f}) c.fill(arc({ex, 46}, 6, 1.8f, 0, 2 * kPi2), rgb(0x263238));
      // The lenses have radius 6 around eyes 16 apart, leaving 4 units between them; the bridge is
      // slightly longer, so it meets both frames.
      c.fill(capsule({47.5f, 45}, {52.5f, 45}, 0.9f), rgb(0x263238));
      break;
  }
  // The rim lies partly outside the clip circle, so the clip has to go first.
  c.clear_clip();
  c.fill(arc({50, 50}, 47, 3, 0, 2 * kPi2), Color{1, 1, 1, 0.95f});
}

// --- flags -----------------------------------------------------------------------------------

void draw_flag(Canvas& c, int index) {
  // flag() makes the canvas 3:2, so 100 units across give 66.67 down. The flags are laid out in
  // these units whatever the pixel size.
  const float W = 100, H = 200.0f / 3;
  Shape field = rounded_rect({1.5f, 1.5f}, {W - 1.5f, H - 1.5f}, 4);
  // The shadow falls outside the field, so it must be drawn before the clip is set.
  c.shadow(field, {0, 1}, 1.5f, Color{0, 0, 0, 0.3f});
  c.clip(field);
  // Square corners are enough here, because the clip rounds the outer corners of the flag.
  auto rect = [&](float x0, float y0, float x1, float y1, int hex) {
    c.fill(rounded_rect({x0, y0}, {x1, y1}, 0), rgb(hex));
  };
  auto bands_h = [&](std::initializer_list<int> colours) {
    float n = static_cast<float>(colours.size()), i = 0;
    // Neighbouring bands compute their shared edge from the same expression, so they meet exactly:
    // three colours split at y 22.2 and 44.4. The comma keeps the increment inside the loop body.
    for (int col : colours) rect(0, H * i / n, W, H * (i + 1) / n, col), ++i;
  };
  switch (index) {
    case 0:
      bands_h({0xD62828, 0xFFFFFF, 0x1D4ED8});
      break;
    case 1:
      rect(0, 0, W / 3, H, 0x169B62), rect(W / 3, 0, 2 * W / 3, H, 0xFFFFFF), rect(2 * W / 3, 0, W, H, 0xFF883E);
      break;
    case 2:
      rect(0, 0, W, H, 0x1565C0);
      rect(28, 0, 40, H, 0xFFD000), rect(0, H / 2 - 6, W, H / 2 + 6, 0xFFD000);
      break;
    case 3:
      rect(0, 0, W, H, 0xFFFFFF);
      c.fill(circle({W / 2, H / 2}, 20), rgb(0xD32F2F));
      break;
    case 4:
      rect(0, 0, W, H, 0xFDD835);
      c.fill(polygon({{W, -2}, {W, H}, {-2, H}}), rgb(0x2E7D32));
      // The line is extended past both corners at the flag's own slope, so it still passes through
      // them while its round ends fall outside the clip. It also covers the edge of the green
      // triangle, which runs up to 2 units off the diagonal.
      c.fill(capsule({-5, H + 3.3f}, {W + 5, -3.3f}, 3), rgb(0xFFFFFF));
      break;
    case 5:
      rect(0, 0, W, H, 0x0D47A1);
      // With a point at the top, a five-pointed star of radius 19 reaches only about 15.4 below
      // its centre, so the centre is lowered to make it look balanced.
      c.fill(star({W / 2, H / 2 + 1.5f}, 19, 7.5f, 5), rgb(0xFFFFFF));
      break;
    case 6:
      bands_h({0x212121, 0xFFFFFF, 0x2E7D32});
      c.fill(polygon({{-1, -1}, {42, H / 2}, {-1, H + 1}}), rgb(0xD32F2F));
      break;
    case 7:
      rect(0, 0, W, H, 0x1E3A8A);
      c.fill(unite(capsule({0, 0}, {W, H}, 6), capsule({0, H}, {W, 0}, 6)), rgb(0xFFFFFF));
      break;
    case 8:
      for (int i = 0; i < 7; ++i)
        rect(0, H * static_cast<float>(i) / 7, W, H * static_cast<float>(i + 1) / 7, i % 2 ? 0xFFFFFF : 0xC62828);
      // Four sevenths of the height ends the canton exactly on a stripe boundary.
      rect(0, 0, 44, H * 4 / 7, 0x1A237E);
      for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
          c.fill(star({9 + 13 * static_cast<float>(k), 10 + 17 * static_cast<float>(r)}, 5, 2, 5), rgb(0xFFFFFF));
      break;
    default:
      // Index 9 arrives here. If kFlagCount grows without a new case, the added indexes draw this
      // flag too.
      rect(0, 0, W, H, 0xF57C00);
      c.fill(capsule({-5, H + 3}, {W + 5, -3}, 9), rgb(0xFFFFFF));
      c.fill(circle({20, 18}, 8), rgb(0x00897B));
      break;
  }
  // A gentle ripple of light and shade, as if the cloth moved.
  c.fill(field, Paint([](Vec2 p) {
           // s stays within -1.35 and 1.35, so the white reaches an alpha of about 0.19. Where s
           // is negative the minus sign makes the alpha positive again, and the black reaches
           // about 0.16.
           float s = std::sin(p.x * 0.075f + 0.6f) + 0.35f * std::sin(p.x * 0.19f + p.y * 0.05f);
           return s > 0 ? Color{1, 1, 1, 0.14f * s} : Color{0, 0, 0, -0.12f * s};
         }));
  c.clear_clip();
  // Subtracting the field shrunk by one unit leaves a thin border inside the edge, so the outline
  // doesn't enlarge the flag.
  c.fill(subtract(field, grow(field, -1)), Color{0, 0, 0, 0.3f});
}

// --- skyline (logo and backdrop) ---------------------------------------------------------------

uint32_t hash(uint32_t x) {
  // Plain integer mixing with no stored state: the same input gives the same output, so a picture
  // has the same layout each time it is drawn. Unsigned overflow in the products wraps by
  // definition.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// The result lies in 0 to 0.9999 in steps of 1/10000 and never reaches 1.
float hash01(uint32_t x) { return static_cast<float>(hash(x) % 10000) / 10000.0f; }

// Draws buildings from left to right until x1 is passed; the last may stick out beyond it, so
// callers rely on the clip or the canvas edge. unit must be positive, or x would not advance and
// the loop would not end.
void skyline(Canvas& c, float x0, float x1, float ground, float min_h, float max_h, float unit, Color colour,
             Color window, uint32_t seed) {
  float x = x0;
  for (uint32_t i = 0; x < x1; ++i) {
    // Each building takes three consecutive hash inputs, for width, height and mast, so they vary
    // independently. With unit 1.2 the width lies between 2.64 and about 5.64.
    float w = unit * (2.2f + 2.5f * hash01(seed + i * 3));
    float h = min_h + (max_h - min_h) * hash01(seed + i * 3 + 1);
    c.fill(rounded_rect({x, ground - h}, {x + w, ground + 1}, 0), colour);
    if (hash01(seed + i * 3 + 2) > 0.6f)
      c.fill(rounded_rect({x + w * 0.45f, ground - h - unit * 1.2f}, {x + w * 0.55f, ground - h + 0.1f}, 0), colour);
    // A window colour with zero alpha skips the windows altogether, which is how the distant rows
    // are drawn.
    if (window.a > 0) {
      // A window is lit when a hash of its position and the seed exceeds 0.55, a little under half
      // of them. Building sizes depend on the seed alone, so moving a skyline keeps its outline
      // but can change which windows are lit.
      float cell = unit * 0.8f;
      // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter): steps in drawing units, not counts
      for (float wy = ground - h + cell; wy < ground - cell; wy += cell * 1.4f)
        // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter): steps in drawing units, not counts
        for (float wx = x + cell * 0.6f; wx < x + w - cell; wx += cell)
          if (hash01(static_cast<uint32_t>(wx * 131 + wy * 977) + seed) > 0.55f)
            c.fill(rounded_rect({wx, wy}, {wx + cell * 0.5f, wy + cell * 0.7f}, 0), window);
    }
    x += w + unit * 0.25f;
  }
}

// The car is laid out about 88 units long, with `at` as the origin and s as the scale. By default
// the windows are holes in the body; windows_only returns just the panes, so the glass can have
// its own paint.
Shape car_silhouette(Vec2 at, float s, bool windows_only = false) {
  auto P = [&](float x, float y) { return Vec2{at.x + x * s, at.y + y * s}; };
  Shape body =
      grow(polygon({P(0, 30), P(1, 20), P(14, 16), P(27, 4), P(57, 4), P(72, 16), P(86, 19), P(88, 30)}), 2 * s);
  Shape windows =
      unite(polygon({P(30, 8), P(41, 8), P(41, 16), P(21, 16)}), polygon({P(45, 8), P(55, 8), P(66, 16), P(45, 16)}));
  return windows_only ? windows : subtract(body, windows);
}

// The badge: a sunset city seen through a ring, a road and a red car driving across it. It spans
// 22 units around `cen`, its shadow 3 more below.
void draw_badge(Canvas& c, Vec2 cen) {
  float r = 20.5f;
  c.shadow(circle(cen, r + 1.5f), {0, 1.2f}, 2, Color{0, 0, 0, 0.35f});
  c.fill(circle(cen, r + 1.5f), rgb(0xFFFFFF));
  c.fill(circle(cen, r), rgb(0x1A237E));
  Shape inner = circle(cen, r - 1.2f);
  // Both gradient points share the same x, so the colour changes only from top to bottom and the 0
  // is unrelated to the badge's position.
  c.fill(inner, linear({0, cen.y - r}, rgb(0x3949AB), {0, cen.y + 6}, rgb(0xFF8A65)));
  c.clip(inner);
  c.fill(circle({cen.x + 7, cen.y + 2}, 7), radial({cen.x + 7, cen.y + 2}, 7, rgb(0xFFF59D), rgb(0xFFB74D)));
  skyline(c, cen.x - r, cen.x + r, cen.y + 9, 5, 13, 1.2f, rgb(0x5C6BC0, 0.9f), Color{0, 0, 0, 0}, 11);
  skyline(c, cen.x - r - 1, cen.x + r, cen.y + 10, 3, 9, 1.5f, rgb(0x283593), rgb(0xFFE082, 0.9f), 23);
  // The rectangle is oversized and the clip trims it to the ring. It stops at y 50, so the badge's
  // centre must stay above about y 30 for the road to fill the bottom.
  c.fill(rounded_rect({0, cen.y + 9.5f}, {100, 50}, 0), rgb(0x37474F));
  // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter): steps in drawing units, not counts
  for (float x = cen.x - r; x < cen.x + r; x += 5)
    c.fill(rounded_rect({x, cen.y + 13.3f}, {x + 2.6f, cen.y + 14.1f}, 0.3f), rgb(0xFFD54F));
  // At scale 0.25 the 88-unit car is 22 wide, so starting 11 left of the centre puts it in the
  // middle.
  Shape car = car_silhouette({cen.x - 11, cen.y + 3.8f}, 0.25f);
  c.fill(moved(car, {0, 0.5f}), Color{0, 0, 0, 0.35f}, 0.4f);
  // The glass goes in first and slightly enlarged; the body then overlaps its edges, so no
  // backdrop shows through at the window frames.
  c.fill(grow(car_silhouette({cen.x - 11, cen.y + 3.8f}, 0.25f, true), 0.1f),
         linear({0, cen.y + 4}, rgb(0xB3E5FC), {0, cen.y + 8}, rgb(0x4FC3F7)));
  c.fill(car, linear({0, cen.y + 4}, rgb(0xFF5252), {0, cen.y + 11}, rgb(0xC62828)));
  for (float wx : {cen.x - 6.5f, cen.x + 6.5f}) {
    c.fill(circle({wx, cen.y + 11.3f}, 2.3f), rgb(0x212121));
    c.fill(circle({wx, cen.y + 11.3f}, 1.0f), rgb(0xCFD8DC));
  }
  c.clear_clip();
  c.fill(arc(cen, r + 0.3f, 0.8f, 0, 2 * kPi2), rgb(0xFFFFFF, 0.6f));
}

void draw_logo(Canvas& c, int width_px) {
  draw_badge(c, {50, 22.5f});

  // Title: "CITY" in white and "DRIVE" in amber, both with a navy outline and a drop shadow.
  int text_px = std::max(8, width_px * 11 / 100);
  // The text is rendered in pixels, not drawing units, so its size follows the picture: 1024 wide
  // gives 112.
  auto city = render_text("CITY", text_px, true, 0);
  auto drive = render_text("DRIVE", text_px, true, 0);
  if (!city || !drive) return;  // no font on this machine: the badge alone still reads as the logo
  float ppu = c.pixels_per_unit();
  float gap = 1.2f, total = (static_cast<float>(city->width + drive->width)) / ppu + gap;
  // Dividing by ppu turns pixels into units. The two words and the gap are centred as one line,
  // and the bottom of the text image sits 3.2 units above the canvas's lower edge at 50.
  float x = 50 - total / 2, y = 50 - 3.2f - static_cast<float>(city->height) / ppu;
  auto outlined = [&](const Image& t, float tx, Color fill) {
    const float o = 0.9f;
    c.blit(t, {tx + 0.3f, y + 1.1f}, Color{0, 0, 0, 0.45f});
    // The outline is the same word stamped 16 times in a circle around its place. It must follow
    // the shadow and precede the fill, which covers the middle.
    for (int i = 0; i < 16; ++i) {
      float a = kPi2 * 2 * static_cast<float>(i) / 16;
      c.blit(t, {tx + std::cos(a) * o, y + std::sin(a) * o}, rgb(0x1A237E));
    }
    c.blit(t, {tx, y}, fill);
  };
  outlined(*city, x, rgb(0xFFFFFF));
  outlined(*drive, x + static_cast<float>(city->width) / ppu + gap, rgb(0xFFC107));
}

void draw_background(Canvas& c) {
  float H = c.height_units();
  Shape all = rounded_rect({0, 0}, {100, H}, 0);
  c.fill(all, Paint([H](Vec2 p) {
           // The sky's colours span the top 72 percent of the height. For a 16:9 canvas, 56.25
           // units high, the purple midpoint falls at about y 22.3.
           float t = p.y / (H * 0.72f);
           return t < 0.55f ? lerpc(rgb(0x1A237E), rgb(0x7E57C2), t / 0.55f)
                            : lerpc(rgb(0x7E57C2), rgb(0xFF8A65), (t - 0.55f) / 0.45f);
         }));
  // The glow fades to zero alpha at its rim, so it blends into the sky; the solid sun is drawn
  // over it.
  c.fill(circle({68, H * 0.62f}, 16), radial({68, H * 0.62f}, 16, rgb(0xFFE0B2, 0.5f), rgb(0xFFCC80, 0)));
  c.fill(circle({68, H * 0.62f}, 7), radial({68, H * 0.62f}, 7, rgb(0xFFF8E1), rgb(0xFFB74D)));
  // Steps of 7 keep the four hash inputs of one star apart from those of the next. The stars stay
  // in the top 40 percent of the sky.
  for (int i = 0; i < 40; ++i)
    c.fill(circle({hash01(i * 7 + 1) * 100, hash01(i * 7 + 2) * H * 0.4f}, 0.15f + 0.2f * hash01(i * 7 + 3)),
           Color{1, 1, 1, 0.5f + 0.5f * hash01(i * 7 + 4)});
  skyline(c, -2, 102, H * 0.76f, 10, 26, 2.2f, rgb(0x5E35B1, 0.85f), Color{0, 0, 0, 0}, 5);
  skyline(c, -3, 102, H * 0.8f, 6, 18, 2.8f, rgb(0x311B92), rgb(0xFFE082, 0.85f), 17);
  // The road comes after the skylines and hides the strip by which the near buildings extend below
  // their ground line.
  c.fill(rounded_rect({0, H * 0.8f}, {100, H}, 0), linear({0, H * 0.8f}, rgb(0x37474F), {0, H}, rgb(0x212121)));
  // NOLINTNEXTLINE(clang-analyzer-security.FloatLoopCounter): steps in drawing units, not counts
  for (float x = 0; x < 100; x += 8)
    c.fill(rounded_rect({x, H * 0.9f - 0.5f}, {x + 4, H * 0.9f + 0.5f}, 0.3f), rgb(0xFFD54F));
}

}  // namespace

Image avatar(int index, int size) {
  Canvas c(size, size);
  // The remainder of a negative number is negative in C++, so the count is added before the second
  // one: -1 becomes 7, and 8 becomes 0.
  draw_avatar(c, ((index % kAvatarCount) + kAvatarCount) % kAvatarCount);
  return c.image();
}

Image flag(int index, int width) {
  Canvas c(width, width * 2 / 3);
  draw_flag(c, ((index % kFlagCount) + kFlagCount) % kFlagCount);
  return c.image();
}

Image logo(int width) {
  Canvas c(width, width / 2);
  draw_logo(c, width);
  return c.image();
}

Image app_icon(int size) {
  // 48 units hold the badge and its shadow.
  Canvas c(size, size, 48);
  // The badge has radius 22, so it covers y 1 to 45, and the 3 units of shadow end at 48. Centring
  // it at 24 would cut the shadow off.
  draw_badge(c, {24, 23});
  return c.image();
}

Image menu_background(int width) {
  Canvas c(width, width * 9 / 16);
  draw_background(c);
  return c.image();
}

// The game's pictures by name; a name may end in "@N" for N pixels (see engine/gen/image.h).
//
//   name                 picture                                   default size
//   avatar.0 .. avatar.7 face on a disc: 0 short hair, 1 long hair,  256
//                        2 bun, 3 spiky, 4 cap, 5 curly, 6 beard,
//                        7 ponytail and glasses
//   flag.0 .. flag.9     0 red-white-blue bands, 1 green-white-orange 192 x 128
//                        pales, 2 yellow cross on blue, 3 red disc on
//                        white, 4 yellow-green diagonal, 5 white star
//                        on blue, 6 red chevron on black-white-green,
//                        7 white saltire on blue, 8 red-white stripes
//                        with a blue canton, 9 white band on orange
//   icon.NAME            coin star star_glow star_empty lock gear    128
//                        settings home pause play restart back
//                        steering touch tilt garage gift trophy
//                        speaker speaker_off music close pedal_gas
//                        pedal_brake arrow_left arrow_right arrow_up
//                        arrow_down check clock video car plus
//   logo                 citydrive badge and title                  1024 x 512
//   background           menu backdrop, skyline at dusk             1024 x 576
const bool kPicturesAdded = [] {
  // The handler keeps the string_view, not a copy of the text, so prefix must outlive it; the
  // string literals passed below do.
  auto indexed = [](std::string_view prefix, int count, Image (*make)(int, int), int fallback) {
    add_picture_kind(prefix, [=](std::string_view name, int size) -> std::optional<Image> {
      if (name.size() <= prefix.size() || name[prefix.size()] != '.') return std::nullopt;
      int i = parse_int(name.substr(prefix.size() + 1), -1);
      // Names are checked strictly, unlike direct calls, which wrap: "avatar.8" gives no picture,
      // while avatar(8) draws the first one. The -1 fallback is rejected here as well.
      if (i < 0 || i >= count) return std::nullopt;
      return make(i, size ? size : fallback);
    });
  };
  indexed("avatar", kAvatarCount, avatar, 256);
  indexed("flag", kFlagCount, flag, 192);
  add_picture_kind("icon", [](std::string_view name, int size) -> std::optional<Image> {
    if (name.substr(0, 5) != "icon.") return std::nullopt;
    Image img = icon(name.substr(5), size ? size : 128);
    // icon() reports an unknown name as an empty image; it becomes nullopt here, as in the other
    // handlers.
    if (img.width == 0) return std::nullopt;
    return img;
  });
  add_picture_kind("logo", [](std::string_view name, int size) -> std::optional<Image> {
    if (name != "logo") return std::nullopt;
    return logo(size ? size : 1024);
  });
  add_picture_kind("background", [](std::string_view name, int size) -> std::optional<Image> {
    if (name != "background") return std::nullopt;
    return menu_background(size ? size : 1024);
  });
  // The value exists only so that the lambda runs during static initialisation. The order between
  // source files is not fixed, so another file's static initialiser can't count on these names
  // being registered yet.
  return true;
}();

}  // namespace art
