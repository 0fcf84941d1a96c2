#pragma once
// PoseDigest: a fingerprint of a run, frame by frame: where the player's car and the walker stood
// and how they were turned, bit for bit, folded into one 64-bit FNV-1a hash. Two runs of the same
// plan give the same digest only if every frame put them in the same place.
#include <cstdint>
#include <string>

#include "engine/core/world.h"

namespace autopilot {

class PoseDigest {
 public:
  // Folds in this frame's poses (nothing but the frame number when nobody is on screen).
  void add(engine::World& world);
  void add_pose(engine::Vec3 position, engine::Quat rotation);
  std::uint64_t value() const { return hash_; }
  std::int64_t frames() const { return frames_; }
  std::string hex() const;

 private:
  void fold(const void* data, std::size_t size);
  std::uint64_t hash_ = 14695981039346656037ull;
  std::int64_t frames_ = 0;
};

}  // namespace autopilot
