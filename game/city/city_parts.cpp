/*
 * Creates static props and bare box colliders as children of a given object, with their poses in
 * that parent's local frame, and measures the room between a ground rectangle and the road
 * network. The measure works in x and z alone: it samples points along the roads' centre lines and
 * takes off half the road's width and the pavement. The yaw and hash helpers are pure functions of
 * their arguments.
 */
#include "game/city/city_parts.h"

#include <algorithm>
#include <cmath>

#include "engine/bodies/rigidbody.h"
#include "engine/components/render_data.h"

namespace city {

engine::GameObject* place(engine::World& world, engine::GameObject& parent, const Prop& p) {
  engine::GameObject* o = world.create_object(p.name, &parent);
  o->local().position = p.position;
  o->local().rotation = engine::Quat::euler_deg({0, p.yaw_deg, 0});
  auto* mr = o->add<engine::MeshRenderer>();
  mr->mesh = p.mesh;
  mr->color = p.color;
  mr->cast_shadows = p.cast_shadows;
  if (p.collider) {
    auto* box = o->add<engine::BoxCollider>();
    box->size = *p.collider;
    // The box is centred on its own middle, so it is raised by half its height to stand on the
    // origin: a 3 m tall collider gets its centre at y 1.5, plus `collider_centre`.
    box->center = p.collider_centre + Vec3{0, p.collider->y / 2, 0};
  }
  return o;
}

engine::GameObject* solid(engine::World& world, engine::GameObject& parent, const std::string& name, Vec3 centre,
                          Vec3 size, float yaw_deg, float pitch_deg) {
  engine::GameObject* o = world.create_object(name, &parent);
  o->local().position = centre;
  o->local().rotation = engine::Quat::euler_deg({pitch_deg, yaw_deg, 0});
  o->add<engine::BoxCollider>()->size = size;
  return o;
}

namespace {

float point_rect_distance(float x, float z, Vec3 lo, Vec3 hi) {
  float dx = std::max({lo.x - x, 0.0f, x - hi.x}), dz = std::max({lo.z - z, 0.0f, z - hi.z});
  // Inside the rectangle the result is minus the distance to the closest side, so 2 m in from that
  // side gives -2.
  if (dx == 0 && dz == 0) return -std::min({x - lo.x, hi.x - x, z - lo.z, hi.z - z});
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

float clearance(const roads::RoadNetwork& net, Vec3 lo, Vec3 hi, float enough_below) {
  float best = 1e30f;
  // Junctions reach past their roads' ends.
  for (const roads::Node& n : net.nodes()) {
    // A junction is treated as a disc round its node, with the setback plus the pavement as its
    // radius.
    if (n.setback > 0) best = std::min(best, point_rect_distance(n.position.x, n.position.z, lo, hi) - n.setback - kPavement);
    if (best < enough_below) return best;
  }
  for (const roads::Road& r : net.roads()) {
    Vec3 a = net.nodes()[r.from].position, b = net.nodes()[r.to].position;
    float half = r.width() / 2 + kPavement;
    // Quick reject: no point of the road's box comes nearer the rectangle than the best so far
    // (with a centimetre to spare for rounding, so a road that could tie is still measured).
    float gap_x = std::max({std::min(a.x, b.x) - hi.x, lo.x - std::max(a.x, b.x), 0.0f});
    float gap_z = std::max({std::min(a.z, b.z) - hi.z, lo.z - std::max(a.z, b.z), 0.0f});
    // (A road whose box meets the rectangle may run inside it, where distances go negative.)
    if ((gap_x > 0 || gap_z > 0) && std::sqrt(gap_x * gap_x + gap_z * gap_z) - half > best + 0.01f) continue;
    float len = std::hypot(b.x - a.x, b.z - a.z);
    // Both ends are sampled. A 10 m road gets 6 steps of about 1.67 m; the minimum of 1 keeps the
    // division by `steps` valid on very short roads.
    int steps = std::max(1, static_cast<int>(len / 1.5f));
    for (int i = 0; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      best = std::min(best, point_rect_distance(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, lo, hi) - half);
    }
    if (best < enough_below) return best;
  }
  return best;
}

// x comes first because yaw 0 faces +Z: the direction (1, 0, 0) gives 90.
float yaw_towards(Vec3 d) { return std::atan2(d.x, d.z) * 57.2957795f; }

uint32_t hash(uint32_t a, uint32_t b, uint32_t c) {
  // Unsigned products wrap on overflow by definition, so large or converted negative inputs still
  // give a repeatable result.
  uint32_t h = a * 73856093u ^ b * 19349663u ^ c * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

}  // namespace city
