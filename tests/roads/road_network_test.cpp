/*
 * Checks the road network from YAML text to driving: the lanes and turns built from nodes and
 * roads, then the routes, signals, stops and projections that rest on them. Most tests parse the
 * small shared fixture and look lanes up by road id, direction and index; others feed in broken
 * text, load the city's own content or check a folder of files. Positions are in metres with
 * height in y, so a node's [x, z] pair lands in x and z. Traffic keeps right, and facing +Z the
 * right-hand side is -X, which decides the sign of most expected numbers.
 */
#include "roads/road_network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "roads/network_library.h"
#include "tests/roads/fixture.h"

using namespace roads;
using engine::Vec3;

namespace {

// The message is built only when the check fails, so errors.front() is not reached on an empty
// list.
RoadNetwork fixture() {
  std::vector<std::string> errors;
  auto net = RoadNetwork::parse(kFixture, "fixture.yaml", errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  return std::move(*net);
}

// Finds a lane's index in net.lanes(), or -1 if there is none. Forward means along the road's
// from-to direction, and index 0 is the lane next to the centre line. Callers that use the result
// to index must name a lane that exists.
int lane_of(const RoadNetwork& net, const char* road, bool forward, int index = 0) {
  for (int i = 0; i < static_cast<int>(net.lanes().size()); ++i) {
    const Lane& l = net.lanes()[i];
    if (net.roads()[l.road].id == road && l.forward == forward && l.index == index) return i;
  }
  return -1;
}

// A route runs along lanes and across junctions by their turns: two points in a row are either
// on the same lane or a short step apart (never a jump across a block).
void expect_connected(const Route& r) {
  // In a helper a failed assertion returns from the helper only; the calling test goes on.
  ASSERT_FALSE(r.empty());
  for (std::size_t i = 1; i < r.points.size(); ++i) {
    const RoutePoint &a = r.points[i - 1], &b = r.points[i];
    // A negative lane marks a point off the lanes, such as one on a turn, so two of those in a row
    // must also be close together.
    if (a.lane < 0 || a.lane != b.lane) {
      EXPECT_LE((b.position - a.position).length(), 12) << "at point " << i;
    }
    // Strictly greater: a route may not hold two points at the same distance.
    EXPECT_GT(b.distance, a.distance);
  }
}

}  // namespace

TEST(RoadNetwork, LanesKeepRightAndStopShortOfJunctions) {
  RoadNetwork net = fixture();
  // Lanes are 3.5 m wide, so with one each way their centres lie 1.75 m either side of the road's
  // line at x = 0.
  const Lane& up = net.lanes()[lane_of(net, "south", true)];  // S -> C, heading +Z
  const Lane& down = net.lanes()[lane_of(net, "south", false)];
  // Facing +Z the right-hand side is -X.
  EXPECT_NEAR(up.start.x, -1.75f, 1e-4f);
  EXPECT_NEAR(down.start.x, 1.75f, 1e-4f);
  const Node& c = net.nodes()[net.node_index("C")];
  EXPECT_TRUE(c.junction());
  EXPECT_GT(c.setback, 5);
  // C is at z = 0 and the lane comes from z = -100, so its end falls short of zero by the setback.
  EXPECT_NEAR(up.end.z, -c.setback, 1e-3f) << "the lane ends at the junction's stop line";
  EXPECT_NEAR(up.start.z, -100, 1e-3f) << "a dead end needs no room";
  // One-way: its only lane straddles the centre line.
  EXPECT_EQ(lane_of(net, "east", false), -1);
  // The road runs along z = 0, and a single lane is centred on it.
  EXPECT_NEAR(net.lanes()[lane_of(net, "east", true)].start.z, 0, 1e-4f);
  // Two lanes each way: the inner one next to the centre line.
  EXPECT_NEAR(std::fabs(net.lanes()[lane_of(net, "side", true, 0)].start.x - 100), 1.75f, 1e-3f);
  // The road runs along x = 100. The outer lane is one full width beyond the inner: 1.75 + 3.5 =
  // 5.25.
  EXPECT_NEAR(std::fabs(net.lanes()[lane_of(net, "side", true, 1)].start.x - 100), 5.25f, 1e-3f);
}

TEST(RoadNetwork, TurnsFollowTheRulesOfTheJunction) {
  RoadNetwork net = fixture();
  int up = lane_of(net, "south", true);
  std::set<std::pair<std::string, TurnKind>> seen;
  for (int ti : net.turns_from(up)) {
    const Turn& t = net.turns()[ti];
    const Lane& out = net.lanes()[t.to_lane];
    // The sign tells the direction on the road being entered. The west road is defined from W to
    // C, so leaving C by it is "west-".
    seen.insert({net.roads()[out.road].id + (out.forward ? "+" : "-"), t.kind});
    // A turn's points must begin where the incoming lane ends and finish where the outgoing lane
    // starts, leaving no gap to drive across.
    EXPECT_NEAR((t.points.front() - net.lanes()[up].end).length(), 0, 1e-4f);
    EXPECT_NEAR((t.points.back() - out.start).length(), 0, 1e-4f);
  }
  // From the south: on to the north, left (+X facing +Z) into the one-way east road, right to
  // the west; no U-turn at a junction and nothing against the one-way.
  std::set<std::pair<std::string, TurnKind>> want = {
      {"north+", TurnKind::straight}, {"east+", TurnKind::left}, {"west-", TurnKind::right}};
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(net.turns_from(lane_of(net, "east", true)).empty());
  // A dead end turns traffic round.
  int to_w = lane_of(net, "west", false);
  // Asserted, since the next line takes the first turn without a check.
  ASSERT_EQ(net.turns_from(to_w).size(), 1u);
  EXPECT_EQ(net.turns()[net.turns_from(to_w)[0]].kind, TurnKind::u_turn);
  // Off a road with two lanes each way a right turn leaves from the outer lane only.
  for (int index : {0, 1})
    for (int ti : net.turns_from(lane_of(net, "side", true, index))) {
      if (net.turns()[ti].kind == TurnKind::right) {
        EXPECT_EQ(index, 1);
      }
    }
}

TEST(RoadNetwork, RoutesTakeTheQuickestLegalWay) {
  RoadNetwork net = fixture();
  // South to north: straight over the crossing, stopping at its line.
  Route r = net.find_route({-1.75f, 0, -90}, {-1.75f, 0, 90}, Vec3{0, 0, 1});
  // From z = -90 to z = 90 is 180 m when nothing is added at the crossing.
  expect_connected(r);
  EXPECT_NEAR(r.length(), 180, 3);
  int stops = 0;
  for (const RoutePoint& p : r.points) stops += p.stop_node == net.node_index("C");
  // Just one point of the route may carry C as its stop node, or a driver would halt there twice.
  EXPECT_EQ(stops, 1);
  // East back to the crossing: the one-way road forbids the short way, so it goes round by NE
  // and N.
  Route back = net.find_route({95, 0, 0}, {-1.75f, 0, -20});
  expect_connected(back);
  // The direct way would be about 95 + 20 = 115 m. Round the block it is roughly 5 to E, 100 each
  // to NE, N and C, then 20 down the south road: 325 m less what the corners save.
  EXPECT_GT(back.length(), 300);
  bool via_top = false;
  // The lane is tested first because points on a turn have none to look up.
  for (const RoutePoint& p : back.points) via_top = via_top || (p.lane >= 0 && net.roads()[net.lanes()[p.lane].road].id == "top");
  EXPECT_TRUE(via_top);
  // Behind on the same lane: round the block rather than backwards.
  Route round = net.find_route({-1.75f, 0, -30}, {-1.75f, 0, -60}, Vec3{0, 0, 1});
  expect_connected(round);
  // The goal is 30 m behind, so anything not longer than that would mean driving backwards.
  EXPECT_GT(round.length(), 30);
  EXPECT_NEAR((round.points.back().position - Vec3{-1.75f, 0, -60}).length(), 0, 0.1f);
}

TEST(RoadNetwork, NearestLaneHonoursTheHeading) {
  RoadNetwork net = fixture();
  LanePosition any = net.nearest_lane({1, 0, -50});
  EXPECT_EQ(any.lane, lane_of(net, "south", false));
  // The lanes lie at x = -1.75 and 1.75, so from x = 1 the second is 0.75 m away. Asking for a +Z
  // heading must pick the other, though it is 2.75 m off.
  EXPECT_NEAR(any.distance, 0.75f, 1e-3f);
  LanePosition north = net.nearest_lane({1, 0, -50}, Vec3{0, 0, 1});
  EXPECT_EQ(north.lane, lane_of(net, "south", true));
  // Measured from the lane's start at z = -100, so z = -50 is 50 m along.
  EXPECT_NEAR(north.along, 50, 1e-3f);
}

TEST(RoadNetwork, CrossingArmsNeverShowGreenTogether) {
  RoadNetwork net = fixture();
  // These are the lanes that arrive at C. The north road is defined from C to N, so its incoming
  // lane is the backward one; the east road is one-way out and has no incoming lane.
  int from_s = lane_of(net, "south", true), from_n = lane_of(net, "north", false), from_w = lane_of(net, "west", true);
  EXPECT_EQ(net.signal_for(lane_of(net, "south", false), 0), Signal::none) << "no lights at a dead end";
  int green_s = 0, green_w = 0;
  // Samples one whole cycle. A step of 0.25 is exact in binary, so t gathers no rounding error.
  for (double t = 0; t < RoadNetwork::kCycleSeconds; t += 0.25) {
    Signal s = net.signal_for(from_s, t), n = net.signal_for(from_n, t), w = net.signal_for(from_w, t);
    EXPECT_EQ(s, n) << "opposite arms share a phase, t = " << t;
    // Any state but red counts as open, so it is not enough that the two greens never overlap.
    EXPECT_FALSE(s != Signal::red && w != Signal::red) << "crossing arms both open at t = " << t;
    green_s += s == Signal::green;
    green_w += w == Signal::green;
  }
  EXPECT_EQ(green_s, green_w);
  // Lights stuck on red would pass every check above, so some green is required.
  EXPECT_GT(green_s, 0);
}

TEST(RoadNetwork, StopsSitByTheKerbAndNamedRoutesLoop) {
  RoadNetwork net = fixture();
  const Stop* shop = net.stop("shop");
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->lane, lane_of(net, "south", true));
  // Facing +Z the right is towards -X, so the kerb must have the smaller x, by more than 2 m from
  // the lane's centre.
  EXPECT_LT(shop->kerb.x, shop->position.x - 2) << "on the right of traffic heading +Z";
  EXPECT_NEAR(shop->position.z, -100 + shop->along, 1e-3f);
  const NamedRoute* ring = net.named_route("ring");
  ASSERT_NE(ring, nullptr);
  Route r = net.route_through(*ring);
  expect_connected(r);
  EXPECT_TRUE(r.loop);
  // A loop ends on the point it began with, while the distance there has grown to a full lap.
  EXPECT_NEAR((r.points.front().position - r.points.back().position).length(), 0, 1e-4f);
  // The ring is a square of four 100 m sides; the margin leaves room for corners and lane offsets.
  EXPECT_NEAR(r.length(), 400, 40);
  // Projection follows a driver round and over the seam.
  float d = r.project(r.point_at(r.length() - 2), r.length() - 10, 30);
  EXPECT_NEAR(d, r.length() - 2, 0.5f);
  // On a loop the point 5 m in is also the point at length + 5. Projection starts from the last
  // distance, here near length - 2, so it must give the later one: about 405 on a 400 m lap and
  // not 5.
  float after = r.project(r.point_at(5), d, 30);
  EXPECT_NEAR(after, r.length() + 5, 0.5f) << "distance keeps growing past a lap";
}

TEST(RoadNetwork, BadDataIsRefusedWithItsPlace) {
  struct Case {
    std::string text, message;
  };
  const std::string nodes = "nodes:\n  - {id: A, at: [0, 0]}\n  - {id: B, at: [50, 0]}\n";
  const Case cases[] = {
      {nodes + "roads:\n  - {from: A, to: Q}\n", "f.yaml:5:19: no node 'Q'"},
      {nodes + "roads:\n  - {from: A, to: B, lanes: [0, 0]}\n", "f.yaml:5:29: a road needs at least one lane"},
      {nodes + "roads:\n  - {from: A, to: B, colour: red}\n", "f.yaml:5:22: unknown key 'colour' in a road"},
      {nodes + "roads:\n  - {from: A, to: A}\n", "f.yaml:5:19: a road must join two different nodes"},
      {nodes + "roads:\n  - {from: A, to: B, speed: fast}\n", "f.yaml:5:29: speed must be a number, not 'fast'"},
      {"nodes:\n  - {id: A, at: [0, 0]}\n  - {id: A, at: [5, 0]}\nroads: []\n", "f.yaml:3:10: node 'A' is given twice"},
      {"nodes:\n  - {id: A, at: [0]}\nroads: []\n", "f.yaml:2:17: 'at' must be [x, z] or [x, y, z] in metres"},
      {nodes + "roads:\n  - {from: A, to: B, lanes: [1, 0]}\nroutes:\n  - {id: r, nodes: [B, A]}\n",
       "f.yaml:7:24: no road takes traffic from 'B' to 'A'"},
      {nodes + "roads:\n  - {id: ab, from: A, to: B}\nstops:\n  - {id: s, road: ab, side: left}\n",
       "f.yaml:7:29: 'side' must be forward or backward"},
      {"nodes: [\n", "f.yaml:2:1: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(RoadNetwork::parse(c.text, "f.yaml", errors).has_value()) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    EXPECT_EQ(errors.front().substr(0, c.message.size()), c.message) << c.text;
  }
  // A road shorter than its junctions need.
  std::string crowded =
      "nodes:\n  - {id: A, at: [0, 0]}\n  - {id: B, at: [6, 0]}\n  - {id: C, at: [6, 50]}\n  - {id: D, at: [6, -50]}\n"
      "  - {id: E, at: [56, 0]}\n  - {id: F, at: [0, 50]}\n  - {id: G, at: [0, -50]}\n"
      "roads:\n  - {from: A, to: B}\n  - {from: B, to: C}\n  - {from: B, to: D}\n  - {from: B, to: E}\n"
      "  - {from: A, to: F}\n  - {from: A, to: G}\n";
  // A and B are 6 m apart and both are junctions, so the room each one needs leaves nothing for
  // the lane between them.
  std::vector<std::string> errors;
  EXPECT_FALSE(RoadNetwork::parse(crowded, "f.yaml", errors).has_value());
  ASSERT_FALSE(errors.empty());
  // The road has no id of its own, so the error names it after its two nodes.
  EXPECT_NE(errors.front().find("f.yaml:10:5: road 'A-B' is too short"), std::string::npos) << errors.front();
}

TEST(RoadNetwork, TheCityIsOneConnectedNetwork) {
  set_content_dir(std::string(CITYDRIVE_SOURCE_DIR) + "/content");
  auto city = network("city");
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(network("../city"), nullptr) << "names never leave the roads folder";
  // From the first lane every other lane can be reached and back: no driver is ever trapped.
  const RoadNetwork& net = *city;
  ASSERT_GT(net.lanes().size(), 20u);
  // Counts the lanes that can be reached from lane 0 by following turns, or with reverse the lanes
  // from which lane 0 can be reached. If both counts cover the whole network, a driver can get
  // from any lane to any other by way of lane 0.
  auto reach = [&](bool reverse) {
    std::vector<bool> seen(net.lanes().size(), false);
    std::vector<int> todo = {0};
    seen[0] = true;
    while (!todo.empty()) {
      int l = todo.back();
      todo.pop_back();
      for (const Turn& t : net.turns()) {
        int from = reverse ? t.to_lane : t.from_lane, to = reverse ? t.from_lane : t.to_lane;
        // A lane is marked when it is queued, not when it is visited, so it enters the list once
        // and the loop ends even though the roads form circles.
        if (from == l && !seen[to]) {
          seen[to] = true;
          todo.push_back(to);
        }
      }
    }
    return std::count(seen.begin(), seen.end(), true);
  };
  EXPECT_EQ(reach(false), static_cast<long>(net.lanes().size()));
  EXPECT_EQ(reach(true), static_cast<long>(net.lanes().size()));
  for (const NamedRoute& r : net.named_routes()) EXPECT_FALSE(net.route_through(r).empty()) << r.id;
}

TEST(RoadNetwork, TheSceneCheckReportsABrokenNetworkFile) {
  auto dir = std::filesystem::temp_directory_path() / "citydrive_roads_check";
  std::filesystem::create_directories(dir / "roads");
  // Each stream is a temporary that closes at the end of its statement, so both files are complete
  // before the check reads them.
  std::ofstream(dir / "roads" / "good.yaml") << kFixture;
  std::ofstream(dir / "roads" / "bad.yaml") << "nodes:\n  - {id: A, at: [0, 0]}\nroads:\n  - {from: A, to: B}\n";
  std::vector<std::string> errors = check_networks(dir);
  // Removed before the assertions, so a failed one does not leave the folder behind.
  std::filesystem::remove_all(dir);
  // Just one error: the good file must add none of its own.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad.yaml:4:19: no node 'B'"), std::string::npos) << errors[0];
}
