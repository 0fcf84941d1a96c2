#pragma once
// FreeRoamOnly: objects that belong to free roam only, such as the mission offer zones. When the
// gameplay scene starts in a mission level they are switched off, so the mission's own roads are
// free of them; the level director's exits back into the city switch them on again.
#include <vector>

#include "engine/core/world.h"

class FreeRoamOnly : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> objects;

  void on_start() override;
};
