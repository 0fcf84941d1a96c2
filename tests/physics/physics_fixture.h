#pragma once
// Small builders shared by the physics tests.
#include "engine/physics/physics_world.h"

#include <vector>

namespace engine::physics::test {

constexpr float step_s = 0.02f;
constexpr int steps_per_second = 50;

// Ground whose top face is y = 0.
inline ColliderId add_ground(PhysicsWorld& w, float half_extent = 1000) {
  BoxDesc ground;
  ground.centre = {0, -0.5f, 0};
  ground.size = {2 * half_extent, 1, 2 * half_extent};
  return w.add_box(no_body, ground);
}

inline BodyId add_box_body(PhysicsWorld& w, Vec3 position, Vec3 size = {1, 1, 1}, float mass = 1,
                           bool gravity = true) {
  BodyDesc d;
  d.mass = mass;
  d.use_gravity = gravity;
  d.pose.position = position;
  BodyId b = w.create_body(d);
  BoxDesc box;
  box.size = size;
  w.add_box(b, box);
  return b;
}

inline ColliderId add_trigger(PhysicsWorld& w, Vec3 centre, Vec3 size, BodyId owner = no_body) {
  BoxDesc t;
  t.centre = centre;
  t.size = size;
  t.trigger = true;
  return w.add_box(owner, t);
}

// A car as the bridge will build one: a body whose pose origin sits on the ground between the axles,
// one chassis box, default tuning, the game's driving drag.
struct Car {
  BodyId body;
  ColliderId chassis;
  VehicleId vehicle;
};

inline Car add_car(PhysicsWorld& w, Pose pose, const VehicleTuning& tuning = {}) {
  Car car;
  BodyDesc d;
  d.mass = 1200;
  d.drag = 0.01f;
  d.pose = pose;
  car.body = w.create_body(d);
  BoxDesc box;
  box.centre = {0, 0.85f, 0};
  box.size = {1.8f, 0.8f, 4.2f};
  car.chassis = w.add_box(car.body, box);
  car.vehicle = w.create_vehicle(car.body, tuning);
  return car;
}

inline Vec3 forward_of(const Pose& p) { return p.rotation.rotate({0, 0, 1}); }
inline Vec3 up_of(const Pose& p) { return p.rotation.rotate({0, 1, 0}); }

// Every event of one collider pair, in step order.
struct PairLog {
  struct Entry {
    int step;
    ContactEvent event;
  };
  std::vector<Entry> entries;

  void take(const PhysicsWorld& w, int step, ColliderId a, ColliderId b) {
    for (const ContactEvent& e : w.events())
      if (e.a == a && e.b == b) entries.push_back({step, e});
  }
  int count(ContactEvent::Kind k) const {
    int n = 0;
    for (const Entry& e : entries) n += e.event.kind == k ? 1 : 0;
    return n;
  }
};

}  // namespace engine::physics::test
