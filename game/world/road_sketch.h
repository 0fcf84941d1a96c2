#pragma once
// RoadSketch: a plain drawing of a road network for development scenes that have no city yet:
// each road a dark strip with lighter pavements along its kerb margins, each node a square.
// The city builder draws the real streets; this only shows where traffic and people go.
#include <string>

#include "engine/core/reflect.h"

namespace streets {

class RoadSketch : public engine::Component {
 public:
  std::string network = "city";
  void on_created() override;
};

}  // namespace streets
