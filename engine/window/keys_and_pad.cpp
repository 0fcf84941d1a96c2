/*
 * Folds held keys and gamepad axes into one driving and one walking input. Key names first become
 * a set of direction flags; the driving and walking functions then read those flags and, with a
 * pad connected, merge in its axes after a dead zone. Nothing is kept between calls.
 */
#include "engine/window/keys_and_pad.h"

#include <algorithm>
#include <cmath>

namespace engine::window {

namespace {
constexpr float kStickDeadZone = 0.12f;
constexpr float kTriggerDeadZone = 0.05f;

// With a zone of 0.12, 0.56 gives 0.44 / 0.88 = 0.5 and -0.56 gives -0.5; 0.12 itself still gives
// 0.
float dead_zone(float v, float zone) {
  float a = std::fabs(v);
  if (a <= zone) return 0;
  // Rescale so the output still reaches 1 at full travel.
  return std::copysign((a - zone) / (1 - zone), v);
}
// Compares magnitudes but returns the signed value; on a tie the first argument wins, which is the
// key's.
float stronger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }
}  // namespace

DriveKeys keys_held(const std::set<std::string>& held, const KeyBindings& bindings) {
  auto down = [&](const char* fixed, DriveAction a) {
    // An action with an empty binding matches no key, and a null fixed name means the action has
    // only its binding.
    return (fixed && held.count(fixed)) || (!bindings.key(a).empty() && held.count(bindings.key(a)));
  };
  DriveKeys k;
  k.up = down("Up", DriveAction::accelerate);
  k.down = down("Down", DriveAction::brake);
  k.left = down("Left", DriveAction::steer_left);
  k.right = down("Right", DriveAction::steer_right);
  k.space = down(nullptr, DriveAction::handbrake);
  k.shift = down("Right Shift", DriveAction::run);
  return k;
}

DriveInput drive_from_keys_and_pad(const DriveKeys& keys, const DrivePad& pad) {
  DriveInput in;
  // Left and right held together cancel to 0, which leaves the steering to the pad.
  float key_steer = (keys.right ? 1.0f : 0.0f) - (keys.left ? 1.0f : 0.0f);
  float key_throttle = keys.up ? 1.0f : 0.0f;
  float key_brake = keys.down ? 1.0f : 0.0f;
  if (pad.connected) {
    in.steer = stronger(key_steer, std::clamp(dead_zone(pad.left_x, kStickDeadZone), -1.0f, 1.0f));
    in.throttle = std::max(key_throttle, std::clamp(dead_zone(pad.right_trigger, kTriggerDeadZone), 0.0f, 1.0f));
    in.brake = std::max(key_brake, std::clamp(dead_zone(pad.left_trigger, kTriggerDeadZone), 0.0f, 1.0f));
    in.handbrake = keys.space || pad.handbrake_button;
  } else {
    in.steer = key_steer;
    in.throttle = key_throttle;
    in.brake = key_brake;
    in.handbrake = keys.space;
  }
  return in;
}

WalkInput walk_from_keys_and_pad(const DriveKeys& keys, const DrivePad& pad) {
  WalkInput w;
  w.move.x = (keys.right ? 1.0f : 0.0f) - (keys.left ? 1.0f : 0.0f);
  w.move.y = (keys.up ? 1.0f : 0.0f) - (keys.down ? 1.0f : 0.0f);
  w.run = keys.shift;
  if (pad.connected) {
    w.move.x = stronger(w.move.x, std::clamp(dead_zone(pad.left_x, kStickDeadZone), -1.0f, 1.0f));
    // The pad's y grows downwards, so it is negated: a stick pushed fully forward, -1, walks at
    // +1.
    w.move.y = stronger(w.move.y, std::clamp(-dead_zone(pad.left_y, kStickDeadZone), -1.0f, 1.0f));
    w.run = w.run || pad.stick_click;
  }
  return w;
}

}  // namespace engine::window
