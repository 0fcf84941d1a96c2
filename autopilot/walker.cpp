#include "autopilot/walker.h"

#include <algorithm>

namespace autopilot {

WalkStep walk_towards(engine::Vec3 at, engine::Vec3 camera_forward, engine::Vec3 goal, float arrive) {
  WalkStep out;
  engine::Vec3 to{goal.x - at.x, 0, goal.z - at.z};
  const float distance = to.length();
  if (distance <= arrive) {
    out.arrived = true;
    return out;
  }
  engine::Vec3 ahead{camera_forward.x, 0, camera_forward.z};
  if (ahead.length() < 1e-4f) ahead = {0, 0, 1};
  ahead = ahead.normalized();
  const engine::Vec3 right{ahead.z, 0, -ahead.x};  // the walker's own idea of right
  const engine::Vec3 dir = to * (1 / distance);
  // Slower on the last metre, so it does not overshoot a small zone.
  const float push = std::clamp(distance / 1.5f, 0.35f, 1.0f);
  out.input.move = {engine::dot(dir, right) * push, engine::dot(dir, ahead) * push};
  out.input.run = distance > 8;
  return out;
}

}  // namespace autopilot
