/*
 * Checks that sibling lists keep their order as objects are destroyed, reparented and created.
 */
#include <gtest/gtest.h>

#include "probe.h"

using engine::GameObject;
using engine::World;
using test::run_frames;

namespace {

std::vector<std::string> names(const std::vector<GameObject*>& list) {
  std::vector<std::string> out;
  for (GameObject* o : list) out.push_back(o->name());
  return out;
}

TEST(Siblings, RemovalsKeepTheOrderOfWhatStays) {
  World world;
  for (const char* n : {"A", "B", "C", "D", "E"}) world.create_object(n);
  GameObject* a = world.find_path("/A");
  world.destroy(world.find_path("/B"));
  world.destroy(world.find_path("/D"));
  // Destroyed objects must be out of the root list once a frame has run.
  run_frames(world, 1);
  EXPECT_EQ(names(world.roots()), (std::vector<std::string>{"A", "C", "E"}));
  // E moves before C, so the children read E, C: order of arrival, not of creation.
  world.find_path("/E")->set_parent(a);
  world.find_path("/C")->set_parent(a);
  EXPECT_EQ(names(world.roots()), std::vector<std::string>{"A"});
  EXPECT_EQ(names(a->children()), (std::vector<std::string>{"E", "C"}));
  a->child("E")->set_parent(nullptr);
  world.create_object("F", a);
  EXPECT_EQ(names(a->children()), (std::vector<std::string>{"C", "F"}));
  EXPECT_EQ(names(world.roots()), (std::vector<std::string>{"A", "E"}));
  EXPECT_EQ(world.find_path("/A/F"), a->child("F"));
  // Five made, two destroyed, F added: 5 - 2 + 1 = 4.
  EXPECT_EQ(world.object_count(), 4u);
}

}  // namespace
