/*
 * Hashes each frame in a fixed order, its number, then the car's pose, then the walker's, so the
 * digest depends on the order of frames as well as their poses.
 */
#include "autopilot/pose_digest.h"

#include <fmt/format.h>

#include "autopilot/hud_view.h"

namespace autopilot {

void PoseDigest::fold(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash_ ^= bytes[i];
    hash_ *= 1099511628211ull;
  }
}

void PoseDigest::add_pose(engine::Vec3 p, engine::Quat q) {
  // The raw bits are hashed, so 0.0 and -0.0 count as different though they compare equal.
  const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
  fold(values, sizeof values);
}

void PoseDigest::add(engine::World& world) {
  ++frames_;
  fold(&frames_, sizeof frames_);
  if (engine::GameObject* car = driven_car(world)) add_pose(car->position(), car->rotation());
  Walker w;
  if (walker(world, w)) add_pose(w.position, engine::Quat{w.camera_forward.x, w.camera_forward.y, w.camera_forward.z, 0});
}

std::string PoseDigest::hex() const { return fmt::format("{:016x}", hash_); }

}  // namespace autopilot
