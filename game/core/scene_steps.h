#pragma once
// Steps the game's scripts share on scene objects: an unset reference or a missing list entry
// skips the step instead of failing the flow.
#include <cstddef>
#include <vector>

#include "engine/core/world.h"

namespace scene_steps {

inline void show(engine::GameObject* object, bool on) {
  if (object) object->set_active(on);
}
inline void show(const engine::Ref<engine::GameObject>& object, bool on) { show(object.get(), on); }

inline engine::GameObject* entry(const std::vector<engine::Ref<engine::GameObject>>& list, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(index)].get();
}

// Enables or disables the script of type T on `holder` (a countdown on its level root, say).
template <typename T>
void enable_script(const engine::Ref<engine::GameObject>& holder, bool on) {
  if (T* script = holder ? holder->get<T>() : nullptr) script->set_enabled(on);
}

}  // namespace scene_steps
