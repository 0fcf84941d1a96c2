#pragma once
// Inside of PhysicsWorld, shared by physics_world.cpp, events.cpp, raycast.cpp and vehicle.cpp. Nothing outside engine/physics
// includes this.
#include "engine/physics/physics_world.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine::physics {

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(Quat q) {
  Quat n = q.normalized();
  return {n.x, n.y, n.z, n.w};
}
inline Quat from_bt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform to_bt(const Pose& p) { return btTransform(to_bt(p.rotation), to_bt(p.position)); }
inline Pose from_bt(const btTransform& t) { return {from_bt(t.getOrigin()), from_bt(t.getRotation())}; }

// What a btCollisionObject stands for: user index 2 holds the kind, user index the id.
enum class ObjectKind : int { none = 0, body = 1, static_collider = 2 };

// Pairs are keyed by slot: a collider's pairs end when it goes, before its slot can be reused.
inline std::uint64_t pair_key(ColliderId a, ColliderId b) { return (std::uint64_t{a.value} << 32) | b.value; }

// Objects by slot. Freed slots are reused newest first, so walks over the slots cost what is alive
// (at its peak), not what was ever made; each reuse bumps the slot's generation.
template <typename T, typename IdType>
class Slots {
 public:
  IdType claim(std::unique_ptr<T> item) {
    IdType id;
    if (free_.empty()) {
      id.value = static_cast<std::uint32_t>(items_.size());
      items_.push_back(std::move(item));
      generations_.push_back(0);
    } else {
      id.value = free_.back();
      free_.pop_back();
      items_[id.value] = std::move(item);
    }
    id.generation = generations_[id.value];
    return id;
  }
  void release(IdType id) {
    items_[id.value].reset();
    ++generations_[id.value];
    free_.push_back(id.value);
  }
  T* find(IdType id) const {
    if (!id.valid() || id.value >= items_.size() || generations_[id.value] != id.generation) return nullptr;
    return items_[id.value].get();
  }
  // The holder of a live slot (its id's generation already checked).
  T* operator[](std::size_t slot) const { return items_[slot].get(); }
  std::size_t size() const { return items_.size(); }
  std::size_t live() const { return items_.size() - free_.size(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> items_;  // null while free
  std::vector<std::uint32_t> generations_;
  std::vector<std::uint32_t> free_;
};

struct Collider {
  enum class Shape { box, capsule };
  ColliderId id;
  BodyId owner;
  Shape shape_kind = Shape::box;
  Vec3 centre;
  Quat rotation;
  Vec3 size;  // box: full size; capsule: {2 r, height, 2 r}
  bool trigger = false;
  bool enabled = true;
  std::uint32_t layer = all_layers;
  std::uint32_t mask = all_layers;
  std::optional<std::uint32_t> own_layer, own_mask;  // none: the owning body's
  std::unique_ptr<btCollisionShape> shape;
  // A static solid collider's object in the world, or a trigger's query object (never in the world).
  std::unique_ptr<btCollisionObject> object;
  int child_index = -1;   // solid collider on a body: its index in the body's compound, else -1
  bool in_world = false;  // static solid collider only
};

struct Body {
  BodyId id;
  float mass = 1;
  bool kinematic = false;
  bool use_gravity = true;
  float drag = 0;
  float angular_drag = 0;
  std::optional<Vec3> com_override;
  Vec3 com;  // current centre of mass, local to the pose
  std::uint32_t layer = all_layers;
  std::uint32_t mask = all_layers;
  bool enabled = true;
  bool in_world = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderId> colliders;  // every collider owned, in creation order
  std::vector<ColliderId> children;   // compound child index -> collider
  bool has_kinematic_target = false;
  btTransform kinematic_target;
  VehicleId vehicle;

  bool is_static() const { return !kinematic && mass <= 0; }
  bool is_dynamic() const { return !kinematic && mass > 0; }
};

struct Vehicle {
  VehicleId id;
  BodyId chassis;
  VehicleTuning tuning;
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> ray_vehicle;
  float throttle = 0, steer = 0, brake = 0;
  bool handbrake = false;
  float steer_angle_rad = 0;  // where the front wheels point now
  float max_speed_kmh;
  bool attached = false;
  // wheel_pose's answers, good while Impl::wheel_serial stays where it was when each was taken.
  mutable Pose wheel_poses[4];
  mutable std::uint64_t wheel_poses_at[4] = {0, 0, 0, 0};
};

struct TriggerPair {
  std::uint64_t key = 0;  // pair_key(trigger, other)
  ColliderId trigger, other;
  BodyId trigger_body, other_body;
  Vec3 point;
  float relative_speed = 0;
};

inline ContactEvent trigger_event(ContactEvent::Kind kind, const TriggerPair& p) {
  ContactEvent e;
  e.kind = kind;
  e.a = p.trigger;
  e.b = p.other;
  e.body_a = p.trigger_body;
  e.body_b = p.other_body;
  e.point = p.point;
  e.relative_speed = p.relative_speed;
  return e;
}

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // Bullet, in the order it must be built (and the reverse order torn down).
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  std::unique_ptr<btOverlapFilterCallback> pair_filter;
  btEmptyShape empty_shape;
  Vec3 gravity{0, -9.81f, 0};

  Slots<Body, BodyId> bodies;
  Slots<Collider, ColliderId> colliders;
  Slots<Vehicle, VehicleId> vehicles;
  std::vector<ColliderId> triggers;  // sorted by slot

  // Event state.
  std::vector<ContactEvent> events;
  std::vector<ContactEvent> pending_leaves;  // from disables and removals since the last step
  std::vector<TriggerPair> open_triggers;    // sorted by key
  std::vector<std::uint64_t> touching;       // solid pairs in contact, sorted
  struct PreStep {
    btVector3 linear{0, 0, 0}, angular{0, 0, 0}, com{0, 0, 0};
  };
  std::vector<PreStep> pre_step;  // per body id, taken just before each step

  Body* body(BodyId id, const char* what) const;
  Collider* collider(ColliderId id, const char* what) const;
  Vehicle* vehicle(VehicleId id, const char* what) const;

  Pose pose_of(const Body& b) const;
  btTransform bullet_transform(const Body& b, const Pose& pose) const;
  btTransform collider_world(const Collider& c) const;
  bool effectively_enabled(const Collider& c) const;

  void add_to_world(Body& b);
  void remove_from_world(Body& b);
  // Bullet's list of objects in the order it would have with the still colliders in it, which
  // live in its broadphase only (physics_world.cpp, add_still): a removal swaps the last object
  // of the whole list into the gap, and the moving objects are put back in the order that leaves,
  // so Bullet works through them as before.
  std::vector<btCollisionObject*> listed;
  void list(btCollisionObject& o);
  void unlist(btCollisionObject& o);
  void rebuild_shape(Body& b);
  void apply_mass(Body& b);
  void wake_around(const btVector3& aabb_min, const btVector3& aabb_max);
  void wake_around(const Body& b);

  // Ends the open pairs of a collider that leaves the world, reporting leaves with `cause`.
  void end_pairs(ColliderId id, ContactEvent::Cause cause);
  void forget_trigger(ColliderId id);  // from the sorted `triggers`
  ColliderId collider_of(const btCollisionObject* object, int child_index) const;

  // raycast.cpp: closest accepted solid collider on the segment.
  struct RayFilter {
    virtual ~RayFilter() = default;
    virtual bool accept(const btCollisionObject* object, const Collider& c) const = 0;
  };
  struct RayResult {
    ColliderId collider;
    const btCollisionObject* object = nullptr;
    float fraction = 0;
    btVector3 point, normal;
  };
  std::optional<RayResult> cast_ray(const btVector3& from, const btVector3& to,
                                    const RayFilter& filter) const;
  // The closest accepted hit among these candidates; of equal hits the collider with the lowest
  // slot, so the answer does not hang on the order the candidates were found in.
  std::optional<RayResult> closest_hit(const btVector3& from, const btVector3& to, const RayFilter& filter,
                                       const std::vector<const btCollisionObject*>& objects) const;

  // A wheel's ray looks at the static colliders of its neighbourhood, gathered from the broadphase
  // once and again only when a ray leaves the gathered box or a static collider came or went, and
  // at every body; the candidates are those whose broadphase box meets the ray's, as the
  // broadphase itself would answer, so the hit is the same.
  struct NearStatics {
    btVector3 lo{1, 1, 1}, hi{0, 0, 0};  // empty until gathered
    std::uint64_t revision = 0;
    std::vector<const btCollisionObject*> objects;
    std::uint64_t gathered = 0;  // counts the gatherings
    // The entries of body_boxes that meet the box, for the step and gathering named.
    std::uint64_t bodies_step = 0, bodies_gathered = 0;
    std::vector<std::size_t> bodies;
    std::vector<const btCollisionObject*> candidates;  // scratch of the last ray
  };
  std::optional<RayResult> cast_short_ray(const btVector3& from, const btVector3& to, const RayFilter& filter,
                                          NearStatics& near) const;
  std::uint64_t statics_revision = 1;  // moves whenever a static collider enters or leaves the world
  // The broadphase boxes of the bodies with solid colliders, taken at a step's first wheel ray:
  // they hold still while the vehicles act, so every wheel of the step tests the same list.
  struct BodyBox {
    btDbvtVolume box;
    const btCollisionObject* object;
  };
  std::uint64_t step_serial = 0;
  // Moves on whenever a wheel's pose may have changed: a step, a body placed, reshaped or
  // switched, a vehicle's geometry rewritten.
  std::uint64_t wheel_serial = 1;
  mutable std::uint64_t body_boxes_step = 0;
  mutable std::vector<BodyBox> body_boxes;
  // physics_world.cpp: the static tree rebuilt after a batch of changes.
  static constexpr std::uint64_t rebuild_after_changes = 64;
  // Below this many leaves Bullet joins a group bottom up, in the cube of its size: keep it small.
  static constexpr int static_tree_leaf_groups = 8;
  std::uint64_t statics_seen = 0, tree_revision = 1;
  int steps_since_statics = 0;
  void settle_static_tree();

  // events.cpp
  void take_pre_step();
  void gather_events();
  void gather_triggers(std::vector<ContactEvent>& out);
  void gather_collisions(std::vector<ContactEvent>& out);

  // vehicle.cpp
  void vehicles_before_step(float dt);
  void refresh_vehicle_geometry(Vehicle& v);
  void detach_vehicle(Vehicle& v);
  // A vehicle acts only on an enabled dynamic chassis: Bullet's wheels divide by the chassis mass.
  void sync_vehicle(Body& b);
  void destroy_vehicle(VehicleId id);
};

}  // namespace engine::physics
