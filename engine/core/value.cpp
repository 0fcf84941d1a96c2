/*
 * Reads a Value as a whole int and prints it as console text. Printing visits the stored
 * alternative, and lists recurse through to_string, so nested lists come out as nested brackets.
 */
#include "engine/core/value.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "engine/core/world.h"

namespace engine {
namespace {
std::string number_text(double d) {
  // Six significant digits hide float noise: 0.1f widened to double prints 0.1. The text is not
  // exact, as 1234567.0 prints 1.23457e+06, and a whole double such as 3.0 prints 3, just like an
  // int.
  std::string s = fmt::format("{:.6g}", d);
  return s;
}
}  // namespace

// NaN fails the floor comparison because it equals nothing, itself included. Infinity equals its
// own floor and is turned away by the range test instead. Both int limits are exact as doubles, so
// the comparisons do not round.
std::optional<int> Value::whole_int() const {
  if (auto* i = get_if<int>()) return *i;
  auto* d = get_if<double>();
  // Compared before converting: a cast of NaN or of a number past int's range is undefined.
  if (!d || !(*d == std::floor(*d)) || *d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*d);
}

std::string Value::to_string() const {
  struct Printer {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(double d) const { return number_text(d); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(Vec3 v) const {
      return fmt::format("({}, {}, {})", number_text(v.x), number_text(v.y), number_text(v.z));
    }
    std::string operator()(Quat q) const {
      return fmt::format("({}, {}, {}, {})", number_text(q.x), number_text(q.y), number_text(q.z), number_text(q.w));
    }
    std::string operator()(Color c) const {
      return fmt::format("({}, {}, {}, {})", number_text(c.r), number_text(c.g), number_text(c.b), number_text(c.a));
    }
    // The id is resolved at printing time, so a handle whose object no longer resolves prints
    // none, like an empty Value.
    std::string operator()(ObjectHandle h) const {
      GameObject* o = resolve_object(h.id);
      return o ? o->path() : "none";
    }
    std::string operator()(ComponentHandle h) const {
      Component* c = resolve_component(h.id);
      return c ? fmt::format("{}:{}", c->object().path(), c->type_name()) : "none";
    }
    std::string operator()(const ValueList& l) const {
      std::string out = "[";
      for (std::size_t i = 0; i < l.size(); ++i) {
        if (i) out += ", ";
        out += l[i].to_string();
      }
      return out + "]";
    }
  };
  return std::visit(Printer{}, v_);
}

}  // namespace engine
