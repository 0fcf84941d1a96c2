#pragma once
// Values as the console writes and reads them: true, false, none, numbers, "strings", (x, y, z),
// (x, y, z, w) and [a, b, ...], and how expectations compare them.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/reflect.h"
#include "engine/core/value.h"

namespace app::console {

// Lists nest at most this deep in a value literal.
inline constexpr int max_value_depth = 32;

// A value literal as written (quotes included), or nothing when the text is not one. Inside a
// list a bare word is a string, so `[hide-all, show 1]` reads as two strings. Reads in one pass;
// `why`, when given, is set when the text is refused for nesting too deep.
std::optional<engine::Value> parse_value(std::string_view raw, std::string* why = nullptr);

// A plain number: an int when it has no fraction or exponent and fits, else a double. Infinities
// and NaN are not numbers here.
std::optional<engine::Value> parse_number(std::string_view text);

std::string format_value(const engine::Value& v);

// Whether a number can be held by a float (most of the game's fields are floats).
bool fits_float(double d);

enum class Op { eq, ne, lt, le, gt, ge };
std::optional<Op> parse_op(std::string_view text);
std::string_view op_text(Op op);

inline constexpr double default_tolerance = 0.0001;

// Equality with numbers (and their tuples and lists) within `tolerance`. A rotation compares with
// (x, y, z) as Euler degrees, and q equals -q. A handle to a destroyed object equals none.
bool values_equal(const engine::Value& a, const engine::Value& b, double tolerance);

struct Comparison {
  bool holds = false;
  std::string error;  // the operator does not apply to these values
};
// `<` holds when a < b - tolerance, `<=` when a <= b + tolerance, and so on: numbers and strings
// only order.
Comparison compare(const engine::Value& actual, Op op, const engine::Value& expected, double tolerance);

// Converts a console value to what a field or static of `kind` holds: numbers between int and
// float (an int only from a whole number), (x, y, z) Euler degrees to a rotation, 3 or 4 numbers
// to a colour, object handles to the named component of that object. Sets `error` and returns
// nothing when it cannot.
std::optional<engine::Value> coerce(const engine::Value& v, engine::Kind kind, engine::Kind element,
                                    const engine::TypeInfo* component_type, std::string& error);

// What kind of value this is, for messages ("a string", "a list").
std::string describe_kind(const engine::Value& v);

}  // namespace app::console
