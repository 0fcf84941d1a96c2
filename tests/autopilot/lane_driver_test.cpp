#include "autopilot/lane_driver.h"

#include <gtest/gtest.h>

#include "autopilot/walker.h"
#include "tests/roads/fixture.h"

namespace autopilot::test {
namespace {

using engine::Vec3;

std::shared_ptr<const roads::RoadNetwork> city() {
  std::vector<std::string> errors;
  auto net = roads::RoadNetwork::parse(kFixture, "fixture.yaml", errors);
  EXPECT_TRUE(net) << (errors.empty() ? "" : errors.front());
  return std::make_shared<const roads::RoadNetwork>(std::move(*net));
}

// Driving north on the south arm's northbound lane, at `z`, at `kmh`.
CarState north_at(float z, float kmh, float x = -1.75f) { return {{x, 0, z}, {0, 0, 1}, kmh}; }

TEST(LaneDriver, DrivesOnToAGoalAlongItsLaneAndStopsOnIt) {
  LaneDriver d(city());
  d.head_for({-1.75f, 0, -20});
  // Far off and slow: the pedal down, the wheel straight along the lane.
  engine::DriveInput far = d.step(north_at(-90, 10), {}, 0, 0.02f);
  EXPECT_GT(far.throttle, 0.3f);
  EXPECT_EQ(far.brake, 0);
  EXPECT_NEAR(far.steer, 0, 0.05f);
  EXPECT_FALSE(d.arrived());
  // Fast just short of it: braking, not accelerating.
  engine::DriveInput close = d.step(north_at(-30, 45), {}, 0, 0.02f);
  EXPECT_EQ(close.throttle, 0);
  EXPECT_GT(close.brake, 0.2f);
  // On it and at rest: held by the handbrake (the brake pedal at a standstill would reverse).
  engine::DriveInput there = d.step(north_at(-19, 0.5f), {}, 0, 0.02f);
  EXPECT_TRUE(there.handbrake);
  EXPECT_EQ(there.throttle, 0);
  EXPECT_EQ(there.brake, 0);
  EXPECT_TRUE(d.arrived());
}

TEST(LaneDriver, PassThroughKeepsItsSpeedUpToTheGoalAndPastIt) {
  DriverSettings s;
  s.cruise_kmh = 60;
  s.pass_through = true;
  LaneDriver d(city(), s);
  d.head_for({-1.75f, 0, -20});
  // Where the stopping driver brakes, this one keeps the pedal down.
  engine::DriveInput close = d.step(north_at(-30, 45), {}, 0, 0.02f);
  EXPECT_GT(close.throttle, 0.3f);
  EXPECT_EQ(close.brake, 0);
  // On the goal at speed: on along the nose, not the handbrake.
  engine::DriveInput there = d.step(north_at(-19.5f, 55), {}, 0, 0.02f);
  EXPECT_FALSE(there.handbrake);
  EXPECT_EQ(there.brake, 0);
  EXPECT_GT(there.throttle, 0);
  EXPECT_NEAR(there.steer, 0, 0.05f);
}

TEST(LaneDriver, SteersBackOntoItsLaneFromEitherSide) {
  for (float x : {-4.5f, 1.0f}) {
    LaneDriver d(city());
    d.head_for({-1.75f, 0, 60});
    engine::DriveInput in = d.step(north_at(-60, 30, x), {}, 0, 0.02f);
    // The steer turns the nose the way the lane lies.
    const float towards_lane = heading_error({0, 0, 1}, Vec3{-1.75f - x, 0, 6});
    EXPECT_GT(in.steer * towards_lane, 0) << "from x = " << x;
  }
}

TEST(LaneDriver, KeepsBehindACarStandingInItsLane) {
  LaneDriver d(city());
  d.head_for({-1.75f, 0, -10});
  vehicle::RoadUser stopped;
  stopped.position = {-1.75f, 0, -62};
  engine::DriveInput behind = d.step(north_at(-75, 35), {stopped}, 0, 0.02f);
  EXPECT_EQ(behind.throttle, 0);
  EXPECT_GT(behind.brake, 0.2f);
  // The same car in the other lane is no reason to slow.
  LaneDriver free(city());
  free.head_for({-1.75f, 0, -10});
  vehicle::RoadUser oncoming;
  oncoming.position = {1.75f, 0, -62};
  EXPECT_GT(free.step(north_at(-75, 35), {oncoming}, 0, 0.02f).throttle, 0);
}

TEST(LaneDriver, WaitsAtARedLightUnlessToldToRunIt) {
  auto net = city();
  const int lane = net->nearest_lane({-1.75f, 0, -50}, Vec3{0, 0, 1}).lane;
  double red = -1;
  for (double t = 0; t < roads::RoadNetwork::kCycleSeconds && red < 0; t += 0.5)
    if (net->signal_for(lane, t) == roads::Signal::red) red = t;
  ASSERT_GE(red, 0);
  LaneDriver d(net);
  d.head_for({-1.75f, 0, 60});
  engine::DriveInput at_light = d.step(north_at(-11.5f, 2), {}, red, 0.02f);
  EXPECT_EQ(at_light.throttle, 0);
  DriverSettings reckless;
  reckless.obey_signals = false;
  LaneDriver r(net, reckless);
  r.head_for({-1.75f, 0, 60});
  EXPECT_GT(r.step(north_at(-11.5f, 2), {}, red, 0.02f).throttle, 0);
}

TEST(LaneDriver, HoldStopsTheCarAndLettingGoDrivesOn) {
  LaneDriver d(city());
  d.head_for({-1.75f, 0, 60});
  d.hold(true);
  engine::DriveInput rolling = d.step(north_at(-50, 20), {}, 0, 0.02f);
  EXPECT_EQ(rolling.throttle, 0);
  EXPECT_EQ(rolling.brake, 1);
  EXPECT_TRUE(d.step(north_at(-50, 0), {}, 0, 0.02f).handbrake);
  d.hold(false);
  EXPECT_GT(d.step(north_at(-50, 0), {}, 0, 0.02f).throttle, 0);
}

TEST(LaneDriver, BacksOffWhenStuckAndPlansAgain) {
  DriverSettings s;
  LaneDriver d(city(), s);
  d.head_for({-1.75f, 0, 60});
  engine::DriveInput in;
  float t = 0;
  for (; t < s.stuck_seconds + 0.1f; t += 0.02f) in = d.step(north_at(-50, 0), {}, 0, 0.02f);
  EXPECT_EQ(in.throttle, -1) << "pedal down for " << t << " s without moving";
  const int plans = d.replans();
  for (float r = 0; r < s.reverse_seconds + 0.1f; r += 0.02f) in = d.step(north_at(-52, -5), {}, 0, 0.02f);
  d.step(north_at(-52, 0), {}, 0, 0.02f);
  EXPECT_EQ(d.replans(), plans + 1) << "a new route from where it backed to";
}

TEST(LaneDriver, FromOffTheLanesItDrivesOntoItsRoute) {
  // A car park 20 m west of the south arm: it sets off towards the lane, not nowhere.
  LaneDriver d(city());
  d.head_for({-1.75f, 0, 60});
  const CarState parked{{-22, 0, -50}, {0, 0, 1}, 0};
  engine::DriveInput in = d.step(parked, {}, 0, 0.02f);
  EXPECT_GT(in.throttle, 0.3f);
  EXPECT_GT(in.steer * heading_error({0, 0, 1}, Vec3{20, 0, 4}), 0);
  // Still off it a moment later: still going, not planning over and over.
  const int plans = d.replans();
  EXPECT_GT(d.step({{-21, 0, -49}, {0, 0, 1}, 2}, {}, 0, 0.02f).throttle, 0);
  EXPECT_EQ(d.replans(), plans);
}

TEST(LaneDriver, DirectGoalIsDrivenStraightAtFlatOut) {
  LaneDriver d(city());
  d.head_for({30, 0, 40}, true);  // off every lane
  engine::DriveInput in = d.step({{0, 0, 0}, {0, 0, 1}, 20}, {}, 0, 0.02f);
  EXPECT_FALSE(d.on_lanes());
  EXPECT_GT(in.throttle, 0.9f);
  EXPECT_GT(in.steer * heading_error({0, 0, 1}, {30, 0, 40}), 0);
}

TEST(LaneDriver, RacingPassesASlowCarOnTheOtherLaneAndBrakesOnlyWhenBothAreBlocked) {
  struct Case {
    const char* what;
    std::vector<vehicle::RoadUser> others;
    bool moves_across;
    bool brakes;
  };
  vehicle::RoadUser slow{{-1.75f, 0, -55}, {0, 0, 5}};       // ahead in its lane, much slower
  vehicle::RoadUser oncoming{{1.75f, 0, -20}, {0, 0, -12}};  // in the other lane, coming at it
  vehicle::RoadUser away{{-1.75f, 0, -20}, {0, 0, 20}};      // ahead, faster: no one to pass
  const std::vector<Case> cases = {
      {"a slow car ahead, the other lane free", {slow}, true, false},
      {"a slow car ahead, a car coming in the other lane", {slow, oncoming}, false, true},
      {"a car ahead pulling away", {away}, false, false},
  };
  for (const Case& c : cases) {
    DriverSettings s;
    s.cruise_kmh = 120;
    s.keep_limits = false;
    s.overtake = true;
    s.pass_through = true;
    s.braking = 6;
    LaneDriver d(city(), s);
    d.head_for({-1.75f, 0, 60});
    engine::DriveInput in;
    for (int i = 0; i < 10; ++i) in = d.step(north_at(-75, 60), c.others, 0, 0.05f);
    EXPECT_EQ(d.overtaker().line() != 0, c.moves_across) << c.what;
    // The other lane lies 3.5 m to +x, the route's right going north.
    if (c.moves_across) {
      EXPECT_NEAR(d.overtaker().line(), 3.5f, 1e-3f) << c.what;
    }
    EXPECT_EQ(in.brake > 0, c.brakes) << c.what;
    if (!c.brakes) {
      EXPECT_GT(in.throttle, 0) << c.what;
    }
  }
}

TEST(Walker, WalksTowardsTheGoalAsTheCameraSeesIt) {
  // The camera looks along +X: a goal ahead of it is forward on the stick, whatever the walker faces.
  WalkStep ahead = walk_towards({0, 0, 0}, {1, 0, 0}, {20, 0, 0});
  EXPECT_NEAR(ahead.input.move.y, 1, 1e-4f);
  EXPECT_NEAR(ahead.input.move.x, 0, 1e-4f);
  EXPECT_TRUE(ahead.input.run);
  // To the side: the stick sideways, walking (not running) when near.
  WalkStep side = walk_towards({0, 0, 0}, {1, 0, 0}, {0, 0, 3});
  EXPECT_NEAR(std::abs(side.input.move.x), 1, 1e-4f);
  EXPECT_FALSE(side.input.run);
  EXPECT_TRUE(walk_towards({0, 0, 0}, {1, 0, 0}, {0.3f, 0, 0}).arrived);
}

}  // namespace
}  // namespace autopilot::test
