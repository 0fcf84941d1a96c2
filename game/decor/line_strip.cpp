/*
 * Turns a list of points into posed bars and discs. line_segments works out where each bar lies,
 * and show hands the poses to piece, which fills two pools by running index. Pieces a shorter line
 * leaves over are hidden, not destroyed, so a longer one can take them up again.
 */
#include "game/decor/line_strip.h"

#include <algorithm>
#include <cmath>

#include "engine/components/render_data.h"

namespace decor {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

std::vector<LineSegment> line_segments(const std::vector<Vec3>& points, bool closed) {
  std::vector<LineSegment> out;
  std::size_t n = points.size();
  if (n < 2) return out;
  // Four points give four bars closed, three open; two closed points give the same stretch twice,
  // there and back.
  std::size_t count = closed ? n : n - 1;
  for (std::size_t i = 0; i < count; ++i) {
    Vec3 a = points[i], b = points[(i + 1) % n];
    Vec3 d = b - a;
    float length = d.length();
    // Also keeps the division by length below away from zero.
    if (length < 1e-4f) continue;
    // Heading measured from +Z: d = (1, 0, 0) gives 90 degrees.
    float yaw = std::atan2(d.x, d.z);
    // A turn about X by -asin lifts +Z towards +Y.
    float pitch = -std::asin(std::clamp(d.y / length, -1.0f, 1.0f));
    // Pitch acts first, then yaw; the other order would tilt the bar about the world's X whatever
    // its heading.
    out.push_back({(a + b) * 0.5f, Quat::axis_angle({0, 1, 0}, yaw) * Quat::axis_angle({1, 0, 0}, pitch), length});
  }
  return out;
}

std::vector<Vec3> child_positions(const GameObject& track, const GameObject* skip) {
  std::vector<Vec3> out;
  for (const GameObject* c : track.children())
    if (c != skip && c->active_self()) out.push_back(c->position());
  return out;
}

void LinePieces::piece(GameObject& holder, std::vector<engine::Ref<GameObject>>& pool, std::size_t index, const char* mesh,
                       Vec3 at, Quat turn, Vec3 scale, engine::Color color) {
  if (pool.size() <= index) pool.resize(index + 1);
  GameObject* o = pool[index].get();
  if (!o) {
    // The holder counts only here; a reused piece stays under the one it was made for.
    o = holder.world().create_object(std::string(mesh == std::string_view("box") ? "Bar" : "Joint") + std::to_string(index), &holder);
    auto* r = o->add<engine::MeshRenderer>();
    r->mesh = mesh;
    r->cast_shadows = false;
    pool[index] = o;
  }
  if (!o->active_self()) o->set_active(true);
  o->set_pose(at, turn);
  o->local().scale = scale;
  o->get<engine::MeshRenderer>()->color = color;
}

void LinePieces::show(GameObject& holder, const std::vector<Vec3>& points, bool closed, const LineLook& look) {
  std::vector<LineSegment> segments = line_segments(points, closed);
  std::size_t bars = 0, joints = 0;
  for (const LineSegment& s : segments)
    piece(holder, bars_pool_, bars++, "box", s.centre, s.rotation, {look.width, look.thickness, s.length}, look.color);
  // Points that all coincide yield no bars, and then no lone disc either.
  if (look.joints && !segments.empty())
    for (Vec3 p : points)
      // A shade thinner than the bars, so the two never fight over the same pixels.
      piece(holder, joints_pool_, joints++, "cylinder", p, Quat{}, {look.width, look.thickness * 0.9f, look.width},
            look.color);
  // After five bars, a line of three hides pieces 3 and 4.
  for (std::size_t i = bars; i < bars_pool_.size(); ++i)
    if (GameObject* o = bars_pool_[i].get(); o && o->active_self()) o->set_active(false);
  for (std::size_t i = joints; i < joints_pool_.size(); ++i)
    if (GameObject* o = joints_pool_[i].get(); o && o->active_self()) o->set_active(false);
  bars_ = static_cast<int>(bars);
}

void LinePieces::hide() {
  for (auto* pool : {&bars_pool_, &joints_pool_})
    for (auto& r : *pool)
      if (GameObject* o = r.get(); o && o->active_self()) o->set_active(false);
  bars_ = 0;
}

}  // namespace decor
