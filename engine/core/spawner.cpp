/*
 * Copies an object tree in two passes. The first creates the objects and components, recording
 * which copy belongs to which original; the second copies field values and uses those records to
 * redirect references. The records are members shared by both passes and describe only the latest
 * spawn. Construction stays open throughout, so activation waits for finished wiring.
 */
#include "engine/core/spawner.h"

#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// The index fills the high half and the generation the low: index 3, generation 2 gives
// 12884901890. A reused index with a new generation is thus a different key.
std::uint64_t key_of(Id id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }

// An id without a copy comes back unchanged, so references to things outside the template keep
// their target.
Id remap(Id id, const std::unordered_map<std::uint64_t, Id>& map) {
  auto it = map.find(key_of(id));
  return it == map.end() ? id : it->second;
}

Value remap_value(const Value& v, const std::unordered_map<std::uint64_t, Id>& objects,
                  const std::unordered_map<std::uint64_t, Id>& components) {
  if (auto* h = v.get_if<ObjectHandle>()) return ObjectHandle{remap(h->id, objects)};
  if (auto* h = v.get_if<ComponentHandle>()) return ComponentHandle{remap(h->id, components)};
  if (auto* l = v.get_if<ValueList>()) {
    ValueList out;
    for (auto& item : *l) out.push_back(remap_value(item, objects, components));
    return out;
  }
  return v;
}

}  // namespace

GameObject* Spawner::spawn(const GameObject& original, Vec3 position, Quat rotation) {
  // Opened around the inner spawn's own pair, so the pose is set before this outer construction
  // ends.
  world_.begin_construction();
  GameObject* copy = spawn(original, nullptr);
  copy->set_pose(position, rotation);
  world_.end_construction();
  return copy;
}

GameObject* Spawner::spawn(const GameObject& original, GameObject* parent) {
  // A copy placed inside its own template would be copied again as it grows, without end.
  for (const GameObject* p = parent; p; p = p->parent())
    if (p == &original) {
      log::error("{}: cannot spawn a copy inside itself ({})", original.path(), parent->path());
      return nullptr;
    }
  world_.begin_construction();
  objects_.clear();
  components_.clear();
  pairs_.clear();
  GameObject* top = copy_tree(original, parent);
  // The copied local pose lacks the original's parents: at x 2 under a parent at x 5, the copy
  // would land at 2, not 7.
  if (!parent) top->set_pose(original.position(), original.rotation());
  // Fields once the whole tree exists, so references inside it find their copies.
  for (auto& [from, to] : pairs_) copy_fields(*from, *to);
  world_.end_construction();
  return top;
}

GameObject* Spawner::copy_tree(const GameObject& source, GameObject* into) {
  // Under construction nothing is activated yet: flags are set without callbacks.
  GameObject* o = world_.create_object(source.name(), into);
  o->set_tag(source.tag());
  o->set_active(source.active_self());
  o->local() = source.local();
  objects_.emplace(key_of(source.id()), o->id());
  for (auto& c : source.components()) {
    // Types that cannot be created, such as abstract ones, are skipped and get no entry in the
    // map.
    if (!c->type().create) continue;
    Component* made = o->add(c->type());
    made->set_enabled(c->enabled());
    components_.emplace(key_of(c->id()), made->id());
    pairs_.emplace_back(c.get(), made);
  }
  for (GameObject* k : source.children()) copy_tree(*k, o);
  return o;
}

void Spawner::copy_fields(const Component& from, Component& to) const {
  for (const TypeInfo* t = &from.type(); t; t = t->base) {
    for (const FieldInfo& f : t->fields) {
      // Events need their own path because their set function does nothing; the bindings are
      // copied whole, then retargeted.
      if (f.events) {
        EventList* src = f.events(const_cast<Component&>(from));
        EventList* dst = f.events(to);
        dst->bindings = src->bindings;
        for (auto& b : dst->bindings) {
          b.object.id = remap(b.object.id, objects_);
          b.component.id = remap(b.component.id, components_);
        }
      } else if (f.set) {
        f.set(to, remap_value(f.get(from), objects_, components_));
      }
    }
  }
}

}  // namespace engine
