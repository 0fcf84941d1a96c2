// Street surfaces made from the road network, so the asphalt, the markings and the pavements lie
// exactly where the lanes are. Mesh names: "streets.NETWORK.X_Z", the roads whose middle (and the
// junctions whose node) lie in the 200 m tile X, Z (tile 0_0 starts at the origin).
#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/gen/mesh_build.h"
#include "game/city/city_parts.h"
#include "game/city/street_mesh.h"
#include "roads/network_library.h"

namespace city {

namespace {

using engine::Color;
using engine::gen::Mesh;
using engine::gen::detail::MeshBuilder;

const Color kAsphalt{0.22f, 0.23f, 0.25f, 1};
const Color kJunctionAsphalt{0.24f, 0.25f, 0.27f, 1};
const Color kWhite{0.92f, 0.92f, 0.88f, 1};
const Color kYellow{0.96f, 0.76f, 0.16f, 1};
const Color kPavementColour{0.64f, 0.63f, 0.6f, 1};
const Color kKerbColour{0.78f, 0.77f, 0.73f, 1};
// Heights in metres above the nodes' level. The layers are kept apart because surfaces at the same
// height flicker where they overlap: junction asphalt goes 1 mm over the road's, markings at
// 0.035, and kerb tops 5 mm over the pavement.
constexpr float kAsphaltY = 0.02f, kMarkY = 0.035f, kPavementY = 0.12f;
constexpr engine::Vec3 kUp{0, 1, 0};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Rounds down rather than towards zero, so x = -10 falls in tile -1; a plain cast would put it in
// tile 0 together with x = 10.
int tile_of(float v) { return static_cast<int>(std::floor(v / kStreetTile)); }

// A flat strip on the road's surface from `a` to `b` (centre line), `width` wide, at `lift`.
void strip(MeshBuilder& m, Vec3 a, Vec3 b, float width, float lift, Color c) {
  // The side vector is level even on a slope, so a strip stays flat across its width while its
  // ends follow the heights of `a` and `b`. The two points must differ on the ground, or there is
  // no direction to build from.
  Vec3 side = cross(flat(b - a).normalized(), kUp) * (width / 2);
  Vec3 up{0, lift, 0};
  m.flat_quad(a - side + up, a + side + up, b + side + up, b - side + up, c, {0, 1, 0});
}

void dashes(MeshBuilder& m, Vec3 a, Vec3 b, float width, Color c) {
  float len = (b - a).length();
  int n = std::max(1, static_cast<int>(len / 9));
  Vec3 d = (b - a) / len;
  float period = len / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    float s = period * static_cast<float>(i) + period * 0.25f;
    strip(m, a + d * s, a + d * (s + period * 0.45f), width, kMarkY, c);
  }
}

// Places the parts of one road by their offset from its centre line, positive to the right of from
// -> to. The nodes need some distance between them on the ground, since that length is a divisor.
void road(MeshBuilder& m, const roads::RoadNetwork& net, const roads::Road& r) {
  const roads::Node &na = net.nodes()[r.from], &nb = net.nodes()[r.to];
  Vec3 d = flat(nb.position - na.position);
  float flat_len = d.length();
  // Keeps the climb in y, so going back by a setback also lands at the right height: on a road
  // rising 5 m over 100 m, a setback of 10 m starts the asphalt 0.5 m up.
  Vec3 slope = (nb.position - na.position) / flat_len;  // per flat metre
  d = d / flat_len;
  Vec3 right = cross(d, kUp);
  Vec3 a = na.position + slope * na.setback, b = nb.position - slope * nb.setback;
  float half = r.width() / 2;
  strip(m, a, b, r.width(), kAsphaltY, kAsphalt);
  float lw = r.lane_width;
  // Where the lanes meet: the centre line between the two directions, lane lines within each.
  float centre = r.lanes_backward == 0 ? -lw * static_cast<float>(r.lanes_forward) / 2
                 : r.lanes_forward == 0 ? lw * static_cast<float>(r.lanes_backward) / 2
                                        : 0;
  auto along = [&](float offset) { return std::pair{a + right * offset, b + right * offset}; };
  if (r.lanes_forward > 0 && r.lanes_backward > 0) {
    auto [p, q] = along(centre);
    // Four lanes or more get two solid yellow lines, fewer a dashed white one. With traffic both
    // ways `centre` is 0, so the yellow offsets need no shift.
    if (r.lanes_forward + r.lanes_backward >= 4) {
      for (float o : {-0.12f, 0.12f}) {
        auto [p2, q2] = along(o);
        strip(m, p2, q2, 0.12f, kMarkY, kYellow);
      }
    } else {
      dashes(m, p, q, 0.14f, kWhite);
    }
  }
  // Lines are counted outwards from `centre`, and starting at 1 leaves out the boundary on
  // `centre` itself. On a one-way road with three forward lanes of 3 m, `centre` is -4.5 and the
  // lines fall at -1.5 and 1.5.
  for (int i = 1; i < r.lanes_forward; ++i) {
    auto [p, q] = along(centre + lw * static_cast<float>(i));
    dashes(m, p, q, 0.12f, kWhite);
  }
  for (int i = 1; i < r.lanes_backward; ++i) {
    auto [p, q] = along(centre - lw * static_cast<float>(i));
    dashes(m, p, q, 0.12f, kWhite);
  }
  // The line lies inside the road's edge by the kerb margin less 0.2 m: a margin of 1 m puts it
  // 0.8 m in.
  float edge = half - r.kerb + 0.2f;
  for (float s : {-1.0f, 1.0f}) {
    auto [p, q] = along(s * edge);
    strip(m, p, q, 0.14f, kMarkY, kWhite);
  }
  // Stop lines and zebra crossings where the road meets a junction.
  for (int end = 0; end < 2; ++end) {
    const roads::Node& n = end == 0 ? na : nb;
    if (!n.junction()) continue;
    Vec3 at = end == 0 ? a : b;
    Vec3 inward = end == 0 ? d : d * -1.0f;  // from the junction into the road
    int arriving = end == 0 ? r.lanes_backward : r.lanes_forward;
    float from = end == 0 ? centre : centre - lw * static_cast<float>(arriving);
    float to = end == 0 ? centre + lw * static_cast<float>(arriving) : centre;
    if (arriving > 0) {
      Vec3 side_a = at + right * from + inward * 0.3f, side_b = at + right * to + inward * 0.3f;
      Vec3 w = inward * 0.25f;
      m.flat_quad(side_a - w + Vec3{0, kMarkY, 0}, side_b - w + Vec3{0, kMarkY, 0}, side_b + w + Vec3{0, kMarkY, 0},
                  side_a + w + Vec3{0, kMarkY, 0}, kWhite, {0, 1, 0});
    }
    // The crossing lies between the stop line and the junction box.
    for (float o = -half + 0.6f; o < half - 0.6f; o += 1.0f) {
      // Bars 0.5 m wide repeat every metre, each running from 0.9 to 3.6 m beyond the road's end
      // towards the node. A road 10 m wide gets nine of them.
      Vec3 p = at + right * (o + 0.25f) - inward * 0.9f, q = at + right * (o + 0.25f) - inward * 3.6f;
      strip(m, p, q, 0.5f, kMarkY, kWhite);
    }
  }
  // Pavements with kerbs on both sides, except on decks (bridges and the elevated road carry
  // their own walkways and railings).
  if (r.kind == "elevated") return;
  // Elevated roads have returned by now; a bridge still gets kerbs and a pavement, narrowed to 1.5
  // m.
  float pav = r.kind == "bridge" ? 1.5f : kPavement;
  for (float s : {-1.0f, 1.0f}) {
    Vec3 off = right * (s * (half + pav / 2));
    Vec3 up{0, kPavementY, 0};
    strip(m, a + off, b + off, pav, kPavementY, kPavementColour);
    // The kerb's face towards the road.
    Vec3 e = right * (s * half);
    // The upright face rises from the nodes' level to the pavement's height, with its normal
    // pointing back across the road.
    m.flat_quad(a + e, b + e, b + e + up, a + e + up, kKerbColour, right * -s);
    // Centred 0.12 m out and 0.24 m wide, the kerb top starts flush with that face and covers the
    // pavement's inner edge.
    Vec3 kerb_off = right * (s * (half + 0.12f));
    strip(m, a + kerb_off, b + kerb_off, 0.24f, kPavementY + 0.005f, kKerbColour);
  }
}

// The junction's asphalt: the polygon round the ends of its roads; pavement corners between arms
// that meet at right angles.
void junction(MeshBuilder& m, const roads::RoadNetwork& net, int ni) {
  const roads::Node& n = net.nodes()[ni];
  // Without a setback the roads run right up to the node, and there is no gap to fill.
  if (n.setback <= 0) return;
  struct Arm {
    Vec3 dir;
    float half;
    bool deck;
  };
  std::vector<Arm> arms;
  for (int ri : n.roads) {
    const roads::Road& r = net.roads()[ri];
    Vec3 other = net.nodes()[r.from == ni ? r.to : r.from].position;
    arms.push_back({flat(other - n.position).normalized(), r.width() / 2, r.kind == "elevated" || r.kind == "bridge"});
  }
  // Sorting by bearing puts arms that are neighbours round the node next to each other in the
  // list, which the corner loop below relies on when it pairs arm i with i + 1.
  std::sort(arms.begin(), arms.end(),
            [](const Arm& a, const Arm& b) { return std::atan2(a.dir.x, a.dir.z) < std::atan2(b.dir.x, b.dir.z); });
  std::vector<Vec3> ring;
  for (const Arm& a : arms) {
    Vec3 right = cross(a.dir, kUp);
    ring.push_back(n.position + a.dir * n.setback - right * a.half);
    ring.push_back(n.position + a.dir * n.setback + right * a.half);
  }
  Vec3 lift{0, kAsphaltY + 0.001f, 0};
  for (std::size_t i = 0; i < ring.size(); ++i) {
    Vec3 p = ring[i], q = ring[(i + 1) % ring.size()];
    m.flat_triangle(n.position + lift, p + lift, q + lift, kJunctionAsphalt, {0, 1, 0});
  }
  for (std::size_t i = 0; i < arms.size(); ++i) {
    const Arm &a1 = arms[i], &a2 = arms[(i + 1) % arms.size()];
    // The limit of 0.2 on the cosine accepts arms between about 78.5 and 101.5 degrees apart.
    // Corners beside a deck are left out.
    if (arms.size() < 2 || a1.deck || a2.deck || std::fabs(dot(a1.dir, a2.dir)) > 0.2f) continue;
    Vec3 up{0, kPavementY, 0}, o = n.position;
    // The corner is an L with six points, measured along the two arms. With both halves 5, a
    // setback of 10 and a 3 m pavement, the pairs (along a1, along a2) are E (5, 5), A (10, 5), B
    // (10, 8), F (8, 8), C (8, 10) and D (5, 10). The four triangles fan out from the inner point
    // E.
    Vec3 A = o + a1.dir * n.setback + a2.dir * a1.half, B = o + a1.dir * n.setback + a2.dir * (a1.half + kPavement);
    Vec3 F = o + a2.dir * (a1.half + kPavement) + a1.dir * (a2.half + kPavement);
    Vec3 C = o + a2.dir * n.setback + a1.dir * (a2.half + kPavement), D = o + a2.dir * n.setback + a1.dir * a2.half;
    Vec3 E = o + a2.dir * a1.half + a1.dir * a2.half;
    for (auto [p, q, r] : {std::array{E, A, B}, std::array{E, B, F}, std::array{E, F, C}, std::array{E, C, D}})
      m.flat_triangle(p + up, q + up, r + up, kPavementColour, {0, 1, 0});
  }
}

std::optional<Mesh> make(std::string_view name) {
  // "streets.NETWORK.X_Z"
  std::size_t d1 = name.find('.'), d2 = name.rfind('.');
  // The first and last dots bound the network's name, so that name may hold dots itself; a name
  // with a single dot is refused. "streets.city.-1_2" gives network "city" and tile -1, 2.
  if (d1 == std::string_view::npos || d2 <= d1) return std::nullopt;
  std::string_view net_name = name.substr(d1 + 1, d2 - d1 - 1), tile = name.substr(d2 + 1);
  std::size_t us = tile.find('_');
  int tx = 0, tz = 0;
  if (us == std::string_view::npos ||
      std::from_chars(tile.data(), tile.data() + us, tx).ec != std::errc{} ||
      std::from_chars(tile.data() + us + 1, tile.data() + tile.size(), tz).ec != std::errc{})
    return std::nullopt;
  auto net = roads::network(net_name);
  if (!net) return std::nullopt;
  MeshBuilder m;
  for (const roads::Road& r : net->roads()) {
    // The midpoint alone decides the tile, so a long road is drawn whole in one mesh and may reach
    // over the tile's edge.
    Vec3 mid = (net->nodes()[r.from].position + net->nodes()[r.to].position) * 0.5f;
    if (tile_of(mid.x) == tx && tile_of(mid.z) == tz) road(m, *net, r);
  }
  for (int ni = 0; ni < static_cast<int>(net->nodes().size()); ++ni) {
    Vec3 p = net->nodes()[ni].position;
    if (tile_of(p.x) == tx && tile_of(p.z) == tz) junction(m, *net, ni);
  }
  Mesh out = m.finish();
  // A tile with nothing in it gives no mesh rather than an empty one.
  if (out.empty()) return std::nullopt;
  return out;
}

// The constant exists to run the registration while this file's statics are initialised; its value
// is not read here.
const bool kStreetsAdded = [] {
  engine::gen::add_mesh_kind("streets", make);
  return true;
}();

}  // namespace

// Must choose tiles by the same rule as `make`, road midpoints and nodes with a setback, or a
// listed name would yield no mesh and an unlisted tile would go missing. A road with its middle at
// x -50, z 250 in network "city" gives "streets.city.-1_1". Names come in the order first met,
// without duplicates.
std::vector<std::string> street_tiles(const roads::RoadNetwork& net, const std::string& network_name) {
  std::vector<std::pair<int, int>> tiles;
  auto add = [&](Vec3 p) {
    std::pair<int, int> t{tile_of(p.x), tile_of(p.z)};
    if (std::find(tiles.begin(), tiles.end(), t) == tiles.end()) tiles.push_back(t);
  };
  for (const roads::Road& r : net.roads()) add((net.nodes()[r.from].position + net.nodes()[r.to].position) * 0.5f);
  for (const roads::Node& n : net.nodes())
    if (n.setback > 0) add(n.position);
  std::vector<std::string> names;
  for (auto [x, z] : tiles) names.push_back("streets." + network_name + "." + std::to_string(x) + "_" + std::to_string(z));
  return names;
}

}  // namespace city
