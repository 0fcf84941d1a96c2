#pragma once
// Internal: derives a network's lanes, turns and signal phases from its nodes and roads, for the
// file reader and for tests that build networks in code.
#include <string>
#include <vector>

#include "roads/road_network.h"

namespace roads {

class NetworkBuilder {
 public:
  // Adds a node or a road as the data gives them (no checks).
  static int add_node(RoadNetwork& net, Node node);
  static int add_road(RoadNetwork& net, Road road);
  // Works out which roads meet at each node and how far each junction reaches.
  static void link(RoadNetwork& net);
  // Lanes, turns and signal phases; call after link() once every road is long enough.
  static void derive(RoadNetwork& net);
  // The stop `along` metres (a share of the road's length: 0..1) by the kerb of the given side.
  static Stop make_stop(const RoadNetwork& net, std::string id, int road, bool forward_side, float share);
  // The lane of road `road` that starts at node `from`, outermost (for stops) or innermost, or -1.
  static int lane_leaving(const RoadNetwork& net, int road, int from_node, bool outermost);
  static void add_stop(RoadNetwork& net, Stop stop) { net.stops_.push_back(std::move(stop)); }
  static void add_route(RoadNetwork& net, NamedRoute route) { net.routes_.push_back(std::move(route)); }
};

// Length of a road between its nodes' cut-back ends (what its lanes get).
float usable_length(const RoadNetwork& net, const Road& road);

}  // namespace roads
