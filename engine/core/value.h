#pragma once
// Value: what reflection reads and writes, what scene files and the console speak.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/id.h"

namespace engine {

class Value;

struct ObjectHandle {
  Id id;
  friend bool operator==(ObjectHandle, ObjectHandle) = default;
};
struct ComponentHandle {
  Id id;
  friend bool operator==(ComponentHandle, ComponentHandle) = default;
};

using ValueList = std::vector<Value>;

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, int, double, std::string, Vec3, Quat, Color, ObjectHandle,
                               ComponentHandle, ValueList>;
  Value() = default;
  Value(bool b) : v_(b) {}
  Value(int i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(float f) : v_(static_cast<double>(f)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(Vec3 v) : v_(v) {}
  Value(Quat q) : v_(q) {}
  Value(Color c) : v_(c) {}
  Value(ObjectHandle h) : v_(h) {}
  Value(ComponentHandle h) : v_(h) {}
  Value(ValueList l) : v_(std::move(l)) {}

  bool is_none() const { return std::holds_alternative<std::monostate>(v_); }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <typename T>
  const T& as() const {
    return std::get<T>(v_);
  }
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&v_);
  }
  // Numbers read as double whether stored as int or double.
  bool is_number() const { return is<int>() || is<double>(); }
  double number() const { return is<int>() ? as<int>() : is<double>() ? as<double>() : 0.0; }
  // The int a number stands for when it is whole and within int's range; nothing for 2.5, NaN,
  // 1e10 or a value that is no number.
  std::optional<int> whole_int() const;

  const Storage& storage() const { return v_; }
  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

  // Console form: true, 3, 0.5, "text", none, (x, y, z), [a, b], object paths for handles.
  std::string to_string() const;

 private:
  Storage v_;
};

}  // namespace engine
