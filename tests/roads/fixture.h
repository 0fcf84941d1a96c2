#pragma once
// A small network for the road tests: a signalled crossing C with four arms, a corner NE that
// joins the north and east arms, and a one-way road from C to the east.
//
//        N ------- NE
//        |          |
//   W -- C ======>  E        (C -> E one way; the rest two-way)
//        |
//        S
#include <string>

inline const std::string kFixture = R"(lane_width: 3.5
nodes:
  - {id: C, at: [0, 0], signals: true}
  - {id: N, at: [0, 100]}
  - {id: S, at: [0, -100]}
  - {id: E, at: [100, 0]}
  - {id: W, at: [-100, 0]}
  - {id: NE, at: [100, 100]}
roads:
  - {id: south, from: S, to: C, speed: 50}
  - {id: north, from: C, to: N, speed: 50}
  - {id: west, from: W, to: C, speed: 30}
  - {id: east, from: C, to: E, lanes: [1, 0], speed: 50}
  - {id: top, from: N, to: NE}
  - {id: side, from: NE, to: E, lanes: [2, 2], speed: 60}
stops:
  - {id: shop, road: south, at: 0.5, side: forward}
routes:
  - {id: ring, nodes: [C, E, NE, N], loop: true}
)";
