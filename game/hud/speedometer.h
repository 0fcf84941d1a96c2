#pragma once
// Speedometer: a dial whose coloured band fills with the player car's speed, a glowing tip riding
// the band's end, and the speed in km/h as a number. The band is an Image with a radial fill
// (picture "hud.dial_arc"); the tip an object placed on the band's circle.
#include <string>

#include "engine/components/ui.h"
#include "engine/core/reflect.h"
#include "vehicle/car.h"

namespace hud {

// The gauge sweeps 270 degrees, from the lower left through the top to the lower right.
constexpr float kGaugeSweep = 270;

// Where the needle points for `kmh`, in degrees clockwise from straight up (-135 at rest, +135
// at `max_kmh` and beyond).
float needle_angle(float kmh, float max_kmh);
// The radial fill that shows the band up to the needle, filling clockwise from the bottom.
float band_fill(float kmh, float max_kmh);
// The speed as the dial prints it: whole km/h, never negative.
std::string speed_label(float kmh);
// Offset of a point at `angle_deg` (as needle_angle) and `radius` from the dial's centre, y down.
engine::Vec2 dial_point(float angle_deg, float radius);

}  // namespace hud

class Speedometer : public engine::Component {
 public:
  engine::Ref<vehicle::Car> car;   // unset: the car that takes the player's input, else the walker (km/h)
  engine::Ref<engine::Image> band;  // radial fill
  engine::Ref<engine::GameObject> tip;
  engine::Ref<engine::Text> label;
  float max_speed = 240;     // km/h at the end of the band
  float tip_radius = 0.39f;  // of the dial's width (the tip's parent), centre to the band

  float shown_speed() const { return shown_; }
  void on_late() override;

 private:
  float shown_ = 0;
};
