#pragma once
// Small script types for the console tests: one that publishes its instance, one that does not.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace apptest {

class Gadget : public engine::Component {
 public:
  static inline engine::Ref<Gadget> instance;  // published in on_start
  static inline int Levelno = 1;

  int count = 3;
  float speed = 2.5f;
  float radius = 0.5f;  // registered with a range
  std::string label = "hello";
  bool armed = false;
  engine::Vec3 offset{1, 2, 3};
  engine::Color tint{1, 0, 0, 1};
  engine::Quat turn;
  engine::Ref<engine::GameObject> target;
  std::vector<engine::Ref<engine::GameObject>> player;
  std::vector<int> scores{10, 20, 30};
  engine::EventList onFire;

  // Handler calls, in order, for the tests to read.
  std::vector<std::string> calls;

  void on_start() override { instance = this; }
  void ping() { calls.push_back("ping"); }
  void add(int n) {
    count += n;
    calls.push_back("add " + std::to_string(n));
  }
  void rename(std::string s) {
    label = s;
    calls.push_back("rename " + s);
  }
  void scale(float f) { calls.push_back("scale " + std::to_string(f)); }
  void arm(bool on) { armed = on; }
  void finish() { engine::world().quit(); }
  void go_play() { engine::load_scene("Play"); }
  void explode() { throw std::runtime_error("the gadget exploded"); }
};

class Widget : public engine::Component {
 public:
  int size = 7;
};

}  // namespace apptest
