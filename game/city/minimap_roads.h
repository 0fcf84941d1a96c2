#pragma once
// MinimapRoads: hands every road of the named network to a minimap when the scene starts, so the
// map shows the same streets the city is built from.
#include <string>

#include "engine/core/reflect.h"
#include "game/hud/minimap.h"

namespace city {

class MinimapRoads : public engine::Component {
 public:
  std::string network = "city";
  engine::Ref<Minimap> minimap;  // unset: the Minimap on this object

  int roads() const { return roads_; }  // how many were handed over

  void on_start() override;

 private:
  int roads_ = 0;
};

}  // namespace city
