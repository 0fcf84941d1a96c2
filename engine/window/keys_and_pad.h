#pragma once
// Keyboard and gamepad folded into the player's driving and walking input each frame; the session
// writes the result to the world's input sources (their keys-and-pad part).
#include <set>
#include <string>

#include "engine/components/input_sources.h"
#include "engine/components/key_bindings.h"

namespace engine::window {

// Keyboard state: arrows or WASD, Space for the handbrake, Shift to run on foot.
struct DriveKeys {
  bool up = false, down = false, left = false, right = false, space = false, shift = false;
};

// Gamepad axes as SDL reports them, normalised: stick -1..1, triggers 0..1.
struct DrivePad {
  float left_x = 0, left_y = 0;  // y down, as SDL reports it
  bool stick_click = false;
  float right_trigger = 0, left_trigger = 0;
  bool handbrake_button = false;
  bool connected = false;
};

// The driving keys held, by scancode name: the arrow keys and Right Shift always, the rest as
// bound to the actions.
DriveKeys keys_held(const std::set<std::string>& held, const KeyBindings& bindings);

// Keys and pad together: the stronger of the two wins per axis, so either can drive. A small
// dead zone keeps a resting stick from steering.
DriveInput drive_from_keys_and_pad(const DriveKeys& keys, const DrivePad& pad);

// On foot: x strafes (right +), y walks forward (+), each -1..1; Shift or a stick click runs.
WalkInput walk_from_keys_and_pad(const DriveKeys& keys, const DrivePad& pad);

}  // namespace engine::window
