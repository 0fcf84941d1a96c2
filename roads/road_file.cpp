// Reads a road network file (format: docs/roads.md). Every problem is reported with its place in
// the file, and any problem fails the whole file: a half-read network would send drivers the
// wrong way without a word.
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "roads/network_builder.h"

namespace roads {

namespace {

// Typed access to YAML nodes that records a problem with its place and carries on. A reader that
// fails returns nullopt, and parse() puts a default in its stead, so one run can list many
// problems; the defaults do no harm because failed() later discards the network.
class Reader {
 public:
  Reader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

  void error(const YAML::Mark& m, const std::string& message) {
    // The parser counts lines and columns from 0, editors from 1.
    errors_.push_back(file_ + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1) + ": " + message);
  }
  bool failed() const { return !errors_.empty(); }

  // A map whose keys must all be in `allowed`.
  bool map(const YAML::Node& n, std::initializer_list<const char*> allowed, const char* what) {
    if (!n.IsMap()) {
      error(n.Mark(), std::string(what) + " must be a map");
      return false;
    }
    for (const auto& kv : n) {
      std::string key = kv.first.Scalar();
      bool ok = false;
      for (const char* a : allowed) ok = ok || key == a;
      // An unknown key is an error but still returns true, so the known keys of the same map are
      // read and checked too.
      if (!ok) error(kv.first.Mark(), "unknown key '" + key + "' in " + what);
    }
    return true;
  }

  std::optional<std::string> text(const YAML::Node& parent, const char* key, bool required) {
    YAML::Node n = parent[key];
    if (!n) {
      if (required) error(parent.Mark(), std::string("missing '") + key + "'");
      return std::nullopt;
    }
    // Any non-empty scalar passes as a name, so an id written as 12 becomes the text "12".
    if (!n.IsScalar() || n.Scalar().empty()) {
      error(n.Mark(), std::string("'") + key + "' must be a name");
      return std::nullopt;
    }
    return n.Scalar();
  }

  std::optional<float> number(const YAML::Node& n, const char* what, float lo, float hi) {
    if (!n.IsScalar()) {
      error(n.Mark(), std::string(what) + " must be a number");
      return std::nullopt;
    }
    float v = 0;
    std::istringstream in(n.Scalar());
    in >> v;
    // Demanding the end of the text rejects a number with something after it: "50" passes, "50km"
    // stops at the k and fails.
    if (!in || !in.eof() || !std::isfinite(v)) {
      error(n.Mark(), std::string(what) + " must be a number, not '" + n.Scalar() + "'");
      return std::nullopt;
    }
    if (v < lo || v > hi) {
      std::ostringstream m;
      m << what << " must be between " << lo << " and " << hi;
      error(n.Mark(), m.str());
      return std::nullopt;
    }
    return v;
  }

  // A missing key gives the fallback without a range check, whereas a bad value gives an error and
  // nullopt.
  std::optional<float> number_at(const YAML::Node& parent, const char* key, float fallback, float lo, float hi) {
    YAML::Node n = parent[key];
    if (!n) return fallback;
    return number(n, key, lo, hi);
  }

  std::optional<bool> flag(const YAML::Node& parent, const char* key, bool fallback) {
    YAML::Node n = parent[key];
    if (!n) return fallback;
    // Just these two lower-case spellings count; "yes" or "True" is reported.
    if (n.IsScalar() && (n.Scalar() == "true" || n.Scalar() == "false")) return n.Scalar() == "true";
    error(n.Mark(), std::string("'") + key + "' must be true or false");
    return std::nullopt;
  }

  // A list at `key`; empty (and an error when required) when missing or not a list.
  YAML::Node list(const YAML::Node& parent, const char* key, bool required) {
    YAML::Node n = parent[key];
    if (!n) {
      if (required) error(parent.Mark(), std::string("missing '") + key + "'");
      // An empty sequence lets the caller loop over the result without testing it first.
      return YAML::Node(YAML::NodeType::Sequence);
    }
    if (!n.IsSequence()) {
      error(n.Mark(), std::string("'") + key + "' must be a list");
      return YAML::Node(YAML::NodeType::Sequence);
    }
    return n;
  }

 private:
  std::string file_;
  std::vector<std::string>& errors_;
};

}  // namespace

// Works in stages, because each builder step relies on what came before: nodes and roads, then
// link(), then lanes and turns, then the stops and routes that refer to them. A stage that would
// index with bad data is guarded by a failed() check that returns early.
std::optional<RoadNetwork> RoadNetwork::parse(std::string_view text, const std::string& file_name,
                                              std::vector<std::string>& errors) {
  // Problems are gathered apart from the caller's list, which may already hold those of other
  // files; otherwise failed() would reject a good network for them.
  std::vector<std::string> mine;
  Reader r(file_name, mine);
  YAML::Node root;
  try {
    root = YAML::Load(std::string(text));
  } catch (const YAML::ParserException& e) {
    r.error(e.mark, e.msg);
    errors.insert(errors.end(), mine.begin(), mine.end());
    return std::nullopt;
  }
  RoadNetwork net;
  if (!root || !r.map(root, {"lane_width", "nodes", "roads", "stops", "routes"}, "a road network")) {
    if (!root) r.error(YAML::Mark{}, "the file is empty");
    errors.insert(errors.end(), mine.begin(), mine.end());
    return std::nullopt;
  }
  float lane_width = r.number_at(root, "lane_width", 3.5f, 2, 6).value_or(3.5f);

  std::vector<YAML::Mark> road_marks;
  for (const YAML::Node& n : r.list(root, "nodes", true)) {
    if (!r.map(n, {"id", "at", "signals", "signal_offset"}, "a node")) continue;
    Node node;
    node.id = r.text(n, "id", true).value_or("");
    if (!node.id.empty() && net.node_index(node.id) >= 0) r.error(n["id"].Mark(), "node '" + node.id + "' is given twice");
    YAML::Node at = n["at"];
    if (!at || !at.IsSequence() || (at.size() != 2 && at.size() != 3)) {
      // A missing key has no place of its own in the file, so the node's place is used.
      r.error(at ? at.Mark() : n.Mark(), "'at' must be [x, z] or [x, y, z] in metres");
    } else {
      std::vector<float> v;
      for (const YAML::Node& c : at) v.push_back(r.number(c, "a coordinate", -1e5f, 1e5f).value_or(0));
      // Two numbers are ground coordinates at height 0: [10, 20] gives x 10, z 20, while [10, 5,
      // 20] adds height 5.
      node.position = v.size() == 2 ? Vec3{v[0], 0, v[1]} : Vec3{v[0], v[1], v[2]};
    }
    node.signals = r.flag(n, "signals", false).value_or(false);
    node.signal_offset = r.number_at(n, "signal_offset", 0, 0, kCycleSeconds).value_or(0);
    // The node is added even when one of its fields was wrong, so roads that name it do not raise
    // further errors about a missing node.
    NetworkBuilder::add_node(net, std::move(node));
  }

  // Nodes must be complete by now, since the ends are looked up by id. The order of the two lists
  // in the file does not matter.
  for (const YAML::Node& n : r.list(root, "roads", true)) {
    if (!r.map(n, {"id", "from", "to", "lanes", "speed", "kind", "kerb", "lane_width"}, "a road")) continue;
    Road road;
    road.lane_width = lane_width;
    auto from = r.text(n, "from", true), to = r.text(n, "to", true);
    road.from = from ? net.node_index(*from) : -1;
    road.to = to ? net.node_index(*to) : -1;
    if (from && road.from < 0) r.error(n["from"].Mark(), "no node '" + *from + "'");
    if (to && road.to < 0) r.error(n["to"].Mark(), "no node '" + *to + "'");
    if (road.from >= 0 && road.from == road.to) r.error(n["to"].Mark(), "a road must join two different nodes");
    // Without an id the road is named after its ends, such as "a-b". A second road from a to b
    // therefore needs an id of its own, or it is reported as a duplicate.
    road.id = r.text(n, "id", false).value_or((from ? *from : "?") + "-" + (to ? *to : "?"));
    if (net.road_index(road.id) >= 0) r.error(n.Mark(), "road '" + road.id + "' is given twice");
    YAML::Node lanes = n["lanes"];
    if (lanes) {
      if (!lanes.IsSequence() || lanes.size() != 2) {
        r.error(lanes.Mark(), "'lanes' must be [forward, backward]");
      } else {
        // A zero on one side makes a one-way road. A count that cannot be read becomes 1, which
        // keeps the check for no lanes from adding a second error.
        road.lanes_forward = static_cast<int>(r.number(lanes[0], "a lane count", 0, 4).value_or(1));
        road.lanes_backward = static_cast<int>(r.number(lanes[1], "a lane count", 0, 4).value_or(1));
        if (road.lanes_forward + road.lanes_backward == 0) r.error(lanes.Mark(), "a road needs at least one lane");
      }
    }
    road.speed = r.number_at(n, "speed", 50, 5, 200).value_or(50);
    road.kerb = r.number_at(n, "kerb", 1, 0, 10).value_or(1);
    road.lane_width = r.number_at(n, "lane_width", lane_width, 2, 6).value_or(lane_width);
    road.kind = r.text(n, "kind", false).value_or("street");
    // Kept in step with add_road(), so that entry i is the place of road i when lengths are
    // checked after linking.
    road_marks.push_back(n.Mark());
    NetworkBuilder::add_road(net, std::move(road));
  }
  // Must come before link(), which uses the ends of each road as indices; an unknown node is still
  // -1 here.
  if (r.failed()) {
    errors.insert(errors.end(), mine.begin(), mine.end());
    return std::nullopt;
  }

  NetworkBuilder::link(net);
  for (std::size_t i = 0; i < net.roads_.size(); ++i) {
    const Road& road = net.roads_[i];
    // The junction sizes exist only after link(). With a setback of 9 m at both ends, a 20 m road
    // keeps 2 m and passes, while one of 18.5 m keeps 0.5 m and fails.
    if (usable_length(net, road) < 1)
      r.error(road_marks[i], "road '" + road.id + "' is too short for the junctions at its ends");
  }
  if (r.failed()) {
    errors.insert(errors.end(), mine.begin(), mine.end());
    return std::nullopt;
  }
  NetworkBuilder::derive(net);

  for (const YAML::Node& n : r.list(root, "stops", false)) {
    if (!r.map(n, {"id", "road", "at", "side"}, "a stop")) continue;
    auto id = r.text(n, "id", true);
    if (id && net.stop(*id)) r.error(n["id"].Mark(), "stop '" + *id + "' is given twice");
    auto road_id = r.text(n, "road", true);
    int road = road_id ? net.road_index(*road_id) : -1;
    if (road_id && road < 0) r.error(n["road"].Mark(), "no road '" + *road_id + "'");
    float share = 0.5f;
    if (YAML::Node at = n["at"]) share = r.number(at, "'at' (a share of the road's length)", 0, 1).value_or(0.5f);
    auto side = r.text(n, "side", false).value_or("forward");
    // An absent side reads as forward, so getting here means the key is present and has a place to
    // report.
    if (side != "forward" && side != "backward") r.error(n["side"].Mark(), "'side' must be forward or backward");
    if (!id || road < 0) continue;
    Stop s = NetworkBuilder::make_stop(net, *id, road, side == "forward", share);
    // This happens on a one-way road when the stop asks for the side without lanes.
    if (s.lane < 0) {
      r.error(n.Mark(), "road '" + *road_id + "' has no lane on the " + side + " side");
      continue;
    }
    NetworkBuilder::add_stop(net, std::move(s));
  }

  for (const YAML::Node& n : r.list(root, "routes", false)) {
    if (!r.map(n, {"id", "nodes", "loop"}, "a route")) continue;
    NamedRoute route;
    route.id = r.text(n, "id", true).value_or("");
    if (!route.id.empty() && net.named_route(route.id)) r.error(n["id"].Mark(), "route '" + route.id + "' is given twice");
    route.loop = r.flag(n, "loop", false).value_or(false);
    YAML::Node list = r.list(n, "nodes", true);
    std::vector<YAML::Mark> marks;
    for (const YAML::Node& c : list) {
      int idx = c.IsScalar() ? net.node_index(c.Scalar()) : -1;
      if (idx < 0) r.error(c.Mark(), "no node '" + (c.IsScalar() ? c.Scalar() : std::string("?")) + "'");
      // An unknown node is pushed as -1 to keep nodes and marks aligned; the route is dropped
      // below before that value is used as an index.
      route.nodes.push_back(idx);
      marks.push_back(c.Mark());
    }
    if (list.size() < 2) {
      r.error(n.Mark(), "a route needs at least two nodes");
      continue;
    }
    bool known = true;
    for (int idx : route.nodes) known = known && idx >= 0;
    if (!known) continue;
    // A loop has one leg more, from the last node back to the first: nodes a, b, c give three legs
    // as a loop and two otherwise. The modulo below makes that wrap.
    std::size_t legs = route.loop ? route.nodes.size() : route.nodes.size() - 1;
    for (std::size_t i = 0; i < legs; ++i) {
      int a = route.nodes[i], b = route.nodes[(i + 1) % route.nodes.size()];
      bool joined = false;
      for (int ri : net.nodes_[a].roads) {
        const Road& road = net.roads_[ri];
        // Direction counts: a road helps only if it has a lane running from a to b, so a one-way
        // street used backwards does not join them.
        joined = joined || (road.from == a && road.to == b && road.lanes_forward > 0) ||
                 (road.to == a && road.from == b && road.lanes_backward > 0);
      }
      if (!joined)
        r.error(marks[(i + 1) % marks.size()],
                "no road takes traffic from '" + net.nodes_[a].id + "' to '" + net.nodes_[b].id + "'");
    }
    // Any earlier problem in the file skips the driving test, not just one in this route, as the
    // file is rejected anyway.
    if (r.failed()) continue;
    // Joined roads are not enough, because a leg may arrive in lanes from which no turn leads to
    // the next road. This needs the turns made by derive().
    if (net.route_through(route).empty()) {
      r.error(n.Mark(), "route '" + route.id + "' cannot be driven: a turn it needs does not exist");
      continue;
    }
    NetworkBuilder::add_route(net, std::move(route));
  }

  if (r.failed()) {
    errors.insert(errors.end(), mine.begin(), mine.end());
    return std::nullopt;
  }
  return net;
}

// The path doubles as the file name in the messages.
std::optional<RoadNetwork> RoadNetwork::load(const std::string& path, std::vector<std::string>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(path + ": cannot be read");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), path, errors);
}

}  // namespace roads
