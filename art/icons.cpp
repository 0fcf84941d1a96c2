// Icons on a 100-unit square. Plain glyphs (home, pause, ...) are white with a soft shadow so the
// UI can set them on any coloured button; coins, stars, gifts and the like carry their colours.
#include <string>

#include "engine/gen/canvas.h"
#include "art/pictures.h"

namespace art {

using namespace engine;
using namespace engine::gen;
using namespace engine::gen::detail;

namespace {

// Black at 35% opacity, shared by glyph and badge_shadow so plain and coloured icons sit at the
// same depth.
const Color kShadow{0, 0, 0, 0.35f};

// Paints the shadow first so the fill covers its middle and leaves a soft edge below. The gradient
// runs from y 10 to 90 of the square, not of the shape, so glyphs of different heights are shaded
// alike.
void glyph(Canvas& c, const Shape& s) {
  c.shadow(s, {0, 2.5f}, 3, kShadow);
  c.fill(s, linear({0, 10}, rgb(0xFFFFFF), {0, 90}, rgb(0xE3E8EE)));
}

// Call this before the fills, with the union of the icon's parts: one silhouette gives one shadow,
// where separate calls would darken where the parts overlap.
void badge_shadow(Canvas& c, const Shape& s) { c.shadow(s, {0, 3}, 4, kShadow); }

// Upper-left sheen laid over a coloured shape.
void sheen(Canvas& c, const Shape& s, float alpha = 0.28f) {
  // The ellipse spans x -8 to 84 and y -6 to 54, and the intersection trims it to the shape. It is
  // translucent, so it must follow the fills it is meant to brighten.
  c.fill(intersect(s, ellipse({38, 24}, {46, 30})), Color{1, 1, 1, alpha});
}

// Takes the corners in either winding. Keep 2r below the distance from the centroid to the nearest
// corner, or that corner is pushed through the centre.
Shape rounded_triangle(Vec2 a, Vec2 b, Vec2 d, float r) {
  // Shrink towards the centre, then grow back: same size, round corners.
  Vec2 m = (a + b + d) * (1.0f / 3);
  auto in = [&](Vec2 p) {
    Vec2 v = p - m;
    float l = length2(v);
    // Moving a corner in by 2r moves the sides of an equilateral triangle in by r, which the later
    // grow restores; other triangles come out close. For "play" with r = 6 the centroid is (48,
    // 50), so the tip goes from x 84 to 72 and grows back to a round 78. A corner on the centroid
    // would divide by zero.
    return p - v * (r * 2 / l);
  };
  return grow(polygon({in(a), in(b), in(d)}), r);
}

void draw_star(Canvas& c, Color top, Color bottom, Color outline) {
  // Centred at y 54 because a five-pointed star reaches 40 units up but only about 32 down; the
  // offset balances it in the square.
  Shape s = grow(star({50, 54}, 40, 17, 5), 4);
  badge_shadow(c, grow(s, 4));
  // The outline is the same star grown 4 units more and painted underneath, so a band 4 wide stays
  // visible around the face.
  c.fill(grow(s, 4), outline);
  c.fill(s, linear({0, 12}, top, {0, 92}, bottom));
  // half_plane keeps the side its normal points away from, here the upper left, giving a lit half
  // with a slanted edge.
  c.fill(intersect(s, half_plane({50, 50}, {0.6f, 1})), Color{1, 1, 1, 0.22f});
}

void coin(Canvas& c) {
  badge_shadow(c, circle({50, 50}, 44));
  c.fill(circle({50, 50}, 44), linear({0, 6}, rgb(0xE8A317), {0, 94}, rgb(0xB7700A)));
  Shape face = circle({50, 50}, 37);
  // The gradient's centre lies up and left of the coin's, which makes the flat disc look domed.
  c.fill(face, radial({40, 36}, 50, rgb(0xFFE680), rgb(0xF2A900)));
  c.fill(arc({50, 50}, 31, 2.5f, 0, 2 * kPi2), rgb(0xD08A00, 0.8f));
  Shape st = grow(star({50, 52}, 17, 7.5f, 5), 1.5f);
  // A dark copy 1.5 units lower goes down first; the light star then hides all but its lower edge
  // and looks raised.
  c.fill(moved(st, {0, 1.5f}), rgb(0xB87400, 0.8f));
  c.fill(st, linear({0, 34}, rgb(0xFFF6C8), {0, 68}, rgb(0xFFD54A)));
  sheen(c, face, 0.3f);
}

void lock(Canvas& c) {
  // Y grows downwards, so angles from half a turn to a full turn trace the top half. The arc ends
  // at (33, 40) and (67, 40), where the capsules take over; their radius of 4.5 is half the arc's
  // width of 9. They run down to 52, past the body's top at 46, so the body painted later hides
  // their ends.
  Shape shackle = unite(arc({50, 40}, 17, 9, kPi2, 2 * kPi2),
                        unite(capsule({33, 40}, {33, 52}, 4.5f), capsule({67, 40}, {67, 52}, 4.5f)));
  Shape body = rounded_rect({20, 46}, {80, 90}, 9);
  badge_shadow(c, unite(shackle, body));
  c.fill(shackle, linear({0, 18}, rgb(0xE4E9EE), {0, 52}, rgb(0x8D98A3)));
  c.fill(body, linear({0, 46}, rgb(0xFFCF40), {0, 90}, rgb(0xE08E00)));
  Shape hole = unite(circle({50, 63}, 6.5f), polygon({{46, 64}, {54, 64}, {56.5f, 79}, {43.5f, 79}}));
  c.fill(hole, rgb(0x5A3A00));
  sheen(c, body, 0.25f);
}

Shape gear_shape() {
  Shape g = circle({50, 50}, 30);
  for (int i = 0; i < 8; ++i) {
    float a = kPi2 * 2 * static_cast<float>(i) / 8;
    Vec2 d{std::cos(a), std::sin(a)};
    // Each tooth starts on the disc's edge at radius 30 and its round tip reaches 38 + 8 = 46,
    // which keeps the gear inside the square.
    g = unite(g, capsule(Vec2{50, 50} + d * 30, Vec2{50, 50} + d * 38, 8));
  }
  return subtract(g, circle({50, 50}, 12));
}

Shape home_shape() {
  Shape roof = rounded_triangle({50, 10}, {94, 50}, {6, 50}, 3);
  Shape body = rounded_rect({22, 42}, {78, 88}, 4);
  Shape chimney = rounded_rect({64, 16}, {76, 40}, 2);
  // The door is cut last and runs to y 92, beyond the wall's end at 88, so it opens through the
  // bottom edge.
  return subtract(unite(unite(roof, body), chimney), rounded_rect({42, 60}, {58, 92}, 3));
}

Shape restart_shape() {
  // Angles grow clockwise on screen and -kPi2 / 2 is the top. The ring starts 0.55 past the top
  // and stops 1.0 short of it, leaving a gap of 1.55 radians for the arrowhead.
  float a0 = -kPi2 / 2 + 0.55f, a1 = -kPi2 / 2 + 2 * kPi2 - 1.0f;
  Vec2 c{50, 53};
  float r = 29;
  Shape ring = arc(c, r, 11, a0, a1);
  Vec2 e = c + Vec2{std::cos(a1), std::sin(a1)} * r;
  // t is the direction of travel at the ring's end and n points outwards from the centre; the head
  // is laid out along these two, so it follows a1 if the gap changes.
  Vec2 t{-std::sin(a1), std::cos(a1)}, n{std::cos(a1), std::sin(a1)};
  Shape head = rounded_triangle(e + t * 15, e - n * 15 - t * 2, e + n * 15 - t * 2, 2);
  return unite(ring, head);
}

Shape back_shape(bool left) {
  Shape s = unite(capsule({34, 50}, {82, 50}, 8), rounded_triangle({12, 50}, {46, 18}, {46, 82}, 3));
  if (left) return s;
  // Mirrors by sampling the left arrow at 100 - x: the point (88, 50) reads (12, 50), the tip. The
  // function is captured by value because s is gone once this returns.
  return {[f = s.sdf](Vec2 p) { return f({100 - p.x, p.y}); }, {0, 0}, {100, 100}};
}

// The left arrow turned a quarter: pointing to the top (up) or the bottom.
Shape upright_arrow(bool up) {
  Shape s = back_shape(true);
  // Swapping the axes puts the tip (12, 50) at (50, 12). That is a mirror across the diagonal, but
  // it looks like a turn because the arrow is symmetric about y 50.
  if (up) return {[f = s.sdf](Vec2 p) { return f({p.y, p.x}); }, {0, 0}, {100, 100}};
  // Here (50, 88) reads (12, 50), so the tip lands at the bottom.
  return {[f = s.sdf](Vec2 p) { return f({100 - p.y, p.x}); }, {0, 0}, {100, 100}};
}

Shape steering_shape() {
  Shape rim = arc({50, 50}, 37, 10, 0, 2 * kPi2);
  Shape hub = circle({50, 52}, 11);
  // The spokes end inside the rim's band, which covers radii 32 to 42, so their round ends do not
  // show.
  Shape spokes = unite(capsule({15, 48}, {85, 48}, 5.5f), capsule({50, 52}, {50, 86}, 6));
  return unite(unite(rim, hub), spokes);
}

Shape touch_shape() {
  // The two pads mirror each other about x 50; a change to an x here needs 100 - x in the other.
  Shape l = subtract(rounded_rect({6, 28}, {46, 72}, 8), rounded_triangle({16, 50}, {36, 37}, {36, 63}, 1.5f));
  Shape r = subtract(rounded_rect({54, 28}, {94, 72}, 8), rounded_triangle({84, 50}, {64, 37}, {64, 63}, 1.5f));
  return unite(l, r);
}

Shape tilt_shape() {
  Shape phone = subtract(rounded_rect({35, 16}, {65, 84}, 7), rounded_rect({39.5f, 24}, {60.5f, 72}, 2));
  // Turned after the screen is cut out, so that frame and opening tilt together.
  phone = rotated(phone, {50, 50}, -0.4f);
  Shape left = arc({50, 50}, 44, 5, kPi2 - 0.55f, kPi2 + 0.55f);
  Shape right = arc({50, 50}, 44, 5, -0.55f, 0.55f);
  // Builds an arrowhead on the circle of radius 44 at angle a. dir is 1 to point towards growing
  // angles and -1 for shrinking ones.
  auto head = [](float a, float dir) {
    Vec2 e = Vec2{50, 50} + Vec2{std::cos(a), std::sin(a)} * 44;
    Vec2 t = Vec2{-std::sin(a), std::cos(a)} * dir, n{std::cos(a), std::sin(a)};
    return rounded_triangle(e + t * 9, e - n * 7 - t * 1, e + n * 7 - t * 1, 1);
  };
  // Both heads sit at the upper ends of their arcs. Going up means a growing angle on the left
  // side but a shrinking one on the right, hence the opposite signs.
  return unite(unite(phone, unite(left, right)), unite(head(kPi2 + 0.55f, 1), head(-0.55f, -1)));
}

Shape garage_shape() {
  Shape house = grow(polygon({{10, 40}, {50, 14}, {90, 40}, {90, 86}, {10, 86}}), 3);
  Shape door = rounded_rect({24, 48}, {76, 92}, 2);
  Shape s = subtract(house, door);
  for (int i = 0; i < 4; ++i) {
    // Slats start at y 52, 61, 70 and 79 and are 5.5 high, leaving gaps of 3.5. They are added
    // after the door is cut, otherwise the cut would remove them.
    float y = 52 + 9 * static_cast<float>(i);
    s = unite(s, rounded_rect({27, y}, {73, y + 5.5f}, 1.5f));
  }
  return s;
}

void gift(Canvas& c) {
  Shape box = rounded_rect({16, 46}, {84, 90}, 5), lid = rounded_rect({11, 34}, {89, 49}, 5);
  Shape bow = unite(rotated(ellipse({38, 26}, {13, 8}), {38, 26}, 0.45f),
                    rotated(ellipse({62, 26}, {13, 8}), {62, 26}, -0.45f));
  badge_shadow(c, unite(unite(box, lid), bow));
  c.fill(box, linear({0, 46}, rgb(0xF0504A), {0, 90}, rgb(0xB71C1C)));
  c.fill(lid, linear({0, 34}, rgb(0xFF6F61), {0, 49}, rgb(0xD32F2F)));
  Color ribbon = rgb(0xFFD54F);
  // Painted over both box and lid so the band runs unbroken across the step between them.
  c.fill(rounded_rect({44, 34}, {56, 90}, 1), linear({0, 30}, rgb(0xFFE082), {0, 90}, rgb(0xFFB300)));
  c.fill(bow, ribbon);
  c.fill(unite(subtract(rotated(ellipse({38, 26}, {13, 8}), {38, 26}, 0.45f),
                        rotated(ellipse({39, 26}, {7, 3.5f}), {39, 26}, 0.45f)),
               circle({50, 31}, 6)),
         rgb(0xFFC107));
  sheen(c, unite(box, lid), 0.18f);
}

void trophy(Canvas& c) {
  // The half plane keeps what lies below y 32, the bowl of the ellipse. It overlaps the straight
  // part by 2 units and reaches y 60, past the stem's top at 56, so no seam opens.
  Shape cup =
      unite(rounded_rect({25, 10}, {75, 34}, 3), intersect(ellipse({50, 32}, {25, 28}), half_plane({0, 32}, {0, -1})));
  Shape handles = unite(arc({25, 32}, 12, 6, kPi2 / 2, 3 * kPi2 / 2), arc({75, 32}, 12, 6, -kPi2 / 2, kPi2 / 2));
  Shape stem = rounded_rect({44, 56}, {56, 74}, 2);
  Shape base = unite(rounded_rect({31, 72}, {69, 82}, 3), rounded_rect({24, 80}, {76, 92}, 4));
  Shape all = unite(unite(cup, handles), unite(stem, base));
  badge_shadow(c, all);
  // One paint in canvas coordinates serves handles, cup and stem, so the shade matches where they
  // meet.
  Paint gold = linear({20, 10}, rgb(0xFFE27A), {80, 90}, rgb(0xE39A00));
  c.fill(handles, gold);
  c.fill(cup, gold);
  c.fill(stem, gold);
  c.fill(base, linear({0, 72}, rgb(0x8D6E63), {0, 92}, rgb(0x4E342E)));
  c.fill(grow(star({50, 30}, 11, 5, 5), 1), Color{1, 1, 1, 0.85f});
  sheen(c, cup, 0.3f);
}

Shape speaker_shape(bool waves) {
  Shape body = grow(polygon({{14, 38}, {30, 38}, {50, 20}, {50, 80}, {30, 62}, {14, 62}}), 2.5f);
  if (!waves) return body;
  // The waves are centred on the cone's mouth and span 0.85 radians either side of straight right.
  // Without them that space is free for the cross of "speaker_off".
  return unite(body, unite(arc({50, 50}, 15, 6, -0.85f, 0.85f), arc({50, 50}, 29, 6, -0.85f, 0.85f)));
}

Shape music_shape() {
  Shape heads = unite(rotated(ellipse({31, 74}, {11, 8}), {31, 74}, -0.35f),
                      rotated(ellipse({71, 66}, {11, 8}), {71, 66}, -0.35f));
  Shape stems = unite(capsule({40.5f, 72}, {40.5f, 22}, 3.5f), capsule({80.5f, 64}, {80.5f, 14}, 3.5f));
  // The beam's ends at x 37 and 84 are flush with the stems' outer sides (40.5 - 3.5 and 80.5 +
  // 3.5), and its slope follows the higher right-hand note.
  Shape beam = polygon({{37, 19}, {84, 10}, {84, 24}, {37, 33}});
  return unite(heads, unite(stems, beam));
}

void close_icon(Canvas& c) {
  Shape disc = circle({50, 50}, 43);
  badge_shadow(c, disc);
  c.fill(grow(disc, 0), rgb(0xFFFFFF));
  // Radius 38 over the white disc of 43 leaves a white rim 5 units wide.
  c.fill(circle({50, 50}, 38), linear({0, 12}, rgb(0xFF5A4E), {0, 88}, rgb(0xC62828)));
  Shape x = unite(capsule({34, 34}, {66, 66}, 6.5f), capsule({66, 34}, {34, 66}, 6.5f));
  c.fill(x, rgb(0xFFFFFF));
}

void pedal(Canvas& c, bool gas) {
  // Gas is a tall plate of 40 x 88, brake a wide one of 76 x 62; the rest is laid out from these
  // two corners.
  Vec2 lo = gas ? Vec2{30, 6} : Vec2{12, 28}, hi = gas ? Vec2{70, 94} : Vec2{88, 90};
  Shape p = rounded_rect(lo, hi, 10);
  badge_shadow(c, p);
  c.fill(p, gas ? rgb(0x2E7D32) : rgb(0xB71C1C));
  Shape plate = rounded_rect(lo + Vec2{4, 4}, hi - Vec2{4, 4}, 7);
  c.fill(plate, linear({0, lo.y}, rgb(0xE6EBF0), {0, hi.y}, rgb(0x7C8793)));
  int ribs = gas ? 7 : 4;
  float y0 = lo.y + 12, y1 = hi.y - 12;
  for (int i = 0; i < ribs; ++i) {
    // Spreads the ribs evenly with one on y0 and one on y1: gas gets 7 from y 18 to 82, about 10.7
    // apart. Dividing by ribs - 1 needs at least two ribs.
    float y = y0 + (y1 - y0) * static_cast<float>(i) / static_cast<float>(ribs - 1);
    c.fill(capsule({lo.x + 11, y}, {hi.x - 11, y}, 2.2f), rgb(0x4A535C));
    // A thin light line along the rib's lower edge makes it look embossed.
    c.fill(capsule({lo.x + 11, y + 2.2f}, {hi.x - 11, y + 2.2f}, 1), Color{1, 1, 1, 0.35f});
  }
}

void check_icon(Canvas& c) {
  Shape disc = circle({50, 50}, 43);
  badge_shadow(c, disc);
  c.fill(disc, rgb(0xFFFFFF));
  c.fill(circle({50, 50}, 38), linear({0, 12}, rgb(0x66D36E), {0, 88}, rgb(0x2E7D32)));
  // The strokes share the point (44, 67), so their round ends merge into a smooth elbow.
  c.fill(unite(capsule({29, 52}, {44, 67}, 6.5f), capsule({44, 67}, {72, 35}, 6.5f)), rgb(0xFFFFFF));
}

void clock_icon(Canvas& c) {
  Shape face = circle({50, 50}, 43);
  badge_shadow(c, face);
  c.fill(face, linear({0, 6}, rgb(0x42A5F5), {0, 94}, rgb(0x1565C0)));
  c.fill(circle({50, 50}, 35), rgb(0xFFFFFF));
  for (int i = 0; i < 12; ++i) {
    float a = kPi2 * 2 * static_cast<float>(i) / 12;
    Vec2 d{std::cos(a), std::sin(a)};
    c.fill(capsule(Vec2{50, 50} + d * 29, Vec2{50, 50} + d * (i % 3 ? 31 : 27), 1.6f), rgb(0x37474F));
  }
  c.fill(capsule({50, 50}, {50, 28}, 3.2f), rgb(0x263238));
  // The shorter hand, 17 units against 22, points about 28 degrees below the horizontal, so the
  // clock reads roughly four.
  c.fill(capsule({50, 50}, {65, 58}, 3.2f), rgb(0x263238));
  c.fill(circle({50, 50}, 4), rgb(0xE53935));
}

void video_icon(Canvas& c) {
  // The triangle's rounded apex ends near x 67, inside the body that reaches 70, so the two join
  // without a gap.
  Shape cam = unite(rounded_rect({8, 26}, {70, 74}, 10), rounded_triangle({64, 50}, {94, 30}, {94, 70}, 3));
  badge_shadow(c, cam);
  c.fill(cam, linear({0, 26}, rgb(0x9575CD), {0, 74}, rgb(0x5E35B1)));
  c.fill(rounded_triangle({28, 36}, {54, 50}, {28, 64}, 2), rgb(0xFFFFFF));
  sheen(c, cam, 0.2f);
}

Shape car_shape() {
  Shape body = grow(polygon({{8, 64}, {9, 52}, {24, 46}, {36, 30}, {66, 30}, {80, 46}, {92, 50}, {92, 64}}), 3);
  Shape windows =
      unite(polygon({{39, 35}, {49, 35}, {49, 46}, {30, 46}}), polygon({{54, 35}, {64, 35}, {74, 46}, {54, 46}}));
  Shape s = subtract(subtract(body, windows), unite(circle({28, 66}, 12), circle({72, 66}, 12)));
  // The wheels go back in after the wells of radius 12 are cut; at 8.5 they leave a 3.5 unit ring
  // that separates them from the body.
  return unite(s, unite(circle({28, 66}, 8.5f), circle({72, 66}, 8.5f)));
}

Shape plus_shape() { return unite(capsule({50, 18}, {50, 82}, 9), capsule({18, 50}, {82, 50}, 9)); }

}  // namespace

// Draws in the 100-unit square whatever the pixel size. Names are matched exactly, and an unknown
// one gives an empty Image, which callers can test for.
Image icon(std::string_view name, int size) {
  Canvas c(size, size);
  std::string n(name);
  if (n == "coin")
    coin(c);
  else if (n == "star")
    draw_star(c, rgb(0xFFF176), rgb(0xFFB300), rgb(0xE65100));
  else if (n == "star_glow") {
    // The glow goes under the star and fades to zero alpha at radius 50, the circle's own edge, so
    // no rim shows.
    c.fill(circle({50, 52}, 50), radial({50, 52}, 50, rgb(0xFFF59D, 0.85f), rgb(0xFFD54F, 0)));
    draw_star(c, rgb(0xFFFDE7), rgb(0xFFC107), rgb(0xFF8F00));
  } else if (n == "star_empty")
    draw_star(c, rgb(0xB0BAC4), rgb(0x7D8893), rgb(0x4B5560));
  else if (n == "lock")
    lock(c);
  else if (n == "gear" || n == "settings")
    glyph(c, gear_shape());
  else if (n == "home")
    glyph(c, home_shape());
  else if (n == "pause")
    glyph(c, unite(rounded_rect({26, 18}, {43, 82}, 5), rounded_rect({57, 18}, {74, 82}, 5)));
  else if (n == "play")
    glyph(c, rounded_triangle({30, 16}, {84, 50}, {30, 84}, 6));
  else if (n == "restart")
    glyph(c, restart_shape());
  else if (n == "back" || n == "arrow_left")
    glyph(c, back_shape(true));
  else if (n == "arrow_right")
    glyph(c, back_shape(false));
  else if (n == "arrow_up")
    glyph(c, upright_arrow(true));
  else if (n == "arrow_down")
    glyph(c, upright_arrow(false));
  else if (n == "steering")
    glyph(c, steering_shape());
  else if (n == "touch")
    glyph(c, touch_shape());
  else if (n == "tilt")
    glyph(c, tilt_shape());
  else if (n == "garage")
    glyph(c, garage_shape());
  else if (n == "gift")
    gift(c);
  else if (n == "trophy")
    trophy(c);
  else if (n == "speaker")
    glyph(c, speaker_shape(true));
  else if (n == "speaker_off")
    glyph(c, unite(speaker_shape(false), unite(capsule({62, 38}, {84, 62}, 4.5f), capsule({84, 38}, {62, 62}, 4.5f))));
  else if (n == "music")
    glyph(c, music_shape());
  else if (n == "close")
    close_icon(c);
  else if (n == "pedal_gas")
    pedal(c, true);
  else if (n == "pedal_brake")
    pedal(c, false);
  else if (n == "check")
    check_icon(c);
  else if (n == "clock")
    clock_icon(c);
  else if (n == "video")
    video_icon(c);
  else if (n == "car")
    glyph(c, car_shape());
  else if (n == "plus")
    glyph(c, plus_shape());
  else
    return Image{};
  return c.image();
}

}  // namespace art
