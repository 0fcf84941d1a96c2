#pragma once
// Value types of the physics world. Units: metres, seconds, kilograms, newtons. Axes as everywhere in
// the engine: +Y up, +Z forward, +X right.
#include "engine/base/math.h"

#include <compare>
#include <cstdint>
#include <optional>

namespace engine::physics {

// An id names a slot and the generation of its holder. Slots are reused once freed (a city spawns
// and retires traffic all session long, and the world outlives scene loads), and each reuse bumps
// the slot's generation, so a stale id held by the bridge never reaches a newer body. A
// default-constructed id is "none".
template <typename Tag>
struct Id {
  static constexpr std::uint32_t none_value = 0xFFFFFFFFu;
  std::uint32_t value = none_value;  // the slot
  std::uint32_t generation = 0;

  constexpr bool valid() const { return value != none_value; }
  constexpr explicit operator bool() const { return valid(); }
  // One number for maps keyed by id.
  constexpr std::uint64_t key() const { return (std::uint64_t{generation} << 32) | value; }
  // NOLINTNEXTLINE(modernize-use-nullptr): no pointer here; clang-tidy 14 misreads the defaulted <=>
  friend constexpr auto operator<=>(Id, Id) = default;
};

using BodyId = Id<struct BodyTag>;
using ColliderId = Id<struct ColliderTag>;
using VehicleId = Id<struct VehicleTag>;

inline constexpr BodyId no_body{};
inline constexpr std::uint32_t all_layers = 0xFFFFFFFFu;

struct Pose {
  Vec3 position;
  Quat rotation;
  friend bool operator==(const Pose&, const Pose&) = default;
};

// Two colliders interact when each one's layer bits meet the other's mask.
struct BodyDesc {
  float mass = 1;          // kg; 0 without `kinematic` makes a static body
  bool kinematic = false;  // moved by the bridge (set_kinematic_target), pushes dynamic bodies
  bool use_gravity = true;
  float drag = 0;  // velocity factor 1 / (1 + drag * step) per step
  float angular_drag = 0.05f;
  Pose pose;
  // Local to the pose. None: the volume-weighted centre of the body's solid colliders.
  std::optional<Vec3> centre_of_mass;
  std::uint32_t layer = all_layers;
  std::uint32_t mask = all_layers;
};

// A box collider. On a body, centre and rotation are local to the body's pose; without a body (a
// static collider) they are in world space.
struct BoxDesc {
  Vec3 centre;
  Vec3 size{1, 1, 1};  // full edge lengths
  Quat rotation;
  bool trigger = false;
  // None: the owning body's bits (all layers for a static collider). Contact between two bodies is
  // filtered by the bodies' bits; a box's own bits further filter triggers and ray casts.
  std::optional<std::uint32_t> layer;
  std::optional<std::uint32_t> mask;
};

struct ContactEvent {
  enum Kind : std::uint8_t { trigger_enter, trigger_stay, trigger_leave, collision_enter };
  // Why a pair left: it moved apart, or one side was disabled (collider or body) or removed
  // (collider removed, body destroyed) between steps.
  enum class Cause : std::uint8_t { separated, disabled, removed };

  Kind kind = trigger_enter;
  ColliderId a, b;                 // trigger events: a is the trigger; collision_enter: a < b
  BodyId body_a, body_b;           // owners of a and b, none for static colliders
  Vec3 point;                      // world space: the contact, or for triggers the centre of b
  float relative_speed = 0;        // m/s; for collisions, of the contact points just before the step
  Cause cause = Cause::separated;  // meaningful for trigger_leave only

  friend bool operator==(const ContactEvent&, const ContactEvent&) = default;
};

struct RayHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;  // from the ray's start, metres
  ColliderId collider;
  BodyId body;  // none for a static collider
};

}  // namespace engine::physics
