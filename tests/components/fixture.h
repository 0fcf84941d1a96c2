#pragma once
// Small builders for UI trees and a recorder that scene bindings can call.
#include <string>
#include <vector>

#include "engine/components/ui.h"
#include "engine/components/ui_input.h"

namespace comp_test {

// Records what reached it, through bound handlers or listeners.
class Recorder : public engine::Component {
 public:
  std::vector<std::string> heard;
  void hit() { heard.push_back("bound"); }
  void take_float(float v) { heard.push_back("float " + std::to_string(v).substr(0, 4)); }
  void take_text(std::string s) { heard.push_back("text " + s); }
};

// Binds `list` to a handler of `target` the way a scene file does.
inline void bind(engine::EventList& list, Recorder& target, const std::string& handler) {
  list.bindings.push_back({engine::ObjectHandle{target.object().id()}, engine::ComponentHandle{target.id()}, handler, {}});
}

inline engine::GameObject* canvas(engine::World& w, const std::string& name, int sort_order = 0) {
  engine::GameObject* o = w.create_object(name);
  o->add<engine::Canvas>()->sort_order = sort_order;
  return o;
}

struct Layout {
  engine::Vec3 anchor_min{0.5f, 0.5f, 0}, anchor_max{0.5f, 0.5f, 0};
  engine::Vec3 pivot{0.5f, 0.5f, 0};
  engine::Vec3 position;
  engine::Vec3 size{100, 100, 0};
};

inline engine::GameObject* rect(engine::World& w, engine::GameObject* parent, const std::string& name, Layout l) {
  engine::GameObject* o = w.create_object(name, parent);
  auto* rt = o->add<engine::RectTransform>();
  rt->anchor_min = l.anchor_min;
  rt->anchor_max = l.anchor_max;
  rt->pivot = l.pivot;
  rt->anchored_position = l.position;
  rt->size = l.size;
  return o;
}

// A centred panel of the given size and offset with an Image on it.
inline engine::GameObject* panel(engine::World& w, engine::GameObject* parent, const std::string& name,
                                 engine::Vec3 position, engine::Vec3 size) {
  engine::GameObject* o = rect(w, parent, name, {.position = position, .size = size});
  o->add<engine::Image>();
  return o;
}

inline engine::Vec2 centre_of(const engine::GameObject* o) { return engine::ui::screen_rect(*o).centre(); }

}  // namespace comp_test
