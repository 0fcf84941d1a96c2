/*
 * Registers mesh renderers and lights by field name and moves them in and out of their world's
 * roster as they are enabled, disabled or destroyed. The mesh renderers are handed out as the
 * roster itself, while the sun is searched for on each call.
 */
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

// This refers to the roster's own list, so enabling or disabling a mesh renderer while looping
// over it changes the list underfoot.
const std::vector<MeshRenderer*>& MeshRenderer::enabled_in(const World& world) { return Roster<MeshRenderer>::in(world); }
// leave() does nothing for an entry already out, so a disable followed by destruction removes it
// once.
MeshRenderer::~MeshRenderer() { Roster<MeshRenderer>::leave(*this); }
void MeshRenderer::on_enable() { Roster<MeshRenderer>::join(*this); }
void MeshRenderer::on_disable() { Roster<MeshRenderer>::leave(*this); }

Light::~Light() { Roster<Light>::leave(*this); }
void Light::on_enable() { Roster<Light>::join(*this); }
void Light::on_disable() { Roster<Light>::leave(*this); }

Light* Light::sun(World& world) {
  // One directional light among the enabled ones is the sun whatever the order; with more, the
  // hierarchy's order decides.
  Light* only = nullptr;
  int directional = 0;
  for (Light* light : Roster<Light>::in(world))
    if (light->directional()) only = light, ++directional;
  if (directional <= 1) return only;
  for (Component* c : world.find_all(type_of<Light>()))
    if (auto* light = static_cast<Light*>(c); light->enabled() && light->directional()) return light;
  return nullptr;
}

}  // namespace engine
