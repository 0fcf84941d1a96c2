#include "engine/components/render_data.h"

namespace engine {
namespace {

const Registration<MeshRenderer> mesh_renderer_type("MeshRenderer", [](auto& t) {
  t.field("mesh", &MeshRenderer::mesh);
  t.field("color", &MeshRenderer::color);
  t.field("picture", &MeshRenderer::picture);
  t.field("cast_shadows", &MeshRenderer::cast_shadows);
  t.field("receive_shadows", &MeshRenderer::receive_shadows);
});

const Registration<Light> light_type("Light", [](auto& t) {
  t.field("kind", &Light::kind);
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("range", &Light::range);
  t.field("shadows", &Light::shadows);
});

}  // namespace

Light* Light::sun(World& world) {
  for (Component* c : world.find_all(type_of<Light>()))
    if (auto* light = static_cast<Light*>(c); light->enabled() && light->directional()) return light;
  return nullptr;
}

}  // namespace engine
