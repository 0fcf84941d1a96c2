/*
 * Compares the enabled mesh renderers that MeshRenderer::enabled_in reports with a fresh search of
 * the world, after a series of hierarchy changes. The search serves as the reference, and the
 * reported list must match it after each step. Both sides are sorted by address first, so only
 * membership counts, not order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/components/render_data.h"

using engine::GameObject;
using engine::MeshRenderer;
using engine::World;

namespace {

// What a walk of the hierarchy finds: enabled mesh renderers on active objects.
std::vector<MeshRenderer*> walked(World& w) {
  std::vector<MeshRenderer*> out;
  // Searching by type is what makes the cast valid; the component's own enabled flag is tested
  // separately.
  for (engine::Component* c : w.find_all(engine::type_of<MeshRenderer>()))
    if (c->enabled()) out.push_back(static_cast<MeshRenderer*>(c));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<MeshRenderer*> listed(World& w) {
  std::vector<MeshRenderer*> out = MeshRenderer::enabled_in(w);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(MeshRendererRoster, HoldsWhatAWalkOfTheHierarchyFindsThroughEveryChange) {
  World w;
  GameObject* city = w.create_object("City");
  GameObject* block = w.create_object("Block", city);
  GameObject* tower = w.create_object("Tower", block);
  auto* a = city->add<MeshRenderer>();
  auto* b = block->add<MeshRenderer>();
  auto* c = tower->add<MeshRenderer>();
  GameObject* lamp = w.create_object("Lamp");
  auto* d = lamp->add<MeshRenderer>();
  World other;
  other.create_object("Elsewhere")->add<MeshRenderer>();

  // The steps build on one another and must stay in this order. With lamp off only a and b count;
  // when it returns there are five, with d, the Post added meanwhile and c, which moved there.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"as built", [] {}},
      {"a renderer switched off", [&] { b->set_enabled(false); }},
      {"its parent switched off", [&] { city->set_active(false); }},
      {"the parent back on, the renderer still off", [&] { city->set_active(true); }},
      {"the renderer back on", [&] { b->set_enabled(true); }},
      {"a child moved under another root", [&] { tower->set_parent(lamp); }},
      {"that root switched off", [&] { lamp->set_active(false); }},
      {"a renderer added under the inactive root", [&] { w.create_object("Post", lamp)->add<MeshRenderer>(); }},
      {"the root back on", [&] { lamp->set_active(true); }},
      {"a copy spawned", [&] { w.spawn(*block); }},
      {"a root destroyed at the end of the frame", [&] {
         w.destroy(lamp);
         // Destruction is completed by running a frame, so the step runs one before the lists are
         // compared.
         w.frame(1.0 / 60.0);
       }},
      {"a component destroyed", [&] {
         w.destroy(a);
         w.frame(1.0 / 60.0);
       }},
  };
  for (const auto& [what, step] : steps) {
    step();
    EXPECT_EQ(listed(w), walked(w)) << what;
  }
  EXPECT_EQ(MeshRenderer::enabled_in(other).size(), 1u) << "another world keeps its own";
  (void)c, (void)d;
}

}  // namespace
