#pragma once
// RoadNetwork: the city's roads as data, the one source that AI drivers, traffic, the police, the
// minimap, guidance arrows, route lines and the street meshes all read. See docs/roads.md.
//
// A network is nodes (points, junctions where three or more roads meet) joined by straight roads,
// each with lanes in one or both directions. From that it derives:
// - lanes: centre lines (driving on the right), cut back from the junctions they meet;
// - turns: the curves across a junction from the end of one lane to the start of another;
// - traffic lights and stop lines at nodes that have signals;
// - kerbside stops and named routes given in the data.
// Everything is in metres, Y up, speeds in km/h. Indices are stable for a loaded network.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace roads {

using engine::Vec3;

struct Node {
  std::string id;
  Vec3 position;
  bool signals = false;       // traffic lights on every arm
  float signal_offset = 0;    // seconds into the light cycle at time 0
  std::vector<int> roads;     // roads that meet here
  float setback = 0;          // how far lanes stop short of the node (the junction's size)
  bool junction() const { return roads.size() >= 3; }
};

struct Road {
  std::string id;
  int from = -1, to = -1;
  int lanes_forward = 1, lanes_backward = 1;  // forward runs from -> to
  float speed = 50;                           // km/h
  float lane_width = 3.5f;
  float kerb = 1.0f;  // paved margin beyond the outer lanes, each side
  std::string kind;   // free text for the city builder: "avenue", "bridge", "elevated", ...
  float width() const { return lane_width * static_cast<float>(lanes_forward + lanes_backward) + 2 * kerb; }
};

struct Lane {
  int road = -1;
  bool forward = true;  // along the road's from -> to
  int index = 0;        // 0 is the lane next to the centre line
  int from_node = -1, to_node = -1;
  Vec3 start, end;      // centre line, cut back from the nodes
  float speed = 50;
  float length() const { return (end - start).length(); }
  Vec3 direction() const { return (end - start).normalized(); }
  Vec3 point_at(float along) const;  // clamped to the lane
};

enum class TurnKind { straight, left, right, u_turn };

struct Turn {
  int from_lane = -1, to_lane = -1, node = -1;
  TurnKind kind = TurnKind::straight;
  std::vector<Vec3> points;  // from the end of from_lane to the start of to_lane
  float length = 0;
};

enum class Signal { none, green, amber, red };

// A place by the kerb where a car stops to pick up or drop off.
struct Stop {
  std::string id;
  int lane = -1;    // the outer lane of the side
  float along = 0;  // metres along that lane
  Vec3 position;    // on the lane, where a car stops
  Vec3 kerb;        // on the pavement beside it, where a person waits
};

// A named way through the city as the data gives it: nodes in order.
struct NamedRoute {
  std::string id;
  std::vector<int> nodes;
  bool loop = false;
};

// A point of a route polyline, with what a driver needs to know there.
struct RoutePoint {
  Vec3 position;
  float speed = 50;     // the limit from here on
  int lane = -1;        // the lane this point is on, or -1 inside a turn
  int turn = -1;        // the turn this point is on, or -1 on a lane
  int stop_node = -1;   // a junction's stop line: the node ahead, else -1
  float distance = 0;   // from the route's start
};

struct Route {
  std::vector<RoutePoint> points;
  bool loop = false;
  bool empty() const { return points.size() < 2; }
  float length() const { return points.empty() ? 0 : points.back().distance; }
  // Position `distance` metres from the start (wraps round a loop, clamps otherwise).
  Vec3 point_at(float distance) const;
  // The index of the point that begins the segment `distance` lies on.
  std::size_t segment_at(float distance) const;
  // The distance along the route of the point nearest to `p`, looking from `hint` onward up to
  // `window` metres ahead (followers call it every step with their last answer).
  float project(Vec3 p, float hint, float window) const;
};

struct LanePosition {
  int lane = -1;
  float along = 0;     // metres from the lane's start
  float distance = 0;  // from the point asked about to the lane's centre line
};

class RoadNetwork {
 public:
  // Reads a network from YAML text (the format is in docs/roads.md). On any error it returns
  // nullopt and lists every problem as "file:line:column: message".
  static std::optional<RoadNetwork> parse(std::string_view text, const std::string& file_name,
                                          std::vector<std::string>& errors);
  static std::optional<RoadNetwork> load(const std::string& path, std::vector<std::string>& errors);

  const std::vector<Node>& nodes() const { return nodes_; }
  const std::vector<Road>& roads() const { return roads_; }
  const std::vector<Lane>& lanes() const { return lanes_; }
  const std::vector<Turn>& turns() const { return turns_; }
  const std::vector<Stop>& stops() const { return stops_; }
  const std::vector<NamedRoute>& named_routes() const { return routes_; }
  // Turns that leave the end of `lane`.
  const std::vector<int>& turns_from(int lane) const { return turns_from_[lane]; }

  int node_index(std::string_view id) const;
  int road_index(std::string_view id) const;
  const Stop* stop(std::string_view id) const;
  const NamedRoute* named_route(std::string_view id) const;

  // The lane whose centre line passes nearest to `p`; with a heading (a direction, not
  // normalised), only lanes running within 90 degrees of it. lane = -1 when there is none.
  LanePosition nearest_lane(Vec3 p, std::optional<Vec3> heading = std::nullopt) const;

  // The quickest way by the lanes from one point to another (each snapped to its nearest lane,
  // the start one in the direction of `heading` when given); empty when the target cannot be
  // reached.
  Route find_route(Vec3 from, Vec3 to, std::optional<Vec3> heading = std::nullopt) const;
  // A named route of the data as a drivable polyline (loops join their end to their start).
  Route route_through(const NamedRoute& named) const;

  // What the light shows to `lane` at its end, `seconds` into the run; none where the lane ends
  // at a node without signals.
  Signal signal_for(int lane, double seconds) const;
  static constexpr float kGreenSeconds = 16, kAmberSeconds = 3, kAllRedSeconds = 1;
  static constexpr float kCycleSeconds = 2 * (kGreenSeconds + kAmberSeconds + kAllRedSeconds);

 private:
  friend class NetworkBuilder;
  std::vector<Node> nodes_;
  std::vector<Road> roads_;
  std::vector<Lane> lanes_;
  std::vector<Turn> turns_;
  std::vector<std::vector<int>> turns_from_;
  std::vector<int> signal_phase_;  // per lane: 0 or 1, the phase its light is green in
  std::vector<Stop> stops_;
  std::vector<NamedRoute> routes_;
};

}  // namespace roads
