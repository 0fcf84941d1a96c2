// The gameplay city as the game loads it: built from the road network, it leaves every lane
// clear, gives every lane something solid to drive on (bridges and the elevated road included)
// and puts a traffic light on every arm of a signalled junction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/game_host.h"
#include "engine/base/log.h"
#include "engine/bodies/physics_scene.h"
#include "engine/bodies/rigidbody.h"
#include "engine/gen/picture_registry.h"
#include "game/city/district.h"
#include "game/city/minimap_roads.h"
#include "game/city/streets.h"
#include "roads/network_library.h"
#include "vehicle/ai_driver.h"

namespace {

class City : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::log::set_echo(false);
    app::HostSettings s;
    s.content_dir = CITYDRIVE_SOURCE_DIR "/content";
    host_ = new app::GameHost(s);
    const auto& order = host_->world().build_order();
    auto gameplay = std::find_if(order.begin(), order.end(), [](const auto& e) { return e.name == "Gameplay"; });
    ASSERT_NE(gameplay, order.end());
    host_->world().load_now(static_cast<int>(gameplay - order.begin()));
    for (int i = 0; i < 3; ++i) host_->step();
    ASSERT_EQ(host_->world().scene_name(), "Gameplay");
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  engine::World& world() { return host_->world(); }
  static app::GameHost* host_;
};
app::GameHost* City::host_ = nullptr;

// Points every couple of metres along every lane and every turn of the network.
std::vector<engine::Vec3> lane_points(const roads::RoadNetwork& net) {
  std::vector<engine::Vec3> out;
  for (const roads::Lane& l : net.lanes())
    for (float d = 0; d <= l.length(); d += 2) out.push_back(l.point_at(d));
  for (const roads::Turn& t : net.turns())
    for (const engine::Vec3& p : t.points) out.push_back(p);
  return out;
}

TEST_F(City, NoBuildingOrPropStandsOnALane) {
  auto net = roads::network("city");
  ASSERT_NE(net, nullptr);
  // The solid boxes of the districts (buildings, trees, containers, landmarks), as world boxes.
  struct Box {
    engine::Vec3 lo, hi;
    std::string name;
  };
  std::vector<Box> boxes;
  int districts = 0;
  for (engine::Component* c : world().find_all(engine::type_of<city::CityDistrict>())) {
    ++districts;
    std::vector<engine::GameObject*> todo(c->object().children().begin(), c->object().children().end());
    while (!todo.empty()) {
      engine::GameObject* o = todo.back();
      todo.pop_back();
      for (engine::GameObject* ch : o->children()) todo.push_back(ch);
      auto* box = o->get<engine::BoxCollider>();
      if (!box || o->get<city::CityDistrict>()) continue;
      // Districts square their buildings to the grid: a box turned by a right angle swaps sides.
      engine::Vec3 size = box->size;
      float yaw = std::fmod(std::fabs(o->rotation().euler_deg().y), 180.0f);
      if (std::fabs(yaw - 90) < 45) std::swap(size.x, size.z);
      engine::Vec3 c0 = o->position() + box->center;
      boxes.push_back({c0 - size * 0.5f, c0 + size * 0.5f, o->name()});
    }
  }
  EXPECT_GE(districts, 6);
  ASSERT_GT(boxes.size(), 500u);
  int blocked = 0;
  for (const engine::Vec3& p : lane_points(*net)) {
    for (const Box& b : boxes) {
      // A car is about 1 m either side of the lane's centre line.
      if (p.x > b.lo.x - 1 && p.x < b.hi.x + 1 && p.z > b.lo.z - 1 && p.z < b.hi.z + 1 && b.lo.y < p.y + 2) {
        if (++blocked < 10) ADD_FAILURE() << b.name << " stands on the lane at (" << p.x << ", " << p.z << ")";
      }
    }
  }
  EXPECT_EQ(blocked, 0);
}

TEST_F(City, TheCarsWaitingInTheCityStandOffTheLanesAndHold) {
  auto net = roads::network("city");
  ASSERT_NE(net, nullptr);
  for (const char* path : {"/Cars/Car1", "/Cars/Car2", "/Cars/Car3"}) {
    engine::GameObject* car = world().find_path(path);
    ASSERT_NE(car, nullptr) << path;
    auto* driving = car->get<vehicle::Car>();
    ASSERT_NE(driving, nullptr) << path;
    EXPECT_FALSE(driving->enabled()) << path << " would take the player's input";
    EXPECT_FLOAT_EQ(car->get<engine::Rigidbody>()->get_drag(), 50) << path;
    // Clear of every lane by a car's half width and a metre besides, whichever way it faces.
    auto* box = car->get<engine::BoxCollider>();
    float reach = 0.5f * std::max(box->size.x, box->size.z) + 1;
    for (const engine::Vec3& p : lane_points(*net)) {
      engine::Vec3 d = p - car->position();
      ASSERT_GT(std::hypot(d.x, d.z), reach) << path << " stands on the lane at (" << p.x << ", " << p.z << ")";
    }
  }
  // The racer and the police car wait switched off at their missions' starts.
  engine::GameObject* racer = world().find_path("/Cars/aicarracing");
  engine::GameObject* police = world().find_path("/Cars/caraiipolice");
  ASSERT_NE(racer, nullptr);
  ASSERT_NE(police, nullptr);
  EXPECT_FALSE(racer->active_self());
  EXPECT_FALSE(police->active_self());
  EXPECT_LT((racer->position() - world().find_path("/Places/RaceOpponentStart")->position()).length(), 0.1f);
  EXPECT_LT((police->position() - world().find_path("/Places/PoliceStart")->position()).length(), 0.1f);
  // Free roam starts on foot: no car takes the player's input until one is boarded.
  EXPECT_EQ(vehicle::player_car(world()), nullptr);
}

TEST_F(City, EveryLaneHasGroundUnderIt) {
  auto net = roads::network("city");
  ASSERT_NE(net, nullptr);
  auto& bodies = world().system<engine::PhysicsScene>().bodies();
  int holes = 0;
  for (const engine::Vec3& p : lane_points(*net)) {
    // Straight down from just above the lane (under a car's body): the first thing hit must be
    // the road surface.
    auto hit = bodies.raycast(p + engine::Vec3{0, 0.4f, 0}, p - engine::Vec3{0, 1.5f, 0});
    bool solid = hit && std::fabs(hit->point.y - p.y) < 0.3f;
    if (!solid && ++holes < 10)
      ADD_FAILURE() << "nothing to drive on at (" << p.x << ", " << p.y << ", " << p.z << ")"
                    << (hit ? " (hit at y " + std::to_string(hit->point.y) + ")" : "");
  }
  EXPECT_EQ(holes, 0);
}

TEST_F(City, TheElevatedRoadsRailingsRunOnRoundItsBends) {
  auto net = roads::network("city");
  auto& bodies = world().system<engine::PhysicsScene>().bodies();
  int bends = 0;
  for (int ni = 0; ni < static_cast<int>(net->nodes().size()); ++ni) {
    const roads::Node& n = net->nodes()[ni];
    if (n.roads.size() != 2 || n.position.y < 3) continue;
    ++bends;
    for (int ri : n.roads) {
      const roads::Road& r = net->roads()[ri];
      engine::Vec3 other = net->nodes()[r.from == ni ? r.to : r.from].position;
      engine::Vec3 d = engine::Vec3{other.x - n.position.x, 0, other.z - n.position.z}.normalized();
      engine::Vec3 side{d.z, 0, -d.x};
      // Just off the bend along each road, both sides: a railing within the deck's half width.
      for (float s : {-1.0f, 1.0f}) {
        engine::Vec3 at = n.position + d * 1.0f + engine::Vec3{0, 0.6f, 0};
        auto hit = bodies.raycast(at, at + side * (s * 4));
        EXPECT_TRUE(hit.has_value()) << "no railing beside the deck at " << n.id << " along " << r.id;
      }
    }
  }
  EXPECT_GE(bends, 2);
}

// At a bend the railings meet at the deck's edges: neither road's railing stands into the other
// road (a car keeping to the deck would catch its end on the inside of the bend).
TEST_F(City, TheElevatedRoadsRailingsKeepToTheDecksEdgeAtItsBends) {
  auto net = roads::network("city");
  auto& bodies = world().system<engine::PhysicsScene>().bodies();
  int bends = 0;
  for (int ni = 0; ni < static_cast<int>(net->nodes().size()); ++ni) {
    const roads::Node& n = net->nodes()[ni];
    if (n.roads.size() != 2 || n.position.y < 3) continue;
    ++bends;
    for (int ri : n.roads) {
      const roads::Road& r = net->roads()[ri];
      engine::Vec3 other = net->nodes()[r.from == ni ? r.to : r.from].position;
      engine::Vec3 d = engine::Vec3{other.x - n.position.x, 0, other.z - n.position.z}.normalized();
      engine::Vec3 side{d.z, 0, -d.x};
      // The railing stands 0.1 m in from the deck's edge, 0.15 m thick.
      const float clear = (r.width() + 0.6f) / 2 - 0.3f;
      for (float along = 0.25f; along <= 3; along += 0.25f) {
        for (float s : {-1.0f, 1.0f}) {
          engine::Vec3 at = n.position + d * along + engine::Vec3{0, 0.6f, 0};
          auto hit = bodies.raycast(at, at + side * (s * 4));
          ASSERT_TRUE(hit.has_value()) << "no railing beside the deck at " << n.id << " along " << r.id;
          EXPECT_GE(hit->distance, clear) << "a railing in the road at " << n.id << ", " << along << " m along "
                                          << r.id;
        }
      }
    }
  }
  EXPECT_GE(bends, 2);
}

TEST_F(City, TheHudsMinimapDrawsEveryRoadOfTheNetwork) {
  auto net = roads::network("city");
  // The HUD is the in-play interface, hidden while the intro runs; shown, its map gets the roads.
  world().find_path("/Play")->set_active(true);
  world().frame(1.0 / 60);
  auto* map = world().find_first<Minimap>();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->map.get(), nullptr);
  EXPECT_EQ(map->road_count(), static_cast<int>(net->roads().size()));
  EXPECT_EQ(map->map->picture, map->map_picture());
  auto picture = engine::gen::registered_picture(map->map_picture());
  ASSERT_TRUE(picture);
  const hud::RoadStyle style;
  // Every road's middle is on the map and painted as road; the map's corner is not.
  auto colour_at = [&](engine::Vec3 world_point) {
    hud::MapPoint p = hud::project(map->view(), world_point, 0);
    EXPECT_FALSE(p.clipped);
    int x = std::clamp(static_cast<int>(p.uv.x * static_cast<float>(picture->width)), 0, picture->width - 1);
    int y = std::clamp(static_cast<int>(p.uv.y * static_cast<float>(picture->height)), 0, picture->height - 1);
    return picture->pixel(x, y);
  };
  for (const roads::Road& r : net->roads()) {
    const uint8_t* px = colour_at((net->nodes()[r.from].position + net->nodes()[r.to].position) * 0.5f);
    EXPECT_NEAR(px[0], style.road.r * 255, 3) << r.id;
    EXPECT_NEAR(px[2], style.road.b * 255, 3) << r.id;
  }
  const uint8_t* corner = picture->pixel(0, 0);
  EXPECT_NEAR(corner[0], style.ground.r * 255, 3);
}

TEST_F(City, SignalledJunctionsShowTheNetworksLights) {
  auto net = roads::network("city");
  auto lights = world().find_all(engine::type_of<city::TrafficLight>());
  int arms = 0;
  for (const roads::Lane& l : net->lanes()) {
    const roads::Road& r = net->roads()[l.road];
    int outer = (l.forward ? r.lanes_forward : r.lanes_backward) - 1;
    arms += net->nodes()[l.to_node].signals && l.index == outer;
  }
  ASSERT_EQ(static_cast<int>(lights.size()), arms);
  for (int i = 0; i < 3; ++i) host_->step();
  for (engine::Component* c : lights) {
    auto* light = static_cast<city::TrafficLight*>(c);
    roads::Signal s = net->signal_for(light->lane, world().time().scaled);
    const char* want = s == roads::Signal::red ? "red" : s == roads::Signal::amber ? "amber" : "green";
    EXPECT_EQ(light->showing(), want) << c->object().name();
  }
}

TEST_F(City, ACarHandedTheNarrowRouteDrivesOverTheElevatedRoad) {
  // Car 0 on the autopilot: the city's own traffic picks routes of its own. The scene parks it
  // (its Car off, a drag of 50) until someone takes it, as the director does here.
  engine::GameObject* taxi = world().find_path("/PlayerCar");
  ASSERT_NE(taxi, nullptr);
  taxi->set_active(true);
  taxi->get<vehicle::Car>()->set_enabled(true);
  taxi->get<engine::Rigidbody>()->set_drag(0.01f);
  auto* ai = taxi->add<vehicle::AiDriver>();
  ai->network = "city";
  ai->road_route = "narrow";
  taxi->set_pose({662, 0.1f, 0}, engine::Quat::euler_deg({0, 90, 0}));
  if (auto* rb = taxi->get<engine::Rigidbody>()) {
    rb->move_to_object();
    rb->set_velocity({});
  }
  float highest = 0;
  // Up the ramp, 380 m along the deck and down the far ramp: about 560 m of the route.
  for (int i = 0; i < 60 * 80 && ai->route_progress() < 560; ++i) {
    host_->step();
    highest = std::max(highest, taxi->position().y);
  }
  EXPECT_GT(highest, 5.5f) << "up on the deck";
  EXPECT_GE(ai->route_progress(), 560) << "along it and down the far ramp";
  EXPECT_LT(taxi->position().y, 1) << "and down again";
  EXPECT_EQ(ai->resets(), 0);
}

}  // namespace
