#pragma once
// The world's components by type, so that World::find_all and find_first cost what they return
// instead of a walk of the whole hierarchy with a type test per component.
//
// Every component of an object in the hierarchy sits in the bucket of its exact type from the
// moment it is attached until it leaves the hierarchy (its own destruction, or its object's once
// that is taken off its parent's children). A query gathers the buckets whose type is the asked
// type or derives from it (tested once per pair of types, on a member), and keeps its answer in
// hierarchy order (depth first, an object's components in their order before its children), as
// a walk would find them. The answer is sorted again only after a member of those buckets came,
// went or moved in the hierarchy; the active filter is applied again only after an object's
// activity changed somewhere.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class GameObject;
struct TypeInfo;

class ComponentIndex {
 public:
  ComponentIndex();
  ~ComponentIndex();
  ComponentIndex(const ComponentIndex&) = delete;
  ComponentIndex& operator=(const ComponentIndex&) = delete;

  void add(Component& c);
  void remove(Component& c);
  // `top` and everything under it changed place in the hierarchy.
  void moved(const GameObject& top);
  // Some object's activity in the hierarchy changed.
  void activity_changed() { ++activity_clock_; }

  // The components that are `type` or derive from it, in hierarchy order; only those whose
  // object and all its parents are active unless `include_inactive`.
  std::vector<Component*> all(const TypeInfo& type, bool include_inactive) const;
  Component* first(const TypeInfo& type) const;  // the first active one
  std::size_t size() const { return members_; }

 private:
  struct Bucket {
    const TypeInfo* type = nullptr;
    std::vector<Component*> members;  // in no order; a component knows its slot
    std::uint64_t changed_at = 0;     // the clock at its last change of members or their places
  };
  struct Query;
  static bool before(const GameObject& a, const GameObject& b);  // in hierarchy order
  Bucket& bucket_of(const TypeInfo& exact);
  Query& query_of(const TypeInfo& type) const;
  const std::vector<Component*>& sorted(Query& q) const;
  const std::vector<Component*>& active(Query& q) const;
  void changed(Bucket& b) { b.changed_at = ++clock_; }

  std::unordered_map<const TypeInfo*, std::unique_ptr<Bucket>> buckets_;
  std::vector<Bucket*> bucket_order_;  // as they were first needed: queries look at new ones only
  mutable std::unordered_map<const TypeInfo*, std::unique_ptr<Query>> queries_;
  std::uint64_t clock_ = 1;           // ticks with every change of membership or place
  std::uint64_t activity_clock_ = 1;  // ticks with every change of activity
  std::size_t members_ = 0;
};

}  // namespace engine
