#pragma once
// LightBar: the flashing red and blue lamps of a police car's roof bar. It makes two lamp
// children ("Blue" on the left, "Red" on the right) at `at` when the scene did not, and flashes
// them in turn, `rate` times a second, while `flashing` is on; off, both lamps show dark.
#include "engine/core/reflect.h"

namespace streets {

class LightBar : public engine::Component {
 public:
  engine::Vec3 at{0, 1.55f, -0.36f};  // centre of the bar, local to the car
  float rate = 2.5f;                 // flashes a second, each side
  bool flashing = true;

  bool red_lit() const { return red_lit_; }
  void on_created() override;
  void on_frame() override;

 private:
  void show(bool red, bool blue);
  bool red_lit_ = false;
  bool blue_lit_ = false;
  bool shown_ = false;
};

}  // namespace streets
