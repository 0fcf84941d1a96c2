#pragma once
// Rigidbody and BoxCollider: the scene's side of physics bodies and boxes. Their fields may change
// while the body is in the world (scene files, the console and scripts through the setters).
//
// Layers: every body and box sits on one `layer` (0 to 31) and meets the layers whose bits are set
// in its `mask` (-1: all of them). Two colliders interact, and a zone hears a body, only when each
// one's layer is in the other's mask: a boarding zone with `mask: 4` hears the walker on layer 2
// and not the cars on layer 1. Contact between two bodies follows the bodies' bits; a box's own
// bits (-1: its body's) further filter triggers and ray casts.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/bodies/physics_scene.h"

namespace engine {

inline constexpr int max_layer = 31;
// The physics bits of a layer (0 to 31) and of a mask (-1: every layer).
inline std::uint32_t layer_bits(int layer) { return 1u << std::clamp(layer, 0, max_layer); }
inline std::uint32_t mask_bits(int mask) { return static_cast<std::uint32_t>(mask); }

class Rigidbody : public Component {
 public:
  float mass = 1;
  float drag = 0;  // slows by 1 / (1 + drag * step) each step: 0.01 drives, 5 brakes, 50 holds
  float angular_drag = 0.05f;
  bool use_gravity = true;
  bool kinematic = false;
  Vec3 angular_factor{1, 1, 1};  // {0, 1, 0} keeps a walker upright
  int layer = 0;
  int mask = -1;

  physics::BodyId body() const { return body_; }
  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 v);
  float get_drag() const { return drag; }
  void set_drag(float d);
  bool get_kinematic() const { return kinematic; }
  void set_kinematic(bool k);
  float get_mass() const { return mass; }
  void set_mass(float m);
  float get_angular_drag() const { return angular_drag; }
  void set_angular_drag(float d);
  bool get_use_gravity() const { return use_gravity; }
  void set_use_gravity(bool g);
  Vec3 get_angular_factor() const { return angular_factor; }
  void set_angular_factor(Vec3 f);
  int get_layer() const { return layer; }
  void set_layer(int l);
  int get_mask() const { return mask; }
  void set_mask(int m);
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
  bool attach_requested_ = false;
  std::size_t link_at_ = 0;  // its entry in the scene's body links while attached
};

class BoxCollider : public Component {
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};
  bool is_trigger = false;
  int layer = -1;  // -1: its body's (layer 0 without one)
  int mask = -1;   // -1: its body's (all layers without one)
  int get_layer() const { return layer; }
  void set_layer(int l);
  int get_mask() const { return mask; }
  void set_mask(int m);
  // The bits it hands the physics world; none keeps its body's.
  std::optional<std::uint32_t> own_layer_bits() const;
  std::optional<std::uint32_t> own_mask_bits() const;

  physics::ColliderId collider() const { return collider_; }
  Rigidbody* attached_body() const { return body_.get(); }

  void on_enable() override;
  void on_disable() override;

 private:
  friend class PhysicsScene;
  physics::ColliderId collider_;
  Ref<Rigidbody> body_;
  bool attach_requested_ = false;
  std::size_t static_at_ = 0;  // its entry in the scene's static boxes while it has no body
};

}  // namespace engine
