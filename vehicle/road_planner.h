#pragma once
// RoadPlanner: how a driver on the road network takes its route, step by step. Given where the car
// is and what the others around it do, it says where to aim and how fast to go:
// - along the route's lanes and turns, at the speed limit and slower into corners;
// - stopping at a red light (and at amber when it can stop in comfort);
// - giving way at a junction to a car already in it, or nearer to it from another road;
// - keeping its distance from the car ahead in its path, braking down to a stop rather than
//   running into it.
// Pure logic on the network (no physics): AiDriver feeds it each physics step.
#include <memory>
#include <vector>

#include "roads/road_network.h"

namespace vehicle {

// Another road user, as the planner sees it.
struct RoadUser {
  engine::Vec3 position;
  engine::Vec3 velocity;
  float half_length = 2.2f;
};

struct PlannerSettings {
  float target_speed = 50;  // km/h: never faster, whatever the limit
  bool keep_limits = true;  // the road's speed limits cap target_speed
  float braking = 4.5f;     // m/s^2 it plans to stop with
  float lookahead = 8;      // m ahead of the car it aims, plus a share of its speed
  float gap = 4;            // m left to the car ahead at a standstill, bumper to bumper
  float time_gap = 1.2f;    // s kept to the car ahead at speed
  float half_length = 2.2f; // the car's own half length
  bool obey_signals = true;
  float end_speed = 0;      // km/h still carried at the route's end (0: stops on it)
};

struct RoadPlan {
  enum class Wait { none, car_ahead, signal, junction, end };
  engine::Vec3 aim;
  float speed = 0;  // km/h to drive at now
  Wait waiting = Wait::none;
};

class RoadPlanner {
 public:
  RoadPlanner(std::shared_ptr<const roads::RoadNetwork> network, roads::Route route);
  const roads::Route& route() const { return route_; }
  const roads::RoadNetwork& network() const { return *network_; }
  // Metres along the route where the car is (past the length on a loop after a lap).
  float progress() const { return progress_; }
  bool arrived() const { return !route_.loop && progress_ >= route_.length() - 3; }

  RoadPlan plan(engine::Vec3 position, engine::Vec3 forward, float speed_ms, double seconds,
                const std::vector<RoadUser>& others, const PlannerSettings& settings);

 private:
  // The fastest speed (m/s) from which the car can still slow to `v_end` over `distance`.
  static float approach(float v_end, float distance, float braking);

  std::shared_ptr<const roads::RoadNetwork> network_;
  roads::Route route_;
  float progress_ = -1;
};

}  // namespace vehicle
