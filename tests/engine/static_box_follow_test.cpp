// Static boxes (a BoxCollider without a Rigidbody above it) follow their object when a script moves
// it or one of its parents, and stay put, without being rebuilt, while nothing moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bodies/rigidbody.h"
#include "engine/physics/physics_world.h"
#include "probe.h"

using engine::BoxCollider;
using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace {

// The wall starts 1 m up at (0, 5) under a holder at the origin; each move puts it over `probe`.
struct Case {
  const char* name;
  void (*move)(GameObject& holder, GameObject& wall);
  // Where the wall's centre must end up, seen from above. Each pair lies off (0, 5), so the ray
  // there misses before the move.
  float probe_x, probe_z;
};

// Turning the holder by 90 degrees about y carries the wall from (0, 1, 5) to (5, 1, 0). Doubling
// the holder's z scale takes z from 5 to 10 and makes the box span 8 to 12, clear of the old spot.
const Case cases[] = {
    {"the_wall_itself", [](GameObject&, GameObject& wall) { wall.local().position = {10, 1, 5}; }, 10, 5},
    {"its_parent", [](GameObject& holder, GameObject&) { holder.local().position = {10, 0, 0}; }, 10, 5},
    {"its_parent_turning",
     [](GameObject& holder, GameObject&) { holder.local().rotation = Quat::axis_angle({0, 1, 0}, 1.5707963f); }, 5, 0},
    {"its_parent_scaling", [](GameObject& holder, GameObject&) { holder.local().scale = {1, 1, 2}; }, 0, 10},
    {"its_parent_placed", [](GameObject& holder, GameObject&) { holder.set_position({10, 0, 0}); }, 10, 5},
    {"its_parent_put_under_a_far_one",
     [](GameObject& holder, GameObject&) {
       GameObject* far = holder.world().create_object("Far");
       far->local().position = {10, 0, 0};
       // False keeps the holder's local position of zero, so it jumps to (10, 0, 0) and takes the
       // wall along. Keeping its world place instead would leave the wall at (0, 1, 5).
       holder.set_parent(far, false);
     },
     10, 5},
    {"a_parent_its_parent_was_put_under",
     [](GameObject& holder, GameObject&) {
       GameObject* top = holder.world().create_object("Top");
       // Top is still at the origin, so this step alone moves nothing; the shift comes from the
       // grandparent.
       holder.set_parent(top);
       top->set_position({10, 0, 0});
     },
     10, 5},
};

class StaticBoxFollows : public ::testing::TestWithParam<Case> {};

TEST_P(StaticBoxFollows, WhenItOrAParentMoves) {
  const Case& c = GetParam();
  engine::World world;
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  GameObject* holder = world.create_object("Holder");
  GameObject* wall = world.create_object("Wall", holder);
  wall->local().position = {0, 1, 5};
  wall->add<BoxCollider>()->size = {2, 2, 2};
  // The box must exist at its old place first, or the test would only show that new boxes are made
  // in the right spot.
  test::run_frames(world, 2);

  auto down = [&] { return bodies.raycast({c.probe_x, 5, c.probe_z}, {c.probe_x, -5, c.probe_z}); };
  EXPECT_FALSE(down()) << "nothing there before the move";
  ASSERT_TRUE(bodies.raycast({0, 5, 5}, {0, -5, 5}));
  c.move(*holder, *wall);
  test::run_frames(world, 2);
  auto hit = down();
  ASSERT_TRUE(hit);
  // Centre height 1 plus half of size 2; no case changes the height.
  EXPECT_NEAR(hit->point.y, 2, 1e-3);
  EXPECT_FALSE(bodies.raycast({0, 5, 5}, {0, -5, 5})) << "nothing left where it was";
}

INSTANTIATE_TEST_SUITE_P(Moves, StaticBoxFollows, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StaticBox, StandingStillKeepsItsCollider) {
  engine::World world;
  auto& scene = world.system<engine::PhysicsScene>();
  GameObject* holder = world.create_object("Holder");
  holder->local().position = {3, 0, 0};
  // The turn and the uneven scale keep the wall's world pose off round numbers, so a rounding
  // difference taken for a move would show here.
  holder->local().rotation = Quat::axis_angle({0, 1, 0}, 0.7f);
  holder->local().scale = {1.5f, 1, 0.5f};
  GameObject* wall = world.create_object("Wall", holder);
  wall->local().position = {1, 1, 1};
  auto* box = wall->add<BoxCollider>();
  test::run_frames(world, 2);
  engine::physics::ColliderId first = box->collider();
  // Without this, two invalid ids could compare equal below and pass.
  ASSERT_TRUE(first.valid());
  test::run_frames(world, 30);
  // A rebuilt box gets a new id: nothing moved, so the bridge left it alone.
  EXPECT_EQ(box->collider(), first);
  EXPECT_EQ(scene.collider_component(first), box);
}

// Destroying most of a scene squeezes the bridge's lists; what is left still follows its objects.
TEST(StaticBox, WhatOutlivesATeardownStillFollows) {
  engine::World world;
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  std::vector<GameObject*> walls, crates;
  for (int i = 0; i < 20; ++i) {
    GameObject* w = world.create_object("Wall" + std::to_string(i));
    // Walls 2 wide stand 5 apart, so a vertical ray through one centre can't touch a neighbour:
    // wall 17 is at x 85, wall 18 at 90.
    w->local().position = {static_cast<float>(i) * 5, 1, 0};
    w->add<BoxCollider>()->size = {2, 2, 2};
    walls.push_back(w);
  }
  for (int i = 0; i < 6; ++i) {
    GameObject* c = world.create_object("Crate" + std::to_string(i));
    c->local().position = {static_cast<float>(i) * 5, 10, 20};
    c->add<engine::Rigidbody>()->use_gravity = false;
    c->add<BoxCollider>();
    crates.push_back(c);
  }
  test::run_frames(world, 2);
  // Leaves walls 16 to 19 and crate 5. The vectors still hold the destroyed pointers, so only
  // survivors may be used from here on.
  for (int i = 0; i < 16; ++i) world.destroy(walls[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 5; ++i) world.destroy(crates[static_cast<std::size_t>(i)]);
  test::run_frames(world, 2);

  GameObject* wall = walls[17];
  wall->local().position = {40, 1, 40};
  GameObject* crate = crates[5];
  crate->local().position = {60, 10, 60};
  test::run_frames(world, 2);
  auto hit = bodies.raycast({40, 5, 40}, {40, -5, 40});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 2, 1e-3);
  EXPECT_FALSE(bodies.raycast({85, 5, 0}, {85, -5, 0})) << "wall 17 left its old place";
  EXPECT_TRUE(bodies.raycast({90, 5, 0}, {90, -5, 0})) << "wall 18 stays";
  auto* rb = crate->get<engine::Rigidbody>();
  EXPECT_NEAR(bodies.get_pose(rb->body()).position.x, 60, 1e-3) << "the body went where its object was put";
  // From z 60 at speed 5, passing 61 takes just over 0.2 s of motion; a crate stuck where the
  // script put it fails.
  rb->set_velocity({0, 0, 5});
  test::run_frames(world, 30);
  EXPECT_GT(crate->position().z, 61) << "and its object follows the body again";
}

}  // namespace
