// The rest of the city kit: houses, warehouses, the harbour's crane and containers, traffic lights,
// benches, the fountain, the clock tower and railings.
#include <algorithm>
#include <cmath>

#include "art/city_kit.h"
#include "engine/gen/mesh_build.h"

namespace art {

using namespace engine;
using namespace engine::gen;
using namespace engine::gen::detail;

namespace {

// Holds the same value as kMetal in city_kit.cpp. Each lives in its own unnamed namespace, so
// changing the grey here leaves the lamp posts there as they are.
const Color kMetal{0.3f, 0.32f, 0.35f, 1};
const Color kDarkMetal{0.14f, 0.15f, 0.17f, 1};
const Color kGlass{0.2f, 0.3f, 0.42f, 1};
const Color kStone{0.72f, 0.7f, 0.66f, 1};

// Windows on the four walls of a box standing on the ground: one per bay per floor. `far`: the
// pane alone, flat on the wall, for drawing far away.
void windows(MeshBuilder& b, float width, float depth, int floors, float floor_h, Color frame, bool far) {
  // Sides run +Z, -Z, +X, -X: the first two spread their bays along X, the others along Z, and odd
  // sides take the negative sign.
  for (int side = 0; side < 4; ++side) {
    bool along_x = side < 2;
    float len = along_x ? width : depth;
    // The 2 cm offset leaves the 5 cm thick frame box sunk 5 mm into the wall, so no gap shows
    // behind it.
    float face = (along_x ? depth : width) / 2 + 0.02f;
    float sign = side % 2 == 0 ? 1.0f : -1.0f;
    // Truncating keeps each bay at least 3.2 m wide on walls that long, enough for the 1.5 m
    // frame. A 10 m wall gets 3 bays centred at -3.33, 0 and 3.33.
    int bays = std::max(1, static_cast<int>(len / 3.2f));
    for (int f = 0; f < floors; ++f)
      for (int i = 0; i < bays; ++i) {
        float u = -len / 2 + len * (static_cast<float>(i) + 0.5f) / static_cast<float>(bays);
        float y = floor_h * (static_cast<float>(f) + 0.55f);
        Vec3 c = along_x ? Vec3{u, y, sign * face} : Vec3{sign * face, y, u};
        Vec3 size = along_x ? Vec3{1.3f, 1.3f, 0.05f} : Vec3{0.05f, 1.3f, 1.3f};
        if (far) {
          Vec3 n = along_x ? Vec3{0, 0, sign} : Vec3{sign, 0, 0};
          // Up cross normal gives the direction along the wall, so the corners below run the same
          // way round on all four sides as seen from outside.
          Vec3 t = cross(Vec3{0, 1, 0}, n) * 0.65f, up{0, 0.65f, 0};
          // 0.02 + 0.045 puts the pane 6.5 cm off the wall, the same plane as the front of the
          // near glass box, so the glass keeps its place when the two versions are swapped.
          Vec3 o = c + n * 0.045f;
          b.flat_quad(o - t - up, o + t - up, o + t + up, o - t + up, kGlass, n);
          continue;
        }
        // The frame is one solid box 10 cm larger than the pane on every edge. The glass box is
        // pushed 2 cm further out, otherwise the frame would hide it.
        b.box(c, size + Vec3{along_x ? 0.2f : 0, 0.2f, along_x ? 0 : 0.2f}, frame);
        b.box(c + (along_x ? Vec3{0, 0, sign * 0.02f} : Vec3{sign * 0.02f, 0, 0}), size, kGlass);
      }
  }
}

}  // namespace

Mesh house(float width, float depth, int floors, Color wall, Color roof, bool far) {
  MeshBuilder b;
  // Clamped before the height is worked out, so zero or negative floors still give a 3 m house
  // with one row of windows.
  floors = std::max(1, floors);
  const float fh = 3.0f, h = fh * static_cast<float>(floors);
  b.box({0, h / 2, 0}, {width, h, depth}, wall);
  windows(b, width, depth, floors, fh, shade(wall, 0.6f), far);
  // Pitched roof: a prism with the ridge along X, eaves overhanging a little.
  const float hw = width / 2 + 0.4f, hd = depth / 2 + 0.5f, rise = std::min(depth * 0.35f, 3.5f);
  b.flat_quad({-hw, h, -hd}, {hw, h, -hd}, {hw, h + rise, 0}, {-hw, h + rise, 0}, roof, {0, 1, -1});
  b.flat_quad({-hw, h, hd}, {-hw, h + rise, 0}, {hw, h + rise, 0}, {hw, h, hd}, shade(roof, 0.9f), {0, 1, 1});
  // The gable ends stand at the wall, not at the overhang, and peak at 95% of the rise to stay
  // beneath the slopes. With a depth of 10 the rise is 3.5 and the peak stops 17.5 cm under the
  // ridge.
  b.flat_triangle({-width / 2, h, -depth / 2}, {-width / 2, h, depth / 2}, {-width / 2, h + rise * 0.95f, 0}, wall, {-1, 0, 0});
  b.flat_triangle({width / 2, h, -depth / 2}, {width / 2, h + rise * 0.95f, 0}, {width / 2, h, depth / 2}, wall, {1, 0, 0});
  // Closes the roof from below, so the overhanging eaves have an underside when seen from the
  // street.
  b.flat_quad({-hw, h - 0.02f, -hd}, {hw, h - 0.02f, -hd}, {hw, h - 0.02f, hd}, {-hw, h - 0.02f, hd}, shade(roof, 0.5f),
              {0, -1, 0});
  // Door and its step on +Z.
  b.box({0, 1.1f, depth / 2 + 0.03f}, {1.1f, 2.2f, 0.06f}, Color{0.35f, 0.22f, 0.14f, 1});
  b.box({0, 0.08f, depth / 2 + 0.5f}, {1.8f, 0.16f, 1.0f}, kStone);
  // Chimney.
  b.box({width * 0.28f, h + rise * 0.7f, -depth * 0.12f}, {0.7f, rise * 1.2f, 0.7f}, shade(wall, 0.7f));
  return b.finish();
}

Mesh warehouse(float width, float depth, float height, Color wall) {
  MeshBuilder b;
  b.box({0, height / 2, 0}, {width, height, depth}, wall);
  // Ribbed cladding: vertical strips a shade darker.
  for (float x = -width / 2 + 1.5f; x < width / 2 - 1; x += 3)
    for (float s : {-1.0f, 1.0f}) b.box({x, height / 2, s * (depth / 2 + 0.04f)}, {0.25f, height, 0.08f}, shade(wall, 0.8f));
  // Shallow gable roof, ridge along X.
  const float hw = width / 2 + 0.3f, hd = depth / 2 + 0.3f, rise = depth * 0.12f;
  const Color roof = shade(wall, 0.55f);
  // Unlike the house, the rise has no cap and grows with depth: 20 m deep gives 2.4 m.
  b.flat_quad({-hw, height, -hd}, {hw, height, -hd}, {hw, height + rise, 0}, {-hw, height + rise, 0}, roof, {0, 1, -1});
  b.flat_quad({-hw, height, hd}, {-hw, height + rise, 0}, {hw, height + rise, 0}, {hw, height, hd}, roof, {0, 1, 1});
  b.flat_triangle({-width / 2, height, -depth / 2}, {-width / 2, height, depth / 2}, {-width / 2, height + rise, 0}, wall,
                  {-1, 0, 0});
  b.flat_triangle({width / 2, height, -depth / 2}, {width / 2, height + rise, 0}, {width / 2, height, depth / 2}, wall,
                  {1, 0, 0});
  // Loading door with a yellow-black band over it, and a row of high windows.
  float door_w = std::min(8.0f, width * 0.4f), door_h = std::min(5.0f, height * 0.75f);
  // The door's front is 15 cm off the wall and the ribs reach only 8 cm, so it covers those that
  // run behind it. The striped band above clears them in the same way.
  b.box({0, door_h / 2, depth / 2 + 0.1f}, {door_w, door_h, 0.1f}, Color{0.55f, 0.58f, 0.6f, 1});
  for (int i = 0; i < 8; ++i) {
    // Centres of eight equal blocks that together span the door: an 8 m door gives 1 m blocks from
    // -3.5 to 3.5, yellow first and black last.
    float x = -door_w / 2 + door_w * (static_cast<float>(i) + 0.5f) / 8;
    b.box({x, door_h + 0.25f, depth / 2 + 0.12f}, {door_w / 8, 0.5f, 0.05f},
          i % 2 ? Color{0.1f, 0.1f, 0.1f, 1} : Color{0.95f, 0.75f, 0.1f, 1});
  }
  // Stopping 1.5 m before the corner leaves at least 0.3 m of wall beyond the last 2.4 m pane. A
  // 20 m wall gets five, at -8, -4, 0, 4 and 8.
  for (float x = -width / 2 + 2; x < width / 2 - 1.5f; x += 4)
    b.box({x, height - 1.2f, -depth / 2 - 0.06f}, {2.4f, 0.9f, 0.06f}, kGlass);
  return b.finish();
}

Mesh traffic_light() {
  MeshBuilder b;
  b.lathe({{0, 3.4f}, {0.08f, 3.4f}, {0.1f, 0}, {0, 0}}, {kDarkMetal}, 10);
  b.box({0, 3.3f, 1.4f}, {0.1f, 0.1f, 2.8f}, kDarkMetal);
  // The top of the head is at 3.3 m, inside the arm, so it hangs without a gap; its underside is
  // 2.2 m above the ground.
  b.box({0, 2.75f, 2.7f}, {0.38f, 1.1f, 0.3f}, kDarkMetal);  // the head, lamps facing -Z
  b.box({0, 1.2f, -0.12f}, {0.25f, 0.35f, 0.12f}, Color{0.85f, 0.75f, 0.1f, 1});  // push button
  return b.finish();
}

Mesh crane() {
  MeshBuilder b;
  const Color yellow{0.95f, 0.7f, 0.1f, 1}, red{0.75f, 0.15f, 0.1f, 1};
  // Four legs on a portal, a cabin, a tower and a jib over the water.
  for (float x : {-4.0f, 4.0f})
    for (float z : {-4.0f, 4.0f}) b.box({x, 6, z}, {0.8f, 12, 0.8f}, yellow);
  for (float z : {-4.0f, 4.0f}) b.box({0, 11.6f, z}, {8.8f, 0.8f, 0.8f}, yellow);
  for (float x : {-4.0f, 4.0f}) b.box({x, 11.6f, 0}, {0.8f, 0.8f, 8.8f}, yellow);
  b.box({0, 13, 0}, {5, 2, 5}, yellow);
  // The mast runs from the top of the block at 14 m up to the jib's centre line at 28 m. Parts
  // overlap where they meet, so a change of height here has to be carried through to the jib,
  // counterweight and cable.
  b.box({0, 21, 0}, {1.6f, 14, 1.6f}, yellow);
  b.box({1.5f, 14.5f, 2}, {2.4f, 2.2f, 2.4f}, red);
  b.box({0, 28, 8}, {1.2f, 1.2f, 30}, yellow);      // jib
  b.box({0, 28, -9}, {1.2f, 1.2f, 6}, yellow);      // counter-jib
  b.box({0, 26.5f, -11}, {2.6f, 2.4f, 2.4f}, kMetal);  // counterweight
  // Spans 10.5 to 27.5 m, ending just inside the jib above and the hook block below.
  b.box({0, 19, 21}, {0.08f, 17, 0.08f}, kDarkMetal);  // cable
  b.box({0, 10.3f, 21}, {1.6f, 0.5f, 1.2f}, kDarkMetal);  // hook block
  return b.finish();
}

Mesh shipping_container_far(Color colour) {
  MeshBuilder b;
  // The shade approximates the average of the ribbed side: ribs at 0.8 cover 0.2 of every 0.45 m
  // and 2.4 of the 2.6 m height, about 41%, which comes to roughly 0.92.
  b.box({0, 1.3f, 0}, {2.4f, 2.6f, 6}, shade(colour, 0.92f));
  return b.finish();
}

Mesh shipping_container(Color colour) {
  MeshBuilder b;
  b.box({0, 1.3f, 0}, {2.4f, 2.6f, 6}, colour);
  // Thirteen ribs a side. The limit is a little over 2.7 because repeated float additions may
  // overshoot it, which would drop the last rib.
  for (float z = -2.7f; z <= 2.71f; z += 0.45f)
    for (float s : {-1.0f, 1.0f}) b.box({s * 1.22f, 1.3f, z}, {0.05f, 2.4f, 0.2f}, shade(colour, 0.8f));
  b.box({0, 1.3f, 3.02f}, {2.3f, 2.5f, 0.05f}, shade(colour, 0.85f));
  return b.finish();
}

Mesh bench() {
  MeshBuilder b;
  const Color wood{0.55f, 0.36f, 0.2f, 1};
  for (float x : {-0.8f, 0.8f}) b.box({x, 0.22f, 0}, {0.08f, 0.44f, 0.5f}, kDarkMetal);
  b.box({0, 0.46f, 0}, {1.9f, 0.06f, 0.5f}, wood);
  // The backrest is on the -Z edge, so whoever sits here faces +Z.
  b.box({0, 0.8f, -0.24f}, {1.9f, 0.35f, 0.05f}, wood);
  return b.finish();
}

Mesh fountain() {
  MeshBuilder b;
  const Color water{0.3f, 0.55f, 0.8f, 1};
  b.lathe({{0, 0.6f}, {3.5f, 0.6f}, {3.5f, 0}, {0, 0}}, {kStone, kStone, kStone}, 24);
  // The water's top lies 2 cm above the solid stone drum, which would otherwise hide it, and its
  // smaller radius leaves a 0.4 m stone rim.
  b.lathe({{0, 0.62f}, {3.1f, 0.62f}, {3.1f, 0.5f}, {0, 0.5f}}, {water, water, water}, 24);
  b.lathe({{0, 2.2f}, {0.3f, 2.2f}, {0.25f, 0.6f}, {0, 0.6f}}, {kStone, kStone, kStone}, 12);
  b.lathe({{0, 2.4f}, {1.2f, 2.25f}, {1.1f, 2.0f}, {0, 2.0f}}, {kStone, kStone, kStone}, 16);
  // The jet's foot at 2.3 m is below the bowl's surface there, so the join stays hidden.
  b.lathe({{0, 3.3f}, {0.12f, 3.2f}, {0.35f, 2.3f}, {0, 2.3f}}, {water, water, water}, 10);
  return b.finish();
}

Mesh clock_tower() {
  MeshBuilder b;
  const Color brick{0.62f, 0.3f, 0.22f, 1}, copper{0.35f, 0.62f, 0.52f, 1};
  b.box({0, 1, 0}, {11, 2, 11}, kStone);
  b.box({0, 17, 0}, {8, 30, 8}, brick);
  for (float y = 6; y < 31; y += 6) b.box({0, y, 0}, {8.3f, 0.5f, 8.3f}, kStone);
  b.box({0, 35, 0}, {9, 8, 9}, kStone);
  // A clock face on each side.
  for (int side = 0; side < 4; ++side) {
    Quat q = Quat::axis_angle({0, 1, 0}, kPi / 2 * static_cast<float>(side));
    Mesh face = cylinder(2.8f, 0.2f, 24);
    for (Vertex& v : face.vertices) v.color = Color{0.96f, 0.94f, 0.86f, 1};
    // The right-hand rotation acts first: it tips the upright cylinder so its flat end faces +Z,
    // then q turns it to its side of the tower.
    b.append(face, {q.rotate({0, 35, 4.55f}), q * Quat::axis_angle({1, 0, 0}, kPi / 2), {1, 1, 1}});
    // The box is not rotated, only its centre is, so the width and thickness swap between X and Z
    // for the sides facing along X.
    Vec3 hand = side % 2 == 0 ? Vec3{0.25f, 1.9f, 0.1f} : Vec3{0.1f, 1.9f, 0.25f};
    b.box(q.rotate({0, 35.9f, 4.7f}), hand, kDarkMetal);
  }
  // The eighth turn lines the four-sided roof up with the walls. Its corners are 6.5 m out, so its
  // sides are about 4.6 m from the axis, just past the 4.5 m walls.
  b.append(tinted(cone(6.5f, 9, 4), copper), {{0, 39, 0}, Quat::axis_angle({0, 1, 0}, kPi / 4), {1, 1, 1}});
  b.lathe({{0, 50}, {0.15f, 48}, {0.15f, 47.9f}, {0, 47.9f}}, {kDarkMetal, kDarkMetal, kDarkMetal}, 6);
  return b.finish();
}

Mesh railing(float length) {
  MeshBuilder b;
  b.box({0, 0.95f, 0}, {0.12f, 0.1f, length}, kMetal);
  b.box({0, 0.5f, 0}, {0.06f, 0.06f, length}, kMetal);
  // At least two posts, which also keeps the division by posts - 1 below from being by zero.
  int posts = std::max(2, static_cast<int>(length / 2.5f) + 1);
  for (int i = 0; i < posts; ++i) {
    // Posts are spread evenly with one on each end: 10 m gives five, 2.5 m apart, while 6 m gives
    // three, 3 m apart.
    float z = -length / 2 + length * static_cast<float>(i) / static_cast<float>(posts - 1);
    b.box({0, 0.5f, z}, {0.1f, 1.0f, 0.1f}, kMetal);
  }
  return b.finish();
}

}  // namespace art
