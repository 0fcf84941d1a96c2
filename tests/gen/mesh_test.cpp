#include "engine/gen/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using namespace engine::gen;

namespace {

struct FaceStats {
  int bad_index = 0;
  int bad_normal = 0;      // vertex normal not of unit length, or NaN
  int against_normal = 0;  // winding disagrees with the vertex normals
  double outward_area = 0, inward_area = 0;
};

FaceStats inspect(const Mesh& m) {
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

void expect_sane(const Mesh& m, const std::string& what) {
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

}  // namespace

TEST(Mesh, EveryNamedMeshIsWellFormed) {
  const char* names[] = {"box",
                         "box.2x0.5x4",
                         "rounded_box",
                         "cylinder",
                         "cylinder.0.3x2",
                         "cone",
                         "sphere",
                         "plane",
                         "plane.8",
                         "wheel",
                         "ring",
                         "ring.1.5x2",
                         "arrow",
                         "car.sedan.red",
                         "car.sports",
                         "car.suv.green",
                         "car.pickup.ff8800",
                         "car.police",
                         "car.taxi",
                         "car.hatchback.blue",
                         "car_body.sedan.red",
                         "building",
                         "building.3",
                         "building.12.blue",
                         "road",
                         "road.12.5",
                         "road.crossing",
                         "sidewalk",
                         "lamp_post",
                         "tree",
                         "traffic_cone",
                         "person"};
  for (const char* name : names) {
    auto m = mesh_by_name(name);
    ASSERT_TRUE(m.has_value()) << name;
    expect_sane(*m, name);
  }
}

TEST(Mesh, UnknownOrBadNamesAreRejected) {
  for (const char* name : {"", "teapot", "car", "car.tank", "car.sedan.mauve", "car.sedan.red.big", "box.0x1x1",
                           "box.-1x1x1", "box.1x1", "box.axbxc", "ring.2x1", "building.1000", "building.2.5",
                           "road.crossing.big", "tree.oak", "sphere.2", "cylinder.1"}) {
    EXPECT_FALSE(mesh_by_name(name).has_value()) << name;
  }
}

TEST(Mesh, ClosedMeshesFaceOutward) {
  struct Case {
    const char* what;
    Mesh mesh;
    double min_outward_share;  // convex solids: all of it; cars and props: most of it
  };
  Case cases[] = {{"box", box({1, 2, 3}), 1.0},
                  {"rounded_box", rounded_box({2, 1, 1}, 0.3f, 3), 1.0},
                  {"cylinder", cylinder(0.5f, 2, 16), 1.0},
                  {"cone", cone(0.5f, 1, 16), 1.0},
                  {"sphere", sphere(1, 2), 1.0},
                  {"arrow", arrow(2), 0.9},
                  {"wheel", wheel(0.34f, 0.24f), 0.8},
                  {"car body", car({1, 0, 0, 1}, CarStyle::sedan, false), 0.8},
                  {"building", building(10, 20, 8, {0.8f, 0.7f, 0.6f, 1}, 6), 0.9},
                  {"tree", tree(), 0.8}};
  for (const Case& c : cases) {
    FaceStats s = inspect(c.mesh);
    double share = s.outward_area / (s.outward_area + s.inward_area);
    EXPECT_GE(share, c.min_outward_share - 1e-9) << c.what;
  }
}

TEST(Mesh, PrimitivesHaveTheirSize) {
  struct Case {
    const char* what;
    Mesh mesh;
    Vec3 min, max;
  };
  Case cases[] = {{"box", box({2, 1, 4}), {-1, -0.5f, -2}, {1, 0.5f, 2}},
                  {"rounded_box", rounded_box({2, 1, 4}, 0.2f), {-1, -0.5f, -2}, {1, 0.5f, 2}},
                  {"cylinder", cylinder(0.5f, 2, 32), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                  {"plane", plane(4, 6), {-2, 0, -3}, {2, 0, 3}},
                  {"ring", ring(1, 2, 32), {-2, 0, -2}, {2, 0, 2}},
                  {"wheel", wheel(0.4f, 0.3f), {-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}}};
  for (const Case& c : cases) {
    for (auto [got, want] : {std::pair{c.mesh.bounds_min, c.min}, std::pair{c.mesh.bounds_max, c.max}}) {
      EXPECT_NEAR(got.x, want.x, 1e-3f) << c.what;
      EXPECT_NEAR(got.y, want.y, 1e-3f) << c.what;
      EXPECT_NEAR(got.z, want.z, 1e-3f) << c.what;
    }
  }
}

TEST(Mesh, FlatMarkersFaceUpAndArrowPointsForward) {
  for (const Mesh& m : {ring(1, 2), plane(2, 2), road_piece(20, 10), road_crossing(10)}) {
    for (const Vertex& v : m.vertices) ASSERT_NEAR(v.normal.y, 1, 1e-5f);
  }
  Mesh a = arrow(3);
  EXPECT_NEAR(a.bounds_max.z, 3, 1e-4f);
  EXPECT_NEAR(a.bounds_min.z, 0, 1e-4f);
  // The tip is the only vertex far forward and it sits on the centre line.
  for (const Vertex& v : a.vertices) {
    if (v.position.z > 2.99f) {
      EXPECT_NEAR(v.position.x, 0, 1e-4f);
    }
  }
}

TEST(Mesh, CarStylesAreDistinctAndStandOnTheirWheels) {
  const CarStyle styles[] = {CarStyle::sedan,  CarStyle::sports, CarStyle::suv,      CarStyle::pickup,
                             CarStyle::police, CarStyle::taxi,   CarStyle::hatchback};
  std::vector<Mesh> meshes;
  for (CarStyle st : styles) {
    Mesh m = car({0.5f, 0.5f, 0.5f, 1}, st);
    CarLayout l = car_layout(st);
    EXPECT_NEAR(m.bounds_min.y, 0, 1e-3f) << "tyres touch the ground";
    for (const Vec3& w : l.wheel_positions) {
      EXPECT_NEAR(w.y, l.wheel_radius, 1e-5f);
      EXPECT_LT(std::fabs(w.z), l.size.z / 2);
    }
    EXPECT_GT(l.wheel_positions[0].x, 0) << "front left is +X";
    EXPECT_GT(l.wheel_positions[0].z, l.wheel_positions[2].z) << "front is +Z";
    Mesh body = car({0.5f, 0.5f, 0.5f, 1}, st, false);
    EXPECT_LT(body.vertices.size(), m.vertices.size());
    meshes.push_back(std::move(m));
  }
  for (std::size_t i = 0; i < meshes.size(); ++i)
    for (std::size_t j = i + 1; j < meshes.size(); ++j) {
      bool same_shape = (meshes[i].bounds_max - meshes[j].bounds_max).length() < 1e-3f &&
                        meshes[i].vertices.size() == meshes[j].vertices.size();
      EXPECT_FALSE(same_shape) << "styles " << i << " and " << j;
    }
  // The paint reaches the body and the glass stays dark.
  Mesh red = car({1, 0, 0, 1}, CarStyle::sedan);
  int red_vertices = 0, dark_vertices = 0;
  for (const Vertex& v : red.vertices) {
    red_vertices += v.color == Color{1, 0, 0, 1};
    dark_vertices += v.color.r + v.color.g + v.color.b < 0.5f;
  }
  EXPECT_GT(red_vertices, 100);
  EXPECT_GT(dark_vertices, 100);
}

TEST(Mesh, MergeTransformsPartsAndKeepsMirroredPartsOutward) {
  Mesh a = box({1, 1, 1});
  Mesh m = merge({{a, {{10, 0, 0}, {}, {1, 1, 1}}},
                  {a, {{0, 0, 0}, Quat::axis_angle({0, 1, 0}, 0.7f), {2, 1, 1}}},
                  {a, {{-10, 0, 0}, {}, {-1, 1, 1}}}});
  EXPECT_EQ(m.vertices.size(), 3 * a.vertices.size());
  EXPECT_EQ(m.indices.size(), 3 * a.indices.size());
  EXPECT_NEAR(m.bounds_max.x, 10.5f, 1e-4f);
  EXPECT_NEAR(m.bounds_min.x, -10.5f, 1e-4f);
  FaceStats s = inspect(m);
  EXPECT_EQ(s.against_normal, 0);
  EXPECT_EQ(s.bad_normal, 0);
}
