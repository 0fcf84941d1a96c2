/*
 * Checks the feel and the bookkeeping of the Car: acceleration, braking, drag, speed limits,
 * presets, who takes the player's input, and where the wheels are drawn. Tests set the player's
 * input with drive(), which stays in force until the next call, and advance the world with run()
 * or run_until(), which returns the seconds used. The settings are shared by all cars, so a change
 * there reaches running vehicles at a later step. Many expectations are ranges, because they
 * describe how the car should feel and not exact numbers.
 */
#include <algorithm>
#include <cmath>

#include "engine/components/camera.h"
#include "engine/components/render_data.h"
#include "track_fixture.h"
#include "vehicle/ai_driver.h"
#include "vehicle/presets.h"

namespace vehicle::test {
namespace {

using engine::Rigidbody;
using engine::Vec3;

class CarTest : public TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    ground();
  }
  Rigidbody& rb(Car* c) { return *c->object().get<Rigidbody>(); }
  // Full throttle until `kmh` (false if it never gets there).
  bool reach(Car* c, float kmh, double limit = 20) {
    // The throttle stays down after the return, so a caller that wants something else must call
    // drive() again.
    drive(1);
    run_until([&] { return c->speed() >= kmh; }, limit);
    // The speed is read again because run_until() also comes back when its time is up.
    return c->speed() >= kmh;
  }
  // Runs `seconds` and returns the highest speed seen.
  float top_speed_over(Car* c, double seconds) {
    float top = 0;
    run_until([&] {
      top = std::max(top, c->speed());
      // The condition is not meant to end the run; it is there to look at the speed while the full
      // time passes.
      return false;
    }, seconds);
    return top;
  }
  // Mean slip over the second to third second of a steady turn at `kmh`.
  float cornering_slip(Car* c, float kmh, float steer) {
    // Pose, velocity and spin are reset so that a second measurement does not inherit the slide of
    // the first.
    c->object().set_pose({0, 0.05f, 0}, {});
    rb(c).set_velocity({});
    rb(c).set_angular_velocity({});
    // With the limit at the test speed, full throttle holds the car near it through the turn. The
    // limit stays changed after the call.
    c->maxspeed = kmh;
    drive(0);
    run(1);
    // The car may level off a little below its limit, so 3.5 km/h less is enough; for 60 that is
    // 56.5.
    EXPECT_TRUE(reach(c, kmh - 3.5f));
    drive(1, steer);
    double sum = 0;
    int n = 0;
    for (int i = 0; i < 180; ++i) {
      world.frame(frame_s);
      // The first 60 of 180 frames are left out while the car settles into the turn, so the mean
      // is over 120 samples.
      if (i >= 60) sum += c->slip_angle(), ++n;
    }
    return static_cast<float>(sum / n);
  }
};

TEST_F(CarTest, FeelsLikeAnArcadeCar) {
  Car* c = car();
  run(1);
  ASSERT_TRUE(c->drivable());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(world.system<engine::PhysicsScene>().bodies().wheel_on_ground(c->vehicle(), i));
  drive(1);
  double to_100 = run_until([&] { return c->speed() >= 100; }, 20);
  EXPECT_GT(to_100, 4.5);
  EXPECT_LT(to_100, 7.5);

  // From 60 km/h on the brake: a halt within about 25 m.
  drive(0);
  // Heavy drag brings the car to rest between the two measurements. It is lowered again afterwards
  // so that it does not help the brakes.
  rb(c).set_drag(5);
  run(3);
  rb(c).set_drag(0.01f);
  ASSERT_TRUE(reach(c, 60));
  Vec3 from = c->object().position();
  drive(0, 0, 1);
  // The same pedal backs the car up once it stands, so the wait watches the signed forward speed;
  // a car already rolling backwards also ends it.
  run_until([&] { return c->forward_speed() < 0.5f; }, 10);
  // 60 km/h is 16.7 m/s. Stopping in 25 m takes about 5.6 m/s² of braking and in 8 m about 17
  // m/s², so the two bounds enclose a firm but believable stop.
  EXPECT_LT((c->object().position() - from).length(), 25.0f);
  EXPECT_GT((c->object().position() - from).length(), 8.0f);  // brakes, not a wall
}

TEST_F(CarTest, NeverPassesItsMaximumSpeedUnderItsOwnPower) {
  for (float limit : {30.0f, 60.0f, 90.0f}) {
    SCOPED_TRACE(limit);
    // The limit also serves as the x position, which gives the three cars lanes 30 m apart.
    // Starting at z = -200 leaves room: 15 s at 90 km/h is 375 m.
    Car* c = car({limit, 0.05f, -200});
    c->maxspeed = limit;
    run(1);
    drive(1);
    float top = top_speed_over(c, 15);
    EXPECT_LE(top, limit + 0.5f);
    // Without a lower bound, a car that hardly moved would pass as well.
    EXPECT_GE(top, limit - 4);
    c->set_enabled(false);  // parked, so the next car drives alone
  }
}

TEST_F(CarTest, OnlyEnabledCarsTakeThePlayersInput) {
  Car* a = car({0, 0.05f, 0}, 0, "A");
  Car* b = car({10, 0.05f, 0}, 0, "B");
  b->set_enabled(false);
  run(1);
  EXPECT_TRUE(b->drivable()) << "a disabled car still stands on its wheels";
  Vec3 a0 = a->object().position(), b0 = b->object().position();
  drive(1);
  run(3);
  EXPECT_GT((a->object().position() - a0).length(), 10.0f);
  EXPECT_LT((b->object().position() - b0).length(), 0.2f);
  // With B disabled, A is the one the lookup for the player's car must find.
  EXPECT_EQ(player_car(world), a);

  // The throttle is still down from before, so enabling B is all it should take to set it moving.
  b->set_enabled(true);
  run(2);
  EXPECT_GT((b->object().position() - b0).length(), 3.0f);
}

TEST_F(CarTest, ADisabledCarHoldsItsBrakes) {
  Car* c = car();
  run(1);
  ASSERT_TRUE(reach(c, 40));
  drive(1);  // the player keeps the pedal down, but the car is switched off
  c->set_enabled(false);
  // Braking has to win over the throttle that is still held, in under 3 s from 40 km/h.
  double t = run_until([&] { return c->speed() < 0.5f; }, 10);
  EXPECT_LT(t, 3.0);
  Vec3 at = c->object().position();
  run(3);
  // The brakes must stay on after the stop, or the car could creep away.
  EXPECT_LT((c->object().position() - at).length(), 0.1f);
}

TEST_F(CarTest, BrakeAtAStandstillBacksUp) {
  Car* c = car();
  run(1);
  drive(0, 0, 1);
  run(4);
  // Forward speed is signed, so reversing faster than 10 km/h reads below -10, and the next check
  // keeps it from passing 31.
  EXPECT_LT(c->forward_speed(), -10);
  EXPECT_GE(c->forward_speed(), -31);  // reverse is limited
}

TEST_F(CarTest, DragFollowsTheGamesValues) {
  // 50 holds a car under full throttle; 5 brings it from 60 km/h to a halt within about 2 s.
  Car* held = car({0, 0.05f, 0}, 0, "Held");
  run(1);
  rb(held).set_drag(50);
  Vec3 at = held->object().position();
  drive(1);
  run(5);
  // Distance and speed are both checked: a low speed at the end would not rule out that the car
  // had moved before.
  EXPECT_LT((held->object().position() - at).length(), 0.5f);
  EXPECT_LT(held->speed(), 1.0f);

  rb(held).set_drag(0.01f);
  ASSERT_TRUE(reach(held, 60));
  drive(0);
  // The throttle is released and no brake is applied, so drag is what stops the car here.
  rb(held).set_drag(5);
  double t = run_until([&] { return held->speed() < 0.5f; }, 10);
  EXPECT_LT(t, 2.0);
}

TEST_F(CarTest, ReportedSpeedIsAlongTheGroundAndNeverNegative) {
  Car* c = car();
  run(2);
  EXPECT_LT(c->speed(), 0.05f) << "a car at rest reads 0";
  drive(0, 0, 1);
  run(3);
  EXPECT_GT(c->speed(), 5);
  // The reported speed is a magnitude while the forward speed keeps its sign, so in reverse one is
  // the negative of the other.
  EXPECT_NEAR(c->speed(), -c->forward_speed(), 0.5f);
}

TEST_F(CarTest, BehaviourOverrideSwapsInThePresetsHandling) {
  Car* c = car();
  // Both numbers differ from the ones compared with later, so it shows which parts of the car's
  // own tuning a preset replaces (friction) and which it keeps (axle position).
  c->tuning.friction_slip_rear = 1.9f;
  c->tuning.front_axle_z_m = 1.4f;
  settings().behaviour_preset = drift_preset;
  settings().behaviour_override = false;
  // Choosing a preset does nothing by itself; the override switch must be on as well.
  EXPECT_FLOAT_EQ(c->effective_handling().tuning.friction_slip_rear, 1.9f) << "override off: the car's own";
  settings().behaviour_override = true;
  Handling h = c->effective_handling();
  // The expected value comes from applying the preset to the car's own handling, so this test does
  // not break when the preset is retuned.
  EXPECT_FLOAT_EQ(h.tuning.friction_slip_rear, apply_preset(drift_preset, c->own_handling()).tuning.friction_slip_rear);
  // This rules out a preset that happens to carry the same 1.9, which would make the check above
  // prove nothing.
  EXPECT_NE(h.tuning.friction_slip_rear, 1.9f);
  EXPECT_FLOAT_EQ(h.tuning.front_axle_z_m, 1.4f) << "geometry stays the car's";
  settings().behaviour_preset = grip_preset;
  // The grip preset has the rear friction of a freshly made car, not the 1.9 set on this one.
  EXPECT_FLOAT_EQ(c->effective_handling().tuning.friction_slip_rear, Car{}.tuning.friction_slip_rear);

  // The running vehicle takes the change at the next step.
  run(0.1);
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  EXPECT_FLOAT_EQ(bodies.tuning(c->vehicle()).friction_slip_rear, Car{}.tuning.friction_slip_rear);
  settings().behaviour_preset = drift_preset;
  run(0.1);
  EXPECT_FLOAT_EQ(bodies.tuning(c->vehicle()).friction_slip_rear, h.tuning.friction_slip_rear);
  // The car's own top speed still reaches the physics while a preset is in force.
  c->maxspeed = 42;
  run(0.1);
  EXPECT_FLOAT_EQ(bodies.max_speed_kmh(c->vehicle()), 42);
}

TEST_F(CarTest, DriftPresetSlidesWhereGripHolds) {
  Car* c = car();
  run(1);
  settings().behaviour_override = true;
  settings().behaviour_preset = grip_preset;
  float grip = cornering_slip(c, 60, 0.6f);
  settings().behaviour_preset = drift_preset;
  // Speed, steering and starting pose are the same as for grip, so the difference in slip comes
  // from the preset.
  float drift = cornering_slip(c, 60, 0.6f);
  EXPECT_LT(grip, 8);
  EXPECT_GT(drift, 12);
  // The two limits above would allow 7.9 against 12.1 degrees, hardly a different feel. The ratio
  // asks for more: a grip slip of 7 needs a drift slip above 17.5.
  EXPECT_GT(drift, 2.5f * grip);
  EXPECT_GT(c->object().up().y, 0.95f) << "slides, does not roll";
}

TEST_F(CarTest, SettingsStayAcrossSceneLoads) {
  world.set_build_order({{"One", "", [this](engine::World&) { car(); }},
                         {"Two", "", [this](engine::World&) { car(); }}});
  world.load_now(0);
  // The settings are changed after the first scene is up and before the second is loaded, so the
  // load itself is what they must survive.
  settings().behaviour_preset = drift_preset;
  settings().behaviour_override = true;
  settings().input_mode = InputMode::tilt;
  run(0.5);
  world.load_now(1);
  run(0.5);
  EXPECT_EQ(settings().behaviour_preset, drift_preset);
  EXPECT_TRUE(settings().behaviour_override);
  EXPECT_EQ(settings().input_mode, InputMode::tilt);
  // The second scene makes its own car, so it is looked up anew.
  Car* fresh = world.find_first<Car>();
  ASSERT_TRUE(fresh);
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  // Keeping the settings is not enough: the new car's vehicle must also run with the preset
  // applied to it.
  EXPECT_FLOAT_EQ(bodies.tuning(fresh->vehicle()).friction_slip_rear,
                  apply_preset(drift_preset, fresh->own_handling()).tuning.friction_slip_rear);
}

TEST_F(CarTest, WheelsAreDrawnWhereThePhysicsPutsThem) {
  Car* c = car({0, 0.05f, 0}, 90);
  run(1);
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The wheels are child objects found by name, "wheel0" to "wheel3", in the order the physics
    // numbers them.
    engine::GameObject* w = c->object().child("wheel" + std::to_string(i));
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->get<engine::MeshRenderer>());
    EXPECT_EQ(w->get<engine::MeshRenderer>()->mesh, "wheel");
    engine::physics::Pose p = bodies.wheel_pose(c->vehicle(), i);
    EXPECT_LT((w->position() - p.position).length(), 1e-3f);
    // On flat ground at height 0 a wheel's centre is one radius up, give or take 5 cm. This
    // catches an offset that the drawn wheel and the physics might share.
    EXPECT_NEAR(w->position().y, c->tuning.wheel_radius_m, 0.05f);
  }
  // Facing +X: the front left wheel is ahead (+X) and to the left (+Z).
  Vec3 fl = c->object().child("wheel0")->position();
  EXPECT_GT(fl.x, 1.0f);
  EXPECT_GT(fl.z, 0.5f);

  // A copy brings its own wheels along and makes no more.
  engine::GameObject* copy = world.spawn(c->object(), Vec3{0, 0.05f, 20}, engine::Quat{});
  run(0.5);
  int wheels = 0;
  // The prefix test counts wheels under any number, so a copy that made a second set would show 8.
  for (engine::GameObject* k : copy->children()) wheels += k->name().rfind("wheel", 0) == 0 ? 1 : 0;
  EXPECT_EQ(wheels, 4);
}

// Wheels are only looked at: those of a car the camera cannot see (not the player's) wait where
// they were last posed, and follow the physics again once it is in sight.
TEST_F(CarTest, WheelsOutOfTheCamerasSightWaitUntilItSeesThem) {
  Car* c = car({0, 0.05f, 0}, 0, "Traffic");
  engine::GameObject* goal = world.create_object("Goal");
  goal->local().position = {0, 0, 400};
  auto* ai = c->object().add<AiDriver>();
  ai->markers = {engine::Ref<engine::GameObject>(goal)};
  // A single goal 400 m straight ahead and a modest 30 km/h keep the car rolling in a line through
  // all the cases below.
  ai->loop = false;
  ai->target_speed = 30;
  engine::GameObject* eye = world.create_object("Eye");
  eye->add<engine::Camera>();
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  run(1);
  // The player's own car is exempt from the waiting, so with one the cases below would mean
  // nothing.
  ASSERT_FALSE(c->player_driven());
  struct Case {
    const char* where;
    Vec3 offset;   // of the camera from the car
    bool looking;  // at the car, else away from it
    bool posed;
  };
  // The cases separate the two ways to be posed. Within the cone a car counts at 40 m but not at
  // 100 m; outside the cone it still counts at about 6 m but not at 40 m.
  const Case cases[] = {
      {"40 m behind, looking at it", {0, 3, -40}, true, true},
      {"40 m behind, looking away", {0, 3, -40}, false, false},
      {"beside it, looking away", {6, 2, 0}, false, true},
      {"100 m off, looking at it", {0, 3, -100}, true, false},
      {"20 m to the side, looking at it", {20, 2, 0}, true, true},
  };
  engine::GameObject* wheel = c->object().child("wheel0");
  ASSERT_TRUE(wheel);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    const Vec3 at = c->object().position() + k.offset;
    const Vec3 look = (c->object().position() - at) * (k.looking ? 1.0f : -1.0f);
    eye->set_pose(at, engine::look_rotation(look.normalized()));
    // The short run lets the new camera pose take effect before the wheel's rotation is
    // remembered.
    run(0.1);
    const engine::Quat before = std::as_const(*wheel).local().rotation;
    const Vec3 from = c->object().position();
    run(0.5);
    // A wheel on a standing car would not turn either, so its rotation says something only if the
    // car has moved. 30 km/h covers about 4 m in this time.
    ASSERT_GT((c->object().position() - from).length(), 1.0f) << "the car drives on";
    if (k.posed) {
      // A waiting wheel is off from the physics by design, so its position is compared only when
      // it should be posed.
      EXPECT_LT((wheel->position() - bodies.wheel_pose(c->vehicle(), 0).position).length(), 1e-3f);
    }
    // The comparison is exact: a waiting wheel keeps the very same rotation, while a rolling one
    // has turned.
    EXPECT_EQ(std::as_const(*wheel).local().rotation == before, !k.posed) << "the wheel turned as the car rolled";
  }
  // The cone reaches the corners of the screen the camera draws: 62 degrees off its axis, the car
  // is in the corner of a 65-degree view on a 21:9 phone, out of a 60-degree one on 16:9.
  struct Screen {
    engine::Vec2 size;
    float fov;
    bool posed;
  };
  // The angle to a screen's corner depends on its shape as well as on the field of view, so each
  // case sets both.
  for (const Screen& k : {Screen{{2520, 1080}, 65, true}, Screen{{1280, 720}, 60, false}}) {
    SCOPED_TRACE(k.size.x);
    world.screen_size = k.size;
    eye->get<engine::Camera>()->field_of_view = k.fov;
    // The camera is 40 m off, a distance at which the car was posed above, and level with it, so
    // the sideways turn alone decides.
    const Vec3 at = c->object().position() + Vec3{0, 0, -40};
    // The right-hand rotation applies first: the camera looks at the car, then turns 62 degrees,
    // given in radians, about the vertical axis.
    eye->set_pose(at, engine::Quat::axis_angle({0, 1, 0}, 62 * 3.14159265f / 180) *
                          engine::look_rotation((c->object().position() - at).normalized()));
    run(0.1);
    const engine::Quat before = std::as_const(*wheel).local().rotation;
    run(0.5);
    EXPECT_EQ(std::as_const(*wheel).local().rotation == before, !k.posed) << "the wheel turned as the car rolled";
  }
}

// Wheels follow the physics wherever the car sits in the hierarchy, at speed and in a turn, and
// a wheel made again after one was destroyed is the one posed.
TEST_F(CarTest, WheelsFollowThePhysicsUnderATurnedParent) {
  engine::GameObject* street = world.create_object("Street");
  street->local().position = {3, 0, -2};
  // The parent is both moved and turned, so a wheel given its world pose as a local one would land
  // in the wrong place with the wrong heading.
  street->local().rotation = engine::Quat::euler_deg({0, 30, 0});
  Car* c = car({0, 0.05f, 0}, 60);
  c->object().set_parent(street);
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      engine::GameObject* w = c->object().child("wheel" + std::to_string(i));
      // ASSERT leaves just this lambda, so the test goes on to its next check after a missing
      // wheel.
      ASSERT_TRUE(w);
      engine::physics::Pose p = bodies.wheel_pose(c->vehicle(), i);
      EXPECT_LT((w->position() - p.position).length(), 1e-3f);
      engine::Quat q = w->rotation();
      // A quaternion and its negative are the same rotation, so the sign of the dot product is
      // dropped. Above 0.9999 the two differ by less than about 1.6 degrees.
      float same = std::abs(q.x * p.rotation.x + q.y * p.rotation.y + q.z * p.rotation.z + q.w * p.rotation.w);
      EXPECT_GT(same, 0.9999f);
    }
  };
  run(1);
  check("at rest");
  drive(1, 0.6f);
  run(2);
  // At low speed the second check would add little to the one at rest.
  ASSERT_GT(c->speed(), 20.0f);
  check("turning at speed");
  world.destroy(c->object().child("wheel2"));
  // Running a moment before the new wheel is made lets the old one go first. The new one has the
  // same name, so a pointer kept to the old wheel would be the wrong one to pose.
  run(0.1);
  world.create_object("wheel2", &c->object());
  run(0.1);
  check("a wheel made again");
}

TEST_F(CarTest, RebuildsAfterItsObjectComesBack) {
  Car* c = car();
  // The component stays off until the vehicle has been rebuilt, so the rebuild cannot depend on
  // its being enabled.
  c->set_enabled(false);
  run(1);
  c->object().set_active(false);
  run(0.5);
  EXPECT_FALSE(c->drivable());
  c->object().set_active(true);
  run(1);
  ASSERT_TRUE(c->drivable()) << "built again although the driving component is off";
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  // All four wheels touching the ground shows that the new vehicle stands properly and does not
  // merely exist.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(bodies.wheel_on_ground(c->vehicle(), i));
  c->set_enabled(true);
  Vec3 at = c->object().position();
  drive(1);
  run(2);
  EXPECT_GT((c->object().position() - at).length(), 3.0f);
}

// Two worlds fed the same inputs end with bitwise the same poses.
struct Course : TrackWorld {
  // GoogleTest leaves TestBody() pure virtual, so it needs a body before a Course can be made by
  // hand. Made that way, it does not get its SetUp() called, and drive_it() lays the ground
  // itself.
  void TestBody() override {}
  std::pair<Vec3, engine::Quat> drive_it() {
    ground();
    Car* c = car();
    run(1);
    drive(1, 0.3f);
    run(3);
    drive(0.5f, -1, 0, true);
    run(2);
    drive(0, 0, 1);
    run(2);
    // The pose is returned by value because the world goes away with the Course.
    return {c->object().position(), c->object().rotation()};
  }
};

TEST(CarDeterminism, SameInputsSamePoses) {
  // The first Course is destroyed at the end of this statement, before the second is made, so
  // anything it left behind in shared state would show as a difference.
  auto first = Course{}.drive_it();
  auto second = Course{}.drive_it();
  // There is no tolerance on purpose: any rounding that differed between the runs would grow over
  // the drive.
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
  // Two cars that both failed to move would also match, so the drive must have covered some
  // ground.
  EXPECT_GT(first.first.length(), 20.0f);
}

TEST_F(CarTest, AWallStopsIt) {
  Car* c = car();
  // The wall is 20 m wide with its face at z = 29.5, straight ahead of the car. Six seconds of
  // full throttle would carry the car well past it.
  wall("wall", {0, 1, 30}, {20, 2, 1});
  run(1);
  drive(1);
  run(6);
  EXPECT_LT(c->object().position().z, 30.0f);
  // The position alone would also suit a car that was still on its way, so it must have lost its
  // speed too.
  EXPECT_LT(c->speed(), 15.0f);
}

}  // namespace
}  // namespace vehicle::test
