#include "vehicle/road_planner.h"

#include <gtest/gtest.h>

#include "tests/roads/fixture.h"

namespace vehicle::test {
namespace {

using engine::Vec3;
using Wait = RoadPlan::Wait;

std::shared_ptr<const roads::RoadNetwork> load(const std::string& text) {
  std::vector<std::string> errors;
  auto net = roads::RoadNetwork::parse(text, "fixture.yaml", errors);
  EXPECT_TRUE(net) << errors.front();
  return std::make_shared<const roads::RoadNetwork>(std::move(*net));
}

// A crossing without lights: X in the middle, arms to the four sides.
const std::string kPlainCrossing = R"(nodes:
  - {id: X, at: [0, 0]}
  - {id: N, at: [0, 150]}
  - {id: S, at: [0, -150]}
  - {id: E, at: [150, 0]}
  - {id: W, at: [-150, 0]}
roads:
  - {from: S, to: X}
  - {from: X, to: N}
  - {from: W, to: X}
  - {from: X, to: E}
)";

struct Driver {
  std::shared_ptr<const roads::RoadNetwork> net;
  RoadPlanner planner;
  Driver(std::shared_ptr<const roads::RoadNetwork> n, Vec3 from, Vec3 to)
      : net(n), planner(n, n->find_route(from, to, Vec3{0, 0, 1})) {}
  RoadPlan at(float z, float speed_kmh, double seconds = 0, std::vector<RoadUser> others = {}) {
    return planner.plan({-1.75f, 0, z}, {0, 0, 1}, speed_kmh / 3.6f, seconds, others, PlannerSettings{});
  }
};

// Seconds into the light cycle at which the arm of `lane` shows `want`.
double when(const roads::RoadNetwork& net, int lane, roads::Signal want) {
  for (double t = 0; t < roads::RoadNetwork::kCycleSeconds; t += 0.5)
    if (net.signal_for(lane, t) == want) return t;
  ADD_FAILURE() << "never";
  return 0;
}

}  // namespace

TEST(RoadPlanner, StopsAtARedLightAndGoesOnGreen) {
  auto net = load(kFixture);
  Driver d(net, {-1.75f, 0, -90}, {-1.75f, 0, 90});
  int lane = net->nearest_lane({-1.75f, 0, -50}, Vec3{0, 0, 1}).lane;
  double red = when(*net, lane, roads::Signal::red), green = when(*net, lane, roads::Signal::green);
  EXPECT_NEAR(d.at(-60, 50, green).speed, 50, 0.5f) << "a clear road at the limit";
  // Red: slows early enough to stop, and stands at the line.
  EXPECT_NEAR(d.at(-60, 50, red).speed, 50, 0.5f) << "room enough to stop yet";
  RoadPlan nearer = d.at(-25, 50, red);
  EXPECT_LT(nearer.speed, 45);
  RoadPlan line = d.at(-net->nodes()[net->node_index("C")].setback - 3.5f, 0, red);
  EXPECT_LT(line.speed, 1);
  EXPECT_EQ(line.waiting, Wait::signal);
  EXPECT_GT(d.at(-12, 0, green).speed, 5) << "green: off it goes";
}

TEST(RoadPlanner, GivesWayAtACrossingToTheNearerCar) {
  auto net = load(kPlainCrossing);
  Driver d(net, {-1.75f, 0, -100}, {-1.75f, 0, 100});
  // From the west, heading +X, 12 m out and moving: nearer than we are at 20 m.
  RoadUser from_west{{-12, 0, -1.75f}, {10, 0, 0}};
  RoadPlan wait = d.at(-16, 30, 0, {from_west});
  EXPECT_LT(wait.speed, 30) << "slows to be able to stop at the line";
  RoadUser close_west{{-10, 0, -1.75f}, {5, 0, 0}};
  RoadPlan held = d.at(-12.5f, 0, 0, {close_west});
  EXPECT_EQ(held.waiting, Wait::junction);
  // Farther out than we are: ours to take.
  RoadUser far_west{{-24, 0, -1.75f}, {10, 0, 0}};
  EXPECT_EQ(d.at(-14, 20, 0, {far_west}).waiting, Wait::none);
  EXPECT_GT(d.at(-14, 20, 0, {far_west}).speed, 20);
  // A car in the middle of the crossing keeps us out whoever was nearer.
  RoadUser inside{{2, 0, 1}, {0, 0, -6}};
  EXPECT_EQ(d.at(-12.5f, 0, 0, {inside}).waiting, Wait::junction);
}

TEST(RoadPlanner, KeepsItsDistanceAndBrakesRatherThanRams) {
  auto net = load(kPlainCrossing);
  Driver d(net, {-1.75f, 0, -140}, {-1.75f, 0, -20});
  struct Case {
    float gap_to_them;  // centre to centre
    float their_kmh;
    float max_kmh, min_kmh;
  };
  const Case cases[] = {
      {80, 0, 50, 49},    // far off: room to stop later
      {20, 0, 40, 5},     // a stopped car near ahead: brakes
      {8, 0, 0.5f, 0},    // right behind it: stands still
      {20, 40, 50, 30},   // moving away at 40: follows at about its speed
  };
  for (const Case& c : cases) {
    RoadUser ahead{{-1.75f, 0, -100 + c.gap_to_them}, {0, 0, c.their_kmh / 3.6f}};
    RoadPlan p = d.at(-100, 50, 0, {ahead});
    EXPECT_LE(p.speed, c.max_kmh) << c.gap_to_them << " m, " << c.their_kmh << " km/h";
    EXPECT_GE(p.speed, c.min_kmh) << c.gap_to_them << " m, " << c.their_kmh << " km/h";
  }
  // Oncoming traffic in the other lane is not in the way.
  RoadUser oncoming{{1.75f, 0, -90}, {0, 0, -14}};
  EXPECT_NEAR(d.at(-100, 50, 0, {oncoming}).speed, 50, 0.5f);
  // At the route's end it stops.
  RoadPlan end = d.planner.plan({-1.75f, 0, -21}, {0, 0, 1}, 0, 0, {}, PlannerSettings{});
  EXPECT_EQ(end.waiting, Wait::end);
  EXPECT_TRUE(d.planner.arrived());
}

TEST(RoadPlanner, SlowsIntoCornersAndAimsAlongTheTurn) {
  auto net = load(kPlainCrossing);
  // South arm, then left into the east arm.
  RoadPlanner p(net, net->find_route({-1.75f, 0, -100}, {100, 0, 1.75f}, Vec3{0, 0, 1}));
  float setback = net->nodes()[0].setback;
  RoadPlan before = p.plan({-1.75f, 0, -setback - 2}, {0, 0, 1}, 50 / 3.6f, 0, {}, PlannerSettings{});
  EXPECT_LT(before.speed, 40) << "well under the 50 of the straight";
  EXPECT_GT(before.aim.x, -1.5f) << "the aim swings towards the turn";
}

// A stopped car just ahead in the path is seen wherever the path runs: on the straight, in the
// turn and round the corner; the same car a lane to the side is not in the way.
TEST(RoadPlanner, SeesAStoppedCarJustAheadAlongTheWholePath) {
  auto net = load(kPlainCrossing);
  // South arm, then left into the east arm.
  const roads::Route route = net->find_route({-1.75f, 0, -100}, {100, 0, 1.75f}, Vec3{0, 0, 1});
  const float corner = route.project({0, 0, 0}, 0, route.length());
  struct Case {
    const char* where;
    float from;  // metres along the route the planning car stands
  };
  const Case cases[] = {
      {"on the straight", corner - 40},
      {"in the turn", corner - 10},
      {"round the corner", corner - 2},
      {"on the east arm", corner + 20},
  };
  for (const Case& c : cases) {
    for (float side : {0.0f, 3.5f}) {
      SCOPED_TRACE(std::string(c.where) + (side > 0 ? ", a lane to the side" : ", in the path"));
      RoadPlanner p(net, route);
      const Vec3 here = route.point_at(c.from);
      const Vec3 heading = (route.point_at(c.from + 1) - here).normalized();
      const float at = c.from + 7;
      const Vec3 along = (route.point_at(at + 1) - route.point_at(at)).normalized();
      const Vec3 beside = engine::cross(along, {0, 1, 0}) * side;
      RoadPlan plan = p.plan(here, heading, 20 / 3.6f, 0, {RoadUser{route.point_at(at) + beside, {}}}, PlannerSettings{});
      EXPECT_EQ(plan.waiting == Wait::car_ahead, side == 0);
      if (side == 0) {
        EXPECT_LT(plan.speed, 0.5f);
      }
    }
  }
}

}  // namespace vehicle::test
