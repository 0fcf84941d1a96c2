#pragma once
// Single-instance bases. SingletonPresistent<T>: one T for the whole run, kept across scene loads;
// a copy met in a later scene removes itself. Singleton<T>: one T per scene, found or created on
// demand. Each instantiation has its own statics; once the game has begun to quit, GetInstance
// returns none and creates nothing, so late callers skip their work.
#include "engine/core/world.h"

namespace Quorvel::Singleton {

namespace detail {
// Finds the first active T of the loaded scenes, or makes one on a new object named after T.
template <typename T>
T* find_or_create() {
  engine::World& w = engine::world();
  if (T* found = w.find_first<T>()) return found;
  engine::GameObject* holder = w.create_object(engine::type_of<T>().name);
  return holder->add<T>();
}
}  // namespace detail

template <typename T>
class SingletonPresistent : public engine::Component {
 public:
  static inline engine::Ref<T> instance;
  static inline bool m_applicationIsQuitting = false;

  static T* GetInstance() {
    if (quitting()) return nullptr;
    if (!instance) instance = lookup();
    return instance.get();
  }

  void on_created() override { OnCreated(); }

 protected:
  // The creation step: runs when a T is created, placed in a scene or added by GetInstance.
  virtual void OnCreated() {
    engine::World& w = object().world();
    if (!instance) {
      instance = static_cast<T*>(this);
      w.mark_persistent(&object());
    } else if (instance.get() != this) {
      w.destroy(&object());  // the duplicate from a later scene
    } else {
      w.mark_persistent(&object());
    }
  }

 private:
  static bool quitting() {
    if (!m_applicationIsQuitting && engine::World::current() && engine::world().quitting())
      m_applicationIsQuitting = true;
    return m_applicationIsQuitting;
  }
  static T* lookup() {
    // A duplicate waiting for its end-of-frame destruction is not an instance.
    engine::World& w = engine::world();
    for (engine::Component* c : w.find_all(engine::type_of<T>()))
      if (!c->object().destroy_pending()) return static_cast<T*>(c);
    // The new component's creation step keeps it as the instance.
    w.create_object(engine::type_of<T>().name)->template add<T>();
    return instance.get();
  }
};

template <typename T>
class Singleton : public engine::Component {
 public:
  static inline engine::Ref<T> instance;
  static inline bool m_applicationIsQuitting = false;

  static T* GetInstance() {
    if (!m_applicationIsQuitting && engine::World::current() && engine::world().quitting())
      m_applicationIsQuitting = true;
    if (m_applicationIsQuitting) return nullptr;
    if (!instance) instance = detail::find_or_create<T>();
    return instance.get();
  }
};

}  // namespace Quorvel::Singleton
