#pragma once
// The player's driving and walking input for this world, one part per source. Each source
// (keyboard and gamepad, the console's `drive`, the on-screen controls) writes its own part; the
// vehicle controller reads the combination: per axis the strongest source wins, so any of them can
// drive at any time. It also holds what the device says (tilt, pointer) for the on-screen controls.
#include <optional>

#include "engine/core/world.h"

namespace engine {

struct DriveInput {
  float throttle = 0;  // -1 (reverse) .. 1
  float steer = 0;     // -1 (left) .. 1 (right)
  float brake = 0;     // 0 .. 1
  bool handbrake = false;
  friend bool operator==(const DriveInput&, const DriveInput&) = default;
};

// Movement on foot: x strafes (right +), y walks (forward +), each -1..1.
struct WalkInput {
  Vec2 move;
  bool run = false;
  friend bool operator==(const WalkInput&, const WalkInput&) = default;
};

class InputSources : public System {
 public:
  enum Source { keys_and_pad = 0, console = 1, touch = 2, source_count = 3 };

  explicit InputSources(World&) {}
  void set_drive(Source s, const DriveInput& input) { drive_[s] = input; }
  const DriveInput& drive(Source s) const { return drive_[s]; }
  DriveInput combined_drive() const;
  void set_walk(Source s, const WalkInput& input) { walk_[s] = input; }
  WalkInput combined_walk() const;

  // What the device says, filled by the front end where it knows; nothing known, the on-screen
  // widgets fall back to fingers.
  // Sideways gravity in g (-1 tipped fully left .. 1 fully right), from the accelerometer.
  std::optional<float> tilt;
  // The pointer's horizontal place on the screen, 0 left .. 1 right (mouse hover on a desktop).
  std::optional<float> pointer_x;

 private:
  DriveInput drive_[source_count];
  WalkInput walk_[source_count];
};

inline InputSources& input_sources(World& w) { return w.system<InputSources>(); }

}  // namespace engine
