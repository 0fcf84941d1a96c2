// World::find_all and find_first answer from the world's index of components by type: they must
// find what a walk of the hierarchy finds, in the walk's order, whatever happened to the scene.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/reflect.h"
#include "probe.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::TypeInfo;
using engine::World;
using engine::type_of;
using test::run_frames;

namespace {

// A labelled component to search for. Wheel, Horn, Spare and Witness derive from it, so a query
// for Part has to find components of five classes, and label_of can name them in the expected
// lists.
class Part : public Component {
 public:
  std::string label;
};
class Wheel : public Part {};  // registered with its base named
class Horn : public Part {};   // registered without naming its base
class Spare : public Part {};  // never registered
// Carries the same field as Part but has only Component in common with it, so a query for Part
// must leave it out.
class Lamp : public Component {
 public:
  std::string label;
};

// The walk the index stands in for: depth first from the roots, an object's components before
// its children, inactive subtrees left out unless asked for.
void walk(const GameObject& o, const TypeInfo& type, bool inactive, std::vector<Component*>& out) {
  // Returning here cuts off the children too, since an object under an inactive one is itself
  // inactive in the hierarchy. A component's own enabled flag is not looked at: a disabled
  // component on an active object is still collected.
  if (!inactive && !o.active_in_hierarchy()) return;
  for (const auto& c : o.components())
    if (type.is_instance(*c)) out.push_back(c.get());
  for (const GameObject* k : o.children()) walk(*k, type, inactive, out);
}
std::vector<Component*> walk_all(const World& w, const TypeInfo& type, bool inactive) {
  std::vector<Component*> out;
  // An unregistered type such as Spare has no is_instance, which walk would call on each component
  // it reaches. The answer is an empty list, and find_all must give the same.
  if (!type.is_instance) return out;
  for (const GameObject* r : w.roots()) walk(*r, type, inactive, out);
  return out;
}

// Looks from its own callbacks: what the world finds then must be what a walk finds then.
class Witness : public Part {
 public:
  // Static, so the counts can still be read after the world and its components are gone. Tests
  // share them, so a test zeroes the ones it checks before it starts.
  static inline int looks = 0;
  static inline int mismatches = 0;
  // Runs in the middle of creating, enabling, disabling and destroying, when an index could lag
  // behind the hierarchy. One look adds up to three mismatches: one for each filter of find_all
  // and one for find_first.
  void look() {
    World& w = object().world();
    ++looks;
    for (bool inactive : {false, true})
      if (w.find_all(type_of<Part>(), inactive) != walk_all(w, type_of<Part>(), inactive)) ++mismatches;
    auto active = walk_all(w, type_of<Part>(), false);
    if (w.find_first(type_of<Part>()) != (active.empty() ? nullptr : active.front())) ++mismatches;
  }
  void on_created() override { look(); }
  void on_enable() override { look(); }
  void on_disable() override { look(); }
  void on_destroyed() override { look(); }
};

// Namespace-scope objects, so the types are registered before the tests run. Wheel and Witness
// name Part as their base and Horn does not, yet a query for Part must find them alike.
const engine::Registration<Part> part_type("IndexPart", [](auto& t) { t.field("label", &Part::label); });
const engine::Registration<Wheel> wheel_type("IndexWheel", [](auto& t) { t.template base<Part>(); });
const engine::Registration<Horn> horn_type("IndexHorn", [](auto&) {});
const engine::Registration<Lamp> lamp_type("IndexLamp", [](auto& t) { t.field("label", &Lamp::label); });
const engine::Registration<Witness> witness_type("IndexWitness", [](auto& t) { t.template base<Part>(); });

const TypeInfo* const kQueries[] = {&type_of<Part>(), &type_of<Wheel>(), &type_of<Horn>(), &type_of<Lamp>(),
                                    &type_of<Witness>(), &type_of<Spare>(), &type_of<Component>()};

// Every query, both filters, and the first active one, against the walk.
::testing::AssertionResult agrees_with_walk(const World& w) {
  for (const TypeInfo* t : kQueries) {
    for (bool inactive : {false, true})
      if (w.find_all(*t, inactive) != walk_all(w, *t, inactive))
        return ::testing::AssertionFailure() << "find_all(" << t->name << ", " << inactive << ") differs";
    // find_first is held against the active walk, so when the matches are all inactive it must
    // return null rather than one of them.
    auto active = walk_all(w, *t, false);
    if (w.find_first(*t) != (active.empty() ? nullptr : active.front()))
      return ::testing::AssertionFailure() << "find_first(" << t->name << ") differs";
  }
  return ::testing::AssertionSuccess();
}

// Wheel, Horn, Spare and Witness are caught by the cast to Part. A component of another class
// becomes "?", so it shows up in a failed comparison instead of being dropped.
std::string label_of(const Component* c) {
  if (auto* p = dynamic_cast<const Part*>(c)) return p->label;
  if (auto* l = dynamic_cast<const Lamp*>(c)) return l->label;
  return "?";
}
std::vector<std::string> labels(const std::vector<Component*>& list) {
  std::vector<std::string> out;
  for (const Component* c : list) out.push_back(label_of(c));
  return out;
}
template <typename T>
T* labelled(GameObject* o, const std::string& label) {
  T* c = o->add<T>();
  c->label = label;
  return c;
}

TEST(ComponentIndex, FindsInHierarchyOrderThroughEachChange) {
  World world;
  GameObject* a = world.create_object("A");
  GameObject* d = world.create_object("D");
  // D gets its component before A does, and C before B. The order of adding is d, a1, a2, c, b,
  // spare, while the hierarchy gives a1, a2, b, spare, c, d, so an index that answered in the
  // order of adding would fail at the first step.
  labelled<Part>(d, "d");
  labelled<Part>(a, "a1");
  labelled<Lamp>(a, "lamp");
  labelled<Wheel>(a, "a2");
  GameObject* b = world.create_object("B", a);
  GameObject* c = world.create_object("C", a);
  labelled<Horn>(c, "c");
  labelled<Part>(b, "b");
  Spare* spare = labelled<Spare>(b, "spare");
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> parts;  // find_all(Part), active only
  };
  // A step starts from the scene the one before it left, so the order matters. After the first
  // three moves the roots are A and B, with D under B and C under D. Switching A off therefore
  // drops a1 and a2, and putting it under C brings them back at the end of the list.
  const Step steps[] = {
      {"as built: components before children, siblings in order", [] {}, {"a1", "a2", "b", "spare", "c", "d"}},
      {"C moved under D", [&] { c->set_parent(d); }, {"a1", "a2", "b", "spare", "d", "c"}},
      {"D moved under B", [&] { d->set_parent(b); }, {"a1", "a2", "b", "spare", "d", "c"}},
      {"B made a root again", [&] { b->set_parent(nullptr); }, {"a1", "a2", "b", "spare", "d", "c"}},
      {"A switched off", [&] { a->set_active(false); }, {"b", "spare", "d", "c"}},
      {"a component switched off still counts", [&] { spare->set_enabled(false); }, {"b", "spare", "d", "c"}},
      {"A switched on, moved under C", [&] {
         a->set_active(true);
         a->set_parent(c);
       },
       {"b", "spare", "d", "c", "a1", "a2"}},
      {"a Horn added to B", [&] { labelled<Horn>(b, "b2"); }, {"b", "spare", "b2", "d", "c", "a1", "a2"}},
      {"D destroyed at the frame's end", [&] {
         // By now C is under D and A is under C, so destroying D takes all three and leaves B's
         // own components. The object goes during the frame, hence the run before the check.
         world.destroy(d);
         run_frames(world, 1);
       }, {"b", "spare", "b2"}},
  };
  for (const Step& s : steps) {
    s.change();
    // The written list is checked as well as the walk, because the index and the walk could agree
    // and both be wrong.
    EXPECT_EQ(labels(world.find_all(type_of<Part>())), s.parts) << s.what;
    EXPECT_TRUE(agrees_with_walk(world)) << s.what;
  }
}

TEST(ComponentIndex, MatchesTypesByTheirCppBases) {
  World world;
  GameObject* o = world.create_object("O");
  labelled<Wheel>(o, "wheel");
  labelled<Horn>(o, "horn");
  labelled<Spare>(o, "spare");
  labelled<Lamp>(o, "lamp");
  struct Case {
    const TypeInfo* type;
    std::vector<std::string> found;
  };
  // A match runs from base to derived class and not back: the query for Wheel must not return the
  // Horn or the Spare, though the three share Part.
  const Case cases[] = {
      {&type_of<Part>(), {"wheel", "horn", "spare"}},  // bases named, left unnamed, unregistered
      {&type_of<Wheel>(), {"wheel"}},
      {&type_of<Horn>(), {"horn"}},
      {&type_of<Lamp>(), {"lamp"}},
      {&type_of<Spare>(), {}},  // an unregistered type has no test of its own: nothing is found by it
  };
  for (const Case& c : cases) EXPECT_EQ(labels(world.find_all(*c.type)), c.found) << c.type->name;
}

TEST(ComponentIndex, CallbacksSeeWhatAWalkSees) {
  Witness::looks = Witness::mismatches = 0;
  {
    World world;
    GameObject* top = world.create_object("Top");
    top->add<Witness>();
    // A round puts one Witness on Mid and one on Low, with a plain Part on Leaf between them. With
    // the one on Top that makes 1 + 3 * 2 = 7 witnesses on three levels.
    for (int i = 0; i < 3; ++i) {
      GameObject* mid = world.create_object("Mid", top);
      mid->add<Witness>();
      labelled<Part>(world.create_object("Leaf", mid), "leaf");
      world.create_object("Low", mid)->add<Witness>();
    }
    top->set_active(false);  // disable callbacks run top down: children are still marked active
    top->set_active(true);
    // The middle one of three children, so that siblings remain on both sides of the gap.
    world.destroy(top->children()[1]);
    run_frames(world, 1);
    world.spawn(*top);
    world.destroy(top);
    run_frames(world, 1);
  }  // the world's teardown
  // Without this floor a world that called nothing back would pass with zero mismatches. The
  // counts are read after the closing brace so that looks made during the teardown are included.
  EXPECT_GT(Witness::looks, 40);
  EXPECT_EQ(Witness::mismatches, 0);
}

TEST(ComponentIndex, SceneLoadsKeepOnlyThePersistentOnes) {
  World world;
  world.set_build_order({
      {"One", "", [](World& w) { labelled<Part>(w.create_object("OneThing"), "one"); }},
      {"Two", "", [](World& w) { labelled<Part>(w.create_object("TwoThing"), "two"); }},
  });
  world.load_now(0);
  // Made after the first load, so neither build function creates it. Its component sits on a
  // child, so marking Keep has to carry everything below it through the load.
  GameObject* keep = world.create_object("Keep");
  labelled<Part>(world.create_object("Kid", keep), "kept");
  world.mark_persistent(keep);
  EXPECT_EQ(labels(world.find_all(type_of<Part>())), (std::vector<std::string>{"one", "kept"}));
  world.request_load("Two");
  run_frames(world, 1);
  // The kept one now comes first: Keep was already a root when the second scene was built.
  EXPECT_EQ(labels(world.find_all(type_of<Part>())), (std::vector<std::string>{"kept", "two"}));
  EXPECT_TRUE(agrees_with_walk(world));
}

// Random changes of every kind, the index held against the walk after each.
class RandomScene {
 public:
  explicit RandomScene(unsigned seed) : rng_(seed) {
    world_.set_build_order({{"Level", "", [this](World& w) { build(w, 6); }}});
  }
  World& world() { return world_; }

  // One step in twelve runs a frame, so destroyed objects often stay pending through several more
  // changes. Making an object and adding a component have two chances in twelve, the other changes
  // one.
  void step() {
    switch (pick(12)) {
      case 0:
      case 1: make(world_, some_object_or_none()); break;
      case 2:
      case 3: add_component(some_object()); break;
      case 4:
        if (GameObject* o = some_object()) world_.destroy(o);
        break;
      case 5:
        if (Component* c = some_component()) world_.destroy(c);
        break;
      case 6: reparent(some_object(), some_object_or_none()); break;
      case 7:
        if (GameObject* o = some_object()) o->set_active(!o->active_self());
        break;
      case 8:
        if (Component* c = some_component()) c->set_enabled(!c->enabled());
        break;
      case 9:
        if (GameObject* o = some_object(); o && !o->destroy_pending()) world_.spawn(*o, some_object_or_none());
        break;
      case 10: {
        // A batch built together and activated at its end, a move among its steps.
        world_.begin_construction();
        GameObject* top = make(world_, some_object_or_none());
        for (int i = 0; i < 3; ++i) add_component(make(world_, top));
        // The object picked may be top itself or one above it; reparent then leaves the scene as
        // it is.
        reparent(some_object(), top);
        world_.end_construction();
        break;
      }
      default:
        // One frame step in eight asks for a reload, which is one step in 96 or about six in a run
        // of 600. Marking an object persistent first mixes survivors with newly built objects.
        if (pick(8) == 0) {
          if (GameObject* o = some_object()) world_.mark_persistent(o);
          world_.request_load("Level");
        }
        run_frames(world_, 1);
    }
  }

 private:
  // Both ends of the distribution are included, so n = 12 gives 0 to 11. n must be at least 1,
  // which is why callers rule out empty lists first.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  void build(World& w, int n) {
    // i > 0 is tested first because live_ may be empty before the first object. After that, about
    // half the objects go under the one just made, which grows chains, and the rest become roots.
    for (int i = 0; i < n; ++i) add_component(make(w, i > 0 && pick(2) ? live_[live_.size() - 1].get() : nullptr));
  }
  GameObject* make(World& w, GameObject* parent) {
    GameObject* o = w.create_object("o" + std::to_string(made_++), parent);
    live_.push_back(Ref<GameObject>(o));
    return o;
  }
  // Drops the refs whose object is gone, then picks among the rest; null when none is left, so
  // callers check. Copies made by spawn are not recorded in live_ and are not picked here.
  GameObject* some_object() {
    std::erase_if(live_, [](const Ref<GameObject>& r) { return !r.get(); });
    return live_.empty() ? nullptr : live_[static_cast<std::size_t>(pick(static_cast<int>(live_.size())))].get();
  }
  GameObject* some_object_or_none() { return pick(4) == 0 ? nullptr : some_object(); }
  Component* some_component() {
    GameObject* o = some_object();
    if (!o || o->components().empty()) return nullptr;
    return o->components()[static_cast<std::size_t>(pick(static_cast<int>(o->components().size())))].get();
  }
  void add_component(GameObject* o) {
    if (!o) return;
    const std::string label = "c" + std::to_string(made_++);
    switch (pick(6)) {
      case 0: labelled<Part>(o, label); break;
      case 1: labelled<Wheel>(o, label); break;
      case 2: labelled<Horn>(o, label); break;
      case 3: labelled<Spare>(o, label); break;
      case 4: labelled<Lamp>(o, label); break;
      default: labelled<Witness>(o, label);
    }
  }
  void reparent(GameObject* o, GameObject* parent) {
    if (!o) return;
    // Climbs from the new parent, itself included, so a move under itself or a descendant is
    // skipped. A null parent skips the loop and makes the object a root.
    for (const GameObject* p = parent; p; p = p->parent())
      if (p == o) return;  // refused by the world, with a message
    o->set_parent(parent, pick(2) == 0);
  }

  // Declared first and so destroyed last: the refs in live_ are released while the world still
  // exists.
  World world_;
  std::mt19937 rng_;
  std::vector<Ref<GameObject>> live_;
  int made_ = 0;
};

TEST(ComponentIndex, AgreesWithAWalkThroughRandomChanges) {
  engine::log::set_echo(false);
  Witness::mismatches = 0;
  // Fixed seeds, so a failure can be repeated from the seed and step in its message.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    RandomScene scene(seed);
    scene.world().load_now(0);
    for (int i = 0; i < 600; ++i) {
      scene.step();
      ASSERT_TRUE(agrees_with_walk(scene.world())) << "seed " << seed << ", step " << i;
    }
  }
  EXPECT_EQ(Witness::mismatches, 0);
}

}  // namespace
