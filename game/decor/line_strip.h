#pragma once
// A line through points in the world, drawn as flat bars from point to point with a round disc at
// every joint, so bends stay closed. The pieces are plain mesh renderers on child objects of one
// holder; all bars share one mesh and all discs another, so a line of any length costs the
// renderer two instanced batches at most.
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace decor {

// A bar from one point to the next: its middle, its turn (+Z along the bar, pitched to follow
// a slope) and its length.
struct LineSegment {
  engine::Vec3 centre;
  engine::Quat rotation;
  float length = 0;
};

// The bars through `points` in order; `closed` adds the bar from the last back to the first.
// Points that repeat the one before are skipped.
std::vector<LineSegment> line_segments(const std::vector<engine::Vec3>& points, bool closed);

// World positions of the active children of `track`, in child order, leaving out `skip`.
std::vector<engine::Vec3> child_positions(const engine::GameObject& track, const engine::GameObject* skip = nullptr);

struct LineLook {
  float width = 1;
  float thickness = 0.04f;
  engine::Color color{1, 1, 1, 1};
  bool joints = true;  // discs at the joints
};

// Keeps the pieces of one line under a holder object, reusing them as the line changes.
class LinePieces {
 public:
  // Poses the pieces for `points`; surplus pieces are hidden. The holder should carry no
  // rotation or scale of its own (the pieces are posed in world space).
  void show(engine::GameObject& holder, const std::vector<engine::Vec3>& points, bool closed, const LineLook& look);
  void hide();
  int bars_shown() const { return bars_; }

 private:
  // Shows piece `index` of `pool` (made on first use) with `mesh` at a pose.
  void piece(engine::GameObject& holder, std::vector<engine::Ref<engine::GameObject>>& pool, std::size_t index,
             const char* mesh, engine::Vec3 at, engine::Quat turn, engine::Vec3 scale, engine::Color color);
  std::vector<engine::Ref<engine::GameObject>> bars_pool_, joints_pool_;
  int bars_ = 0;
};

}  // namespace decor
