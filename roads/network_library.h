#pragma once
// The networks of the game's content, by name: "city" is content/roads/city.yaml. Each is read
// once and shared; the front end says where the content is before the first scene loads.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "roads/road_network.h"

namespace roads {

void set_content_dir(std::filesystem::path dir);
const std::filesystem::path& content_dir();

// The network NAME (letters, digits, '_' and '-' only: a name never reaches outside the roads
// folder), or null with the problems logged once.
std::shared_ptr<const RoadNetwork> network(std::string_view name);
// Checks every network in content/roads; each problem as "file:line:column: message".
std::vector<std::string> check_networks(const std::filesystem::path& content_dir);

}  // namespace roads
