/*
 * On start with a level number other than 0, switches off each listed object that still exists;
 * level 0 leaves them as they are.
 */
#include "game/level/free_roam_only.h"

#include "engine/core/reflect.h"
#include "game/frontend/main_menu.h"

void FreeRoamOnly::on_start() {
  if (MainMenu::Levelno == 0) return;
  for (const auto& o : objects)
    if (engine::GameObject* g = o.get()) g->set_active(false);
}

namespace {
const engine::Registration<FreeRoamOnly> free_roam_only_type("FreeRoamOnly", [](auto& t) {
  t.field("objects", &FreeRoamOnly::objects);
});
}  // namespace
