#pragma once
// Rigidbody and BoxCollider: the scene's side of physics bodies and boxes.
#include <optional>

#include "engine/bodies/physics_scene.h"

namespace engine {

class Rigidbody : public Component {
 public:
  float mass = 1;
  float drag = 0;  // slows by 1 / (1 + drag * step) each step: 0.01 drives, 5 brakes, 50 holds
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool kinematic = false;
  Vec3 angular_factor{1, 1, 1};  // {0, 1, 0} keeps a walker upright

  physics::BodyId body() const { return body_; }
  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 v);
  float get_drag() const { return drag; }
  void set_drag(float d);
  bool get_kinematic() const { return kinematic; }
  void set_kinematic(bool k);
  void add_force(Vec3 force);
  // Puts the body where its object is now, velocities kept (after a script moved the object).
  void move_to_object();

  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsScene;
  physics::PhysicsWorld* world() const;
  physics::BodyId body_;
  std::optional<Vec3> pending_velocity_;  // set before the body joined the world
};

class BoxCollider : public Component {
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};
  bool is_trigger = false;

  physics::ColliderId collider() const { return collider_; }
  Rigidbody* attached_body() const { return body_.get(); }

  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsScene;
  physics::ColliderId collider_;
  Ref<Rigidbody> body_;
};

}  // namespace engine
