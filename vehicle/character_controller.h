#pragma once
// CharacterController: the player on foot. A standing capsule on the Rigidbody of its object
// (kept upright: it only turns about Y) that walks or runs with the player's walking input,
// relative to the way its camera looks; it bumps into buildings and cars like any body.
//
// Triggers: zones see a BoxCollider that the controller keeps inside the capsule's straight part
// (the scene may bring its own), so the character's enters and leaves reach scripts on it and on
// the zone like those of any body. Zones must reach from about 0.4 m to 1.4 m above the ground.
//
// The camera (`camera`, an object with a Camera) follows from behind in the late tick and swings
// round as the character turns.
#include "engine/bodies/rigidbody.h"
#include "engine/core/reflect.h"

namespace vehicle {

class CharacterController : public engine::Component {
 public:
  float walk_speed = 2.4f;  // m/s
  float run_speed = 5.5f;   // m/s
  float acceleration = 14;  // m/s^2 towards the wanted speed
  float turn_rate = 540;    // degrees per second
  float radius = 0.35f;
  float height = 1.8f;
  engine::Ref<engine::GameObject> camera;
  float camera_distance = 4;
  float camera_height = 2.2f;
  float camera_look_height = 1.4f;
  float camera_follow_rate = 6;
  float camera_turn_rate = 3;
  // Walks with the driving input too (pedals forward and back, steering sideways, handbrake to
  // run) while there is no walking input: front ends that only gather driving keys still walk it.
  bool walk_with_drive_input = false;

  bool moving() const { return moving_; }
  float ground_speed() const;  // m/s, horizontal

  void on_created() override;
  void on_enable() override;
  void on_physics() override;
  void on_late() override;

 private:
  bool refresh();
  engine::physics::BodyId shaped_;
  engine::physics::ColliderId capsule_;
  engine::Vec3 camera_behind_{0, 0, -1};
  bool camera_placed_ = false;
  bool moving_ = false;
};

// The walker the player moves: the first enabled CharacterController on an object active in the
// hierarchy; null when the player is in a car or nobody walks.
CharacterController* active_walker(engine::World& world);

}  // namespace vehicle
