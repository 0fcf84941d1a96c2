/*
 * Merges the parts written by each source into one input, taking each axis by magnitude and each
 * button if any source holds it.
 */
#include "engine/components/input_sources.h"

#include <cmath>

namespace engine {
namespace {
// Keeps the sign, and `a` on a tie: 0.5 against -0.5 gives 0.5, so the lower-numbered source wins.
float stronger(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }
}  // namespace

DriveInput InputSources::combined_drive() const {
  DriveInput out;
  for (const DriveInput& d : drive_) {
    out.throttle = stronger(out.throttle, d.throttle);
    out.steer = stronger(out.steer, d.steer);
    out.brake = stronger(out.brake, d.brake);
    out.handbrake = out.handbrake || d.handbrake;
  }
  return out;
}

WalkInput InputSources::combined_walk() const {
  WalkInput out;
  for (const WalkInput& w : walk_) {
    out.move.x = stronger(out.move.x, w.move.x);
    out.move.y = stronger(out.move.y, w.move.y);
    out.run = out.run || w.run;
  }
  return out;
}

}  // namespace engine
