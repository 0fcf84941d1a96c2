#pragma once
// Meshes made by code: primitives for scene files and the kit that models are built from (the
// game's own cars and city kit are in art/). Units are metres, Y is up, +Z is forward; front
// faces wind counter-clockwise seen from outside and normals point outward. Colours are baked into the vertices: generic primitives are
// white so a material colour can tint them; models built on top carry their own palette.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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
// The same size as a plain dark drum with a light disc each side, for far away.
Mesh wheel_drum(float radius, float width, Color rim = {0.78f, 0.8f, 0.83f, 1});
// Flat ring on the ground (y = 0) facing up, e.g. a checkpoint marker.
Mesh ring(float inner_radius, float outer_radius, int segments = 48);
// Solid arrow pointing along +Z, lying flat (thickness along Y), tail at z = 0.
Mesh arrow(float length);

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
//   sphere.far / .distant     sphere(0.5, 1) / sphere(0.5, 0): the same, coarser
//   plane / plane.S           plane(1, 1) / plane(S, S)
//   wheel                     wheel(0.34, 0.24)
//   wheel.plain               wheel_drum(0.34, 0.24)
//   ring                      ring(1.6, 2.0): the checkpoint marker
//   ring.IxO                  ring(I, O), e.g. ring.1.5x2
//   arrow                     arrow(2)
//   KIND or KIND.REST         what add_mesh_kind(KIND) made (the game's cars and city kit: art/)
//
// Colour names: red, blue, green, yellow, orange, white, black, silver, gray, purple, teal, pink,
// brown, beige, cream.
std::optional<Mesh> mesh_by_name(std::string_view name);
std::optional<Color> colour_by_name(std::string_view name);

// A cheaper stand-in for a mesh in the shadow pass: the body plus parts placed relative to it
// (a car's body and plain wheel drums instead of its detailed wheels).
struct ShadowStandIn {
  std::string body;
  std::vector<std::pair<std::string, Transform>> parts;
};

// A kind of named mesh: gets the whole name, returns nullopt for one it does not know. Libraries
// above the engine call add_mesh_kind from static initialisers; a later kind of the same name
// replaces the earlier. `stand_in` may be empty (the mesh casts its own shadow).
using MeshMaker = std::function<std::optional<Mesh>(std::string_view name)>;
using StandInMaker = std::function<std::optional<ShadowStandIn>(std::string_view name)>;
void add_mesh_kind(std::string_view kind, MeshMaker make, StandInMaker stand_in = {});
std::optional<ShadowStandIn> shadow_stand_in(std::string_view name);
// A cheaper mesh to draw a kind with when it is far from the camera (detail smaller than a pixel
// left out), by name; kinds without one are drawn as they are at every distance.
using FarNamer = std::function<std::optional<std::string>(std::string_view name)>;
void add_far_mesh(std::string_view kind, FarNamer far);
std::optional<std::string> far_mesh_name(std::string_view name);
// The parts of a name between `sep`s ("car.sedan.red" -> car, sedan, red; empty parts kept).
std::vector<std::string_view> name_parts(std::string_view s, char sep = '.');
// Positive decimal numbers split by `sep` ("2x0.5x4" -> {2, 0.5, 4}), each at most 10000 so a typo
// in a scene cannot ask for a city-sized mesh; empty when any part is not such a number.
std::vector<float> sizes_in(std::string_view s, char sep = 'x');

}  // namespace engine::gen
