#include "engine/platform/headless_platform.h"

#include "engine/platform/network.h"

namespace engine {

// Linux cannot tell carrier data from a local network cheaply, and the game treats both alike.
Platform::Reachability HeadlessPlatform::detect_reachability() const {
  return machine_network_connected() ? Reachability::local_network : Reachability::not_reachable;
}

}  // namespace engine
