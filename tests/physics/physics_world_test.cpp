/*
 * Exercises a physics world from outside: tests build worlds of their own, step them at 0.02 s and
 * compare poses, velocities, ray hits or events with values worked out by hand. Forces and
 * kinematic targets are given again before each step, while velocities, drag, masks and axis
 * factors are set once and carried by the body. The first tests cover motion and body state, the
 * next ones rays and layers, and the last ones ids in reused slots, many static boxes and
 * repeatability. Tests that provoke log messages switch the log's echo off and on again, as that
 * setting does not belong to one world.
 */
#include "engine/physics/physics_world.h"
#include "engine/base/log.h"
#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace engine::physics {
namespace {

using namespace test;

TEST(PhysicsWorld, BoxFallsAndRestsOnStaticGround) {
  PhysicsWorld w;
  add_ground(w);
  BodyId box = add_box_body(w, {0, 5, 0});
  // Falling 4.5 m takes just under a second, which leaves three seconds to settle. The centre then
  // lies half the box's height above the ground.
  for (int i = 0; i < 4 * steps_per_second; ++i) w.step(step_s);
  Pose p = w.get_pose(box);
  EXPECT_NEAR(p.position.y, 0.5f, 0.02f);
  EXPECT_NEAR(p.position.x, 0.0f, 1e-3f);
  EXPECT_LT(w.velocity(box).length(), 0.05f);
  EXPECT_GT(up_of(p).y, 0.999f);
  // Left alone it goes to sleep, and stays where it lies.
  for (int i = 0; i < 4 * steps_per_second; ++i) w.step(step_s);
  EXPECT_TRUE(w.sleeping(box));
  EXPECT_NEAR(w.get_pose(box).position.y, 0.5f, 0.02f);
}

TEST(PhysicsWorld, DragFollowsTheStepRuleExactly) {
  struct Case {
    float drag;
    float angular_drag;
  };
  for (Case c : {Case{0.01f, 0.05f}, Case{5, 1}, Case{50, 10}}) {
    SCOPED_TRACE(c.drag);
    PhysicsWorld w;
    BodyId b = add_box_body(w, {0, 10, 0}, {1, 1, 1}, 1, false);
    w.set_drag(b, c.drag);
    w.set_angular_drag(b, c.angular_drag);
    w.set_velocity(b, {16.7f, 0, 0});
    w.set_angular_velocity(b, {0, 2, 0});
    // Repeats the step rule in double: each step divides the speed by 1 + drag * 0.02. Drag 5
    // divides by 1.1, so 16.7 m/s becomes about 1.54 after 25 steps, and drag 50 halves the speed
    // each step. Gravity is off and nothing is touched, so drag acts alone.
    double v = 16.7, omega = 2;
    for (int i = 0; i < 25; ++i) {
      w.step(step_s);
      v /= 1 + c.drag * step_s;
      omega /= 1 + c.angular_drag * step_s;
    }
    EXPECT_NEAR(w.velocity(b).x, v, 1e-4 * 16.7);
    EXPECT_NEAR(w.angular_velocity(b).y, omega, 1e-3 * 2);
  }
}

TEST(PhysicsWorld, DragFiveHaltsACarSpeedBodyWithinTwoSeconds) {
  PhysicsWorld w;
  add_ground(w);
  BodyId b = add_box_body(w, {0, 0.5f, 0}, {1.8f, 1, 4}, 1200);
  w.step(step_s);
  w.set_drag(b, 5);
  // Dividing by 1.1 per step leaves about 0.14 m/s after 50 steps and 0.001 after 100. The path
  // adds up to at most 16.7 * 0.02 * 10 = 3.34 m, and ground friction shortens it, hence the bound
  // of 4 m.
  w.set_velocity(b, {0, 0, 16.7f});
  Vec3 start = w.get_pose(b).position;
  for (int i = 0; i < steps_per_second; ++i) w.step(step_s);
  EXPECT_LT(w.velocity(b).length(), 0.5f);  // about a second
  for (int i = 0; i < steps_per_second; ++i) w.step(step_s);
  EXPECT_LT(w.velocity(b).length(), 0.05f);
  EXPECT_LT((w.get_pose(b).position - start).length(), 4.0f);
}

TEST(PhysicsWorld, DragFiftyHoldsABodyUnderAConstantPush) {
  // The same push moves a driving-drag body far and a parked-drag body hardly at all.
  struct Case {
    float drag;
    float min_m, max_m;
  };
  // With drag 50 the speed settles where the 0.1 m/s gained per step is lost again by the halving,
  // at about 0.1 m/s, which makes some 0.3 m in 3 s. With drag 0.01 the body covers close to 0.5 *
  // 5 * 9 = 22.5 m.
  for (Case c : {Case{50, 0, 0.35f}, Case{0.01f, 15, 1e9f}}) {
    SCOPED_TRACE(c.drag);
    PhysicsWorld w;
    BodyId b = add_box_body(w, {0, 0, 0}, {1, 1, 1}, 1000, false);
    w.set_drag(b, c.drag);
    for (int i = 0; i < 3 * steps_per_second; ++i) {
      w.add_force(b, {0, 0, 5000});  // 5 m/s^2
      w.step(step_s);
    }
    float moved = w.get_pose(b).position.z;
    EXPECT_GE(moved, c.min_m);
    EXPECT_LE(moved, c.max_m);
  }
}

TEST(PhysicsWorld, GravityCanBeSwitchedOffPerBody) {
  PhysicsWorld w;
  BodyId falling = add_box_body(w, {0, 10, 0});
  BodyId floating = add_box_body(w, {5, 10, 0}, {1, 1, 1}, 1, false);
  for (int i = 0; i < steps_per_second; ++i) w.step(step_s);
  // One second of free fall is about 4.9 m, so the body ends near y = 5.1.
  EXPECT_LT(w.get_pose(falling).position.y, 6.0f);
  EXPECT_FLOAT_EQ(w.get_pose(floating).position.y, 10.0f);
  w.set_use_gravity(floating, true);
  for (int i = 0; i < steps_per_second; ++i) w.step(step_s);
  EXPECT_LT(w.get_pose(floating).position.y, 6.0f);
}

TEST(PhysicsWorld, KinematicBodyFollowsItsTargetsAndPushes) {
  PhysicsWorld w;
  add_ground(w);
  BodyDesc d;
  d.kinematic = true;
  d.pose.position = {-3, 0.5f, 0};
  BodyId pusher = w.create_body(d);
  BoxDesc box;
  box.size = {1, 1, 3};
  w.add_box(pusher, box);
  BodyId crate = add_box_body(w, {0, 0.5f, 0}, {1, 1, 1}, 10);
  for (int i = 0; i < 2 * steps_per_second; ++i) {
    // A target is where the body has to be at the end of the coming step, hence i + 1; the check
    // after the step relies on it.
    Pose target{{-3 + 0.05f * static_cast<float>(i + 1), 0.5f, 0}, {}};
    w.set_kinematic_target(pusher, target);
    w.step(step_s);
    EXPECT_NEAR(w.get_pose(pusher).position.x, target.position.x, 1e-4f);
  }
  // No velocity was ever set on the pusher: it follows from the targets, 0.05 m in 0.02 s being
  // 2.5 m/s.
  EXPECT_NEAR(w.velocity(pusher).x, 0.05f / step_s, 0.01f);
  // The pusher travelled 5 m and took the crate along in front of it.
  EXPECT_GT(w.get_pose(crate).position.x, 1.5f);
}

TEST(PhysicsWorld, SwitchingKinematicKeepsThePoseAndLetsItFall) {
  PhysicsWorld w;
  BodyDesc d;
  d.kinematic = true;
  d.pose.position = {0, 10, 0};
  BodyId b = w.create_body(d);
  w.add_box(b, {});
  for (int i = 0; i < 10; ++i) w.step(step_s);
  // Without a target a kinematic body stays put, as gravity does not move it.
  EXPECT_FLOAT_EQ(w.get_pose(b).position.y, 10.0f);
  w.set_kinematic(b, false);
  EXPECT_FLOAT_EQ(w.get_pose(b).position.y, 10.0f);
  for (int i = 0; i < steps_per_second; ++i) w.step(step_s);
  EXPECT_LT(w.get_pose(b).position.y, 6.0f);
}

TEST(PhysicsWorld, ShapeAndMassChangesDoNotMoveThePose) {
  PhysicsWorld w;
  Pose pose{{1, 2, 3}, Quat::euler_deg({0, 40, 0})};
  BodyDesc d;
  d.pose = pose;
  d.use_gravity = false;
  BodyId b = w.create_body(d);
  auto near = [&](const Pose& p) {
    EXPECT_NEAR((p.position - pose.position).length(), 0.0f, 1e-5f);
    // The product of two unit quaternions is 1 or -1 for the same rotation, because q and -q turn
    // alike, so the absolute value is compared. The x and z parts are left out since they are 0
    // for a pure yaw.
    EXPECT_NEAR(std::abs(p.rotation.w * pose.rotation.w + p.rotation.y * pose.rotation.y), 1.0f, 1e-5f);
  };
  // This box pulls the centre of mass away from the pose origin, and the later calls change mass
  // properties again. The reported pose has to stay that of the origin throughout, with no step in
  // between to hide a jump.
  BoxDesc off_centre;
  off_centre.centre = {0, 2, 1};
  ColliderId c = w.add_box(b, off_centre);
  near(w.get_pose(b));
  w.set_centre_of_mass(b, {0, -1, 0});
  near(w.get_pose(b));
  w.set_collider_enabled(c, false);
  near(w.get_pose(b));
  w.set_mass(b, 30);
  near(w.get_pose(b));
}

TEST(PhysicsWorld, AutomaticCentreOfMassIsTheCentreOfTheBoxes) {
  // A body whose box hangs 2 m below its pose origin falls and rests like a plain box: its centre of
  // mass is the box's centre, not the pose origin.
  PhysicsWorld w;
  add_ground(w);
  BodyDesc d;
  d.pose.position = {0, 6, 0};
  // Starts tilted, so the box has to tip flat on landing; with a wrong centre of mass it would
  // settle differently.
  d.pose.rotation = Quat::euler_deg({0, 0, 10});
  BodyId b = w.create_body(d);
  BoxDesc box;
  box.centre = {0, -2, 0};
  box.size = {2, 1, 2};
  w.add_box(b, box);
  for (int i = 0; i < 5 * steps_per_second; ++i) w.step(step_s);
  Pose p = w.get_pose(b);
  EXPECT_GT(up_of(p).y, 0.999f);  // settled flat
  // The box is 1 m high and rests with its centre at y = 0.5; the pose origin is 2 m above that.
  EXPECT_NEAR(p.position.y, 2.5f, 0.03f);
}

TEST(PhysicsWorld, RemovingTheSupportWakesASleepingBody) {
  struct Case {
    const char* name;
    bool remove;  // else disable
  };
  for (Case c : {Case{"disable", false}, Case{"remove", true}}) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    add_ground(w);
    BoxDesc shelf;
    shelf.centre = {0, 4.5f, 0};
    shelf.size = {4, 1, 4};
    ColliderId support = w.add_box(no_body, shelf);
    BodyId box = add_box_body(w, {0, 5.5f, 0});
    for (int i = 0; i < 5 * steps_per_second; ++i) w.step(step_s);
    // The sleep is what makes this a test: a sleeping body is not moved, so unless losing the
    // shelf wakes it, it would hang at y = 5.5 with nothing beneath.
    ASSERT_TRUE(w.sleeping(box));
    if (c.remove)
      w.remove_collider(support);
    else
      w.set_collider_enabled(support, false);
    for (int i = 0; i < 2 * steps_per_second; ++i) w.step(step_s);
    EXPECT_NEAR(w.get_pose(box).position.y, 0.5f, 0.05f);
  }
}

TEST(PhysicsWorld, DisabledBodyKeepsItsStateAndComesBack) {
  PhysicsWorld w;
  BodyId b = add_box_body(w, {0, 10, 0}, {1, 1, 1}, 1, false);
  w.set_velocity(b, {1, 0, 0});
  w.set_body_enabled(b, false);
  // Ten steps at 1 m/s would carry the box 0.2 m if it were still simulated.
  for (int i = 0; i < 10; ++i) w.step(step_s);
  EXPECT_FLOAT_EQ(w.get_pose(b).position.x, 0.0f);
  // The box at y = 10 lies right on this ray, so the miss shows that a disabled body is left out
  // of ray queries as well.
  EXPECT_FALSE(w.raycast({0, 20, 0}, {0, 0, 0}).has_value());
  w.set_body_enabled(b, true);
  for (int i = 0; i < steps_per_second; ++i) w.step(step_s);
  // The full metre in one second shows that the velocity set before disabling was kept.
  EXPECT_NEAR(w.get_pose(b).position.x, 1.0f, 1e-3f);
  EXPECT_TRUE(w.raycast({1, 20, 0}, {1, 0, 0}).has_value());
}

TEST(PhysicsWorld, CapsuleCharacterWithLockedTiltStaysUpright) {
  PhysicsWorld w;
  add_ground(w);
  BoxDesc wall;
  wall.centre = {0, 1, 3};
  wall.size = {10, 2, 0.5f};
  w.add_box(no_body, wall);
  BodyDesc d;
  d.mass = 70;
  d.pose.position = {0, 0, 0};
  BodyId walker = w.create_body(d);
  // The capsule's centre is half its 1.8 m height above the pose origin. The origin is thus at the
  // feet, and a standing walker has y near 0.
  w.add_capsule(walker, 0.3f, 1.8f, {0, 0.9f, 0});
  w.set_angular_factor(walker, {0, 1, 0});
  for (int i = 0; i < 3 * steps_per_second; ++i) {
    w.add_force(walker, {50, 0, 700});  // walks slightly sideways into the wall
    w.step(step_s);
    EXPECT_GT(up_of(w.get_pose(walker)).y, 0.9999f);
  }
  Pose p = w.get_pose(walker);
  // The wall's near face is at 3 - 0.25 = 2.75, and the capsule's radius holds its centre another
  // 0.3 back, at 2.45.
  EXPECT_NEAR(p.position.z, 3 - 0.25f - 0.3f, 0.05f);  // pressed against the wall
  EXPECT_NEAR(p.position.y, 0.0f, 0.05f);              // standing on the ground
}

TEST(PhysicsWorld, LinearFactorFreezesAnAxis) {
  PhysicsWorld w;
  add_ground(w);
  BodyId b = add_box_body(w, {0, 3, 0});
  // A factor of 0 stops movement along y while x and z stay free. The body weighs 1 kg, so 2 N for
  // one second moves it 0.5 * 2 * 1 = 1 m in x, and 1 N moves it 0.5 m in z.
  w.set_linear_factor(b, {1, 0, 1});
  for (int i = 0; i < steps_per_second; ++i) {
    w.add_force(b, {2, 0, 1});
    w.step(step_s);
  }
  Pose p = w.get_pose(b);
  EXPECT_FLOAT_EQ(p.position.y, 3.0f);  // gravity does not reach a frozen axis
  EXPECT_NEAR(p.position.x, 1.0f, 0.05f);
  EXPECT_NEAR(p.position.z, 0.5f, 0.03f);
}

TEST(PhysicsWorld, RaycastFindsTheNearestSolidColliderItsMaskAllows) {
  PhysicsWorld w;
  BoxDesc near_box;
  near_box.centre = {0, 0, 5};
  near_box.layer = 1u << 1;
  ColliderId near_id = w.add_box(no_body, near_box);
  BodyId far_body = add_box_body(w, {0, 0, 10}, {1, 1, 1}, 1, false);
  ColliderId zone = add_trigger(w, {0, 0, 2}, {2, 2, 2});
  (void)zone;

  auto hit = w.raycast({0, 0, 0}, {0, 0, 20});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, near_id);  // the trigger in front is not hit
  EXPECT_FALSE(hit->body.valid());
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

  // Clearing bit 1 leaves out the near box, so the ray goes on to the body behind it, whose near
  // face is at z = 9.5.
  auto masked = w.raycast({0, 0, 0}, {0, 0, 20}, ~(1u << 1));
  ASSERT_TRUE(masked.has_value());
  EXPECT_EQ(masked->body, far_body);
  EXPECT_NEAR(masked->distance, 9.5f, 1e-3f);

  // Starts at z = 8, already behind the near box, and ignores the one solid body left ahead.
  auto ignored = w.raycast({0, 0, 8}, {0, 0, 20}, all_layers, far_body);
  EXPECT_FALSE(ignored.has_value());
  // The second argument is an end point, not a direction: this ray stops at z = 4, short of the
  // face at 4.5.
  EXPECT_FALSE(w.raycast({0, 0, 0}, {0, 0, 4}).has_value());  // too short
}

TEST(PhysicsWorld, RaycastNamesTheChildBoxOfACompoundBody) {
  PhysicsWorld w;
  BodyDesc d;
  d.use_gravity = false;
  BodyId b = w.create_body(d);
  BoxDesc left, right;
  left.centre = {-2, 0, 0};
  right.centre = {2, 0, 0};
  ColliderId l = w.add_box(b, left);
  ColliderId r = w.add_box(b, right);
  EXPECT_EQ(w.raycast({-2, 5, 0}, {-2, -5, 0})->collider, l);
  EXPECT_EQ(w.raycast({2, 5, 0}, {2, -5, 0})->collider, r);
  // Disabling one box changes the body's compound shape; the other box must still be found under
  // its own id.
  w.set_collider_enabled(l, false);
  EXPECT_FALSE(w.raycast({-2, 5, 0}, {-2, -5, 0}).has_value());
  EXPECT_EQ(w.raycast({2, 5, 0}, {2, -5, 0})->collider, r);
}

TEST(PhysicsWorld, LayersKeepBodiesApart) {
  PhysicsWorld w;
  BoxDesc ground;
  ground.centre = {0, -0.5f, 0};
  ground.size = {100, 1, 100};
  ground.layer = 1u << 0;
  w.add_box(no_body, ground);
  BodyDesc ghost;
  ghost.pose.position = {0, 2, 0};
  ghost.layer = 1u << 3;
  // The ground leaves its mask at the default, so the refusal on the ghost's side is enough to
  // cancel the contact.
  ghost.mask = ~(1u << 0);  // passes through the ground
  BodyId g = w.create_body(ghost);
  w.add_box(g, {});
  BodyId solid = add_box_body(w, {3, 2, 0});
  for (int i = 0; i < steps_per_second; ++i) w.step(step_s);
  EXPECT_LT(w.get_pose(g).position.y, -1.0f);
  EXPECT_NEAR(w.get_pose(solid).position.y, 0.5f, 0.02f);
}

TEST(PhysicsWorld, StaleIdsAreLoggedAndHarmless) {
  log::set_echo(false);
  // Emptied first, so that the front() examined below is a message from this test.
  log::clear_capture();
  PhysicsWorld w;
  BodyId b = add_box_body(w, {0, 0, 0});
  // A second box on the same body. Destroying the body takes its colliders along, so c becomes
  // stale as well.
  ColliderId c = w.add_box(b, {});
  w.destroy_body(b);
  EXPECT_FALSE(w.has_body(b));
  w.set_velocity(b, {1, 2, 3});
  // Reading through a stale id gives a default value, writing has no effect, and creating
  // something on it returns an invalid id.
  EXPECT_EQ(w.get_pose(b), Pose{});
  w.set_collider_enabled(c, false);
  EXPECT_FALSE(w.add_box(b, {}).valid());
  EXPECT_FALSE(w.create_vehicle(b).valid());
  w.step(step_s);
  // A new body may take the old slot, never the old id: the stale id reaches nothing.
  BodyId next = add_box_body(w, {0, 0, 0}, {1, 1, 1}, 1, false);
  EXPECT_NE(next, b);
  EXPECT_FALSE(w.has_body(b));
  // The same calls once more, now with a live body around: if the slot alone were compared, they
  // would speed up or destroy the new body.
  w.set_velocity(b, {1, 2, 3});
  w.destroy_body(b);
  EXPECT_TRUE(w.has_body(next));
  EXPECT_EQ(w.velocity(next), Vec3{});
  ASSERT_FALSE(log::captured().empty());
  EXPECT_NE(log::captured().front().find("unknown body"), std::string::npos);
  log::set_echo(true);
}

TEST(PhysicsWorld, ReloadingALevelReusesItsSlots) {
  log::set_echo(false);
  PhysicsWorld w;
  add_ground(w);
  struct Level {
    std::vector<BodyId> bodies;
    std::vector<ColliderId> zones;
  };
  auto load = [&] {
    Level l;
    for (int i = 0; i < 5; ++i) l.zones.push_back(add_trigger(w, {static_cast<float>(i) * 4, 1, 0}, {2, 2, 2}));
    for (int i = 0; i < 5; ++i) l.bodies.push_back(add_box_body(w, {static_cast<float>(i) * 4, 0.5f, 0}));
    return l;
  };
  // The returned ids are dropped, so this copy stays loaded and the reloads below run beside live
  // objects.
  load();
  for (int reload = 0; reload < 50; ++reload) {
    Level l = load();
    w.step(step_s);
    // Destroying a body takes its box along, but the zones belong to no body and have to be
    // removed one by one.
    for (BodyId b : l.bodies) w.destroy_body(b);
    for (ColliderId z : l.zones) w.remove_collider(z);
  }
  Level last = load();
  // Slots freed by the 50 unloaded copies were taken again: ids stay as small as the live set.
  for (BodyId b : last.bodies) EXPECT_LT(b.value, 40u);
  // At the end the ground, ten boxes and ten zones are live, 21 colliders in all. Without reuse
  // the 50 reloads alone would have used up 500 more ids.
  for (ColliderId z : last.zones) EXPECT_LT(z.value, 40u);

  log::set_echo(true);
}

// A city's worth of static boxes, loaded at once and later half taken away: after the world has
// stepped (and built its tree of still objects again) rays, bodies and wheels find each box that
// is there and none that went.
TEST(PhysicsWorld, ManyStaticBoxesAreFoundAfterTheyComeAndGo) {
  PhysicsWorld w;
  ColliderId ground = add_ground(w);
  constexpr int side = 20;
  constexpr float spacing = 3;
  // Heights run from 1 to 4 m in a cycle of seven. Index 47 is column 7, row 2 of the grid, so it
  // stands at (21, 0, 6) with 47 % 7 = 5 and a height of 3.5 m.
  auto height = [](int i) { return 1 + static_cast<float>(i % 7) * 0.5f; };
  auto at = [&](int i) { return Vec3{static_cast<float>(i % side) * spacing, 0, static_cast<float>(i / side) * spacing}; };
  std::vector<ColliderId> pillars;
  for (int i = 0; i < side * side; ++i) {
    BoxDesc b;
    b.centre = at(i) + Vec3{0, height(i) / 2, 0};
    b.size = {1, height(i), 1};
    pillars.push_back(w.add_box(no_body, b));
  }
  BodyId box = add_box_body(w, at(47) + Vec3{0, height(47) + 2, 0}, {0.5f, 0.5f, 0.5f});
  for (int s = 0; s < 2 * steps_per_second; ++s) w.step(step_s);
  // The 0.5 m box has landed on top of pillar 47, with its centre at 3.5 + 0.25 = 3.75.
  EXPECT_NEAR(w.get_pose(box).position.y, height(47) + 0.25f, 0.05f);

  // present tells which pillars should still stand; where one is gone the downward ray has to
  // reach the ground. The loose box is ignored because it lies on pillar 47 and would be hit
  // first.
  auto check = [&](const char* when, auto present) {
    SCOPED_TRACE(when);
    for (int i = 0; i < side * side; ++i) {
      auto down = w.raycast(at(i) + Vec3{0, 10, 0}, at(i) + Vec3{0, -1, 0}, all_layers, box);
      ASSERT_TRUE(down.has_value()) << "pillar " << i;
      EXPECT_EQ(down->collider, present(i) ? pillars[i] : ground) << "pillar " << i;
    }
    // A long ray along the first row meets its first standing pillar.
    int first = 0;
    while (first < side && !present(first)) ++first;
    // At y = 0.5 the ray runs below the top of even the shortest pillar, 1 m, so it cannot pass
    // over one that stands.
    auto along = w.raycast({-5, 0.5f, 0}, {side * spacing, 0.5f, 0});
    ASSERT_TRUE(along.has_value());
    EXPECT_EQ(along->collider, pillars[first]);
  };
  check("all standing", [](int) { return true; });

  // 47 is odd, so the pillar under the box stays. Rows have an even length, so whole columns
  // vanish, and the first hit along the row moves from pillar 0 to pillar 1.
  for (int i = 0; i < side * side; i += 2) w.remove_collider(pillars[i]);
  for (int s = 0; s < 10; ++s) w.step(step_s);
  check("every other one gone", [](int i) { return i % 2 == 1; });
  // Set 8 m before the first row: the 4.2 m chassis reaches to about z = -5.9 and stays clear of
  // the pillars.
  Car car = add_car(w, {at(0) + Vec3{0, 0.1f, -8}, {}});
  for (int s = 0; s < steps_per_second; ++s) w.step(step_s);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(w.wheel_on_ground(car.vehicle, i)) << "wheel " << i;
  EXPECT_NEAR(w.get_pose(car.body).position.y, 0.0f, 0.15f);
}

// A zone in a reused slot is walked in slot order with the others, so its pair goes on as a stay
// while another zone's pair ends in the same step.
TEST(PhysicsWorld, ZoneInAReusedSlotKeepsItsPair) {
  PhysicsWorld w;
  ColliderId gone = add_trigger(w, {-20, 0, 0}, {2, 2, 2});
  ColliderId early = add_trigger(w, {0, 0, 0}, {2, 2, 2});
  w.remove_collider(gone);
  // Takes the slot freed by gone, so the newer zone comes before the older one in slot order.
  ColliderId reborn = add_trigger(w, {10, 0, 0}, {2, 2, 2});
  ASSERT_LT(reborn.value, early.value) << "the freed slot was taken";
  BodyId leaving = add_box_body(w, {0, 0, 0}, {1, 1, 1}, 1, false);
  BodyId staying = add_box_body(w, {10, 0, 0}, {1, 1, 1}, 1, false);
  w.step(step_s);
  w.step(step_s);
  // After two steps both pairs have entered and stayed. Moving this box 50 m up ends its pair in
  // the third step while the other pair goes on.
  w.set_pose(leaving, {{0, 50, 0}, {}});
  w.step(step_s);
  std::vector<std::pair<ColliderId, ContactEvent::Kind>> seen;
  for (const ContactEvent& e : w.events()) seen.emplace_back(e.a, e.kind);
  // Comparing the whole list also checks the order: the stay of the lower slot comes first, though
  // that zone was created later.
  EXPECT_EQ(seen, (std::vector<std::pair<ColliderId, ContactEvent::Kind>>{{reborn, ContactEvent::trigger_stay},
                                                                           {early, ContactEvent::trigger_leave}}));
  EXPECT_TRUE(w.has_body(staying));
}

// A busy little scene: falling boxes, a pushed stack, a driving car that steers, triggers.
std::vector<float> run_scene() {
  // The result is a flat record: three floats per event as they happen, then ten per body for its
  // final pose and velocity. The inputs depend on loop indices and the step number alone, so two
  // calls can be compared directly.
  PhysicsWorld w;
  add_ground(w);
  for (int i = 0; i < 12; ++i)
    add_box_body(w,
                 {static_cast<float>(i % 4) * 0.6f, 1 + static_cast<float>(i) * 1.1f,
                  static_cast<float>(i / 4) * 0.3f},  // NOLINT(bugprone-integer-division): stack row
                 {0.5f + 0.05f * static_cast<float>(i), 0.5f, 0.5f}, 1 + static_cast<float>(i));
  for (int i = 0; i < 5; ++i) add_trigger(w, {static_cast<float>(i) * 4, 1, 10}, {3, 2, 3});
  Car car = add_car(w, {{-5, 0.1f, 0}, Quat::euler_deg({0, 30, 0})});
  std::vector<float> out;
  std::vector<BodyId> ids;
  ids.reserve(13);
  // The ids are rebuilt from the numbers 0 to 12, which relies on a new world numbering its bodies
  // in order of creation: twelve boxes, then the car.
  for (int i = 0; i < 13; ++i) ids.push_back(BodyId{static_cast<std::uint32_t>(i)});
  for (int s = 0; s < 6 * steps_per_second; ++s) {
    // The steering swings with the sine of the step number, and the last flag is on for steps 201
    // to 229, so the drive varies but repeats exactly.
    w.set_controls(car.vehicle, 1, std::sin(static_cast<float>(s) * 0.05f), 0, s > 200 && s < 230);
    w.step(step_s);
    for (const ContactEvent& e : w.events()) {
      out.push_back(static_cast<float>(e.kind));
      out.push_back(static_cast<float>(e.a.value));
      out.push_back(static_cast<float>(e.b.value));
    }
  }
  for (BodyId id : ids) {
    if (!w.has_body(id)) continue;
    Pose p = w.get_pose(id);
    Vec3 v = w.velocity(id);
    out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z,
                           p.rotation.w, v.x, v.y, v.z});
  }
  return out;
}

TEST(PhysicsWorld, SameInputsGiveBitwiseTheSameRun) {
  std::vector<float> first = run_scene();
  std::vector<float> second = run_scene();
  // memcmp below reads first.size() floats from both vectors, so their sizes have to agree before
  // it runs.
  ASSERT_EQ(first.size(), second.size());
  // Thirteen bodies with ten floats each make 130, so a longer record has to contain events.
  ASSERT_GT(first.size(), 13u * 10u);  // events happened as well as poses
  // Compares bits instead of values, which is stricter than ==: even 0.0 and -0.0 count as
  // different.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace engine::physics
