/*
 * Turns console text into engine values, compares values within a tolerance, and converts a value
 * to the kind a target takes. Literals go through a one-use reader that leans on the number parser
 * for bare words and tuple items; the resulting values can then be compared or coerced. Handles
 * are resolved against the live world at the moment of use, so the same two values may compare
 * differently once an object is gone. Parsing and coercion fail by returning nothing, and an
 * impossible ordering is reported as text beside the result.
 */
#include "app/console_value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "engine/core/world.h"

namespace app::console {
namespace {

using engine::Color;
using engine::ComponentHandle;
using engine::Kind;
using engine::ObjectHandle;
using engine::Quat;
using engine::Value;
using engine::ValueList;
using engine::Vec3;

// Returns a view into the caller's text, so that text must outlive the result. Line breaks are not
// trimmed.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Numbers of a tuple-like value, for comparisons.
std::optional<std::vector<double>> components(const Value& v) {
  if (auto* p = v.get_if<Vec3>()) return std::vector<double>{p->x, p->y, p->z};
  if (auto* p = v.get_if<Quat>()) return std::vector<double>{p->x, p->y, p->z, p->w};
  if (auto* p = v.get_if<Color>()) return std::vector<double>{p->r, p->g, p->b, p->a};
  return std::nullopt;
}

// With `sign` at -1 this tests `a` against the negated `b`. The condition is written as "not
// within tolerance" so that a NaN counts as different.
bool close(const std::vector<double>& a, const std::vector<double>& b, double tol, double sign = 1) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(std::fabs(a[i] - sign * b[i]) <= tol)) return false;
  return true;
}

// A quaternion and its negation are the same rotation, so (0, 0, 0, 1) equals (0, 0, 0, -1)
// through the second test. The tolerance applies to each normalized component, not to an angle in
// degrees.
bool rotations_equal(Quat a, Quat b, double tol) {
  auto ca = *components(Value(a.normalized()));
  auto cb = *components(Value(b.normalized()));
  return close(ca, cb, tol) || close(ca, cb, tol, -1);
}

// A handle whose target no longer resolves counts as none, so it equals the literal none and any
// other dead handle, whatever their ids.
bool is_none_like(const Value& v) {
  if (v.is_none()) return true;
  if (auto* h = v.get_if<ObjectHandle>()) return engine::resolve_object(h->id) == nullptr;
  if (auto* h = v.get_if<ComponentHandle>()) return engine::resolve_component(h->id) == nullptr;
  return false;
}

}  // namespace

// Whole numbers in int range become an int, the rest a double: "12" is an int, while "1.0", "1e3"
// and "3000000000" are doubles.
std::optional<Value> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  // from_chars accepts no leading plus sign, so one is dropped here; a second one is refused
  // below.
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  bool fractional = digits.find_first_of(".eE") != std::string_view::npos;
  if (!fractional) {
    long long whole = 0;
    auto [end, ec] = std::from_chars(first, last, whole);
    // `end == last` demands that the whole word was used, which refuses "12abc". A whole number
    // too big for an int goes on to the double path.
    if (ec == std::errc() && end == last && whole >= std::numeric_limits<int>::min() &&
        whole <= std::numeric_limits<int>::max())
      return Value(static_cast<int>(whole));
  }
  // Only digits, signs, points and exponents: from_chars would also take "inf" and "nan".
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return std::nullopt;
  double d = 0;
  auto [end, ec] = std::from_chars(first, last, d);
  if (ec != std::errc() || end != last || !std::isfinite(d)) return std::nullopt;
  return Value(d);
}

namespace {

// Reads a value literal in one pass, each character once: (x, y, z) tuples, [a, b] lists
// nested at most max_value_depth deep, "strings", true, false, none and numbers.
class LiteralReader {
 public:
  // Use one reader per text: a failed read leaves `pos_` and `depth_` where they stood. `why` may
  // be null.
  LiteralReader(std::string_view text, std::string* why) : text_(text), why_(why) {}

  // The value must use up the whole text, so `"a" b` is refused because `b` is left over.
  std::optional<Value> whole() {
    skip_spaces();
    auto v = item(false);
    skip_spaces();
    if (!v || pos_ != text_.size()) return std::nullopt;
    return v;
  }

 private:
  // One value; inside a list a bare word is a string, outside it must be a number.
  std::optional<Value> item(bool in_list) {
    // Each reader called below starts with `pos_` on the value's first character and, on success,
    // leaves it just past the value.
    if (pos_ >= text_.size()) return std::nullopt;
    const char c = text_[pos_];
    if (c == '"') return quoted();
    if (c == '(') return tuple();
    if (c == '[') return list();
    return bare(in_list);
  }

  std::optional<Value> quoted() {
    std::string out;
    for (++pos_; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      if (c == '\\' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\\')) {
        out += text_[++pos_];
      } else if (c == '"') {
        ++pos_;
        return Value(std::move(out));
      } else {
        out += c;
      }
    }
    return std::nullopt;  // left open
  }

  // Three numbers give a vector and four a quaternion. Colours have no literal of their own:
  // coerce and values_equal reinterpret the tuple where a colour is wanted.
  std::optional<Value> tuple() {
    ++pos_;
    std::vector<float> n;
    for (;;) {
      std::string_view word = trim(token());
      auto v = parse_number(word);
      // Checked before the cast, since converting a double outside float's range is undefined. An
      // empty item, as in (1,,2), fails in parse_number.
      if (!v || !fits_float(v->number())) return std::nullopt;
      n.push_back(static_cast<float>(v->number()));
      // Counting inside the loop stops an overlong tuple at its fifth number.
      if (pos_ >= text_.size() || n.size() > 4) return std::nullopt;
      if (text_[pos_++] == ')') break;
      if (text_[pos_ - 1] != ',') return std::nullopt;
    }
    if (n.size() == 3) return Value(Vec3{n[0], n[1], n[2]});
    if (n.size() == 4) return Value(Quat{n[0], n[1], n[2], n[3]});
    return std::nullopt;
  }

  std::optional<Value> list() {
    // The outermost list is depth 1. The limit also bounds the recursion between item() and
    // list(). Failure returns need not lower `depth_`, because one failure abandons the whole
    // read.
    if (++depth_ > max_value_depth) {
      if (why_) *why_ = fmt::format("lists nest more than {} deep", max_value_depth);
      return std::nullopt;
    }
    ++pos_;
    ValueList out;
    skip_spaces();
    // The empty list is handled here because the loop needs an item after each bracket or comma;
    // that is also why [1,] is refused.
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      --depth_;
      return Value(std::move(out));
    }
    for (;;) {
      skip_spaces();
      auto v = item(true);
      if (!v) return std::nullopt;
      out.push_back(std::move(*v));
      skip_spaces();
      if (pos_ >= text_.size()) return std::nullopt;
      const char c = text_[pos_++];
      if (c == ']') break;
      if (c != ',') return std::nullopt;
    }
    --depth_;
    return Value(std::move(out));
  }

  std::optional<Value> bare(bool in_list) {
    std::string_view word = trim(token());
    if (word.empty()) return std::nullopt;
    if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ']' && text_[pos_] != ')')
      return std::nullopt;  // a quote or bracket inside a bare word
    // Keywords come first, then numbers, then plain strings: [true, 12, a b] holds a bool, an int
    // and the string "a b". Quote a word to keep it a string, as in ["12"].
    if (word == "true") return Value(true);
    if (word == "false") return Value(false);
    if (word == "none") return Value();
    if (auto n = parse_number(word)) return n;
    if (in_list) return Value(std::string(word));
    return std::nullopt;
  }

  // Text up to the next comma, bracket or quote.
  std::string_view token() {
    // Stops on the delimiter without consuming it, so the caller decides what it means. The result
    // may be empty.
    const std::size_t start = pos_;
    while (pos_ < text_.size() && std::string_view(",()[]\"").find(text_[pos_]) == std::string_view::npos) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  void skip_spaces() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  std::string_view text_;
  std::string* why_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// `why` is written only when lists nest too deep; other failures return nothing and leave it
// untouched.
std::optional<Value> parse_value(std::string_view raw, std::string* why) { return LiteralReader(raw, why).whole(); }

std::string format_value(const Value& v) { return v.to_string(); }

// Tests range, not precision: 0.1 passes although a float rounds it, while 1e39 does not.
bool fits_float(double d) { return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max(); }

std::optional<Op> parse_op(std::string_view text) {
  if (text == "==") return Op::eq;
  if (text == "!=") return Op::ne;
  if (text == "<") return Op::lt;
  if (text == "<=") return Op::le;
  if (text == ">") return Op::gt;
  if (text == ">=") return Op::ge;
  return std::nullopt;
}

std::string_view op_text(Op op) {
  switch (op) {
    case Op::eq: return "==";
    case Op::ne: return "!=";
    case Op::lt: return "<";
    case Op::le: return "<=";
    case Op::gt: return ">";
    case Op::ge: return ">=";
  }
  return "?";
}

// The order of the tests matters: dead handles must be settled as none before handles are
// compared, and rotations before plain tuples. The tolerance is inclusive and is passed down into
// list items.
bool values_equal(const Value& a, const Value& b, double tol) {
  if (a.is_number() && b.is_number()) return std::fabs(a.number() - b.number()) <= tol;
  if (is_none_like(a) || is_none_like(b)) return is_none_like(a) && is_none_like(b);
  if (auto* qa = a.get_if<Quat>()) {
    if (auto* qb = b.get_if<Quat>()) return rotations_equal(*qa, *qb, tol);
    // Beside a rotation, a vector is read as Euler angles in degrees. The mirrored case below
    // gives the same answer with the sides swapped.
    if (auto* eb = b.get_if<Vec3>()) return rotations_equal(*qa, Quat::euler_deg(*eb), tol);
  }
  if (auto* ea = a.get_if<Vec3>(); ea && b.is<Quat>()) return rotations_equal(Quat::euler_deg(*ea), b.as<Quat>(), tol);
  // Rotation pairs have returned by now, so a quaternion reaching this point is a colour's literal
  // and is compared without normalizing.
  auto ca = components(a);
  auto cb = components(b);
  if (ca && cb) {
    // A colour against a 4-number literal (read as a quaternion) compares number by number.
    bool same_family = a.storage().index() == b.storage().index() || (a.is<Color>() && b.is<Quat>()) ||
                       (a.is<Quat>() && b.is<Color>());
    return same_family && close(*ca, *cb, tol);
  }
  if (auto* la = a.get_if<ValueList>()) {
    auto* lb = b.get_if<ValueList>();
    if (!lb || la->size() != lb->size()) return false;
    for (std::size_t i = 0; i < la->size(); ++i)
      if (!values_equal((*la)[i], (*lb)[i], tol)) return false;
    return true;
  }
  // Both handles are live here, as dead ones returned above. An object never equals a component,
  // not even its own.
  if (auto* ha = a.get_if<ObjectHandle>()) {
    auto* hb = b.get_if<ObjectHandle>();
    return hb && engine::resolve_object(ha->id) == engine::resolve_object(hb->id);
  }
  if (auto* ha = a.get_if<ComponentHandle>()) {
    auto* hb = b.get_if<ComponentHandle>();
    return hb && engine::resolve_component(ha->id) == engine::resolve_component(hb->id);
  }
  return a == b;
}

// Equality works between any kinds, but ordering needs two numbers or two strings. Look at the
// error text as well, since an impossible ordering also yields false.
Comparison compare(const Value& actual, Op op, const Value& expected, double tol) {
  if (op == Op::eq) return {values_equal(actual, expected, tol), {}};
  if (op == Op::ne) return {!values_equal(actual, expected, tol), {}};
  if (actual.is_number() && expected.is_number()) {
    const double a = actual.number(), b = expected.number();
    // The strict operators shrink by the tolerance and the inclusive ones widen, in step with ==.
    // With a tolerance of 0.1, 1.05 against 1 passes <= and >= but neither < nor >.
    switch (op) {
      case Op::lt: return {a < b - tol, {}};
      case Op::le: return {a <= b + tol, {}};
      case Op::gt: return {a > b + tol, {}};
      case Op::ge: return {a >= b - tol, {}};
      default: break;
    }
  }
  if (auto* a = actual.get_if<std::string>()) {
    if (auto* b = expected.get_if<std::string>()) {
      switch (op) {
        // Strings order by character code, without the tolerance: "10" comes before "9", and "Z"
        // before "a".
        case Op::lt: return {*a < *b, {}};
        case Op::le: return {*a <= *b, {}};
        case Op::gt: return {*a > *b, {}};
        case Op::ge: return {*a >= *b, {}};
        default: break;
      }
    }
  }
  return {false, "cannot order " + describe_kind(actual) + " and " + describe_kind(expected) + " with " +
                     std::string(op_text(op)) + " (only numbers and strings order)"};
}

// Each name carries its article because messages place it straight after words such as "not". A
// new alternative in Value's storage needs its own overload here.
std::string describe_kind(const Value& v) {
  struct Namer {
    std::string operator()(std::monostate) const { return "none"; }
    std::string operator()(bool) const { return "a bool"; }
    std::string operator()(int) const { return "an int"; }
    std::string operator()(double) const { return "a float"; }
    std::string operator()(const std::string&) const { return "a string"; }
    std::string operator()(Vec3) const { return "a vector"; }
    std::string operator()(Quat) const { return "a rotation"; }
    std::string operator()(Color) const { return "a colour"; }
    std::string operator()(ObjectHandle) const { return "an object"; }
    std::string operator()(ComponentHandle) const { return "a component"; }
    std::string operator()(const ValueList&) const { return "a list"; }
  };
  return std::visit(Namer{}, v.storage());
}

// Returns a converted copy and leaves `v` alone. `element` matters only for lists, and
// `component_type`, which may be null, only for components and lists of them.
std::optional<Value> coerce(const Value& v, Kind kind, Kind element, const engine::TypeInfo* component_type,
                            std::string& error) {
  auto wrong = [&](std::string_view wanted) -> std::optional<Value> {
    error = "needs " + std::string(wanted) + ", not " + describe_kind(v);
    return std::nullopt;
  };
  switch (kind) {
    case Kind::boolean:
      if (v.is<bool>()) return v;
      return wrong("true or false");
    case Kind::integer:
      if (auto i = v.whole_int()) return Value(*i);
      return wrong("a whole number");
    case Kind::real:
      // Range is tested first so that 1e39 gets its own message instead of "needs a number, not a
      // float".
      if (v.is_number() && !fits_float(v.number())) {
        error = "needs a number a float can hold, not " + v.to_string();
        return std::nullopt;
      }
      if (v.is_number()) return Value(v.number());
      return wrong("a number");
    case Kind::string:
      if (v.is<std::string>()) return v;
      return wrong("a string");
    case Kind::vector:
      if (v.is<Vec3>()) return v;
      return wrong("(x, y, z)");
    case Kind::rotation:
      // Normalized on the way in, so a typed (0, 0, 0, 2) is stored as (0, 0, 0, 1).
      if (v.is<Quat>()) return Value(v.as<Quat>().normalized());
      if (v.is<Vec3>()) return Value(Quat::euler_deg(v.as<Vec3>()));
      return wrong("(x, y, z) in degrees or (x, y, z, w)");
    case Kind::color:
      if (v.is<Color>()) return v;
      // A four-number literal arrives as a quaternion, and its numbers are taken as they are.
      // Three numbers get an alpha of 1, so (1, 0, 0) becomes (1, 0, 0, 1).
      if (auto* q = v.get_if<Quat>()) return Value(Color{q->x, q->y, q->z, q->w});
      if (auto* p = v.get_if<Vec3>()) return Value(Color{p->x, p->y, p->z, 1});
      return wrong("(r, g, b) or (r, g, b, a)");
    case Kind::object:
      if (v.is_none()) return Value(ObjectHandle{});
      if (auto* h = v.get_if<ObjectHandle>()) return Value(ObjectHandle{h->id});
      // A component stands for the object it sits on. If it is gone, control falls through to the
      // error.
      if (auto* h = v.get_if<ComponentHandle>()) {
        if (engine::Component* c = engine::resolve_component(h->id)) return Value(ObjectHandle{c->object().id()});
      }
      return wrong("an object");
    case Kind::component: {
      if (v.is_none()) return Value(ComponentHandle{});
      engine::Component* c = nullptr;
      if (auto* h = v.get_if<ComponentHandle>()) c = engine::resolve_component(h->id);
      // An object stands for its component of the wanted type. With no type given there is nothing
      // to look up, so a live object is refused; a dead one ends at "needs a component".
      if (auto* h = v.get_if<ObjectHandle>()) {
        engine::GameObject* o = engine::resolve_object(h->id);
        if (o && component_type) c = o->get(*component_type);
        if (o && !c) {
          error = o->path() + " has no " + (component_type ? component_type->name : std::string("such component"));
          return std::nullopt;
        }
      }
      if (!c) return wrong("a component");
      // Derived types pass, as is_a is asked of the component's actual type.
      if (component_type && !c->type().is_a(*component_type)) {
        error = "needs a " + component_type->name + ", not a " + std::string(c->type_name());
        return std::nullopt;
      }
      return Value(ComponentHandle{c->id()});
    }
    case Kind::list: {
      auto* items = v.get_if<ValueList>();
      if (!items) return wrong("a list [a, b, ...]");
      ValueList out;
      for (std::size_t i = 0; i < items->size(); ++i) {
        // Items are converted with no element kind of their own, so a non-empty list inside a list
        // is refused. For whole numbers, [1, x] fails with "item 1 needs a whole number, not a
        // string", counting from 0.
        auto item = coerce((*items)[i], element, Kind::none, component_type, error);
        if (!item) {
          error.insert(0, "item " + std::to_string(i) + " ");
          return std::nullopt;
        }
        out.push_back(std::move(*item));
      }
      return Value(std::move(out));
    }
    case Kind::event:
      error = "is an event list, which the console cannot set";
      return std::nullopt;
    case Kind::none:
      break;
  }
  error = "cannot be set";
  return std::nullopt;
}

}  // namespace app::console
