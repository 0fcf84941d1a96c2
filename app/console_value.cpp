#include "app/console_value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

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

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Splits the inside of a bracket at top-level commas, leaving quoted parts and nested brackets
// whole. Nothing when a quote is left open.
std::optional<std::vector<std::string_view>> split_items(std::string_view inside) {
  std::vector<std::string_view> items;
  int depth = 0;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (quoted) {
      if (c == '\\' && i + 1 < inside.size()) ++i;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') --depth;
    else if (c == ',' && depth == 0) {
      items.push_back(trim(inside.substr(start, i - start)));
      start = i + 1;
    }
  }
  if (quoted || depth != 0) return std::nullopt;
  std::string_view last = trim(inside.substr(start));
  if (!items.empty() || !last.empty()) items.push_back(last);
  return items;
}

std::optional<std::string> parse_string(std::string_view raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\\' && i + 2 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
      out += raw[++i];
      continue;
    }
    if (c == '"') return std::nullopt;  // a quote inside: this is not one string
    out += c;
  }
  return out;
}

// Numbers of a tuple-like value, for comparisons.
std::optional<std::vector<double>> components(const Value& v) {
  if (auto* p = v.get_if<Vec3>()) return std::vector<double>{p->x, p->y, p->z};
  if (auto* p = v.get_if<Quat>()) return std::vector<double>{p->x, p->y, p->z, p->w};
  if (auto* p = v.get_if<Color>()) return std::vector<double>{p->r, p->g, p->b, p->a};
  return std::nullopt;
}

bool close(const std::vector<double>& a, const std::vector<double>& b, double tol, double sign = 1) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(std::fabs(a[i] - sign * b[i]) <= tol)) return false;
  return true;
}

bool rotations_equal(Quat a, Quat b, double tol) {
  auto ca = *components(Value(a.normalized()));
  auto cb = *components(Value(b.normalized()));
  return close(ca, cb, tol) || close(ca, cb, tol, -1);
}

bool is_none_like(const Value& v) {
  if (v.is_none()) return true;
  if (auto* h = v.get_if<ObjectHandle>()) return engine::resolve_object(h->id) == nullptr;
  if (auto* h = v.get_if<ComponentHandle>()) return engine::resolve_component(h->id) == nullptr;
  return false;
}

}  // namespace

std::optional<Value> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view digits = text;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  bool fractional = digits.find_first_of(".eE") != std::string_view::npos;
  if (!fractional) {
    long long whole = 0;
    auto [end, ec] = std::from_chars(first, last, whole);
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

std::optional<Value> parse_value(std::string_view raw) {
  raw = trim(raw);
  if (raw.empty()) return std::nullopt;
  if (raw == "true") return Value(true);
  if (raw == "false") return Value(false);
  if (raw == "none") return Value();
  if (raw.front() == '"') {
    if (auto s = parse_string(raw)) return Value(std::move(*s));
    return std::nullopt;
  }
  if (raw.front() == '(') {
    if (raw.back() != ')') return std::nullopt;
    auto items = split_items(raw.substr(1, raw.size() - 2));
    if (!items) return std::nullopt;
    std::vector<float> n;
    for (std::string_view item : *items) {
      auto v = parse_number(item);
      if (!v || !fits_float(v->number())) return std::nullopt;
      n.push_back(static_cast<float>(v->number()));
    }
    if (n.size() == 3) return Value(Vec3{n[0], n[1], n[2]});
    if (n.size() == 4) return Value(Quat{n[0], n[1], n[2], n[3]});
    return std::nullopt;
  }
  if (raw.front() == '[') {
    if (raw.back() != ']') return std::nullopt;
    auto items = split_items(raw.substr(1, raw.size() - 2));
    if (!items) return std::nullopt;
    ValueList list;
    for (std::string_view item : *items) {
      if (item.empty()) return std::nullopt;
      if (auto v = parse_value(item)) {
        list.push_back(std::move(*v));
      } else if (item.find_first_of("\"()[]") == std::string_view::npos) {
        list.emplace_back(std::string(item));
      } else {
        return std::nullopt;
      }
    }
    return Value(std::move(list));
  }
  return parse_number(raw);
}

std::string format_value(const Value& v) { return v.to_string(); }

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

bool values_equal(const Value& a, const Value& b, double tol) {
  if (a.is_number() && b.is_number()) return std::fabs(a.number() - b.number()) <= tol;
  if (is_none_like(a) || is_none_like(b)) return is_none_like(a) && is_none_like(b);
  if (auto* qa = a.get_if<Quat>()) {
    if (auto* qb = b.get_if<Quat>()) return rotations_equal(*qa, *qb, tol);
    if (auto* eb = b.get_if<Vec3>()) return rotations_equal(*qa, Quat::euler_deg(*eb), tol);
  }
  if (auto* ea = a.get_if<Vec3>(); ea && b.is<Quat>()) return rotations_equal(Quat::euler_deg(*ea), b.as<Quat>(), tol);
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

Comparison compare(const Value& actual, Op op, const Value& expected, double tol) {
  if (op == Op::eq) return {values_equal(actual, expected, tol), {}};
  if (op == Op::ne) return {!values_equal(actual, expected, tol), {}};
  if (actual.is_number() && expected.is_number()) {
    const double a = actual.number(), b = expected.number();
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
      if (v.is<int>()) return v;
      if (v.is<double>()) {
        const double d = v.as<double>();
        if (d == std::floor(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
          return Value(static_cast<int>(d));
      }
      return wrong("a whole number");
    case Kind::real:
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
      if (v.is<Quat>()) return Value(v.as<Quat>().normalized());
      if (v.is<Vec3>()) return Value(Quat::euler_deg(v.as<Vec3>()));
      return wrong("(x, y, z) in degrees or (x, y, z, w)");
    case Kind::color:
      if (v.is<Color>()) return v;
      if (auto* q = v.get_if<Quat>()) return Value(Color{q->x, q->y, q->z, q->w});
      if (auto* p = v.get_if<Vec3>()) return Value(Color{p->x, p->y, p->z, 1});
      return wrong("(r, g, b) or (r, g, b, a)");
    case Kind::object:
      if (v.is_none()) return Value(ObjectHandle{});
      if (auto* h = v.get_if<ObjectHandle>()) return Value(ObjectHandle{h->id});
      if (auto* h = v.get_if<ComponentHandle>()) {
        if (engine::Component* c = engine::resolve_component(h->id)) return Value(ObjectHandle{c->object().id()});
      }
      return wrong("an object");
    case Kind::component: {
      if (v.is_none()) return Value(ComponentHandle{});
      engine::Component* c = nullptr;
      if (auto* h = v.get_if<ComponentHandle>()) c = engine::resolve_component(h->id);
      if (auto* h = v.get_if<ObjectHandle>()) {
        engine::GameObject* o = engine::resolve_object(h->id);
        if (o && component_type) c = o->get(*component_type);
        if (o && !c) {
          error = o->path() + " has no " + (component_type ? component_type->name : std::string("such component"));
          return std::nullopt;
        }
      }
      if (!c) return wrong("a component");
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
