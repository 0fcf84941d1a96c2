// Pictures on a 100-unit wide canvas, y down. Controls are dark glassy shapes with a coloured band
// so they read over any street; their pressed looks sink a little and light up.
#include "game/hud/hud_pictures.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/gen/canvas.h"
#include "engine/gen/picture_registry.h"

namespace hud {

using namespace engine::gen::detail;
using engine::Color;
using engine::Vec2;
using engine::gen::Image;

namespace {

constexpr float kPi = kPi2;
const Color kShadow{0, 0, 0, 0.4f};
const Color kGlass0 = rgb(0x37414D, 0.92f), kGlass1 = rgb(0x141A21, 0.92f);
const Color kRim = rgb(0xFFFFFF, 0.55f);

// The whole text must be a number: "12x" and an empty text both give the fallback, as does a value
// too large for int.
int parse_int(std::string_view s, int fallback) {
  int v = fallback;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc{} && end == s.data() + s.size() ? v : fallback;
}

// The gauge's sweep: from the lower left (135 degrees on screen, y down) clockwise to the lower right.
constexpr float kGaugeFrom = 0.75f * kPi, kGaugeTo = 2.25f * kPi;

Image dial(int w) {
  Canvas c(w, w);
  Vec2 o{50, 50};
  c.shadow(circle(o, 47), {0, 2}, 3, kShadow);
  c.fill(circle(o, 47), radial({50, 40}, 60, rgb(0x2B3440, 0.9f), rgb(0x0C1015, 0.92f)));
  c.fill(arc(o, 46, 1.6f, 0, 2 * kPi), kRim);
  // The band's groove, ticks inside it: ten major, a minor one between.
  c.fill(arc(o, 39, 9, kGaugeFrom, kGaugeTo), rgb(0xFFFFFF, 0.1f));
  for (int i = 0; i <= 20; ++i) {
    // 21 ticks share 270 degrees, 13.5 apart. Tick 10 lands on 270 degrees, which is straight up
    // because y runs down.
    float a = kGaugeFrom + (kGaugeTo - kGaugeFrom) * static_cast<float>(i) / 20;
    Vec2 d{std::cos(a), std::sin(a)};
    bool major = i % 2 == 0;
    // Ticks all end at radius 32 and differ in where they begin, so a major one is 7 units long
    // and a minor one 3.
    float inner = major ? 25 : 29;
    c.fill(capsule(o + d * inner, o + d * 32, major ? 1.3f : 0.8f), rgb(0xFFFFFF, major ? 0.9f : 0.55f));
  }
  // The red zone at the top of the range.
  c.fill(arc(o, 31, 2.2f, kGaugeFrom + (kGaugeTo - kGaugeFrom) * 0.8f, kGaugeTo), rgb(0xFF3B30, 0.85f));
  // A faint gloss; intersecting it with the disc keeps the ellipse from spilling over the rim.
  c.fill(intersect(circle(o, 46), ellipse({42, 24}, {42, 24})), Color{1, 1, 1, 0.06f});
  return c.image();
}

// Shares its centre, its radius of 39 and its sweep with the groove in dial(), so the two pictures
// line up when stacked at one size. A change to one needs the same change in the other.
Image dial_arc(int w) {
  Canvas c(w, w);
  Vec2 o{50, 50};
  // Green to yellow to red along the sweep.
  Paint by_angle = [o](Vec2 p) {
    float a = std::atan2(p.y - o.y, p.x - o.x);
    // atan2 ends at 180 degrees while the sweep runs from 135 to 405, so smaller angles get a full
    // turn: straight up is -90, becomes 270 and gives t = 0.5. The 0.2 radians of slack keep edge
    // pixels just before the start green; with a turn added they would clamp to red.
    if (a < kGaugeFrom - 0.2f) a += 2 * kPi;
    float t = std::clamp((a - kGaugeFrom) / (kGaugeTo - kGaugeFrom), 0.0f, 1.0f);
    // Both halves meet in the same yellow at 0.55, so the colour has no step there.
    return t < 0.55f ? lerpc(rgb(0x34E27A), rgb(0xFFD54A), t / 0.55f) : lerpc(rgb(0xFFD54A), rgb(0xFF4536), (t - 0.55f) / 0.45f);
  };
  c.fill(arc(o, 39, 8, kGaugeFrom, kGaugeTo), by_angle);
  c.fill(arc(o, 41.5f, 2, kGaugeFrom, kGaugeTo), Color{1, 1, 1, 0.3f});
  return c.image();
}

Image dial_tip(int w) {
  Canvas c(w, w);
  c.fill(circle({50, 50}, 48), radial({50, 50}, 48, rgb(0xFFFFFF, 0.8f), rgb(0xFFFFFF, 0)));
  c.fill(circle({50, 50}, 22), rgb(0xFFFFFF));
  c.fill(circle({50, 50}, 12), rgb(0xFFE9A8));
  return c.image();
}

Image map_frame(int w) {
  Canvas c(w, w);
  // Only the ring between the two shapes is painted, which leaves the middle transparent for the
  // map beneath.
  Shape outer = rounded_rect({1, 1}, {99, 99}, 12), inner = rounded_rect({4, 4}, {96, 96}, 9);
  c.fill(subtract(outer, inner), linear({0, 0}, rgb(0xE6EDF5), {0, 100}, rgb(0x8C9AA8)));
  c.fill(subtract(inner, rounded_rect({5.2f, 5.2f}, {94.8f, 94.8f}, 8)), rgb(0x000000, 0.45f));
  return c.image();
}

Image player_marker(int w, int frame) {
  Canvas c(w, w);
  // One frame is 360 / 16 = 22.5 degrees, so frame 4 is a quarter turn. Minimap picks the frame
  // with heading_frame(), which counts in the same steps.
  float turn = 2 * kPi * static_cast<float>(frame) / kHeadingFrames;
  Shape arrow = polygon({{50, 8}, {84, 88}, {50, 70}, {16, 88}});
  // The shape is turned before it is painted, so the gradient below stays fixed to the canvas and
  // the light comes from the top at any heading.
  arrow = rotated(grow(arrow, 2), {50, 54}, turn);
  c.shadow(arrow, {0, 0}, 5, rgb(0x000000, 0.6f));
  c.fill(grow(arrow, 6), rgb(0xFFFFFF));
  c.fill(arrow, linear({0, 10}, rgb(0x4FC3FF), {0, 90}, rgb(0x1565C0)));
  return c.image();
}

Image dot_marker(int w, Color a, Color b) {
  Canvas c(w, w);
  Vec2 o{50, 50};
  c.shadow(circle(o, 36), {0, 0}, 6, rgb(0x000000, 0.6f));
  c.fill(circle(o, 40), rgb(0xFFFFFF));
  // Each half plane takes one side of the disc. The opponent passes two near oranges and reads as
  // one dot, while the police marker shows its two colours side by side.
  c.fill(intersect(circle(o, 32), half_plane(o, {1, 0})), a);
  c.fill(intersect(circle(o, 32), half_plane(o, {-1, 0})), b);
  return c.image();
}

Image target_marker(int w) {
  Canvas c(w, w);
  Vec2 o{50, 50};
  c.shadow(circle(o, 40), {0, 0}, 6, rgb(0x000000, 0.6f));
  // Discs go on from large to small, each covering the middle of the one before; what stays
  // visible of the gold is the ring between radius 40 and 27.
  c.fill(circle(o, 44), rgb(0x3A2A00));
  c.fill(circle(o, 40), rgb(0xFFD23F));
  c.fill(circle(o, 27), rgb(0x3A2A00));
  c.fill(circle(o, 23), rgb(0xFFFFFF));
  c.fill(circle(o, 12), rgb(0xFF9F1C));
  return c.image();
}

// A mission offer on the map: a map pin in the mission's colour with a white flag in its head.
Image offer_marker(int w, Color body) {
  Canvas c(w, w);
  // The triangle starts where the head is as wide as it is: 18 units below the centre a circle of
  // radius 30 is sqrt(900 - 324) = 24 to either side, matching 26 and 74. Moving one without the
  // other leaves a notch in the outline.
  Shape pin = unite(circle({50, 38}, 30), polygon({{26, 56}, {74, 56}, {50, 96}}));
  c.shadow(pin, {0, 2}, 5, rgb(0x000000, 0.6f));
  c.fill(grow(pin, 5), rgb(0xFFFFFF));
  // Both shades come from the body colour, so a new mission needs just one entry in
  // offer_colour().
  c.fill(pin, linear({0, 8}, lerpc(body, rgb(0xFFFFFF), 0.25f), {0, 90}, lerpc(body, rgb(0x000000), 0.3f)));
  c.fill(capsule({40, 22}, {40, 56}, 2.6f), rgb(0xFFFFFF));
  c.fill(polygon({{41, 22}, {64, 29}, {41, 38}}), rgb(0xFFFFFF));
  return c.image();
}

// The mission the offer ring suggests next: a gold star on a dark disc.
Image next_marker(int w) {
  Canvas c(w, w);
  Vec2 o{50, 50};
  c.shadow(circle(o, 42), {0, 0}, 6, rgb(0x000000, 0.6f));
  c.fill(circle(o, 46), rgb(0xFFFFFF));
  c.fill(circle(o, 41), radial({50, 40}, 50, rgb(0x2E3A4A), rgb(0x0D1218)));
  // The same star grown by 2 lies under the gold one as its outline, so the two must keep equal
  // points and radii.
  c.fill(grow(star(o, 33, 14, 5, 0), 2), rgb(0x3A2A00));
  c.fill(star(o, 33, 14, 5, 0), linear({0, 18}, rgb(0xFFE37A), {0, 82}, rgb(0xFFA000)));
  return c.image();
}

// The offer pins' colours by mission.
std::optional<Color> offer_colour(std::string_view mission) {
  // These texts are the last part of "hud.marker.offer.MISSION". One that is not listed gives no
  // colour, and hud_picture() then returns nothing.
  if (mission == "race") return rgb(0xFFB300);
  if (mission == "driving") return rgb(0x43A047);
  if (mission == "pickup") return rgb(0x00ACC1);
  if (mission == "drift") return rgb(0xE53935);
  if (mission == "destruction") return rgb(0xF4511E);
  if (mission == "narrow") return rgb(0x8E24AA);
  if (mission == "checkpoint") return rgb(0x1E88E5);
  if (mission == "police") return rgb(0x3949AB);
  if (mission == "car") return rgb(0x7CB342);
  return std::nullopt;
}

// A pedal plate: a rounded body with grip ridges and a coloured band at its foot.
Image pedal(int w, float height_units, Color band, bool pressed) {
  // Heights are in the canvas's units, 100 to the width: the gas pedal's 150 at 128 pixels wide
  // gives 192 rows.
  Canvas c(w, static_cast<int>(std::lround(static_cast<float>(w) * height_units / 100)));
  // Added to the body and its details alike so that they sink as one piece, while the shadow gets
  // shorter. There is room for it: the pressed outline ends 2.5 units above the canvas's bottom.
  float sink = pressed ? 3 : 0;
  float h = height_units;
  Shape body = rounded_rect({8, 6 + sink}, {92, h - 8 + sink}, 16);
  c.shadow(body, {0, pressed ? 1.5f : 4.0f}, pressed ? 2.5f : 5.0f, kShadow);
  c.fill(grow(body, 2.5f), pressed ? lerpc(band, rgb(0xFFFFFF), 0.35f) : rgb(0xFFFFFF, 0.5f));
  c.fill(body, linear({0, 6}, pressed ? rgb(0x2A323C) : rgb(0x4A5562), {0, h}, pressed ? rgb(0x0E1216) : rgb(0x1C232B)));
  // The band at the foot is drawn with square corners and relies on this clip for the body's
  // rounded ones.
  c.clip(body);
  float ridge_bottom = h - 30 + sink;
  // The start and the end both include the sink, so a press never changes the number of ridges: 10
  // on the gas pedal (18 to 117, below 120) and 5 on the brake (18 to 62, below 70).
  for (float y = 18 + sink; y < ridge_bottom; y += 11)
    c.fill(capsule({22, y}, {78, y}, 2.6f), pressed ? rgb(0x000000, 0.45f) : rgb(0x000000, 0.35f));
  for (float y = 18 + sink; y < ridge_bottom; y += 11) c.fill(capsule({22, y + 2.2f}, {78, y + 2.2f}, 1), rgb(0xFFFFFF, 0.12f));
  c.fill(rounded_rect({8, h - 24 + sink}, {92, h - 8 + sink}, 0), pressed ? lerpc(band, rgb(0xFFFFFF), 0.25f) : band);
  c.fill(rounded_rect({8, h - 24 + sink}, {92, h - 20 + sink}, 0), rgb(0xFFFFFF, 0.3f));
  c.clear_clip();
  if (!pressed) c.fill(intersect(body, ellipse({36, 14}, {44, 18})), Color{1, 1, 1, 0.12f});
  return c.image();
}

// A round glass button; `accent` lights its ring and face when pressed.
void round_button(Canvas& c, Color accent, bool pressed) {
  // Callers draw their symbol on top with the same 2 unit drop; if this offset changes,
  // steer_arrow() and handbrake() must follow or their symbols slip off centre.
  Vec2 o{50, 50 + (pressed ? 2.0f : 0.0f)};
  Shape disc = circle(o, 42);
  c.shadow(disc, {0, pressed ? 1.0f : 3.5f}, pressed ? 2.0f : 5.0f, kShadow);
  c.fill(grow(disc, 3), pressed ? accent : kRim);
  c.fill(disc, pressed ? linear({0, 8}, lerpc(accent, rgb(0x000000), 0.35f), {0, 92}, lerpc(accent, rgb(0x000000), 0.7f))
                       : linear({0, 8}, kGlass0, {0, 92}, kGlass1));
  c.fill(intersect(disc, ellipse({50, o.y - 22}, {34, 18})), Color{1, 1, 1, pressed ? 0.12f : 0.1f});
}

Image steer_arrow(int w, bool right, bool pressed) {
  Canvas c(w, w);
  Color accent = rgb(0x2E9BFF);
  round_button(c, accent, pressed);
  float y = 50 + (pressed ? 2.0f : 0.0f);
  float k = pressed ? 0.92f : 1.0f;
  // Negating dx mirrors the arrow, so one set of offsets serves both sides: unpressed, the tip at
  // 20 lands on x = 70 for right and x = 30 for left. A press also draws the points in to 92%.
  auto at = [&](float dx, float dy) { return Vec2{50 + (right ? dx : -dx) * k, y + dy * k}; };
  // Mirroring reverses the order in which the corners run round, so the left arrow lists them the
  // other way and both keep the same winding.
  Shape tri = grow(polygon(right ? std::vector<Vec2>{at(-12, -20), at(20, 0), at(-12, 20)}
                                 : std::vector<Vec2>{at(-12, -20), at(-12, 20), at(20, 0)}),
                   4);
  c.shadow(tri, {0, 1.5f}, 2, kShadow);
  c.fill(tri, linear({0, y - 24}, rgb(0xFFFFFF), {0, y + 24}, rgb(0xD9E2EC)));
  return c.image();
}

Image handbrake(int w, bool pressed) {
  Canvas c(w, w);
  Color accent = rgb(0xFF5A36);
  round_button(c, accent, pressed);
  Vec2 o{50, 50 + (pressed ? 2.0f : 0.0f)};
  Color ink = pressed ? rgb(0xFFFFFF) : rgb(0xFF8A65);
  // The parking-brake sign: a "P" in a ring between two brackets.
  c.fill(arc(o, 20, 4, 0, 2 * kPi), ink);
  // The brackets are arcs of about 50 degrees to either side of due left and due right, outside
  // the ring.
  c.fill(arc(o, 29, 4, 0.72f * kPi, 1.28f * kPi), ink);
  c.fill(arc(o, 29, 4, -0.28f * kPi, 0.28f * kPi), ink);
  c.fill(capsule({o.x - 5, o.y - 10}, {o.x - 5, o.y + 10}, 2.2f), ink);
  // The bowl of the P: its half circle spans y - 10 to y + 1, exactly where the two short bars
  // below join it to the stem.
  c.fill(arc({o.x, o.y - 4.5f}, 5.5f, 4.2f, -0.5f * kPi, 0.5f * kPi), ink);
  c.fill(capsule({o.x - 5, o.y - 10}, {o.x, o.y - 10}, 2.1f), ink);
  c.fill(capsule({o.x - 5, o.y + 1}, {o.x, o.y + 1}, 2.1f), ink);
  return c.image();
}

Image wheel(int w, int frame) {
  Canvas c(w, w);
  Vec2 o{50, 50};
  // Maps the frame to -1..1: frame 0 gives -1, 4 gives 0, and 2 gives -0.5, which is 60 degrees to
  // the left. The test avoids dividing by zero should there be a single frame.
  float t = kWheelFrames > 1 ? static_cast<float>(frame) / (kWheelFrames - 1) * 2 - 1 : 0;
  float turn = t * kWheelTurn * kPi / 180;
  // Turns a part about the wheel's centre. The plain rim looks the same at any angle and skips it;
  // gradients are not turned, so the light stays put while the wheel moves.
  auto r = [&](Shape s) { return rotated(std::move(s), o, turn); };
  Shape rim = arc(o, 40, 10, 0, 2 * kPi);
  c.shadow(rim, {0, 3}, 4, kShadow);
  c.fill(rim, linear({0, 8}, rgb(0x3E4752), {0, 92}, rgb(0x14191F)));
  c.fill(arc(o, 44.2f, 1.6f, 0, 2 * kPi), kRim);
  // Grips at ten and two, and the top mark that shows how far it is turned.
  c.fill(r(arc(o, 40, 10.5f, 1.05f * kPi, 1.3f * kPi)), rgb(0x1D2228));
  c.fill(r(arc(o, 40, 10.5f, 1.7f * kPi, 1.95f * kPi)), rgb(0x1D2228));
  // Centred on 1.5 pi, which is straight up with y down, so at frame 4 the mark stands at the top.
  c.fill(r(arc(o, 40, 10.5f, 1.46f * kPi, 1.54f * kPi)), rgb(0xFFB300));
  Shape spokes = unite(capsule({16, 54}, {84, 54}, 5.5f), capsule({50, 54}, {50, 86}, 6));
  c.fill(r(spokes), linear({0, 40}, rgb(0x59636F), {0, 90}, rgb(0x262D35)));
  Shape hub = circle({50, 54}, 15);
  c.fill(r(grow(hub, 2)), rgb(0x0E1216));
  c.fill(r(hub), radial({46, 48}, 18, rgb(0x5E6A77), rgb(0x2A323B)));
  c.fill(r(circle({50, 54}, 5)), rgb(0x2E9BFF));
  return c.image();
}

Image tilt_marker(int w) {
  Canvas c(w, w);
  Vec2 o{50, 50};
  // The glow reaches zero alpha at the circle's own radius, so it has no hard edge.
  c.fill(circle(o, 46), radial(o, 46, rgb(0x2E9BFF, 0.7f), rgb(0x2E9BFF, 0)));
  c.fill(circle(o, 24), rgb(0xFFFFFF));
  c.fill(circle(o, 16), rgb(0x2E9BFF));
  return c.image();
}

// A slim bar the tilt pointer slides along: dark glass with ticks and a bright centre notch.
Image tilt_track(int w) {
  // Whole division: 1024 gives 64 rows, and the smallest allowed width of 16 still gives one.
  Canvas c(w, w / 16);
  float h = 100.0f / 16;
  Shape bar = rounded_rect({1, h * 0.25f}, {99, h * 0.75f}, h * 0.25f);
  c.shadow(bar, {0, 0.3f}, 0.6f, kShadow);
  c.fill(bar, linear({0, 0}, kGlass0, {0, h}, kGlass1));
  // Ticks stand at 10 to 90, leaving the ends free. The fifth, at 50, is the notch where TiltLook
  // puts the pointer for zero steering.
  for (int i = 1; i < 10; ++i) {
    float x = static_cast<float>(i) * 10;
    bool centre = i == 5;
    c.fill(capsule({x, h * (centre ? 0.1f : 0.38f)}, {x, h * (centre ? 0.9f : 0.62f)}, centre ? 0.7f : 0.35f),
           centre ? rgb(0x2E9BFF) : rgb(0xFFFFFF, 0.45f));
  }
  return c.image();
}

}  // namespace

// Takes the name apart from the outside in: the "hud." prefix, then an "@N" size, then ".pressed".
// What is left is compared with the known pictures, and a name that matches none gives nothing.
std::optional<Image> hud_picture(std::string_view name) {
  if (name.substr(0, 4) != "hud.") return std::nullopt;
  name = name.substr(4);
  int size = 0;
  if (auto at = name.rfind('@'); at != std::string_view::npos) {
    // "dial@128" asks for 128 pixels; "dial@" and "dial@big" become -1 and are refused by the
    // range check.
    size = parse_int(name.substr(at + 1), -1);
    // A typo in a scene must not allocate a huge picture.
    if (size < 16 || size > 1024) return std::nullopt;
    name = name.substr(0, at);
  }
  // Zero stands for "no size given"; an explicit "@0" has already been refused, so the two cannot
  // be confused.
  auto pick = [&](int fallback) { return size ? size : fallback; };
  // Reads the number after a prefix: "wheel.8" gives 8, while "wheel.9" and "wheel.x" give -1 and
  // fall through to the later tests.
  auto frame_after = [&](std::string_view prefix, int count) {
    if (name.substr(0, prefix.size()) != prefix) return -1;
    int i = parse_int(name.substr(prefix.size()), -1);
    return i >= 0 && i < count ? i : -1;
  };
  // Only the pedals, the handbrake and the arrows are looked up by base. The others compare the
  // full name, so "dial.pressed" is unknown and not quietly drawn as the plain dial.
  bool pressed = name.size() > 8 && name.substr(name.size() - 8) == ".pressed";
  std::string_view base = pressed ? name.substr(0, name.size() - 8) : name;

  if (name == "dial") return dial(pick(256));
  if (name == "dial_arc") return dial_arc(pick(256));
  if (name == "dial_tip") return dial_tip(pick(64));
  if (name == "map_frame") return map_frame(pick(256));
  if (int f = frame_after("marker.player.", kHeadingFrames); f >= 0) return player_marker(pick(64), f);
  if (name == "marker.opponent") return dot_marker(pick(64), rgb(0xFF9800), rgb(0xFF6D00));
  if (name == "marker.police") return dot_marker(pick(64), rgb(0x1E63FF), rgb(0xFF2D2D));
  if (name == "marker.target") return target_marker(pick(64));
  if (name == "marker.next") return next_marker(pick(64));
  if (name.substr(0, 13) == "marker.offer.")
    if (auto colour = offer_colour(name.substr(13))) return offer_marker(pick(64), *colour);
  if (base == "pedal.gas") return pedal(pick(128), 150, rgb(0x2ECC71), pressed);
  if (base == "pedal.brake") return pedal(pick(128), 100, rgb(0xFF4436), pressed);
  if (base == "handbrake") return handbrake(pick(128), pressed);
  if (base == "arrow.left") return steer_arrow(pick(128), false, pressed);
  if (base == "arrow.right") return steer_arrow(pick(128), true, pressed);
  if (int f = frame_after("wheel.", kWheelFrames); f >= 0) return wheel(pick(256), f);
  if (name == "tilt.marker") return tilt_marker(pick(64));
  if (name == "tilt.track") return tilt_track(pick(1024));
  return std::nullopt;
}

namespace {
// The comma expression makes the registration run while the program's globals are set up, without
// a call from elsewhere; the bool merely gives it something to initialise.
const bool registered = (engine::gen::register_pictures("hud.", hud_picture), true);
}  // namespace

}  // namespace hud
