/*
 * Checks generated meshes at three levels: lookup by name, the primitive builders, and merging or
 * registering new ones. The helpers in mesh_checks do the geometric work: inspect() gathers face
 * and normal statistics, and expect_sane() turns them into expectations. Bounds are compared with
 * sizes worked out by hand, which also fixes where each shape's origin lies and which way it
 * points.
 */
#include "engine/gen/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/gen/mesh_checks.h"

using namespace engine;
using namespace engine::gen;
using namespace mesh_checks;

TEST(Mesh, EveryNamedMeshIsWellFormed) {
  // Sizes follow the first dot and are separated by x, so "cylinder.0.3x2" carries 0.3 and 2, not
  // three numbers.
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
                         "arrow"};
  for (const char* name : names) {
    auto m = mesh_by_name(name);
    ASSERT_TRUE(m.has_value()) << name;
    expect_sane(*m, name);
  }
}

TEST(Mesh, UnknownOrBadNamesAreRejected) {
  // Covers zero, negative, missing, non-numeric and oversized values. "ring.2x1" fails because its
  // inner radius exceeds the outer, while "ring.1.5x2" is accepted above.
  for (const char* name : {"", "teapot", "box.0x1x1", "box.-1x1x1", "box.1x1", "box.axbxc", "box.1x1x20000", "ring.2x1",
                           "sphere.2", "cylinder.1", "arrow.3"}) {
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
                  {"wheel", wheel(0.34f, 0.24f), 0.8}};
  for (const Case& c : cases) {
    FaceStats s = inspect(c.mesh);
    // The share is by area, judged by whether a face points away from the surface's centroid.
    // Concave shapes such as the arrow have properly wound faces that point towards it, hence
    // their lower minimum.
    double share = s.outward_area / (s.outward_area + s.inward_area);
    // The small slack absorbs rounding where the whole area is expected.
    EXPECT_GE(share, c.min_outward_share - 1e-9) << c.what;
  }
}

TEST(Mesh, PrimitivesHaveTheirSize) {
  struct Case {
    const char* what;
    Mesh mesh;
    Vec3 min, max;
  };
  // Solids are centred on the origin, so a box of {2, 1, 4} reaches 1, 0.5 and 2 either way. The
  // wheel's axle lies along x: width 0.3 gives 0.15 to each side, and radius 0.4 spans y and z.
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
  for (const Mesh& m : {ring(1, 2), plane(2, 2)}) {
    for (const Vertex& v : m.vertices) ASSERT_NEAR(v.normal.y, 1, 1e-5f);
  }
  Mesh a = arrow(3);
  EXPECT_NEAR(a.bounds_max.z, 3, 1e-4f);
  // Unlike the centred solids, the arrow starts at the origin and runs its full length along +z.
  EXPECT_NEAR(a.bounds_min.z, 0, 1e-4f);
  // The tip is the only vertex far forward and it sits on the centre line.
  for (const Vertex& v : a.vertices) {
    if (v.position.z > 2.99f) {
      EXPECT_NEAR(v.position.x, 0, 1e-4f);
    }
  }
}

TEST(Mesh, MergeTransformsPartsAndKeepsMirroredPartsOutward) {
  Mesh a = box({1, 1, 1});
  // A scale of -1 mirrors the part and reverses its winding, so merge must turn those triangles
  // round again. The stretched and rotated middle part needs its normals brought back to unit
  // length. The outer boxes set the bounds: 10 + 0.5 = 10.5 on each side.
  Mesh m = merge({{a, {{10, 0, 0}, {}, {1, 1, 1}}},
                  {a, {{0, 0, 0}, Quat::axis_angle({0, 1, 0}, 0.7f), {2, 1, 1}}},
                  {a, {{-10, 0, 0}, {}, {-1, 1, 1}}}});
  EXPECT_EQ(m.vertices.size(), 3 * a.vertices.size());
  EXPECT_EQ(m.indices.size(), 3 * a.indices.size());
  EXPECT_NEAR(m.bounds_max.x, 10.5f, 1e-4f);
  EXPECT_NEAR(m.bounds_min.x, -10.5f, 1e-4f);
  FaceStats s = inspect(m);
  // Catches a mirrored part whose triangles were left unturned, since its winding would then
  // oppose its normals.
  EXPECT_EQ(s.against_normal, 0);
  EXPECT_EQ(s.bad_normal, 0);
}

TEST(Mesh, KindsAddedAboveTheEngineAreFoundByNameWithTheirStandIns) {
  add_mesh_kind(
      "test_post",
      [](std::string_view name) -> std::optional<Mesh> {
        if (name == "test_post") return cylinder(0.1f, 3);
        if (name == "test_post.tall") return cylinder(0.1f, 6);
        return std::nullopt;
      },
      [](std::string_view name) -> std::optional<ShadowStandIn> {
        if (name != "test_post.tall") return std::nullopt;
        return ShadowStandIn{"box.0.2x6x0.2", {{"sphere", {{0, 3, 0}, {}, {1, 1, 1}}}}};
      });
  auto tall = mesh_by_name("test_post.tall");
  ASSERT_TRUE(tall.has_value());
  // The cylinder is centred, so a height of 6 puts its top at 3.
  EXPECT_NEAR(tall->bounds_max.y, 3, 1e-4f);
  EXPECT_TRUE(mesh_by_name("test_post").has_value());
  EXPECT_FALSE(mesh_by_name("test_post.short").has_value());
  EXPECT_FALSE(mesh_by_name("test_postbox").has_value()) << "the kind is the whole text before the dot";
  auto s = shadow_stand_in("test_post.tall");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->body, "box.0.2x6x0.2");
  ASSERT_EQ(s->parts.size(), 1u);
  EXPECT_FALSE(shadow_stand_in("test_post").has_value());
  EXPECT_FALSE(shadow_stand_in("box").has_value()) << "primitives cast with themselves";
}
