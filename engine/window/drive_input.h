#pragma once
// What the player's hands say about driving, gathered from keyboard and gamepad each frame.
// The front end hands it to the vehicle controller.
namespace engine::window {

struct PlayerDriveInput {
  float throttle = 0;  // 0..1 forward pedal; negative reverses
  float steer = 0;     // -1 (left) .. 1 (right)
  float brake = 0;     // 0..1
  bool handbrake = false;
  friend bool operator==(const PlayerDriveInput&, const PlayerDriveInput&) = default;
};

// Keyboard state folded into driving input: arrows or WASD, Space for the handbrake.
struct DriveKeys {
  bool up = false, down = false, left = false, right = false, space = false;
};

// Gamepad axes as SDL reports them, normalised: stick -1..1, triggers 0..1.
struct DrivePad {
  float left_x = 0;
  float right_trigger = 0, left_trigger = 0;
  bool handbrake_button = false;
  bool connected = false;
};

// Keys and pad together: the stronger of the two wins per axis, so either can drive. A small
// dead zone keeps a resting stick from steering.
PlayerDriveInput combine_drive_input(const DriveKeys& keys, const DrivePad& pad);

}  // namespace engine::window
