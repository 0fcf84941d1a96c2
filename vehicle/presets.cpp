#include "vehicle/presets.h"

namespace vehicle {

Handling apply_preset(int preset, const Handling& car) {
  Handling h = car;
  h.slide_limit_deg = Handling{}.slide_limit_deg;
  h.slide_assist = Handling{}.slide_assist;
  h.slide_boost = Handling{}.slide_boost;
  engine::physics::VehicleTuning& t = h.tuning;
  using Drive = engine::physics::VehicleTuning::Drive;
  const engine::physics::VehicleTuning base;
  // Grip: the stock arcade car, planted and forgiving.
  t.drive = Drive::rear;
  t.max_engine_force_n = base.max_engine_force_n;
  t.brake_force_n = base.brake_force_n;
  t.handbrake_force_n = base.handbrake_force_n;
  t.max_steer_deg = base.max_steer_deg;
  t.high_speed_steer_fraction = base.high_speed_steer_fraction;
  t.steer_falloff_kmh = base.steer_falloff_kmh;
  t.steer_rate_deg_s = base.steer_rate_deg_s;
  t.friction_slip_front = base.friction_slip_front;
  t.friction_slip_rear = base.friction_slip_rear;
  t.handbrake_rear_grip = base.handbrake_rear_grip;
  t.roll_influence = base.roll_influence;
  t.downforce_coefficient = base.downforce_coefficient;
  if (preset == drift_preset) {
    // Drift: the rear lets go under power and in a turn, while the front keeps biting so the
    // slide can be held and caught; more lock to hold the angle, more power to keep it going.
    t.friction_slip_front = 2.4f;
    t.friction_slip_rear = 1.5f;
    t.handbrake_rear_grip = 0.3f;
    t.max_steer_deg = 38;
    t.high_speed_steer_fraction = 0.55f;
    t.steer_rate_deg_s = 260;
    t.max_engine_force_n = base.max_engine_force_n * 1.15f;
    t.downforce_coefficient = 1.5f;
    h.slide_limit_deg = 38;
    h.slide_assist = 3;
    h.slide_boost = 0.6f;
  }
  return h;
}

}  // namespace vehicle
