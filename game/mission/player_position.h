#pragma once
// playerposition: remembers where its object was (world position and rotation) in the store, and
// puts it back there when the script starts again. It saves on every frame in which the object
// moved or turned.
#include "engine/core/world.h"

class playerposition : public engine::Component {
 public:
  engine::Vec3 lastPosition{0, 0, 0};
  engine::Quat lastRotation{0, 0, 0, 0};  // zero: never counts as unchanged, so the first frame saves

  void on_start() override;
  void on_frame() override;
  void SaveData();
};
