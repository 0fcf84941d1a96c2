/*
 * Moves a simulated person about a small world and checks speed, facing, collisions and trigger
 * events. The fixture puts a body, a walking controller and an event probe on one object and gives
 * the controller a separate camera object. Tests set an input, which stays in force until the next
 * one, then let time run and read the results from the transforms, the controller or the probe.
 * Directions are relative to the camera, so where it looks affects which way the person goes.
 */
#include <cmath>

#include "track_fixture.h"
#include "vehicle/character_controller.h"
#include "tests/track/track_probe.h"

namespace vehicle::test {
namespace {

using engine::Vec3;

class CharacterTest : public TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    ground();
    person = world.create_object("Person");
    person->set_tag("Player");
    person->local().position = {0, 0.02f, 0};
    auto* rb = person->add<engine::Rigidbody>();
    rb->mass = 70;
    walker = person->add<CharacterController>();
    probe = person->add<TrackProbe>();
    engine::GameObject* cam = world.create_object("Camera");
    walker->camera = cam;
  }
  void walk(float x, float y, bool running = false) {
    engine::WalkInput in;
    in.move = {x, y};
    in.run = running;
    engine::input_sources(world).set_walk(engine::InputSources::console, in);
  }
  // The log shows object names, not tags: the person is tagged "Player" but appears as "Person".
  // As a trigger, the box reports contact without stopping the walker.
  engine::GameObject* zone(const char* name, Vec3 at, Vec3 size) {
    engine::GameObject* z = world.create_object(name);
    z->set_tag(name);
    z->local().position = at;
    auto* box = z->add<engine::BoxCollider>();
    box->size = size;
    box->is_trigger = true;
    return z;
  }
  engine::GameObject* person = nullptr;
  CharacterController* walker = nullptr;
  TrackProbe* probe = nullptr;
};

TEST_F(CharacterTest, WalksAndRuns) {
  run(0.5);
  struct Case {
    bool running;
    float speed;
  };
  for (Case k : {Case{false, walker->walk_speed}, Case{true, walker->run_speed}}) {
    SCOPED_TRACE(k.running);
    // Read afresh for each case, because the second one starts where the first ended.
    Vec3 from = person->position();
    walk(0, 1, k.running);
    run(3);
    float moved = (person->position() - from).length();
    EXPECT_NEAR(moved, 3 * k.speed, 0.6f * k.speed);
    EXPECT_NEAR(walker->ground_speed(), k.speed, 0.2f);
    walk(0, 0);
    run(1);
    EXPECT_LT(walker->ground_speed(), 0.1f);
  }
  EXPECT_GT(person->up().y, 0.999f);
  EXPECT_NEAR(person->position().y, 0, 0.05f) << "stands on the ground";
}

TEST_F(CharacterTest, WalksWithTheDrivingKeysOnlyWhenAskedTo) {
  run(0.5);
  drive(1);
  run(1);
  EXPECT_LT(walker->ground_speed(), 0.05f) << "driving input is for cars";
  // The drive(1) from before is still in force, so this flag alone sets the person walking.
  walker->walk_with_drive_input = true;
  run(1);
  EXPECT_NEAR(walker->ground_speed(), walker->walk_speed, 0.2f);
  drive(1, 0, 0, true);
  run(1);
  EXPECT_NEAR(walker->ground_speed(), walker->run_speed, 0.3f);
  walk(0, -1);  // real walking input takes over
  run(1.5);
  EXPECT_LT(engine::dot(person->forward(), Vec3{0, 0, 1}), 0);
}

TEST_F(CharacterTest, TurnsTowardsWhereItWalksAndTheCameraSwingsRound) {
  run(0.5);
  Vec3 cam_start = walker->camera->forward();
  walk(1, 0);  // right, relative to the camera
  run(0.3);
  // A quarter turn on the ground: a camera looking along (0, 0, 1) gives (1, 0, 0).
  Vec3 cam_right{cam_start.z, 0, -cam_start.x};
  EXPECT_GT(engine::dot(person->forward(), cam_right.normalized()), 0.9f);
  run(3);
  // The camera swings round after it and keeps it in the middle of the picture.
  Vec3 cam_now = walker->camera->forward();
  EXPECT_LT(engine::dot(Vec3{cam_now.x, 0, cam_now.z}.normalized(), Vec3{cam_start.x, 0, cam_start.z}.normalized()),
            0.9f);
  Vec3 to_person = (person->position() + Vec3{0, walker->camera_look_height, 0} - walker->camera->position());
  EXPECT_GT(engine::dot(cam_now, to_person.normalized()), 0.97f);
  EXPECT_NEAR(to_person.length(), std::hypot(walker->camera_distance, walker->camera_height - walker->camera_look_height),
              1.5f);
  EXPECT_GT(person->up().y, 0.999f);
}

TEST_F(CharacterTest, BumpsIntoWallsAndCars) {
  wall("building", {0, 3, 5}, {10, 6, 1});
  car({0, 0.05f, -6}, 90, "Parked")->set_enabled(false);
  run(0.5);
  walk(0, 1);
  run(4);
  // The wall is 1 thick around z = 5, so its near face is at 4.5 and the person's centre must stop
  // one radius short of it.
  EXPECT_LT(person->position().z, 4.5f - walker->radius + 0.05f);
  EXPECT_GT(person->position().z, 3.5f);
  walk(0, -1);  // camera-relative: back towards the car
  run(5);
  EXPECT_GT(person->position().z, -6 + 0.9f);
  EXPECT_GT(person->up().y, 0.999f);
}

TEST_F(CharacterTest, WalksIntoAndOutOfAZone) {
  engine::GameObject* z = zone("p1", {0, 1, 5}, {3, 2, 2});
  auto* zone_probe = z->add<TrackProbe>();
  run(0.5);
  walk(0, 1);
  run(5);
  EXPECT_GT(person->position().z, 8);
  EXPECT_EQ(probe->enters, 1);
  EXPECT_EQ(probe->leaves, 1);
  EXPECT_GT(probe->stays, 5);
  // The probe counts more than five stays, yet the log holds just one, so repeats are not written
  // again.
  EXPECT_EQ(probe->order, "enter:p1 stay:p1 leave:p1");
  EXPECT_EQ(zone_probe->order, "enter:Person stay:Person leave:Person") << "the zone hears it too";
}

}  // namespace
}  // namespace vehicle::test
