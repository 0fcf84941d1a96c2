/*
 * Builds triangle meshes from formulas: boxes, surfaces of revolution, extruded outlines, a
 * subdivided sphere and wheels made of these. A primitive fills a MeshBuilder, whose shape methods
 * come down to vertex() and triangle(), then calls finish() to compute the bounds and take the
 * mesh. Generators need not track winding, because triangle() orders its corners to agree with the
 * normals stored in their vertices; those vertices must exist, with outward normals, before the
 * triangle is added. Finished meshes are combined by the free append(), which bakes a Transform
 * into copied vertices and shifts the indices; transformed(), merge() and MeshBuilder::append() go
 * through it.
 */
#include "engine/gen/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/gen/mesh_build.h"

namespace engine::gen {

using namespace detail;

void Mesh::compute_bounds() {
  if (vertices.empty()) {
    bounds_min = bounds_max = {};
    return;
  }
  // Starting from a real vertex rather than from zero keeps the origin out of the box when the
  // mesh lies entirely to one side of it.
  bounds_min = bounds_max = vertices[0].position;
  for (const Vertex& v : vertices) {
    bounds_min = {std::min(bounds_min.x, v.position.x), std::min(bounds_min.y, v.position.y),
                  std::min(bounds_min.z, v.position.z)};
    bounds_max = {std::max(bounds_max.x, v.position.x), std::max(bounds_max.y, v.position.y),
                  std::max(bounds_max.z, v.position.z)};
  }
}

Vec3 Transform::apply(Vec3 p) const {
  return rotation.rotate({p.x * scale.x, p.y * scale.y, p.z * scale.z}) + position;
}

// Position is left out because a normal is a direction. The scale components must be non-zero,
// since they are divisors. With scale {2, 1, 1} a normal of (0.71, 0.71, 0) becomes (0.35, 0.71,
// 0) before normalizing, leaning towards Y as the stretched surface does.
Vec3 Transform::apply_normal(Vec3 n) const {
  // Inverse-transpose of the scale keeps normals perpendicular under non-uniform scaling.
  return rotation.rotate({n.x / scale.x, n.y / scale.y, n.z / scale.z}).normalized();
}

namespace detail {

// The returned index stays valid as the mesh grows, because vertices are only ever added at the
// end.
uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, Vec2 uv, Color c) {
  mesh_.vertices.push_back({p, n, uv, c});
  return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::triangle(uint32_t a, uint32_t b, uint32_t c) {
  const Vertex& va = mesh_.vertices[a];
  const Vertex& vb = mesh_.vertices[b];
  const Vertex& vc = mesh_.vertices[c];
  // The length of g is twice the triangle's area and its direction is the side the current order
  // faces. A dropped triangle leaves its vertices in the mesh.
  Vec3 g = cross(vb.position - va.position, vc.position - va.position);
  if (g.length() < 1e-10f) return;  // degenerate (e.g. at a lathe's axis)
  // The three normals vote by their sum, so a smooth surface whose corner normals differ still
  // gets one clear side. Swapping two corners reverses the winding without touching the vertices,
  // which other triangles may share.
  Vec3 n = va.normal + vb.normal + vc.normal;
  if (dot(g, n) < 0) std::swap(b, c);
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

void MeshBuilder::flat_triangle(Vec3 a, Vec3 b, Vec3 c, Color col, Vec3 outward) {
  Vec3 n = cross(b - a, c - a).normalized();
  // Corners and normal are flipped together, so the winding already matches when triangle() checks
  // it. `outward` needs only the right half-space, not unit length or an exact direction.
  if (dot(n, outward) < 0) {
    std::swap(b, c);
    n = -n;
  }
  uint32_t i = vertex(a, n, {0, 0}, col);
  vertex(b, n, {1, 0}, col);
  vertex(c, n, {0, 1}, col);
  triangle(i, i + 1, i + 2);
}

// The normal comes from the diagonals, so it still exists when two neighbouring corners coincide
// and the quad is really a triangle. For (0,0,0) (1,0,0) (1,0,1) (0,0,1) the cross product is
// (0,-2,0), facing down; an upward `outward` then swaps b and d, which walks the same perimeter
// the other way. Their UVs are swapped too, so the texture stays attached to the same corners.
void MeshBuilder::flat_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, Vec3 outward, std::array<Vec2, 4> uv) {
  Vec3 n = cross(c - a, d - b).normalized();
  if (dot(n, outward) < 0) {
    std::swap(b, d);
    std::swap(uv[1], uv[3]);
    n = -n;
  }
  uint32_t i = vertex(a, n, uv[0], col);
  vertex(b, n, uv[1], col);
  vertex(c, n, uv[2], col);
  vertex(d, n, uv[3], col);
  triangle(i, i + 1, i + 2);
  triangle(i, i + 2, i + 3);
}

namespace {
// Corner indices of each hexa face, in the decal's (u, v) order: (u0,v0) (u1,v0) (u1,v1) (u0,v1).
constexpr int kHexaFaces[6][4] = {
    {0, 1, 2, 3},  // bottom
    {4, 5, 6, 7},  // top
    {1, 0, 4, 5},  // back (-z), u runs towards -x as seen from behind
    {2, 1, 5, 6},  // right (+x), u runs towards -z
    {3, 2, 6, 7},  // front (+z), u runs towards +x as seen from the front... mirrored is fine
    {0, 3, 7, 4},  // left (-x), u runs towards +z
};

Vec3 centroid8(const std::array<Vec3, 8>& c) {
  Vec3 s;
  for (Vec3 p : c) s += p;
  return s / 8.0f;
}
}  // namespace

// The way out of each face is taken as the direction from the body's centre to the face's centre,
// so tapered and skewed bodies work as long as that centre lies behind every face. Bit f of `skip`
// matches row f of kHexaFaces: 1u << 1 leaves out the top.
void MeshBuilder::hexa(const std::array<Vec3, 8>& c, const std::array<Color, 6>& face_colours, unsigned skip) {
  Vec3 mid = centroid8(c);
  for (int f = 0; f < 6; ++f) {
    if (skip & (1u << f)) continue;
    const int* k = kHexaFaces[f];
    Vec3 fc = (c[k[0]] + c[k[1]] + c[k[2]] + c[k[3]]) / 4.0f;
    // UVs in metres along the face so tiling textures keep their scale.
    float w = (c[k[1]] - c[k[0]]).length(), h = (c[k[3]] - c[k[0]]).length();
    flat_quad(c[k[0]], c[k[1]], c[k[2]], c[k[3]], face_colours[f], fc - mid,
              {Vec2{0, 0}, Vec2{w, 0}, Vec2{w, h}, Vec2{0, h}});
  }
}

void MeshBuilder::hexa(const std::array<Vec3, 8>& c, Color colour) {
  hexa(c, {colour, colour, colour, colour, colour, colour});
}

void MeshBuilder::box(Vec3 centre, Vec3 size, Color colour) {
  Vec3 h = size * 0.5f;
  Vec3 o = centre;
  hexa({o + Vec3{-h.x, -h.y, -h.z}, o + Vec3{h.x, -h.y, -h.z}, o + Vec3{h.x, -h.y, h.z}, o + Vec3{-h.x, -h.y, h.z},
        o + Vec3{-h.x, h.y, -h.z}, o + Vec3{h.x, h.y, -h.z}, o + Vec3{h.x, h.y, h.z}, o + Vec3{-h.x, h.y, h.z}},
       colour);
}

// The patch corners are blended bilinearly: u runs along the bottom edge q0-q1 and the top edge
// q3-q2, then v goes from one to the other, so the patch follows a tapered face. The lift along
// the outward normal keeps it from sharing a depth with the face and flickering.
void MeshBuilder::decal(const std::array<Vec3, 8>& c, int face, float u0, float u1, float v0, float v1, Color colour,
                        float lift) {
  const int* k = kHexaFaces[face];
  Vec3 q0 = c[k[0]], q1 = c[k[1]], q2 = c[k[2]], q3 = c[k[3]];
  Vec3 fc = (q0 + q1 + q2 + q3) / 4.0f;
  Vec3 n = cross(q2 - q0, q3 - q1).normalized();
  if (dot(n, fc - centroid8(c)) < 0) n = -n;
  auto at = [&](float u, float v) { return lerp(lerp(q0, q1, u), lerp(q3, q2, u), v) + n * lift; };
  flat_quad(at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1), colour, n);
}

void MeshBuilder::extrude(const std::vector<Vec2>& poly_in, Vec3 origin, Vec3 u, Vec3 v, Vec3 w, float w0, float w1,
                          Color cap, Color side) {
  std::vector<Vec2> poly = poly_in;
  // Only the sign of this sum matters (it is twice the signed area). A clockwise outline is
  // reversed because the side normals below assume counter-clockwise order; working on the copy
  // keeps the indices from triangulate() in step with it.
  float area = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(poly.begin(), poly.end());
  auto at = [&](Vec2 p, float d) { return origin + u * p.x + v * p.y + w * d; };
  // The cap at w1 faces along w only if w1 is the larger end, so w0 and w1 may come in either
  // order.
  Vec3 out1 = (w1 > w0 ? w : -w).normalized();
  for (const auto& t : triangulate(poly)) {
    flat_triangle(at(poly[t[0]], w1), at(poly[t[1]], w1), at(poly[t[2]], w1), cap, out1);
    flat_triangle(at(poly[t[0]], w0), at(poly[t[1]], w0), at(poly[t[2]], w0), cap, -out1);
  }
  for (std::size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    Vec2 d = b - a;
    // Outward in the plane for a counter-clockwise polygon.
    Vec3 out = u * d.y - v * d.x;
    flat_quad(at(a, w0), at(b, w0), at(b, w1), at(a, w1), side, out);
  }
}

// Every profile segment gets its own two rings of vertices, so the normals break sharply between
// segments while staying smooth around the axis. `colours` must not be empty; when it is shorter
// than the profile, its last entry covers the remaining segments.
void MeshBuilder::lathe(const std::vector<Vec2>& profile, const std::vector<Color>& colours, int segments,
                        Vec3 centre) {
  for (std::size_t s = 0; s + 1 < profile.size(); ++s) {
    Vec2 p0 = profile[s], p1 = profile[s + 1];
    Vec2 d = p1 - p0;
    // Profile runs top to bottom on the outside, so (-dy, dr) points away from the solid.
    float nr = -d.y, ny = d.x;
    float nl = std::sqrt(nr * nr + ny * ny);
    // A repeated profile point has no direction to take a normal from. Skipping it still advances
    // s, so later segments keep their own colours.
    if (nl < 1e-9f) continue;
    nr /= nl;
    ny /= nl;
    Color col = colours[std::min(s, colours.size() - 1)];
    uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    // The first column is repeated at the end (i == segments) so that u can reach 1 there; sharing
    // the first column would squeeze the whole texture backwards into the last strip.
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      float ca = std::cos(a), sa = std::sin(a);
      Vec3 n{nr * ca, ny, nr * sa};
      float u = static_cast<float>(i) / static_cast<float>(segments);
      vertex(centre + Vec3{p0.x * ca, p0.y, p0.x * sa}, n, {u, static_cast<float>(s)}, col);
      vertex(centre + Vec3{p1.x * ca, p1.y, p1.x * sa}, n, {u, static_cast<float>(s + 1)}, col);
    }
    // Where a profile end lies on the axis, one ring collapses to a point and one of these two
    // triangles has no area; triangle() drops it, leaving a clean fan.
    for (int i = 0; i < segments; ++i) {
      uint32_t a0 = base + 2 * i, a1 = a0 + 1, b0 = a0 + 2, b1 = a0 + 3;
      triangle(a0, b0, b1);
      triangle(a0, b1, a1);
    }
  }
}

// The gen:: is needed because inside the class the plain name finds this method instead of the
// free function.
void MeshBuilder::append(const Mesh& m, const Transform& t) { gen::append(mesh_, m, t); }

// Adding vertices does not update the bounds, so they are computed here. The mesh is moved out, so
// this is the last call on a builder.
Mesh MeshBuilder::finish() {
  mesh_.compute_bounds();
  return std::move(mesh_);
}

// Clips one convex corner at a time until three are left. The triples index the caller's `poly`
// whichever way it winds, and come out counter-clockwise. Fewer than three points give an empty
// result.
std::vector<std::array<int, 3>> triangulate(const std::vector<Vec2>& poly) {
  std::vector<std::array<int, 3>> out;
  auto cross2 = [](Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  std::vector<int> idx;
  for (std::size_t i = 0; i < poly.size(); ++i) idx.push_back(static_cast<int>(i));
  float area = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    area += a.x * b.y - b.x * a.y;
  }
  // Reversing the index list instead of the points makes a positive turn mean a convex corner from
  // here on, while the indices still refer to the caller's order.
  if (area < 0) std::reverse(idx.begin(), idx.end());
  const float eps = 1e-7f;
  // Points on the triangle's border do not count as inside, so an outline that merely touches a
  // candidate ear does not block it.
  auto strictly_inside = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 p) {
    return cross2(a, b, p) > eps && cross2(b, c, p) > eps && cross2(c, a, p) > eps;
  };
  while (idx.size() > 3) {
    std::size_t n = idx.size();
    bool clipped = false;
    // At most one corner is removed per scan, because n and the neighbours are out of date as soon
    // as idx changes; the outer loop then starts over from the front.
    for (std::size_t i = 0; i < n && !clipped; ++i) {
      int ia = idx[(i + n - 1) % n], ib = idx[i], ic = idx[(i + 1) % n];
      Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      float turn = cross2(a, b, c);
      if (std::fabs(turn) <= eps) {
        // Collinear corner (e.g. a straight run along the car's sill): drop it, no triangle.
        idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
        clipped = true;
        break;
      }
      if (turn < 0) continue;  // reflex corner
      bool blocked = false;
      for (int j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        Vec2 p = poly[j];
        if ((p - a).x == 0 && (p - a).y == 0) continue;
        if (strictly_inside(a, b, c, p)) {
          blocked = true;
          break;
        }
      }
      if (blocked) continue;
      out.push_back({ia, ib, ic});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
    }
    if (!clipped) break;  // not a simple polygon; keep what we have rather than loop
  }
  // The last three corners can be collinear too, in which case they add no triangle.
  if (idx.size() == 3 && std::fabs(cross2(poly[idx[0]], poly[idx[1]], poly[idx[2]])) > eps)
    out.push_back({idx[0], idx[1], idx[2]});
  return out;
}

}  // namespace detail

// --- primitives -------------------------------------------------------------------------------

namespace {
constexpr Color kWhite{1, 1, 1, 1};
}

// Scaling a face's unit axes by the half size gives its centre and its two half edges. In each row
// u x v equals n, so flat_quad() does not have to flip the face and the UVs keep their order.
// Faces share no vertices, which keeps the edges hard.
Mesh box(Vec3 size) {
  MeshBuilder b;
  Vec3 h = size * 0.5f;
  // Each face maps the full 0..1 UV square.
  struct Face {
    Vec3 n, u, v;
  };
  const Face faces[6] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                         {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const Face& f : faces) {
    auto scale = [&](Vec3 a) { return Vec3{a.x * h.x, a.y * h.y, a.z * h.z}; };
    Vec3 c = scale(f.n), du = scale(f.u), dv = scale(f.v);
    b.flat_quad(c - du - dv, c + du - dv, c + du + dv, c - du + dv, kWhite, f.n);
  }
  return b.finish();
}

// Lays a grid over each face of the sharp box, clamps each grid point into a core box smaller by r
// on each side, then pushes it out from there by r. Flat areas stay flat, edges become quarter
// cylinders and corners parts of a sphere. Sizes must not be negative, as the radius is clamped
// between 0 and the smallest half size.
Mesh rounded_box(Vec3 size, float radius, int segments) {
  MeshBuilder b;
  Vec3 h = size * 0.5f;
  float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
  segments = std::max(1, segments);
  Vec3 core{h.x - r, h.y - r, h.z - r};
  // Grid lines crowd into the rounded rims and leave one wide strip between them. With half 0.5, r
  // 0.15 and 3 segments they are -0.5, -0.48, -0.425, -0.35, 0.35, 0.425, 0.48, 0.5. If r equals
  // half, the middle strip has no width and its triangles are dropped by triangle().
  auto coords = [&](float half) {
    std::vector<float> c;
    for (int k = 0; k <= segments; ++k)
      c.push_back(-(half - r) - r * std::cos(kPi / 2 * static_cast<float>(k) / static_cast<float>(segments)));
    for (int k = 0; k <= segments; ++k)
      c.push_back((half - r) + r * std::sin(kPi / 2 * static_cast<float>(k) / static_cast<float>(segments)));
    return c;
  };
  struct Face {
    int n, u, v;
    float sign;
  };
  const Face faces[6] = {{0, 2, 1, 1}, {0, 2, 1, -1}, {1, 0, 2, 1}, {1, 0, 2, -1}, {2, 0, 1, 1}, {2, 0, 1, -1}};
  auto comp = [](Vec3& p, int axis) -> float& { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
  for (const Face& f : faces) {
    Vec3 hh = h;
    std::vector<float> cu = coords(comp(hh, f.u)), cv = coords(comp(hh, f.v));
    uint32_t base = 0;
    bool first = true;
    for (std::size_t j = 0; j < cv.size(); ++j) {
      for (std::size_t i = 0; i < cu.size(); ++i) {
        Vec3 q;
        comp(q, f.n) = f.sign * comp(hh, f.n);
        comp(q, f.u) = cu[i];
        comp(q, f.v) = cv[j];
        Vec3 inner{std::clamp(q.x, -core.x, core.x), std::clamp(q.y, -core.y, core.y),
                   std::clamp(q.z, -core.z, core.z)};
        Vec3 dir = (q - inner).normalized();
        // With a radius of 0 the point and its clamped copy coincide and give no direction, so the
        // face's own axis serves as the normal.
        if (dir.length() < 0.5f) {
          dir = {};
          comp(dir, f.n) = f.sign;
        }
        Vec2 uv{static_cast<float>(i) / static_cast<float>(cu.size() - 1),
                static_cast<float>(j) / static_cast<float>(cv.size() - 1)};
        uint32_t id = b.vertex(inner + dir * r, dir, uv, kWhite);
        if (first) base = id, first = false;
      }
    }
    uint32_t w = static_cast<uint32_t>(cu.size());
    // The same index order is used for the faces on both the positive and negative sides;
    // triangle() turns those that come out facing inwards.
    for (uint32_t j = 0; j + 1 < cv.size(); ++j)
      for (uint32_t i = 0; i + 1 < w; ++i) {
        uint32_t a = base + j * w + i;
        b.triangle(a, a + 1, a + w + 1);
        b.triangle(a, a + w + 1, a + w);
      }
  }
  return b.finish();
}

// The profile's three segments are top cap, wall and bottom cap; the single colour covers them
// all.
Mesh cylinder(float radius, float height, int segments) {
  MeshBuilder b;
  float y = height / 2;
  b.lathe({{0, y}, {radius, y}, {radius, -y}, {0, -y}}, {kWhite}, std::max(3, segments));
  return b.finish();
}

Mesh cone(float radius, float height, int segments) {
  MeshBuilder b;
  b.lathe({{0, height}, {radius, 0}, {0, 0}}, {kWhite}, std::max(3, segments));
  return b.finish();
}

// Starts from the 12 corners and 20 faces of an icosahedron, with t the golden ratio. Each round
// splits a triangle into four and pushes the new points onto the unit sphere, so 2 rounds give 320
// triangles on 162 vertices.
Mesh sphere(float radius, int subdivisions) {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> pts = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (Vec3& p : pts) p = p.normalized();
  std::vector<std::array<uint32_t, 3>> tris = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                               {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                               {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                               {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int s = 0; s < subdivisions; ++s) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> mids;
    auto mid = [&](uint32_t a, uint32_t c) {
      // Neighbouring triangles walk their common edge in opposite directions; ordering the pair
      // makes both find the same midpoint, so the vertex is shared rather than doubled.
      auto key = std::minmax(a, c);
      auto it = mids.find(key);
      if (it != mids.end()) return it->second;
      pts.push_back(((pts[a] + pts[c]) * 0.5f).normalized());
      uint32_t id = static_cast<uint32_t>(pts.size() - 1);
      mids[key] = id;
      return id;
    };
    std::vector<std::array<uint32_t, 3>> next;
    for (auto [a, c, d] : tris) {
      uint32_t ab = mid(a, c), bc = mid(c, d), ca = mid(d, a);
      next.push_back({a, ab, ca});
      next.push_back({c, bc, ab});
      next.push_back({d, ca, bc});
      next.push_back({ab, bc, ca});
    }
    tris = std::move(next);
  }
  MeshBuilder b;
  for (Vec3 p : pts) {
    // The points are still on the unit sphere, so each doubles as its own normal. Rounding can
    // push p.y just past 1, where asin would return NaN, hence the clamp.
    Vec2 uv{0.5f + std::atan2(p.z, p.x) / (2 * kPi), 0.5f + std::asin(std::clamp(p.y, -1.0f, 1.0f)) / kPi};
    b.vertex(p * radius, p, uv, kWhite);
  }
  for (auto [a, c, d] : tris) b.triangle(a, c, d);
  return b.finish();
}

// UVs are in metres, so a repeating texture covers one metre per tile whatever the size: a 10 x 4
// plane runs up to (10, 4).
Mesh plane(float size_x, float size_z) {
  MeshBuilder b;
  float x = size_x / 2, z = size_z / 2;
  b.flat_quad({-x, 0, z}, {x, 0, z}, {x, 0, -z}, {-x, 0, -z}, kWhite, {0, 1, 0},
              {Vec2{0, 0}, Vec2{size_x, 0}, Vec2{size_x, size_z}, Vec2{0, size_z}});
  return b.finish();
}

Mesh wheel(float radius, float width, Color rim) {
  const Color tyre{0.09f, 0.09f, 0.1f, 1}, tread{0.06f, 0.06f, 0.065f, 1};
  const Color hub = shade(rim, 0.7f), dish = shade(rim, 0.85f);
  float h = width / 2, r = radius;
  float rim_r = r * 0.62f;
  // Profile of one half, mirrored: hub cap, dished rim, sidewall, rounded shoulder, tread.
  std::vector<Vec2> top = {
      {0, h * 0.55f},    {r * 0.16f, h * 0.55f},    {r * 0.2f, h * 0.35f}, {rim_r * 0.92f, h * 0.45f},
      {rim_r, h * 0.8f}, {rim_r * 1.08f, h * 0.8f}, {r * 0.93f, h},        {r, h * 0.7f}};
  std::vector<Color> top_cols = {hub, hub, dish, rim, tyre, tyre, tyre};
  std::vector<Vec2> profile = top;
  std::vector<Color> cols = top_cols;
  // Colours must line up with the segments: 7 for the upper half, 1 for the tread joining (r,
  // 0.7h) to (r, -0.7h), and 7 mirrored make 15, for the 15 segments between 16 profile points. A
  // point added to `top` needs a colour in `top_cols`.
  cols.push_back(tread);  // the tread band across the middle
  for (auto it = top.rbegin(); it != top.rend(); ++it) profile.push_back({it->x, -it->y});
  for (auto it = top_cols.rbegin(); it != top_cols.rend(); ++it) cols.push_back(*it);
  MeshBuilder b;
  b.lathe(profile, cols, 20);
  // Five spokes across the dish on each face, so a turning wheel visibly turns.
  float s0 = r * 0.17f, s1 = rim_r * 0.95f;
  // Around its centre at 0.43h a spoke reaches from 0.36h to 0.50h, while the dish rises from
  // 0.35h to 0.45h, so the spoke stands out of the dish along its whole length.
  Mesh spoke = tinted(box({s1 - s0, h * 0.14f, r * 0.11f}), rim);
  for (float side : {-1.0f, 1.0f})
    for (int k = 0; k < 5; ++k) {
      // Spokes are 72 degrees apart, and those on the negative side are turned by a further 36 so
      // they fall between the others. The offset is rotated by q as well, because a Transform's
      // position is applied after its rotation.
      Quat q = Quat::axis_angle({0, 1, 0}, 2 * kPi * static_cast<float>(k) / 5 + (side > 0 ? 0 : kPi / 5));
      b.append(spoke, {q.rotate({(s0 + s1) / 2, side * h * 0.43f, 0}), q, {1, 1, 1}});
    }
  Mesh upright = b.finish();
  // The lathe turns around Y; the axle runs along X.
  return transformed(upright, {{}, Quat::axis_angle({0, 0, 1}, kPi / 2), {1, 1, 1}});
}

// The disc ends at 0.62 of the radius, where wheel() has its rim, so the light and dark areas keep
// their proportions when one replaces the other. It has 80 triangles against 680.
Mesh wheel_drum(float radius, float width, Color rim) {
  const Color tyre{0.09f, 0.09f, 0.1f, 1};
  float h = width / 2, r = radius;
  MeshBuilder b;
  b.lathe({{0, h}, {r * 0.62f, h}, {r, h}, {r, -h}, {r * 0.62f, -h}, {0, -h}}, {shade(rim, 0.85f), tyre, tyre, tyre, shade(rim, 0.85f)}, 10);
  return transformed(b.finish(), {{}, Quat::axis_angle({0, 0, 1}, kPi / 2), {1, 1, 1}});
}

Mesh ring(float inner_radius, float outer_radius, int segments) {
  MeshBuilder b;
  segments = std::max(3, segments);
  // Vertices come in pairs, inner at 2i and outer at 2i + 1, with the first pair repeated at the
  // end so u reaches 1.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    float u = static_cast<float>(i) / static_cast<float>(segments);
    Vec3 d{std::cos(a), 0, std::sin(a)};
    b.vertex(d * inner_radius, {0, 1, 0}, {u, 0}, kWhite);
    b.vertex(d * outer_radius, {0, 1, 0}, {u, 1}, kWhite);
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = 2 * i;
    b.triangle(a, a + 2, a + 3);
    b.triangle(a, a + 3, a + 1);
  }
  return b.finish();
}

// The outline lies in the XZ plane and is extruded along Y. At length 1 each cap takes four
// triangles, 6-0-1, 6-1-2, 6-3-4 and 4-5-6: once the shaft is clipped, corner 2 lies on the
// straight line from 6 to 3 and is dropped.
Mesh arrow(float length) {
  float L = length, shaft_w = 0.22f * L, head_w = 0.6f * L, head_l = 0.45f * L;
  std::vector<Vec2> shape = {{-shaft_w / 2, 0},         {shaft_w / 2, 0}, {shaft_w / 2, L - head_l},
                             {head_w / 2, L - head_l},  {0, L},           {-head_w / 2, L - head_l},
                             {-shaft_w / 2, L - head_l}};
  MeshBuilder b;
  float t = 0.12f * L;
  b.extrude(shape, {}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, -t / 2, t / 2, kWhite, kWhite);
  return b.finish();
}

// --- helpers ----------------------------------------------------------------------------------

void append(Mesh& into, const Mesh& part, const Transform& t) {
  // Taken before any vertex is added: with 24 vertices already present, index 3 of the part
  // becomes 27. `part` must be a different object from `into`, because growing the vector while
  // reading it would invalidate the loop.
  uint32_t base = static_cast<uint32_t>(into.vertices.size());
  // An odd number of negative factors mirrors the part: {-1, 1, 1} does, while {-1, -1, 1} is only
  // a half turn and keeps the winding.
  bool mirrored = t.scale.x * t.scale.y * t.scale.z < 0;
  for (const Vertex& v : part.vertices)
    into.vertices.push_back({t.apply(v.position), t.apply_normal(v.normal), v.uv, v.color});
  for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    uint32_t a = part.indices[i] + base, b = part.indices[i + 1] + base, c = part.indices[i + 2] + base;
    if (mirrored) std::swap(b, c);  // a mirror turns the winding inside out
    into.indices.insert(into.indices.end(), {a, b, c});
  }
  // This walks all the vertices gathered so far, so the cost of adding many small parts grows with
  // the size of the target.
  into.compute_bounds();
}

Mesh transformed(const Mesh& mesh, const Transform& t) {
  Mesh out;
  append(out, mesh, t);
  return out;
}

Mesh merge(const std::vector<std::pair<Mesh, Transform>>& parts) {
  Mesh out;
  for (const auto& [m, t] : parts) append(out, m, t);
  out.compute_bounds();
  return out;
}

// The mesh is taken by value, so the caller's copy keeps its colours. Alpha is multiplied as well,
// and nothing is clamped, so a tint above 1 brightens.
Mesh tinted(Mesh mesh, Color tint) {
  for (Vertex& v : mesh.vertices)
    v.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
  return mesh;
}

}  // namespace engine::gen
