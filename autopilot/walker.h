#pragma once
// The autopilot on foot: the walking stick a player would push to get from where the walker
// stands to a place, relative to the way the on-foot camera looks (as the walker walks).
#include "engine/components/input_sources.h"

namespace autopilot {

struct WalkStep {
  engine::WalkInput input;
  bool arrived = false;
};

// `camera_forward` is the way the view looks; `arrive` the distance that counts as there. It runs
// while far off and walks the last stretch.
WalkStep walk_towards(engine::Vec3 at, engine::Vec3 camera_forward, engine::Vec3 goal, float arrive = 0.6f);

}  // namespace autopilot
