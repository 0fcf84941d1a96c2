#pragma once
// WaterSurface: a pond, canal or harbour basin. It puts a water mesh ("water.WxD") on its object,
// which the renderer draws with animated ripples that mirror the scene around it, the sky and the
// sun, clearer when looked straight down and mirror-like towards the horizon. The object's +Y is
// the water's up; keep it level.
#include "engine/core/reflect.h"
#include "engine/core/world.h"

class WaterSurface : public engine::Component {
 public:
  engine::Vec3 size{40, 0, 40};  // metres along X and Z (Y unused)
  engine::Color tint{0.05f, 0.22f, 0.3f, 1};  // the water's own colour, seen looking down

  // The mesh name for the current size.
  std::string mesh_name() const;
  void on_created() override;
  void on_enable() override;
};
