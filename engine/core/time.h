#pragma once
#include <cstdint>

namespace engine {

// Global game time. Scaled time follows `scale`; real time does not. Physics runs at a fixed
// `physics_step` of scaled seconds from an accumulator, at most `max_physics_steps` per frame.
struct Time {
  double scale = 1.0;
  double scaled = 0;      // scaled seconds since launch
  double real = 0;        // real seconds since launch
  double delta = 0;       // scaled seconds of this frame
  double real_delta = 0;  // real seconds of this frame
  std::int64_t frame = 0;
  double physics_step = 0.02;
  double physics_accumulator = 0;
  int max_physics_steps = 8;
  bool in_physics = false;
};

}  // namespace engine
