#pragma once
// MissionTarget: while its object is active, shows the player the way to a mission's next target,
// the first object of `targets` that is active: the guidance arrow over the player's car points at
// it, the route line runs to it along the road network's lanes, and the minimap's target marker
// stands on it. A mission lists its targets in the order they are met (checkpoints, a pick-up
// then its drop-off, the finish); as each one is switched off or destroyed the next takes over.
// With no target left, or once its object goes inactive, it lets go of the three. Left unset,
// the arrow, the line and the map are the scene's first of each.
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "game/hud/guidance_arrow.h"
#include "game/hud/minimap.h"
#include "game/hud/route_line.h"

class MissionTarget : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> targets;
  engine::Ref<GuidanceArrow> arrow;
  engine::Ref<RouteLine> line;
  engine::Ref<Minimap> minimap;
  std::string network = "city";
  bool draw_route = true;       // off: the arrow and the map only (a target off the roads)
  float reroute_distance = 30;  // metres off the drawn route before it is found again

  // The target shown now; null when none is.
  engine::GameObject* current() const;

  void on_start() override;
  void on_late() override;
  void on_disable() override;

 private:
  void show_route(engine::GameObject& car, engine::GameObject& target);
  void release();
  engine::GameObject* shown_ = nullptr;
  engine::GameObject* shown_car_ = nullptr;
};
