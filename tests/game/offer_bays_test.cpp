// The car's offer zones in the city stand in lay-bys off the carriageway: no lane or turn of the
// road network (where the traffic, the police, the racer and every mission's route drive) and no
// other zone of the scene (finish lines, checkpoint gates, the chase's rings, stop zones, the
// director's offers, the boarding zones) comes within a car's half width of one, so a car opens an
// offer only by pulling into its bay, never on its way through a mission. And each zone lies in
// its bay, which stands where the network puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/bodies/rigidbody.h"
#include "engine/scenefile/scene_file.h"
#include "game/city/city_parts.h"
#include "game/city/lay_by.h"
#include "game/frontend/main_menu.h"
#include "game/mission/gameplay.h"
#include "game_world.h"
#include "roads/network_library.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr float kCarHalfWidth = 1.0f;

// A box collider's footprint on the ground: centre, the directions of its sides, half sizes.
struct Footprint {
  Vec3 centre, ax, az;
  float hx = 0, hz = 0;
  std::string name;

  // Distance on the ground from `p` to the footprint; 0 inside.
  float distance(Vec3 p) const {
    Vec3 d{p.x - centre.x, 0, p.z - centre.z};
    float x = std::max(std::fabs(engine::dot(d, ax)) - hx, 0.0f);
    float z = std::max(std::fabs(engine::dot(d, az)) - hz, 0.0f);
    return std::hypot(x, z);
  }
  std::vector<Vec3> outline(float step = 0.25f) const {
    std::vector<Vec3> out;
    for (float u = -hx; u <= hx + 1e-4f; u += step)
      for (float s : {-1.0f, 1.0f}) out.push_back(centre + ax * u + az * (s * hz));
    for (float v = -hz; v <= hz + 1e-4f; v += step)
      for (float s : {-1.0f, 1.0f}) out.push_back(centre + ax * (s * hx) + az * v);
    return out;
  }
};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

Footprint footprint(const GameObject& o, const engine::BoxCollider& box) {
  const auto pose = o.world_pose();
  Footprint f;
  f.centre = flat(pose.position + pose.rotation.rotate(box.center));
  f.ax = flat(pose.rotation.rotate({1, 0, 0})).normalized();
  f.az = flat(pose.rotation.rotate({0, 0, 1})).normalized();
  f.hx = box.size.x * pose.scale.x / 2;
  f.hz = box.size.z * pose.scale.z / 2;
  f.name = o.name();
  return f;
}

// Nearest approach of a polyline (a lane's centre line, a turn) to the footprint.
float polyline_distance(const Footprint& f, const std::vector<Vec3>& points) {
  float best = 1e30f;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Vec3 a = flat(points[i]), b = flat(points[i + 1]);
    int steps = std::max(1, static_cast<int>((b - a).length() / 0.25f));
    for (int k = 0; k <= steps; ++k) best = std::min(best, f.distance(lerp(a, b, static_cast<float>(k) / steps)));
  }
  return best;
}

// Nearest approach of two footprints (0 when they overlap).
float footprint_distance(const Footprint& a, const Footprint& b) {
  float best = 1e30f;
  for (Vec3 p : b.outline()) best = std::min(best, a.distance(p));
  for (Vec3 p : a.outline()) best = std::min(best, b.distance(p));
  if (a.distance(b.centre) == 0 || b.distance(a.centre) == 0) best = 0;
  return best;
}

class OfferBays : public GameWorld {
 protected:
  void TearDown() override {
    MainMenu::Levelno = 0;
    GameWorld::TearDown();
  }
  void SetUp() override {
    GameWorld::SetUp();
    const int gameplay_scene = use_game_scenes("Gameplay");
    ASSERT_GE(gameplay_scene, 0);
    roads::set_content_dir(CITYDRIVE_SOURCE_DIR "/content");
    MainMenu::Levelno = 0;
    world.load_now(gameplay_scene);
    frames(2);
    net = roads::network("city");
    ASSERT_TRUE(net);
    ASSERT_TRUE(gameplay::instances);
    const gameplay& g = *gameplay::instances;
    for (const auto* ref : {&g.cubedriving, &g.cubedirft, &g.cubeddestruction, &g.cubennarroww, &g.chkkkcubee,
                            &g.chkkkcubee1, &g.cubepoliceee, &g.cubepoliceee1, &g.pickdrop, &g.pickdrop1}) {
      ASSERT_TRUE(*ref);
      GameObject& zone = **ref;
      auto* box = zone.get<engine::BoxCollider>();
      ASSERT_TRUE(box && box->is_trigger) << zone.name();
      zones.push_back(&zone);
      offers.push_back(footprint(zone, *box));
    }
  }

  std::shared_ptr<const roads::RoadNetwork> net;
  std::vector<GameObject*> zones;
  std::vector<Footprint> offers;
};

TEST_F(OfferBays, NoLaneOrTurnOfTheRoadsComesWithinACarsHalfWidthOfAnOfferZone) {
  for (const Footprint& f : offers) {
    for (const roads::Lane& l : net->lanes()) {
      const float reach = net->roads()[l.road].lane_width / 2 + kCarHalfWidth;
      EXPECT_GE(polyline_distance(f, {l.start, l.end}), reach)
          << f.name << " on the lane of road " << net->roads()[l.road].id;
    }
    for (const roads::Turn& t : net->turns()) {
      const roads::Lane& from = net->lanes()[t.from_lane];
      const float reach = net->roads()[from.road].lane_width / 2 + kCarHalfWidth;
      EXPECT_GE(polyline_distance(f, t.points), reach) << f.name << " on a turn at node " << net->nodes()[t.node].id;
    }
  }
}

TEST_F(OfferBays, EveryMissionsRoutesKeepClearOfTheOfferZones) {
  // The named routes as the drivers follow them, lap after lap.
  for (const char* id : {"race", "lesson", "checkpoints", "chase", "narrow"}) {
    const roads::NamedRoute* named = net->named_route(id);
    ASSERT_TRUE(named) << id;
    roads::Route route = net->route_through(*named);
    ASSERT_FALSE(route.empty()) << id;
    std::vector<Vec3> line;
    for (const roads::RoutePoint& p : route.points) line.push_back(p.position);
    for (const Footprint& f : offers)
      EXPECT_GE(polyline_distance(f, line), 3.5f / 2 + kCarHalfWidth) << f.name << " on the route " << id;
  }
  // Every other zone of the scene, active or not: the missions' gates, rings, finish lines, stop
  // zones and props, the director's offers, the boarding zones.
  int others = 0;
  for (engine::Component* c : world.find_all(engine::type_of<engine::BoxCollider>(), true)) {
    auto& box = static_cast<engine::BoxCollider&>(*c);
    GameObject& o = c->object();
    if (!box.is_trigger || std::find(zones.begin(), zones.end(), &o) != zones.end()) continue;
    ++others;
    const Footprint other = footprint(o, box);
    for (const Footprint& f : offers)
      EXPECT_GE(footprint_distance(f, other), kCarHalfWidth) << f.name << " by the zone " << o.name() << " ("
                                                             << o.tag() << ")";
  }
  EXPECT_GT(others, 20);  // the scene's mission zones were all looked at, not none
}

TEST_F(OfferBays, EachOfferZoneLiesInABayOffTheCarriagewayThatTheNetworkPlaces) {
  std::vector<const city::LayBy*> bays;
  for (engine::Component* c : world.find_all(engine::type_of<city::LayBy>(), true))
    bays.push_back(static_cast<const city::LayBy*>(c));
  ASSERT_EQ(bays.size(), offers.size());
  for (const Footprint& f : offers) {
    // The bay whose floor holds the zone's middle.
    const city::LayBy* in = nullptr;
    for (const city::LayBy* b : bays) {
      auto place = city::lay_by_place(*net, b->road, b->at, b->side);
      ASSERT_TRUE(place) << b->object().name();
      ASSERT_TRUE(b->built());
      EXPECT_LT((flat(b->object().position()) - place->centre).length(), 0.01f) << b->object().name();
      Footprint floor{place->centre, place->along, place->out, b->length / 2, place->depth / 2, b->object().name()};
      if (floor.distance(f.centre) > 0) continue;
      in = b;
      // The whole zone within the bay's floor, give or take the kerb line.
      for (Vec3 p : f.outline()) EXPECT_LT(floor.distance(p), 0.05f) << f.name << " out of " << floor.name;
    }
    ASSERT_TRUE(in) << f.name << " stands in no bay";
    // Off the carriageway and its pavements' kerb: at least a car's half width beyond the lanes.
    EXPECT_GE(city::clearance(*net, f.centre - Vec3{0.01f, 0, 0.01f}, f.centre + Vec3{0.01f, 0, 0.01f}),
              -city::kPavement);
  }
}

bool inside(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// Nothing solid stands in a bay: no street lamp (those of its stretch of pavement make way), no
// bench, building, tree or prop; only the pavement under its floor and the bay's own sign at the
// back. The lamps elsewhere stay.
TEST_F(OfferBays, NothingSolidStandsInABay) {
  frames(1);  // the lamps taken away go at the end of a frame
  std::vector<std::pair<Footprint, const GameObject*>> floors;
  for (engine::Component* c : world.find_all(engine::type_of<city::LayBy>(), true)) {
    const auto* b = static_cast<const city::LayBy*>(c);
    auto place = city::lay_by_place(*net, b->road, b->at, b->side);
    ASSERT_TRUE(place);
    // The floor short of its back, where the sign stands.
    Footprint f{place->centre - place->out * 0.3f, place->along, place->out, b->length / 2, place->depth / 2 - 0.3f,
                b->object().name()};
    floors.push_back({f, &b->object()});
  }
  ASSERT_FALSE(floors.empty());
  int solids = 0, lamps = 0;
  for (engine::Component* c : world.find_all(engine::type_of<engine::BoxCollider>(), true)) {
    auto& box = static_cast<engine::BoxCollider&>(*c);
    const GameObject& o = c->object();
    if (box.is_trigger || o.name().rfind("Pavement", 0) == 0) continue;
    ++solids;
    if (o.name().rfind("Lamp", 0) == 0) ++lamps;
    const Footprint solid = footprint(o, box);
    // What a car in the bay could hit: not the ground under it, nor a deck overhead.
    const auto pose = o.world_pose();
    const float middle = (pose.position + pose.rotation.rotate(box.center)).y, half = box.size.y * pose.scale.y / 2;
    if (middle + half <= 0.2f || middle - half > 2.5f) continue;
    for (const auto& [floor, bay] : floors) {
      if (inside(&o, bay)) continue;
      EXPECT_GT(footprint_distance(floor, solid), 0.0f) << o.name() << " stands in " << floor.name;
    }
  }
  EXPECT_GT(solids, 100);
  EXPECT_GT(lamps, 100);
}

}  // namespace
