#pragma once
// Spawning: a deep copy of a template's hierarchy and components, with the references that point
// inside the template remapped to the copy. Built and wired first, activated together, so the
// copy's creation steps see every reference. World::spawn forwards here.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/id.h"

namespace engine {

class World;
class GameObject;
class Component;

class Spawner {
 public:
  explicit Spawner(World& world) : world_(world) {}
  // The copy takes the original's world pose. Refused (nothing made, an error logged) when
  // `parent` is the original or inside it.
  GameObject* spawn(const GameObject& original, GameObject* parent = nullptr);
  GameObject* spawn(const GameObject& original, Vec3 position, Quat rotation);

 private:
  // Original ids to the ids of their copies, keyed by index and generation.
  using IdMap = std::unordered_map<std::uint64_t, Id>;
  GameObject* copy_tree(const GameObject& source, GameObject* into);
  void copy_fields(const Component& from, Component& to) const;

  World& world_;
  IdMap objects_;
  IdMap components_;
  std::vector<std::pair<const Component*, Component*>> pairs_;  // originals and their copies
};

}  // namespace engine
