// The camera rig and the console's view of the vehicle globals.
#include <cmath>

#include "engine/components/camera.h"
#include "track_fixture.h"
#include "vehicle/car_camera.h"
#include "vehicle/presets.h"

namespace vehicle::test {
namespace {

using engine::Vec3;

class RigTest : public TrackWorld {
 protected:
  void SetUp() override {
    TrackWorld::SetUp();
    ground();
  }
  CarCamera* rig(Car* target, float depth = 0, const char* name = "VehCamera") {
    engine::GameObject* o = world.create_object(name);
    o->add<engine::Camera>()->depth = depth;
    auto* r = o->add<CarCamera>();
    r->target = target;
    return r;
  }
  // Cosine of the angle between the camera's view and the line to a point look_height above the
  // car: 1 is dead centre, 0.97 is about 14 degrees off and 0.9 about 26.
  static float looks_at(const CarCamera& r, const Car& c) {
    Vec3 to = (c.object().position() + Vec3{0, r.look_height, 0} - r.object().position()).normalized();
    return engine::dot(r.object().forward(), to);
  }
};

TEST_F(RigTest, FollowsFromBehindAtItsDistanceAndHeight) {
  Car* c = car({0, 0.05f, 0}, 90);
  CarCamera* r = rig(c);
  r->distance = 8.08f;
  r->height = 1.6f;
  run(1);
  drive(1, 0.3f);
  float worst_view = 1;
  // Steps one frame at a time so that a brief loss of aim in mid-turn counts, which a check at the
  // end would miss.
  for (int i = 0; i < 240; ++i) {
    world.frame(frame_s);
    worst_view = std::min(worst_view, looks_at(*r, *c));
  }
  EXPECT_GT(worst_view, 0.97f) << "the car stays in the middle of the picture while it turns";
  drive(0, 0, 1);
  run(3);
  drive(0);
  run(3);  // at rest: the camera settles where it belongs
  Vec3 car_at = c->object().position();
  Vec3 behind = c->object().forward() * -1.0f;
  // Flattened so that a nose-up or nose-down car does not shift the wanted spot, then normalized
  // below because dropping y shortens the vector.
  behind.y = 0;
  Vec3 want = car_at + behind.normalized() * 8.08f + Vec3{0, 1.6f, 0};
  EXPECT_LT((r->object().position() - want).length(), 0.3f);
}

TEST_F(RigTest, KeepsUpWithAFastCar) {
  Car* c = car();
  CarCamera* r = rig(c);
  run(1);
  drive(1);
  float farthest = 0;
  for (int i = 0; i < 600; ++i) {
    world.frame(frame_s);
    farthest = std::max(farthest, (r->object().position() - c->object().position()).length());
  }
  EXPECT_GT(c->speed(), 100);
  // max_lag is a fraction of the distance: with a distance of 8 and a max_lag of 0.25, the camera
  // could trail by 10. Adding the height in full, not as the side of a triangle, keeps this an
  // upper bound.
  EXPECT_LT(farthest, r->distance * (1 + r->max_lag) + r->height + 0.5f);
}

TEST_F(RigTest, ComesInFrontOfAWallBehindTheCar) {
  Car* c = car({0, 0.05f, 0});
  wall("wall", {0, 2, -4}, {20, 4, 0.5f});
  CarCamera* r = rig(c);
  run(1);
  // The wall is 0.5 thick around z = -4, and the car at the origin faces +Z, so a camera in front
  // of the wall has a z above -4.
  EXPECT_GT(r->object().position().z, -4.0f);
  EXPECT_GT(looks_at(*r, *c), 0.9f);
}

TEST_F(RigTest, FollowsThePlayersCarWhenItsTargetIsOff) {
  Car* a = car({0, 0.05f, 0}, 0, "A");
  Car* b = car({30, 0.05f, 0}, 0, "B");
  b->set_enabled(false);
  CarCamera* r = rig(a);
  run(1);
  EXPECT_EQ(r->followed(), a);
  // A car switch: the other car is enabled and the target left as it was.
  a->set_enabled(false);
  a->object().set_active(false);
  b->set_enabled(true);
  run(1);
  EXPECT_EQ(r->followed(), b);
  // Checks that the camera itself has travelled to the other car, not just that followed() names
  // it.
  EXPECT_LT((r->object().position() - b->object().position()).length(), r->distance + r->height + 0.5f);
}

TEST_F(RigTest, TheActiveRigIsTheOneOfTheDrawingCamera) {
  Car* c = car();
  CarCamera* low = rig(c, 0, "Low");
  CarCamera* high = rig(c, 5, "High");
  // Both cameras are enabled, so depth decides: 5 beats 0.
  EXPECT_EQ(active_camera_rig(world), high);
  // Only the Camera component goes off here. The rig beside it stays enabled but no longer counts,
  // since its camera does not draw.
  high->object().get<engine::Camera>()->set_enabled(false);
  EXPECT_EQ(active_camera_rig(world), low);
  frame_active_camera(world, 6.39f, 1.0f);
  EXPECT_FLOAT_EQ(low->distance, 6.39f);
  EXPECT_FLOAT_EQ(low->height, 1.0f);
  EXPECT_FLOAT_EQ(high->distance, CarCamera{}.distance) << "only the active player camera is framed";
  // Two different ways to drop out: one rig's whole object is inactive, while the other loses only
  // its CarCamera and keeps an enabled Camera.
  high->object().set_active(false);
  low->set_enabled(false);
  EXPECT_EQ(active_camera_rig(world), nullptr);
  frame_active_camera(world, 8.08f, 1.6f);  // no rig: nothing to frame, nothing breaks
}

// The console reads `vehicle.NAME` as statics of the type "vehicle".
TEST_F(RigTest, ConsoleGlobals) {
  const engine::TypeInfo* type = engine::TypeRegistry::get().find("vehicle");
  ASSERT_TRUE(type);
  EXPECT_FALSE(type->create) << "no scene can place one";
  // A missing name is reported here but still returned as null, so callers must assert on the
  // result before using it.
  auto stat = [&](const char* n) {
    const engine::StaticInfo* s = type->static_field(n);
    EXPECT_TRUE(s) << n;
    return s;
  };
  struct Case {
    const char* name;
    engine::Value write;
    engine::Value read;
  };
  // Rows run in order on the same settings, so the last row for each name decides what the checks
  // after the loop find. Writes out of range read back within it: preset 7 gives 1, preset -3
  // gives 0 and inputmode 9 gives 2.
  const Case cases[] = {
      {"preset", engine::Value(1), engine::Value(1)},       {"preset", engine::Value(7), engine::Value(1)},
      {"preset", engine::Value(-3), engine::Value(0)},      {"override", engine::Value(true), engine::Value(true)},
      {"override", engine::Value(false), engine::Value(false)}, {"inputmode", engine::Value(2), engine::Value(2)},
      {"inputmode", engine::Value(9), engine::Value(2)},    {"inputmode", engine::Value(1), engine::Value(1)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const engine::StaticInfo* s = stat(k.name);
    ASSERT_TRUE(s);
    s->set(k.write);
    EXPECT_EQ(s->get(), k.read);
  }
  // The last writes of the table are what the settings hold.
  EXPECT_EQ(settings().behaviour_preset, grip_preset);
  EXPECT_FALSE(settings().behaviour_override);
  EXPECT_EQ(settings().input_mode, InputMode::tilt);

  const engine::StaticInfo* cam = stat("camera");
  ASSERT_TRUE(cam);
  // With no rig the global still yields a component handle, not an empty value; it is the handle's
  // id that resolves to nothing.
  engine::Value none_yet = cam->get();
  auto* h = none_yet.get_if<engine::ComponentHandle>();
  ASSERT_TRUE(h);
  EXPECT_FALSE(engine::resolve_component(h->id)) << "no rig yet";
  CarCamera* r = rig(car());
  // Read again because the rig was made after the first read, and that handle stands for no rig.
  engine::Value now = cam->get();
  h = now.get_if<engine::ComponentHandle>();
  ASSERT_TRUE(h);
  EXPECT_EQ(engine::resolve_component(h->id), r);
  // Its fields are what `vehicle.camera.distance` and the rest reach.
  EXPECT_TRUE(r->type().field("target"));
  EXPECT_TRUE(r->type().field("distance"));
  EXPECT_TRUE(r->type().field("height"));
}

}  // namespace
}  // namespace vehicle::test
