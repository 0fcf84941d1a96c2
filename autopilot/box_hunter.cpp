/*
 * Steers a car onto boxes by driving candidate lines in simulation and following the shortest one
 * that stays clear. Each step first refines the turning radius from the previous step's steering,
 * then either carries on a timed reverse or plans afresh, turns the chosen line into wheel and
 * pedals, and finally counts time spent stuck. Planning changes no members, but it reads the line
 * and box of the previous step, so these must not be overwritten before it has run.
 */
#include "autopilot/box_hunter.h"

#include <algorithm>
#include <cmath>

namespace autopilot {

namespace {

using engine::Vec3;

constexpr float kmh_per_ms = 3.6f;
constexpr float two_pi = 6.2831853f;
constexpr float trace_step = 0.75f;          // m between the traced points of a line
constexpr float run_ups[] = {0, 3, 6, 10, 15};  // m of straight before the turn
constexpr float swerves[] = {0.45f, -0.45f, 0.9f, -0.9f};  // radians turned first, round a box in the way
constexpr float keep_line_slack = 3;         // m a new line must save to replace the one driven

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

Vec3 unit(Vec3 v) {
  const float l = v.length();
  return l > 1e-5f ? v * (1 / l) : Vec3{0, 0, 1};
}

// `h` turned by `a` radians to the right.
Vec3 turned(Vec3 h, float a) {
  const Vec3 right{h.z, 0, -h.x};
  return unit(h * std::cos(a) + right * std::sin(a));
}

}  // namespace

std::optional<float> BoxHunter::trace(const CarState& car, Vec3 box, float swerve, float run_up, float turn,
                                      const std::vector<Vec3>& avoid) const {
  // Traced a tenth wider than the measured circle, so the real car has some lock in hand: a radius
  // of 6 m is traced at 6.6 m, about 0.114 radians per point.
  const float radius = settings_.turn_radius * 1.1f;
  const float dtheta = trace_step / radius;
  Vec3 p = flat(car.position);
  Vec3 h = unit(flat(car.forward));
  box = flat(box);
  float len = 0, turned_by = 0;
  bool straight = false;
  auto clear = [&] {
    if (len < 1) return true;  // where it stands now is no choice
    for (const Vec3& a : avoid)
      if ((flat(a) - p).length() < settings_.clearance) return false;
    return true;
  };
  // Ends a line that never meets its box: a reach of 90 m allows 144 m plus the run-up.
  const float longest = settings_.reach * 1.6f + run_up;
  for (float swerved = 0; swerved < std::abs(swerve); swerved += dtheta) {
    h = turned(h, swerve > 0 ? dtheta : -dtheta);
    p = p + h * trace_step;
    len += trace_step;
    if (!clear()) return std::nullopt;
  }
  // The run-up is counted from the end of the swerve, so the metres already driven are added.
  run_up += len;
  while (len < longest) {
    const Vec3 to = box - p;
    const float d = to.length();
    if (d < settings_.hit_radius) return len;
    if (len >= run_up && !straight) {
      if (std::abs(heading_error(h, to)) > dtheta) {
        h = turned(h, turn * dtheta);
        turned_by += dtheta;
        // Round once and still not facing it: it lies inside the circle.
        if (turned_by > two_pi) return std::nullopt;
      } else {
        straight = true;
      }
    }
    // Aiming afresh at each point removes the error of up to one `dtheta` left when the turn
    // ended.
    if (straight) h = unit(to);
    p = p + h * trace_step;
    len += trace_step;
    if (!clear()) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<HuntLine> BoxHunter::plan(const CarState& car, const std::vector<Vec3>& take,
                                        const std::vector<Vec3>& avoid) const {
  std::optional<HuntLine> best, kept;
  for (int i = 0; i < static_cast<int>(take.size()); ++i) {
    if (flat(take[i] - car.position).length() > settings_.reach) continue;
    const bool was_driven = line_ && line_->target >= 0;
    auto consider = [&](float swerve, float run_up, float turn) {
      const std::optional<float> len = trace(car, take[i], swerve, run_up, turn, avoid);
      if (!len) return false;
      const HuntLine l{i, swerve, run_up, turn, *len};
      if (!best || l.length < best->length) best = l;
      // The index of a box can change from step to step, so the box being driven to is recognised
      // by its place, within half a metre, and the line by its side of turn.
      if (was_driven && (flat(take[i] - driven_box_).length() < 0.5f) && turn == line_->turn &&
          (!kept || l.length < kept->length))
        kept = l;
      return true;
    };
    // `consider` stands before `|| found` below so that it still runs after a first success; the
    // other way round, shorter lines would go untried.
    bool found = false;
    for (float run_up : run_ups)
      for (float turn : {-1.0f, 1.0f}) found = consider(0, run_up, turn) || found;
    // Only when every such line is blocked: swerve first, round what is in the way.
    if (!found)
      for (float swerve : swerves)
        for (float run_up : run_ups)
          for (float turn : {-1.0f, 1.0f}) consider(swerve, run_up, turn);
  }
  // The line being driven stays unless another is clearly shorter (no dithering between two).
  if (kept && best && kept->length <= best->length + keep_line_slack) return kept;
  return best;
}

// Radius is speed divided by yaw rate. It needs the steering and heading of the previous step, so
// it runs before either is replaced.
void BoxHunter::measure_turn(const CarState& car, float dt) {
  const float ms = std::abs(car.forward_kmh) / kmh_per_ms;
  if (std::abs(last_steer_) > 0.95f && ms > 3 && dt > 0 && last_forward_.length() > 0.5f) {
    const float yaw = std::abs(heading_error(last_forward_, car.forward)) / dt;
    if (yaw > 0.05f) {
      // At 5 m/s and 0.5 rad/s the sample is 10 m, which moves a radius of 6 m only to 6.2 m; one
      // odd sample hardly counts.
      const float r = std::clamp(ms / yaw, 3.0f, 25.0f);
      settings_.turn_radius = 0.95f * settings_.turn_radius + 0.05f * r;
    }
  }
  last_forward_ = flat(car.forward);
}

engine::DriveInput BoxHunter::step(const CarState& car, const std::vector<Vec3>& take,
                                   const std::vector<Vec3>& avoid, float dt) {
  measure_turn(car, dt);
  engine::DriveInput in;
  if (reverse_left_ > 0) {
    reverse_left_ -= dt;
    in.throttle = -1;
    in.steer = reverse_steer_;
    // Zero keeps turns made in reverse out of the radius measurement.
    last_steer_ = 0;
    return in;
  }
  line_ = plan(car, take, avoid);
  if (!line_) {
    // Nothing to take by a clear line: stand.
    in.brake = car.forward_kmh > 2 ? 1.0f : 0.0f;
    in.handbrake = true;
    last_steer_ = 0;
    stuck_for_ = 0;
    return in;
  }
  const Vec3 box = take[line_->target];
  driven_box_ = box;
  const float err = heading_error(car.forward, box - car.position);
  float want = settings_.turn_kmh;
  if (line_->swerve != 0) {
    in.steer = line_->swerve > 0 ? 1.0f : -1.0f;
  } else if (line_->run_up > 0) {
    in.steer = 0;
  } else if (std::abs(err) < 0.3f || (err > 0) == (line_->turn > 0)) {
    // The wheel eases off as the box comes ahead: 0.175 radians of error gives half lock, 0.35 or
    // more gives full lock.
    in.steer = std::clamp(err / 0.35f, -1.0f, 1.0f);
    if (std::abs(err) < 0.2f) want = settings_.straight_kmh;
  } else {
    in.steer = line_->turn;  // the long way round
  }
  const float kmh = car.forward_kmh;
  // With 26 km/h wanted, 29 brakes at half and 32 fully, 27 coasts, and 23 gives 0.3 throttle. The
  // gap keeps the pedals from alternating.
  if (kmh > want + 2) in.brake = std::clamp((kmh - want) / 6, 0.3f, 1.0f);
  else if (kmh < want) in.throttle = std::clamp((want - kmh) / 10, 0.3f, 1.0f);

  // Time stuck drains away rather than dropping to zero, so a brief twitch does not restart the
  // count.
  if (in.throttle > 0.3f && std::abs(kmh) < 2) stuck_for_ += dt;
  else stuck_for_ = std::max(0.0f, stuck_for_ - dt);
  if (stuck_for_ > settings_.stuck_seconds) {
    stuck_for_ = 0;
    // Backing off begins with the next step; this one still returns the forward input.
    reverse_left_ = settings_.reverse_seconds;
    reverse_steer_ = in.steer >= 0 ? -1.0f : 1.0f;
  }
  last_steer_ = in.steer;
  return in;
}

}  // namespace autopilot
