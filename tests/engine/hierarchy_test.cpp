/*
 * Checks how a world keeps its tree of objects: the order of siblings, teardown while callbacks
 * still change the scene, which world is current, and world poses worked out from local ones.
 * Tests build small scenes, change them and read back names, paths, counts and poses. Destroyed
 * objects go during a frame, so run_frames comes between destroy and the checks. The teardown
 * tests use components that act from on_disable or on_destroyed and read a journal shared between
 * tests, which they clear first. The pose tests run lists of steps that build on one another.
 */
#include <gtest/gtest.h>

#include <functional>

#include "probe.h"

using engine::GameObject;
using engine::World;
using test::run_frames;

namespace {

std::vector<std::string> names(const std::vector<GameObject*>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (GameObject* o : list) out.push_back(o->name());
  return out;
}

TEST(Siblings, RemovalsKeepTheOrderOfWhatStays) {
  World world;
  for (const char* n : {"A", "B", "C", "D", "E"}) world.create_object(n);
  // Kept as a pointer through the removals and moves below, so it also checks that A itself stays
  // where it is.
  GameObject* a = world.find_path("/A");
  world.destroy(world.find_path("/B"));
  world.destroy(world.find_path("/D"));
  run_frames(world, 1);
  EXPECT_EQ(names(world.roots()), (std::vector<std::string>{"A", "C", "E"}));
  // E is moved before C, so A's children must read E, C: an object joins at the end of its new
  // parent's list, whatever its old place was.
  world.find_path("/E")->set_parent(a);
  world.find_path("/C")->set_parent(a);
  EXPECT_EQ(names(world.roots()), std::vector<std::string>{"A"});
  EXPECT_EQ(names(a->children()), (std::vector<std::string>{"E", "C"}));
  // E leaves from the front of A's children and joins the roots after A. F then has to land behind
  // C, which shows that the gap E left is closed.
  a->child("E")->set_parent(nullptr);
  world.create_object("F", a);
  EXPECT_EQ(names(a->children()), (std::vector<std::string>{"C", "F"}));
  EXPECT_EQ(names(world.roots()), (std::vector<std::string>{"A", "E"}));
  EXPECT_EQ(world.find_path("/A/F"), a->child("F"));
  // A, C, E and F remain: five were made, two destroyed and one added.
  EXPECT_EQ(world.object_count(), 4u);
}

}  // namespace

namespace {

// From one of its teardown callbacks, makes an object under its own object or its parent, moves
// a live bystander there, or adds a component to itself.
class Breeder : public engine::Component {
 public:
  enum class What { make_child, move_bystander, add_component };
  bool on_destroy = false;  // else on disable
  bool under_parent = false;
  What what = What::make_child;
  // on_destroy picks one of the two callbacks, so a case tests a single moment of the teardown and
  // act runs once.
  void on_disable() override {
    if (!on_destroy) act();
  }
  void on_destroyed() override {
    if (on_destroy) act();
  }
  void act() {
    // With under_parent set the object needs a parent, since a null one would put the new child
    // among the roots. The test below puts the breeder on Mid, under Top.
    GameObject* at = under_parent ? object().parent() : &object();
    World& w = object().world();
    switch (what) {
      case What::make_child:
        test::probe_on(w.create_object("Late", at), "late");
        break;
      case What::move_bystander:
        // This path finds the bystander only while it is a root, which holds because act runs once
        // for a breeder.
        w.find_path("/Bystander")->set_parent(at);
        break;
      case What::add_component:
        test::probe_on(&object(), "added");
        break;
    }
  }
};
const engine::Registration<Breeder> breeder_type("TestBreeder", [](auto&) {});

TEST(Teardown, WhatCallbacksMakeUnderADyingObjectGoesWithIt) {
  using What = Breeder::What;
  struct Case {
    const char* what;
    bool on_destroy;
    bool under_parent;
    What act;
  } cases[] = {
      {"disable: a child of itself", false, false, What::make_child},
      {"disable: a child of its parent", false, true, What::make_child},
      {"disable: a bystander moved under it", false, false, What::move_bystander},
      {"destroy: a child of itself", true, false, What::make_child},
      {"destroy: a child of its parent", true, true, What::make_child},
      {"destroy: a bystander moved under its parent", true, true, What::move_bystander},
      {"destroy: a component added to itself", true, false, What::add_component},
  };
  for (const Case& c : cases) {
    // The journal outlives the world of a case, so entries from the last case would spoil the
    // counts.
    test::journal().clear();
    {
      World world;
      GameObject* top = world.create_object("Top");
      GameObject* mid = world.create_object("Mid", top);
      auto* breeder = mid->add<Breeder>();
      breeder->on_destroy = c.on_destroy;
      breeder->under_parent = c.under_parent;
      breeder->what = c.act;
      test::probe_on(world.create_object("Bystander"), "bystander");
      // Top is destroyed but the breeder sits on Mid, so "its parent" in the cases is an object
      // that is dying as well.
      world.destroy(top);
      run_frames(world, 1);
      const bool moved = c.act == What::move_bystander;
      // The bystander is the one object outside Top. Left alone it remains, giving 1; moved under
      // a dying object it goes too, giving 0. A "Late" child that survived would raise the count.
      EXPECT_EQ(world.object_count(), moved ? 0u : 1u) << c.what;
      EXPECT_EQ(world.find_path("/Top"), nullptr) << c.what;
      auto& j = test::journal();
      // Counted while the world still exists. After the closing brace its teardown would destroy
      // the bystander in the other cases too.
      EXPECT_EQ(std::count(j.begin(), j.end(), "bystander.destroyed"), moved ? 1 : 0) << c.what;
      // Made under an inactive (dying) object: never created, so never destroyed either.
      EXPECT_EQ(std::count(j.begin(), j.end(), "late.created"), 0) << c.what;
      EXPECT_EQ(std::count(j.begin(), j.end(), "added.created"), 0) << c.what;
    }
  }
}

class Reviver : public engine::Component {
 public:
  // Tries both ways out, being switched on again and becoming a root, at the moment its object is
  // disabled for destruction.
  void on_disable() override {
    test::journal().push_back("reviver.disabled");
    object().set_active(true);
    object().set_parent(nullptr);  // nor can it leave its dying parent
  }
  void on_enable() override { test::journal().push_back("reviver.enabled"); }
  void on_destroyed() override { test::journal().push_back("reviver.destroyed"); }
};
const engine::Registration<Reviver> reviver_type("TestReviver", [](auto&) {});

TEST(Teardown, ADyingObjectCannotComeBack) {
  World world;
  GameObject* top = world.create_object("Top");
  world.create_object("Kid", top)->add<Reviver>();
  // Cleared after the Reviver is added, so that the enabling that comes with its creation is not
  // taken for a revival.
  test::journal().clear();
  world.destroy(top);
  run_frames(world, 1);
  // The whole journal is compared: a "reviver.enabled" entry or a second disable would show that
  // the object came back for a moment.
  EXPECT_EQ(test::journal(), (std::vector<std::string>{"reviver.disabled", "reviver.destroyed"}));
  EXPECT_EQ(world.object_count(), 0u);
}

// Notes whether the world it lives in is the current one while it is torn down.
class Witness : public engine::Component {
 public:
  static inline int saw_its_world = 0;
  // Adds 1 when the current world is the one that owns this object, and 0 otherwise.
  void on_destroyed() override { saw_its_world += engine::World::current() == &object().world(); }
};
const engine::Registration<Witness> witness_type("TestWitness", [](auto&) {});

TEST(Teardown, TheCurrentWorldIsAlwaysALiveOne) {
  // Compared with at the end instead of null, as a world from outside this test may already be
  // current.
  World* before = World::current();
  auto a = std::make_unique<World>();
  auto b = std::make_unique<World>();
  a->create_object("InA")->add<Witness>();
  EXPECT_EQ(World::current(), b.get());
  Witness::saw_its_world = 0;
  // b is current when a goes. For the witness in a to count 1, a has to become current during its
  // own teardown and then hand back to b.
  a.reset();  // out of order
  EXPECT_EQ(Witness::saw_its_world, 1) << "a world tearing down is current for its callbacks";
  EXPECT_EQ(World::current(), b.get());
  b.reset();
  EXPECT_EQ(World::current(), before);
}

TEST(Hierarchy, WorldPoseFollowsEveryAncestorOfADeepChain) {
  World world;
  GameObject* at = nullptr;
  // The path length checked at the end is split by digits for exactly 200 names, L0 to L199, so a
  // change here needs a new sum there.
  constexpr int kDepth = 200;
  for (int i = 0; i < kDepth; ++i) {
    at = world.create_object(std::string("L").append(std::to_string(i)), at);
    at->local().position = {1, 0, 0};
  }
  EXPECT_NEAR(at->position().x, kDepth, 1e-3);
  at->set_position({0, 2, 0});
  // The parent stands at x = 199, so reaching world x = 0 takes a local x of -199, which is 1 -
  // 200.
  EXPECT_NEAR(at->local().position.x, 1 - kDepth, 1e-3);
  EXPECT_NEAR(at->position().y, 2, 1e-3);
  // Ten names of 3 characters, ninety of 4 and a hundred of 5, slashes included: 30 + 360 + 500 =
  // 890.
  EXPECT_EQ(at->path().size(),
            std::string("/L0").size() * 10 + std::string("/L10").size() * 90 + std::string("/L100").size() * 100);
}

// The world pose folded afresh from the locals up the chain, for comparison with the kept one.
GameObject::WorldPose folded(const GameObject& o) {
  GameObject::WorldPose w;
  // Recursion ends at a root, which starts from the default pose. Nothing kept is read on the way,
  // just parents and local transforms.
  if (const GameObject* p = o.parent()) w = folded(*p);
  const engine::Transform& l = o.local();
  // Position comes first because it needs the parent's rotation and scale, which the next two
  // lines overwrite. With a parent at x = 3, scaled by 2 and not turned, a local x of 1 gives 3 +
  // 2 * 1 = 5. The results are compared exactly, so regrouping these operations could change the
  // last bits and fail the test.
  w.position = w.position + w.rotation.rotate({l.position.x * w.scale.x, l.position.y * w.scale.y, l.position.z * w.scale.z});
  w.rotation = w.rotation * l.rotation;
  w.scale = {w.scale.x * l.scale.x, w.scale.y * l.scale.y, w.scale.z * l.scale.z};
  return w;
}

// Every pose is read (and kept) before each move; after it, every object's pose must be the one
// folded afresh, to the bit, whichever way the move came.
TEST(Hierarchy, AKeptWorldPoseFollowsEveryMoveUpTheChain) {
  World world;
  GameObject* top = world.create_object("Top");
  GameObject* holder = world.create_object("Holder", top);
  GameObject* wall = world.create_object("Wall", holder);
  GameObject* lamp = world.create_object("Lamp", wall);
  GameObject* bulb = world.create_object("Bulb", lamp);
  GameObject* post = world.create_object("Post", holder);
  GameObject* other = world.create_object("Other");
  // Objects a step does not touch are listed too, so a pose changed or left stale by mistake is
  // noticed anywhere in the scene.
  const std::vector<GameObject*> all = {top, holder, wall, lamp, bulb, post, other};
  const engine::Quat turn = engine::Quat::axis_angle({0, 1, 0}, 0.7f);
  struct Step {
    const char* what;
    std::function<void()> move;
  };
  // The steps build on one another. Wall goes from Holder to Other, then under Post, then to the
  // root, taking Lamp and Bulb along, so later moves of Holder must reach Post and no longer reach
  // Wall.
  const Step steps[] = {
      {"the top's local position taken", [&] { top->local().position = {3, 1, 2}; }},
      {"the top's local scale taken", [&] { top->local().scale = {2, 1, 0.5f}; }},
      {"the holder turned", [&] { holder->set_rotation(turn); }},
      {"the wall placed", [&] { wall->set_position({1, 2, 3}); }},
      {"the lamp posed", [&] { lamp->set_pose({-4, 0, 1}, turn * turn); }},
      {"the bulb's local rotation taken", [&] { bulb->local().rotation = turn; }},
      {"the wall put under another, keeping its pose", [&] { wall->set_parent(other); }},
      {"the other moved", [&] { other->set_pose({0, 5, 0}, turn); }},
      {"the wall put back, its local kept", [&] { wall->set_parent(post, false); }},
      {"the post moved", [&] { post->set_position({7, 0, 7}); }},
      {"the wall made a root", [&] { wall->set_parent(nullptr); }},
      {"the holder moved after the wall left", [&] { holder->set_position({1, 1, 1}); }},
      {"the new root moved", [&] { wall->local().position = {0, 0, 9}; }},
  };
  // Makes every object keep a pose before the first move. For later steps the checks in the loop
  // do this, as they read each pose again.
  for (GameObject* o : all) o->world_pose();
  for (const Step& s : steps) {
    s.move();
    for (const GameObject* o : all) {
      const GameObject::WorldPose kept = o->world_pose(), fresh = folded(*o);
      EXPECT_EQ(kept.position, fresh.position) << s.what << ": " << o->path();
      EXPECT_EQ(kept.rotation, fresh.rotation) << s.what << ": " << o->path();
      EXPECT_EQ(kept.scale, fresh.scale) << s.what << ": " << o->path();
      // position() is checked apart from world_pose(), as a second way of reading the same value.
      EXPECT_EQ(o->position(), fresh.position) << s.what << ": " << o->path();
    }
  }
}

// What keeps a copy of an object's world pose (a static box) watches it, and hears of the moves
// that change that pose only.
TEST(Hierarchy, AWatchedPoseTicksForMovesOfItOrItsParentsOnly) {
  World world;
  GameObject* top = world.create_object("Top");
  GameObject* holder = world.create_object("Holder", top);
  GameObject* wall = world.create_object("Wall", holder);
  GameObject* lamp = world.create_object("Lamp", wall);
  GameObject* other = world.create_object("Other");
  GameObject* elsewhere = world.create_object("Elsewhere");
  // Watching starts before the first step and lasts until the step that ends it. Wall is the one
  // watched object, so a tick can be put down to its pose.
  wall->watch_pose();
  struct Step {
    const char* what;
    std::function<void()> move;
    bool ticks;
  };
  // Putting Holder under Other makes the chain Elsewhere, Other, Holder, Wall. From then on a move
  // of Top must not tick and a move of Elsewhere must, the reverse of what held before.
  const Step steps[] = {
      {"the wall placed", [&] { wall->set_position({1, 0, 0}); }, true},
      {"the wall's local transform taken", [&] { wall->local().scale = {2, 2, 2}; }, true},
      {"its parent turned", [&] { holder->set_rotation(engine::Quat::axis_angle({0, 1, 0}, 1)); }, true},
      {"the top moved", [&] { top->local().position = {0, 3, 0}; }, true},
      {"a child of the wall moved", [&] { lamp->set_position({5, 5, 5}); }, false},
      {"an object elsewhere moved", [&] { other->set_pose({1, 1, 1}, engine::Quat{}); }, false},
      {"an object elsewhere reparented", [&] { other->set_parent(elsewhere); }, false},
      {"the holder put under another", [&] { holder->set_parent(other); }, true},
      {"the old top moved", [&] { top->set_position({9, 9, 9}); }, false},
      {"the new top moved", [&] { elsewhere->set_position({9, 9, 9}); }, true},
      {"the wall no longer watched, then moved", [&] {
         wall->unwatch_pose();
         wall->set_position({0, 0, 0});
       }, false},
      {"the new top moved again", [&] { elsewhere->set_position({1, 2, 3}); }, false},
  };
  for (const Step& s : steps) {
    // Read anew for each step and compared for a difference only, so a move may raise the serial
    // by more than one. In the step that stops watching, neither the unwatching nor the move after
    // it may change it.
    const auto before = world.watched_pose_serial();
    s.move();
    EXPECT_EQ(world.watched_pose_serial() != before, s.ticks) << s.what;
  }
}

}  // namespace
