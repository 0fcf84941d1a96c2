#pragma once
// AiDriver: drives the Car on its object without a player. Two jobs:
// - race opponent: follows the markers (the children of `path`, in order, or the `markers` list)
//   at `target_speed`, round and round when `loop` is on, slowing for corners ahead;
// - police: with `chase` set (and active), drives at the chased object instead; given markers too,
//   it follows them while a building hides the chased object and goes straight once it sees it.
//   `chase_player` chases the car that takes the player's input when `chase` is unset. On the
//   road network a chase takes the quickest way along the lanes to the chased car, planned again
//   as it gets away, and goes straight for it once it sees it within `sight_distance`.
// - on the road network: with `network` set (a network name, "city") it drives the lanes of the
//   named route `road_route` (round and round when the route loops), or the quickest way to
//   `destination`, at the speed limits (capped by target_speed), stopping at red lights, giving
//   way at junctions and keeping its distance from the cars ahead (vehicle/road_planner.h).
//   Changing network, road_route or destination takes a new route at the next physics step.
// When it makes no headway it backs up with the wheel turned the other way; if it gets no closer to
// the marker it heads for within `reset_seconds` (or it lies on its roof), it is put back on the
// marker nearest to it, facing the next one, at rest.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "vehicle/car.h"
#include "vehicle/road_planner.h"

namespace vehicle {

class AiDriver : public engine::Component {
 public:
  engine::Ref<engine::GameObject> path;                  // markers are its active children
  std::vector<engine::Ref<engine::GameObject>> markers;  // used instead of `path` when not empty
  bool loop = true;
  float target_speed = 80;   // km/h on a straight
  float corner_speed = 35;   // km/h through a right-angle corner
  float braking = 7;         // m/s^2 it plans to brake with before a corner
  float reach_radius = 7;    // m: a marker counts as reached this close
  float lookahead = 9;       // m: how far along the road it aims
  engine::Ref<engine::GameObject> chase;
  float chase_slowdown = 12;  // m: eases off this close to the chased object
  bool chase_player = false;  // with `chase` unset: chase the player's car
  float sight_distance = 40;  // m: on the road network, goes straight for a chased car this close
  float replan_distance = 25; // m the chased car may get from the planned way's end
  float stuck_seconds = 1.2f;
  float reverse_seconds = 1.3f;
  float reset_seconds = 5;
  // On the road network.
  std::string network;                            // e.g. "city" (content/roads/city.yaml)
  std::string road_route;                         // a named route of the network
  engine::Ref<engine::GameObject> destination;    // else: the quickest way here
  bool keep_limits = true;
  bool obey_signals = true;
  float follow_gap = 4;    // m to the car ahead at a standstill
  float time_gap = 1.2f;   // s to the car ahead at speed

  // Read-only progress.
  int laps() const;
  int next_marker() const { return next_; }
  int markers_reached() const { return reached_; }
  int resets() const { return resets_; }
  bool reversing() const { return reverse_left_ > 0; }
  float route_progress() const { return planner_ ? planner_->progress() : 0; }
  bool arrived() const { return planner_ && planner_->arrived(); }
  // What holds it still on the road: "", "car", "signal", "junction" or "end".
  std::string waiting() const;
  // What it chases now: `chase`, else the player's car when `chase_player` is on; null when none.
  engine::GameObject* prey() const;
  // Drives this route from now on (traffic and tests hand routes over in code).
  void drive_route(std::shared_ptr<const roads::RoadNetwork> net, roads::Route route);

  void on_enable() override;
  void on_physics() override;
  void on_disable() override;

  // Puts the car on the marker nearest to it, at rest, facing the next marker.
  void reset_to_nearest_marker();

 private:
  std::vector<engine::GameObject*> route() const;
  engine::Ref<Car> car_;  // the Car it drives, kept once found
  engine::DriveInput plan(Car& car, const std::vector<engine::GameObject*>& route, float dt);
  int nearest(const std::vector<engine::GameObject*>& route) const;
  bool sees(const engine::GameObject& prey) const;
  void pick_marker(const std::vector<engine::GameObject*>& route);
  // Road mode: the planner for the configured route, made at the first physics tick.
  bool make_road_route();
  // The speed (km/h) to drive at now, going at `speed_ms` along its heading; the point to aim at
  // goes to road_aim_.
  float plan_on_roads(float speed_ms, float dt);
  void reset_onto_route();
  // Road mode with a prey: the quickest way to it, planned again once it has got away.
  bool make_chase_route(engine::GameObject& prey);
  std::vector<RoadUser> road_users() const;

  int next_ = -1;
  int reached_ = 0;
  int laps_ = 0;
  int resets_ = 0;
  float stuck_for_ = 0;
  float reverse_left_ = 0;
  float reverse_steer_ = 0;
  float no_progress_for_ = 0;
  float best_distance_ = -1;  // closest it has come to the marker it heads for
  float upside_down_for_ = 0;
  std::unique_ptr<RoadPlanner> planner_;
  bool road_route_tried_ = false;
  bool given_route_ = false;  // handed over by drive_route(): the fields do not replace it
  std::string planned_network_, planned_route_;
  engine::Ref<engine::GameObject> planned_destination_;
  RoadPlan::Wait waiting_ = RoadPlan::Wait::none;
  float best_progress_ = 0;
  std::vector<RoadUser> users_;
  float users_age_ = 0;
  engine::Vec3 road_aim_;
  engine::Vec3 chase_planned_at_;  // where the prey was when its way was planned
  float chase_route_age_ = 0;
  bool chase_route_ = false;       // the planner holds a way to the prey
};

}  // namespace vehicle
