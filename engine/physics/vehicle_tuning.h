#pragma once
// Tuning of a raycast vehicle. The defaults make a light arcade car: about 6 s from 0 to 100 km/h,
// about 25 m to stop from 60 km/h, and hard to roll. Geometry is local to the chassis body's pose
// (+X right, +Y up, +Z forward); the pose origin is expected near the ground, between the axles.
#include "engine/base/math.h"

namespace engine::physics {

struct VehicleTuning {
  enum class Drive { rear, front, all };

  // Where the wheels sit. Wheel 0 front left, 1 front right, 2 rear left, 3 rear right.
  float half_track_m = 0.8f;
  float front_axle_z_m = 1.3f;
  float rear_axle_z_m = -1.3f;
  float connection_height_m = 0.55f;  // top of the suspension above the pose origin
  float wheel_radius_m = 0.34f;

  // Suspension, per unit of chassis mass (Bullet's convention): a stiffness k compresses each of the
  // four springs by g / (4 k) at rest.
  float suspension_rest_length_m = 0.25f;
  float max_suspension_travel_m = 0.2f;
  float suspension_stiffness = 35;
  float damping_compression = 3.3f;
  float damping_relaxation = 4.4f;
  float max_suspension_force_n = 60000;

  // Grip as a friction coefficient of each wheel's load; a drift preset lowers the rear.
  float friction_slip_front = 2.6f;
  float friction_slip_rear = 2.5f;
  // 0 rolls nothing from cornering forces, 1 is physical; low keeps the car flat.
  float roll_influence = 0.05f;

  Drive drive = Drive::rear;
  float max_engine_force_n = 5800;  // shared by the driven wheels
  float max_reverse_speed_kmh = 30;
  float brake_force_n = 9000;        // over all four wheels
  float handbrake_force_n = 5000;    // over the rear wheels
  float handbrake_rear_grip = 0.4f;  // rear friction scale while the handbrake is held
  float coast_brake_force_n = 300;   // engine braking with neither throttle nor brake

  float max_steer_deg = 32;
  // Steering narrows with speed down to this fraction of max_steer_deg at steer_falloff_kmh.
  float high_speed_steer_fraction = 0.35f;
  float steer_falloff_kmh = 140;
  float steer_rate_deg_s = 200;  // how fast the front wheels turn towards the asked angle

  float downforce_coefficient = 2.5f;  // newtons per (m/s)^2 of speed, pressing the chassis down

  // Applied to the chassis body when the vehicle is created: low, near the axle line, so the car
  // neither pitches over nor rolls.
  Vec3 centre_of_mass{0, 0.35f, 0};
};

}  // namespace engine::physics
