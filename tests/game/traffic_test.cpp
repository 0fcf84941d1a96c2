// Traffic round the player: the budget holds over a long drive through the city, the pool is
// reused rather than grown, switching the object off parks every car, and a traffic car brakes to
// a stop behind a car standing in its lane.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/components/camera.h"
#include "game/world/traffic.h"
#include "roads/network_library.h"
#include "tests/vehicle/track_fixture.h"
#include "vehicle/ai_driver.h"

namespace {

using engine::Vec3;

class TrafficTest : public vehicle::test::TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    roads::set_content_dir(CITYDRIVE_SOURCE_DIR "/content");
  }
  // Cars on the road now, and the Rigidbodies that have a body in the physics world.
  int bodies() {
    int n = 0;
    for (engine::Component* c : world.find_all(engine::type_of<engine::Rigidbody>()))
      n += static_cast<engine::Rigidbody*>(c)->body().valid();
    return n;
  }
  std::vector<engine::GameObject*> traffic_cars(streets::Traffic& t) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* c : t.object().children())
      if (c->active_self()) out.push_back(c);
    return out;
  }
};

TEST_F(TrafficTest, StaysWithinItsBudgetAndBoundsOverALongDrive) {
  ground(1200)->local().position = {325, -0.5f, 200};
  auto net = roads::network("city");
  ASSERT_TRUE(net);
  // The player's stand-in: a point driven round the race route at 20 m/s, the camera on it.
  roads::Route lap = net->route_through(*net->named_route("race"));
  engine::GameObject* focus = world.create_object("Focus");
  engine::GameObject* eye = world.create_object("Eye");
  eye->add<engine::Camera>();
  auto* traffic = world.create_object("Traffic")->add<streets::Traffic>();
  traffic->cars = 8;
  traffic->focus = focus;

  std::size_t objects_min = SIZE_MAX, objects_max = 0;
  int most_bodies = 0;
  float worst_distance = 0;
  const double seconds = 150;
  for (double t = 0; t < seconds; t += 0.5) {
    Vec3 at = lap.point_at(static_cast<float>(t) * 20);
    Vec3 ahead = lap.point_at(static_cast<float>(t) * 20 + 5) - at;
    focus->set_position(at);
    eye->set_pose(at + Vec3{0, 2, 0}, engine::look_rotation(ahead.normalized()));
    run(0.5);
    ASSERT_LE(traffic->driving(), 8);
    EXPECT_EQ(traffic->pool_size(), 8) << "the pool is made once";
    for (engine::GameObject* car : traffic_cars(*traffic)) {
      Vec3 d = car->position() - at;
      worst_distance = std::max(worst_distance, Vec3{d.x, 0, d.z}.length());
    }
    if (t > 10) {
      objects_min = std::min(objects_min, world.object_count());
      objects_max = std::max(objects_max, world.object_count());
      most_bodies = std::max(most_bodies, bodies());
    }
  }
  EXPECT_GT(traffic->spawned(), 16) << "cars came and went as the player moved on";
  EXPECT_GT(traffic->retired(), 8);
  EXPECT_GE(traffic->driving(), 4) << "the budget is kept filled";
  EXPECT_EQ(objects_min, objects_max) << "spawning and retiring make and destroy no objects";
  EXPECT_LE(most_bodies, 8) << "a body for each car on the road, no more";
  // Retired past 230 m; a car may run a little further before the next pass sees it.
  EXPECT_LT(worst_distance, 230 * 1.5f + 30);
}

TEST_F(TrafficTest, SwitchingTheObjectOffParksEveryCarAndOnFillsTheBudgetAgain) {
  ground(1200)->local().position = {325, -0.5f, 200};
  engine::GameObject* focus = world.create_object("Focus");
  focus->set_position({260, 0, 240});
  engine::GameObject* holder = world.create_object("Traffic");
  auto* traffic = holder->add<streets::Traffic>();
  traffic->cars = 6;
  traffic->focus = focus;
  run(5);
  EXPECT_EQ(traffic->driving(), 6);
  holder->set_active(false);
  run(1);
  EXPECT_EQ(traffic->driving(), 0);
  EXPECT_TRUE(traffic_cars(*traffic).empty());
  EXPECT_EQ(bodies(), 0) << "no traffic body is left in the physics world";
  holder->set_active(true);
  run(5);
  EXPECT_EQ(traffic->driving(), 6);
  EXPECT_EQ(traffic->pool_size(), 6);
}

TEST_F(TrafficTest, ATrafficCarStopsBehindACarStandingInItsLane) {
  ground(700);
  // One long one-way road north; the traffic spawns round a point well short of the parked car.
  std::vector<std::string> errors;
  auto net = roads::RoadNetwork::parse(R"(nodes:
  - {id: A, at: [0, 0]}
  - {id: B, at: [0, 600]}
roads:
  - {id: up, from: A, to: B, lanes: [1, 0], speed: 50}
)", "straight.yaml", errors);
  ASSERT_TRUE(net) << errors.front();
  const float lane_x = net->lanes()[0].start.x;
  vehicle::Car* parked = car({lane_x, 0.05f, 300});
  parked->set_enabled(false);  // holds its brakes
  engine::GameObject* focus = world.create_object("Focus");
  focus->set_position({0, 0, 100});
  auto* traffic = world.create_object("Traffic")->add<streets::Traffic>();
  traffic->use_network(std::make_shared<const roads::RoadNetwork>(std::move(*net)));
  traffic->cars = 1;
  traffic->focus = focus;
  traffic->spawn_min = 0;
  traffic->radius = 40;
  traffic->retire_distance = 1000;
  run(1);
  ASSERT_EQ(traffic->driving(), 1);
  engine::GameObject* mover = traffic_cars(*traffic).front();
  float closest = 1e9f;
  run_until([&] {
    closest = std::min(closest, parked->object().position().z - mover->position().z);
    return false;
  }, 40);
  auto* ai = mover->get<vehicle::AiDriver>();
  EXPECT_LT(mover->get<vehicle::Car>()->speed(), 2) << "it stands";
  EXPECT_EQ(ai->waiting(), "car");
  EXPECT_GT(closest, 4.4f + 1.0f) << "never closer than a metre bumper to bumper";
  EXPECT_LT(closest, 4.4f + 12) << "it drove up to the car rather than stopping far off";
}

}  // namespace
