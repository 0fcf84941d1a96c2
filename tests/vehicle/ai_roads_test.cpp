/*
 * Drives AI cars over a parsed road network in a simulated world and checks their lane keeping,
 * signals, following distance and pursuit. Tests using ai_car() parse a network, pick a route and
 * hand both to the driver before time runs. The predicate given to run_until() often doubles as a
 * probe that samples the cars while the world advances. The chase test instead finds its network
 * by name in a temporary content folder, a shared setting it puts back at its end.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "roads/network_library.h"
#include "tests/roads/fixture.h"
#include "track_fixture.h"
#include "vehicle/ai_driver.h"

namespace vehicle::test {
namespace {

using engine::Vec3;

class AiRoadsTest : public TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    ground(300);
  }
  // The result is shared and const, so several cars in one test can drive on the same network
  // without copying it.
  std::shared_ptr<const roads::RoadNetwork> network(const std::string& text = kFixture) {
    std::vector<std::string> errors;
    auto net = roads::RoadNetwork::parse(text, "fixture.yaml", errors);
    EXPECT_TRUE(net);
    return std::make_shared<const roads::RoadNetwork>(std::move(*net));
  }
  // The route comes by value and is moved into the driver, so a test can go on measuring against
  // its own copy.
  AiDriver* ai_car(Vec3 at, float yaw, const char* name, std::shared_ptr<const roads::RoadNetwork> net,
                   roads::Route route, float speed) {
    Car* c = car(at, yaw, name);
    c->object().set_tag("traffic");
    auto* ai = c->object().add<AiDriver>();
    ai->target_speed = speed;
    ai->drive_route(std::move(net), std::move(route));
    return ai;
  }
};

TEST_F(AiRoadsTest, DrivesANamedRouteInItsLane) {
  auto net = network();
  roads::Route ring = net->route_through(*net->named_route("ring"));
  AiDriver* ai = ai_car(ring.points[0].position + Vec3{0, 0.05f, 0}, 90, "AiCar", net, ring, 50);
  ai->obey_signals = false;
  float worst = 0;
  // The run may last 90 s although the test demands less than 60, so a slow lap still completes
  // and fails on its time, not on the lap count.
  double t = run_until([&] {
    float d = ring.project(ai->object().position(), ai->route_progress(), 30);
    // The gap between the car and its projection on the route is kept at its largest, so one badly
    // cut corner fails the test.
    worst = std::max(worst, (ring.point_at(d) - ai->object().position()).length());
    return ai->laps() >= 1;
  }, 90);
  EXPECT_GE(ai->laps(), 1) << "got " << ai->route_progress() << " m of " << ring.length();
  EXPECT_LT(t, 60);
  EXPECT_EQ(ai->resets(), 0);
  EXPECT_LT(worst, 2.5f) << "it kept to its lane, corners included";
}

TEST_F(AiRoadsTest, WaitsAtTheRedLightThenGoes) {
  // The crossing's lights shifted so the south arm shows red for the first 20 s.
  std::string text = std::regex_replace(kFixture, std::regex("signals: true"), "signals: true, signal_offset: 20");
  auto net = network(text);
  roads::Route north = net->find_route({-1.75f, 0, -95}, {-1.75f, 0, 90}, Vec3{0, 0, 1});
  AiDriver* ai = ai_car({-1.75f, 0.05f, -95}, 0, "AiCar", net, north, 50);
  // The car comes from negative z towards a crossing taken to be at z = 0, so its stop line is at
  // minus the setback.
  const float line = -net->nodes()[net->node_index("C")].setback;
  // 15 s falls inside the 20 s of red. The second run ends at 30 s, which leaves time to pull away
  // and cross.
  run(15);
  // 2.2 m takes the car's centre to its nose, half the 4.4 m used as a car length in the following
  // test.
  EXPECT_LT(ai->object().position().z + 2.2f, line) << "its nose stays behind the stop line";
  EXPECT_LT(ai->object().get<Car>()->speed(), 2);
  EXPECT_EQ(ai->waiting(), "signal");
  run(15);
  EXPECT_GT(ai->object().position().z, 20) << "over the crossing once it turned green";
}

TEST_F(AiRoadsTest, AFasterCarBehindKeepsItsDistance) {
  auto net = network();
  roads::Route ring = net->route_through(*net->named_route("ring"));
  // The tail starts 30 m behind with more than twice the lead's target speed, so it has to catch
  // up and then hold back.
  Vec3 lead_at = ring.point_at(40), tail_at = ring.point_at(10);
  AiDriver* lead = ai_car(lead_at + Vec3{0, 0.05f, 0}, 90, "Lead", net, ring, 25);
  AiDriver* tail = ai_car(tail_at + Vec3{0, 0.05f, 0}, 90, "Tail", net, ring, 60);
  lead->obey_signals = tail->obey_signals = false;
  float closest = 1e9f;
  run_until([&] {
    closest = std::min(closest, (lead->object().position() - tail->object().position()).length());
    // Returning false keeps the run going for the full 40 s, so the closest approach covers all of
    // it.
    return false;
  }, 40);
  // Distances are between centres: one car length of 4.4 m plus the 1.5 m gap gives 5.9 m.
  EXPECT_GT(closest, 4.4f + 1.5f) << "never closer than a metre and a half bumper to bumper";
  EXPECT_GT(tail->route_progress(), 200) << "and it kept going";
  EXPECT_EQ(tail->resets(), 0);
  EXPECT_EQ(lead->resets(), 0);
}

// A police car on the network chasing the player: it takes the roads round the block that hides
// its prey (a straight line would run into the building), and plans again when the prey gets away.
TEST_F(AiRoadsTest, APoliceCarChasesThePlayerAlongTheRoads) {
  const std::filesystem::path before = roads::content_dir();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "citydrive_ai_chase";
  std::filesystem::create_directories(dir / "roads");
  std::ofstream(dir / "roads" / "chasefix.yaml") << kFixture;
  roads::set_content_dir(dir);
  // The block inside the ring: the prey on the north side stands behind it.
  wall("building", {50, 4, 50}, {80, 8, 80});
  Car* prey = car({60, 0.05f, 101.75f}, 90, "Player");
  Car* police = car({-90, 0.05f, -1.75f}, 90, "Police");
  auto* ai = police->object().add<AiDriver>();
  // The driver gets the network and route as names here, so the content folder must already be set
  // when it looks them up.
  ai->network = "chasefix";
  ai->road_route = "ring";
  ai->chase_player = true;
  ai->target_speed = 60;
  ai->keep_limits = false;
  ai->obey_signals = false;
  auto net = roads::network("chasefix");
  ASSERT_TRUE(net);
  float off_road = 0;
  auto near = [&](Car* c, float within) {
    Vec3 p = ai->object().position();
    // Distance from the lanes counts only while the prey is beyond sight. Once it is in view the
    // driver may leave the road to reach it.
    if ((c->object().position() - p).length() > ai->sight_distance) {
      auto lane = net->nearest_lane(p);
      off_road = std::max(off_road, lane.distance);
    }
    return (c->object().position() - p).length() < within;
  };
  double t = run_until([&] { return near(prey, 10); }, 40);
  EXPECT_LT(t, 40.0) << "police at " << ai->object().position().x << ", " << ai->object().position().z;
  EXPECT_LT(off_road, 6.0f) << "it kept to the roads until it saw its prey";
  EXPECT_EQ(ai->resets(), 0);
  // The prey gets away to the north arm, back the way the police came: it turns round and follows.
  prey->object().set_pose({-1.75f, 0.05f, 90}, engine::Quat::euler_deg({0, 180, 0}));
  prey->object().get<engine::Rigidbody>()->move_to_object();
  // The parked prey was moved more than 60 m, and the police car was within 10 m of its old place,
  // so this wait cannot succeed on its first check.
  t = run_until([&] { return near(prey, 10); }, 40);
  EXPECT_LT(t, 40.0) << "police at " << ai->object().position().x << ", " << ai->object().position().z;
  // The content folder outlives this test's world, so later tests would otherwise read from the
  // temporary one.
  roads::set_content_dir(before);
}

}  // namespace
}  // namespace vehicle::test
