#pragma once
// Small script types for the scene file tests: one with a field of every kind, a target with
// handlers of every argument kind, and a base/derived pair.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace sftest {

class Target : public engine::Component {
 public:
  std::string name = "target";
  std::vector<std::string> calls;  // what the handlers received, in order
  void hit() { calls.push_back("hit"); }
  void count(int n) { calls.push_back("count " + std::to_string(n)); }
  void speed(float f) { calls.push_back("speed " + std::to_string(f)); }
  void say(std::string s) { calls.push_back("say " + s); }
  void flag(bool b) { calls.push_back(b ? "flag true" : "flag false"); }
};

class Widget : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  double precise = 0;
  float radius = 1;                // registered with a range, as a value that is divided by
  std::vector<float> radii;        // each item in the same range
  std::string label;
  engine::Color tint;
  engine::Vec3 offset;
  engine::Quat turn;
  engine::Ref<engine::GameObject> object;
  engine::Ref<Target> target;
  engine::Ref<engine::Component> any;
  std::vector<engine::Ref<engine::GameObject>> objects;
  std::vector<engine::Ref<Target>> targets;
  std::vector<int> numbers;
  std::vector<std::string> words;
  engine::EventList onClick;
  // What the widget saw when it was created: references are wired before creation.
  bool had_object_at_created = false;
  bool had_target_at_created = false;

  void on_created() override {
    had_object_at_created = static_cast<bool>(object);
    had_target_at_created = static_cast<bool>(target);
  }
  int computed() const { return count * 2; }
};

class Base : public engine::Component {
 public:
  int level = 0;
  void ping() { ++level; }
};

class Derived : public Base {
 public:
  int extra = 0;
};

// Holds a reference to the base type, so a derived component must fit it.
class Holder : public engine::Component {
 public:
  engine::Ref<Base> base;
};

// Only a base: scene files cannot add it.
class Abstract : public engine::Component {
 public:
  virtual void must() = 0;
};

}  // namespace sftest
