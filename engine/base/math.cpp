/*
 * Turns quaternions into Euler angles, blends two rotations and builds one from a direction.
 * Degenerate input is caught before it can divide by zero or reach asin out of range.
 */
#include "engine/base/math.h"

#include <algorithm>

namespace engine {

Vec3 Quat::euler_deg() const {
  constexpr float k = 180.0f / 3.14159265358979f;
  // Matches euler_deg(Vec3): q = Ry * Rx * Rz.
  float sinx = 2.0f * (w * x - y * z);
  // Rounding can push this just past 1, where asin returns NaN.
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
  float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  return {ex * k, ey * k, ez * k};
}

Quat slerp(Quat a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b takes the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Below about 1.8 degrees between the quaternions sin(theta) nears 0, so a normalized linear
  // blend replaces the division.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  // A zero direction gives the identity.
  if (f.length() < 0.5f) return {};
  Vec3 r = cross(up, f).normalized();
  // Looking straight along `up` leaves no cross product, so +Z stands in.
  if (r.length() < 0.5f) r = cross(Vec3{0, 0, 1}, f).normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix columns r, u, f -> quaternion.
  float m00 = r.x, m11 = u.y, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch takes the root of the largest component, which keeps the divisor s well away from
  // 0.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
  }
  return q.normalized();
}

}  // namespace engine
