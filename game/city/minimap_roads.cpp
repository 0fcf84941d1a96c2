/*
 * Turns the roads of the named network into two-point lines on the ground, world x and z, and
 * hands them to the minimap in one call.
 */
#include "game/city/minimap_roads.h"

#include <vector>

#include "engine/base/log.h"
#include "roads/network_library.h"

namespace city {

void MinimapRoads::on_start() {
  Minimap* map = minimap.get();
  if (!map) map = object().get<Minimap>();
  auto net = roads::network(network);
  if (!map || !net) {
    // With both missing, the warning names the minimap alone. `roads_` stays 0 here.
    engine::log::warning("MinimapRoads on {}: {}", object().path(), map ? "no road network named " + network : "no minimap");
    return;
  }
  // Roads are straight from node to node.
  std::vector<hud::Polyline> lines;
  for (const roads::Road& r : net->roads()) {
    engine::Vec3 a = net->nodes()[r.from].position, b = net->nodes()[r.to].position;
    lines.push_back({{a.x, a.z}, {b.x, b.z}});
  }
  // Counted before the move, after which the contents of `lines` can't be relied on.
  roads_ = static_cast<int>(lines.size());
  map->set_roads(std::move(lines));
}

namespace {
const engine::Registration<MinimapRoads> minimap_roads_type("MinimapRoads", [](auto& t) {
  t.field("network", &MinimapRoads::network);
  t.field("minimap", &MinimapRoads::minimap);
  t.property("roads", &MinimapRoads::roads);
});
}  // namespace

}  // namespace city
