/*
 * Gives the object a renderer when it is created and fills in the water mesh and tint on enabling;
 * the size travels only in the mesh's name.
 */
#include "game/decor/water_surface.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/components/render_data.h"

std::string WaterSurface::mesh_name() const {
  // Sizes kept sane: the renderer refuses absurd meshes anyway.
  float x = std::clamp(size.x, 0.5f, 4000.0f), z = std::clamp(size.z, 0.5f, 4000.0f);
  // Sizes of 0.2 and 40 give "water.0.5x40".
  return fmt::format("water.{:g}x{:g}", x, z);
}

void WaterSurface::on_created() {
  if (!object().get<engine::MeshRenderer>()) object().add<engine::MeshRenderer>();
}

// A later change of size or tint is picked up here, at the next enable.
void WaterSurface::on_enable() {
  auto* r = object().get<engine::MeshRenderer>();
  if (!r) return;
  r->mesh = mesh_name();
  r->color = tint;
  r->cast_shadows = false;
}

namespace {
const engine::Registration<WaterSurface> water_surface_type("WaterSurface", [](auto& t) {
  t.field("size", &WaterSurface::size);
  t.field("tint", &WaterSurface::tint);
});
}  // namespace
