// Lanes, turns and lights derived from the nodes and roads of a network.
#include <algorithm>
#include <cmath>

#include "roads/network_builder.h"

namespace roads {

namespace {

constexpr engine::Vec3 kUp{0, 1, 0};

// Drops the height, so that angles and junction sizes are measured on the ground whatever the
// slope.
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Direction of a road leaving `node`, flat and normalised.
Vec3 leaving_direction(const RoadNetwork& net, const Road& r, int node) {
  Vec3 a = net.nodes()[r.from].position, b = net.nodes()[r.to].position;
  Vec3 d = flat(b - a).normalized();
  return node == r.from ? d : d * -1.0f;
}

float signed_angle(Vec3 from, Vec3 to) {  // radians, positive turning left (towards +X from +Z)
  return std::atan2(cross(from, to).y, dot(from, to));
}

// Offset of a lane's centre line to the right of its own direction.
float lane_offset(const Road& r, bool forward, int index) {
  int here = forward ? r.lanes_forward : r.lanes_backward;
  int there = forward ? r.lanes_backward : r.lanes_forward;
  // With 3.5 m lanes, a two-way road puts its lanes at 1.75 and 5.25 m to the right. A one-way
  // road with two lanes puts them at -1.75 and 1.75 m, so index 0 is then the leftmost.
  float i = static_cast<float>(index) + 0.5f;
  if (there == 0) i -= static_cast<float>(here) / 2;  // one-way: the lanes straddle the centre
  return i * r.lane_width;
}

float distance_to_segment(Vec3 p, Vec3 a, Vec3 b, float& t_out) {
  Vec3 ab = b - a;
  float len2 = dot(ab, ab);
  // The clamp makes points beyond an end measure to that end, and a segment of no length counts as
  // its start.
  float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
  t_out = t;
  return (p - (a + ab * t)).length();
}

}  // namespace

Vec3 Lane::point_at(float along) const {
  float len = length();
  return len > 0 ? lerp(start, end, std::clamp(along / len, 0.0f, 1.0f)) : start;
}

int NetworkBuilder::add_node(RoadNetwork& net, Node node) {
  net.nodes_.push_back(std::move(node));
  return static_cast<int>(net.nodes_.size()) - 1;
}

int NetworkBuilder::add_road(RoadNetwork& net, Road road) {
  net.roads_.push_back(std::move(road));
  return static_cast<int>(net.roads_.size()) - 1;
}

// Needs valid node indices in every road. The lists are cleared first, so it can run again after
// roads are added.
void NetworkBuilder::link(RoadNetwork& net) {
  for (Node& n : net.nodes_) n.roads.clear();
  for (int i = 0; i < static_cast<int>(net.roads_.size()); ++i) {
    net.nodes_[net.roads_[i].from].roads.push_back(i);
    net.nodes_[net.roads_[i].to].roads.push_back(i);
  }
  for (int ni = 0; ni < static_cast<int>(net.nodes_.size()); ++ni) {
    Node& n = net.nodes_[ni];
    n.setback = 0;
    // A dead end keeps a setback of 0, so its lanes run right up to the node.
    if (n.roads.size() < 2) continue;
    float widest = 0;
    for (int r : n.roads) widest = std::max(widest, net.roads_[r].width());
    bool bends = n.roads.size() > 2;
    if (n.roads.size() == 2) {
      Vec3 a = leaving_direction(net, net.roads_[n.roads[0]], ni), b = leaving_direction(net, net.roads_[n.roads[1]], ni);
      // Two roads in line leave in opposite directions, giving a dot of -1. A bend of up to about
      // 18 degrees still counts as straight, and the lanes then meet at the node without a gap.
      bends = dot(a, b) > -0.95f;  // not a straight run through
    }
    // A junction reaches as far as its widest road is wide (half of it each side), plus room
    // for a crossing and the stop line before it; a bend only needs room for the curve.
    if (bends) n.setback = n.roads.size() > 2 ? widest / 2 + 4.5f : widest / 2;
  }
}

// Can be negative when the junctions at both ends overlap; parse() rejects anything under 1 m
// before lanes are made.
float usable_length(const RoadNetwork& net, const Road& r) {
  const Node &a = net.nodes()[r.from], &b = net.nodes()[r.to];
  return flat(b.position - a.position).length() - a.setback - b.setback;
}

// A higher index lies further from the centre line. The lanes must have been derived, otherwise
// the answer is -1.
int NetworkBuilder::lane_leaving(const RoadNetwork& net, int road, int from_node, bool outermost) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(net.lanes_.size()); ++i) {
    const Lane& l = net.lanes_[i];
    if (l.road != road || l.from_node != from_node) continue;
    if (best < 0 || (outermost ? l.index > net.lanes_[best].index : l.index < net.lanes_[best].index)) best = i;
  }
  return best;
}

// Lanes come first, then the turns between them, then the tables indexed by lane. It relies on the
// setbacks and road lists from link(), and on ends that are apart on the ground, because it
// divides by that distance.
void NetworkBuilder::derive(RoadNetwork& net) {
  net.lanes_.clear();
  net.turns_.clear();
  for (int ri = 0; ri < static_cast<int>(net.roads_.size()); ++ri) {
    const Road& r = net.roads_[ri];
    const Node &a = net.nodes_[r.from], &b = net.nodes_[r.to];
    Vec3 along = b.position - a.position;
    float flat_len = flat(along).length();
    for (int dir = 0; dir < 2; ++dir) {
      bool forward = dir == 0;
      int count = forward ? r.lanes_forward : r.lanes_backward;
      const Node& s = forward ? a : b;
      const Node& e = forward ? b : a;
      // Setbacks are ground distances, so this keeps lane ends on the slope: a road rising 10 m
      // over 100 m with a 9 m setback starts 0.9 m up.
      Vec3 d = (e.position - s.position) * (1.0f / flat_len);  // per flat metre, slope kept
      // Taken from each direction's own travel, which puts opposing lanes on opposite sides of the
      // centre.
      Vec3 right = cross(flat(d).normalized(), kUp);
      for (int i = 0; i < count; ++i) {
        Lane l;
        l.road = ri;
        l.forward = forward;
        l.index = i;
        l.from_node = forward ? r.from : r.to;
        l.to_node = forward ? r.to : r.from;
        float off = lane_offset(r, forward, i);
        l.start = s.position + d * s.setback + right * off;
        l.end = e.position - d * e.setback + right * off;
        l.speed = r.speed;
        net.lanes_.push_back(l);
      }
    }
  }
  // Turns: every lane arriving at a node to the lanes leaving it by another road; a U-turn only
  // where a road ends. Left turns leave from the inner lane, right turns from the outer one, and
  // each lands in the lane of the same rank (or the outermost there is).
  for (int li = 0; li < static_cast<int>(net.lanes_.size()); ++li) {
    const Lane& in = net.lanes_[li];
    const Node& node = net.nodes_[in.to_node];
    int in_count = in.forward ? net.roads_[in.road].lanes_forward : net.roads_[in.road].lanes_backward;
    for (int lo = 0; lo < static_cast<int>(net.lanes_.size()); ++lo) {
      const Lane& out = net.lanes_[lo];
      if (out.from_node != in.to_node) continue;
      bool same_road = out.road == in.road;
      if (same_road && node.roads.size() > 1) continue;
      Vec3 din = flat(in.direction()).normalized(), dout = flat(out.direction()).normalized();
      float angle = signed_angle(din, dout);
      // Less than 0.5 radians, about 29 degrees, of change counts as going straight on.
      TurnKind kind = same_road                          ? TurnKind::u_turn
                      : std::fabs(angle) < 0.5f          ? TurnKind::straight
                      : angle > 0                        ? TurnKind::left
                                                         : TurnKind::right;
      int out_count = out.forward ? net.roads_[out.road].lanes_forward : net.roads_[out.road].lanes_backward;
      if (kind == TurnKind::left && in.index != 0) continue;
      if (kind == TurnKind::right && in.index != in_count - 1) continue;
      // Going straight from lane 2 of three onto a two-lane road gives min(2, 1) = 1, so the outer
      // lanes merge. Onto a wider road, the extra outer lanes get no straight turn.
      int want = kind == TurnKind::right ? out_count - 1 : std::min(in.index, out_count - 1);
      // A U-turn may begin in any arriving lane, but ends in the innermost one.
      if (kind == TurnKind::left || kind == TurnKind::u_turn) want = 0;
      if (out.index != want) continue;
      Turn t;
      t.from_lane = li;
      t.to_lane = lo;
      t.node = in.to_node;
      t.kind = kind;
      Vec3 p0 = in.end, p2 = out.start;
      // Control point where the two lane lines cross; halfway when they run (nearly) parallel.
      Vec3 control = (p0 + p2) * 0.5f;
      float denom = cross(din, dout).y;
      // The value is the sine of the turn angle, so lines within about 11 degrees of parallel are
      // left out; their crossing would be far off or undefined.
      if (std::fabs(denom) > 0.2f) {
        Vec3 w = flat(p2 - p0);
        // Distance along the arriving lane to the crossing. Heading +Z from (0, 0) to leave along
        // +X at (5, 5) gives 5, a control point at (0, 5). A crossing behind the car is ignored
        // and the midpoint stays.
        float s = cross(w, dout).y / denom;
        if (s > 0) control = p0 + din * s + Vec3{0, (p2.y - p0.y) * 0.5f, 0};
      } else if (kind == TurnKind::u_turn) {
        // Both lanes end beside the node here, so the midpoint would give a flat line across the
        // road. With one lane each way, this curve swings 2 m past the node.
        control = node.position + din * 4.0f;
      }
      const int steps = kind == TurnKind::straight ? 2 : 8;
      for (int k = 0; k <= steps; ++k) {
        float u = static_cast<float>(k) / steps;
        // A quadratic Bezier curve: u = 0 gives exactly the end of one lane and u = 1 the start of
        // the next, so routes have no gaps.
        Vec3 p = p0 * ((1 - u) * (1 - u)) + control * (2 * (1 - u) * u) + p2 * (u * u);
        if (!t.points.empty()) t.length += (p - t.points.back()).length();
        t.points.push_back(p);
      }
      net.turns_.push_back(std::move(t));
    }
  }
  // Sized by lanes, so a lane without turns has an empty list instead of no entry.
  net.turns_from_.assign(net.lanes_.size(), {});
  for (int ti = 0; ti < static_cast<int>(net.turns_.size()); ++ti) net.turns_from_[net.turns_[ti].from_lane].push_back(ti);
  // Light phases: arms along the node's first road (either way) go green together, the others
  // in the second phase.
  net.signal_phase_.assign(net.lanes_.size(), 0);
  for (int li = 0; li < static_cast<int>(net.lanes_.size()); ++li) {
    const Lane& l = net.lanes_[li];
    const Node& n = net.nodes_[l.to_node];
    if (!n.signals || n.roads.empty()) continue;
    Vec3 axis = leaving_direction(net, net.roads_[n.roads[0]], l.to_node);
    // The absolute value puts both directions of an axis together, since arriving lanes point
    // against the leaving direction. Arms within about 45 degrees of the first road share its
    // phase.
    net.signal_phase_[li] = std::fabs(dot(flat(l.direction()).normalized(), axis)) > 0.7f ? 0 : 1;
  }
}

// Call after derive(). When the side has no lane, the stop comes back with lane -1 and its places
// unset, which the caller must check.
Stop NetworkBuilder::make_stop(const RoadNetwork& net, std::string id, int road, bool forward_side, float share) {
  const Road& r = net.roads_[road];
  Stop s;
  s.id = std::move(id);
  s.lane = lane_leaving(net, road, forward_side ? r.from : r.to, true);
  if (s.lane < 0) return s;
  const Lane& l = net.lanes_[s.lane];
  s.along = std::clamp(share, 0.0f, 1.0f) * l.length();
  s.position = l.point_at(s.along);
  Vec3 right = cross(flat(l.direction()).normalized(), kUp);
  // From the lane's centre, past its edge and the paved margin, then 1 m more: 1.75 + 1 + 1 = 3.75
  // m with the default sizes.
  s.kerb = s.position + right * (r.lane_width / 2 + r.kerb + 1.0f);
  return s;
}

int RoadNetwork::node_index(std::string_view id) const {
  for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
    if (nodes_[i].id == id) return i;
  return -1;
}

int RoadNetwork::road_index(std::string_view id) const {
  for (int i = 0; i < static_cast<int>(roads_.size()); ++i)
    if (roads_[i].id == id) return i;
  return -1;
}

// The pointer leads into the network's own list, so it must not be kept while stops are being
// added.
const Stop* RoadNetwork::stop(std::string_view id) const {
  for (const Stop& s : stops_)
    if (s.id == id) return &s;
  return nullptr;
}

const NamedRoute* RoadNetwork::named_route(std::string_view id) const {
  for (const NamedRoute& r : routes_)
    if (r.id == id) return &r;
  return nullptr;
}

// Distance includes height, which tells a bridge from the road beneath it. Equal distances keep
// the lower lane index. With no match the distance stays 0, so callers must test the lane.
LanePosition RoadNetwork::nearest_lane(Vec3 p, std::optional<Vec3> heading) const {
  LanePosition best;
  float best_d = 1e30f;
  for (int i = 0; i < static_cast<int>(lanes_.size()); ++i) {
    const Lane& l = lanes_[i];
    if (heading && dot(flat(*heading), flat(l.direction())) <= 0) continue;
    float t = 0;
    float d = distance_to_segment(p, l.start, l.end, t);
    if (d < best_d) {
      best_d = d;
      best = {i, t * l.length(), d};
    }
  }
  return best;
}

Signal RoadNetwork::signal_for(int lane, double seconds) const {
  if (lane < 0 || lane >= static_cast<int>(lanes_.size())) return Signal::none;
  const Node& n = nodes_[lanes_[lane].to_node];
  if (!n.signals) return Signal::none;
  double t = std::fmod(seconds + n.signal_offset, static_cast<double>(kCycleSeconds));
  // fmod keeps the sign, so a time of -5 s becomes 35 s in the 40 s cycle.
  if (t < 0) t += kCycleSeconds;
  const double half = kGreenSeconds + kAmberSeconds + kAllRedSeconds;
  int phase_now = t < half ? 0 : 1;
  double into = t < half ? t : t - half;
  // Phase 0 is green from 0 to 16 s, amber to 19 and red to 40; phase 1 does the same 20 s later.
  // At 25 s, phase 1 is 5 s into its green. The last second of each half is red for both, which
  // clears the junction.
  if (phase_now != signal_phase_[lane]) return Signal::red;
  if (into < kGreenSeconds) return Signal::green;
  if (into < kGreenSeconds + kAmberSeconds) return Signal::amber;
  return Signal::red;
}

}  // namespace roads
