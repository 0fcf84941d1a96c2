/*
 * Checks that rigid bodies and colliders stay in step with the objects and scripts that own them.
 * Tests place zones, walls and movers around a shared ground box, run whole frames, then read
 * positions, speeds or the callback lists gathered by ContactProbe. Data goes both ways: physics
 * steps move objects and raise callbacks, while script moves, field writes and setters have to
 * reach the live body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/bodies/physics_scene.h"
#include "engine/bodies/rigidbody.h"
#include "probe.h"

using engine::BoxCollider;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;

namespace {

// Notes the trigger and collision callbacks it gets, with the other object's tag.
class ContactProbe : public engine::Component {
 public:
  std::vector<std::string> seen;
  void on_trigger_enter(GameObject& o) override { seen.push_back("enter " + o.tag()); }
  void on_trigger_stay(GameObject& o) override {
    // A stay repeats for as long as the overlap lasts, so a run of equal entries is folded into
    // one. That lets tests compare whole lists without depending on the number of steps.
    if (seen.empty() || seen.back() != "stay " + o.tag()) seen.push_back("stay " + o.tag());
  }
  void on_trigger_leave(GameObject& o) override { seen.push_back("leave " + o.tag()); }
  void on_collision_enter(GameObject& o) override { seen.push_back("hit " + o.tag()); }
};
const engine::Registration<ContactProbe> contact_probe_type("ContactProbe", [](auto&) {});

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* ground = world.create_object("Ground");
    // A box 2 high centred at y = -1 has its top at y = 0, so a unit box at rest on it has its
    // centre at 0.5.
    ground->local().position = {0, -1, 0};
    ground->add<BoxCollider>()->size = {200, 2, 200};
  }
  GameObject* zone(const char* tag, Vec3 at) {
    GameObject* z = world.create_object(tag);
    z->set_tag(tag);
    z->local().position = at;
    auto* box = z->add<BoxCollider>();
    box->size = {4, 4, 4};
    box->is_trigger = true;
    z->add<ContactProbe>();
    return z;
  }
  GameObject* mover(Vec3 at) {
    GameObject* m = world.create_object("Mover");
    m->set_tag("Player");
    m->local().position = at;
    // Without gravity a mover placed at y = 1 keeps its lower face 0.5 above the ground, so the
    // ground adds no collision entries of its own.
    m->add<Rigidbody>()->use_gravity = false;
    m->add<BoxCollider>();
    m->add<ContactProbe>();
    return m;
  }
  void run(double seconds) {
    // Rounded rather than cut off, so a product just under a whole number does not lose a frame;
    // 0.2 s gives 12 frames.
    int frames = static_cast<int>(std::lround(seconds * 60));
    test::run_frames(world, frames);
  }
  engine::World world;
};

TEST_F(Bridge, TriggerEnterStayLeaveReachBothSides) {
  GameObject* z = zone("finish", {0, 1, 10});
  GameObject* m = mover({0, 1, 0});
  // The zone spans z from 8 to 12. At speed 10 the mover's front face reaches it after about 0.75
  // s and its rear face clears it after about 1.25 s, so 2 s covers the entire passage.
  m->get<Rigidbody>()->set_velocity({0, 0, 10});
  run(2.0);
  EXPECT_EQ(z->get<ContactProbe>()->seen, (std::vector<std::string>{"enter Player", "stay Player", "leave Player"}));
  EXPECT_EQ(m->get<ContactProbe>()->seen, (std::vector<std::string>{"enter finish", "stay finish", "leave finish"}));
  EXPECT_GT(m->position().z, 15) << "the object follows its body";
}

TEST_F(Bridge, SwitchingAZoneOffWhileInsideIsNotLeavingIt) {
  GameObject* z = zone("stop", {0, 1, 0});
  GameObject* m = mover({0, 1, 0});
  run(0.2);
  z->get<BoxCollider>()->set_enabled(false);
  run(0.5);
  // No leave entry follows the switch-off, so a script that counts enters against leaves cannot
  // rely on the two matching.
  EXPECT_EQ(m->get<ContactProbe>()->seen, (std::vector<std::string>{"enter stop", "stay stop"}));
  z->get<BoxCollider>()->set_enabled(true);  // back on while still inside: a new enter
  run(0.2);
  EXPECT_EQ(m->get<ContactProbe>()->seen.back(), "stay stop");
  EXPECT_EQ(std::count(m->get<ContactProbe>()->seen.begin(), m->get<ContactProbe>()->seen.end(), "enter stop"), 2);
  // Deactivating the mover reports nothing either.
  m->set_active(false);
  run(0.2);
  EXPECT_EQ(z->get<ContactProbe>()->seen.back(), "stay Player");
}

TEST_F(Bridge, CollisionEnterWithATaggedWallOnce) {
  GameObject* wall = world.create_object("Wall");
  wall->set_tag("fail");
  wall->local().position = {0, 1, 8};
  wall->add<BoxCollider>()->size = {10, 4, 1};
  GameObject* m = mover({0, 1, 0});
  // The wall's near face is at z = 7.5 and the mover's front starts at 0.5, so they meet after
  // about 0.9 s. The rest of the run shows that continued contact adds no second hit.
  m->get<Rigidbody>()->set_velocity({0, 0, 8});
  run(2.0);
  EXPECT_EQ(m->get<ContactProbe>()->seen, std::vector<std::string>{"hit fail"});
}

TEST_F(Bridge, DragHoldsOrHaltsABody) {
  struct Case {
    float drag;
    double seconds;
    float max_speed_after;
  } cases[] = {{5, 2.0, 0.1f}, {50, 0.3, 0.05f}, {0.01f, 1.0, 16.0f}};
  for (auto c : cases) {
    GameObject* m = mover({0, 1, 0});
    auto* rb = m->get<Rigidbody>();
    rb->set_drag(c.drag);
    rb->set_velocity({16.7f, 0, 0});
    run(c.seconds);
    float speed = rb->velocity().length();
    // The last number of a case is an upper limit for strong drag but a lower one for drag below
    // 1: after 1 s at 0.01 the speed must still exceed 16 of the initial 16.7.
    if (c.drag < 1)
      EXPECT_GT(speed, c.max_speed_after) << "drag " << c.drag << " barely slows";
    else
      EXPECT_LT(speed, c.max_speed_after) << "drag " << c.drag;
    // Destruction takes effect at the end of a frame, so a few frames run before the next case
    // puts its mover at the same spot.
    world.destroy(m);
    run(0.1);
  }
}

TEST_F(Bridge, ScriptMovesTeleportTheBodyAndChildBoxesBelongToTheBody) {
  GameObject* car = world.create_object("Car");
  car->set_tag("Player");
  car->local().position = {0, 1, 0};  // clear of the ground
  car->add<Rigidbody>()->use_gravity = false;
  GameObject* shell = world.create_object("Shell", car);
  shell->set_tag("Body");
  shell->add<BoxCollider>();
  car->add<ContactProbe>();
  GameObject* z = zone("p1", {30, 1, 0});
  run(0.1);
  // The frames before this let the body settle at the old place first, so this moves a body
  // already in use. The zone reaches from x = 28 to 32.
  car->set_position({30, 1, 0});
  run(0.1);
  EXPECT_NEAR(car->position().x, 30, 0.01);
  // The zone sees the child's object; the body's object hears it too.
  EXPECT_EQ(z->get<ContactProbe>()->seen.front(), "enter Body");
  EXPECT_EQ(car->get<ContactProbe>()->seen.front(), "enter p1");
}

// A body asleep is left where it lies with its object; a script's move still wakes and places it.
TEST_F(Bridge, ASleepingBodyStaysWithItsObjectAndScriptsStillMoveIt) {
  GameObject* crate = world.create_object("Crate");
  crate->local().position = {0, 0.6f, 0};
  crate->add<Rigidbody>();
  crate->add<BoxCollider>();
  run(4);
  engine::physics::PhysicsWorld& bodies = world.system<engine::PhysicsScene>().bodies();
  ASSERT_TRUE(bodies.sleeping(crate->get<Rigidbody>()->body()));
  const Vec3 rest = crate->position();
  EXPECT_NEAR(rest.y, 0.5f, 0.05f);
  run(1);
  // Compared exactly, without a tolerance: while the body sleeps, neither the object nor the body
  // may drift even by rounding.
  EXPECT_EQ(crate->position(), rest);
  EXPECT_EQ(bodies.get_pose(crate->get<Rigidbody>()->body()).position, rest);
  crate->set_position({10, 3, 0});
  run(2);
  EXPECT_NEAR(crate->position().x, 10, 0.01);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);  // fell onto the ground where it was put
}

// Through the fields, as scene files and the console set them: the body in the world follows.
TEST_F(Bridge, MassAngularDragGravityAndAngularFactorChangeALiveBody) {
  GameObject* m = mover({0, 5, 0});
  auto* rb = m->get<Rigidbody>();
  run(0.1);
  ASSERT_TRUE(rb->body());
  const engine::TypeInfo& type = rb->type();
  // Set by name through the type's field table after frames have run, so each write has to be
  // carried over to the existing body, not just stored in the component.
  type.field("mass")->set(*rb, engine::Value(250.0));
  type.field("angular_drag")->set(*rb, engine::Value(3.0));
  type.field("angular_factor")->set(*rb, engine::Value(Vec3{0, 1, 0}));
  type.field("use_gravity")->set(*rb, engine::Value(true));
  auto& bodies = world.system<engine::PhysicsScene>().bodies();
  EXPECT_FLOAT_EQ(bodies.mass(rb->body()), 250);
  EXPECT_FLOAT_EQ(bodies.angular_drag(rb->body()), 3);
  EXPECT_EQ(bodies.angular_factor(rb->body()), (Vec3{0, 1, 0}));
  run(0.5);
  EXPECT_LT(m->position().y, 4.5f) << "gravity switched on falls";
  // why_not gives a reason when a value is refused, so a non-empty text means that a negative mass
  // is not accepted.
  EXPECT_FALSE(type.field("mass")->why_not(engine::Value(-1.0)).empty());
}

TEST_F(Bridge, ZonesHearOnlyTheLayersInTheirMask) {
  GameObject* z = zone("p1", {0, 1, 0});
  auto* box = z->get<BoxCollider>();
  box->mask = 1 << 2;  // the walkers' layer
  // The two movers are both inside the zone, which spans x from -2 to 2, but 1.2 apart face to
  // face, so they do not touch each other.
  GameObject* walker = mover({-1, 1, 0});
  walker->get<Rigidbody>()->layer = 2;
  walker->set_tag("Walker");
  GameObject* car = mover({1.2f, 1, 0});
  car->get<Rigidbody>()->layer = 1;
  run(0.2);
  EXPECT_EQ(z->get<ContactProbe>()->seen, (std::vector<std::string>{"enter Walker", "stay Walker"}));
  EXPECT_TRUE(car->get<ContactProbe>()->seen.empty());

  // Live: the zone opens to every layer, then the walker moves to a layer the zone leaves out.
  box->set_mask(-1);
  run(0.2);
  EXPECT_EQ(z->get<ContactProbe>()->seen.back(), "stay Player");
  EXPECT_EQ(car->get<ContactProbe>()->seen.front(), "enter p1");
  box->set_mask(1 << 1);
  walker->get<Rigidbody>()->set_layer(3);
  run(0.2);
  // Being masked out while inside does report a leave, unlike switching the collider off.
  EXPECT_EQ(walker->get<ContactProbe>()->seen.back(), "leave p1");
  EXPECT_EQ(car->get<ContactProbe>()->seen.back(), "stay p1");
}

TEST_F(Bridge, ABodyFallsThroughGroundItsMaskLeavesOut) {
  GameObject* m = mover({0, 1, 0});
  auto* rb = m->get<Rigidbody>();
  rb->use_gravity = true;
  rb->mask = ~1;  // everything but layer 0, where boxes without a body sit
  GameObject* kept = mover({5, 1, 0});
  kept->get<Rigidbody>()->use_gravity = true;
  // Both movers start 0.5 above the ground. One second is enough for the masked one to drop past
  // -2 while the other lands and rests at 0.5.
  run(1.0);
  EXPECT_LT(m->position().y, -2);
  EXPECT_NEAR(kept->position().y, 0.5f, 0.05f);
}

}  // namespace
