#pragma once
// AiDriver: drives the Car on its object without a player. Two jobs:
// - race opponent: follows the markers (the children of `path`, in order, or the `markers` list)
//   at `target_speed`, round and round when `loop` is on, slowing for corners ahead;
// - police: with `chase` set (and active), drives at the chased object instead; given markers too,
//   it follows them while a building hides the chased object and goes straight once it sees it.
// When it makes no headway it backs up with the wheel turned the other way; if it gets no closer to
// the marker it heads for within `reset_seconds` (or it lies on its roof), it is put back on the
// marker nearest to it, facing the next one, at rest.
#include <vector>

#include "engine/core/reflect.h"
#include "vehicle/car.h"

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
  float stuck_seconds = 1.2f;
  float reverse_seconds = 1.3f;
  float reset_seconds = 5;

  // Read-only progress.
  int laps() const { return laps_; }
  int next_marker() const { return next_; }
  int markers_reached() const { return reached_; }
  int resets() const { return resets_; }
  bool reversing() const { return reverse_left_ > 0; }

  void on_enable() override;
  void on_physics() override;
  void on_disable() override;

  // Puts the car on the marker nearest to it, at rest, facing the next marker.
  void reset_to_nearest_marker();

 private:
  std::vector<engine::GameObject*> route() const;
  engine::DriveInput plan(Car& car, const std::vector<engine::GameObject*>& route, float dt);
  int nearest(const std::vector<engine::GameObject*>& route) const;
  bool sees(const engine::GameObject& prey) const;
  void pick_marker(const std::vector<engine::GameObject*>& route);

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
};

}  // namespace vehicle
