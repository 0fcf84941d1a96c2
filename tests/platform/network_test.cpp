/*
 * Checks how the machine's network state is worked out from the text of the Linux routing table
 * and a list of interfaces with addresses. default_route_interfaces picks the interfaces that
 * carry a default route, and network_connected then asks whether one of them also has an address.
 * Both are tested on made-up input, and a last test reads the real machine.
 */
#include "engine/platform/network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::default_route_interfaces;
using Names = std::vector<std::string>;

// The column heading as Linux prints it in /proc/net/route. It ends in a newline, so a case's body
// can be appended directly.
const char* const header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase {
  const char* name;
  std::string body;
  Names expected;
};

TEST(Network, FindsDefaultRoutesInProcNetRoute) {
  // A default route has destination and mask both zero. Flags are hexadecimal with bit 1 meaning
  // up, so 0003 counts and 0002 does not. Names come out once each, in the order of first
  // appearance and not by metric: wlan0 with 600 stays ahead of eth0 with 100.
  const RouteCase cases[] = {
      {"container", "eth0\t00000000\t010011AC\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                    "eth0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n",
       {"eth0"}},
      {"only a local subnet", "eth0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n", {}},
      {"default route on loopback", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", {}},
      {"route not up", "wlan0\t00000000\t0102A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n", {}},
      {"two uplinks, one listed twice",
       "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
       "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
       "eth0\t00000000\t0101A8C0\t0003\t0\t0\t200\t00000000\t0\t0\t0\n",
       {"wlan0", "eth0"}},
      {"space separated, CRLF", "eth0 00000000 010011AC 0003 0 0 0 00000000 0 0 0\r\n", {"eth0"}},
      {"no final newline", "eth0\t00000000\t010011AC\t0003\t0\t0\t0\t00000000\t0\t0\t0", {"eth0"}},
      {"short and garbled lines", "eth0\t00000000\n"
                                  "eth1\tzzzzzzzz\t010011AC\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                  "eth2\t00000000\t010011AC\txyz\t0\t0\t0\t00000000\t0\t0\t0\n\n",
       {}},
  };
  // A missing field, a field that is not hexadecimal or an empty line must drop just that line
  // without failing the whole read.
  for (const auto& c : cases) {
    EXPECT_EQ(default_route_interfaces(header + c.body), c.expected) << c.name;
  }
  EXPECT_EQ(default_route_interfaces(""), Names{});
  // The header alone names no route, even though it is not a route line to skip by content.
  EXPECT_EQ(default_route_interfaces(header), Names{});
}

TEST(Network, ConnectedWhenADefaultRouteLeavesThroughAnAddressedInterface) {
  struct Case {
    Names routes, addressed;
    bool connected;
  };
  // One shared name is enough: docker0 has no default route, but eth0 is in both lists, so the
  // last case is connected. An empty list on either side means not connected.
  const Case cases[] = {
      {{"eth0"}, {"eth0"}, true},           {{"eth0"}, {"wlan0"}, false}, {{}, {"eth0"}, false},
      {{"eth0"}, {}, false},                {{"wlan0", "eth0"}, {"docker0", "eth0"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::network_connected(c.routes, c.addressed), c.connected);
}

TEST(Network, ReadsTheRealMachine) {
  // Whatever the machine's state, reading it answers without crashing and never names loopback.
  for (const auto& name : engine::addressed_interfaces()) EXPECT_NE(name, "lo");
  (void)engine::machine_network_connected();
}

}  // namespace
