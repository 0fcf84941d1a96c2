#pragma once
// The on-screen driving controls' looks (vehicle/touch_controls.h keeps their behaviour):
//   PressedLook  swaps its Image's picture while its Button is held (pedals, arrows, handbrake);
//   WheelLook    shows the steering wheel turned as far as its Slider is dragged, by picking one
//                of the pre-turned "hud.wheel.N" pictures;
//   TiltLook     slides a pointer along a bar to show the steering the controls ask for, from
//                the device's tilt, the desktop pointer or the pad alike.
#include <string>

#include "engine/components/ui.h"
#include "engine/core/reflect.h"
#include "vehicle/touch_controls.h"

class PressedLook : public engine::Component {
 public:
  std::string normal;   // unset: the Image's picture as the scene set it
  std::string pressed;  // unset: normal + ".pressed"

  // The picture for a held or released button.
  std::string picture_for(bool held) const;
  void on_created() override;
  void on_frame() override;
};

namespace hud {

// The wheel frame for a slider value (0..1, 0.5 straight ahead).
int wheel_frame(float slider_value);

}  // namespace hud

class WheelLook : public engine::Component {
 public:
  engine::Ref<engine::Slider> wheel;  // the drag that steers
  engine::Ref<engine::Image> image;   // unset: this object's Image
  std::string picture = "hud.wheel";  // frames are picture + "." + N

  void on_frame() override;
};

class TiltLook : public engine::Component {
 public:
  engine::Ref<vehicle::DrivingControls> controls;
  engine::Ref<engine::GameObject> pointer;  // slides across its parent's width

  void on_frame() override;
};
