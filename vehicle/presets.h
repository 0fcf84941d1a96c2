#pragma once
// Driving behaviour presets. With the global behaviour override on, a preset's handling replaces
// each car's own; the car keeps its own geometry (wheel places, radius, suspension), since those
// belong to its body and not to how it drives.
#include "engine/physics/vehicle_tuning.h"

namespace vehicle {

inline constexpr int grip_preset = 0;
inline constexpr int drift_preset = 1;
inline constexpr int preset_count = 2;

// How a car drives: the physics tuning plus the slide assist the Car adds on top. Past
// `slide_limit_deg` of slip the assist swings the motion back towards the nose and calms the spin,
// so a slide is held at about that angle instead of turning into a spin (0: no assist).
struct Handling {
  engine::physics::VehicleTuning tuning;
  float slide_limit_deg = 25;
  float slide_assist = 4;  // 1/s
  // Share of the engine's force that keeps pushing along the motion while the car slides under
  // throttle, so a drift carries its speed through the corner instead of scrubbing it off.
  float slide_boost = 0;
};

// The handling of `preset` laid over `car`'s geometry; an unknown preset reads as grip.
Handling apply_preset(int preset, const Handling& car);

}  // namespace vehicle
