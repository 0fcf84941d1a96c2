#pragma once
// What the player's hands say about driving, gathered from keyboard and gamepad each frame.
// The front end hands it to the vehicle controller.
#include "engine/base/math.h"

namespace engine::window {

struct PlayerDriveInput {
  float throttle = 0;  // 0..1 forward pedal; negative reverses
  float steer = 0;     // -1 (left) .. 1 (right)
  float brake = 0;     // 0..1
  bool handbrake = false;
  friend bool operator==(const PlayerDriveInput&, const PlayerDriveInput&) = default;
};

// Keyboard state folded into driving input: arrows or WASD, Space for the handbrake, Shift to
// run on foot.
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

// Keys and pad together: the stronger of the two wins per axis, so either can drive. A small
// dead zone keeps a resting stick from steering.
PlayerDriveInput combine_drive_input(const DriveKeys& keys, const DrivePad& pad);

// On foot: x strafes (right +), y walks forward (+), each -1..1; Shift or a stick click runs.
struct PlayerWalkInput {
  Vec2 move;
  bool run = false;
  friend bool operator==(const PlayerWalkInput&, const PlayerWalkInput&) = default;
};
PlayerWalkInput combine_walk_input(const DriveKeys& keys, const DrivePad& pad);

}  // namespace engine::window
