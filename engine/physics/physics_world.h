#pragma once
// The physics world: rigid bodies, box and capsule colliders, trigger volumes and raycast vehicles on
// Bullet, addressed by small integer ids so that the scene bridge holds no pointers into it. Bullet
// stays behind this header.
//
// Stepping. `step(dt)` advances one fixed step (the game uses 0.02 s) on the calling thread. Kinematic
// targets, forces and vehicle controls set before the call apply to that step. Drag: each step the
// step's forces go into the velocity, which is then scaled by 1 / (1 + drag * dt) before contacts
// are solved and the body moves; Bullet's own damping stays off. Same calls in the same order give
// bitwise the same poses.
//
// Events. After each step `events()` holds that step's batch (the previous batch is dropped), sorted
// by (a, b) and, for one pair, leave before enter before stay. At most one event per pair per step,
// except a leave and a new enter when a collider was switched off and on again between two steps.
// - trigger_enter the first step a collider overlaps a trigger, trigger_stay every later step while
//   it still overlaps (asleep or not), trigger_leave once the step it no longer does.
// - collision_enter once when two solid colliders start touching; they count as touching until Bullet
//   drops their last contact point, so resting or sliding contact does not repeat it.
// - Triggers detect the solid colliders of dynamic and kinematic bodies (vehicle chassis included),
//   never static colliders, other triggers or their own body's colliders. Vehicle wheels are rays and
//   touch no trigger: a zone must reach up to the chassis.
// - Disabling or removing either side of an open trigger pair (set_collider_enabled false,
//   remove_collider, set_body_enabled false, destroy_body) ends the pair at once: nothing more is
//   reported for it, and one trigger_leave with cause `disabled` or `removed` arrives in the next
//   batch. Its ids may then name colliders and bodies that no longer exist. A bridge that keeps the
//   rule "switching a zone off is not leaving it" drops leaves whose cause is not `separated`.
//   Re-enabling while still overlapping starts a new pair (trigger_enter on the next step). Touching
//   solid pairs simply end, so a re-enabled collider can report collision_enter again.
//
// Misuse (an unknown or destroyed id) is logged and ignored; queries then return neutral values.
#include "engine/physics/types.h"
#include "engine/physics/vehicle_tuning.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace engine::physics {

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void set_gravity(Vec3 gravity);
  Vec3 gravity() const;

  // Bodies. A body without solid colliders still moves (and carries triggers) but touches nothing.
  BodyId create_body(const BodyDesc& desc);
  // Also destroys a vehicle built on the body and removes the body's colliders.
  void destroy_body(BodyId body);
  bool has_body(BodyId body) const;
  // A disabled body leaves the world with its colliders and vehicle and keeps its state.
  void set_body_enabled(BodyId body, bool enabled);
  bool body_enabled(BodyId body) const;

  Pose get_pose(BodyId body) const;
  // Teleports; velocities are kept. For kinematic bodies that move smoothly use set_kinematic_target.
  void set_pose(BodyId body, const Pose& pose);
  // Where a kinematic body is to be at the end of the next step; it moves there with the velocity
  // that takes, pushing dynamic bodies on its way.
  void set_kinematic_target(BodyId body, const Pose& pose);

  Vec3 velocity(BodyId body) const;
  void set_velocity(BodyId body, Vec3 velocity);
  Vec3 angular_velocity(BodyId body) const;
  void set_angular_velocity(BodyId body, Vec3 angular_velocity);
  float drag(BodyId body) const;
  void set_drag(BodyId body, float drag);
  float angular_drag(BodyId body) const;
  void set_angular_drag(BodyId body, float angular_drag);
  bool kinematic(BodyId body) const;
  void set_kinematic(BodyId body, bool kinematic);
  void set_use_gravity(BodyId body, bool use_gravity);
  float mass(BodyId body) const;
  void set_mass(BodyId body, float mass);
  // Per-axis scale of rotation: {0, 1, 0} keeps a walking character upright but lets it turn.
  void set_angular_factor(BodyId body, Vec3 factor);
  Vec3 angular_factor(BodyId body) const;
  // Layer bits and mask of the body, and of its colliders that have none of their own. Pairs that
  // the new bits part end as if the two had moved apart.
  void set_layers(BodyId body, std::uint32_t layer, std::uint32_t mask);
  // Per-axis scale of motion: {1, 1, 0} keeps a body on its plane.
  void set_linear_factor(BodyId body, Vec3 factor);
  void set_centre_of_mass(BodyId body, Vec3 local);
  // A force over the next step only (call every step for a constant push), and an instant impulse.
  void add_force(BodyId body, Vec3 force_n);
  void add_impulse(BodyId body, Vec3 impulse_ns);
  void wake(BodyId body);
  bool sleeping(BodyId body) const;

  // Colliders. `owner` none makes a static collider in world space.
  ColliderId add_box(BodyId owner, const BoxDesc& box);
  // A capsule standing along the owner's Y axis; height is the full height, caps included.
  ColliderId add_capsule(BodyId owner, float radius, float height, Vec3 centre);
  void remove_collider(ColliderId collider);
  void set_collider_enabled(ColliderId collider, bool enabled);
  bool collider_enabled(ColliderId collider) const;
  BodyId collider_body(ColliderId collider) const;
  // As BoxDesc's: none takes the owning body's bits (all layers for a static collider).
  void set_collider_layers(ColliderId collider, std::optional<std::uint32_t> layer,
                           std::optional<std::uint32_t> mask);
  // Every collider a body owns, in creation order (empty for an unknown body).
  const std::vector<ColliderId>& body_colliders(BodyId body) const;

  void step(float dt = 0.02f);

  // What lives in the world now: bodies, colliders and vehicles by their slots, and the objects
  // Bullet itself holds (bodies and static colliders), for long-run checks.
  struct Counts {
    std::size_t bodies = 0, colliders = 0, vehicles = 0, bullet_objects = 0;
  };
  Counts counts() const;
  const std::vector<ContactEvent>& events() const;

  // Closest solid collider on the segment whose layer meets `mask`; triggers are never hit, nor a
  // collider that contains `from`.
  std::optional<RayHit> raycast(Vec3 from, Vec3 to, std::uint32_t mask = all_layers,
                                BodyId ignore = no_body) const;

  // Raycast vehicles: four wheels on a chassis body (front steer, drive per tuning). The chassis never
  // sleeps while the vehicle exists; while it is kinematic, static or disabled the wheels rest.
  // A tuning the wheels cannot work with (a radius of 0, a suspension without length, stiffness or
  // force, negative travel or damping, NaN) is logged and refused: no vehicle, or the old tuning.
  VehicleId create_vehicle(BodyId chassis, const VehicleTuning& tuning = {});
  void destroy_vehicle(VehicleId vehicle);
  bool has_vehicle(VehicleId vehicle) const;
  // throttle -1..1 (negative reverses; against the motion it brakes), steer -1..1 (+1 right),
  // brake 0..1, handbrake on the rear wheels. Held until changed.
  void set_controls(VehicleId vehicle, float throttle, float steer, float brake, bool handbrake);
  // Signed: negative while rolling backwards.
  float speed_kmh(VehicleId vehicle) const;
  // The engine gives no force at or above this speed (downhill the car may still run faster).
  // No limit until set; set_tuning keeps it.
  void set_max_speed_kmh(VehicleId vehicle, float max_speed_kmh);
  float max_speed_kmh(VehicleId vehicle) const;
  void set_tuning(VehicleId vehicle, const VehicleTuning& tuning);
  const VehicleTuning& tuning(VehicleId vehicle) const;
  // Wheel 0 front left, 1 front right, 2 rear left, 3 rear right; the pose spins and steers with it
  // (the wheel's axle is its local X).
  Pose wheel_pose(VehicleId vehicle, int wheel) const;
  bool wheel_on_ground(VehicleId vehicle, int wheel) const;

  struct Impl;  // engine/physics/physics_world_impl.h, for the physics sources only

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::physics
