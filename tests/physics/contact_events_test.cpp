/*
 * Steps small physics worlds and checks the contact events each step leaves behind: enter, stay
 * and leave for triggers, a single enter for solid collisions. Tests build a scene with the
 * fixture's helpers, call step, then read events() directly or hand the world to a PairLog, which
 * keeps the events of one collider pair with their step numbers. The log has to be fed after each
 * step of interest, because events() holds the latest batch alone. A pair is looked up in a fixed
 * order: the trigger, or the static collider created earlier, is a and the other collider is b.
 */
#include "engine/physics/physics_world.h"
#include "physics_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine::physics {
namespace {

using namespace test;
using Kind = ContactEvent::Kind;
using Cause = ContactEvent::Cause;

// A 1 m box flies along +X at 5 m/s, without gravity, through a 2 m trigger at the origin. Ten steps
// after it entered, the case's action happens.
enum class Action {
  none,
  stop_inside,
  disable_box,
  disable_trigger,
  disable_body,
  remove_box,
  remove_trigger,
  destroy_body,
};

// One row of the table below. leaves is the expected number of trigger_leave events, 0 or 1, and
// cause is compared only when it is 1, so the cause in the stops_inside row has no effect.
struct PassCase {
  const char* name;
  Action action;
  bool kinematic_mover;
  int leaves;
  Cause cause;
};

class TriggerPass : public ::testing::TestWithParam<PassCase> {};

// At 5 m/s and 0.02 s a step the box moves 0.1 m per step. From x = -5 its centre needs about 35
// steps to reach -1.5, where the box touches the trigger's face at -1. Ten steps later it is near
// -0.5, still overlapping, and the action happens. Left alone it clears the far face at x = 1.5,
// some 30 steps after it entered.
TEST_P(TriggerPass, ReportsEnterStayLeaveInOrder) {
  const PassCase& c = GetParam();
  PhysicsWorld w;
  ColliderId trigger = add_trigger(w, {0, 0, 0}, {2, 2, 2});
  BodyDesc d;
  d.use_gravity = false;
  d.kinematic = c.kinematic_mover;
  d.pose.position = {-5, 0, 0};
  BodyId mover = w.create_body(d);
  ColliderId box = w.add_box(mover, {});
  if (!c.kinematic_mover) w.set_velocity(mover, {5, 0, 0});

  PairLog log;
  // -1 means the action has not happened yet; testing for it in the loop makes the action happen
  // once.
  int action_step = -1;
  constexpr int total_steps = 150;  // 3 s: far beyond the trigger
  for (int s = 0; s < total_steps; ++s) {
    // A kinematic body is moved by targets instead of a velocity. Step s has to end at -5 + 0.1 *
    // (s + 1), which matches the 5 m/s of the dynamic cases. The has_body test keeps a destroyed
    // mover from being given a target.
    if (c.kinematic_mover && w.has_body(mover))
      w.set_kinematic_target(mover, {{-5 + 0.1f * static_cast<float>(s + 1), 0, 0}, {}});
    w.step(step_s);
    log.take(w, s, trigger, box);
    // This runs after the step's events were taken, so what the action changes can first show in
    // the batch of step s + 1. Action::none comes through here too, which sets action_step for the
    // assertion after the loop.
    if (action_step < 0 && log.count(Kind::trigger_enter) == 1 && s == log.entries.front().step + 10) {
      action_step = s;
      switch (c.action) {
        case Action::none: break;
        case Action::stop_inside: w.set_velocity(mover, {}); break;
        case Action::disable_box: w.set_collider_enabled(box, false); break;
        case Action::disable_trigger: w.set_collider_enabled(trigger, false); break;
        case Action::disable_body: w.set_body_enabled(mover, false); break;
        case Action::remove_box: w.remove_collider(box); break;
        case Action::remove_trigger: w.remove_collider(trigger); break;
        case Action::destroy_body: w.destroy_body(mover); break;
      }
    }
  }

  ASSERT_FALSE(log.entries.empty());
  ASSERT_GE(action_step, 0);
  const ContactEvent& first = log.entries.front().event;
  EXPECT_EQ(first.kind, Kind::trigger_enter);
  EXPECT_EQ(first.body_a, no_body);
  EXPECT_EQ(first.body_b, mover);
  // The box advances 0.1 m between steps, so the first overlap found may lie that far past the
  // exact touch; the tolerance is just wider than one step.
  EXPECT_NEAR(first.point.x, -1.5f, 0.11f);  // centre of the box as it touched
  EXPECT_NEAR(first.relative_speed, 5.0f, 0.01f);
  EXPECT_EQ(log.count(Kind::trigger_enter), 1);
  EXPECT_EQ(log.count(Kind::trigger_leave), c.leaves);
  EXPECT_EQ(log.count(Kind::collision_enter), 0);
  // One event per step, without gaps: enter, stays, and at most a final leave.
  for (std::size_t i = 1; i < log.entries.size(); ++i) {
    EXPECT_EQ(log.entries[i].step, log.entries[i - 1].step + 1) << "event " << i;
    // The last entry is left to the checks below, since it may be a leave or a stay.
    if (i + 1 < log.entries.size()) {
      EXPECT_EQ(log.entries[i].event.kind, Kind::trigger_stay) << "event " << i;
    }
  }
  const PairLog::Entry& last = log.entries.back();
  if (c.leaves == 1) {
    EXPECT_EQ(last.event.kind, Kind::trigger_leave);
    EXPECT_EQ(last.event.cause, c.cause);
    EXPECT_EQ(last.event.body_b, mover);
    if (c.action != Action::none) {
      EXPECT_EQ(last.step, action_step + 1);  // the very next batch
    }
  } else {
    EXPECT_EQ(last.step, total_steps - 1);  // still staying at the end
    EXPECT_EQ(last.event.kind, Kind::trigger_stay);
  }
}

// Makes one test per row, called after the row's name, so names have to be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPass,
    ::testing::Values(PassCase{"passes_through", Action::none, false, 1, Cause::separated},
                      PassCase{"kinematic_passes_through", Action::none, true, 1, Cause::separated},
                      PassCase{"stops_inside", Action::stop_inside, false, 0, Cause::separated},
                      PassCase{"box_disabled_inside", Action::disable_box, false, 1, Cause::disabled},
                      PassCase{"trigger_disabled_inside", Action::disable_trigger, false, 1, Cause::disabled},
                      PassCase{"body_disabled_inside", Action::disable_body, false, 1, Cause::disabled},
                      PassCase{"box_removed_inside", Action::remove_box, false, 1, Cause::removed},
                      PassCase{"trigger_removed_inside", Action::remove_trigger, false, 1, Cause::removed},
                      PassCase{"body_destroyed_inside", Action::destroy_body, false, 1, Cause::removed}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST(TriggerEvents, ReenablingInsideEntersAgain) {
  // The box rests at the trigger's centre with gravity off, so switching colliders off and on is
  // the one reason for a pair to end or begin.
  PhysicsWorld w;
  ColliderId trigger = add_trigger(w, {0, 0, 0}, {4, 4, 4});
  BodyId b = add_box_body(w, {0, 0, 0}, {1, 1, 1}, 1, false);
  // add_box_body returns the body and not its collider. The box is the next collider created after
  // the trigger, so its id is the trigger's plus one; the assertion that follows catches a change
  // in the numbering.
  ColliderId box = ColliderId{trigger.value + 1};
  ASSERT_EQ(w.collider_body(box), b);
  PairLog log;
  w.step(step_s);
  log.take(w, 0, trigger, box);
  w.step(step_s);
  log.take(w, 1, trigger, box);
  // Off and on again between two steps: the old pair ends and a new one starts in the same batch.
  w.set_collider_enabled(trigger, false);
  w.set_collider_enabled(trigger, true);
  w.step(step_s);
  log.take(w, 2, trigger, box);
  // Step 0 gives the enter, step 1 the stay, and step 2 both the leave and the new enter, in that
  // order.
  ASSERT_EQ(log.entries.size(), 4u);
  EXPECT_EQ(log.entries[0].event.kind, Kind::trigger_enter);
  EXPECT_EQ(log.entries[1].event.kind, Kind::trigger_stay);
  EXPECT_EQ(log.entries[2].event.kind, Kind::trigger_leave);
  EXPECT_EQ(log.entries[2].event.cause, Cause::disabled);
  EXPECT_EQ(log.entries[3].event.kind, Kind::trigger_enter);
  EXPECT_EQ(log.entries[3].step, 2);
  // Disabled over a step, then enabled: nothing while off, enter when back.
  w.set_collider_enabled(box, false);
  // The leave arrives with the first step after disabling. Step 4 adds nothing, so the log holds
  // six entries once step 5 has reported the enter.
  w.step(step_s);
  log.take(w, 3, trigger, box);
  w.step(step_s);
  log.take(w, 4, trigger, box);
  w.set_collider_enabled(box, true);
  w.step(step_s);
  log.take(w, 5, trigger, box);
  ASSERT_EQ(log.entries.size(), 6u);
  EXPECT_EQ(log.entries[4].event.kind, Kind::trigger_leave);
  EXPECT_EQ(log.entries[4].step, 3);
  EXPECT_EQ(log.entries[5].event.kind, Kind::trigger_enter);
  EXPECT_EQ(log.entries[5].step, 5);
}

TEST(TriggerEvents, OnlyDynamicAndKinematicSolidsAreDetected) {
  // The 6 m zone reaches 3 m each way and encloses all the shapes added here, so overlap alone
  // would give several events. The kinematic box at y = -2 is kept clear of the two smaller
  // triggers, which leaves exactly one pair per step.
  PhysicsWorld w;
  ColliderId zone = add_trigger(w, {0, 0, 0}, {6, 6, 6});
  BoxDesc wall;
  wall.centre = {1, 0, 0};
  w.add_box(no_body, wall);               // static collider: never
  add_trigger(w, {-1, 0, 0}, {1, 1, 1});  // another trigger: never
  BodyDesc fixed;
  // A mass of 0 is what makes this body static.
  fixed.mass = 0;
  BodyId static_body = w.create_body(fixed);  // static body: never
  w.add_box(static_body, {});
  BodyDesc carrier;
  carrier.use_gravity = false;
  carrier.pose.position = {0, 2, 0};
  BodyId carried = w.create_body(carrier);
  add_trigger(w, {0, 0, 0}, {1, 1, 1}, carried);  // a body's trigger is no solid either
  BodyDesc k;
  k.kinematic = true;
  k.pose.position = {0, -2, 0};
  BodyId kin = w.create_body(k);
  ColliderId kin_box = w.add_box(kin, {});
  for (int s = 0; s < 5; ++s) {
    w.step(step_s);
    ASSERT_EQ(w.events().size(), 1u) << "step " << s;
    const ContactEvent& e = w.events().front();
    EXPECT_EQ(e.a, zone);
    EXPECT_EQ(e.b, kin_box);
    EXPECT_EQ(e.kind, s == 0 ? Kind::trigger_enter : Kind::trigger_stay);
  }
}

TEST(TriggerEvents, TriggerOnAMovingBodyFindsASleepingBody) {
  PhysicsWorld w;
  add_ground(w);
  BodyId crate = add_box_body(w, {0, 0.5f, 0});
  // The ground took collider 0, so the crate's box is collider 1; the assertion guards that
  // assumption.
  ColliderId crate_box{1};
  ASSERT_EQ(w.collider_body(crate_box), crate);
  // Five seconds let the crate fall asleep, which is the state the sweep below has to start from.
  for (int s = 0; s < 5 * steps_per_second; ++s) w.step(step_s);
  ASSERT_TRUE(w.sleeping(crate));

  // A kinematic carrier with its own solid box high up and a trigger hanging down to the ground.
  BodyDesc k;
  k.kinematic = true;
  k.pose.position = {-6, 4, 0};
  BodyId carrier = w.create_body(k);
  BoxDesc roof;
  roof.size = {2, 0.2f, 2};
  ColliderId roof_box = w.add_box(carrier, roof);
  // Centred 3 m under the carrier's origin at y = 4, the trigger spans y = 0 to 2 and so passes
  // through the 1 m crate.
  ColliderId ring = add_trigger(w, {0, -3, 0}, {2, 2, 2}, carrier);
  PairLog log, own;
  // The carrier moves from x = -6 to 6 at 0.1 m a step. The trigger overlaps the crate while its
  // centre is between -1.5 and 1.5, which takes about 30 steps, comfortably more than the ten
  // stays asked for below.
  for (int s = 0; s < 120; ++s) {
    w.set_kinematic_target(carrier, {{-6 + 0.1f * static_cast<float>(s + 1), 4, 0}, {}});
    w.step(step_s);
    log.take(w, s, ring, crate_box);
    own.take(w, s, ring, roof_box);
  }
  EXPECT_EQ(log.count(Kind::trigger_enter), 1);
  EXPECT_EQ(log.count(Kind::trigger_leave), 1);
  EXPECT_GT(log.count(Kind::trigger_stay), 10);
  EXPECT_TRUE(own.entries.empty());
  EXPECT_TRUE(w.sleeping(crate));  // a trigger sweeping over it does not disturb it
}

TEST(TriggerEvents, WalkerCapsuleEntersAndLeavesACarsZone) {
  // The on-foot player walks into the boarding zone carried by a parked car, then away again.
  PhysicsWorld w;
  add_ground(w);
  Car car = add_car(w, {{0, 0.1f, 0}, {}});
  w.set_drag(car.body, 50);
  // Spans x = -3.5 to -1.5, beside the chassis, whose side is at x = -0.9, so the walker can enter
  // the zone without bumping into the car.
  ColliderId ring = add_trigger(w, {-2.5f, 1, 0}, {2, 2, 3}, car.body);
  BodyDesc d;
  d.mass = 70;
  d.pose.position = {-8, 0, 0};
  BodyId walker = w.create_body(d);
  ColliderId capsule = w.add_capsule(walker, 0.3f, 1.8f, {0, 0.9f, 0});
  // Leaves turning about the vertical axis free and locks the rest, so the capsule cannot tip
  // over.
  w.set_angular_factor(walker, {0, 1, 0});
  PairLog log;
  float entered_at_x = 0;
  for (int s = 0; s < 8 * steps_per_second; ++s) {
    Vec3 v = w.velocity(walker);
    // Three seconds at 1.5 m/s take the walker from x = -8 to about -3.5. The zone is touched at
    // -3.8, after 4.2 m or 2.8 s, so the walker gets about 0.3 m in before it turns. A slower walk
    // or a shorter first phase would miss the zone.
    float target_x = s < 3 * steps_per_second ? 1.5f : -1.5f;  // walk in, then back out
    // Keeps the vertical speed as it is, so that gravity and the ground still decide it.
    w.set_velocity(walker, {target_x, v.y, 0});
    w.step(step_s);
    log.take(w, s, ring, capsule);
    // Stores the walker's position at the step of the first entry and at no later one.
    if (log.entries.size() == 1 && log.entries[0].step == s) entered_at_x = w.get_pose(walker).position.x;
  }
  ASSERT_EQ(log.count(Kind::trigger_enter), 1);
  EXPECT_EQ(log.count(Kind::trigger_leave), 1);
  EXPECT_EQ(log.entries.front().event.body_a, car.body);
  EXPECT_EQ(log.entries.front().event.body_b, walker);
  // It entered when the capsule's edge reached the zone's edge at x = -3.5.
  EXPECT_NEAR(entered_at_x, -3.5f - 0.3f, 1.5f * step_s + 0.01f);
}

TEST(TriggerEvents, BodyAtRestInsideKeepsStaying) {
  PhysicsWorld w;
  add_ground(w);
  // The zone spans y = 0 to 2, while the underside of the box starts at 2.5. The enter therefore
  // has to come from the fall and not from the first step.
  ColliderId zone = add_trigger(w, {0, 1, 0}, {4, 2, 4});
  BodyId b = add_box_body(w, {0, 3, 0});
  // Ground, zone and box were created in this order and have colliders 0, 1 and 2.
  ColliderId box{2};
  ASSERT_EQ(w.collider_body(box), b);
  PairLog log;
  constexpr int steps = 6 * steps_per_second;
  for (int s = 0; s < steps; ++s) {
    w.step(step_s);
    log.take(w, s, zone, box);
  }
  ASSERT_TRUE(w.sleeping(b));
  EXPECT_EQ(log.count(Kind::trigger_enter), 1);
  EXPECT_EQ(log.count(Kind::trigger_leave), 0);
  EXPECT_EQ(log.entries.back().step, steps - 1);
  // Each step after the enter has to add a stay, also once the body sleeps. An enter at step 15,
  // for example, would call for 299 - 15 = 284 stays.
  EXPECT_EQ(log.count(Kind::trigger_stay), steps - 1 - log.entries.front().step);
}

TEST(TriggerEvents, RotatedTriggerUsesItsTrueShape) {
  // A square trigger turned 45 degrees is a diamond: a box in the corner of its bounding box but
  // clear of the diamond reports nothing, one just inside its edge does.
  PhysicsWorld w;
  BoxDesc t;
  t.size = {4, 2, 4};
  t.rotation = Quat::euler_deg({0, 45, 0});
  t.trigger = true;
  w.add_box(no_body, t);  // |x| + |z| <= 2.83
  // The corner nearest the origin is at (1.65, 1.65), a sum of 3.3 and so outside the diamond, yet
  // within its bounding box, which reaches 2.83 on both axes. The other box has its centre at a
  // sum of 2.4, inside.
  BodyId clear = add_box_body(w, {1.9f, 0, 1.9f}, {0.5f, 0.5f, 0.5f}, 1, false);
  BodyId inside = add_box_body(w, {-1.2f, 0, 1.2f}, {0.5f, 0.5f, 0.5f}, 1, false);
  for (int s = 0; s < 5; ++s) {
    w.step(step_s);
    ASSERT_EQ(w.events().size(), 1u);
    EXPECT_EQ(w.events()[0].body_b, inside);
    EXPECT_NE(w.events()[0].body_b, clear);
  }
}

TEST(TriggerEvents, LayersAndMasksFilterTriggers) {
  PhysicsWorld w;
  BoxDesc t;
  t.size = {4, 4, 4};
  t.trigger = true;
  // The trigger accepts layer bit 2 alone. Both boxes lie fully inside the 4 m zone, so the layer
  // is what tells them apart.
  t.mask = 1u << 2;
  ColliderId zone = w.add_box(no_body, t);
  BodyDesc a, b;
  a.use_gravity = b.use_gravity = false;
  a.pose.position = {-1, 0, 0};
  b.pose.position = {1, 0, 0};
  a.layer = 1u << 2;
  b.layer = 1u << 5;
  BodyId seen = w.create_body(a);
  w.add_box(seen, {});
  BodyId unseen = w.create_body(b);
  w.add_box(unseen, {});
  w.step(step_s);
  ASSERT_EQ(w.events().size(), 1u);
  EXPECT_EQ(w.events()[0].a, zone);
  EXPECT_EQ(w.events()[0].body_b, seen);
}

TEST(TriggerEvents, BatchIsSortedByPair) {
  PhysicsWorld w;
  ColliderId t0 = add_trigger(w, {0, 0, 0}, {6, 6, 6});
  ColliderId t1 = add_trigger(w, {0, 0, 0}, {8, 8, 8});
  BodyDesc d;
  d.use_gravity = false;
  BodyId b = w.create_body(d);
  BoxDesc l, r;
  l.centre = {-1, 0, 0};
  r.centre = {1, 0, 0};
  ColliderId bl = w.add_box(b, l);
  ColliderId br = w.add_box(b, r);
  w.step(step_s);
  const auto& ev = w.events();
  // Two triggers and two boxes give four pairs, although the boxes share one body, because pairs
  // are formed by collider. They are ordered by trigger first and by the other collider second,
  // which here follows the order of creation.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].a, t0);
  EXPECT_EQ(ev[0].b, bl);
  EXPECT_EQ(ev[1].a, t0);
  EXPECT_EQ(ev[1].b, br);
  EXPECT_EQ(ev[2].a, t1);
  EXPECT_EQ(ev[2].b, bl);
  EXPECT_EQ(ev[3].a, t1);
  EXPECT_EQ(ev[3].b, br);
  for (const ContactEvent& e : ev) EXPECT_EQ(e.kind, Kind::trigger_enter);
}

TEST(CollisionEvents, EnterOnceAgainstAWall) {
  PhysicsWorld w;
  ColliderId ground = add_ground(w);
  BoxDesc wall_desc;
  wall_desc.centre = {0, 1, 5};
  wall_desc.size = {10, 2, 1};
  ColliderId wall = w.add_box(no_body, wall_desc);
  BodyId crate = add_box_body(w, {0, 0.5f, 0}, {1, 1, 1}, 10);
  ColliderId crate_box{2};
  ASSERT_EQ(w.collider_body(crate_box), crate);
  PairLog with_wall, with_ground;
  float speed_before_hit = 0;
  for (int s = 0; s < 4 * steps_per_second; ++s) {
    w.add_force(crate, {0, 0, 100});  // keeps pressing on after it arrived
    // Read before the step and frozen once the wall's pair has an entry, so it ends up as the
    // speed at the start of the step that hit.
    speed_before_hit = with_wall.entries.empty() ? w.velocity(crate).z : speed_before_hit;
    w.step(step_s);
    with_wall.take(w, s, wall, crate_box);
    with_ground.take(w, s, ground, crate_box);
  }
  ASSERT_EQ(with_wall.count(Kind::collision_enter), 1);
  // A solid contact reports its start alone: the crate goes on pressing for the rest of the four
  // seconds without adding an entry.
  EXPECT_EQ(with_wall.entries.size(), 1u);
  EXPECT_EQ(with_ground.count(Kind::collision_enter), 1);
  EXPECT_EQ(with_ground.entries.size(), 1u);
  const ContactEvent& hit = with_wall.entries.front().event;
  EXPECT_EQ(hit.body_a, no_body);
  EXPECT_EQ(hit.body_b, crate);
  // The wall is 1 m thick around z = 5, so its near face is at 4.5, and the crate's centre stops
  // half a metre before it, at 4.0.
  EXPECT_NEAR(hit.point.z, 4.5f, 0.05f);
  EXPECT_NEAR(hit.relative_speed, speed_before_hit, 0.2f * speed_before_hit);
  EXPECT_NEAR(w.get_pose(crate).position.z, 4.0f, 0.05f);
}

TEST(CollisionEvents, ImpactSpeedIsTheSpeedBeforeTheStep) {
  PhysicsWorld w;
  ColliderId ground = add_ground(w);
  add_box_body(w, {0, 5.5f, 0});  // falls 5 m
  for (int s = 0; s < 2 * steps_per_second; ++s) {
    w.step(step_s);
    for (const ContactEvent& e : w.events()) {
      ASSERT_EQ(e.kind, Kind::collision_enter);
      EXPECT_EQ(e.a, ground);
      // The square root is about 9.9 m/s. Once the contact has been resolved the box is far
      // slower, so a speed taken after the step would not pass. The first event decides the test,
      // hence the return.
      EXPECT_NEAR(e.relative_speed, std::sqrt(2 * 9.81f * 5), 0.5f);
      return;
    }
  }
  FAIL() << "the box never landed";
}

TEST(CollisionEvents, ReenabledColliderTouchesAgain) {
  PhysicsWorld w;
  ColliderId ground = add_ground(w);
  BodyId b = add_box_body(w, {0, 0.5f, 0});
  ColliderId box{1};
  ASSERT_EQ(w.collider_body(box), b);
  PairLog log;
  for (int s = 0; s < 20; ++s) {
    w.step(step_s);
    log.take(w, s, ground, box);
  }
  // The step taken while disabled is not logged, and the loop below resumes at 21 so that step
  // numbers stay true.
  w.set_collider_enabled(box, false);
  w.step(step_s);  // falls a little through the ground
  // Puts the box back at rest on the surface, so that it touches at once when enabled instead of
  // starting inside the ground.
  w.set_pose(b, {{0, 0.5f, 0}, {}});
  w.set_velocity(b, {});
  w.set_collider_enabled(box, true);
  for (int s = 21; s < 40; ++s) {
    w.step(step_s);
    log.take(w, s, ground, box);
  }
  // One enter comes from the first 20 steps and one from after the box was enabled; disabling it
  // made the world forget the old contact.
  EXPECT_EQ(log.count(Kind::collision_enter), 2);
  EXPECT_EQ(log.entries.size(), 2u);
}

}  // namespace
}  // namespace engine::physics
