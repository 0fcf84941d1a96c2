#include "autopilot/overtaker.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace autopilot {

namespace {

using engine::Vec3;

constexpr float kmh_per_ms = 3.6f;
constexpr float look_far = 160;          // m ahead that cars are looked at
constexpr float beside = 7;              // m behind the car's centre another still is beside it
constexpr float car_length = 5;          // m ahead of the car's centre another is no longer beside it
constexpr float clear_across = 2.6f;     // m between centre lines for two cars side by side
constexpr float close_gap = 10;          // m centre to centre ahead: in the way whatever the speeds
constexpr float catch_seconds = 3;       // a car it catches up within this is in the way
constexpr float oncoming_seconds = 5;    // a car coming at it within this is in the way
constexpr float shift_rate = 3;          // m/s it moves across the road
constexpr float on_lane = 1.2f;          // m from a lane's centre line still drives in that lane
constexpr float not_on_road = 8;         // m to the side: on another road, not this one

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Another car in the route's terms.
struct Seen {
  float along;    // m ahead of the car (negative behind)
  float lateral;  // m to the side of the route's lane (positive: right)
  float speed;    // m/s along the route (negative: coming the other way)
};

// Whether a line `offset` to the side is road with a lane to drive in, from here over the next
// stretch, and not through a turn that bends.
bool line_drivable(const roads::RoadNetwork& net, const roads::Route& route, float progress, float offset) {
  if (offset == 0) return true;
  for (float ahead : {0.0f, 12.0f, 30.0f}) {
    const float d = progress + ahead;
    if (!route.loop && d > route.length()) break;
    const std::size_t i = route.segment_at(d);
    const roads::RoutePoint& a = route.points[i];
    const roads::RoutePoint& b = route.points[std::min(i + 1, route.points.size() - 1)];
    // Into, through or out of a junction: all of it is road, unless the route turns there.
    const int turn = a.turn >= 0 ? a.turn : b.turn;
    if (turn >= 0) {
      if (net.turns()[turn].kind != roads::TurnKind::straight) return false;
      continue;
    }
    const Vec3 q = route.point_at(d) + Overtaker::side_at(route, d) * offset;
    const roads::LanePosition lp = net.nearest_lane(q);
    if (lp.lane < 0 || lp.distance > on_lane) return false;
  }
  return true;
}

struct Blocker {
  bool blocked = false;
  float along = 0;
  float speed = 0;
};

// The nearest car in the way in a line: ahead in it and soon caught (or coming at it), or, moving
// across to it from `from` (the car's own place across the road), beside the car anywhere it
// would sweep over. `returning` to the route's lane, a car ahead in it is in the way until it is
// well ahead or pulling away, whatever the speeds right now.
Blocker blocker_in(const std::vector<Seen>& seen, float offset, float my_speed, std::optional<float> from,
                   bool returning = false) {
  Blocker b;
  for (const Seen& s : seen) {
    bool in_way = false;
    if (from && s.along > -beside && s.along < car_length) {
      const float lo = std::min(*from, offset) - clear_across, hi = std::max(*from, offset) + clear_across;
      in_way = s.lateral > lo && s.lateral < hi;
    }
    if (s.along >= 0 && std::abs(s.lateral - offset) < clear_across) {
      const float closing = my_speed - s.speed;
      const float room = s.along - close_gap;
      const float horizon = s.speed < -1 ? oncoming_seconds : catch_seconds;
      if (room < 0 || (closing > 0 && room < closing * horizon)) in_way = true;
      if (returning && s.speed < my_speed + 1 && room < my_speed * catch_seconds) in_way = true;
    }
    if (in_way && (!b.blocked || s.along < b.along)) b = {true, s.along, s.speed};
  }
  return b;
}

}  // namespace

Vec3 Overtaker::side_at(const roads::Route& route, float distance) {
  const Vec3 dir = flat(route.point_at(distance + 1) - route.point_at(distance - 1)).normalized();
  return {dir.z, 0, -dir.x};
}

void Overtaker::step(const roads::RoadNetwork& network, const roads::Route& route, float progress,
                     Vec3 position, float speed, const std::vector<vehicle::RoadUser>& others, float braking,
                     float dt) {
  cap_kmh_ = std::numeric_limits<float>::infinity();
  if (route.empty()) return;
  const float v = std::max(0.0f, speed);
  std::vector<Seen> seen;
  for (const vehicle::RoadUser& o : others) {
    const float d = route.project(o.position, std::max(0.0f, progress - beside - 3), look_far + beside + 3);
    const float along = d - progress;
    if (along < -beside || along > look_far) continue;
    const Vec3 side = side_at(route, d);
    const float lateral = engine::dot(flat(o.position - route.point_at(d)), side);
    if (std::abs(lateral) > not_on_road) continue;
    const Vec3 dir{-side.z, 0, side.x};
    seen.push_back({along, lateral, engine::dot(flat(o.velocity), dir)});
  }

  // A lane's width either side of the route's lane, from the lane the car is on.
  float width = 3.5f;
  if (const roads::LanePosition lp = network.nearest_lane(position); lp.lane >= 0)
    width = network.roads()[network.lanes()[lp.lane].road].lane_width;

  const float at = engine::dot(flat(position - route.point_at(progress)), side_at(route, progress));
  if (!line_drivable(network, route, progress, line_)) line_ = 0;
  const Blocker here = blocker_in(seen, line_, v, std::nullopt);
  if (line_ != 0 && !blocker_in(seen, 0, v, at, true).blocked) {
    line_ = 0;  // back on the route's lane once the one passed is behind
  } else if (here.blocked) {
    bool moved = false;
    for (float to : {0.0f, -width, width}) {
      if (to == line_ || !line_drivable(network, route, progress, to)) continue;
      if (blocker_in(seen, to, v, at).blocked) continue;
      line_ = to;
      moved = true;
      break;
    }
    if (!moved) {
      // Nowhere to go: slow to what is ahead, stopping short of it.
      const float room = here.along - close_gap;
      const float theirs = std::max(0.0f, here.speed);
      const float safe = room > 0 ? std::sqrt(theirs * theirs + 2 * braking * room) : theirs * 0.8f;
      cap_kmh_ = safe * kmh_per_ms;
    }
  }
  const float step = shift_rate * dt;
  offset_ += std::clamp(line_ - offset_, -step, step);
}

}  // namespace autopilot
