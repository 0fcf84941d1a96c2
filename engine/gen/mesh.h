#pragma once
// Meshes the game draws, all made by code: primitives for scene files, the garage cars and the
// city kit. Units are metres, Y is up, +Z is forward; front faces wind counter-clockwise seen from
// outside and normals point outward. Colours are baked into the vertices: generic primitives are
// white so a material colour can tint them; cars, buildings and props carry their own palette.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/math.h"

namespace engine::gen {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Color color;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles, three per face
  Vec3 bounds_min, bounds_max;

  std::size_t triangle_count() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }
  void compute_bounds();
};

// Placement of a part inside a merged mesh: scale, then rotate, then move.
struct Transform {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  Vec3 apply(Vec3 p) const;
  Vec3 apply_normal(Vec3 n) const;
};

// --- primitives -------------------------------------------------------------------------------
// Every primitive is centred on the origin unless it says otherwise.
Mesh box(Vec3 size);
Mesh rounded_box(Vec3 size, float radius, int segments = 3);
// Upright along Y, from -height/2 to +height/2.
Mesh cylinder(float radius, float height, int segments = 24);
Mesh cone(float radius, float height, int segments = 16);  // base at y = 0, apex at y = height
Mesh sphere(float radius, int subdivisions = 2);           // icosphere, smooth
Mesh plane(float size_x, float size_z);                    // y = 0, facing up
// Axle along X, centred; dark tyre with a light rim and a hub on both sides.
Mesh wheel(float radius, float width, Color rim = {0.78f, 0.8f, 0.83f, 1});
// Flat ring on the ground (y = 0) facing up, e.g. a checkpoint marker.
Mesh ring(float inner_radius, float outer_radius, int segments = 48);
// Solid arrow pointing along +Z, lying flat (thickness along Y), tail at z = 0.
Mesh arrow(float length);

// --- cars -------------------------------------------------------------------------------------
enum class CarStyle { sedan, sports, suv, pickup, police, taxi, hatchback };

// Where the parts of a car sit, for the vehicle and the camera: origin on the ground under the
// centre of the car, +Z forward.
struct CarLayout {
  Vec3 size;  // overall body size (without mirrors)
  float wheel_radius = 0.34f;
  float wheel_width = 0.24f;
  // Wheel centres: front left, front right, rear left, rear right (left is +X facing +Z).
  Vec3 wheel_positions[4];
  Vec3 seat;  // driver's eye point, for an in-car camera
};
CarLayout car_layout(CarStyle style);
// Whole car; with_wheels false leaves the wheels out so the vehicle can spin its own wheel() meshes
// placed at car_layout().wheel_positions.
Mesh car(Color body, CarStyle style, bool with_wheels = true);
// The paint a style wears by default: police navy, taxi yellow, sports red...
Color car_default_colour(CarStyle style);

// --- city kit ---------------------------------------------------------------------------------
// Footprint centred on the origin, base at y = 0, door on the +Z face.
Mesh building(float width, float height, float depth, Color wall, int floors);
// Straight road along Z, from -length/2 to +length/2, top at y = 0, with edge lines and a dashed
// centre line; road_crossing is a square junction with zebra crossings on its four sides.
Mesh road_piece(float length, float width);
Mesh road_crossing(float width);
Mesh sidewalk(float length, float width);  // pavement slab with kerbs, 0.15 m high, along Z
Mesh lamp_post();                          // about 5 m high, arm and lamp facing +Z
Mesh tree();                               // trunk and a low-poly crown, about 5 m high
Mesh traffic_cone();
Mesh person(Color shirt = {0.2f, 0.45f, 0.85f, 1});  // about 1.8 m, facing +Z, feet at y = 0

// --- helpers ----------------------------------------------------------------------------------
Mesh transformed(const Mesh& mesh, const Transform& t);
void append(Mesh& into, const Mesh& part, const Transform& t = {});
Mesh merge(const std::vector<std::pair<Mesh, Transform>>& parts);
// Multiplies every vertex colour by `tint`.
Mesh tinted(Mesh mesh, Color tint);

// Meshes by name, for scene files. Sizes come from the name where it has numbers.
//
//   name                      mesh
//   box                       box({1, 1, 1})
//   box.WxHxD                 box({W, H, D}) in metres, e.g. box.2x0.5x4
//   rounded_box               rounded_box({1, 1, 1}, 0.15)
//   cylinder / cylinder.RxH   cylinder(0.5, 1) / cylinder(R, H)
//   cone                      cone(0.5, 1)
//   sphere                    sphere(0.5)
//   plane / plane.S           plane(1, 1) / plane(S, S)
//   wheel                     wheel(0.34, 0.24)
//   ring                      ring(1.6, 2.0): the checkpoint marker
//   ring.IxO                  ring(I, O), e.g. ring.1.5x2
//   arrow                     arrow(2)
//   car.STYLE.COLOUR          car(COLOUR, STYLE); STYLE: sedan sports suv pickup police taxi
//                             hatchback; COLOUR: a colour name below or six hex digits (ff8800)
//   car.STYLE                 the style's own default colour
//   car_body.STYLE.COLOUR     the same car without wheels
//   building / building.F     a 12 x (3.2 F) x 12 m block of F floors (default 6), beige
//   building.F.COLOUR         the same in COLOUR
//   road / road.L             road_piece(L, 10) (L default 20)
//   road.crossing             road_crossing(10)
//   sidewalk / sidewalk.L     sidewalk(L, 3) (L default 20)
//   lamp_post, tree, traffic_cone, person
//
// Colour names: red, blue, green, yellow, orange, white, black, silver, gray, purple, teal, pink,
// brown, beige, cream.
std::optional<Mesh> mesh_by_name(std::string_view name);
std::optional<Color> colour_by_name(std::string_view name);

}  // namespace engine::gen
