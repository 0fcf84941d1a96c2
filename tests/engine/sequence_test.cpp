/*
 * Checks when sequences resume, what ends them and who owns them. The fixture keeps one Probe on a
 * Holder object; tests start coroutines on it, advance frames of 1/60 s and look in the journal
 * for the entry written after each wait. Waits are thus measured in frames, so 1 s at normal time
 * scale is 60 of them. Later tests end sequences by handle, by owner, by deactivation and by a
 * scene change, and check through the world's counts that nothing stays behind.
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

// The members are public because the lambdas in OwnerRules reach them through a Sequences&; a test
// class derived from this one could not use protected members that way.
class Sequences : public ::testing::Test {
 public:
  void SetUp() override {
    journal().clear();
    holder = world.create_object("Holder");
    probe = probe_on(holder, "p");
    // Adding the probe logged its creation and enabling under the default label; dropping those
    // lets tests compare the journal from empty.
    journal().clear();
  }
  // Frames (of 1/60 s) until `entry` appears in the journal, or -1.
  int frames_until(const std::string& entry, int limit = 1000) {
    // A frame runs before each look, so 1 means the very next frame. An entry already in the
    // journal also gives 1, so a test that awaits the same entry again must clear the journal
    // first.
    for (int f = 1; f <= limit; ++f) {
      world.frame(1.0 / 60.0);
      if (std::find(journal().begin(), journal().end(), entry) != journal().end()) return f;
    }
    return -1;
  }
  World world;
  GameObject* holder = nullptr;
  Probe* probe = nullptr;
};

TEST_F(Sequences, FirstStepsRunInsideTheStartingCall) {
  probe->start(probe->steps());
  EXPECT_EQ(journal(), std::vector<std::string>{"p.step1"});
}

TEST_F(Sequences, ScaledWaitResumesOnTheFirstFrameAtWhichItHasPassed) {
  struct Case {
    double scale;
    int frames;
  } cases[] = {{1.0, 60}, {0.5, 120}, {2.0, 30}};
  for (auto c : cases) {
    journal().clear();
    world.time().scale = c.scale;
    probe->start(probe->steps());
    // Each frame adds scale / 60 s of scaled time, so the 1 s wait takes 60, 120 or 30 frames.
    EXPECT_EQ(frames_until("p.step2"), c.frames) << "time scale " << c.scale;
    // The real-time wait of 0.5 s that follows ignores the scale.
    EXPECT_EQ(frames_until("p.step3"), 30) << "time scale " << c.scale;
  }
}

TEST_F(Sequences, ScaleZeroHoldsScaledWaitsButNotRealOnes) {
  world.time().scale = 0;
  // The probe is passed as a parameter and not captured: parameters are kept in the coroutine's
  // own state, while captures live in the lambda object, a temporary that is gone before the first
  // resume.
  probe->start([](Probe& p) -> engine::Sequence {
    co_await engine::wait_realtime(1.0);
    p.note("real-done");
    co_await engine::wait_seconds(0.1);
    p.note("scaled-done");
  }(*probe));
  EXPECT_EQ(frames_until("p.real-done"), 60);
  // 300 frames are 5 s of real time, far beyond the 0.1 s asked for, but at scale 0 no scaled time
  // passes.
  EXPECT_EQ(frames_until("p.scaled-done", 300), -1);
}

TEST_F(Sequences, NextFrameAndZeroWaitsResumeOnTheFollowingFrame) {
  probe->start([](Probe& p) -> engine::Sequence {
    co_await engine::next_frame();
    p.note("a");
    co_await engine::wait_seconds(0);
    p.note("b");
  }(*probe));
  EXPECT_EQ(frames_until("p.a"), 1);
  EXPECT_EQ(frames_until("p.b"), 1);
}

TEST_F(Sequences, OwnerRules) {
  // What ends a running sequence, and what does not.
  struct Case {
    const char* what;
    std::function<void(Sequences&)> act;
    bool ends;
  } cases[] = {
      {"disabling the script", [](Sequences& s) { s.probe->set_enabled(false); }, false},
      {"deactivating the object", [](Sequences& s) { s.holder->set_active(false); }, true},
      {"deactivating a parent",
       [](Sequences& s) {
         GameObject* top = s.world.create_object("Top");
         s.holder->set_parent(top);
         top->set_active(false);
       },
       true},
      {"destroying the object", [](Sequences& s) { s.world.destroy(s.holder); }, true},
  };
  for (auto& c : cases) {
    // The cases share one world, so each begins with a new Holder and probe; the pointers from the
    // case before may refer to destroyed objects.
    SetUp();
    auto handle = probe->start(probe->steps());
    // A handle that reads as none once the object is destroyed, which the plain holder pointer
    // cannot do.
    engine::Ref<GameObject> held = holder;
    c.act(*this);
    run_frames(world, 1);
    EXPECT_EQ(!world.sequence_running(handle), c.ends) << c.what;
    // Whatever was switched off comes back on, so that a sequence only paused by it would carry on
    // and be noticed in the 120 frames below.
    if (held && !held->active_self()) held->set_active(true);
    if (GameObject* top = world.find_path("/Top")) top->set_active(true);
    run_frames(world, 120);
    bool reached = std::find(journal().begin(), journal().end(), "p.step2") != journal().end();
    EXPECT_EQ(!reached, c.ends) << c.what;
    // Only the parent case makes a Top; in the others the lookup gives null. In that case Holder
    // sits under Top and goes with it, so the path /Holder finds nothing.
    world.destroy(world.find_path("/Top"));
    world.destroy(world.find_path("/Holder"));
    run_frames(world, 1);
  }
}

TEST_F(Sequences, SceneReplacementEndsThemButNotThoseOfPersistentObjects) {
  world.set_build_order({{"A", "", [](World& w) { w.create_object("InA"); }},
                         {"B", "", [](World& w) { w.create_object("InB"); }}});
  world.load_now(0);
  GameObject* keeper = world.create_object("Keeper");
  world.mark_persistent(keeper);
  Probe* kept = keeper->add<Probe>();
  kept->label = "k";
  GameObject* local = world.create_object("Local");
  Probe* lost = local->add<Probe>();
  lost->label = "l";
  kept->start(kept->steps());
  lost->start(lost->steps());
  world.request_load("B");
  run_frames(world, 1);
  EXPECT_EQ(world.scene_name(), "B");
  EXPECT_NE(world.find_path("/Keeper"), nullptr);
  EXPECT_EQ(world.find_path("/Local"), nullptr);
  // With the frame that made the switch this comes to 61, enough for the 1 s wait of the sequence
  // that was kept.
  run_frames(world, 60);
  EXPECT_NE(std::find(journal().begin(), journal().end(), "k.step2"), journal().end());
  EXPECT_EQ(std::find(journal().begin(), journal().end(), "l.step2"), journal().end());
}

TEST_F(Sequences, StopByHandleAndIndependentCopiesStartedByName) {
  auto first = probe->start("steps");
  auto second = probe->start("steps");
  EXPECT_NE(first, second);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "p.step1"), 2);
  probe->stop(first);
  run_frames(world, 60);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "p.step2"), 1);
  EXPECT_FALSE(world.sequence_running(first));
  // After 60 frames the second sequence has passed step2 and is in its real-time wait of 0.5 s, so
  // it still counts as running.
  EXPECT_TRUE(world.sequence_running(second));
  EXPECT_FALSE(probe->start("no-such-sequence"));
}

TEST_F(Sequences, ASequenceThatDeactivatesItsOwnObjectRunsOnToItsNextWaitOnly) {
  probe->start([](Probe& p) -> engine::Sequence {
    // This runs inside start(). A coroutine may only be destroyed while suspended, so ending it
    // has to be put off until the co_await below.
    p.object().set_active(false);
    p.note("after-deactivate");
    co_await engine::next_frame();
    p.note("never");
  }(*probe));
  // Active again before any frame runs, yet the sequence stays ended: coming back does not revive
  // it.
  holder->set_active(true);
  run_frames(world, 3);
  EXPECT_NE(std::find(journal().begin(), journal().end(), "p.after-deactivate"), journal().end());
  EXPECT_EQ(std::find(journal().begin(), journal().end(), "p.never"), journal().end());
  EXPECT_EQ(world.live_sequences(), 0u);
}

TEST_F(Sequences, DelayedCallsFireAfterScaledTimeAndSurviveDeactivation) {
  probe->invoke("poke", 0.5);
  // Unlike a sequence, a delayed call is not dropped when its object goes inactive; 0.5 s is 30
  // frames.
  holder->set_active(false);
  EXPECT_EQ(frames_until("p.poke"), 30);
  // Dropped with the destruction of the target.
  probe->invoke("poke", 0.1);
  world.destroy(holder);
  // The journal still holds p.poke from the first call, which would be mistaken for the second.
  journal().clear();
  run_frames(world, 30);
  EXPECT_TRUE(journal().empty() || std::find(journal().begin(), journal().end(), "p.poke") == journal().end());
  EXPECT_EQ(world.pending_invokes(), 0u);
}

TEST_F(Sequences, EachOwnerEndsOnlyItsOwnSequences) {
  Probe* other = test::probe_on(world.create_object("Other"), "o");
  // Interleaved starts, so the owners' sequences sit between each other's.
  auto p1 = probe->start(probe->steps());
  auto o1 = other->start(other->steps());
  auto p2 = probe->start(probe->steps());
  auto o2 = other->start(other->steps());
  auto p3 = probe->start(probe->steps());
  probe->stop(p2);  // one from the middle of the owner's list first
  // Five were started and one stopped. Ending the probe's remaining two leaves the two that belong
  // to the other owner.
  EXPECT_EQ(world.live_sequences(), 4u);
  probe->stop_all_sequences();
  for (auto h : {p1, p2, p3}) EXPECT_FALSE(world.sequence_running(h));
  for (auto h : {o1, o2}) EXPECT_TRUE(world.sequence_running(h));
  EXPECT_EQ(world.live_sequences(), 2u);
  // The owner starts again after ending all of its own.
  auto p4 = probe->start(probe->steps());
  other->object().set_active(false);
  EXPECT_FALSE(world.sequence_running(o1));
  EXPECT_FALSE(world.sequence_running(o2));
  EXPECT_TRUE(world.sequence_running(p4));
  EXPECT_EQ(frames_until("p.step2"), 60);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "o.step2"), 0);
}

TEST_F(Sequences, ASequenceThatReplacesItsOwnSceneEndsAtItsNextWait) {
  world.set_build_order({{"A", "", [](World& w) { w.create_object("InA"); }}});
  probe->start([](Probe& p) -> engine::Sequence {
    auto& w = p.object().world();
    p.start(p.steps());  // a sibling sequence of the same owner, ended with it
    // From here on p refers to a destroyed probe, so nothing below may use it; the last entry goes
    // straight to journal() and not through p.note. The fixture's holder and probe pointers are
    // stale as well.
    w.load_now(0);       // destroys the owner while this sequence runs
    co_await engine::next_frame();
    journal().push_back("never");
  }(*probe));
  EXPECT_EQ(world.find_path("/Holder"), nullptr);
  run_frames(world, 3);
  EXPECT_EQ(world.live_sequences(), 0u);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "never"), 0);
}

TEST_F(Sequences, StartingOnAnInactiveObjectIsRefused) {
  holder->set_active(false);
  // steps() is called before start() can refuse, so merely making the sequence must not run its
  // first part; otherwise p.step1 would be logged.
  EXPECT_FALSE(probe->start(probe->steps()));
  EXPECT_TRUE(journal().empty() || journal().back() != "p.step1");
}

}  // namespace
