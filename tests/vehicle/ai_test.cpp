/*
 * Puts AI-driven cars on flat ground and checks how they follow markers, chase a target and
 * recover when stuck or overturned. loop_path() builds the markers and ai_car() attaches a driver
 * to them; tests then change the driver's fields before running the world. Progress is read from
 * the driver's own counts of markers, laps and resets, so a test can tell driving round from being
 * put back on the road.
 */
#include <cmath>

#include "track_fixture.h"
#include "vehicle/ai_driver.h"

namespace vehicle::test {
namespace {

using engine::Vec3;

class AiTest : public TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    ground();
  }
  // A loop of markers round a 120 x 60 m rectangle, corners cut, driven anticlockwise seen
  // from above (start at the origin heading +Z).
  engine::GameObject* loop_path() {
    // The markers become children m0 to m12 in driving order. Tests rely on those indices: m6 and
    // m7 are the two ends of the far leg at x = 60.
    engine::GameObject* path = world.create_object("Path");
    const Vec3 points[] = {{0, 0, 0},    {0, 0, 50},   {5, 0, 58},   {15, 0, 60},  {45, 0, 60}, {55, 0, 58},
                           {60, 0, 50},  {60, 0, -50}, {55, 0, -58}, {45, 0, -60}, {15, 0, -60}, {5, 0, -58},
                           {0, 0, -50}};
    int i = 0;
    for (Vec3 p : points) {
      std::string name = "m";
      name += std::to_string(i++);  // not "m" + ...: GCC 12 warns falsely about that in Release
      engine::GameObject* m = world.create_object(name, path);
      m->local().position = p;
    }
    return path;
  }
  Car* ai_car(Vec3 at, float yaw, engine::GameObject* path) {
    Car* c = car(at, yaw, "AiCar");
    auto* ai = c->object().add<AiDriver>();
    // No frame runs between adding the driver and giving it its path, so its first step already
    // has markers.
    ai->path = path;
    return c;
  }
};

TEST_F(AiTest, LapsTheMarkerLoop) {
  Car* c = ai_car({0, 0.05f, 0}, 0, loop_path());
  auto* ai = c->object().get<AiDriver>();
  ai->target_speed = 70;
  float top = 0;
  double t = run_until([&] {
    top = std::max(top, c->speed());
    return ai->laps() >= 2;
  }, 120);
  EXPECT_GE(ai->laps(), 2) << "reached " << ai->markers_reached() << " markers";
  // One lap along the markers is about 339 m, so two laps in under 60 s need an average of roughly
  // 41 km/h, corners included.
  EXPECT_LT(t, 60.0);
  EXPECT_EQ(ai->resets(), 0) << "it drove round, nobody had to put it back";
  // The lower bound shows that the car really uses the straights; the upper one allows 5 km/h over
  // its target.
  EXPECT_GT(top, 50);
  EXPECT_LE(top, 75);
  EXPECT_GT(c->object().up().y, 0.95f);
}

TEST_F(AiTest, AnOpenPathEndsAtItsLastMarker) {
  engine::GameObject* path = world.create_object("Line");
  // The markers share one name, so the driver cannot depend on names to tell them apart.
  for (float z : {20.0f, 60.0f, 100.0f}) world.create_object("m", path)->local().position = {0, 0, z};
  Car* c = ai_car({0, 0.05f, 0}, 0, path);
  auto* ai = c->object().get<AiDriver>();
  ai->loop = false;
  run(20);
  EXPECT_EQ(ai->laps(), 0);
  // With looping off the index stays on the last of the three markers instead of wrapping to 0,
  // and no lap is counted.
  EXPECT_EQ(ai->next_marker(), 2);
  EXPECT_LT(c->speed(), 2);
  EXPECT_NEAR(c->object().position().z, 100, ai->reach_radius + 8);
}

TEST_F(AiTest, SwitchedOnAndPlacedInOneFrameItHeadsOnFromThere) {
  Car* c = ai_car({0, 0.05f, 0}, 0, loop_path());
  auto* ai = c->object().get<AiDriver>();
  run(3);
  // Off, then back on at the far side of the loop, facing down it, as a level intro would.
  c->object().set_active(false);
  run(0.2);
  c->object().set_active(true);
  // The pose changes after the object is switched on but before a frame runs, so the driver must
  // choose its marker from the new place and not from the old one.
  c->object().set_pose({60, 0.05f, 10}, engine::Quat::euler_deg({0, 180, 0}));
  run(0.1);
  // From z = 10 facing -Z, m6 at z = 50 is nearer (40 m) but behind, while m7 at z = -50 is 60 m
  // ahead. Choosing by distance alone would turn the car round.
  EXPECT_EQ(ai->next_marker(), 7) << "the marker ahead on the far leg";
  int before = ai->markers_reached();
  run(6);
  EXPECT_GT(ai->markers_reached(), before);
  EXPECT_EQ(ai->resets(), 0);
}

TEST_F(AiTest, APoliceCarDrivesRoundTheBlockToWhatItCannotSee) {
  // A block in the middle of the loop hides the prey on the far side.
  wall("building", {30, 4, 0}, {44, 8, 104});
  // The block covers x 8 to 52 and z -52 to 52, so the straight line from the car at x = 0 to the
  // prey at x = 60 runs through it.
  engine::GameObject* prey = world.create_object("Prey");
  prey->local().position = {60, 0, 0};
  Car* c = ai_car({0, 0.05f, 0}, 0, loop_path());
  auto* ai = c->object().get<AiDriver>();
  ai->chase = prey;
  double t = run_until([&] { return (c->object().position() - prey->position()).length() < 12; }, 40);
  EXPECT_LT(t, 40.0);
  // Passing more than two markers shows that the car followed the loop and did not find a gap
  // through the block.
  EXPECT_GT(ai->markers_reached(), 2) << "it went round by the road";
  EXPECT_EQ(ai->resets(), 0);
}

TEST_F(AiTest, DoesNotTakeThePlayersInput) {
  Car* c = ai_car({0, 0.05f, 0}, 0, loop_path());
  Car* player = car({-30, 0.05f, 0}, 0, "Player");
  run(0.5);
  EXPECT_TRUE(c->ai_driven());
  EXPECT_EQ(player_car(world), player);
  // If the AI car listened to this input it would stand still as well and miss the 10 m below.
  drive(0, 0, 0, true);  // the player stands still; the AI car drives on
  Vec3 at = c->object().position();
  run(3);
  EXPECT_GT((c->object().position() - at).length(), 10.0f);
}

TEST_F(AiTest, BacksAwayFromAWallItIsStuckAgainst) {
  engine::GameObject* path = loop_path();
  // Nose against a wall with the road behind it.
  wall("wall", {0, 1, 3.5f}, {8, 2, 1});
  Car* c = ai_car({0, 0.05f, 0}, 0, path);
  auto* ai = c->object().get<AiDriver>();
  ai->markers.clear();
  // The loop is dropped for a hand-made list whose first marker is at z = 30, straight behind the
  // wall. The wall's face is at z = 3, under a metre from the nose, so driving forward cannot get
  // there.
  ai->path = nullptr;
  engine::GameObject* ahead = world.create_object("Beyond");
  ahead->local().position = {0, 0, 30};
  ai->markers = {ahead, path->child("m7")};
  bool reversed = false;
  run_until([&] {
    // Reversing is a passing state, so it is remembered once seen; at the end of the run the car
    // may be going forward again.
    reversed = reversed || ai->reversing();
    // Getting round the wall and being put back on the road both count as getting free.
    return ai->markers_reached() >= 1 || ai->resets() >= 1;
  }, 30);
  EXPECT_TRUE(reversed);
  EXPECT_TRUE(ai->markers_reached() >= 1 || ai->resets() >= 1);
}

TEST_F(AiTest, OnItsRoofItIsPutBackOnTheNearestMarker) {
  engine::GameObject* path = loop_path();
  Car* c = ai_car({58, 1.5f, 10}, 0, path);
  // The car is turned over before the first frame and 1.5 m up, so it drops onto its roof.
  c->object().local().rotation = engine::Quat::euler_deg({0, 0, 180});
  run_until([&] { return c->object().get<AiDriver>()->resets() >= 1; }, 6);
  auto* ai = c->object().get<AiDriver>();
  // The run stops at the first reset, so more than one here would mean several in a single check
  // interval.
  ASSERT_EQ(ai->resets(), 1);
  run(0.5);
  EXPECT_GT(c->object().up().y, 0.95f);
  // m6 and m7 are both 50 m from (60, 0, 0), so 55 m accepts either end of the far leg, while m0
  // at 60 m is too far.
  EXPECT_LT((c->object().position() - Vec3{60, 0, 0}).length(), 55.0f);
}

TEST_F(AiTest, ChasesItsTarget) {
  engine::GameObject* prey = world.create_object("Prey");
  prey->local().position = {40, 0, 60};
  Car* c = car({0, 0.05f, 0}, 0, "Police");
  // This driver gets no path, so the target alone has to steer it.
  auto* ai = c->object().add<AiDriver>();
  ai->chase = prey;
  ai->target_speed = 90;
  double t = run_until([&] { return (c->object().position() - prey->position()).length() < 10; }, 20);
  EXPECT_LT(t, 20.0);
  // It eases off near the target instead of ramming through.
  run(3);
  // At its target of 90 km/h (25 m/s) a car that did not slow down would be some 75 m further on
  // after 3 s.
  EXPECT_LT((c->object().position() - prey->position()).length(), 20.0f);
}

}  // namespace
}  // namespace vehicle::test
