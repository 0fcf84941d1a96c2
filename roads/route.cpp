// Routes on the network: the quickest way between two points, named routes as polylines, and
// walking along a polyline.
#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "roads/network_builder.h"

namespace roads {

namespace {

float mps(float kmh) { return std::max(kmh, 1.0f) / 3.6f; }

// Builds a polyline, dropping points that repeat the last one.
class Polyline {
 public:
  explicit Polyline(const RoadNetwork& net) : net_(net) {}
  void add(Vec3 p, float speed, int lane, int turn, int stop_node) {
    if (!route_.points.empty()) {
      RoutePoint& last = route_.points.back();
      float step = (p - last.position).length();
      if (step < 0.05f) {
        if (stop_node >= 0) last.stop_node = stop_node;
        return;
      }
      route_.points.push_back({p, speed, lane, turn, stop_node, last.distance + step});
      return;
    }
    route_.points.push_back({p, speed, lane, turn, stop_node, 0});
  }
  // The part of a lane from `a` to `b` metres along it, with the stop line at its end when the
  // lane ends at a junction and the part reaches it.
  void lane(int li, float a, float b) {
    const Lane& l = net_.lanes()[li];
    add(l.point_at(a), l.speed, li, -1, -1);
    bool to_end = b >= l.length() - 0.01f;
    int stop = to_end && net_.nodes()[l.to_node].junction() ? l.to_node : -1;
    add(l.point_at(b), l.speed, li, -1, stop);
  }
  void turn(int ti) {
    const Turn& t = net_.turns()[ti];
    float speed = net_.lanes()[t.from_lane].speed;
    // Slower through a corner than on a straight: what a careful driver takes a city corner at.
    if (t.kind != TurnKind::straight) speed = std::min(speed, t.kind == TurnKind::u_turn ? 12.0f : 22.0f);
    for (std::size_t i = 1; i + 1 < t.points.size(); ++i) add(t.points[i], speed, -1, ti, -1);
  }
  Route take() { return std::move(route_); }

 private:
  const RoadNetwork& net_;
  Route route_;
};

// The turn from `lane` onto road `road` leaving node `node`, or -1.
int turn_onto(const RoadNetwork& net, int lane, int road, int node) {
  for (int ti : net.turns_from(lane)) {
    const Lane& out = net.lanes()[net.turns()[ti].to_lane];
    if (out.road == road && out.from_node == node) return ti;
  }
  return -1;
}

// The road joining a to b that has lanes from a, or -1.
int road_between(const RoadNetwork& net, int a, int b) {
  for (int r : net.nodes()[a].roads) {
    const Road& road = net.roads()[r];
    if (road.from == a && road.to == b && road.lanes_forward > 0) return r;
    if (road.to == a && road.from == b && road.lanes_backward > 0) return r;
  }
  return -1;
}

}  // namespace

Vec3 Route::point_at(float distance) const {
  if (points.empty()) return {};
  std::size_t i = segment_at(distance);
  if (i + 1 >= points.size()) return points.back().position;
  float len = length();
  if (loop && len > 0) distance = std::fmod(std::fmod(distance, len) + len, len);
  const RoutePoint &a = points[i], &b = points[i + 1];
  float seg = b.distance - a.distance;
  float t = seg > 0 ? std::clamp((distance - a.distance) / seg, 0.0f, 1.0f) : 0;
  return lerp(a.position, b.position, t);
}

std::size_t Route::segment_at(float distance) const {
  if (points.size() < 2) return 0;
  float len = length();
  if (loop && len > 0) distance = std::fmod(std::fmod(distance, len) + len, len);
  auto it = std::upper_bound(points.begin(), points.end(), distance,
                             [](float d, const RoutePoint& p) { return d < p.distance; });
  std::size_t i = it == points.begin() ? 0 : static_cast<std::size_t>(it - points.begin()) - 1;
  return std::min(i, points.size() - 2);
}

float Route::project(Vec3 p, float hint, float window) const {
  if (points.size() < 2) return 0;
  float len = length();
  std::size_t i = segment_at(hint);
  float base = loop && len > 0 ? hint - std::fmod(std::fmod(hint, len) + len, len) : 0;  // whole laps done
  float best = hint, best_d = std::numeric_limits<float>::max();
  std::size_t n = points.size() - 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t s = i + k;
    if (s >= n) {
      if (!loop) break;
      s -= n;
      if (s == 0) base += len;
    }
    const RoutePoint &a = points[s], &b = points[s + 1];
    if (base + a.distance > hint + window) break;
    Vec3 ab = b.position - a.position;
    float l2 = dot(ab, ab);
    float t = l2 > 0 ? std::clamp(dot(p - a.position, ab) / l2, 0.0f, 1.0f) : 0;
    float d = (p - (a.position + ab * t)).length();
    if (d < best_d) {
      best_d = d;
      best = base + a.distance + t * (b.distance - a.distance);
    }
  }
  return std::max(best, loop ? best : hint);
}

Route RoadNetwork::find_route(Vec3 from, Vec3 to, std::optional<Vec3> heading) const {
  LanePosition s = nearest_lane(from, heading), t = nearest_lane(to);
  if (s.lane < 0 || t.lane < 0) return {};
  Polyline line(*this);
  if (s.lane == t.lane && t.along >= s.along) {
    line.lane(s.lane, s.along, t.along);
    return line.take();
  }
  // Dijkstra on the time to reach the start of each lane.
  const float inf = std::numeric_limits<float>::max();
  std::vector<float> best(lanes_.size(), inf);
  std::vector<int> via(lanes_.size(), -1);  // the turn that reached a lane's start
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  auto relax = [&](int lane, float time_at_end) {
    for (int ti : turns_from_[lane]) {
      const Turn& turn = turns_[ti];
      float at = time_at_end + turn.length / mps(lanes_[lane].speed);
      if (at < best[turn.to_lane]) {
        best[turn.to_lane] = at;
        via[turn.to_lane] = ti;
        open.push({at, turn.to_lane});
      }
    }
  };
  relax(s.lane, (lanes_[s.lane].length() - s.along) / mps(lanes_[s.lane].speed));
  while (!open.empty()) {
    auto [time, lane] = open.top();
    open.pop();
    if (time > best[lane]) continue;
    if (lane == t.lane) break;
    relax(lane, time + lanes_[lane].length() / mps(lanes_[lane].speed));
  }
  if (best[t.lane] == inf) return {};
  std::vector<int> chain;  // turns from the start lane to the target lane
  for (int lane = t.lane; via[lane] >= 0;) {
    int ti = via[lane];
    chain.push_back(ti);
    lane = turns_[ti].from_lane;
    if (lane == s.lane) break;
  }
  std::reverse(chain.begin(), chain.end());
  line.lane(s.lane, s.along, lanes_[s.lane].length());
  for (std::size_t k = 0; k < chain.size(); ++k) {
    const Turn& turn = turns_[chain[k]];
    line.turn(chain[k]);
    bool last = k + 1 == chain.size();
    line.lane(turn.to_lane, 0, last ? t.along : lanes_[turn.to_lane].length());
  }
  return line.take();
}

Route RoadNetwork::route_through(const NamedRoute& named) const {
  std::size_t n = named.nodes.size();
  std::size_t legs = named.loop ? n : n - 1;
  if (n < 2) return {};
  // Pick each leg's lane so that the turn into the next leg exists: the inner lane unless only
  // another lane of the leg makes the turn (a right turn off a wide road).
  std::vector<int> leg_lane(legs, -1), leg_turn(legs, -1);
  std::vector<int> leg_road(legs);
  for (std::size_t i = 0; i < legs; ++i) {
    leg_road[i] = road_between(*this, named.nodes[i], named.nodes[(i + 1) % n]);
    if (leg_road[i] < 0) return {};
  }
  for (std::size_t i = 0; i < legs; ++i) {
    int from_node = named.nodes[i];
    std::vector<int> candidates;
    for (int li = 0; li < static_cast<int>(lanes_.size()); ++li)
      if (lanes_[li].road == leg_road[i] && lanes_[li].from_node == from_node) candidates.push_back(li);
    std::sort(candidates.begin(), candidates.end(), [&](int a, int b) { return lanes_[a].index < lanes_[b].index; });
    bool has_next = named.loop || i + 1 < legs;
    int lane = i > 0 && leg_turn[i - 1] >= 0 ? turns_[leg_turn[i - 1]].to_lane : candidates.front();
    if (has_next) {
      std::size_t next = (i + 1) % legs;
      int next_node = named.nodes[(i + 1) % n];
      int turn = turn_onto(*this, lane, leg_road[next], next_node);
      for (std::size_t c = 0; turn < 0 && c < candidates.size(); ++c) {
        turn = turn_onto(*this, candidates[c], leg_road[next], next_node);
        if (turn >= 0) lane = candidates[c];
      }
      if (turn < 0) return {};
      leg_turn[i] = turn;
    }
    leg_lane[i] = lane;
  }
  Polyline line(*this);
  for (std::size_t i = 0; i < legs; ++i) {
    line.lane(leg_lane[i], 0, lanes_[leg_lane[i]].length());
    if (leg_turn[i] >= 0) line.turn(leg_turn[i]);
  }
  Route r = line.take();
  if (named.loop && !r.points.empty()) {
    // Close the loop on the first lane's start.
    RoutePoint first = r.points.front();
    float step = (first.position - r.points.back().position).length();
    first.distance = r.points.back().distance + step;
    r.points.push_back(first);
  }
  r.loop = named.loop;
  return r;
}

}  // namespace roads
