/*
 * Matrix work for the sky, mirrored views and clipping against a plane: inverse, transpose, plane
 * transform, reflection and a projection with a tilted near plane. Each result is a new matrix or
 * goes to the caller's array, and the source matrix is left as it was. transform_plane is built
 * from inverse and transposed. Planes are four floats a, b, c, d, with ax + by + cz + d = 0 on the
 * plane.
 */
#include "engine/render/mat4.h"

namespace engine::render {

// General inverse by cofactors; used for the sky (inverse view-projection) once a frame.
Mat4 Mat4::inverse() const {
  const float* a = m;
  float inv[16];
  // Each entry is a signed 3x3 determinant, already in transposed position, so one division by the
  // determinant finishes the job. The formula holds for row or column storage alike, since
  // transposing and inverting can be swapped.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first four elements, reusing the cofactors above.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A singular matrix yields a default Mat4. The test is for exactly zero, so a nearly singular
  // one still gives very large entries.
  if (det == 0) return r;
  float k = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * k;
  return r;
}

Mat4 Mat4::transposed() const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r.at(row, col) = at(col, row);
  return r;
}

// Moving by 5 along y turns the plane y = 0, (0, 1, 0, 0), into (0, 1, 0, -5). out must not be the
// same array as plane, which is still read after out[0] is written. A full inverse is worked out
// on each call.
void Mat4::transform_plane(const float plane[4], float out[4]) const {
  // Planes go by the inverse transpose, so points on the plane stay on it.
  Mat4 k = inverse().transposed();
  for (int row = 0; row < 4; ++row)
    out[row] = k.at(row, 0) * plane[0] + k.at(row, 1) * plane[1] + k.at(row, 2) * plane[2] + k.at(row, 3) * plane[3];
}

// Takes each point twice its signed distance back along the normal. With point (0, 3, 0) and
// normal (0, 2, 0), n is (0, 1, 0) and d is -3, so y becomes -y + 6 and 1 goes to 5. The bottom
// row stays as Mat4 starts out. A reflection reverses triangle winding, which matters to face
// culling.
Mat4 Mat4::reflection(Vec3 point, Vec3 normal) {
  Vec3 n = normal.normalized();
  float d = -dot(n, point);
  Mat4 r;
  const float c[3] = {n.x, n.y, n.z};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) r.at(row, col) = (row == col ? 1.0f : 0.0f) - 2 * c[row] * c[col];
    r.at(row, 3) = -2 * d * c[row];
  }
  return r;
}

// After Lengyel, "Oblique View Frustum Depth Projection and Clipping": the clip-space corner
// opposite the plane, then the third row replaced so the near plane becomes `plane`.
Mat4 Mat4::oblique_near(const Mat4& proj, const float plane[4]) {
  auto sign = [](float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); };
  // Takes the corner back from clip to view space by solving directly, without a full inverse.
  // That holds for a perspective projection with a last row of 0, 0, -1, 0 and nonzero divisors,
  // and needs the plane in view space.
  float q[4] = {(sign(plane[0]) + proj.at(0, 2)) / proj.at(0, 0), (sign(plane[1]) + proj.at(1, 2)) / proj.at(1, 1), -1,
                (1 + proj.at(2, 2)) / proj.at(2, 3)};
  float dot_cq = plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
  Mat4 r = proj;
  // The plane runs through the corner, or nearly so, and the scale below would blow up; the
  // projection is returned unchanged.
  if (std::fabs(dot_cq) < 1e-12f) return r;
  float k = 2.0f / dot_cq;
  // GL's near plane is the third row plus the fourth, which now sum to plane * k. At the corner,
  // clip z is 2 - 1 = 1, so the depth range still reaches it.
  for (int col = 0; col < 4; ++col) r.at(2, col) = plane[col] * k - r.at(3, col);
  return r;
}

}  // namespace engine::render
