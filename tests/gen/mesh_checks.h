#pragma once
// Checks on a generated mesh shared by the engine's and the art's mesh tests: indices in range,
// unit normals, windings that agree with the normals, and how much of the surface faces outward.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gen/mesh.h"

namespace mesh_checks {

using namespace engine;
using namespace engine::gen;

struct FaceStats {
  int bad_index = 0;
  int bad_normal = 0;      // vertex normal not of unit length, or NaN
  int against_normal = 0;  // winding disagrees with the vertex normals
  double outward_area = 0, inward_area = 0;
};

inline FaceStats inspect(const Mesh& m) {
  FaceStats s;
  // Area-weighted centre of the surface: small details with many vertices do not pull it around.
  Vec3 centroid;
  double total = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    if (m.indices[i] >= m.vertices.size() || m.indices[i + 1] >= m.vertices.size() ||
        m.indices[i + 2] >= m.vertices.size())
      continue;
    Vec3 pa = m.vertices[m.indices[i]].position, pb = m.vertices[m.indices[i + 1]].position,
         pc = m.vertices[m.indices[i + 2]].position;
    float area = cross(pb - pa, pc - pa).length() / 2;
    centroid += (pa + pb + pc) * (area / 3);
    total += area;
  }
  if (total > 0) centroid = centroid / static_cast<float>(total);
  for (const Vertex& v : m.vertices)
    if (!(std::fabs(v.normal.length() - 1) < 1e-3f)) ++s.bad_normal;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    if (a >= m.vertices.size() || b >= m.vertices.size() || c >= m.vertices.size()) {
      ++s.bad_index;
      continue;
    }
    Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    Vec3 g = cross(pb - pa, pc - pa);
    Vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    if (dot(g, n) <= 0) ++s.against_normal;
    double area = g.length() / 2;
    Vec3 fc = (pa + pb + pc) / 3.0f;
    (dot(g, fc - centroid) >= 0 ? s.outward_area : s.inward_area) += area;
  }
  return s;
}

inline void expect_sane(const Mesh& m, const std::string& what) {
  ASSERT_FALSE(m.empty()) << what;
  EXPECT_EQ(m.indices.size() % 3, 0u) << what;
  FaceStats s = inspect(m);
  EXPECT_EQ(s.bad_index, 0) << what;
  EXPECT_EQ(s.bad_normal, 0) << what;
  EXPECT_EQ(s.against_normal, 0) << what << ": faces wound against their normals";
  Vec3 ext = m.bounds_max - m.bounds_min;
  int spans = (ext.x > 1e-3f) + (ext.y > 1e-3f) + (ext.z > 1e-3f);
  EXPECT_GE(spans, 2) << what << ": bounds are empty";
  for (const Vertex& v : m.vertices) {
    ASSERT_GE(v.position.x, m.bounds_min.x - 1e-4f) << what;
    ASSERT_LE(v.position.y, m.bounds_max.y + 1e-4f) << what;
  }
}

}  // namespace mesh_checks
