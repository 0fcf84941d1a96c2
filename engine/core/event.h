#pragma once
// EventList: an ordered list of callbacks set in the scene (a target component's registered
// handler with an optional argument, or an object's `SetActive`) plus listeners added at run time.
// A binding may name its target by type instead ("@Type" in a scene file): firing then calls the
// first such component of the running scene, so a prefab's buttons can reach a script that another
// file of the scene holds. Firing calls them in order; a binding whose target is gone is skipped.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/value.h"

namespace engine {

struct TypeInfo;

struct EventBinding {
  ObjectHandle object;        // the target object (for `SetActive`, and the owner of `component`)
  ComponentHandle component;  // the target component, none for object handlers
  std::string handler;
  Value argument;
  const TypeInfo* by_type = nullptr;  // set: the target is the scene's first component of this type
};

class EventList {
 public:
  std::vector<EventBinding> bindings;

  void add_listener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  void remove_all_listeners() { listeners_.clear(); }
  // Bindings without an argument of their own get `dynamic` (a slider's value, say).
  void fire(const Value& dynamic = {}) const;
  bool empty() const { return bindings.empty() && listeners_.empty(); }
  std::size_t size() const { return bindings.size() + listeners_.size(); }

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
