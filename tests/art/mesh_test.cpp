/*
 * Checks the art meshes that are looked up by name or built directly: their soundness, facing,
 * size and weight. Names are dotted, a kind followed by its arguments, and a lookup yields an
 * empty optional when any part does not fit. The helpers expect_sane and inspect do the geometric
 * checks, while the tests here compare meshes with the car layout, with each other and with their
 * shadow and far versions.
 */
#include "art/car.h"
#include "art/city_kit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/gen/mesh_checks.h"

using namespace engine;
using namespace engine::gen;
using namespace mesh_checks;
using namespace art;

TEST(ArtMesh, EveryNamedMeshIsWellFormed) {
  for (const char* name : {"car.sedan.red", "car.sports", "car.suv.green", "car.pickup.ff8800", "car.police", "car.taxi", "car.hatchback.blue", "car_body.sedan.red", "building", "building.3", "building.12.blue", "road", "road.12.5", "road.crossing", "sidewalk", "lamp_post", "tree", "traffic_cone", "person", "building.30x20.12.blue", "house.10x8.2.cream.brown", "warehouse.30x20x8.gray", "container.red", "railing.12", "traffic_light", "crane", "bench", "fountain", "clock_tower"}) {
    auto m = mesh_by_name(name);
    // Leaves the whole test at the first name that fails, since the next line dereferences the
    // result.
    ASSERT_TRUE(m.has_value()) << name;
    expect_sane(*m, name);
  }
}

TEST(ArtMesh, UnknownOrBadNamesAreRejected) {
  // The bad names include unknown styles and colours, a part too many (car.sedan.red.big), a part
  // too few (house.10x8.2.cream lacks its second colour) and numbers that are refused (road.-4).
  for (const char* name : {"car", "car.tank", "car.sedan.mauve", "car.sedan.red.big", "car_body", "building.1000",
                           "building.2.5", "building.3.mauve", "road.crossing.big", "road.-4", "sidewalk.x", "tree.oak",
                           "lamp_post.2", "person.red", "building.300x20.3.blue", "house.10x8.2.cream", "house.10x8.9.cream.brown", "warehouse.30x20.gray", "container", "crane.big"}) {
    EXPECT_FALSE(mesh_by_name(name).has_value()) << name;
  }
}

TEST(ArtMesh, ModelsFaceOutwardAndRoadsFaceUp) {
  struct Case {
    const char* what;
    Mesh mesh;
    double min_outward_share;
  };
  Case cases[] = {{"car body", car({1, 0, 0, 1}, CarStyle::sedan, false), 0.8},
                  {"building", building(10, 20, 8, {0.8f, 0.7f, 0.6f, 1}, 6), 0.9},
                  {"tree", tree(), 0.8}};
  for (const Case& c : cases) {
    FaceStats s = inspect(c.mesh);
    // The share may fall short of 1, so some faces may count as inward; 0.8 asks for four fifths
    // of the area. A mesh with no area gives 0/0, which is not a number and fails the check.
    EXPECT_GE(s.outward_area / (s.outward_area + s.inward_area), c.min_outward_share - 1e-9) << c.what;
  }
  for (const Mesh& m : {road_piece(20, 10), road_crossing(10)})
    for (const Vertex& v : m.vertices) ASSERT_NEAR(v.normal.y, 1, 1e-5f);
}

TEST(ArtMesh, CarsCastWithTheirBodyAndFourPlainDrums) {
  auto s = shadow_stand_in("car.taxi.red");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->body, "car_body.taxi.red");
  // The loop below indexes four parts, each a mesh name paired with a transform.
  ASSERT_EQ(s->parts.size(), 4u);
  CarLayout layout = car_layout(CarStyle::taxi);
  for (int i = 0; i < 4; ++i) {
    auto drum = mesh_by_name(s->parts[i].first);
    ASSERT_TRUE(drum.has_value()) << s->parts[i].first;
    // Part i is compared with wheel i, so the parts must come in the same order as the layout's
    // wheel positions.
    EXPECT_NEAR((s->parts[i].second.position - layout.wheel_positions[i]).length(), 0, 1e-5f);
    // Laid on its side: the drum's axis is the car's X.
    EXPECT_NEAR(std::fabs(s->parts[i].second.rotation.rotate({0, 1, 0}).x), 1, 1e-4f);
  }
  EXPECT_FALSE(shadow_stand_in("car.tank").has_value());
  EXPECT_FALSE(shadow_stand_in("building").has_value());
}

TEST(ArtMesh, CarStylesAreDistinctAndStandOnTheirWheels) {
  const CarStyle styles[] = {CarStyle::sedan,  CarStyle::sports, CarStyle::suv,      CarStyle::pickup,
                             CarStyle::police, CarStyle::taxi,   CarStyle::hatchback};
  std::vector<Mesh> meshes;
  for (CarStyle st : styles) {
    Mesh m = car({0.5f, 0.5f, 0.5f, 1}, st);
    CarLayout l = car_layout(st);
    EXPECT_NEAR(m.bounds_min.y, 0, 1e-3f) << "tyres touch the ground";
    for (const Vec3& w : l.wheel_positions) {
      // A wheel centre exactly one radius up puts the bottom of the tyre at height 0, in line with
      // the bounds check above.
      EXPECT_NEAR(w.y, l.wheel_radius, 1e-5f);
      EXPECT_LT(std::fabs(w.z), l.size.z / 2);
    }
    EXPECT_GT(l.wheel_positions[0].x, 0) << "front left is +X";
    EXPECT_GT(l.wheel_positions[0].z, l.wheel_positions[2].z) << "front is +Z";
    // With false as the last argument the mesh must come out with fewer vertices, which would fail
    // if the flag had no effect.
    Mesh body = car({0.5f, 0.5f, 0.5f, 1}, st, false);
    EXPECT_LT(body.vertices.size(), m.vertices.size());
    meshes.push_back(std::move(m));
  }
  // Starting j after i compares each pair once and no mesh with itself: 21 pairs for seven styles.
  for (std::size_t i = 0; i < meshes.size(); ++i)
    for (std::size_t j = i + 1; j < meshes.size(); ++j) {
      // Two styles count as the same only if both the upper corner and the vertex count match, so
      // sharing just one of them is allowed.
      bool same_shape = (meshes[i].bounds_max - meshes[j].bounds_max).length() < 1e-3f &&
                        meshes[i].vertices.size() == meshes[j].vertices.size();
      EXPECT_FALSE(same_shape) << "styles " << i << " and " << j;
    }
  // The paint reaches the body and the glass stays dark.
  Mesh red = car({1, 0, 0, 1}, CarStyle::sedan);
  int red_vertices = 0, dark_vertices = 0;
  for (const Vertex& v : red.vertices) {
    // The comparison is exact and adds 0 or 1, so only vertices with the unaltered paint colour
    // count. Pure red sums to 1 and so never counts as dark on the next line.
    red_vertices += v.color == Color{1, 0, 0, 1};
    dark_vertices += v.color.r + v.color.g + v.color.b < 0.5f;
  }
  EXPECT_GT(red_vertices, 100);
  EXPECT_GT(dark_vertices, 100);
}

// Each far version is well formed, far lighter than what it stands in for, and the same size, so
// the switch does not show; the chain ends.
TEST(ArtMesh, FarVersionsAreLighterStandInsOfTheSameSize) {
  struct Case {
    const char* name;
    int levels;  // far versions down the chain
    double max_share;  // of the near triangles, at the last level
  };
  // The share is measured at the end of the chain: a near mesh of 1000 triangles with a share of
  // 0.1 may keep at most 100 after its last level.
  const Case cases[] = {{"building.30x20.12.blue", 2, 0.1}, {"building.16x14.4.cream", 2, 0.2},
                        {"house.10x8.2.cream.brown", 1, 0.6}, {"container.red", 1, 0.1},
                        {"tree", 1, 0.4},  {"lamp_post", 1, 0.5}, {"sphere", 2, 0.1}, {"wheel", 1, 0.2}};
  for (const Case& c : cases) {
    auto near = mesh_by_name(c.name);
    ASSERT_TRUE(near.has_value()) << c.name;
    // The size comparison below reads the bounds, so they are computed first, here and for each
    // far mesh.
    near->compute_bounds();
    std::string name = c.name;
    std::size_t last_triangles = near->triangle_count();
    for (int level = 1; level <= c.levels; ++level) {
      auto far_name = far_mesh_name(name);
      ASSERT_TRUE(far_name.has_value()) << name << " has no far version";
      auto far = mesh_by_name(*far_name);
      ASSERT_TRUE(far.has_value()) << *far_name;
      far->compute_bounds();
      expect_sane(*far, *far_name);
      // Triangles are compared with the previous level, so each step must save some, whereas size
      // is compared with the near mesh, so drift cannot build up along the chain.
      EXPECT_LT(far->triangle_count(), last_triangles) << *far_name;
      last_triangles = far->triangle_count();
      Vec3 size = near->bounds_max - near->bounds_min, far_size = far->bounds_max - far->bounds_min;
      for (int axis = 0; axis < 3; ++axis) {
        float a = axis == 0 ? size.x : axis == 1 ? size.y : size.z, b = axis == 0 ? far_size.x : axis == 1 ? far_size.y : far_size.z;
        // An axis of 10 may differ by 2.05; the fixed 0.05 keeps very thin axes from needing a
        // near-exact match.
        EXPECT_NEAR(b, a, 0.2f * a + 0.05f) << *far_name << " axis " << axis;
      }
      name = *far_name;
    }
    // A chain longer than the table says fails here, as a shorter one does inside the loop.
    EXPECT_FALSE(far_mesh_name(name).has_value()) << name << " ends the chain";
    EXPECT_LE(static_cast<double>(last_triangles), c.max_share * static_cast<double>(near->triangle_count())) << c.name;
  }
}
