#pragma once
// Column-major 4x4 matrices as OpenGL takes them: m[column * 4 + row].
#include <cmath>

#include "engine/base/math.h"

namespace engine::render {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  friend Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }

  Vec3 transform_point(Vec3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    return w != 0 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
  }

  // Translation * rotation * scale.
  static Mat4 pose(Vec3 position, Quat rotation, Vec3 scale) {
    Mat4 r;
    Vec3 cx = rotation.rotate({1, 0, 0}) * scale.x;
    Vec3 cy = rotation.rotate({0, 1, 0}) * scale.y;
    Vec3 cz = rotation.rotate({0, 0, 1}) * scale.z;
    r.m[0] = cx.x, r.m[1] = cx.y, r.m[2] = cx.z, r.m[3] = 0;
    r.m[4] = cy.x, r.m[5] = cy.y, r.m[6] = cy.z, r.m[7] = 0;
    r.m[8] = cz.x, r.m[9] = cz.y, r.m[10] = cz.z, r.m[11] = 0;
    r.m[12] = position.x, r.m[13] = position.y, r.m[14] = position.z, r.m[15] = 1;
    return r;
  }

  // Right-handed view from `eye` along `forward` (a camera object's +Z), mapped to GL's -Z. Seen
  // from a camera facing +Z, world +X is on the left, as the generated meshes are built.
  static Mat4 look_along(Vec3 eye, Vec3 forward, Vec3 up_hint) {
    Vec3 f = forward.normalized();
    Vec3 s = cross(f, up_hint).normalized();
    if (s.length() < 1e-6f) s = cross(f, Vec3{0, 0, 1}).normalized();
    Vec3 u = cross(s, f);
    Mat4 r;
    r.at(0, 0) = s.x, r.at(0, 1) = s.y, r.at(0, 2) = s.z;
    r.at(1, 0) = u.x, r.at(1, 1) = u.y, r.at(1, 2) = u.z;
    r.at(2, 0) = -f.x, r.at(2, 1) = -f.y, r.at(2, 2) = -f.z;
    r.at(0, 3) = -dot(s, eye);
    r.at(1, 3) = -dot(u, eye);
    r.at(2, 3) = dot(f, eye);
    return r;
  }

  static Mat4 perspective(float fov_y_radians, float aspect, float near_z, float far_z) {
    Mat4 r;
    float t = 1.0f / std::tan(fov_y_radians * 0.5f);
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (far_z + near_z) / (near_z - far_z);
    r.m[11] = -1;
    r.m[14] = 2 * far_z * near_z / (near_z - far_z);
    r.m[15] = 0;
    return r;
  }

  static Mat4 ortho(float l, float r_, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2 / (r_ - l);
    r.m[5] = 2 / (t - b);
    r.m[10] = -2 / (f - n);
    r.m[12] = -(r_ + l) / (r_ - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
  }

  Mat4 inverse() const;
  Mat4 transposed() const;
  // The plane (a, b, c, d: a x + b y + c z + d = 0) carried by this matrix, into `out`.
  void transform_plane(const float plane[4], float out[4]) const;

  // Mirror image about the plane through `point` with the unit `normal`:
  // p' = p - 2 ((p - point) . normal) normal. It turns triangles' winding round.
  static Mat4 reflection(Vec3 point, Vec3 normal);

  // `proj` (a perspective projection) with its near plane laid onto `plane` (a, b, c, d in view
  // space, kept side a x + b y + c z + d > 0, the eye on the other side): what lies behind the
  // plane is clipped by the near plane itself, at no cost per pixel. Depth precision and the far
  // plane suffer a little, which a reflection does not show.
  static Mat4 oblique_near(const Mat4& proj, const float plane[4]);
};

}  // namespace engine::render
