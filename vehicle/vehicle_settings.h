#pragma once
// The vehicle controller's global settings, kept for the whole run across scene loads.
namespace vehicle {

// How the on-screen controls drive: the controller's own numbering.
enum class InputMode { touch_buttons = 0, tilt = 1, steering_wheel = 2 };

struct Settings {
  InputMode input_mode = InputMode::touch_buttons;  // built-in default until a scheme is chosen
  int behaviour_preset = 0;                         // 0 grip, 1 drift
  bool behaviour_override = false;                  // on: the preset's tuning replaces each car's own
  // The player's steering feel for tilt and the steering wheel: the steering asked for is
  // multiplied by the sensitivity (clamped to full lock); a dead zone of 0 or more replaces the
  // controls' own around straight ahead (below 0: theirs).
  float steer_sensitivity = 1.0f;
  float steer_dead_zone = -1.0f;
  // Touch controls: full throttle whenever the brake is not held.
  bool auto_throttle = false;
};

Settings& settings();

}  // namespace vehicle
