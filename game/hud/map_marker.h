#pragma once
// MapMarker: an object that shows on the minimap while it is active. It stands where its object
// stands, or, with `follow_tag`, where the first active car with that tag drives (and shows
// nowhere while no such car is out), so a mission can switch a moving car's marker on and off
// without holding the car.
#include <string>

#include "engine/core/reflect.h"

class MapMarker : public engine::Component {
 public:
  std::string picture = "hud.marker.police";
  std::string follow_tag;

  // The object whose place the marker shows; null when it shows nowhere.
  const engine::GameObject* shown_at() const;
};
