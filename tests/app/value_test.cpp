/*
 * Checks the console's values from text to comparison: parse_value reads literals, format_value
 * prints them, compare applies an operator within a tolerance, and coerce fits a value to a
 * field's kind. Refusals come back as an empty result or an error text, so the tests check both
 * the outcome and, in places, the reason. Most cases sit in tables whose C++ literals fix the
 * expected kind as well as the number.
 */
#include <gtest/gtest.h>

#include "app/console_value.h"
#include "engine/core/world.h"

using namespace app::console;
using engine::Color;
using engine::Quat;
using engine::Value;
using engine::ValueList;
using engine::Vec3;

namespace {

TEST(ConsoleValues, ParsesEveryLiteralForm) {
  struct Case {
    std::string text;
    Value value;
  };
  // Three numbers in parentheses make a Vec3 and four a Quat. Inside a list, bare words are
  // strings split at commas, so "show 1" stays one item with its space; outside a list, the next
  // test has bare words such as True refused.
  const Case cases[] = {
      {"true", true},
      {"false", false},
      {"none", Value()},
      {"42", 42},
      {"-7", -7},
      {"+3", 3},
      {"0.5", 0.5},
      {"-2.5e2", -250.0},
      {"3000000000", 3e9},  // past int: a float
      {"\"hello world\"", "hello world"},
      {"\"say \\\"hi\\\"\"", "say \"hi\""},
      {"\"\"", ""},
      {"(1, 2, 3)", Vec3{1, 2, 3}},
      {"(0, 0, 0, 1)", Quat{0, 0, 0, 1}},
      {"(1,-2.5,3)", Vec3{1, -2.5f, 3}},
      {"[]", ValueList{}},
      {"[1, \"a\", true]", ValueList{1, "a", true}},
      {"[hide-all, show 1, interstitial]", ValueList{"hide-all", "show 1", "interstitial"}},
      {"[(1, 2, 3), [none]]", ValueList{Vec3{1, 2, 3}, ValueList{Value()}}},
  };
  for (const Case& c : cases) {
    auto v = parse_value(c.text);
    // Stops before the dereference below, which needs a parsed value.
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(*v, c.value) << c.text << " read as " << v->to_string();
  }
}

TEST(ConsoleValues, RejectsWhatIsNotALiteral) {
  // Two or five numbers in parentheses fit neither the three-number nor the four-number form. 1e39
  // is a valid double but exceeds the largest float, about 3.4e38, so it cannot be a vector
  // component.
  const char* bad[] = {"", "True", "nan", "inf", "-inf", "1.2.3", "12abc", "\"open", "\"a\"b\"", "(1, 2)",
                       "(1, 2, 3, 4, 5)", "(1, x, 3)", "[1,,2]", "[\"a\" b]", "/Some/Path", "@Type", "+", "++1",
                       "(1e39, 0, 0)"};
  for (const char* text : bad) EXPECT_FALSE(parse_value(text).has_value()) << text;
}

TEST(ConsoleValues, NestingIsBoundedAndRefusedWithAReason) {
  // The depth counts brackets: nested(2) gives "[[1]]".
  auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  std::string why;
  auto deepest = parse_value(nested(max_value_depth), &why);
  ASSERT_TRUE(deepest.has_value()) << why;
  EXPECT_EQ(why, "");
  // One level past the limit must already fail, and 40000 levels must be refused cleanly rather
  // than use up the stack. The expected message spells out 32, so it has to be kept in step with
  // the limit.
  for (int depth : {max_value_depth + 1, 40000}) {
    // The string is reused, so without clearing it the text from the previous depth could satisfy
    // the check.
    why.clear();
    EXPECT_FALSE(parse_value(nested(depth), &why).has_value()) << depth;
    EXPECT_EQ(why, "lists nest more than 32 deep") << depth;
  }
  // Long flat lists and long strings read whole.
  std::string wide = "[";
  // All these items sit at depth one, so the nesting bound must not limit how long a list is.
  for (int i = 0; i < 100000; ++i) wide += (i ? ", " : "") + std::to_string(i % 10);
  auto flat = parse_value(wide + "]");
  ASSERT_TRUE(flat.has_value());
  EXPECT_EQ(flat->as<ValueList>().size(), 100000u);
}

TEST(ConsoleValues, PrintedValuesReadBackTheSame) {
  const Value values[] = {true, 12, -0.25, "text with \"quotes\"", Value(), Vec3{1, -2, 3.5f},
                          ValueList{1, "b", ValueList{}}};
  for (const Value& v : values) {
    const std::string printed = format_value(v);
    if (v.is<std::string>()) continue;  // printed strings are not escaped
    auto back = parse_value(printed);
    ASSERT_TRUE(back.has_value()) << printed;
    // The small tolerance allows for digits lost in printing.
    EXPECT_TRUE(values_equal(*back, v, 1e-6)) << printed;
  }
}

TEST(ConsoleValues, ComparisonsFollowTheToleranceAndTheKinds) {
  struct Case {  // NOLINT(clang-analyzer-optin.performance.Padding): a table, read in the order it's written
    Value a;
    Op op;
    Value b;
    double tol;
    bool holds;
  };
  // The tolerance is applied before ordering: 6 and 6.00005 count as equal, so ge holds and gt
  // does not. Different kinds such as "1" and 1, or none and 0, are simply unequal, without an
  // error. A rotation against a Vec3 is the exception, with the vector read as Euler angles in
  // degrees. Lists need equal lengths and compare item by item within the tolerance.
  const Case cases[] = {
      {1, Op::eq, 1.00005, default_tolerance, true},
      {1, Op::eq, 1.001, default_tolerance, false},
      {1, Op::eq, 1.001, 0.01, true},
      {1, Op::ne, 1.001, default_tolerance, true},
      {5, Op::lt, 5.00001, default_tolerance, false},  // equal within the tolerance is not less
      {5, Op::le, 5.00001, default_tolerance, true},
      {5, Op::lt, 6, default_tolerance, true},
      {7, Op::gt, 6, default_tolerance, true},
      {6, Op::ge, 6.00005, default_tolerance, true},
      {6, Op::gt, 6.00005, default_tolerance, false},
      {"abc", Op::eq, "abc", 0, true},
      {"abc", Op::lt, "abd", 0, true},
      {"1", Op::eq, 1, 0, false},
      {true, Op::eq, 1, 0, false},
      {Value(), Op::eq, Value(), 0, true},
      {Value(), Op::eq, 0, 0, false},
      {Vec3{1, 2, 3}, Op::eq, Vec3{1, 2, 3.00001f}, default_tolerance, true},
      {Vec3{1, 2, 3}, Op::eq, Vec3{1, 2, 3.1f}, default_tolerance, false},
      {Quat{0, 0, 0, 1}, Op::eq, Quat{0, 0, 0, -1}, default_tolerance, true},  // q and -q turn alike
      {Quat::euler_deg({0, 90, 0}), Op::eq, Vec3{0, 90, 0}, 0.001, true},
      {Quat::euler_deg({0, 90, 0}), Op::eq, Vec3{0, 45, 0}, 0.001, false},
      {Color{1, 0, 0, 1}, Op::eq, Quat{1, 0, 0, 1}, 0, true},  // a 4-number literal against a colour
      {ValueList{1, "a"}, Op::eq, ValueList{1.00001, "a"}, default_tolerance, true},
      {ValueList{1, "a"}, Op::eq, ValueList{1}, default_tolerance, false},
      {engine::ObjectHandle{}, Op::eq, Value(), 0, true},  // a handle to nothing reads as none
  };
  for (const Case& c : cases) {
    Comparison r = compare(c.a, c.op, c.b, c.tol);
    // A comparison that does not hold is still a valid one; the error is kept for pairs that the
    // operator cannot judge, as in the two checks after the loop.
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.holds, c.holds) << c.a.to_string() << " " << op_text(c.op) << " " << c.b.to_string();
  }
  EXPECT_FALSE(compare(true, Op::lt, false, 0).error.empty()) << "booleans do not order";
  EXPECT_FALSE(compare(Vec3{}, Op::ge, Vec3{}, 0).error.empty());
}

TEST(ConsoleValues, CoercionToFieldKinds) {
  using engine::Kind;
  // Shared by all the calls below, so each look at it must directly follow the refusal it
  // explains.
  std::string why;
  // A real becomes an integer only when nothing is lost: 3.0 gives 3, while 3.5 is refused.
  EXPECT_EQ(coerce(3.0, Kind::integer, Kind::none, nullptr, why), Value(3));
  EXPECT_FALSE(coerce(3.5, Kind::integer, Kind::none, nullptr, why).has_value());
  EXPECT_NE(why.find("whole number"), std::string::npos) << why;
  EXPECT_EQ(coerce(2, Kind::real, Kind::none, nullptr, why), Value(2.0));
  EXPECT_FALSE(coerce("2", Kind::real, Kind::none, nullptr, why).has_value());
  EXPECT_FALSE(coerce(1, Kind::boolean, Kind::none, nullptr, why).has_value());
  auto turned = coerce(Vec3{0, 90, 0}, Kind::rotation, Kind::none, nullptr, why);
  ASSERT_TRUE(turned.has_value());
  EXPECT_TRUE(values_equal(*turned, Quat::euler_deg({0, 90, 0}), 1e-5));
  // Three numbers are enough for a colour; the missing alpha becomes 1.
  EXPECT_EQ(coerce(Vec3{1, 0.5f, 0}, Kind::color, Kind::none, nullptr, why), Value(Color{1, 0.5f, 0, 1}));
  // The second kind is that of the list's items, and each item is coerced on its own, so 2.0
  // becomes 2.
  EXPECT_EQ(coerce(ValueList{1, 2.0}, Kind::list, Kind::integer, nullptr, why), Value(ValueList{1, 2}));
  EXPECT_FALSE(coerce(ValueList{1, "x"}, Kind::list, Kind::integer, nullptr, why).has_value());
  // Items are counted from zero, so "x", the second one, is reported as item 1.
  EXPECT_NE(why.find("item 1"), std::string::npos) << why;
  EXPECT_FALSE(coerce(ValueList{}, Kind::event, Kind::none, nullptr, why).has_value());
  EXPECT_FALSE(coerce(1e300, Kind::real, Kind::none, nullptr, why).has_value()) << "no float holds it";
}

}  // namespace
