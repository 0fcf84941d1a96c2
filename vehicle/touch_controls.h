#pragma once
// On-screen controls. Scenes place them on the driving-controls canvas (and the on-foot canvas);
// they write the `touch` source of engine::input_sources, which the Car and the
// CharacterController combine with keyboard, gamepad and console.
//
// DrivingControls, per the global input mode (vehicle::settings().input_mode):
//   touch buttons (0): hold buttons gas, brake, left, right, handbrake;
//   tilt (1):          gas, brake, handbrake; steering from the device's tilt (the input
//                      sources' `tilt`), or on a desktop from the pointer's horizontal position
//                      over the `tilt` pad;
//   steering wheel (2): gas, brake, handbrake; steering from the `wheel` dragged sideways by a
//                      finger (its Slider's value, 0.5 straight ahead).
// The groups of the other modes are hidden, the active mode's group shown, every frame, so a mode
// chosen in the menu shows at once; the wheel and the pad start straight ahead whenever the
// controls come up or the mode changes. Hidden or disabled, the controls let go of the car.
//
// WalkPad: hold buttons up, down, left, right and run for walking on foot.
#include <optional>

#include "engine/components/input_sources.h"
#include "engine/components/ui.h"
#include "engine/core/reflect.h"

namespace vehicle {

class DrivingControls : public engine::Component {
 public:
  engine::Ref<engine::Button> gas, brake, left, right, handbrake;
  engine::Ref<engine::Slider> wheel;  // the steering wheel's drag
  engine::Ref<engine::Slider> tilt;   // a pad the pointer drags over when there is no tilt sensor
  engine::Ref<engine::GameObject> buttons_group, tilt_group, wheel_group;
  float tilt_full = 0.5f;   // sideways g that asks for full lock (about 30 degrees of tilt)
  float dead_zone = 0.06f;  // of the steering range, around straight ahead
  float wheel_return_per_second = 2.5f;  // slider range a released wheel turns back each second

  // The steering the controls ask for now, -1..1.
  float steering() const;
  engine::DriveInput input() const;

  void on_enable() override;
  void on_frame() override;
  void on_disable() override;

 private:
  void show_mode();
  void centre();
  int shown_mode_ = -1;
};

class WalkPad : public engine::Component {
 public:
  engine::Ref<engine::Button> up, down, left, right, run;
  engine::WalkInput input() const;
  void on_frame() override;
  void on_disable() override;
};

}  // namespace vehicle
