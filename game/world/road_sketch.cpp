/*
 * Draws a road network out of boxes when the component is created. Each road gives a carriage
 * strip and two pavements, then each node a square over the joint, all made as children of this
 * object. A network that isn't found draws nothing.
 */
#include "game/world/road_sketch.h"

#include <cmath>

#include "engine/components/render_data.h"
#include "engine/core/world.h"
#include "roads/network_library.h"

namespace streets {

namespace {

using engine::Vec3;

const engine::Color asphalt{0.22f, 0.22f, 0.24f, 1}, paving{0.62f, 0.6f, 0.56f, 1};

// One unit box scaled to a strip: `size` is width, height, length along `dir`.
void strip(engine::GameObject& parent, Vec3 centre, Vec3 dir, Vec3 size, engine::Color c) {
  engine::GameObject* o = parent.world().create_object("Strip", &parent);
  o->local().position = centre;
  o->local().rotation = engine::look_rotation(dir);
  o->local().scale = size;
  auto* r = o->add<engine::MeshRenderer>();
  r->mesh = "box";
  r->color = c;
  r->cast_shadows = false;
}

}  // namespace

void RoadSketch::on_created() {
  auto net = roads::network(network);
  if (!net) return;
  for (const roads::Road& road : net->roads()) {
    Vec3 a = net->nodes()[road.from].position, b = net->nodes()[road.to].position;
    Vec3 d = b - a;
    d.y = 0;
    float len = d.length();
    // Nodes under a millimetre apart on the ground give no direction, and 1 / len would blow up.
    if (len < 1e-3f) continue;
    Vec3 dir = d * (1 / len);
    Vec3 right = engine::cross(dir, {0, 1, 0});
    Vec3 mid = (a + b) * 0.5f;
    float carriage = road.width() - 2 * road.kerb;
    strip(object(), mid + Vec3{0, 0.01f, 0}, dir, {carriage, 0.02f, len}, asphalt);
    // With width 12 and kerb 2 the carriage is 8 wide, and each pavement's middle lies 4 + 1 = 5
    // from the road's.
    for (float side : {1.0f, -1.0f}) {
      Vec3 at = mid + right * (side * (carriage / 2 + road.kerb / 2)) + Vec3{0, 0.06f, 0};
      strip(object(), at, dir, {road.kerb, 0.12f, len}, paving);
    }
  }
  for (const roads::Node& node : net->nodes()) {
    float size = std::max(6.0f, node.setback * 2);
    // The top comes to 0.022, just over the carriage's 0.02, so the overlapping faces don't
    // flicker.
    strip(object(), node.position + Vec3{0, 0.012f, 0}, {0, 0, 1}, {size, 0.02f, size}, asphalt);
  }
}

namespace {
const engine::Registration<RoadSketch> road_sketch_type("RoadSketch", [](auto& t) {
  t.field("network", &RoadSketch::network);
});
}  // namespace

}  // namespace streets
