/*
 * Checks the order in which a script's callbacks arrive and how long objects and handles live. The
 * fixture tests build objects in a World of their own, and most hang Probes on them, drive whole
 * frames with run_frames and compare the entries left in journal(). That journal is one static
 * list shared by the whole program, so SetUp empties it before each test. The pose test reads
 * transforms instead, and the last test holds its World by pointer so that it can destroy it
 * midway.
 */
#include <gtest/gtest.h>

#include "probe.h"

using engine::GameObject;
using engine::World;
using test::journal;
using test::Probe;
using test::probe_on;
using test::run_frames;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  World world;
};

TEST_F(Lifecycle, FrameOrderOfOneScript) {
  GameObject* o = world.create_object("A");
  Probe* p = probe_on(o, "a");  // label set after creation: the first two entries carry the default
  p->verbose = true;
  // The sequence runs up to its first wait inside start(), so a.step1 stands before a.start. Its
  // wait of 1 s outlasts the two frames, so no step2 appears.
  p->start(p->steps());
  run_frames(world, 2);  // frame 1 has no physics step yet (1/60 < 0.02), frame 2 has one
  std::vector<std::string> expected = {"probe.created", "probe.enabled", "a.step1", "a.start", "a.frame",
                                       "a.late",        "a.physics",     "a.frame", "a.late"};
  EXPECT_EQ(journal(), expected);
}

TEST_F(Lifecycle, InactiveParentDefersCreationUntilActivated) {
  GameObject* parent = world.create_object("Parent");
  parent->set_active(false);
  GameObject* child = world.create_object("Child", parent);
  probe_on(child, "c");
  EXPECT_TRUE(journal().empty()) << "nothing is created under an inactive parent";
  EXPECT_TRUE(child->active_self());
  EXPECT_FALSE(child->active_in_hierarchy());

  parent->set_active(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"c.created", "c.enabled"}));
  // Off and on again before any frame has run: the start callback is still owed and comes once, in
  // the first frame, after both enables.
  parent->set_active(false);
  parent->set_active(true);
  run_frames(world, 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"c.created", "c.enabled", "c.disabled", "c.enabled", "c.start"}))
      << "created and start happen once; enabled/disabled each time";
}

TEST_F(Lifecycle, ComponentFlagIsIndependentOfTheObject) {
  GameObject* o = world.create_object("O");
  Probe* p = probe_on(o, "p");
  journal().clear();
  o->set_active(false);
  p->set_enabled(false);  // no callback while the object is inactive
  o->set_active(true);
  // The object going inactive logs this one entry. Its return logs no p.enabled, because the
  // script's own flag was cleared meanwhile.
  EXPECT_EQ(journal(), std::vector<std::string>{"p.disabled"});
  p->set_enabled(true);
  EXPECT_EQ(journal().back(), "p.enabled");
  run_frames(world, 3);
  EXPECT_EQ(p->frames, 3);
  p->set_enabled(false);
  run_frames(world, 3);
  EXPECT_EQ(p->frames, 3) << "a disabled script does not tick";
}

TEST_F(Lifecycle, StartRunsOnceBeforeTheFirstFrameTickEvenIfEnabledLate) {
  GameObject* o = world.create_object("O");
  Probe* p = o->add<Probe>();
  p->set_enabled(false);
  run_frames(world, 2);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "probe.start"), 0);
  p->set_enabled(true);
  run_frames(world, 2);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "probe.start"), 1);
  // The two frames run while disabled are not counted or made up for; only the two after enabling
  // tick.
  EXPECT_EQ(p->frames, 2);
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameAndHandlesReadNone) {
  GameObject* o = world.create_object("O");
  GameObject* child = world.create_object("Kid", o);
  probe_on(o, "o");
  probe_on(child, "k");
  engine::Ref<GameObject> ref = o;
  engine::Ref<Probe> kid_probe = child->get<Probe>();
  journal().clear();
  world.destroy(o);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  run_frames(world, 1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(kid_probe);
  EXPECT_EQ(world.find_path("/O"), nullptr);
  // Disabled top-down, destroyed children first.
  std::vector<std::string> tail(journal().end() - 4, journal().end());
  // Only the last four entries are compared, so whatever the frame itself logs before the
  // destruction does not matter.
  EXPECT_EQ(tail, (std::vector<std::string>{"o.disabled", "k.disabled", "k.destroyed", "o.destroyed"}));
  // A new object in the freed slot is not reached through the old handle.
  world.create_object("New");
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, ComponentAddedToAnActiveObjectIsCreatedAtOnce) {
  GameObject* o = world.create_object("O");
  probe_on(o, "x");
  EXPECT_EQ(journal(), (std::vector<std::string>{"probe.created", "probe.enabled"}));
}

TEST_F(Lifecycle, WorldPoseFollowsTheParent) {
  GameObject* parent = world.create_object("P");
  parent->local().position = {10, 0, 0};
  // A quarter turn about y carries the child's local +z onto world +x, so its offset of 1 gives 10
  // + 1 = 11 in x and 0 in z.
  parent->local().rotation = engine::Quat::euler_deg({0, 90, 0});
  GameObject* child = world.create_object("C", parent);
  child->local().position = {0, 0, 1};
  engine::Vec3 p = child->position();
  EXPECT_NEAR(p.x, 11, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  child->set_position({10, 5, 0});
  EXPECT_NEAR(child->local().position.y, 5, 1e-5);
  EXPECT_NEAR(child->forward().x, 1, 1e-5);
}

}  // namespace

namespace {
// Stops its sequence when disabled, as a typewriter label does.
class StopsOnDisable : public engine::Component {
 public:
  engine::SequenceHandle running;
  // Static, so the count can still be read after the world has destroyed the component.
  static inline int disables = 0;
  void on_enable() override { running = start(forever()); }
  void on_disable() override {
    ++disables;
    stop(running);  // already ended with the object's deactivation: a no-op on a stale handle
  }
  engine::Sequence forever() {
    for (;;) co_await engine::next_frame();
  }
};
const engine::Registration<StopsOnDisable> stops_type("StopsOnDisable", [](auto&) {});

TEST(Teardown, AWorldGoingAwayLetsDisableCallbacksStopTheirSequences) {
  auto world = std::make_unique<World>();
  world->create_object("Typer")->add<StopsOnDisable>();
  test::run_frames(*world, 2);
  // The sequence is still waiting here, so teardown has to end it and also run on_disable, which
  // passes its handle to stop().
  world.reset();  // under the sanitizers, a read of freed sequence state fails here
  EXPECT_EQ(StopsOnDisable::disables, 1) << "teardown still delivers the disable callback";
}
}  // namespace
