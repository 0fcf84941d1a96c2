#pragma once
// The bridge between scene objects and the physics world: Rigidbody and BoxCollider components
// register their bodies and boxes here; every physics step it moves kinematic bodies to their
// objects, teleports bodies that scripts moved, steps the world, writes the poses back and hands
// the step's trigger and collision events to the scripts on both objects.
//
// What scripts hear:
// - trigger enter / stay / leave and collision enter, on the object of each collider and, when the
//   collider sits on a child, on the object of its rigid body too; `other` is the object that owns
//   the other collider (its tag is that object's tag);
// - a pair that ends because a collider was disabled, deactivated or destroyed reports no leave:
//   switching a zone off is not driving out of it (the stop zones rely on that);
// - callbacks reach only enabled components on objects active in the hierarchy.
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Rigidbody;
class BoxCollider;

class PhysicsScene : public System {
 public:
  explicit PhysicsScene(World& world);
  physics::PhysicsWorld& bodies() { return bodies_; }

  void physics_step(double step_seconds) override;
  void component_destroyed(Component& c) override;

  // Bodies and boxes join the world at the next physics step (or at once with `flush`), so the
  // fields set right after adding a component still count.
  void request_attach(Component& body_or_box);
  void flush();
  void attach(Rigidbody& body);
  void detach(Rigidbody& body);
  void attach(BoxCollider& box);
  void detach(BoxCollider& box);

  // The Rigidbody that owns a collider on `object`: the nearest live one on it or above it.
  Rigidbody* owner_of(const GameObject& object) const;
  Component* collider_component(physics::ColliderId id) const;

 private:
  struct BodyLink {
    Id component;
    Vec3 synced_position;
    Quat synced_rotation;
    bool synced_asleep = false;  // the pose synced last was taken with the body asleep
  };
  struct StaticLink {
    Id component;
    Vec3 position;
    Quat rotation;
  };
  void sync_in();
  void sync_out();
  void dispatch();
  void reattach_subtree(GameObject& top);
  // Links are dropped by clearing their component and squeezed out once half are gone, so that
  // tearing a city down costs its size, not its square, and the order of the rest is kept.
  void drop_link(Rigidbody& body);
  void drop_static(BoxCollider& box);
  template <typename Link, typename Owner>
  void drop(std::vector<Link>& list, std::size_t& dropped, Owner& owner, std::size_t Owner::*at);

  World& world_;
  physics::PhysicsWorld bodies_;
  std::vector<BodyLink> links_;                            // rigid bodies, in attach order
  std::size_t dropped_links_ = 0;
  std::unordered_map<std::uint64_t, Id> colliders_;        // collider id key -> BoxCollider
  std::vector<StaticLink> statics_;                        // colliders without a body
  std::size_t dropped_statics_ = 0;
  std::uint64_t statics_checked_at_ = 0;                   // the world's watched pose serial then
  std::vector<Id> pending_;                                // asked to join, in request order
};

}  // namespace engine
