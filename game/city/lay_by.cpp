#include "game/city/lay_by.h"

#include <cmath>

#include "engine/components/render_data.h"
#include "game/city/city_parts.h"
#include "game/city/streets.h"
#include "roads/network_library.h"

namespace city {

namespace {

using engine::GameObject;
constexpr engine::Vec3 kUp{0, 1, 0};
constexpr float kFloorTop = 0.13f;  // a touch over the pavement (0.12), so it shows above it
const engine::Color kBayAsphalt{0.27f, 0.28f, 0.3f, 1};
const engine::Color kLine{0.92f, 0.92f, 0.88f, 1};
const engine::Color kSignBlue{0.12f, 0.36f, 0.8f, 1};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// A scaled box mesh without a collider, in the bay's local frame.
GameObject* slab(engine::World& w, GameObject& parent, const std::string& name, Vec3 centre, Vec3 size,
                 engine::Color colour, float pitch_deg = 0) {
  Prop p{name, "box", centre, 0, colour};
  p.cast_shadows = false;
  GameObject* o = place(w, parent, p);
  o->local().rotation = engine::Quat::euler_deg({pitch_deg, 0, 0});
  o->local().scale = size;
  return o;
}

}  // namespace

std::optional<LayByPlace> lay_by_place(const roads::RoadNetwork& net, const std::string& road, float at,
                                       const std::string& side) {
  const int ri = net.road_index(road);
  if (ri < 0 || (side != "forward" && side != "backward")) return std::nullopt;
  const roads::Road& r = net.roads()[ri];
  Vec3 a = net.nodes()[r.from].position, b = net.nodes()[r.to].position;
  Vec3 d = flat(b - a).normalized();
  // The forward lanes keep to the right of from -> to, as the network lays them.
  Vec3 out = cross(d, kUp) * (side == "forward" ? 1.0f : -1.0f);
  LayByPlace p;
  p.depth = kPavement;
  p.out = out;
  p.along = d;
  p.centre = flat(lerp(a, b, at)) + out * (r.width() / 2 + kPavement / 2);
  return p;
}

void LayBy::on_created() {
  auto net = roads::network(network);
  if (!net) return;
  auto place_at = lay_by_place(*net, road, at, side);
  if (!place_at) return;
  engine::World& w = object().world();
  GameObject& root = object();
  root.set_pose(place_at->centre, engine::Quat::euler_deg({0, yaw_towards(place_at->out), 0}));
  const float depth = place_at->depth, half_depth = depth / 2;

  // The floor over the pavement, and the dropped kerb: a gentle slope across the road's kerb
  // margin from the asphalt up to the floor, which the wheels roll up.
  slab(w, root, "Floor", {0, kFloorTop - 0.01f, 0.05f}, {length, 0.02f, depth - 0.1f}, kBayAsphalt);
  const float rise = kFloorTop - 0.02f, run = 1.1f;
  const float pitch = -std::atan2(rise, run) * 57.2957795f;
  const Vec3 ramp_mid{0, 0.02f + rise / 2 - 0.05f, -half_depth - run / 2 + 0.05f};
  slab(w, root, "DroppedKerb", ramp_mid + Vec3{0, 0.04f, 0}, {length + 1, 0.02f, run + 0.05f}, kBayAsphalt, pitch);
  solid(w, root, "Ramp", ramp_mid, {length + 1, 0.1f, run + 0.1f}, 0, pitch);

  // White lines at both ends and along the back, the ends running out over the dropped kerb.
  for (float s : {-1.0f, 1.0f})
    slab(w, root, s < 0 ? "LineStart" : "LineEnd", {s * (length / 2 - 0.1f), kFloorTop + 0.005f, -0.1f},
         {0.16f, 0.01f, depth - 0.2f}, kLine);
  slab(w, root, "LineBack", {0, kFloorTop + 0.005f, half_depth - 0.2f}, {length - 0.2f, 0.01f, 0.16f}, kLine);

  // The bay sign at the back corner, facing the traffic coming along.
  Prop post{"SignPost", "cylinder.0.05x2.6", {length / 2 - 0.6f, 1.3f + kFloorTop, half_depth - 0.25f}, 0,
            {0.35f, 0.35f, 0.38f, 1}};
  post.collider = Vec3{0.12f, 2.6f, 0.12f};
  post.collider_centre = Vec3{0, -1.3f, 0};
  GameObject* p = place(w, root, post);
  slab(w, *p, "Board", {0, 1.1f, 0}, {0.06f, 0.7f, 0.7f}, kSignBlue);
  slab(w, *p, "Mark", {-0.04f, 1.1f, 0}, {0.02f, 0.42f, 0.12f}, kLine);
  built_ = true;
}

void LayBy::on_start() {
  if (!built_) return;
  // The street lamps of the bay's stretch of pavement make way for it.
  const GameObject::WorldPose pose = object().world_pose();
  const engine::Quat back = pose.rotation.conjugate();
  for (engine::Component* c : object().world().find_all(engine::type_of<Streets>()))
    for (GameObject* group : c->object().children()) {
      if (group->name() != "Furniture") continue;
      for (GameObject* prop : group->children()) {
        if (prop->name().rfind("Lamp", 0) != 0) continue;
        const Vec3 local = back.rotate(prop->position() - pose.position);
        if (std::fabs(local.x) < length / 2 + 1 && local.z > -kPavement && local.z < kPavement)
          object().world().destroy(prop);
      }
    }
}

namespace {
const engine::Registration<LayBy> lay_by_type("LayBy", [](auto& t) {
  t.field("network", &LayBy::network);
  t.field("road", &LayBy::road);
  t.field("at", &LayBy::at);
  t.field("side", &LayBy::side);
  t.field("length", &LayBy::length);
  t.property("built", &LayBy::built);
});
}  // namespace

}  // namespace city
