#pragma once
// Internal helpers shared by the mesh generators: a builder that keeps every face wound
// counter-clockwise around its outward normal, so no generator has to get the order right by hand.
#include <array>
#include <vector>

#include "engine/gen/mesh.h"

namespace engine::gen::detail {

constexpr float kPi = 3.14159265358979f;

inline Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

class MeshBuilder {
 public:
  uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv, Color c);
  // Triangle of existing vertices; flipped if its winding disagrees with the vertices' normals.
  void triangle(uint32_t a, uint32_t b, uint32_t c);
  // Flat triangle and flat quad (corners in perimeter order); `outward` only picks the side.
  void flat_triangle(Vec3 a, Vec3 b, Vec3 c, Color col, Vec3 outward);
  void flat_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, Vec3 outward,
                 std::array<Vec2, 4> uv = {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}});
  // Hexahedron from eight corners: bottom ring then top ring, each (-x,-z) (+x,-z) (+x,+z) (-x,+z).
  // Face colours: bottom, top, back (-z), right (+x), front (+z), left (-x).
  // `skip` is a bit mask of faces left out, for faces hidden against another part.
  void hexa(const std::array<Vec3, 8>& c, const std::array<Color, 6>& face_colours, unsigned skip = 0);
  void hexa(const std::array<Vec3, 8>& c, Color colour);
  void box(Vec3 centre, Vec3 size, Color colour);
  // A thin coloured patch laid on face `face` of a hexa (same corner order as hexa), covering the
  // face's (u, v) range: u runs along the face horizontally, v from bottom to top.
  void decal(const std::array<Vec3, 8>& c, int face, float u0, float u1, float v0, float v1, Color colour,
             float lift = 0.006f);
  // Polygon in the plane spanned by `u` and `v` (counter-clockwise or not), extruded along
  // `w` from w0 to w1. Caps and sides get their own colours.
  void extrude(const std::vector<Vec2>& poly, Vec3 origin, Vec3 u, Vec3 v, Vec3 w, float w0, float w1, Color cap,
               Color side);
  // Surface of revolution around +Y. `profile` holds (radius, y) points from the top centre down
  // the outside to the bottom centre; one colour per profile segment; smooth around the axis.
  void lathe(const std::vector<Vec2>& profile, const std::vector<Color>& colours, int segments, Vec3 centre = {});
  void append(const Mesh& m, const Transform& t = {});
  Mesh finish();

 private:
  Mesh mesh_;
};

// Ear clipping; returns index triples into `poly` (which must be simple).
std::vector<std::array<int, 3>> triangulate(const std::vector<Vec2>& poly);

}  // namespace engine::gen::detail
