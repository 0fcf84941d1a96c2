#pragma once
// LaneDriver: the autopilot's hands and feet on the pedals and the wheel. Given a goal, it takes
// the quickest way there along the road network's lanes (roads::RoadNetwork::find_route) and
// works out, each step, the steering, throttle and brake a player would give:
// - it aims down its lane and drives at the planned speed (RoadPlanner: slower into corners,
//   waiting at red lights and behind the cars ahead in its lane);
// - off the lanes (a start in a car park) it creeps onto its route first; off the end of the
//   lanes (a goal beside the road) it creeps straight at the goal and stops on it;
// - `direct` goals are driven at straight, flat out (a box to hit, a car to ram);
// - with `pass_through` it keeps its speed through each goal (a gate) instead of stopping on it;
// - with `overtake` (a race) it waits for nobody: no giving way, no queueing, cars in its way
//   passed on another line across the road (overtaker.h);
// - told to stop (`hold`), it brakes to a standstill and stays there;
// - stuck against something with the pedal down, it backs off with the wheel the other way and
//   plans again.
// Pure logic: what it reads is handed in (CarState, the other cars); it moves nothing.
#include <memory>
#include <optional>
#include <vector>

#include "engine/components/input_sources.h"
#include "autopilot/overtaker.h"
#include "roads/road_network.h"
#include "vehicle/road_planner.h"

namespace autopilot {

struct CarState {
  engine::Vec3 position;
  engine::Vec3 forward{0, 0, 1};
  float forward_kmh = 0;  // along the nose, negative backwards
};

struct DriverSettings {
  float cruise_kmh = 50;        // never faster
  bool keep_limits = true;      // the roads' limits cap the cruise
  bool obey_signals = true;
  float arrive_radius = 3;      // m from the goal counts as there
  float approach_kmh = 14;      // off the lanes, onto the goal
  float replan_distance = 12;   // m off its route before it plans again
  float goal_moved = 10;        // m a goal may move before the route is planned again
  float stuck_seconds = 1.5f;   // pedal down without moving this long: back off
  float reverse_seconds = 1.2f;
  bool pass_through = false;    // goals are driven through at speed (gates), not stopped on
  float braking = 3.5f;         // m/s^2 it plans to slow with
  // Racing: no giving way at junctions or keeping behind the car ahead; cars in its way are
  // passed by another lane or the road's width (Overtaker), braked for only when no line is clear.
  bool overtake = false;
};

class LaneDriver {
 public:
  explicit LaneDriver(std::shared_ptr<const roads::RoadNetwork> network, DriverSettings settings = {});

  // Where to go. A goal that moved less than `goal_moved` keeps the route already planned.
  void head_for(engine::Vec3 goal, bool direct = false);
  void clear_goal();
  // Brakes to a standstill and stays there while set (a stop zone's prompt).
  void hold(bool on) { hold_ = on; }
  // A stop this many metres ahead (a STOP line): slows so as to stand still on it; none to drive on.
  void stop_in(std::optional<float> metres) { stop_in_ = metres; }

  engine::DriveInput step(const CarState& car, const std::vector<vehicle::RoadUser>& others, double seconds,
                          float dt);

  bool has_goal() const { return goal_.has_value(); }
  // At the goal and (nearly) at rest.
  bool arrived() const { return arrived_; }
  bool on_lanes() const { return planner_ != nullptr; }
  bool reversing() const { return reverse_left_ > 0; }
  int replans() const { return replans_; }
  // Racing: the line across the road it holds (Overtaker).
  const Overtaker& overtaker() const { return overtaker_; }
  DriverSettings& settings() { return settings_; }

 private:
  void plan_route(const CarState& car);
  engine::DriveInput pedals(const CarState& car, engine::Vec3 aim, float want_kmh) const;

  std::shared_ptr<const roads::RoadNetwork> network_;
  DriverSettings settings_;
  std::optional<engine::Vec3> goal_;
  bool direct_ = false;
  bool hold_ = false;
  std::optional<float> stop_in_;
  bool needs_route_ = false;
  bool arrived_ = false;
  bool joined_ = false;  // has been on its route since it was planned
  std::unique_ptr<vehicle::RoadPlanner> planner_;
  Overtaker overtaker_;
  engine::Vec3 planned_goal_;
  float stuck_for_ = 0;
  float reverse_left_ = 0;
  float reverse_steer_ = 0;
  int replans_ = 0;
};

// The signed angle (radians) from heading `a` to direction `b` in the ground plane; the sign is
// the steering's: positive steers right.
float heading_error(engine::Vec3 a, engine::Vec3 b);

}  // namespace autopilot
