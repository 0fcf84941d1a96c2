// The city kit: buildings with rows of windows, road pieces with markings, street furniture,
// trees and the walking driver.
#include <algorithm>
#include <cmath>

#include "art/city_kit.h"
#include "engine/gen/mesh_build.h"

namespace art {

using namespace engine;
using namespace engine::gen;
using namespace engine::gen::detail;

namespace {

// Cheap deterministic hash so every building looks the same on every run.
uint32_t hash3(int a, int b, int c) {
  uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u ^
               static_cast<uint32_t>(c) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

const Color kAsphalt{0.2f, 0.21f, 0.23f, 1};
const Color kMarking{0.93f, 0.93f, 0.9f, 1};
const Color kYellowLine{0.98f, 0.78f, 0.15f, 1};
const Color kMetal{0.3f, 0.32f, 0.35f, 1};

// Every triangle gets its own vertices and face normal: the faceted low-poly look.
Mesh faceted(const Mesh& m, Color a, Color b, uint32_t seed) {
  MeshBuilder out;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec3 p0 = m.vertices[m.indices[i]].position, p1 = m.vertices[m.indices[i + 1]].position,
         p2 = m.vertices[m.indices[i + 2]].position;
    Vec3 n = cross(p1 - p0, p2 - p0).normalized();
    // Lighter towards the sky, with a little per-face variation.
    float t = 0.5f + 0.35f * n.y +
              0.15f * static_cast<float>(hash3(static_cast<int>(i), 7, static_cast<int>(seed)) % 100) / 100.0f;
    out.flat_triangle(p0, p1, p2, mix(a, b, std::clamp(t, 0.0f, 1.0f)), n);
  }
  return out.finish();
}

// Deterministic bumps so the crown is not a perfect ball.
Mesh lumpy_sphere(float radius, uint32_t seed, int subdivisions = 1) {
  Mesh s = sphere(radius, subdivisions);
  for (Vertex& v : s.vertices) {
    Vec3 d = v.position.normalized();
    int qx = static_cast<int>(std::lround(d.x * 50)), qy = static_cast<int>(std::lround(d.y * 50)),
        qz = static_cast<int>(std::lround(d.z * 50));
    float k = 0.85f + 0.3f * static_cast<float>(hash3(qx, qy, qz + static_cast<int>(seed)) % 1000) / 1000.0f;
    v.position = v.position * k;
  }
  return s;
}

}  // namespace

Mesh building(float width, float height, float depth, Color wall, int floors, Facade facade) {
  const bool far = facade != Facade::full;
  MeshBuilder b;
  floors = std::max(1, floors);
  const float hw = width / 2, hd = depth / 2;
  const Color roof = shade(wall, 0.62f), plinth = shade(wall, 0.7f), band = mix(wall, {1, 1, 1, 1}, 0.25f);
  b.hexa({Vec3{-hw, 0, -hd}, Vec3{hw, 0, -hd}, Vec3{hw, 0, hd}, Vec3{-hw, 0, hd}, Vec3{-hw, height, -hd},
          Vec3{hw, height, -hd}, Vec3{hw, height, hd}, Vec3{-hw, height, hd}},
         {plinth, roof, wall, wall, wall, wall});
  // The plinth and the parapet round the roof: a pixel or less from where the distant facade is
  // seen, and most of its triangles. The stair housing on the roof stays on the skyline.
  const float pt = 0.25f, ph = 0.5f;
  if (facade != Facade::distant) {
    b.box({0, 0.3f, 0}, {width + 0.12f, 0.6f, depth + 0.12f}, plinth);
    b.box({0, height + ph / 2, hd - pt / 2}, {width, ph, pt}, band);
    b.box({0, height + ph / 2, -hd + pt / 2}, {width, ph, pt}, band);
    b.box({hw - pt / 2, height + ph / 2, 0}, {pt, ph, depth - 2 * pt}, band);
    b.box({-hw + pt / 2, height + ph / 2, 0}, {pt, ph, depth - 2 * pt}, band);
  }
  b.box({width * 0.18f, height + 0.9f, -depth * 0.15f},
        {std::min(3.0f, width * 0.3f), 1.8f, std::min(3.0f, depth * 0.3f)}, shade(wall, 0.85f));

  const float fh = height / static_cast<float>(floors);
  struct Side {
    Vec3 n, t;  // outward normal and the horizontal direction along the face
    float half_len, half_depth;
  };
  const Side sides[4] = {{{0, 0, 1}, {1, 0, 0}, hw, hd},
                         {{0, 0, -1}, {-1, 0, 0}, hw, hd},
                         {{1, 0, 0}, {0, 0, -1}, hd, hw},
                         {{-1, 0, 0}, {0, 0, 1}, hd, hw}};
  const Color glass_dark{0.16f, 0.24f, 0.34f, 1}, glass_sky{0.42f, 0.56f, 0.7f, 1}, glass_lit{0.98f, 0.86f, 0.55f, 1};
  const Color frame = shade(wall, 0.5f), door{0.3f, 0.2f, 0.14f, 1};
  for (int si = 0; si < 4; ++si) {
    const Side& s = sides[si];
    Vec3 face = s.n * (s.half_depth + 0.012f);
    float len = 2 * s.half_len;
    int cols = std::max(1, static_cast<int>(len / 2.8f));
    float cw = len / static_cast<float>(cols);
    auto quad = [&](float u0, float u1, float y0, float y1, Color c, float lift) {
      Vec3 o = face + s.n * lift;
      b.flat_quad(o + s.t * u0 + Vec3{0, y0, 0}, o + s.t * u1 + Vec3{0, y0, 0}, o + s.t * u1 + Vec3{0, y1, 0},
                  o + s.t * u0 + Vec3{0, y1, 0}, c, s.n);
    };
    if (facade == Facade::distant) {
      // Seen from this far, depth steps of a few centimetres would flicker: the layers stand
      // well apart. Glass bands a floor each, in the facade's usual mix of dark, sky and lit.
      const float ww = cw * 0.56f;
      for (int f = 0; f < floors; ++f) {
        float y0 = fh * static_cast<float>(f), wy0 = y0 + fh * 0.28f, wy1 = y0 + fh * 0.82f;
        if (f == 0) wy0 = std::max(wy0, 0.8f);
        uint32_t h = hash3(si, f, 17) ^ hash3(static_cast<int>(width * 10), static_cast<int>(height * 10), static_cast<int>(depth));
        Color glass = h % 5 == 0 ? mix(glass_dark, glass_lit, 0.35f) : h % 2 == 0 ? mix(glass_dark, glass_sky, 0.5f) : glass_dark;
        quad(-s.half_len + (cw - ww) / 2, s.half_len - (cw - ww) / 2, wy0, wy1, glass, 0.08f);
      }
      // The wall between the windows, over the bands.
      for (int c = 1; c < cols; ++c) {
        float u = -s.half_len + cw * static_cast<float>(c);
        quad(u - (cw - ww) / 2, u + (cw - ww) / 2, 0, height, wall, 0.16f);
      }
      continue;
    }
    for (int f = 1; f < floors; ++f) {
      float y = fh * static_cast<float>(f);
      quad(-s.half_len, s.half_len, y - 0.08f, y + 0.08f, band, 0);
    }
    for (int f = 0; f < floors; ++f) {
      for (int c = 0; c < cols; ++c) {
        float uc = -s.half_len + cw * (static_cast<float>(c) + 0.5f);
        float y0 = fh * static_cast<float>(f);
        bool is_door = si == 0 && f == 0 && c == cols / 2;
        if (is_door) {
          float dw = std::min(1.6f, cw * 0.6f);
          quad(uc - dw / 2 - 0.12f, uc + dw / 2 + 0.12f, 0.6f, std::min(fh * 0.85f, 2.7f) + 0.12f, frame, 0);
          quad(uc - dw / 2, uc + dw / 2, 0.6f, std::min(fh * 0.85f, 2.7f), door, 0.01f);
          continue;
        }
        float ww = cw * 0.56f, wy0 = y0 + fh * 0.28f, wy1 = y0 + fh * 0.82f;
        if (f == 0) wy0 = std::max(wy0, 0.8f);
        uint32_t h = hash3(si, f, c) ^
                     hash3(static_cast<int>(width * 10), static_cast<int>(height * 10), static_cast<int>(depth));
        Color glass = h % 9 == 0 ? glass_lit : h % 3 == 0 ? glass_sky : glass_dark;
        if (far) {
          quad(uc - ww / 2, uc + ww / 2, wy0, wy1, glass, 0.01f);
          continue;
        }
        quad(uc - ww / 2 - 0.08f, uc + ww / 2 + 0.08f, wy0 - 0.08f, wy1 + 0.08f, frame, 0);
        quad(uc - ww / 2, uc + ww / 2, wy0, wy1, glass, 0.01f);
        quad(-0.04f + uc, 0.04f + uc, wy0, wy1, frame, 0.02f);  // mullion
        // Sill: a ledge catching light below each window, its front, top and underside (its back
        // lies on the wall and its ends are a few centimetres).
        {
          const float u0 = uc - ww / 2 - 0.12f, u1 = uc + ww / 2 + 0.12f, y0 = wy0 - 0.13f, y1 = wy0 - 0.07f;
          const Vec3 wall_at = face - s.n * 0.012f, out = wall_at + s.n * 0.12f, up{0, 1, 0};
          auto at = [&](Vec3 base, float u, float y) { return base + s.t * u + Vec3{0, y, 0}; };
          b.flat_quad(at(out, u0, y0), at(out, u1, y0), at(out, u1, y1), at(out, u0, y1), band, s.n);
          b.flat_quad(at(out, u0, y1), at(out, u1, y1), at(wall_at, u1, y1), at(wall_at, u0, y1), band, up);
          b.flat_quad(at(wall_at, u0, y0), at(wall_at, u1, y0), at(out, u1, y0), at(out, u0, y0), band, up * -1.0f);
        }
      }
    }
  }
  return b.finish();
}

Mesh road_piece(float length, float width) {
  MeshBuilder b;
  float hl = length / 2, hw = width / 2;
  b.flat_quad({-hw, 0, -hl}, {hw, 0, -hl}, {hw, 0, hl}, {-hw, 0, hl}, kAsphalt, {0, 1, 0},
              {Vec2{0, 0}, Vec2{width, 0}, Vec2{width, length}, Vec2{0, length}});
  const float y = 0.012f;
  auto strip = [&](float x0, float x1, float z0, float z1, Color c) {
    b.flat_quad({x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, c, {0, 1, 0});
  };
  const float line = 0.15f;
  strip(-hw + 0.3f, -hw + 0.3f + line, -hl, hl, kMarking);
  strip(hw - 0.3f - line, hw - 0.3f, -hl, hl, kMarking);
  // A whole number of dash periods per piece, so pieces laid end to end keep the rhythm.
  int periods = std::max(1, static_cast<int>(std::lround(length / 6.0f)));
  float period = length / static_cast<float>(periods);
  auto dashes = [&](float x) {
    for (int i = 0; i < periods; ++i) {
      float zc = -hl + period * (static_cast<float>(i) + 0.5f);
      strip(x - line / 2, x + line / 2, zc - period / 4, zc + period / 4, kMarking);
    }
  };
  if (width >= 12) {
    strip(-0.2f, -0.05f, -hl, hl, kYellowLine);
    strip(0.05f, 0.2f, -hl, hl, kYellowLine);
    dashes(-hw / 2);
    dashes(hw / 2);
  } else {
    dashes(0);
  }
  return b.finish();
}

Mesh road_crossing(float width) {
  MeshBuilder b;
  float h = width / 2;
  b.flat_quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, kAsphalt, {0, 1, 0},
              {Vec2{0, 0}, Vec2{width, 0}, Vec2{width, width}, Vec2{0, width}});
  const float y = 0.012f, depth = std::min(2.4f, width * 0.2f), stripe = 0.45f;
  // Zebra stripes along each side, drawn for the +Z side and turned for the others; they keep
  // clear of the corners so neighbouring crossings do not run into each other.
  float span = width - 2 * (0.4f + depth + 0.3f);
  for (int arm = 0; arm < 4; ++arm) {
    Quat q = Quat::axis_angle({0, 1, 0}, kPi / 2 * static_cast<float>(arm));
    int n = std::max(0, static_cast<int>((span + stripe) / (2 * stripe)));
    float start = -static_cast<float>(n) * stripe + stripe / 2;
    for (int i = 0; i < n; ++i) {
      float x0 = start + static_cast<float>(i) * 2 * stripe;
      Vec3 a = q.rotate({x0, y, h - 0.4f - depth}), c = q.rotate({x0 + stripe, y, h - 0.4f - depth}),
           d = q.rotate({x0 + stripe, y, h - 0.4f}), e = q.rotate({x0, y, h - 0.4f});
      b.flat_quad(a, c, d, e, kMarking, {0, 1, 0});
    }
  }
  return b.finish();
}

Mesh sidewalk(float length, float width) {
  MeshBuilder b;
  const Color slab{0.62f, 0.62f, 0.6f, 1}, kerb{0.75f, 0.75f, 0.72f, 1};
  b.box({0, 0.075f, 0}, {width, 0.15f, length}, slab);
  // Kerb stones along both long edges, a shade lighter.
  b.box({width / 2 - 0.1f, 0.08f, 0}, {0.2f, 0.16f, length}, kerb);
  b.box({-width / 2 + 0.1f, 0.08f, 0}, {0.2f, 0.16f, length}, kerb);
  return b.finish();
}

Mesh lamp_post() {
  MeshBuilder b;
  const float h = 5.2f;
  b.lathe({{0, 0.35f}, {0.12f, 0.35f}, {0.16f, 0.2f}, {0.16f, 0}, {0, 0}}, {kMetal}, 12);
  b.lathe({{0, h}, {0.06f, h}, {0.08f, 0.35f}, {0, 0.35f}}, {kMetal}, 12);
  b.box({0, h - 0.05f, 0.55f}, {0.08f, 0.08f, 1.2f}, kMetal);
  std::array<Vec3, 8> head = {Vec3{-0.18f, h - 0.2f, 0.9f},   Vec3{0.18f, h - 0.2f, 0.9f},
                              Vec3{0.18f, h - 0.2f, 1.45f},   Vec3{-0.18f, h - 0.2f, 1.45f},
                              Vec3{-0.12f, h + 0.02f, 0.95f}, Vec3{0.12f, h + 0.02f, 0.95f},
                              Vec3{0.12f, h + 0.02f, 1.4f},   Vec3{-0.12f, h + 0.02f, 1.4f}};
  b.hexa(head, {Color{1.0f, 0.93f, 0.7f, 1}, kMetal, kMetal, kMetal, kMetal, kMetal});
  return b.finish();
}

Mesh tree() {
  MeshBuilder b;
  const Color bark{0.4f, 0.27f, 0.16f, 1};
  b.lathe({{0, 2.6f}, {0.1f, 2.6f}, {0.2f, 0.2f}, {0.26f, 0}, {0, 0}}, {bark}, 8);
  const Color dark{0.16f, 0.42f, 0.16f, 1}, light{0.45f, 0.72f, 0.25f, 1};
  b.append(faceted(lumpy_sphere(1.6f, 1), dark, light, 1), {{0, 3.5f, 0}, {}, {1, 0.9f, 1}});
  b.append(faceted(lumpy_sphere(1.1f, 2), dark, light, 2), {{0.5f, 4.5f, -0.3f}, {}, {1, 0.95f, 1}});
  return b.finish();
}

Mesh tree_far() {
  MeshBuilder b;
  const Color bark{0.4f, 0.27f, 0.16f, 1};
  b.lathe({{0, 2.6f}, {0.12f, 2.6f}, {0.24f, 0}, {0, 0}}, {bark}, 4);
  const Color dark{0.16f, 0.42f, 0.16f, 1}, light{0.45f, 0.72f, 0.25f, 1};
  // Icosahedra a little larger than the near crowns, which bulge between their corners more.
  b.append(faceted(lumpy_sphere(1.6f, 1, 0), dark, light, 1), {{0, 3.5f, 0}, {}, {1.12f, 1.0f, 1.12f}});
  b.append(faceted(lumpy_sphere(1.1f, 2, 0), dark, light, 2), {{0.5f, 4.5f, -0.3f}, {}, {1.12f, 1.06f, 1.12f}});
  return b.finish();
}

Mesh lamp_post_far() {
  MeshBuilder b;
  const float h = 5.2f;
  b.lathe({{0, h}, {0.07f, h}, {0.09f, 0.35f}, {0.16f, 0.3f}, {0.16f, 0}, {0, 0}}, {kMetal}, 4);
  b.box({0, h - 0.05f, 0.55f}, {0.08f, 0.08f, 1.2f}, kMetal);
  b.box({0, h - 0.09f, 1.18f}, {0.32f, 0.22f, 0.52f}, kMetal);
  b.box({0, h - 0.21f, 1.18f}, {0.3f, 0.02f, 0.5f}, Color{1.0f, 0.93f, 0.7f, 1});
  return b.finish();
}

Mesh traffic_cone() {
  MeshBuilder b;
  const Color orange{1.0f, 0.42f, 0.05f, 1}, white{0.95f, 0.95f, 0.95f, 1};
  // The slanted side is split into bands for the reflective stripe.
  Vec2 tip{0.03f, 0.72f}, foot{0.16f, 0.06f};
  auto at = [&](float t) { return tip + (foot - tip) * t; };
  b.lathe({{0, 0.72f}, tip, at(0.35f), at(0.6f), foot, {0, 0.06f}}, {orange, orange, white, orange, orange}, 16);
  b.box({0, 0.03f, 0}, {0.42f, 0.06f, 0.42f}, orange);
  return b.finish();
}

Mesh person(Color shirt) {
  MeshBuilder b;
  const Color skin{0.93f, 0.74f, 0.6f, 1}, jeans{0.18f, 0.24f, 0.4f, 1}, shoe{0.12f, 0.1f, 0.1f, 1},
      hair{0.25f, 0.16f, 0.1f, 1};
  for (float sx : {-1.0f, 1.0f}) {
    b.box({sx * 0.1f, 0.05f, 0.04f}, {0.13f, 0.1f, 0.26f}, shoe);
    b.box({sx * 0.1f, 0.5f, 0}, {0.15f, 0.8f, 0.18f}, jeans);
    b.box({sx * 0.27f, 1.2f, 0}, {0.1f, 0.55f, 0.12f}, shirt);
    b.box({sx * 0.27f, 0.86f, 0}, {0.08f, 0.14f, 0.09f}, skin);
  }
  b.box({0, 0.95f, 0}, {0.38f, 0.16f, 0.22f}, jeans);
  b.box({0, 1.24f, 0}, {0.44f, 0.46f, 0.24f}, shirt);
  b.box({0, 1.5f, 0}, {0.1f, 0.08f, 0.1f}, skin);
  b.append(tinted(sphere(0.14f, 1), skin), {{0, 1.66f, 0}, {}, {1, 1.1f, 1}});
  b.append(tinted(sphere(0.145f, 1), hair), {{0, 1.71f, -0.02f}, {}, {1, 0.8f, 1}});
  for (float sx : {-1.0f, 1.0f}) b.box({sx * 0.05f, 1.67f, 0.13f}, {0.03f, 0.03f, 0.02f}, shoe);
  return b.finish();
}

}  // namespace art
