#include "game/city/streets.h"

#include <algorithm>
#include <cmath>

#include "engine/components/render_data.h"
#include "game/city/city_parts.h"
#include "game/city/street_mesh.h"
#include "roads/network_library.h"

namespace city {

namespace {

using engine::GameObject;
constexpr engine::Vec3 kUp{0, 1, 0};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Decks and railings of a bridge or the elevated road, pillars under the elevated one.
void deck(engine::World& w, GameObject& parent, const roads::RoadNetwork& net, const roads::Road& r, int index) {
  const roads::Node &na = net.nodes()[r.from], &nb = net.nodes()[r.to];
  Vec3 a = na.position, b = nb.position;
  Vec3 d = flat(b - a);
  float run = d.length();
  d = d / run;
  float yaw = yaw_towards(d);
  float pitch = -std::atan2(b.y - a.y, run) * 57.2957795f;
  float length = (b - a).length();
  Vec3 mid = (a + b) * 0.5f;
  float width = r.width() + (r.kind == "bridge" ? 3 : 0.6f);
  std::string id = "Deck" + std::to_string(index);
  // The deck's top is the road surface; a little longer than the road, so decks overlap at bends.
  solid(w, parent, id, mid + Vec3{0, -0.5f, 0}, {width, 1, length + 2}, yaw, pitch);
  Vec3 right = cross(d, kUp);
  // Railings stop short of the ends, so they never stand across a turn, except where the deck
  // runs on into another deck: there they go on to the bend, so a car cannot drop off its edge.
  auto runs_on = [&](int node) {
    const roads::Node& n = net.nodes()[node];
    if (n.roads.size() != 2) return false;
    const roads::Road& other = net.roads()[n.roads[0] == index ? n.roads[1] : n.roads[0]];
    return r.kind == "elevated" && other.kind == "elevated";
  };
  float rail_from = runs_on(r.from) ? 0 : na.setback + 1, rail_to = runs_on(r.to) ? run : run - nb.setback - 1;
  const float offset = width / 2 - 0.1f;
  // At a bend into the next deck the railings are mitred: the inner one stops where it meets the
  // next deck's inner one instead of standing into its road, the outer one runs on to meet the
  // next outer one. `away` is the other road's direction from the node.
  auto mitre = [&](int node, float side) {
    if (!runs_on(node)) return 0.0f;
    const roads::Node& n = net.nodes()[node];
    const roads::Road& other = net.roads()[n.roads[0] == index ? n.roads[1] : n.roads[0]];
    const roads::Node& far = net.nodes()[other.from == node ? other.to : other.from];
    Vec3 away = flat(far.position - n.position).normalized();
    float c = std::clamp(engine::dot(node == r.to ? d : d * -1.0f, away), -0.99f, 1.0f);
    float t = offset * std::sqrt((1 - c) / (1 + c));
    bool inner = engine::dot(away, right * side) > 0;
    return inner ? -t : t;
  };
  for (float s : {-1.0f, 1.0f}) {
    float from = rail_from - mitre(r.from, s), to = rail_to + mitre(r.to, s);
    float rail_length = (to - from) * length / run;
    Vec3 rail_mid = lerp(a, b, (from + to) / 2 / run);
    if (rail_length < 2) continue;
    Prop rail{id + (s < 0 ? "RailL" : "RailR"), "railing." + std::to_string(static_cast<int>(rail_length)),
              rail_mid + right * (s * offset), yaw};
    GameObject* o = place(w, parent, rail);
    o->local().rotation = engine::Quat::euler_deg({pitch, yaw, 0});
    solid(w, *o, "Stop", {0, 0.6f, 0}, {0.3f, 1.2f, rail_length}, 0);
  }
  if (r.kind == "elevated") {
    // The visible deck slab (the road mesh lies on top of it) and pillars down to the ground.
    Prop slab{id + "Slab", "box", mid + Vec3{0, -0.45f, 0}, yaw, {0.55f, 0.55f, 0.58f, 1}};
    GameObject* s = place(w, parent, slab);
    s->local().rotation = engine::Quat::euler_deg({pitch, yaw, 0});
    s->local().scale = {width, 0.85f, length};
    int pillars = static_cast<int>(length / 22);
    for (int i = 1; i <= pillars; ++i) {
      Vec3 p = lerp(a, b, static_cast<float>(i) / static_cast<float>(pillars + 1));
      if (p.y < 2) continue;
      float h = p.y - 0.9f;
      Prop pillar{id + "Pillar" + std::to_string(i), "cylinder", {p.x, h / 2, p.z}, 0, {0.6f, 0.6f, 0.62f, 1}};
      GameObject* po = place(w, parent, pillar);
      po->local().scale = {1.4f, h, 1.4f};
      solid(w, *po, "Solid", {0, 0, 0}, {1, 1, 1}, 0);
    }
  }
}

}  // namespace

void Streets::on_created() {
  auto net = roads::network(network);
  if (!net) return;
  engine::World& w = object().world();
  GameObject& root = object();
  GameObject* surfaces = w.create_object("Surfaces", &root);
  for (const std::string& tile : street_tiles(*net, network)) {
    Prop p{tile, tile, {}, 0};
    p.cast_shadows = false;
    place(w, *surfaces, p);
  }
  GameObject* furniture = w.create_object("Furniture", &root);
  GameObject* decks = w.create_object("Decks", &root);
  for (int ri = 0; ri < static_cast<int>(net->roads().size()); ++ri) {
    const roads::Road& r = net->roads()[ri];
    if (r.kind == "bridge" || r.kind == "elevated") deck(w, *decks, *net, r, ri);
    if (r.kind == "elevated") continue;
    const roads::Node &na = net->nodes()[r.from], &nb = net->nodes()[r.to];
    Vec3 d = flat(nb.position - na.position);
    float len = d.length();
    d = d / len;
    Vec3 right = cross(d, kUp);
    float half = r.width() / 2;
    float pav = r.kind == "bridge" ? 1.5f : kPavement;
    // Pavements a car mounts (and feels) rather than drives through.
    for (float s : {-1.0f, 1.0f}) {
      Vec3 c = (na.position + nb.position) * 0.5f + right * (s * (half + pav / 2)) + Vec3{0, 0.06f, 0};
      solid(w, *furniture, "Pavement" + std::to_string(ri) + (s < 0 ? "L" : "R"), c,
            {pav, 0.12f, len - na.setback - nb.setback}, yaw_towards(d));
    }
    // Lamps along both sides, clear of the junctions, alternating so the sides do not pair up.
    if (r.kind == "bridge") continue;
    for (float s : {-1.0f, 1.0f}) {
      float start = na.setback + kPavement + 4 + (s > 0 ? lamp_spacing / 2 : 0);
      for (float t = start; t < len - nb.setback - kPavement - 4; t += lamp_spacing) {
        Vec3 at = na.position + d * t + right * (s * (half + 0.6f));
        Prop lamp{"Lamp" + std::to_string(lamps_), "lamp_post", at, yaw_towards(right * -s)};
        lamp.collider = Vec3{0.35f, 5, 0.35f};
        place(w, *furniture, lamp);
        ++lamps_;
      }
    }
  }
  // A bench and a post at every kerbside stop, where passengers and the lesson's stops wait.
  for (const roads::Stop& stop : net->stops()) {
    Vec3 out = flat(stop.kerb - stop.position).normalized();
    Prop bench{"Stop_" + stop.id, "bench", flat(stop.kerb) + Vec3{0, 0.12f, 0} + out * 0.6f, yaw_towards(out * -1.0f)};
    GameObject* b = place(w, *furniture, bench);
    Prop sign{"Sign", "cylinder.0.05x2.6", {1.4f, 1.3f, 0.3f}, 0, {0.2f, 0.45f, 0.85f, 1}};
    place(w, *b, sign);
  }
  // A traffic light on the right of every lane group that arrives at a signalled junction.
  GameObject* lights = w.create_object("TrafficLights", &root);
  for (int li = 0; li < static_cast<int>(net->lanes().size()); ++li) {
    const roads::Lane& l = net->lanes()[li];
    const roads::Road& r = net->roads()[l.road];
    if (!net->nodes()[l.to_node].signals) continue;
    int outer = l.forward ? r.lanes_forward - 1 : r.lanes_backward - 1;
    if (l.index != outer) continue;
    Vec3 d = flat(l.direction()).normalized(), right = cross(d, kUp);
    // Facing the traffic, at the kerb by the stop line, its arm reaching over the lanes.
    Vec3 at = l.end + right * (r.lane_width / 2 + r.kerb + 0.5f) + d * 0.5f;
    Prop pole{"Light" + std::to_string(lights_), "traffic_light", flat(at), yaw_towards(right * -1.0f)};
    pole.collider = Vec3{0.3f, 3.4f, 0.3f};
    GameObject* o = place(w, *lights, pole);
    auto* tl = o->add<TrafficLight>();
    tl->network = network;
    tl->lane = li;
    const char* names[] = {"Red", "Amber", "Green"};
    for (int k = 0; k < 3; ++k) {
      // On the head's face towards the traffic: the pole's local +X points back along the lane.
      Prop lamp{names[k], "sphere", {0.2f, 3.1f - 0.34f * static_cast<float>(k), 2.7f}, 0};
      GameObject* lo = place(w, *o, lamp);
      lo->local().scale = {0.26f, 0.26f, 0.26f};
      lo->get<engine::MeshRenderer>()->cast_shadows = false;
    }
    ++lights_;
  }
}

std::string TrafficLight::showing() const {
  switch (shown_) {
    case 0: return "red";
    case 1: return "amber";
    case 2: return "green";
    default: return "";
  }
}

void TrafficLight::on_frame() {
  auto net = roads::network(network);
  if (!net) return;
  roads::Signal s = net->signal_for(lane, object().world().time().scaled);
  int now = s == roads::Signal::red ? 0 : s == roads::Signal::amber ? 1 : s == roads::Signal::green ? 2 : -1;
  if (now == shown_) return;
  shown_ = now;
  const char* names[] = {"Red", "Amber", "Green"};
  const engine::Color on[] = {{1, 0.12f, 0.08f, 1}, {1, 0.7f, 0.1f, 1}, {0.2f, 1, 0.35f, 1}};
  for (int k = 0; k < 3; ++k)
    for (GameObject* c : object().children())
      if (c->name() == names[k])
        if (auto* mr = c->get<engine::MeshRenderer>()) mr->color = k == now ? on[k] : engine::Color{0.12f, 0.12f, 0.12f, 1};
}

namespace {
const engine::Registration<Streets> streets_type("Streets", [](auto& t) {
  t.field("network", &Streets::network);
  t.field("lamp_spacing", &Streets::lamp_spacing);
  t.property("lamps", &Streets::lamps);
  t.property("lights", &Streets::lights);
});
const engine::Registration<TrafficLight> traffic_light_type("TrafficLight", [](auto& t) {
  t.field("network", &TrafficLight::network);
  t.field("lane", &TrafficLight::lane);
  t.property("showing", &TrafficLight::showing);
});
}  // namespace

}  // namespace city
