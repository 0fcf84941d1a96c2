#pragma once
// Car: the driving component. It turns the Rigidbody on its object into a raycast vehicle (four
// wheels with suspension, engine, brakes, handbrake, reverse, speed-sensitive steering, anti-roll
// and downforce) and drives it.
//
// - Enabled, it takes the player's input (engine::input_sources, every source combined), unless an
//   enabled AiDriver on the same object drives it. Disabled, it holds its brakes and handbrake.
// - `maxspeed` (km/h): the engine gives nothing at or above it, so the car never passes it under
//   its own power (a slope or a push may still).
// - `speed` (km/h): how fast the body moves, whatever the direction.
// - Handling: the car's own `tuning` (its fields are the Car's scene and console fields), or, with
//   the global behaviour override on, the global behaviour preset's handling over the car's
//   geometry (vehicle/presets.h). Changes to either apply at the next physics step. Values the
//   wheels divide by (radius, suspension) are refused from scene files and the console.
// - Wheels are drawn by four child objects "wheel0".."wheel3" (front left, front right, rear left,
//   rear right) with a MeshRenderer; the car makes the missing ones and poses them each frame.
//
// Slide assist: past `slide_limit` degrees of slip the car swings its motion back towards its
// nose and calms the yaw that would widen the slide, so drifts hold instead of spinning out.
//
// Brake from the player: while rolling forward it brakes; held at a standstill (or rolling back)
// it reverses, as arcade racers do with a single brake pedal.
#include <cstdint>
#include <string>

#include "engine/bodies/rigidbody.h"
#include "engine/components/input_sources.h"
#include "engine/core/reflect.h"
#include "engine/physics/vehicle_tuning.h"
#include "vehicle/presets.h"

namespace vehicle {

class AiDriver;

class Car : public engine::Component {
 public:
  float maxspeed = 220;  // km/h

  // Own tuning (used while the behaviour override is off). Defaults: the stock arcade car. The
  // geometry is local to the object: +Z forward, origin near the ground between the axles.
  engine::physics::VehicleTuning tuning;
  float slide_limit = 25;  // degrees of slip the slide assist holds a slide at (0: off)
  float slide_assist = 4;  // 1/s: how firmly it does
  float slide_boost = 0;   // share of engine force that carries a slide's speed
  std::string wheel_mesh = "wheel";

  // `drive` in scenes: "rear", "front" or "all".
  std::string drive() const;
  void set_drive(std::string drive);
  // `anti_roll` in scenes: 0 rolls freely, 1 keeps the body flat in corners (1 - roll influence).
  float anti_roll() const { return 1 - tuning.roll_influence; }
  void set_anti_roll(float anti_roll);

  // Read-only state.
  float speed() const;                // km/h, never negative
  float forward_speed() const;        // km/h along the car's nose, negative backwards
  float slip_angle() const;           // degrees between the nose and the motion, 0 when slow
  engine::DriveInput controls() const { return last_controls_; }
  bool drivable() const;              // the vehicle is built
  bool ai_driven() const;             // an enabled AiDriver on the object drives it
  bool player_driven() const { return active_and_enabled() && !ai_driven(); }

  Handling own_handling() const;
  // What the car drives with now: its own handling or the preset's, per the global settings.
  Handling effective_handling() const;
  engine::physics::VehicleId vehicle() const { return vehicle_; }
  engine::Rigidbody* body() const;

  // Drives with these inputs this step (an AI driver calls it from its physics tick).
  void steer_by(const engine::DriveInput& input);

  void on_created() override;
  void on_enable() override;
  void on_disable() override;
  void on_physics() override;
  void on_late() override;
  void on_destroyed() override;

  // Builds the vehicle when the body is there and keeps tuning and speed limit current; false
  // while there is no body to build on. Called by the car and by the vehicle system.
  bool refresh();
  void hold_brakes();
  // The wheel objects put where the physics has the wheels; not for a car the active camera
  // cannot see (the player's car always), whose wheels wait there until it comes into sight.
  void pose_wheels();

 private:
  void apply(const engine::DriveInput& input);
  void assist_slide(float dt);
  engine::physics::PhysicsWorld* bodies() const;

  engine::physics::VehicleId vehicle_;
  engine::physics::BodyId built_on_;
  engine::physics::VehicleTuning applied_{};
  Handling handling_{};
  float applied_max_kmh_ = -1;
  engine::DriveInput last_controls_;
  bool warned_light_ = false;
  engine::Ref<engine::GameObject> wheels_[4];  // the children "wheel<i>", kept once found
  mutable engine::Ref<engine::Rigidbody> body_;
  mutable engine::Ref<AiDriver> driver_;
};

// The first Car that takes the player's input, in load order; null when none does.
Car* player_car(engine::World& world);

}  // namespace vehicle
