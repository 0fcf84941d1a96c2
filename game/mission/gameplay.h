#pragma once
// gameplay: the script on each player car. This first form holds only what the level director
// reaches through `instances`: the boarding ring, the finish music, the completion panels, the
// per-car celebration effects and exit markers, and the pick-up marker. The car's zone reactions
// and its mission sequences come with the mission scripts.
#include <vector>

#include "engine/core/world.h"

class gameplay : public engine::Component {
 public:
  // The script that started last; the director reaches the car side's objects through it.
  static inline engine::Ref<gameplay> instances;

  engine::Ref<engine::GameObject> EnteringRing;  // shown while the on-foot player can take this car
  engine::Ref<engine::GameObject> finishsound;
  engine::Ref<engine::GameObject> compnl;
  engine::Ref<engine::GameObject> compnl1;
  engine::Ref<engine::GameObject> pickdrop;
  std::vector<engine::Ref<engine::GameObject>> neweffect;      // by car number
  std::vector<engine::Ref<engine::GameObject>> PlayerExitPos;  // by car number

  void on_start() override;
};
