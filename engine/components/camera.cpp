/*
 * Keeps enabled cameras in the world's roster and picks the active one by depth first and enable
 * order second, searching anew on each call.
 */
#include "engine/components/camera.h"

namespace engine {
namespace {

const Registration<Camera> camera_type("Camera", [](auto& t) {
  t.field("depth", &Camera::depth);
  t.field("field_of_view", &Camera::field_of_view);
  t.field("near", &Camera::near_plane);
  t.field("far", &Camera::far_plane);
  t.field("clear_color", &Camera::clear_color);
  t.property("is_active", &Camera::is_active);
});

std::uint64_t next_serial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

}  // namespace

Camera* Camera::active(World& world) {
  Camera* best = nullptr;
  // Every enabled camera is weighed and the serials differ, so the roster's order does not matter.
  for (Camera* cam : Roster<Camera>::in(world)) {
    // With depths 0, 1 and 1 and serials 3, 1 and 2, the camera with serial 2 wins.
    if (!best || cam->depth > best->depth || (cam->depth == best->depth && cam->enabled_serial_ > best->enabled_serial_))
      best = cam;
  }
  return best;
}

bool Camera::is_active() const { return active(object().world()) == this; }

void Camera::on_enable() {
  // A new number on each enable, so a camera switched off and on again wins ties on depth.
  enabled_serial_ = next_serial();
  Roster<Camera>::join(*this);
}
void Camera::on_disable() { Roster<Camera>::leave(*this); }
Camera::~Camera() { Roster<Camera>::leave(*this); }

}  // namespace engine
