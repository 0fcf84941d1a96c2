#pragma once
// Ref<T>: a handle to a scene object or a component that reads as none once its target is
// destroyed. Scripts hold Refs, never raw pointers, across frames.
#include <type_traits>

#include "engine/core/id.h"

namespace engine {

class GameObject;
class Component;

GameObject* resolve_object(Id id);
Component* resolve_component(Id id);

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { *this = target; }
  Ref& operator=(T* target) {
    id_ = target ? id_of(target) : Id{};
    return *this;
  }

  T* get() const {
    if (!id_) return nullptr;
    if constexpr (std::is_base_of_v<GameObject, T> || std::is_same_v<T, GameObject>) {
      return static_cast<T*>(resolve_object(id_));
    } else {
      return static_cast<T*>(resolve_component(id_));
    }
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  Id id() const { return id_; }
  static Ref from_id(Id id) {
    Ref r;
    r.id_ = id;
    return r;
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

 private:
  static Id id_of(T* target);
  Id id_{};
};

}  // namespace engine
