// Low-poly cars: a body extruded from its side profile (with wheel arches), a cabin of glass
// panes under a body-coloured roof, lights, bumpers and the details that tell the styles apart.
#include <algorithm>
#include <cmath>

#include "art/car.h"
#include "engine/gen/mesh_build.h"

namespace art {

using namespace engine;
using namespace engine::gen;
using namespace engine::gen::detail;

namespace {

struct CarSpec {
  float length, width;
  float wheel_radius, wheel_width;
  float axle_front, axle_rear;    // z of the axles
  float bottom;                   // body underside
  float belt;                     // top of the body where the cabin sits
  float front_top, hood_front;    // height of the front face, height where the hood starts
  float nose;                     // length of the chamfer between front face and hood
  float rear_top, trunk;          // height of the rear face, height of the trunk lid at its end
  float tail;                     // length of the rear chamfer
  float cabin_rear, cabin_front;  // z range of the cabin base
  float roof_rear, roof_front;    // z range of the roof
  float roof;                     // roof height
  int side_windows;
  Color default_colour;
};

// Numbers in the order of CarSpec's fields: size, wheels, axles, body heights, chamfers, cabin,
// roof, side windows, paint.
CarSpec spec_for(CarStyle style) {
  switch (style) {
    case CarStyle::sports:
      return {4.3f,  1.9f,  0.32f,  0.26f,  1.35f, -1.3f, 0.2f,
              0.76f, 0.58f, 0.64f,  0.3f,   0.66f, 0.74f, 0.2f,
              -1.2f, 0.45f, -0.85f, -0.15f, 1.18f, 1,     {0.9f, 0.12f, 0.1f, 1}};
    case CarStyle::suv:
      return {4.6f,   1.95f, 0.4f,  0.28f, 1.4f,  -1.4f, 0.44f,
              1.12f,  1.0f,  1.08f, 0.22f, 1.02f, 1.1f,  0.08f,
              -2.18f, 0.85f, -2.1f, 0.15f, 1.86f, 3,     {0.2f, 0.42f, 0.3f, 1}};
    case CarStyle::pickup:
      return {5.2f,   1.95f, 0.41f, 0.28f, 1.65f, -1.55f, 0.46f,
              1.1f,   1.0f,  1.06f, 0.24f, 1.06f, 1.1f,   0.05f,
              -0.35f, 1.0f,  -0.3f, 0.35f, 1.88f, 1,      {0.88f, 0.45f, 0.1f, 1}};
    case CarStyle::hatchback:
      return {3.9f,   1.75f, 0.31f,  0.21f, 1.25f, -1.22f, 0.27f,
              0.84f,  0.7f,  0.8f,   0.22f, 0.8f,  0.84f,  0.05f,
              -1.88f, 0.7f,  -1.78f, 0.05f, 1.45f, 2,      {0.1f, 0.58f, 0.6f, 1}};
    case CarStyle::police:
    case CarStyle::taxi:
    case CarStyle::sedan:
      break;
  }
  CarSpec s{4.45f,  1.82f, 0.33f, 0.22f, 1.35f, -1.3f, 0.27f,
            0.84f,  0.7f,  0.8f,  0.22f, 0.74f, 0.83f, 0.2f,
            -1.15f, 0.72f, -0.8f, 0.08f, 1.42f, 2,     {0.15f, 0.35f, 0.78f, 1}};
  if (style == CarStyle::police) s.default_colour = {0.08f, 0.1f, 0.2f, 1};
  if (style == CarStyle::taxi) s.default_colour = {1.0f, 0.78f, 0.05f, 1};
  return s;
}

const Color kGlass{0.1f, 0.14f, 0.2f, 1};
const Color kTrim{0.12f, 0.12f, 0.13f, 1};
const Color kHeadlight{1.0f, 0.97f, 0.86f, 1};
const Color kTaillight{0.85f, 0.05f, 0.06f, 1};
const Color kIndicator{1.0f, 0.55f, 0.05f, 1};
const Color kPlate{0.95f, 0.95f, 0.9f, 1};
const Color kWhite{0.96f, 0.96f, 0.96f, 1};

float luminance(Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Arc of a wheel arch cut into the bottom edge of the profile, from rear to front over the top.
void add_arch(std::vector<Vec2>& pts, float zc, float yc, float radius, float bottom) {
  float dy = bottom - yc;
  float dz = std::sqrt(std::max(0.0f, radius * radius - dy * dy));
  // From the rear foot (left half-plane) down through the top to the front foot.
  float a0 = std::atan2(dy, -dz), a1 = std::atan2(dy, dz);
  if (a0 < 0) a0 += 2 * kPi;
  const int steps = 9;
  for (int i = 0; i <= steps; ++i) {
    float a = a0 + (a1 - a0) * static_cast<float>(i) / steps;
    pts.push_back({zc + radius * std::cos(a), yc + radius * std::sin(a)});
  }
}

// A patch lying on the slope between two profile points, across x0..x1.
void profile_strip(MeshBuilder& b, Vec2 p0, Vec2 p1, float x0, float x1, Color c, float t0 = 0, float t1 = 1) {
  Vec2 a = p0 + (p1 - p0) * t0, e = p0 + (p1 - p0) * t1;
  Vec2 d = p1 - p0;
  Vec3 n = Vec3{0, d.x, -d.y}.normalized();
  if (n.y < 0) n = -n;
  Vec3 lift = n * 0.006f;
  b.flat_quad(Vec3{x0, a.y, a.x} + lift, Vec3{x1, a.y, a.x} + lift, Vec3{x1, e.y, e.x} + lift,
              Vec3{x0, e.y, e.x} + lift, c, n);
}

}  // namespace

std::optional<CarStyle> car_style_by_name(std::string_view name) {
  static const std::pair<std::string_view, CarStyle> table[] = {
      {"sedan", CarStyle::sedan},   {"sports", CarStyle::sports}, {"suv", CarStyle::suv},
      {"pickup", CarStyle::pickup}, {"police", CarStyle::police}, {"taxi", CarStyle::taxi},
      {"hatchback", CarStyle::hatchback}};
  for (auto& [n, st] : table)
    if (n == name) return st;
  return std::nullopt;
}

Color car_default_colour(CarStyle style) { return spec_for(style).default_colour; }

CarLayout car_layout(CarStyle style) {
  CarSpec s = spec_for(style);
  CarLayout l;
  l.size = {s.width, s.roof, s.length};
  l.wheel_radius = s.wheel_radius;
  l.wheel_width = s.wheel_width;
  float x = s.width / 2 - s.wheel_width / 2 + 0.03f;
  // Left is +X when looking along +Z with Y up.
  l.wheel_positions[0] = {x, s.wheel_radius, s.axle_front};
  l.wheel_positions[1] = {-x, s.wheel_radius, s.axle_front};
  l.wheel_positions[2] = {x, s.wheel_radius, s.axle_rear};
  l.wheel_positions[3] = {-x, s.wheel_radius, s.axle_rear};
  l.seat = {0.36f, s.roof - 0.3f, (s.cabin_rear + s.cabin_front) / 2 + 0.1f};
  return l;
}

Mesh car(Color body, CarStyle style, bool with_wheels) {
  CarSpec s = spec_for(style);
  MeshBuilder b;
  const float L = s.length, W = s.width, hl = L / 2, hw = W / 2;
  const float arch = s.wheel_radius + 0.06f;

  // Side profile in (z, y), counter-clockwise seen from +X.
  std::vector<Vec2> prof;
  prof.push_back({-hl + 0.1f, s.bottom});
  add_arch(prof, s.axle_rear, s.wheel_radius, arch, s.bottom);
  add_arch(prof, s.axle_front, s.wheel_radius, arch, s.bottom);
  prof.push_back({hl - 0.1f, s.bottom});
  prof.push_back({hl, s.bottom + 0.12f});
  prof.push_back({hl, s.front_top});
  Vec2 hood0{hl - s.nose, s.hood_front}, hood1{s.cabin_front, s.belt};
  prof.push_back(hood0);
  prof.push_back(hood1);
  prof.push_back({s.cabin_rear, s.belt});
  Vec2 trunk1{-hl + s.tail, s.trunk};
  bool has_trunk = s.cabin_rear - trunk1.x > 0.05f;
  if (has_trunk) prof.push_back(trunk1);
  prof.push_back({-hl, s.rear_top});
  prof.push_back({-hl, s.bottom + 0.12f});
  b.extrude(prof, {}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, -hw, hw, body, body);

  // Cabin: glass panes inset into a body-coloured frame, with the roof on top.
  float cw0 = hw - 0.07f, cw1 = hw - 0.2f;
  std::array<Vec3, 8> cab = {Vec3{-cw0, s.belt, s.cabin_rear}, Vec3{cw0, s.belt, s.cabin_rear},
                             Vec3{cw0, s.belt, s.cabin_front}, Vec3{-cw0, s.belt, s.cabin_front},
                             Vec3{-cw1, s.roof, s.roof_rear},  Vec3{cw1, s.roof, s.roof_rear},
                             Vec3{cw1, s.roof, s.roof_front},  Vec3{-cw1, s.roof, s.roof_front}};
  b.hexa(cab, {body, body, body, body, body, body}, 1u);  // its floor would hide inside the body
  b.decal(cab, 4, 0.06f, 0.94f, 0.1f, 0.9f, kGlass);      // windscreen
  b.decal(cab, 2, 0.08f, 0.92f, 0.12f, 0.88f, kGlass);    // rear window
  for (int face : {3, 5}) {
    float gap = 0.035f, u0 = 0.06f, u1 = 0.94f;
    float w = (u1 - u0 - gap * static_cast<float>(s.side_windows - 1)) / static_cast<float>(s.side_windows);
    for (int i = 0; i < s.side_windows; ++i) {
      float a = u0 + static_cast<float>(i) * (w + gap);
      b.decal(cab, face, a, a + w, 0.1f, 0.86f, kGlass);
    }
  }

  // Front: headlights, indicators, grille, bumper, plate.
  // Each style gets its own face: slit lamps on the sports car, tall lamps and a big grille on the
  // trucks, round-cornered square lamps on the rest.
  bool truck = style == CarStyle::suv || style == CarStyle::pickup;
  Vec3 lamp = style == CarStyle::sports ? Vec3{0.44f, 0.065f, 0.04f}
              : truck                   ? Vec3{0.3f, 0.17f, 0.04f}
                                        : Vec3{0.36f, 0.11f, 0.04f};
  float grille_h = truck ? 0.22f : style == CarStyle::sports ? 0.07f : 0.13f;
  Color grille = style == CarStyle::pickup ? Color{0.62f, 0.64f, 0.67f, 1} : kTrim;
  float fy = s.front_top - 0.1f;
  for (float sx : {-1.0f, 1.0f}) {
    b.box({sx * (hw - 0.05f - lamp.x / 2), fy, hl}, lamp, kHeadlight);
    b.box({sx * (hw - 0.06f), fy - lamp.y / 2 - 0.05f, hl - 0.01f}, {0.1f, 0.06f, 0.04f}, kIndicator);
    b.box({sx * (hw - 0.27f), s.rear_top - 0.1f, -hl}, {0.34f, truck ? 0.2f : 0.12f, 0.04f}, kTaillight);
  }
  b.box({0, fy - 0.01f, hl}, {W - 0.2f - 2 * lamp.x, grille_h, 0.03f}, grille);
  float by = s.bottom + 0.11f;
  b.box({0, by, hl - 0.02f}, {W + 0.02f, 0.17f, 0.1f}, kTrim);
  b.box({0, by, -hl + 0.02f}, {W + 0.02f, 0.17f, 0.1f}, kTrim);
  b.box({0, by + 0.01f, hl + 0.04f}, {0.42f, 0.1f, 0.01f}, kPlate);
  b.box({0, s.rear_top - 0.14f, -hl - 0.01f}, {0.42f, 0.1f, 0.02f}, kPlate);
  // Side trim between the arches and the mirrors.
  float sill_z0 = s.axle_rear + arch + 0.02f, sill_z1 = s.axle_front - arch - 0.02f;
  b.box({0, s.bottom + 0.04f, (sill_z0 + sill_z1) / 2}, {W + 0.02f, 0.08f, sill_z1 - sill_z0}, kTrim);
  for (float sx : {-1.0f, 1.0f}) {
    b.box({sx * (hw + 0.06f), s.belt + 0.1f, s.cabin_front - 0.18f}, {0.12f, 0.1f, 0.16f}, body);
    b.box({sx * (hw + 0.02f), s.belt + 0.08f, s.cabin_front - 0.24f}, {0.06f, 0.04f, 0.08f}, kTrim);
  }
  // Door seams and handles.
  Color seam = shade(body, 0.55f);
  int doors = style == CarStyle::sports || style == CarStyle::pickup ? 1 : 2;
  float d0 = s.cabin_rear + (style == CarStyle::suv ? 0.9f : 0.15f), d1 = s.cabin_front - 0.05f;
  for (float sx : {-1.0f, 1.0f}) {
    float x = sx * (hw + 0.004f);
    for (int i = 0; i <= doors; ++i) {
      float z = d0 + (d1 - d0) * static_cast<float>(i) / static_cast<float>(doors);
      b.flat_quad({x, s.bottom + 0.1f, z - 0.012f}, {x, s.bottom + 0.1f, z + 0.012f}, {x, s.belt - 0.02f, z + 0.012f},
                  {x, s.belt - 0.02f, z - 0.012f}, seam, {sx, 0, 0});
      if (i < doors) {
        float zh = z + 0.16f;
        b.box({sx * (hw + 0.01f), s.belt - 0.14f, zh}, {0.02f, 0.04f, 0.14f}, kTrim);
      }
    }
  }

  // Style details.
  const Color stripe = luminance(body) > 0.6f ? kTrim : kWhite;
  switch (style) {
    case CarStyle::sports: {
      for (float sx : {-1.0f, 1.0f}) {
        float x0 = sx * 0.1f, x1 = sx * 0.24f;
        profile_strip(b, hood0, hood1, std::min(x0, x1), std::max(x0, x1), stripe);
        auto u = [&](float x) { return (x + cw1) / (2 * cw1); };
        b.decal(cab, 1, std::min(u(x0), u(x1)), std::max(u(x0), u(x1)), 0.0f, 1.0f, stripe);
      }
      // Rear wing on two posts.
      float wy = s.trunk + 0.22f, wz = -hl + 0.22f;
      for (float sx : {-1.0f, 1.0f}) b.box({sx * 0.55f, s.trunk + 0.1f, wz}, {0.06f, 0.22f, 0.1f}, kTrim);
      b.box({0, wy, wz - 0.02f}, {W - 0.1f, 0.05f, 0.32f}, body);
      b.box({0, wy + 0.02f, wz - 0.17f}, {W - 0.1f, 0.08f, 0.03f}, kTrim);
      break;
    }
    case CarStyle::police: {
      // White doors over the dark body, and the light bar.
      for (float sx : {-1.0f, 1.0f}) {
        float x = sx * (hw + 0.003f);
        b.flat_quad({x, s.bottom + 0.12f, d0}, {x, s.bottom + 0.12f, d1}, {x, s.belt - 0.03f, d1},
                    {x, s.belt - 0.03f, d0}, kWhite, {sx, 0, 0});
      }
      float ry = s.roof, rz = (s.roof_rear + s.roof_front) / 2;
      b.box({0, ry + 0.04f, rz}, {1.1f, 0.08f, 0.26f}, kTrim);
      b.box({0.28f, ry + 0.13f, rz}, {0.5f, 0.1f, 0.22f}, {0.1f, 0.25f, 1.0f, 1});
      b.box({-0.28f, ry + 0.13f, rz}, {0.5f, 0.1f, 0.22f}, {1.0f, 0.08f, 0.08f, 1});
      b.box({0, s.bottom + 0.25f, hl + 0.05f}, {0.9f, 0.2f, 0.05f}, kTrim);  // push bar
      break;
    }
    case CarStyle::taxi: {
      float rz = (s.roof_rear + s.roof_front) / 2;
      std::array<Vec3, 8> sign = {Vec3{-0.3f, s.roof, rz - 0.14f},         Vec3{0.3f, s.roof, rz - 0.14f},
                                  Vec3{0.3f, s.roof, rz + 0.14f},          Vec3{-0.3f, s.roof, rz + 0.14f},
                                  Vec3{-0.26f, s.roof + 0.2f, rz - 0.08f}, Vec3{0.26f, s.roof + 0.2f, rz - 0.08f},
                                  Vec3{0.26f, s.roof + 0.2f, rz + 0.08f},  Vec3{-0.26f, s.roof + 0.2f, rz + 0.08f}};
      b.hexa(sign, {kTrim, kWhite, {1, 0.95f, 0.6f, 1}, kWhite, {1, 0.95f, 0.6f, 1}, kWhite});
      // Chequered band along both sides.
      const int squares = 16;
      float z0 = d0, z1 = d1, sq = (z1 - z0) / squares, y0 = s.belt - 0.26f;
      for (float sx : {-1.0f, 1.0f}) {
        float x = sx * (hw + 0.005f);
        for (int row = 0; row < 2; ++row)
          for (int i = 0; i < squares; ++i) {
            Color c = (i + row) % 2 ? kTrim : kWhite;
            float za = z0 + sq * static_cast<float>(i), ya = y0 + sq * static_cast<float>(row);
            b.flat_quad({x, ya, za}, {x, ya, za + sq}, {x, ya + sq, za + sq}, {x, ya + sq, za}, c, {sx, 0, 0});
          }
      }
      break;
    }
    case CarStyle::pickup: {
      // Open bed: floor, side walls and tailgate behind the cab.
      float z0 = -hl + 0.04f, z1 = s.cabin_rear - 0.04f, wall = 0.32f;
      b.box({0, s.belt + 0.004f, (z0 + z1) / 2}, {W - 0.1f, 0.01f, z1 - z0}, kTrim);
      for (float sx : {-1.0f, 1.0f})
        b.box({sx * (hw - 0.05f), s.belt + wall / 2, (z0 + z1) / 2}, {0.1f, wall, z1 - z0}, body);
      b.box({0, s.belt + wall / 2, z0 + 0.04f}, {W - 0.2f, wall, 0.08f}, body);
      b.box({0, s.belt + wall / 2, z1 - 0.03f}, {W - 0.2f, wall, 0.06f}, body);
      b.box({0, s.roof + 0.03f, s.roof_front - 0.05f}, {W - 0.5f, 0.06f, 0.12f}, {1, 0.6f, 0.1f, 1});  // cab lamps
      break;
    }
    case CarStyle::suv: {
      for (float sx : {-1.0f, 1.0f}) {
        float x = sx * (cw1 - 0.1f);
        b.box({x, s.roof + 0.07f, (s.roof_rear + s.roof_front) / 2}, {0.05f, 0.05f, s.roof_front - s.roof_rear - 0.1f},
              kTrim);
        for (float z : {s.roof_rear + 0.1f, s.roof_front - 0.1f})
          b.box({x, s.roof + 0.03f, z}, {0.06f, 0.06f, 0.06f}, kTrim);
      }
      // Spare wheel on the tailgate, axle along Z.
      b.append(wheel(0.34f, 0.2f, shade(body, 0.9f)),
               {{0, s.rear_top - 0.38f, -hl - 0.1f}, Quat::axis_angle({0, 1, 0}, kPi / 2), {1, 1, 1}});
      break;
    }
    case CarStyle::hatchback:
    case CarStyle::sedan:
      break;
  }

  if (with_wheels) {
    CarLayout l = car_layout(style);
    Mesh w = wheel(l.wheel_radius, l.wheel_width);
    for (const Vec3& p : l.wheel_positions) b.append(w, {p, {}, {1, 1, 1}});
  }
  return b.finish();
}

}  // namespace art
