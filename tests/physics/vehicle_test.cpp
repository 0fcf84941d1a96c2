/*
 * Drives simulated cars over flat ground, plates, tiles and triggers and into a wall, and checks
 * that speed, grip, braking and contact reports stay within set bounds. Most tests build a fresh
 * Track, which lays ground, puts a car on it and steps the world so that the car starts at rest. A
 * test then sets controls or changes the world, advances it in steps of step_s, and reads the
 * result back through the ids held in Car. Controls stay in force until they are set again, so one
 * set_controls call can serve a whole loop of steps.
 */
#include "engine/physics/physics_world.h"
#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {

using namespace test;

// The two extremes below are sampled only inside drive. Steps taken by settle, by reach or by a
// test's own loop leave them untouched.
struct Track {
  PhysicsWorld world;
  Car car;

  // The car is placed 0.1 above its resting height, so it has to drop onto its wheels. Settling
  // here keeps that drop out of what the tests measure.
  explicit Track(const VehicleTuning& tuning = {}) {
    add_ground(world);
    car = add_car(world, {{0, 0.1f, 0}, {}}, tuning);
    settle();
  }
  void settle() {
    for (int s = 0; s < steps_per_second; ++s) world.step(step_s);
  }
  void drive(float seconds, float throttle, float steer = 0, float brake = 0, bool handbrake = false) {
    // The controls outlast this call. A later settle or bare step still runs with this throttle
    // and steer.
    world.set_controls(car.vehicle, throttle, steer, brake, handbrake);
    // The step count is truncated, so a fraction of a step is dropped. Zero seconds sets the
    // controls and takes no step.
    for (int s = 0; s < static_cast<int>(seconds * steps_per_second); ++s) {
      world.step(step_s);
      top_speed_kmh = std::max(top_speed_kmh, world.speed_kmh(car.vehicle));
      min_up = std::min(min_up, up_of(pose()).y);
    }
  }
  // Drives at full throttle until `kmh`, giving up after `limit_s`.
  bool reach(float kmh, float limit_s = 20) {
    // Full throttle stays on after the target is reached, so the caller must set new controls if
    // the car is to do anything else.
    world.set_controls(car.vehicle, 1, 0, 0, false);
    for (int s = 0; s < static_cast<int>(limit_s * steps_per_second); ++s) {
      // Speed is tested before each step, so a car already at the target takes no step at all.
      if (world.speed_kmh(car.vehicle) >= kmh) return true;
      world.step(step_s);
    }
    return false;
  }
  Pose pose() const { return world.get_pose(car.body); }
  // Starts far below any real speed so that the first sample replaces it, even when the car is
  // reversing and its speed is negative.
  float top_speed_kmh = -1e9f;
  // The y of the unit up vector is 1 when level and falls with the cosine of the tilt, so 1 is the
  // highest value it can start from.
  float min_up = 1;
};

TEST(Vehicle, RestsOnItsWheels) {
  Track t;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(t.world.wheel_on_ground(t.car.vehicle, i)) << "wheel " << i;
  Pose p = t.pose();
  EXPECT_NEAR(p.position.y, 0.0f, 0.15f);
  // A cosine of 0.999 allows a tilt of about 2.6 degrees.
  EXPECT_GT(up_of(p).y, 0.999f);
  EXPECT_NEAR(t.world.speed_kmh(t.car.vehicle), 0.0f, 0.1f);
  // Wheels: left on -X, front ahead, centres one radius above the ground.
  Pose fl = t.world.wheel_pose(t.car.vehicle, 0);
  // Wheel 0 is the front left and wheel 3 the rear right. These opposite corners fix the sign of
  // both axes of the wheel numbering.
  Pose rr = t.world.wheel_pose(t.car.vehicle, 3);
  EXPECT_LT(fl.position.x, -0.5f);
  EXPECT_GT(fl.position.z, 1.0f);
  EXPECT_GT(rr.position.x, 0.5f);
  EXPECT_LT(rr.position.z, -1.0f);
  EXPECT_NEAR(fl.position.y, t.world.tuning(t.car.vehicle).wheel_radius_m, 0.02f);
}

TEST(Vehicle, AcceleratesLikeAnArcadeCar) {
  struct Case {
    const char* name;
    VehicleTuning::Drive drive;
    float min_kmh;
  };
  for (Case c : {Case{"rear", VehicleTuning::Drive::rear, 80}, Case{"front", VehicleTuning::Drive::front, 70},
                 Case{"all", VehicleTuning::Drive::all, 80}}) {
    SCOPED_TRACE(c.name);
    VehicleTuning tuning;
    tuning.drive = c.drive;
    // Each drive type gets its own world, so speed, position and min_up start afresh for every
    // case.
    Track t(tuning);
    t.drive(8, 1);
    EXPECT_GE(t.world.speed_kmh(t.car.vehicle), c.min_kmh);
    EXPECT_GT(t.pose().position.z, 50.0f);  // forward is +Z
    EXPECT_NEAR(t.pose().position.x, 0.0f, 0.5f);
    // 0.98 is the cosine of about 11.5 degrees, the most the body may pitch or roll at any step of
    // the run.
    EXPECT_GT(t.min_up, 0.98f);
  }
}

TEST(Vehicle, MaxSpeedIsHonoured) {
  Track t;
  t.world.set_max_speed_kmh(t.car.vehicle, 60);
  t.drive(15, 1);
  // The peak over the whole run is checked, not just the final speed, so a brief overshoot would
  // fail too. One km/h of slack is allowed.
  EXPECT_LE(t.top_speed_kmh, 61.0f);
  EXPECT_GE(t.world.speed_kmh(t.car.vehicle), 55.0f);
  // A new tuning keeps the limit.
  VehicleTuning strong;
  // With twice the force the engine would push well past the limit if set_tuning reset it. As
  // top_speed_kmh is never cleared, the second check covers both drives.
  strong.max_engine_force_n *= 2;
  t.world.set_tuning(t.car.vehicle, strong);
  t.drive(5, 1);
  EXPECT_LE(t.top_speed_kmh, 61.0f);
  EXPECT_EQ(t.world.max_speed_kmh(t.car.vehicle), 60.0f);
}

TEST(Vehicle, ReversesSlowly) {
  Track t;
  t.drive(8, -1);
  EXPECT_LT(t.world.speed_kmh(t.car.vehicle), -20.0f);
  // Reverse speed is negative, so the limit is a lower bound: with a limit of 30 the car may read
  // -31 but not -32.
  EXPECT_GE(t.world.speed_kmh(t.car.vehicle), -t.world.tuning(t.car.vehicle).max_reverse_speed_kmh - 1);
  EXPECT_LT(t.pose().position.z, -10.0f);
}

TEST(Vehicle, StopsFromSixtyWithinAShortDistance) {
  struct Case {
    const char* name;
    float throttle, brake;
    bool handbrake;
    float max_m;
  };
  // Full negative throttle on a car rolling forward has to brake as well as the pedal does, hence
  // the same 35 m. The 1e9 marks a case with no upper bound.
  for (Case c : {Case{"brake", 0, 1, false, 35}, Case{"throttle_back", -1, 0, false, 35},
                 Case{"handbrake", 0, 0, true, 60}, Case{"coasting", 0, 0, false, 1e9f}}) {
    SCOPED_TRACE(c.name);
    Track t;
    ASSERT_TRUE(t.reach(60));
    float start_z = t.pose().position.z;
    t.world.set_controls(t.car.vehicle, c.throttle, 0, c.brake, c.handbrake);
    int s = 0;
    // Stopping at 0.5 km/h ends the loop before negative throttle can back the car up and shorten
    // the distance. The 20 s cap ends the coasting case if the car still rolls.
    for (; s < 20 * steps_per_second && t.world.speed_kmh(t.car.vehicle) > 0.5f; ++s) t.world.step(step_s);
    float distance = t.pose().position.z - start_z;
    if (c.max_m < 1e8f) {
      // 60 km/h is 16.7 m/s, so stopping in 35 m needs a mean deceleration of about 4 m/s². The 5
      // m floor, about 28 m/s², catches a car that stops dead.
      EXPECT_LT(distance, c.max_m);
      EXPECT_GT(distance, 5.0f);
    } else {
      EXPECT_GT(distance, 60.0f);  // engine braking alone is gentle
    }
  }
}

TEST(Vehicle, SteersRightForPositiveSteer) {
  for (float steer : {1.0f, -1.0f}) {
    SCOPED_TRACE(steer);
    Track t;
    t.drive(3, 0.5f, steer);
    Pose p = t.pose();
    // Multiplying by steer folds both directions into one check: x = -3 with steer -1 gives 3,
    // which passes.
    EXPECT_GT(p.position.x * steer, 2.0f);     // +X is right
    EXPECT_GT(forward_of(p).x * steer, 0.3f);  // and it faces there
  }
}

TEST(Vehicle, StaysUprightWhenCirclingAtTheLimit) {
  Track t;
  t.world.set_max_speed_kmh(t.car.vehicle, 60);
  ASSERT_TRUE(t.reach(58));
  t.drive(10, 1, 1);
  // min_up covers just the 10 s of circling, since reach does not sample it. 0.9 allows about 26
  // degrees of lean.
  EXPECT_GT(t.min_up, 0.9f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(t.world.wheel_on_ground(t.car.vehicle, i)) << "wheel " << i;
}

TEST(Vehicle, LowRearGripLetsTheTailSlide) {
  // Slip angle of the chassis (between where it faces and where it goes) while turning hard.
  auto slip_deg = [](float rear_grip) {
    VehicleTuning tuning;
    tuning.friction_slip_rear = rear_grip;
    Track t(tuning);
    t.world.set_max_speed_kmh(t.car.vehicle, 70);
    t.reach(65);
    // Full throttle, full steer and the handbrake together provoke the slide. The turn is short,
    // so the angle is read while the car is still sliding.
    t.drive(0.6f, 1, 1, 0, true);
    Vec3 v = t.world.velocity(t.car.body);
    Vec3 f = forward_of(t.pose());
    // The heading is flattened to the ground plane so that body pitch does not count as slip.
    float c = dot(v.normalized(), Vec3{f.x, 0, f.z}.normalized());
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN, so
    // it is clamped first. 57.2958 turns radians into degrees.
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * 57.2958f;
  };
  float grippy = slip_deg(2.5f);
  float drifty = slip_deg(0.8f);
  // The two grips are compared with each other, with 3 degrees between them, so retuning the car
  // does not require new absolute angles here.
  EXPECT_GT(drifty, grippy + 3);
}

TEST(Vehicle, ParkedDragHoldsTheCar) {
  Track t;
  // The drag goes on the chassis body, not the vehicle, and must hold it to under 1 m during 3 s
  // of full throttle.
  t.world.set_drag(t.car.body, 50);
  t.drive(3, 1);
  EXPECT_LT(t.pose().position.z, 1.0f);
}

TEST(Vehicle, KinematicOrDisabledChassisPausesTheVehicle) {
  Track t;
  // Throttle and steer are applied before the switch to kinematic, so wheel forces would show up
  // as a wrong position if they still acted.
  t.world.set_controls(t.car.vehicle, 1, 0.5f, 0, false);
  t.world.set_kinematic(t.car.body, true);
  for (int s = 0; s < 20; ++s) {
    // The target advances 0.1 per step, so after the last step, s = 19, the car stands at z = 2.0.
    t.world.set_kinematic_target(t.car.body, {{0, 0.5f, 0.1f * static_cast<float>(s + 1)}, {}});
    t.world.step(step_s);
  }
  for (int i = 0; i < 4; ++i) {
    Pose p = t.world.wheel_pose(t.car.vehicle, i);
    // A NaN or infinity in any term carries through the sum, so one test covers all four values.
    EXPECT_TRUE(std::isfinite(p.position.x + p.position.y + p.position.z + p.rotation.w)) << "wheel " << i;
  }
  EXPECT_NEAR(t.pose().position.z, 2.0f, 1e-4f);  // went where it was told, not where the wheels pull
  t.world.set_kinematic(t.car.body, false);
  t.world.set_body_enabled(t.car.body, false);
  // Full throttle on a disabled body must leave it at z = 2. The same drive after enabling it
  // again shows that the vehicle was paused, not lost.
  t.drive(1, 1);
  EXPECT_NEAR(t.pose().position.z, 2.0f, 1e-4f);
  t.world.set_body_enabled(t.car.body, true);
  t.drive(3, 1);
  EXPECT_GT(t.world.speed_kmh(t.car.vehicle), 30.0f);
}

// A wheel's pose asked again before the next step follows whatever moved or reshaped the car.
TEST(Vehicle, WheelPoseFollowsChangesBetweenSteps) {
  struct Case {
    const char* what;
    void (*change)(Track&);
    Vec3 moved_by;  // of the front left wheel's centre, roughly
  };
  // The lambdas capture nothing, which lets them convert to the plain function pointer in Case.
  const Case cases[] = {
      {"nothing", [](Track&) {}, {0, 0, 0}},
      {"a teleport", [](Track& t) { t.world.set_pose(t.car.body, {{3, 0.1f, 7}, {}}); }, {3, 0, 7}},
      {"a wider track", [](Track& t) {
         VehicleTuning wide = t.world.tuning(t.car.vehicle);
         // The front left wheel lies on -X, so a half track wider by 0.5 moves it by -0.5 in x.
         wide.half_track_m += 0.5f;
         t.world.set_tuning(t.car.vehicle, wide);
       }, {-0.5f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track t;
    const Vec3 before = t.world.wheel_pose(t.car.vehicle, 0).position;
    c.change(t);
    // No step runs between the change and this read; a pose kept from the last step would still
    // equal before. Height is not compared, as the teleport sets the car down above its resting
    // height.
    const Vec3 after = t.world.wheel_pose(t.car.vehicle, 0).position;
    EXPECT_NEAR(after.x - before.x, c.moved_by.x, 0.05f);
    EXPECT_NEAR(after.z - before.z, c.moved_by.z, 0.05f);
  }
}

TEST(Vehicle, HittingAWallReportsOneCollision) {
  Track t;
  BoxDesc wall;
  // The wall is 1 thick around z = 30, so its near face is at 29.5 and the car must stay short of
  // 30.
  wall.centre = {0, 1.5f, 30};
  wall.size = {20, 3, 1};
  ColliderId wall_id = t.world.add_box(no_body, wall);
  t.world.set_max_speed_kmh(t.car.vehicle, 40);
  PairLog log;
  float speed_ms = 0;
  t.world.set_controls(t.car.vehicle, 1, 0, 0, false);
  for (int s = 0; s < 8 * steps_per_second; ++s) {
    // Sampled ahead of the step and frozen once the first entry is logged, so it holds the speed
    // just before impact. Dividing by 3.6 turns km/h into m/s.
    if (log.entries.empty()) speed_ms = t.world.speed_kmh(t.car.vehicle) / 3.6f;
    t.world.step(step_s);
    log.take(t.world, s, t.car.chassis, wall_id);  // the chassis is older: a < b
  }
  ASSERT_EQ(log.entries.size(), 1u);  // pressed against it with the throttle held: still once
  EXPECT_EQ(log.entries[0].event.kind, ContactEvent::collision_enter);
  EXPECT_EQ(log.entries[0].event.body_a, t.car.body);
  EXPECT_EQ(log.entries[0].event.body_b, no_body);
  EXPECT_NEAR(log.entries[0].event.relative_speed, speed_ms, 0.25f * speed_ms);
  EXPECT_LT(t.pose().position.z, 30.0f);
}

TEST(Vehicle, DestroyingTheChassisEndsTheVehicle) {
  Track t;
  t.world.destroy_body(t.car.body);
  EXPECT_FALSE(t.world.has_vehicle(t.car.vehicle));
  // The vehicle id is now stale. Stepping the world and asking for its speed must still work, and
  // the speed reads 0.
  t.world.step(step_s);
  EXPECT_EQ(t.world.speed_kmh(t.car.vehicle), 0.0f);
}

TEST(Vehicle, WheelsDriveThroughTriggersAndTheChassisReportsThem) {
  // A low zone on the road lifts no wheel; a zone tall enough reaches the chassis.
  Track t;
  // The low zone is 0.2 high and spans z 18 to 22; the tall one is 2 high and spans 38 to 42. The
  // car crosses both on its way past 60.
  ColliderId low = add_trigger(t.world, {0, 0.1f, 20}, {6, 0.2f, 4});
  ColliderId tall = add_trigger(t.world, {0, 1, 40}, {6, 2, 4});
  PairLog low_log, tall_log;
  t.world.set_max_speed_kmh(t.car.vehicle, 50);
  t.world.set_controls(t.car.vehicle, 1, 0, 0, false);
  for (int s = 0; s < 8 * steps_per_second; ++s) {
    t.world.step(step_s);
    low_log.take(t.world, s, low, t.car.chassis);
    tall_log.take(t.world, s, tall, t.car.chassis);
    // Checked at every step, because a wheel lifted by a zone would be back on the ground by the
    // end. ASSERT ends the test at the first failure.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(t.world.wheel_on_ground(t.car.vehicle, i)) << "step " << s;
  }
  EXPECT_TRUE(low_log.entries.empty());
  EXPECT_EQ(tall_log.count(ContactEvent::trigger_enter), 1);
  EXPECT_EQ(tall_log.count(ContactEvent::trigger_leave), 1);
  EXPECT_GT(t.pose().position.z, 60.0f);
}

// The wheels see what comes and goes under them: a plate slid under a parked car lifts it, and
// taking the plate away, however that is done, lets it down again.
TEST(Vehicle, WheelsSeePlatesThatComeAndGo) {
  constexpr float plate_top = 0.15f;
  struct Case {
    const char* name;
    bool on_body;  // a kinematic body's box, else a static collider
    enum class Away { remove, disable, move } away;
  };
  for (Case c : {Case{"static, removed", false, Case::Away::remove},
                 Case{"static, disabled", false, Case::Away::disable},
                 Case{"kinematic body, moved off", true, Case::Away::move},
                 Case{"kinematic body, destroyed", true, Case::Away::remove}}) {
    SCOPED_TRACE(c.name);
    Track t;
    const float resting = t.pose().position.y;
    BoxDesc plate;
    plate.size = {6, plate_top, 8};
    BodyId body;
    ColliderId box;
    if (c.on_body) {
      BodyDesc d;
      d.mass = 0;
      d.kinematic = true;
      // The body carries the height and the box stays centred on it. The static plate below puts
      // the same height into the box itself, so both tops lie at 0.15.
      d.pose.position = {0, plate_top / 2, 0};
      body = t.world.create_body(d);
      box = t.world.add_box(body, plate);
    } else {
      plate.centre = {0, plate_top / 2, 0};
      box = t.world.add_box(no_body, plate);
    }
    t.settle();
    EXPECT_NEAR(t.pose().position.y, resting + plate_top, 0.03f);
    switch (c.away) {
      case Case::Away::remove:
        if (c.on_body) t.world.destroy_body(body);
        else t.world.remove_collider(box);
        break;
      case Case::Away::disable: t.world.set_collider_enabled(box, false); break;
      // The plate is 6 wide, so moving it to x = 40 takes it clear of the car. This way needs a
      // body, so only a case with on_body set may use it.
      case Case::Away::move: t.world.set_kinematic_target(body, {{40, plate_top / 2, 0}, {}}); break;
    }
    t.settle();
    EXPECT_NEAR(t.pose().position.y, resting, 0.03f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(t.world.wheel_on_ground(t.car.vehicle, i)) << "wheel " << i;
  }
}

// A road of many short tiles: the car keeps finding the next one under its wheels as it drives on,
// far past where it started.
TEST(Vehicle, DrivesOnAcrossARoadOfTiles) {
  PhysicsWorld world;
  constexpr float tile = 10;
  for (int i = 0; i < 60; ++i) {
    BoxDesc b;
    // Tiles butt end to end with their tops at y = 0: the first spans z -20 to -10, the last 570
    // to 580. At 80 km/h, 14 s covers about 311 m, so the road does not run out.
    b.centre = {0, -0.5f, -20 + tile * (static_cast<float>(i) + 0.5f)};
    b.size = {8, 1, tile};
    world.add_box(no_body, b);
  }
  Car car = add_car(world, {{0, 0.1f, 0}, {}});
  world.set_max_speed_kmh(car.vehicle, 80);
  world.set_controls(car.vehicle, 1, 0, 0, false);
  float lowest = 1e9f;
  for (int s = 0; s < 14 * steps_per_second; ++s) {
    world.step(step_s);
    lowest = std::min(lowest, world.get_pose(car.body).position.y);
  }
  const Pose p = world.get_pose(car.body);
  EXPECT_GT(p.position.z, 200.0f);
  // The lowest height over the run catches a wheel dropping at a seam, which the final position
  // alone would miss.
  EXPECT_GT(lowest, -0.2f);
  EXPECT_NEAR(p.position.y, 0.0f, 0.15f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(world.wheel_on_ground(car.vehicle, i)) << "wheel " << i;
}

}  // namespace
}  // namespace engine::physics
