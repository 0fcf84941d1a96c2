#pragma once
// A script that records every callback it receives, for tests of the frame order and lifecycle.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace test {

inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public engine::Component {
 public:
  std::string label = "probe";
  int frames = 0;
  int physics = 0;
  engine::Ref<engine::GameObject> target;
  engine::Ref<Probe> buddy;
  std::vector<engine::Ref<engine::GameObject>> items;
  engine::EventList onPoke;
  int received = 0;

  void note(const std::string& what) { journal().push_back(label + "." + what); }
  void on_created() override { note("created"); }
  void on_enable() override { note("enabled"); }
  void on_start() override { note("start"); }
  void on_frame() override {
    ++frames;
    if (verbose) note("frame");
  }
  void on_physics() override {
    ++physics;
    if (verbose) note("physics");
  }
  void on_late() override {
    if (verbose) note("late");
  }
  void on_disable() override { note("disabled"); }
  void on_destroyed() override { note("destroyed"); }
  void poke() { note("poke"); }
  void take(int n) { received = n; }

  engine::Sequence steps() {
    note("step1");
    co_await engine::wait_seconds(1.0);
    note("step2");
    co_await engine::wait_realtime(0.5);
    note("step3");
  }
  bool verbose = false;
};

// A probe added to `o`, labelled once it has been created. The label comes as a string: a literal
// assigned in place there makes GCC 12 at -O2 warn of an overlapping copy (-Wrestrict).
inline Probe* probe_on(engine::GameObject* o, const std::string& label) {
  Probe* p = o->add<Probe>();
  p->label = label;
  return p;
}

// Runs whole frames of 1/60 s.
inline void run_frames(engine::World& w, int n, double dt = 1.0 / 60.0) {
  for (int i = 0; i < n; ++i) w.frame(dt);
}

}  // namespace test
