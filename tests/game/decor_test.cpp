// Scene decorations: the spinner, the line through a track's markers, the water surface.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/components/render_data.h"
#include "game/decor/line_strip.h"
#include "game/decor/marker_line.h"
#include "game/decor/spinner.h"
#include "game/decor/water_surface.h"
#include "game_world.h"

using engine::Quat;
using engine::Vec3;

namespace {

constexpr float kEps = 1e-3f;

void expect_near(Vec3 a, Vec3 b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class Decor : public GameWorld {};

TEST_F(Decor, SpinnerTurnsAboutItsOwnAxisAtItsRate) {
  Spinner *flat = nullptr, *tilted = nullptr, *still = nullptr;
  build([&](engine::World&) {
    flat = object("Flat")->add<Spinner>();
    flat->degrees_per_second = 90;
    // Its axis is its own: a sign tipped forward spins about the tipped axis.
    engine::GameObject* t = object("Tilted");
    t->local().rotation = Quat::axis_angle({1, 0, 0}, 3.14159265f / 2);
    tilted = t->add<Spinner>();
    tilted->axis = {0, 0, 2};  // not unit length
    tilted->degrees_per_second = -180;
    still = object("Still")->add<Spinner>();
    still->axis = {0, 0, 0};
  });
  advance(1.0);
  expect_near(flat->object().forward(), {1, 0, 0});  // a quarter turn from +Z about +Y
  expect_near(flat->object().up(), {0, 1, 0});
  // The tilted one's local Z is world -Y; half a turn about it flips its up.
  Vec3 up_before = Quat::axis_angle({1, 0, 0}, 3.14159265f / 2).rotate({0, 1, 0});
  expect_near(tilted->object().up(), up_before * -1.0f);
  expect_near(tilted->object().forward(), {0, -1, 0});
  EXPECT_EQ(still->object().local().rotation, Quat{});

  // Scaled time: half speed, half the turn.
  world.time().scale = 0.5;
  advance(1.0);
  float yaw = std::atan2(flat->object().forward().x, flat->object().forward().z) * 180 / 3.14159265f;
  EXPECT_NEAR(yaw, 135, 0.5f);
}

TEST(LineStrip, BarsRunPointToPointFollowingSlopesAndCloseTheLoop) {
  std::vector<Vec3> pts{{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 5, 10}, {10, 0, 0}};
  auto open = decor::line_segments(pts, false);
  ASSERT_EQ(open.size(), 3u);  // the repeated point makes no bar
  expect_near(open[0].centre, {0, 0, 5});
  EXPECT_NEAR(open[0].length, 10, kEps);
  expect_near(open[0].rotation.rotate({0, 0, 1}), {0, 0, 1});
  // Up a slope: the bar's +Z points along it, its +X stays level.
  Vec3 dir = Vec3{10, 5, 0}.normalized();
  expect_near(open[1].rotation.rotate({0, 0, 1}), dir);
  EXPECT_NEAR(open[1].rotation.rotate({1, 0, 0}).y, 0, kEps);
  EXPECT_NEAR(open[1].length, std::sqrt(125.0f), kEps);
  auto closed = decor::line_segments(pts, true);
  ASSERT_EQ(closed.size(), 4u);
  expect_near(closed[3].centre, {5, 0, 0});
  expect_near(closed[3].rotation.rotate({0, 0, 1}), {-1, 0, 0});
  EXPECT_TRUE(decor::line_segments({{1, 1, 1}}, true).empty());
}

TEST_F(Decor, MarkerLineRunsThroughTheChildrenInTheirOrderAndFollowsThem) {
  MarkerLine* line = nullptr;
  engine::GameObject* moving = nullptr;
  build([&](engine::World&) {
    engine::GameObject* track = object("Track");
    // Child order, not distance, is the lap's order.
    object("A", track)->local().position = {0, 0, 0};
    object("B", track)->local().position = {20, 0, 20};
    moving = object("C", track);
    moving->local().position = {20, 0, 0};
    object("Off", track, false)->local().position = {99, 0, 99};  // inactive markers are left out
    line = track->add<MarkerLine>();
    line->closed = false;
  });
  frames(1);
  std::vector<Vec3> pts = line->points();
  ASSERT_EQ(pts.size(), 3u);
  expect_near(pts[1], {20, line->lift, 20});
  EXPECT_EQ(line->segments_shown(), 2);
  engine::GameObject* holder = line->object().child("Line");
  ASSERT_TRUE(holder);
  engine::GameObject* second = holder->child("Bar1");
  expect_near(second->forward(), {0, 0, -1});  // B to C
  // The holder is not a marker.
  frames(1);
  EXPECT_EQ(line->points().size(), 3u);

  moving->local().position = {40, 0, 20};
  frames(1);
  expect_near(holder->child("Bar1")->forward(), {1, 0, 0});
  EXPECT_NEAR(holder->child("Bar1")->local().scale.z, 20, kEps);

  line->closed = true;
  line->set_enabled(false);
  line->set_enabled(true);
  frames(1);
  EXPECT_EQ(line->segments_shown(), 3);
}

TEST_F(Decor, WaterSurfacePutsALevelWaterMeshOfItsSize) {
  WaterSurface* water = nullptr;
  build([&](engine::World&) {
    water = object("Pond")->add<WaterSurface>();
    water->size = {30, 0, 12.5f};
  });
  frames(1);
  auto* r = water->object().get<engine::MeshRenderer>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mesh, "water.30x12.5");
  EXPECT_FALSE(r->cast_shadows);
  water->size = {-3, 0, 1e9f};
  EXPECT_EQ(water->mesh_name(), "water.0.5x4000");
}

}  // namespace
