#pragma once
// Overtaker: the line a racing driver holds on its route. Each step it looks at the cars on the
// road ahead (and those coming the other way) in the route's own terms, how far along and how far
// to the side, and picks where across the road to drive: on the route's lane, or a lane's width to
// either side where the road has a lane there and is not turning (the other lane, the road's
// width). A car it would catch soon in its line is passed on whichever side is clear; it moves
// back onto the route's lane once the car passed is well behind; only when every line is blocked
// does it ask to slow, to the speed of what it would hit.
// Pure logic on the network and the route; it moves nothing.
#include <limits>
#include <vector>

#include "roads/road_network.h"
#include "vehicle/road_planner.h"

namespace autopilot {

class Overtaker {
 public:
  // `progress`: metres along `route` where the car is, at `speed` m/s; `braking` (m/s^2) it
  // slows with.
  void step(const roads::RoadNetwork& network, const roads::Route& route, float progress, engine::Vec3 position,
            float speed, const std::vector<vehicle::RoadUser>& others, float braking, float dt);
  // Metres to the side of the route's lane it drives at now (positive: to the route's right).
  float offset() const { return offset_; }
  // The line it is moving to.
  float line() const { return line_; }
  // The fastest it may go for what is in the way in every line (km/h).
  float cap_kmh() const { return cap_kmh_; }
  // The route's sideways direction at `distance` (the way a positive offset goes).
  static engine::Vec3 side_at(const roads::Route& route, float distance);

 private:
  float offset_ = 0;
  float line_ = 0;
  float cap_kmh_ = std::numeric_limits<float>::infinity();
};

}  // namespace autopilot
