#pragma once
// LayBy: a pull-in beside the kerb where a car leaves the traffic to stop, built when the scene
// starts on the pavement of one side of a road: the paved bay (the pavement's width, `length`
// long) with its white edge lines, a dropped kerb down to the road so a car drives in rather than
// mounts it, and a bay sign at its back. The street lamps that stood there are taken away. The
// object is placed by the bay itself from the road network (its own position in the scene is
// ignored), so the bay always lies just off the lanes whatever the road's width.
//
// Local frame of the built bay: +Z points away from the road, +X along it; y 0 is the road.
#include <optional>
#include <string>

#include "engine/core/reflect.h"
#include "roads/road_network.h"

namespace city {

// Where the bay stands: the middle of its floor on the ground, and the direction away from the
// road. Empty when the road or side is unknown.
struct LayByPlace {
  engine::Vec3 centre;
  engine::Vec3 out;    // unit, on the ground, away from the road
  engine::Vec3 along;  // unit, on the ground, along the road
  float depth = 0;     // from the kerb to the back of the bay
};
std::optional<LayByPlace> lay_by_place(const roads::RoadNetwork& net, const std::string& road, float at,
                                       const std::string& side);

class LayBy : public engine::Component {
 public:
  std::string network = "city";
  std::string road;               // the road's id
  float at = 0.5f;                // share of the road's length where the bay's middle is
  std::string side = "forward";   // the kerb of the lanes running from -> to, or "backward"
  float length = 12;              // m along the kerb

  bool built() const { return built_; }

  void on_created() override;
  void on_start() override;

 private:
  bool built_ = false;
};

}  // namespace city
