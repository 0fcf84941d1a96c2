#pragma once
// Streets: builds everything of the road network that stands in the city, under its own object,
// when the scene starts: the street surfaces (street_mesh.h), pavements a car can mount, street
// lamps, traffic lights at the signalled junctions, a bench at every kerbside stop, bridge decks
// and railings, and the elevated road's deck, railings and pillars. All of it comes from the
// network, so it always matches where the lanes are.
#include <string>

#include "engine/core/reflect.h"

namespace city {

class Streets : public engine::Component {
 public:
  std::string network = "city";
  float lamp_spacing = 34;  // m between street lamps along a road side

  int lamps() const { return lamps_; }
  int lights() const { return lights_; }

  void on_created() override;

 private:
  int lamps_ = 0;
  int lights_ = 0;
};

// TrafficLight: shows the network's signal for `lane` on its child lamps "Red", "Amber" and
// "Green" (bright when on, dark when off).
class TrafficLight : public engine::Component {
 public:
  std::string network = "city";
  int lane = -1;
  std::string showing() const;  // "red", "amber", "green" or ""

  void on_frame() override;

 private:
  int shown_ = -1;
};

}  // namespace city
