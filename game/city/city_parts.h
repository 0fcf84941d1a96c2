#pragma once
// Helpers the city builders share: placing a static prop (a mesh, and a box collider where a car
// can hit it) and asking whether a patch of ground is clear of every road and its pavements.
#include <optional>
#include <string>

#include "engine/core/world.h"
#include "roads/road_network.h"

namespace city {

using engine::Vec3;

constexpr float kPavement = 3.0f;  // pavement width beside every road

struct Prop {
  Prop(std::string name_, std::string mesh_, Vec3 position_, float yaw = 0, engine::Color colour = {1, 1, 1, 1})
      : name(std::move(name_)), mesh(std::move(mesh_)), position(position_), yaw_deg(yaw), color(colour) {}
  std::string name;
  std::string mesh;
  Vec3 position;
  float yaw_deg = 0;
  engine::Color color{1, 1, 1, 1};
  std::optional<Vec3> collider;  // box size, standing on the prop's origin
  Vec3 collider_centre;          // when the box does not stand on the origin
  bool cast_shadows = true;
};

// Makes the prop as a child of `parent`.
engine::GameObject* place(engine::World& world, engine::GameObject& parent, const Prop& prop);

// A box collider without a mesh (decks, walls), rotated by yaw then pitch (degrees).
engine::GameObject* solid(engine::World& world, engine::GameObject& parent, const std::string& name, Vec3 centre,
                          Vec3 size, float yaw_deg, float pitch_deg = 0);

// Distance on the ground from the rectangle [lo, hi] (x and z; y ignored) to the nearest road's
// paved edge (its width and pavements); negative inside one. With `enough_below`, the search stops
// once it finds a road nearer than that and returns that road's distance (a lot asking for half a
// metre of room needs no more).
float clearance(const roads::RoadNetwork& net, Vec3 lo, Vec3 hi, float enough_below = -1e30f);

// Yaw (degrees) that turns +Z towards `direction` on the ground.
float yaw_towards(Vec3 direction);

// A small deterministic hash: every run builds the same city.
uint32_t hash(uint32_t a, uint32_t b, uint32_t c = 0);

}  // namespace city
