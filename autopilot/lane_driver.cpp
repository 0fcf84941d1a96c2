#include "autopilot/lane_driver.h"

#include <algorithm>
#include <cmath>

namespace autopilot {

namespace {

using engine::Vec3;

constexpr float kmh_per_ms = 3.6f;
constexpr float full_lock_error = 0.45f;  // radians of heading error that take the full lock
constexpr float pi = 3.14159265f;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Standing still: the brake pedal held at a standstill reverses, so the handbrake holds the car,
// with the brake while it still rolls forward.
engine::DriveInput standstill(float forward_kmh) {
  engine::DriveInput in;
  in.brake = forward_kmh > 2 ? 1.0f : 0.0f;
  in.handbrake = true;
  return in;
}

// Racing: as fast as the corners ahead allow (a straight run over a junction is no corner), down
// to `end_ms` at the route's end.
float race_speed(const roads::RoadNetwork& net, const roads::Route& r, float progress, float cap_ms, float end_ms,
                 float braking) {
  auto approach = [braking](float v_end, float distance) {
    return std::sqrt(v_end * v_end + 2 * braking * std::max(0.0f, distance));
  };
  const float horizon = cap_ms * cap_ms / (2 * braking) + 30;
  float v = cap_ms;
  for (std::size_t i = r.segment_at(progress); i < r.points.size(); ++i) {
    const roads::RoutePoint& p = r.points[i];
    const float ahead = p.distance - progress;
    if (ahead > horizon) break;
    if (ahead < -1 || p.turn < 0 || net.turns()[p.turn].kind == roads::TurnKind::straight) continue;
    v = std::min(v, approach(p.speed / kmh_per_ms, ahead));
  }
  if (!r.loop) v = std::min(v, approach(end_ms, r.length() - progress - 1));
  return v;
}

// The speed from which the car stands still `metres` on, braking at `braking` m/s^2; a crawl for
// the last metres, so that it reaches the stop rather than standing short of it.
float stopping_kmh(float metres, float braking) {
  if (metres <= 0.5f) return 0;
  return std::max(5.0f, std::sqrt(2 * braking * (metres - 0.5f)) * kmh_per_ms);
}

}  // namespace

float heading_error(Vec3 a, Vec3 b) {
  a = flat(a);
  b = flat(b);
  if (a.length() < 1e-5f || b.length() < 1e-5f) return 0;
  return std::atan2(engine::cross(a, b).y, engine::dot(a, b));
}

LaneDriver::LaneDriver(std::shared_ptr<const roads::RoadNetwork> network, DriverSettings settings)
    : network_(std::move(network)), settings_(settings) {}

void LaneDriver::head_for(Vec3 goal, bool direct) {
  const bool moved = !goal_ || flat(goal - planned_goal_).length() > settings_.goal_moved || direct != direct_;
  goal_ = goal;
  direct_ = direct;
  if (moved) {
    needs_route_ = true;
    arrived_ = false;
  }
}

void LaneDriver::clear_goal() {
  goal_.reset();
  planner_.reset();
  needs_route_ = false;
  arrived_ = false;
}

void LaneDriver::plan_route(const CarState& car) {
  needs_route_ = false;
  planned_goal_ = *goal_;
  planner_.reset();
  joined_ = false;
  ++replans_;
  if (direct_ || !network_) return;
  roads::Route route = network_->find_route(car.position, *goal_, car.forward);
  if (!route.empty()) planner_ = std::make_unique<vehicle::RoadPlanner>(network_, std::move(route));
}

engine::DriveInput LaneDriver::pedals(const CarState& car, Vec3 aim, float want_kmh) const {
  engine::DriveInput in;
  const float err = heading_error(car.forward, aim - car.position);
  in.steer = std::clamp(err / full_lock_error, -1.0f, 1.0f);
  // Pointing the wrong way: slow right down to turn.
  want_kmh *= 1 - 0.7f * std::clamp(std::abs(err) / (pi / 2), 0.0f, 1.0f);
  const float kmh = car.forward_kmh;
  if (kmh > want_kmh + 2) in.brake = std::clamp((kmh - want_kmh) / 6, 0.3f, 1.0f);
  else if (kmh < want_kmh) in.throttle = std::clamp((want_kmh - kmh) / 10, 0.3f, 1.0f);
  if (want_kmh < 1 && std::abs(kmh) < 5) return standstill(kmh);
  return in;
}

engine::DriveInput LaneDriver::step(const CarState& car, const std::vector<vehicle::RoadUser>& others,
                                    double seconds, float dt) {
  if (!goal_ || hold_) {
    stuck_for_ = reverse_left_ = 0;
    return standstill(car.forward_kmh);
  }
  if (needs_route_) plan_route(car);

  const Vec3 goal = *goal_;
  const float to_goal = flat(goal - car.position).length();
  engine::DriveInput in;
  if (settings_.pass_through && to_goal <= settings_.arrive_radius) {
    // Through the gate, straight on until the next goal comes up.
    arrived_ = true;
    return pedals(car, car.position + flat(car.forward) * 10, settings_.cruise_kmh);
  }
  if (to_goal <= settings_.arrive_radius) {
    in = standstill(car.forward_kmh);
    arrived_ = std::abs(car.forward_kmh) < 2;
    stuck_for_ = 0;
    reverse_left_ = 0;
    return in;
  }
  arrived_ = false;

  if (planner_) {
    vehicle::PlannerSettings s;
    s.target_speed = settings_.cruise_kmh;
    s.keep_limits = settings_.keep_limits;
    s.obey_signals = settings_.obey_signals;
    s.braking = settings_.braking;
    s.lookahead = 4;
    if (settings_.pass_through) s.end_speed = settings_.cruise_kmh;
    const float speed = std::abs(car.forward_kmh) / kmh_per_ms;
    // Racing, the planner sees nobody (no queueing, no giving way): the overtaker deals with them.
    static const std::vector<vehicle::RoadUser> nobody;
    vehicle::RoadPlan plan =
        planner_->plan(car.position, car.forward, speed, seconds, settings_.overtake ? nobody : others, s);
    const roads::Route& r = planner_->route();
    if (settings_.overtake) {
      overtaker_.step(*network_, r, planner_->progress(), car.position, speed, others, settings_.braking, dt);
      const float at_aim = r.project(plan.aim, planner_->progress(), 60);
      plan.aim = plan.aim + Overtaker::side_at(r, at_aim) * overtaker_.offset();
      const float end_ms = (settings_.pass_through ? settings_.cruise_kmh : 0) / kmh_per_ms;
      const float fastest = race_speed(*network_, r, planner_->progress(), settings_.cruise_kmh / kmh_per_ms, end_ms,
                                       settings_.braking);
      plan.speed = std::min(fastest * kmh_per_ms, overtaker_.cap_kmh());
    }
    const float off = flat(r.point_at(planner_->progress()) - car.position).length();
    if (!joined_ && off > settings_.replan_distance) {
      // Off the lanes (a car park, a square): onto the route's nearest point first.
      in = pedals(car, r.point_at(planner_->progress() + 4), settings_.approach_kmh);
    } else if (off > settings_.replan_distance) {
      needs_route_ = true;
    } else if (planner_->arrived()) {
      // The lanes end here; the goal is off them.
      planner_.reset();
    } else {
      joined_ = true;
      if (stop_in_) plan.speed = std::min(plan.speed, stopping_kmh(*stop_in_, settings_.braking));
      in = pedals(car, plan.aim, plan.speed);
      // Held at a light or behind a car: a wait, not being stuck.
      if (plan.waiting != vehicle::RoadPlan::Wait::none) stuck_for_ = 0;
    }
  }
  if (!planner_) {
    // Straight at the goal: flat out at a direct goal, creeping onto one off the lanes.
    float want = direct_ || settings_.pass_through ? settings_.cruise_kmh
                                                   : std::min(settings_.approach_kmh, 6 + to_goal * 1.5f);
    in = pedals(car, goal, want);
  }

  if (in.throttle > 0.3f && std::abs(car.forward_kmh) < 2) stuck_for_ += dt;
  else stuck_for_ = std::max(0.0f, stuck_for_ - dt);
  if (stuck_for_ > settings_.stuck_seconds) {
    reverse_left_ = settings_.reverse_seconds;
    reverse_steer_ = in.steer >= 0 ? -1.0f : 1.0f;
    stuck_for_ = 0;
  }
  if (reverse_left_ > 0) {
    reverse_left_ -= dt;
    in = {};
    in.throttle = -1;
    in.steer = reverse_steer_;
    if (reverse_left_ <= 0) needs_route_ = true;  // from where it backed to
  }
  return in;
}

}  // namespace autopilot
