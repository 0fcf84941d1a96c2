#include "engine/core/event.h"

#include "engine/core/world.h"

namespace engine {

void EventList::fire() const {
  // Copies: a callback may change the list it was fired from.
  const std::vector<EventBinding> bound = bindings;
  const auto listeners = listeners_;
  for (const EventBinding& b : bound) {
    if (b.component.id) {
      Component* c = resolve_component(b.component.id);
      if (!c) continue;
      if (const HandlerInfo* h = c->type().handler(b.handler)) h->call(*c, b.argument);
    } else if (GameObject* o = resolve_object(b.object.id)) {
      if (b.handler == "SetActive") o->set_active(b.argument.is<bool>() && b.argument.as<bool>());
    }
  }
  for (const auto& fn : listeners) fn();
}

}  // namespace engine
