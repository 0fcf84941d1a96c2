/*
 * Checks scene loading, object lookup, spawning of copies, the physics step count and access to
 * fields by name. The fixture gives its World three small scenes, each built by a callback, and a
 * test begins by loading one with load_now, which acts at once, while request_load waits for the
 * end of a frame. Results are read from the object tree and from the journal that Probes write to.
 * Spawning is covered most closely, since a copy must point into itself and not back into its
 * template.
 */
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "probe.h"

using engine::GameObject;
using engine::World;
using test::journal;
using test::Probe;
using test::run_frames;

namespace {

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    journal().clear();
    // The position in this list is the index that load_now and request_load take: Boot is 0, Menu
    // 1 and Play 2.
    world.set_build_order({
        {"Boot", "", [](World& w) { w.create_object("BootThing")->add<Probe>()->label = "boot"; }},
        {"Menu", "", [](World& w) { w.create_object("MenuThing"); }},
        {"Play", "", [](World& w) { w.create_object("PlayThing"); }},
    });
  }
  World world;
};

TEST_F(Scenes, LoadsHappenAtTheEndOfTheFrameAndTheLastRequestWins) {
  world.load_now(0);
  EXPECT_EQ(world.scene_name(), "Boot");
  EXPECT_TRUE(world.request_load("Menu"));
  // Replaces the request for Menu made just before; the scene is given by index here and by name
  // there.
  EXPECT_TRUE(world.request_load(2));
  EXPECT_EQ(world.scene_name(), "Boot") << "nothing happens before the frame ends";
  run_frames(world, 1);
  EXPECT_EQ(world.scene_name(), "Play");
  EXPECT_EQ(world.scene_index(), 2);
  EXPECT_EQ(world.find_path("/BootThing"), nullptr);
  EXPECT_NE(world.find_path("/PlayThing"), nullptr);
  EXPECT_FALSE(world.request_load("Nowhere"));
  // Valid indices end at 2, so 7 is refused through the return value, as is the unknown name.
  EXPECT_FALSE(world.request_load(7));
}

TEST_F(Scenes, NewSceneObjectsAreCreatedAtOnceAndStartBeforeTheirFirstTick) {
  world.load_now(0);
  // Wired before creation: the label set by the builder is already there.
  EXPECT_EQ(journal(), (std::vector<std::string>{"boot.created", "boot.enabled"}));
  run_frames(world, 1);
  EXPECT_EQ(journal().back(), "boot.start");
}

TEST_F(Scenes, PersistentObjectsSurviveLoads) {
  world.load_now(0);
  GameObject* keep = world.create_object("Keep");
  GameObject* kid = world.create_object("Kid", keep);
  world.mark_persistent(kid);  // marks its root
  world.request_load("Menu");
  run_frames(world, 1);
  // The same pointer comes back, so the object itself is kept through the load and not rebuilt.
  EXPECT_EQ(world.find_path("/Keep/Kid"), kid);
  EXPECT_TRUE(keep->persistent());
}

TEST_F(Scenes, FindFirstActiveByComponentType) {
  world.load_now(1);
  GameObject* a = world.create_object("A");
  a->add<Probe>()->label = "a";
  a->set_active(false);
  GameObject* b = world.create_object("B");
  b->add<Probe>()->label = "b";
  auto* found = world.find_first<Probe>();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->label, "b") << "inactive objects are passed over";
  // With true as the second argument the inactive probe is counted as well, which makes two.
  EXPECT_EQ(world.find_all(engine::type_of<Probe>(), true).size(), 2u);
}

TEST_F(Scenes, SpawnDeepCopiesAndRemapsReferencesInsideTheCopy) {
  world.load_now(1);
  GameObject* outside = world.create_object("Outside");
  GameObject* tpl = world.create_object("Template");
  tpl->set_tag("Car");
  GameObject* wheel = world.create_object("Wheel", tpl);
  wheel->local().position = {1, 0, 0};
  Probe* top = tpl->add<Probe>();
  Probe* low = wheel->add<Probe>();
  top->label = "top";
  top->target = wheel;          // inside: remapped
  top->buddy = low;             // inside: remapped
  top->items = {outside, tpl};  // outside stays, inside remapped
  // The binding names its target by the ids of the wheel and the wheel's probe, not by Ref, so the
  // copy has to translate ids too.
  top->onPoke.bindings.push_back({{wheel->id()}, {low->id()}, "poke", {}});
  tpl->set_active(false);  // an inactive template

  // Deactivating the template has just logged its disable callbacks; clearing them leaves only
  // what spawn itself causes.
  journal().clear();
  GameObject* copy = world.spawn(*tpl);
  ASSERT_NE(copy, tpl);
  EXPECT_TRUE(journal().empty()) << "a copy of an inactive template is inactive too";
  copy->set_active(true);
  Probe* ctop = copy->get<Probe>();
  GameObject* cwheel = copy->child("Wheel");
  ASSERT_NE(cwheel, nullptr);
  EXPECT_EQ(copy->tag(), "Car");
  EXPECT_EQ(ctop->label, "top");
  EXPECT_EQ(ctop->target.get(), cwheel);
  EXPECT_EQ(ctop->buddy.get(), cwheel->get<Probe>());
  ASSERT_EQ(ctop->items.size(), 2u);
  EXPECT_EQ(ctop->items[0].get(), outside);
  EXPECT_EQ(ctop->items[1].get(), copy);
  EXPECT_NEAR(cwheel->position().x, 1, 1e-6);
  journal().clear();
  ctop->onPoke.fire();
  // One entry with the default label means that a wheel's probe was poked once; the probe on the
  // top object would have written "top.poke".
  EXPECT_EQ(journal(), std::vector<std::string>{"probe.poke"});
  EXPECT_EQ(tpl->child("Wheel")->get<Probe>()->label, "probe") << "the original is untouched";
}

TEST_F(Scenes, SpawnInsideItsOwnTemplateIsRefused) {
  world.load_now(1);
  GameObject* tpl = world.create_object("Template");
  GameObject* wheel = world.create_object("Wheel", tpl);
  GameObject* hub = world.create_object("Hub", wheel);
  // The template itself, its child and its grandchild are tried, so the refusal has to look up the
  // entire chain of parents.
  for (GameObject* into : {tpl, wheel, hub}) {
    const std::size_t before = world.object_count();
    // Emptied in each round, so that the message found below comes from this refusal and not from
    // an earlier one.
    engine::log::clear_capture();
    EXPECT_EQ(world.spawn(*tpl, into), nullptr) << into->path();
    // An unchanged count shows that no partial copy is left behind.
    EXPECT_EQ(world.object_count(), before) << into->path();
    ASSERT_FALSE(engine::log::captured().empty());
    EXPECT_NE(engine::log::captured().back().find("inside itself"), std::string::npos);
  }
  // Beside itself, under its own parent, is fine.
  GameObject* copy = world.spawn(*wheel, tpl);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent(), tpl);
  EXPECT_NE(copy->child("Hub"), nullptr);
}

TEST_F(Scenes, PhysicsStepsRunFromAnAccumulatorWithACap) {
  world.load_now(1);
  Probe* p = world.create_object("P")->add<Probe>();
  run_frames(world, 60);  // one second at 60 fps: 50 steps of 0.02
  EXPECT_EQ(p->physics, 50);
  world.time().scale = 0.5;
  // At half speed the same 60 frames bring 0.5 s of scaled time, which is 25 more steps: 50 + 25 =
  // 75. The counts are exact, so rounding in the accumulator must not lose a step.
  run_frames(world, 60);
  EXPECT_EQ(p->physics, 75);
  world.time().scale = 1;
  // Uncapped, one second would be worth 50 steps in this single frame.
  world.frame(1.0);  // a long stall runs at most the cap
  EXPECT_EQ(p->physics, 75 + world.time().max_physics_steps);
}

TEST_F(Scenes, ReflectionReadsAndWritesFieldsAndCallsHandlers) {
  world.load_now(1);
  Probe* p = world.create_object("P")->add<Probe>();
  // The registry knows this name through the static registration object in probe.cpp, so that file
  // has to be linked in.
  const engine::TypeInfo* t = engine::TypeRegistry::get().find("Probe");
  ASSERT_NE(t, nullptr);
  const engine::FieldInfo* label = t->field("label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->kind, engine::Kind::string);
  label->set(*p, engine::Value("renamed"));
  EXPECT_EQ(label->get(*p), engine::Value("renamed"));
  EXPECT_EQ(t->field("items")->kind, engine::Kind::list);
  EXPECT_EQ(t->field("items")->element, engine::Kind::object);
  EXPECT_EQ(t->field("buddy")->component_type, t);
  const engine::HandlerInfo* take = t->handler("take");
  ASSERT_NE(take, nullptr);
  // The argument kind follows from the handler's int parameter.
  EXPECT_EQ(take->argument, engine::Kind::integer);
  take->call(*p, engine::Value(7));
  EXPECT_EQ(p->received, 7);
  EXPECT_EQ(t->handler("nothing"), nullptr);
}

}  // namespace
