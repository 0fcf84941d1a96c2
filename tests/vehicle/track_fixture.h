#pragma once
// A flat world built in code with cars on it, stepped frame by frame as the game does.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/bodies/rigidbody.h"
#include "engine/components/input_sources.h"
#include "engine/core/world.h"
#include "vehicle/car.h"
#include "vehicle/vehicle_settings.h"

namespace vehicle::test {

constexpr double frame_s = 1.0 / 60.0;

class TrackWorld : public ::testing::Test {
 protected:
  void SetUp() override { settings() = Settings{}; }
  void TearDown() override { settings() = Settings{}; }

  engine::GameObject* ground(float half = 500) {
    engine::GameObject* g = world.create_object("Ground");
    g->local().position = {0, -0.5f, 0};
    g->add<engine::BoxCollider>()->size = {2 * half, 1, 2 * half};
    return g;
  }
  engine::GameObject* wall(const char* tag, engine::Vec3 at, engine::Vec3 size) {
    engine::GameObject* w = world.create_object(tag);
    w->set_tag(tag);
    w->local().position = at;
    w->add<engine::BoxCollider>()->size = size;
    return w;
  }
  // A car as the scenes build one: body origin on the ground between the axles.
  Car* car(engine::Vec3 at = {0, 0.05f, 0}, float yaw_deg = 0, const char* name = "Car") {
    engine::GameObject* c = world.create_object(name);
    c->set_tag("Player");
    c->local().position = at;
    c->local().rotation = engine::Quat::euler_deg({0, yaw_deg, 0});
    auto* rb = c->add<engine::Rigidbody>();
    rb->mass = 1200;
    rb->drag = 0.01f;
    auto* box = c->add<engine::BoxCollider>();
    box->center = {0, 0.85f, 0};
    box->size = {1.8f, 0.8f, 4.2f};
    return c->add<Car>();
  }
  void drive(float throttle, float steer = 0, float brake = 0, bool handbrake = false) {
    engine::DriveInput in;
    in.throttle = throttle;
    in.steer = steer;
    in.brake = brake;
    in.handbrake = handbrake;
    engine::input_sources(world).set_drive(engine::InputSources::console, in);
  }
  void run(double seconds) {
    int frames = static_cast<int>(std::lround(seconds / frame_s));
    for (int i = 0; i < frames; ++i) world.frame(frame_s);
  }
  // Runs until `done` holds or `limit` seconds pass; returns the seconds taken (or limit).
  template <typename Done>
  double run_until(Done done, double limit) {
    double t = 0;
    while (t < limit && !done()) {
      world.frame(frame_s);
      t += frame_s;
    }
    return t;
  }

  engine::World world;
};

}  // namespace vehicle::test
