#pragma once
// Console expressions: what `get`, `expect` and `set` name.
//
//   scene                      the current scene's name (scene.index: its build index)
//   /A/B                       an object by path from a scene root, persistent roots included;
//                              a segment in quotes may hold any character: /Canvas/"Play (1)"
//   @Type                      the live instance of a script or component type
//   Type.static                a registered static
//   .field .prop [N] :Type     a field or property, a list item, a component of the object
//   prefs.KEY, time.scale, ... the services (see docs/console.md for the whole list)
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.h"

namespace app {
class GameHost;
}

namespace app::console {

struct Step {
  enum class Kind { member, index, component };
  Kind kind = Kind::member;
  std::string name;        // member or component type
  long long index = 0;     // list item; negative counts from the end
  std::size_t end = 0;     // where the step ends in the text, for messages
};

struct Expression {
  enum class Head { path, instance, name };
  Head head = Head::name;
  std::vector<std::string> segments;  // of a path
  std::string name;                   // the type of @Type, or the leading name
  std::size_t head_end = 0;
  std::vector<Step> steps;
};

// Parses the text of one word; sets `error` and returns nothing when it is not an expression.
std::optional<Expression> parse_expression(std::string_view text, std::string& error);

// Something an expression names: its value now and, where it can be written, how to write it.
struct Place {
  engine::Value value;
  // Writes a value; returns what went wrong, or "" when written. Empty for read-only places.
  std::function<std::string(const engine::Value&)> set;
};

struct Evaluation {
  std::optional<Place> place;
  std::string error;  // when the expression names nothing
};

Evaluation evaluate(GameHost& host, std::string_view text);

// The date and time of local clock ticks, "YYYY-MM-DD HH:MM:SS".
std::string ticks_to_date(std::uint64_t ticks);

}  // namespace app::console
