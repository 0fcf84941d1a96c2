#pragma once
// The street surfaces of a network as generated meshes ("streets.NETWORK.X_Z", one per 200 m
// tile): asphalt, lane markings, stop lines, crossings, junctions, pavements and kerbs.
#include <string>
#include <vector>

#include "roads/road_network.h"

namespace city {

constexpr float kStreetTile = 200;

// The mesh names that cover every road and junction of the network.
std::vector<std::string> street_tiles(const roads::RoadNetwork& net, const std::string& network_name);

}  // namespace city
