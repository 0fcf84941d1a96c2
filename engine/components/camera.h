#pragma once
// Cameras: the 3D view is drawn from the active one, which the renderer and the vehicle camera
// rig ask for every frame. The camera looks along its object's +Z.
#include <cstdint>

#include "engine/components/roster.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

class Camera : public Component {
 public:
  float depth = 0;  // the highest depth among the live cameras is the one that draws
  float field_of_view = 60;  // vertical, degrees
  float near_plane = 0.3f;
  float far_plane = 1000;
  Color clear_color{0.19f, 0.30f, 0.47f, 1};

  // Among enabled cameras on objects active in the hierarchy, the one with the highest depth;
  // on equal depths the one enabled last. Null when there is none.
  static Camera* active(World& world);
  bool is_active() const;

  ~Camera() override;
  void on_enable() override;
  void on_disable() override;
  RosterEntry roster_entry;

 private:
  std::uint64_t enabled_serial_ = 0;
};

}  // namespace engine
