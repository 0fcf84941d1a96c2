#include "vehicle/road_planner.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

namespace {

using engine::Vec3;
using roads::RoutePoint;
using roads::Signal;

constexpr float kmh_per_ms = 3.6f;
// A car this far from the route's centre line is in another lane, not in the way.
constexpr float lane_half_width = 2.0f;
// Where a car waits before a stop line, and how far ahead junction traffic is looked at.
constexpr float stop_short = 2.0f;
constexpr float junction_watch = 25.0f;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

RoadPlanner::RoadPlanner(std::shared_ptr<const roads::RoadNetwork> network, roads::Route route)
    : network_(std::move(network)), route_(std::move(route)) {}

float RoadPlanner::approach(float v_end, float distance, float braking) {
  return std::sqrt(std::max(0.0f, v_end * v_end + 2 * braking * std::max(0.0f, distance)));
}

RoadPlan RoadPlanner::plan(Vec3 position, Vec3 forward, float speed_ms, double seconds,
                           const std::vector<RoadUser>& others, const PlannerSettings& s) {
  RoadPlan out;
  if (route_.empty()) {
    out.aim = position + forward;
    out.waiting = RoadPlan::Wait::end;
    return out;
  }
  // Where on the route the car is: searched over the whole route the first time, then onward
  // from the last answer.
  progress_ = progress_ < 0 ? route_.project(position, 0, route_.length()) : route_.project(position, progress_, 30 + speed_ms * 2);
  float look = s.lookahead + speed_ms * 0.3f;
  float end = route_.loop ? 1e30f : route_.length();
  out.aim = route_.point_at(std::min(progress_ + look, end));
  if (!route_.loop && progress_ + look > end) {
    // Past the end of the route: aim along its last segment.
    const RoutePoint& a = route_.points[route_.points.size() - 2];
    const RoutePoint& b = route_.points.back();
    out.aim = b.position + (b.position - a.position).normalized() * look;
  }

  float cap = s.target_speed / kmh_per_ms;
  float v = cap;
  // The slowest of the reasons wins; it is a wait when it holds the car (nearly) still.
  auto limit = [&](float v_allowed, RoadPlan::Wait why) {
    if (v_allowed < v) {
      v = v_allowed;
      out.waiting = v_allowed < 0.5f ? why : RoadPlan::Wait::none;
    }
  };

  // The limits and the corners ahead, within the distance it takes to stop from the cap.
  const float horizon = cap * cap / (2 * s.braking) + 30;
  std::size_t first = route_.segment_at(progress_);
  std::size_t n = route_.points.size();
  float lap_base = route_.loop ? progress_ - std::fmod(progress_, std::max(route_.length(), 1.0f)) : 0;
  bool junction_checked = false;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t idx = first + k;
    float base = lap_base;
    if (idx >= n) {
      if (!route_.loop) break;
      idx -= n - 1;  // the closing point repeats the first
      base += route_.length();
    }
    const RoutePoint& p = route_.points[idx];
    float ahead = base + p.distance - progress_;
    if (ahead > horizon) break;
    if (ahead < -1) continue;
    float limit_ms = (s.keep_limits ? std::min(p.speed, s.target_speed) : s.target_speed) / kmh_per_ms;
    // Corner points carry their own (lower) speed whatever the setting: physics does not bend.
    if (p.turn >= 0) limit_ms = std::min(limit_ms, p.speed / kmh_per_ms);
    limit(approach(limit_ms, ahead, s.braking), RoadPlan::Wait::none);
    if (p.stop_node < 0 || ahead < -0.5f) continue;
    // A stop line ahead: the light, then the junction's traffic. Once the nose is over the line
    // the car is in the junction and drives on.
    float nose_to_line = ahead - s.half_length;
    if (nose_to_line < -0.5f) continue;
    float to_line = nose_to_line - stop_short;
    Signal light = s.obey_signals ? network_->signal_for(p.lane, seconds) : Signal::none;
    bool stop_for_light = light == Signal::red ||
                          (light == Signal::amber && to_line > speed_ms * speed_ms / (2 * s.braking));
    if (stop_for_light) limit(to_line > 0 ? approach(0, to_line, s.braking) : 0, RoadPlan::Wait::signal);
    if (!junction_checked && ahead < junction_watch && !stop_for_light) {
      junction_checked = true;
      const roads::Node& node = network_->nodes()[p.stop_node];
      float mine = flat(node.position - position).length();
      Vec3 my_dir = flat(forward).normalized();
      bool give_way = false;
      for (const RoadUser& o : others) {
        Vec3 to_node = flat(node.position - o.position);
        float theirs = to_node.length();
        if (theirs > junction_watch + node.setback) continue;
        Vec3 their_v = flat(o.velocity);
        bool same_way = their_v.length() > 0.5f && engine::dot(their_v.normalized(), my_dir) > 0.8f;
        if (same_way) continue;  // the car ahead is dealt with below
        bool inside = theirs < node.setback;
        bool moving_in = engine::dot(their_v, to_node) > 0.5f * theirs && their_v.length() > 1;
        // Signals decide between the arms; without them the nearer car goes first.
        bool nearer = light == Signal::none && moving_in && theirs < mine;
        if ((inside && their_v.length() > 0.5f) || nearer) give_way = true;
      }
      if (give_way) limit(to_line > 0 ? approach(0, to_line, s.braking) : 0, RoadPlan::Wait::junction);
    }
  }

  // The car ahead in its path: keep the gap, more of it at speed, and stop short of it. The route
  // is no shorter than the straight line, so a car farther from here than the look down the road
  // and a lane's half width cannot be in it (a metre more for rounding).
  const Vec3 here = route_.point_at(progress_);
  constexpr float ahead_watch = 60;
  // Nor can one farther than that from the box round the stretch of route the search for it walks
  // (the segments Route::project looks at, and a metre more of them).
  Vec3 lo = here, hi = here;
  if (!others.empty()) {
    const std::size_t segments = n - 1;
    const float len = route_.length();
    float base = route_.loop && len > 0 ? progress_ - std::fmod(std::fmod(progress_, len) + len, len) : 0;
    for (std::size_t k = 0; k < segments; ++k) {
      std::size_t at = first + k;
      if (at >= segments) {
        if (!route_.loop) break;
        at -= segments;
        if (at == 0) base += len;
      }
      const RoutePoint& a = route_.points[at];
      if (base + a.distance > progress_ + ahead_watch + 1) break;
      for (const Vec3& p : {a.position, route_.points[at + 1].position}) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
    }
  }
  auto off_the_stretch = [&](Vec3 p) {
    const Vec3 out{std::max({lo.x - p.x, 0.0f, p.x - hi.x}), std::max({lo.y - p.y, 0.0f, p.y - hi.y}),
                   std::max({lo.z - p.z, 0.0f, p.z - hi.z})};
    return out.length() > lane_half_width + 1;
  };
  for (const RoadUser& o : others) {
    if ((o.position - here).length() > ahead_watch + lane_half_width + 1) continue;
    if (off_the_stretch(o.position)) continue;
    float d = route_.project(o.position, progress_, ahead_watch);
    float ahead = d - progress_;
    if (ahead <= 0.5f || ahead > ahead_watch) continue;
    if ((route_.point_at(d) - o.position).length() > lane_half_width) continue;
    Vec3 dir = flat(route_.point_at(d + 1) - route_.point_at(d)).normalized();
    float their_speed = std::max(0.0f, engine::dot(flat(o.velocity), dir));
    float bumper_gap = ahead - s.half_length - o.half_length;
    float room = bumper_gap - s.gap - their_speed * s.time_gap;
    float safe = room > 0 ? approach(their_speed, room, s.braking) : std::max(0.0f, their_speed + room);
    if (bumper_gap < s.gap) safe = 0;
    limit(safe, RoadPlan::Wait::car_ahead);
  }

  if (!route_.loop) {
    float left = route_.length() - progress_;
    limit(approach(s.end_speed / kmh_per_ms, left - 1, s.braking), RoadPlan::Wait::end);
    if (left < 3 && s.end_speed <= 0) limit(0, RoadPlan::Wait::end);
  }
  out.speed = v * kmh_per_ms;
  return out;
}

}  // namespace vehicle
