#pragma once
// GuidanceArrow: a 3D arrow floating over the player's car that points the way to a target, gently
// bobbing. Put it on an object with a MeshRenderer (mesh "arrow" points along +Z), or with
// children that carry them (an arrow tipped nose-down reads better from a chase camera). It hides
// while there is no car or target, and once the car is within `arrive_distance` of the target.
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace hud {

// The turn about +Y that points +Z from `from` towards `to` on the ground plane; none when the
// two stand on the same spot.
engine::Quat yaw_towards(engine::Vec3 from, engine::Vec3 to);

}  // namespace hud

class GuidanceArrow : public engine::Component {
 public:
  engine::Ref<engine::GameObject> car;
  engine::Ref<engine::GameObject> target;
  float height = 3;            // metres over the car
  float arrive_distance = 10;  // metres: close enough, the arrow goes
  float bob = 0.15f;           // metres up and down
  float bob_per_second = 1.2f;

  bool showing() const { return showing_; }
  void on_late() override;

 private:
  void set_shown(bool on);
  bool showing_ = false;
};
