#pragma once
// Spinner: turns its object about one of its own axes at a steady rate (wind turbines, signs,
// pickups). Scaled time, so a slowed or paused game slows it too.
#include "engine/core/reflect.h"
#include "engine/core/world.h"

class Spinner : public engine::Component {
 public:
  engine::Vec3 axis{0, 1, 0};  // in the object's own frame; need not be unit length
  float degrees_per_second = 90;

  // The turn the spinner adds over `seconds`; none for a zero axis.
  engine::Quat turn_over(double seconds) const;
  void on_frame() override;
};
