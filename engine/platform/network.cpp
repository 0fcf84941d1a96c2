/*
 * Decides whether the machine looks online by joining two kernel views: the IPv4 routing table as
 * text and the interface list from getifaddrs. machine_network_connected gathers both, and
 * network_connected looks for a name present in each. Parsing and matching take their data as
 * arguments, so they run without touching the system. An unreadable table or a failed interface
 * listing comes out as not connected.
 */
#include "engine/platform/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

constexpr unsigned route_up = 0x1;  // RTF_UP

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool parse_hex(std::string_view text, unsigned long& value) {
  // Requiring the whole field to be consumed rejects text such as 00g0, which from_chars alone
  // would accept as 0.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::vector<std::string> default_route_interfaces(std::string_view proc_net_route) {
  // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT, after a header.
  std::vector<std::string> found;
  bool header = true;
  while (!proc_net_route.empty()) {
    const std::size_t end = std::min(proc_net_route.find('\n'), proc_net_route.size());
    const std::string_view line = proc_net_route.substr(0, end);
    // The last line may lack a newline: find then gives npos, end becomes the view's size, and
    // this min keeps remove_prefix within bounds.
    proc_net_route.remove_prefix(std::min(end + 1, proc_net_route.size()));
    if (header) {
      header = false;
      continue;
    }
    const auto f = fields_of(line);
    if (f.size() < 8) continue;
    unsigned long destination = 1, flags = 0, mask = 1;
    if (!parse_hex(f[1], destination) || !parse_hex(f[3], flags) || !parse_hex(f[7], mask)) continue;
    // Destination 00000000 with flags 0003 and mask 00000000 passes, as 3 & 1 is 1; a non-zero
    // mask marks a narrower route and is skipped.
    if (destination != 0 || mask != 0 || !(flags & route_up) || f[0] == "lo") continue;
    if (std::find(found.begin(), found.end(), f[0]) == found.end()) found.emplace_back(f[0]);
  }
  return found;
}

std::vector<std::string> addressed_interfaces() {
  std::vector<std::string> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || !a->ifa_name) continue;
    const unsigned flags = a->ifa_flags;
    if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
    // The list holds one entry per address, so an interface whose first entry is link-local can
    // still qualify through a later one.
    bool usable = a->ifa_addr->sa_family == AF_INET;
    if (a->ifa_addr->sa_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
      usable = !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr);
    }
    if (!usable || std::find(found.begin(), found.end(), a->ifa_name) != found.end()) continue;
    found.emplace_back(a->ifa_name);
  }
  freeifaddrs(list);
  return found;
}

bool network_connected(const std::vector<std::string>& default_routes, const std::vector<std::string>& addressed) {
  return std::any_of(default_routes.begin(), default_routes.end(), [&](const std::string& name) {
    return std::find(addressed.begin(), addressed.end(), name) != addressed.end();
  });
}

bool machine_network_connected() {
  std::ifstream file("/proc/net/route");
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  return network_connected(default_route_interfaces(text.str()), addressed_interfaces());
}

}  // namespace engine
