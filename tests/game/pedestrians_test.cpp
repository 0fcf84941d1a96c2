// Pedestrians: a car coming at a figure on its pavement moves it aside and it walks on after; a
// car passing in its lane does not; the budget and the pool hold over a long walk round the city.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/components/camera.h"
#include "game/world/pedestrians.h"
#include "roads/network_library.h"
#include "tests/roads/fixture.h"
#include "tests/vehicle/track_fixture.h"

namespace {

using engine::Vec3;

class PedestriansTest : public vehicle::test::TrackWorld {
 protected:
  std::shared_ptr<const roads::RoadNetwork> fixture() {
    std::vector<std::string> errors;
    auto net = roads::RoadNetwork::parse(kFixture, "fixture.yaml", errors);
    EXPECT_TRUE(net);
    return std::make_shared<const roads::RoadNetwork>(std::move(*net));
  }
  // A figure walking north on the east pavement of the south road, and a car driving south from
  // 55 m away, `car_off_line` metres from the figure's line toward the road's middle. Returns the
  // figure's nearest sideways distance to the car's centre as they passed.
  float car_passes(float car_off_line, streets::Pedestrians*& people, streets::Pedestrians::Figure*& f,
                   float& line_x) {
    ground(300);
    auto net = fixture();
    people = world.create_object("People")->add<streets::Pedestrians>();
    people->use_network(net);
    people->people = 1;
    people->focus = world.create_object("Focus");
    people->radius = 0;  // nobody spawned but the one placed here
    streets::Pavement way = streets::pavement_of(*net, net->road_index("south"), 1, true);
    f = people->place(way, 10);
    EXPECT_TRUE(f);
    if (!f) return 0;
    engine::GameObject* body = f->body.get();
    line_x = way.start.x;
    const float inward = line_x > 0 ? -1.0f : 1.0f;
    vehicle::Car* driver = car({line_x + car_off_line * inward, 0.05f, way.start.z + 55}, 180);
    drive(0.7f);
    float closest = 1e9f;
    run_until([&] {
      Vec3 d = body->position() - driver->object().position();
      if (std::abs(d.z) < 2.5f) closest = std::min(closest, std::abs(d.x));
      return driver->object().position().z < way.start.z - 5;
    }, 15);
    drive(0);
    EXPECT_LT(driver->object().position().z, way.start.z) << "the car went by";
    return closest;
  }
};

TEST_F(PedestriansTest, StepsAsideFromACarComingAlongThePavementAndWalksOn) {
  streets::Pedestrians* people = nullptr;
  streets::Pedestrians::Figure* f = nullptr;
  float line_x = 0;
  float closest = car_passes(0, people, f, line_x);
  ASSERT_TRUE(f);
  EXPECT_EQ(people->dodges(), 1);
  EXPECT_GT(closest, 1.3f) << "out of the car's way as it passed";
  float along_before = f->along;
  run(4);
  EXPECT_LT(std::abs(f->body->position().x - line_x), 0.1f) << "back on its line";
  EXPECT_GT(f->along, along_before + 3) << "walking on";
}

// A walking figure swings its legs and arms against each other, a limb made again after one was
// lost included.
TEST_F(PedestriansTest, WalkingSwingsTheLimbsAgainstEachOther) {
  ground(300);
  auto net = fixture();
  auto* people = world.create_object("People")->add<streets::Pedestrians>();
  people->use_network(net);
  people->people = 1;
  people->focus = world.create_object("Focus");
  people->radius = 0;
  streets::Pedestrians::Figure* f = people->place(streets::pavement_of(*net, net->road_index("south"), 1, true), 10);
  ASSERT_TRUE(f);
  engine::GameObject* body = f->body.get();
  auto swing = [&](const char* limb) {
    engine::GameObject* o = body->child(limb);
    return o ? o->local().rotation : engine::Quat{};
  };
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    float widest = 0;
    for (int frame = 0; frame < 60; ++frame) {
      run(vehicle::test::frame_s);
      const engine::Quat l = swing("LegL"), r = swing("LegR"), al = swing("ArmL"), ar = swing("ArmR");
      EXPECT_NEAR(l.x, -r.x, 1e-5f);
      EXPECT_NEAR(al.x, -ar.x, 1e-5f);
      EXPECT_LE(l.x * al.x, 0.0f) << "the left leg swings against the left arm";
      widest = std::max(widest, std::abs(l.x));
    }
    EXPECT_GT(widest, 0.1f) << "the legs swing";
  };
  check("as made");
  engine::GameObject* old_leg = body->child("LegR");
  ASSERT_TRUE(old_leg);
  world.destroy(old_leg);
  run(vehicle::test::frame_s);
  world.create_object("LegR", body);
  check("a leg made again");
}

TEST_F(PedestriansTest, ACarPassingInTheLaneBesideTheKerbIsNoThreat) {
  streets::Pedestrians* people = nullptr;
  streets::Pedestrians::Figure* f = nullptr;
  float line_x = 0;
  car_passes(4.25f, people, f, line_x);  // the pavement's middle is 6 m out, the lane's 1.75 m
  ASSERT_TRUE(f);
  EXPECT_EQ(people->dodges(), 0);
  EXPECT_LT(std::abs(f->body->position().x - line_x), 0.01f);
}

TEST_F(PedestriansTest, CrossesAtTheLightsOnlyWhileTheCrossedRoadIsHeldAtRed) {
  ground(300);
  auto net = fixture();
  auto* people = world.create_object("People")->add<streets::Pedestrians>();
  people->use_network(net);
  people->people = 1;
  people->radius = 0;
  people->focus = world.create_object("Focus");
  people->cross_share = 1;  // every corner is a crossing
  streets::Pavement way = streets::pavement_of(*net, net->road_index("south"), 1, true);
  streets::Pedestrians::Figure* f = people->place(way, (way.end - way.start).length() - 3);
  ASSERT_TRUE(f);
  auto crossed_lanes_red = [&] {
    for (std::size_t i = 0; i < net->lanes().size(); ++i) {
      const roads::Lane& lane = net->lanes()[i];
      if (lane.road == f->crossed_road && lane.to_node == f->way.end_node &&
          net->signal_for(static_cast<int>(i), world.time().scaled) != roads::Signal::red)
        return false;
    }
    return true;
  };
  // The walk goes round the fixture's corners; only crossing C has lights.
  const int lights = net->node_index("C");
  int crossings = 0, waited_frames = 0;
  bool was_on_road = false;
  run_until([&] {
    const bool at_lights = f->crossing && f->way.end_node == lights;
    bool on_road = at_lights && f->along > 0;
    if (at_lights && f->along == 0) ++waited_frames;
    if (on_road && !was_on_road) {
      ++crossings;
      EXPECT_TRUE(crossed_lanes_red()) << "stepped off the kerb at " << world.time().scaled << " s";
    }
    was_on_road = on_road;
    return crossings >= 2;
  }, 300);
  EXPECT_GE(crossings, 2);
  EXPECT_GT(waited_frames, 0) << "it had to wait for the lights at least once";
}

// Out of the camera's sight and away from the focus a figure walks every third frame, as far in
// all as one in sight, which moves every frame.
TEST_F(PedestriansTest, AFigureOutOfSightWalksEveryFewFramesAsFarInAll) {
  ground(300);
  auto net = fixture();
  auto* people = world.create_object("People")->add<streets::Pedestrians>();
  people->use_network(net);
  people->people = 1;
  people->radius = 0;  // nobody spawned but the one placed here
  const streets::Pavement way = streets::pavement_of(*net, net->road_index("south"), 1, true);
  people->focus = world.create_object("Focus");
  people->focus->set_position(way.start + Vec3{40, 0, 0});  // too far to walk every frame for it, near enough to keep
  engine::GameObject* eye = world.create_object("Eye");
  eye->add<engine::Camera>();
  streets::Pedestrians::Figure* f = people->place(way, 5);
  ASSERT_TRUE(f);
  run(0.1);
  for (bool seen : {true, false}) {
    SCOPED_TRACE(seen ? "in sight" : "out of sight");
    const Vec3 at = f->body->position();
    const Vec3 from = at + Vec3{10, 2, 0};
    eye->set_pose(from, engine::look_rotation(((at - from) * (seen ? 1.0f : -1.0f)).normalized()));
    run(0.1);
    const float along = f->along;
    int moves = 0;
    for (int i = 0; i < 30; ++i) {
      const Vec3 before = f->body->position();
      world.frame(vehicle::test::frame_s);
      moves += f->body->position() != before;
    }
    EXPECT_EQ(moves, seen ? 30 : 10);
    // Out of sight up to two frames' walk may be owed at either end.
    EXPECT_NEAR(f->along - along, f->speed * 30 * vehicle::test::frame_s, f->speed * 2 * vehicle::test::frame_s + 1e-4f);
  }
}

TEST_F(PedestriansTest, KeepToTheBudgetAndThePavementsRoundAMovingPlayer) {
  roads::set_content_dir(CITYDRIVE_SOURCE_DIR "/content");
  auto net = roads::network("city");
  ASSERT_TRUE(net);
  roads::Route lap = net->route_through(*net->named_route("race"));
  engine::GameObject* focus = world.create_object("Focus");
  auto* people = world.create_object("People")->add<streets::Pedestrians>();
  people->people = 16;
  people->focus = focus;
  std::size_t objects_min = SIZE_MAX, objects_max = 0;
  float worst = 0;
  for (double t = 0; t < 120; t += 0.5) {
    Vec3 at = lap.point_at(static_cast<float>(t) * 12);
    focus->set_position(at);
    run(0.5);
    ASSERT_LE(people->walking(), 16);
    for (const auto& f : people->figures()) {
      if (!f.walking) continue;
      Vec3 d = f.body->position() - at;
      worst = std::max(worst, Vec3{d.x, 0, d.z}.length());
    }
    if (t > 5) {
      objects_min = std::min(objects_min, world.object_count());
      objects_max = std::max(objects_max, world.object_count());
    }
  }
  EXPECT_EQ(people->pool_size(), 16);
  EXPECT_GT(people->spawned(), 32) << "people came and went as the player moved on";
  EXPECT_GE(people->walking(), 8);
  EXPECT_EQ(objects_min, objects_max) << "no object made or destroyed once the pool is there";
  EXPECT_LT(worst, 120 * 1.5f + 10);
  // Walking figures stand on a pavement beside their road (3 m wide, half that on a bridge), unless
  // on their way over a corner.
  int on_pavement = 0, walking = 0;
  for (const auto& f : people->figures()) {
    if (!f.walking || f.way.road < 0) continue;
    ++walking;
    const roads::Road& r = net->roads()[f.way.road];
    Vec3 a = net->nodes()[r.from].position, b = net->nodes()[r.to].position;
    Vec3 dir = (b - a).normalized();
    Vec3 rel = f.body->position() - a;
    float across = std::abs(rel.x * dir.z - rel.z * dir.x);
    const float pavement = r.kind == "bridge" ? 1.5f : 3.0f;
    on_pavement += across > r.width() / 2 - 0.05f && across < r.width() / 2 + pavement + 0.05f;
  }
  EXPECT_GT(walking, 0);
  EXPECT_EQ(on_pavement, walking);
}

}  // namespace
