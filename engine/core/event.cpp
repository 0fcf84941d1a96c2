/*
 * Fires an event: each binding's target is looked up at its turn, so one destroyed by an earlier
 * callback is skipped, and the run-time listeners follow once all bindings are done.
 */
#include "engine/core/event.h"

#include "engine/core/world.h"

namespace engine {

void EventList::fire(const Value& dynamic) const {
  // Copies: a callback may change the list it was fired from.
  const std::vector<EventBinding> bound = bindings;
  const auto listeners = listeners_;
  for (const EventBinding& b : bound) {
    if (b.by_type) {
      World* world = World::current();
      Component* c = world ? world->find_first(*b.by_type) : nullptr;
      if (!c) continue;
      if (const HandlerInfo* h = c->type().handler(b.handler)) h->call(*c, b.argument.is_none() ? dynamic : b.argument);
    } else if (b.component.id) {
      Component* c = resolve_component(b.component.id);
      if (!c) continue;
      if (const HandlerInfo* h = c->type().handler(b.handler)) h->call(*c, b.argument.is_none() ? dynamic : b.argument);
    } else if (GameObject* o = resolve_object(b.object.id)) {
      const Value& arg = b.argument.is_none() ? dynamic : b.argument;
      // Only a true bool switches the object on; a missing argument or a value of another type
      // switches it off.
      if (b.handler == "SetActive") o->set_active(arg.is<bool>() && arg.as<bool>());
    }
  }
  for (const auto& fn : listeners) fn();
}

}  // namespace engine
