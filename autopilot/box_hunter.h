#pragma once
// BoxHunter: the autopilot's line through a field of boxes, taking the ones of its colour and
// none of the others. A car cannot turn onto a box that lies inside its turning circle (it would
// circle it for ever), and its arc onto a box may sweep another box on the way; so each step it
// tries, for every box of its colour, a turn either way after a straight run-up of a few metres,
// the way a car of its turning radius would drive it, and takes the shortest line that keeps
// clear of every box of the wrong colour. It answers with the wheel and the pedals for the first
// part of that line (straight, or the turn), planned again next step.
// Stuck against something with the pedal down, it backs off with the wheel the other way.
// Pure logic: what it reads is handed in; it moves nothing.
#include <optional>
#include <vector>

#include "autopilot/lane_driver.h"
#include "engine/components/input_sources.h"

namespace autopilot {

struct HuntSettings {
  float turn_radius = 6;     // m, the car's at turning speed, until measured
  float turn_kmh = 26;       // speed through the turns
  float straight_kmh = 40;   // speed on a straight line at a box
  float clearance = 2.5f;    // m the line keeps from a box of the wrong colour (centre to centre)
  float hit_radius = 1.4f;   // m from a box's centre that touches it
  float reach = 90;          // m: boxes farther off are not planned for
  float stuck_seconds = 1.5f;
  float reverse_seconds = 1.2f;
};

// One line: a full-lock swerve of `swerve` radians (positive to the right; 0 for none), a
// straight run-up of `run_up` metres, then a full turn to `turn` (+1 right, -1 left) until the
// box lies dead ahead, then straight on to it; `length` in metres. The swerve is tried only
// when no line without one is clear.
struct HuntLine {
  int target = -1;  // index into the boxes to take
  float swerve = 0;
  float run_up = 0;
  float turn = 1;
  float length = 0;
};

class BoxHunter {
 public:
  explicit BoxHunter(HuntSettings settings = {}) : settings_(settings) {}

  // The shortest clear line from the car to one of `take`, none when no box of them is within
  // reach by a clear line.
  std::optional<HuntLine> plan(const CarState& car, const std::vector<engine::Vec3>& take,
                               const std::vector<engine::Vec3>& avoid) const;

  // The wheel and pedals for this step; no line (nothing to take) stands still.
  engine::DriveInput step(const CarState& car, const std::vector<engine::Vec3>& take,
                          const std::vector<engine::Vec3>& avoid, float dt);

  // The turning radius, measured from the car's own turns at full lock.
  float turn_radius() const { return settings_.turn_radius; }
  const std::optional<HuntLine>& line() const { return line_; }

 private:
  std::optional<float> trace(const CarState& car, engine::Vec3 box, float swerve, float run_up, float turn,
                             const std::vector<engine::Vec3>& avoid) const;
  void measure_turn(const CarState& car, float dt);

  HuntSettings settings_;
  std::optional<HuntLine> line_;
  engine::Vec3 driven_box_{0, 0, 0};  // the box the line being driven goes to
  engine::Vec3 last_forward_{0, 0, 0};
  float last_steer_ = 0;
  float stuck_for_ = 0;
  float reverse_left_ = 0;
  float reverse_steer_ = 0;
};

}  // namespace autopilot
