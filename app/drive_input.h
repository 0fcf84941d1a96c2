#pragma once
// The driving inputs the console holds (`drive throttle 1 steer -0.5`): they stay until changed,
// as a finger resting on a pedal does. The vehicle controller reads them through GameHost.
namespace app {

struct DriveInput {
  float throttle = 0;  // -1..1
  float steer = 0;     // -1 (left) .. 1 (right)
  float brake = 0;     // -1..1
  bool handbrake = false;
  friend bool operator==(const DriveInput&, const DriveInput&) = default;
};

}  // namespace app
