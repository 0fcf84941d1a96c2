#pragma once
// CarCamera: the vehicle camera rig. It sits on an object with a Camera and, in the late tick,
// follows its target car from behind at `distance` and `height` (the active player camera's
// third-person framing), easing after it so bumps and turns do not jerk the view, yet never
// falling so far behind that the car leaves the picture; a wall between the car and the camera
// pulls the camera in front of the wall.
//
// With no target, or a target that is gone, inactive or no longer driven by the player, it
// follows the car that takes the player's input (vehicle::player_car), so a car switch that
// enables another car does not leave the camera behind.
#include "engine/core/reflect.h"
#include "vehicle/car.h"

namespace vehicle {

class CarCamera : public engine::Component {
 public:
  engine::Ref<Car> target;
  float distance = 6.5f;     // metres behind the car
  float height = 1.6f;       // metres above the car's origin
  float look_height = 1.0f;  // the point it looks at, above the car's origin
  float follow_rate = 8;     // 1/s: how fast it closes on where it should be
  float turn_rate = 4;       // 1/s: how fast it swings round behind the car
  float max_lag = 0.5f;      // the most it may fall behind, as a share of `distance`

  // The car it follows now: the target, or the player's car in its place.
  Car* followed() const;

  void on_enable() override;
  void on_late() override;
  // Puts the camera where it should be at once (scene starts, teleports).
  void snap();

 private:
  void place(float dt, bool at_once);
  engine::Vec3 behind_{0, 0, -1};  // unit, flat: from the car towards the camera
  bool placed_ = false;
  engine::Id last_followed_;
};

// The rig of the active player camera: the CarCamera on the object of the drawing Camera, else
// the first live CarCamera; null when there is none.
CarCamera* active_camera_rig(engine::World& world);

// The car camera framing the game applies per car: the active rig's distance and height; nothing
// happens when no rig is live.
void frame_active_camera(engine::World& world, float distance, float height);

}  // namespace vehicle
