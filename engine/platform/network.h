#pragma once
// The machine's network state, read from the kernel without sending anything: the game only needs
// to know whether an ad or a link could plausibly load.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Interfaces that carry an IPv4 default route, from the text of /proc/net/route: destination
// 00000000, mask 00000000, the route up, and not the loopback interface.
std::vector<std::string> default_route_interfaces(std::string_view proc_net_route);

// Non-loopback interfaces that are up, running and have a usable address (IPv4, or IPv6 other
// than link-local).
std::vector<std::string> addressed_interfaces();

// Connected means a default route leaves through one of the addressed interfaces.
bool network_connected(const std::vector<std::string>& default_routes,
                       const std::vector<std::string>& addressed);

// Reads /proc/net/route and the interface list now.
bool machine_network_connected();

}  // namespace engine
