#pragma once
// The peer scene on citydrive's engine: a scenery tree of plain objects, frame-ticking prop scripts,
// timed sequences that blink props, static buildings, trigger zones on a ring road, a raycast car
// that follows the ring and a few rigid boxes pulled round the centre.
//
// Godot's `visible` on a scenery node is the enabled flag of the MeshRenderer on our object: a
// hidden prop keeps its script ticking, as Godot's hidden nodes keep processing.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/bodies/rigidbody.h"
#include "engine/components/render_data.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "options.h"
#include "vehicle/car.h"

namespace peer {

class Driver;

// The scene's root script: counts physics steps, times the measured frames and prints the result
// line (stdout) and the work counts (stderr), as the Godot project's root script does.
class PeerMain : public engine::Component {
 public:
  Options options;
  std::string scene_info;
  double build_s = 0;
  std::vector<engine::Ref<engine::MeshRenderer>> scripted;    // the props' renderers
  std::vector<engine::Ref<engine::MeshRenderer>> co_targets;  // blinked by sequence i
  engine::Ref<Driver> driver;

  std::int64_t physics_steps = 0;
  std::int64_t triggers_entered = 0;
  std::int64_t triggers_exited = 0;
  std::int64_t co_resumes = 0;

  bool finished() const { return finished_; }
  void start_blinking();

  void on_physics() override { ++physics_steps; }
  void on_frame() override;

 private:
  engine::Sequence blink(int index);
  void report(double wall_s) const;

  std::int64_t frame_ = 0;
  std::chrono::steady_clock::time_point t0_;
  bool finished_ = false;
};

// prop.gd: a counter, a comparison and now and then a toggle of the prop's visibility.
class Prop : public engine::Component {
 public:
  int counter = 0;
  int period = 120;
  engine::Ref<engine::MeshRenderer> look;

  void on_frame() override;
};

// A zone on the ring road: counts the car driving in and out.
class Zone : public engine::Component {
 public:
  engine::Ref<PeerMain> stats;

  void on_trigger_enter(engine::GameObject& other) override;
  void on_trigger_leave(engine::GameObject& other) override;
};

// Drives the Car on its object round the ring by pure pursuit of the ring point 8 m ahead, every
// physics step, through the Car's AI entry (steer_by).
class Driver : public engine::Component {
 public:
  float ring_radius = 40;
  float target_speed = 12;  // m/s
  engine::Ref<vehicle::Car> car;

  double laps() const;
  double max_off_ring_m() const { return max_off_ring_m_; }
  engine::Vec3 velocity() const;

  void on_physics() override;

 private:
  double lap_angle_ = 0;
  double last_angle_ = 0;
  double max_off_ring_m_ = 0;
};

// A rigid box pulled by a spring-damper towards a point that circles the centre.
class Roamer : public engine::Component {
 public:
  float radius = 40.0f / 3;
  float phase = 0;
  engine::Ref<engine::Rigidbody> body;
  engine::Ref<PeerMain> clock;  // its physics step count is the simulated time

  void on_physics() override;
};

// Builds the whole scene into `world` (which must be empty) and returns its root script.
PeerMain* build_scene(engine::World& world, const Options& options);

}  // namespace peer
