// Reading and checking a scene file into its Scene form. Every problem is reported with its
// position and the check goes on, so one run lists all of a file's errors.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/yaml_tree.h"

namespace engine::scenefile {
namespace {

using detail::YamlDoc;
using detail::YamlNode;
using NodeType = YamlNode::Type;

// Object nesting deeper than this is surely a mistake (and would only stress the stack).
constexpr int kMaxObjectDepth = 200;

// Words for what was found, to follow "got" in messages. Scalars are quoted and cut after 40
// bytes, so a long text does not swamp the line.
std::string describe(const YamlNode& n) {
  switch (n.type) {
    case NodeType::null: return "nothing";
    case NodeType::sequence: return "a list";
    case NodeType::map: return "a map";
    case NodeType::scalar: break;
  }
  if (n.text.size() > 40) return fmt::format("'{}...'", n.text.substr(0, 40));
  return fmt::format("'{}'", n.text);
}

std::string_view article(Kind k) {
  switch (k) {
    case Kind::integer:
    case Kind::event:
    case Kind::object: return "an";
    default: return "a";
  }
}

// --- plain scalars, read the way YAML's core schema reads them

std::optional<bool> read_bool(const YamlNode& n) {
  // Quoted scalars are strings, so `"true"` in quotes is not a bool.
  if (n.type != NodeType::scalar || !n.plain) return std::nullopt;
  const std::string& t = n.text;
  if (t == "true" || t == "True" || t == "TRUE") return true;
  if (t == "false" || t == "False" || t == "FALSE") return false;
  return std::nullopt;
}

// An integer as written; past long long's range it is flagged rather than changed, so that an int
// field can say it is out of range and a float field can read the digits as a float.
struct IntRead {
  long long value = 0;
  bool out_of_range = false;
  bool decimal = true;
};

// Reads decimal with an optional sign, or unsigned `0x` and `0o` digits. Nothing is returned for
// text that is not an integer, while a well-formed one that is too big comes back clamped and
// flagged.
std::optional<IntRead> read_int_text(const YamlNode& n) {
  if (n.type != NodeType::scalar || !n.plain) return std::nullopt;
  std::string_view t = n.text;
  int base = 10;
  bool negative = false;
  // More than two characters are required, so a bare `0x` falls through to decimal, where the `x`
  // stops the parse and the text is refused.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'o')) {
    base = t[1] == 'x' ? 16 : 8;
    t.remove_prefix(2);
  } else if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  // The sign has been taken off and the digits are parsed unsigned, so a second sign as in `+-5`
  // does not parse.
  unsigned long long magnitude = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  // Trailing characters mean it is no integer. For too many digits from_chars still runs to the
  // end of them, so the range error is looked at after this.
  if (end != t.data() + t.size()) return std::nullopt;
  IntRead out;
  out.decimal = base == 10;
  constexpr auto kMax = static_cast<unsigned long long>(LLONG_MAX);
  // Negative numbers reach one further: 9223372036854775808 is too big as a positive value but
  // valid after a minus sign.
  if (ec == std::errc::result_out_of_range || magnitude > kMax + (negative ? 1 : 0)) {
    out.out_of_range = true;
    out.value = negative ? LLONG_MIN : LLONG_MAX;
  } else {
    // Negated while unsigned, since the magnitude of LLONG_MIN does not fit a long long and
    // negating it there would overflow.
    out.value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
  }
  return out;
}

// An int; past int's range it still reads (clamped to long long) so the message can say so.
std::optional<long long> read_int(const YamlNode& n) {
  if (auto i = read_int_text(n)) return i->value;
  return std::nullopt;
}

// Tests the shape before from_chars sees the text: optional sign, digits with an optional point,
// optional exponent. `1.`, `.5` and `1e5` pass; `.`, `1e` and words such as `inf`, which
// from_chars would take, do not.
bool float_text(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  // Digits on either side of the point count, but there must be at least one.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == t.size();
}

// For a number too far from 0 either way for a double: whether it is too large (else too small),
// from where its first significant digit stands and its exponent.
bool beyond_largest(std::string_view t) {
  std::size_t i = t.empty() || (t[0] != '-' && t[0] != '+') ? 0 : 1;
  // Leading zeros of the whole part are not counted, and zeros after the point count until the
  // first significant digit.
  long long whole_digits = 0, zeros_after_point = 0;
  bool significant = false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (t[i] != '0') significant = true;
    if (significant) ++whole_digits;
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      if (significant) continue;
      if (t[i] == '0') ++zeros_after_point;
      else significant = true;
    }
  }
  long long exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    const bool minus = i + 1 < t.size() && t[i + 1] == '-';
    i += i + 1 < t.size() && (t[i + 1] == '-' || t[i + 1] == '+') ? 2 : 1;
    // Stops growing at a billion, far past the exponents that matter, so a very long exponent
    // cannot overflow.
    for (; i < t.size() && exponent < 1'000'000'000; ++i) exponent = exponent * 10 + (t[i] - '0');
    if (minus) exponent = -exponent;
  }
  // The sum is roughly the power of ten of the number. `1e400` gives 1 + 400, which is too large;
  // `0.001e-400` gives -2 - 400, which is too small. Its sign is enough, because the caller has
  // already learned that the number is out of range.
  return (whole_digits > 0 ? whole_digits : -zeros_after_point) + exponent > 0;
}

enum class Reach { fits, too_large, too_small };

struct NumberRead {
  double value = 0;
  Reach reach = Reach::fits;  // written finite, but past what a double holds
};

// Any number, int or float; infinities and NaN read as numbers so the message can reject them.
std::optional<NumberRead> read_number(const YamlNode& n) {
  // Integers are tried first, which also lets hex and octal text serve as a number.
  if (auto i = read_int_text(n)) {
    if (!i->out_of_range) return NumberRead{static_cast<double>(i->value)};
    // Hex and octal have no float form to fall back on, so past long long's range they are
    // reported as too large.
    if (!i->decimal) return NumberRead{0, Reach::too_large};
    // Decimal digits past long long read as the float they write (a float field takes 1e20 too).
  }
  if (n.type != NodeType::scalar || !n.plain) return std::nullopt;
  std::string_view t = n.text;
  if (t == ".inf" || t == "+.inf" || t == ".Inf" || t == ".INF") return NumberRead{HUGE_VAL};
  if (t == "-.inf" || t == "-.Inf" || t == "-.INF") return NumberRead{-HUGE_VAL};
  if (t == ".nan" || t == ".NaN" || t == ".NAN") return NumberRead{NAN};
  // Also guarantees a digit, so `t` is not empty when its first character is looked at next.
  if (!float_text(t)) return std::nullopt;
  // from_chars accepts a leading minus but not a plus.
  if (t[0] == '+') t.remove_prefix(1);
  double d = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (end != t.data() + t.size()) return std::nullopt;
  // Out of range leaves d untouched: say which way rather than read it as 0.
  if (ec == std::errc::result_out_of_range) return NumberRead{0, beyond_largest(t) ? Reach::too_large : Reach::too_small};
  return NumberRead{d};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes `#rrggbb` or `#rrggbbaa`, with alpha 1 when it is left out. `#ff8000` gives 1, 128/255, 0,
// 1.
std::optional<Color> read_hex_colour(std::string_view t) {
  if (t.size() != 7 && t.size() != 9) return std::nullopt;
  if (t[0] != '#') return std::nullopt;
  float channel[4] = {1, 1, 1, 1};
  // Seven characters give three rounds and nine give four; the test keeps both digits of a pair
  // inside the text.
  for (std::size_t c = 0; c * 2 + 1 < t.size(); ++c) {
    int hi = hex_digit(t[1 + c * 2]), lo = hex_digit(t[2 + c * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channel[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{channel[0], channel[1], channel[2], channel[3]};
}

struct PathRef {
  std::string_view path;
  std::string_view type;  // after ':', empty when not given
};

// "path" or "path:Type"; the type follows the last ':' after the last '/'.
PathRef split_ref(std::string_view text) {
  // In `/Parent/Child:Type` the colon comes after the last slash and splits off the type. In
  // `/a:b/c` it comes before, so it belongs to an object's name and the whole text is the path.
  auto slash = text.rfind('/');
  auto colon = text.rfind(':');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon > slash))
    return {text.substr(0, colon), text.substr(colon + 1)};
  return {text, {}};
}

// What a value is for, in messages; a field's name is only put together when there is an error.
struct What {
  // Holds views, not copies: the strings it is made from must outlive it, so callers that format a
  // text keep it in a local first.
  What(const char* text) : text(text) {}
  What(std::string_view text) : text(text) {}
  What(std::string_view field, std::string_view type) : field(field), type(type) {}
  std::string_view text, field, type;
};

}  // namespace
}  // namespace engine::scenefile

template <>
struct fmt::formatter<engine::scenefile::What> : fmt::formatter<std::string_view> {
  template <typename Context>
  auto format(const engine::scenefile::What& w, Context& ctx) const {
    // An empty `field` marks a plain text; otherwise the field and its type are put together here,
    // when a message is really formatted.
    if (w.field.empty()) return fmt::formatter<std::string_view>::format(w.text, ctx);
    return fmt::format_to(ctx.out(), "field '{}' of '{}'", w.field, w.type);
  }
};

namespace engine::scenefile {
namespace {

// Where a prefab's component number lands in the including scene: after `offset`, and past the
// `extra` components its entry adds to the root for numbers from `split` on (the root's own come
// first).
struct ComponentShift {
  std::size_t offset = 0, split = 0, extra = 0;
  std::uint32_t operator()(std::uint32_t index) const {
    return index + static_cast<std::uint32_t>(offset + (index >= split ? extra : 0));
  }
};

// Rebuilds a prefab's value for the scene that includes it. An object placeholder moves up by the
// objects already there: 1 with ten objects before it becomes 11. An empty reference stays empty,
// and list items are handled one by one.
Value shift_placeholders(const Value& v, std::size_t objects, const ComponentShift& components) {
  if (auto* h = v.get_if<ObjectHandle>())
    return h->id != Id{} ? ObjectHandle{Id{h->id.index + static_cast<std::uint32_t>(objects), 0}} : *h;
  if (auto* h = v.get_if<ComponentHandle>())
    return h->id != Id{} ? ComponentHandle{Id{components(h->id.index), 0}} : *h;
  if (auto* list = v.get_if<ValueList>()) {
    ValueList out;
    out.reserve(list->size());
    for (const Value& item : *list) out.push_back(shift_placeholders(item, objects, components));
    return out;
  }
  return v;
}

// Field values (a list's items each) and event bindings of a scene: with its objects and
// components, the parts it is counted in.
std::size_t values_of(const Scene& scene) {
  std::size_t n = 0;
  for (const ComponentDesc& c : scene.components) {
    // A list counts as one value plus one for each item, so a list of three adds 4.
    for (const FieldDesc& f : c.fields) n += 1 + (f.value.is<ValueList>() ? f.value.as<ValueList>().size() : 0);
    for (const EventDesc& e : c.events) n += e.bindings.size();
  }
  return n;
}

// An error with the place it sorts by. `order` is the number of errors before it, so errors at one
// position stay in the order they were found.
struct Located {
  int line = 0, column = 0;
  std::size_t order = 0;
  std::string text;
};

// Walks the YAML tree once and fills the scene, then resolves what refers to other parts of it.
// Paths can point forward in the file, so references, bindings and `like` are queued as pending
// records naming a component and slot, and `resolve` works through them after the last object is
// in. Errors are collected, not thrown, and the walk goes on after one; a scene with errors is
// half filled, and `parse` does not hand it out. One Checker serves one file: call `run` once,
// then `failed`, then `take_errors` or `scene`.
class Checker {
 public:
  Checker(const YamlDoc& doc, std::string file, SceneCache* prefabs)
      : doc_(doc), file_(std::move(file)), prefabs_(prefabs) {
    scene_ = std::make_shared<Scene>();
    scene_->file = file_;
  }

  void run() {
    if (doc_.empty()) {
      errors_.push_back({1, 1, 0, fmt::format("{}:1:1: the file is empty; a scene file starts with 'objects:'", file_)});
      return;
    }
    const YamlNode& root = doc_[doc_.root];
    if (root.type != NodeType::map) {
      error(root, "a scene file is a map with 'objects:', got {}", describe(root));
      return;
    }
    bool found = false;
    each_entry(root, [&](std::string_view key, const YamlNode& k, std::uint32_t value) {
      if (key == "objects") {
        found = true;
        const YamlNode& list = doc_[value];
        // `objects:` with nothing after it is a valid, empty scene.
        if (list.type == NodeType::null) return;
        if (list.type != NodeType::sequence) {
          error(list, "'objects' is a list of objects, got {}", describe(list));
          return;
        }
        for (std::uint32_t item : list.items) object(item, -1, 0);
      } else {
        error(k, "unknown key '{}' (a scene file has 'objects')", key);
      }
    });
    // Checked apart from the list's contents, so a faulty `objects` value is not reported as
    // missing too.
    if (!found) error(root, "a scene file needs 'objects:'");
    // Runs even after errors, so that bad references are listed in the same pass.
    resolve();
  }

  // Errors ordered by position; prefab errors stay at the entry that included them.
  void take_errors(std::vector<std::string>& out) {
    // Sorting is needed because references are checked after the walk and YAML errors are added
    // before it, so errors do not arrive in file order.
    std::stable_sort(errors_.begin(), errors_.end(), [](const Located& a, const Located& b) {
      return std::tie(a.line, a.column, a.order) < std::tie(b.line, b.column, b.order);
    });
    for (Located& e : errors_) out.push_back(std::move(e.text));
    errors_.clear();
  }
  bool failed() const { return !errors_.empty(); }
  // For errors that come with a bare position and no node, such as those of the YAML reader.
  void add_error(int line, int column, std::string_view message) {
    errors_.push_back({line, column, errors_.size(), fmt::format("{}:{}:{}: {}", file_, line, column, message)});
  }
  std::shared_ptr<Scene> scene() { return scene_; }

 private:
  // A reference field waiting for every object to be known.
  struct PendingField {
    // Component and slot are kept as indices, since the vectors they point into still grow while
    // the file is read.
    std::uint32_t component;
    std::uint32_t slot;  // in ComponentDesc::fields
    bool list;
    std::vector<std::uint32_t> nodes;  // yaml nodes, one per reference
  };
  struct PendingBinding {
    std::uint32_t component;
    std::uint32_t slot;  // in ComponentDesc::events
    std::uint32_t target = 0, component_type = 0, handler = 0, argument = 0;  // yaml nodes; 0 = none given
  };
  // A component written `like: /Path`: it takes the fields and events that the component of its
  // type on that object is written with, except those it gives itself.
  struct PendingLike {
    std::uint32_t component;
    std::uint32_t node;  // the path's yaml node
  };

  template <typename... Args>
  void error(const YamlNode& at, fmt::format_string<Args...> f, Args&&... args) {
    if (at.alias) return;  // said once, where the alias is
    errors_.push_back({at.line, at.column, errors_.size(),
                       fmt::format("{}:{}:{}: {}", file_, at.line, at.column, fmt::format(f, std::forward<Args>(args)...))});
  }

  // Calls fn(key, key node, value node index) for each entry of a map, once per key: duplicates
  // and keys that are not plain names are reported and skipped.
  template <typename Fn>
  void each_entry(const YamlNode& map, Fn&& fn) {
    constexpr std::size_t kSmall = 32;  // keys of a map; larger maps use a set
    std::array<std::string_view, kSmall> seen_small;
    std::size_t seen = 0;
    std::unordered_set<std::string_view> seen_large;
    // `items` holds keys and values in turn, so this is true for more than 32 pairs. Small maps
    // are searched in an array on the stack, which `seen` cannot outgrow, and need no allocation
    // for it.
    const bool large = map.items.size() > kSmall * 2;
    for (std::size_t i = 0; i + 1 < map.items.size(); i += 2) {
      const YamlNode& k = doc_[map.items[i]];
      if (k.type != NodeType::scalar) {
        error(k, "keys are plain names, got {}", describe(k));
        continue;
      }
      std::string_view key = k.text;
      bool duplicate;
      if (large) {
        duplicate = !seen_large.insert(key).second;
      } else {
        duplicate = std::find(seen_small.begin(), seen_small.begin() + seen, key) != seen_small.begin() + seen;
        if (!duplicate) seen_small[seen++] = key;
      }
      if (duplicate) {
        error(k, "duplicate key '{}'", key);
        continue;
      }
      fn(key, k, map.items[i + 1]);
    }
  }

  // Finds a key without marking or reporting anything; the first match wins, and duplicates are
  // left to `each_entry`.
  const YamlNode* find_entry(const YamlNode& map, std::string_view key) {
    for (std::size_t i = 0; i + 1 < map.items.size(); i += 2) {
      const YamlNode& k = doc_[map.items[i]];
      if (k.type == NodeType::scalar && k.text == key) return &doc_[map.items[i + 1]];
    }
    return nullptr;
  }

  // --- values

  // [x, y, z]; UI sizes and anchors are flat, so [x, y] reads with z = 0.
  // A scale needs all three: a flat [x, y] would make its z 0 and the object vanish.
  std::optional<Vec3> numbers3(const YamlNode& n, const What& what, bool flat_allowed = true) {
    if (!flat_allowed && (n.type != NodeType::sequence || n.items.size() != 3)) {
      error(n, "{} needs three numbers [x, y, z], got {}", what, describe(n));
      return std::nullopt;
    }
    if (n.type != NodeType::sequence || (n.items.size() != 3 && n.items.size() != 2)) {
      error(n, "{} needs two or three numbers [x, y] or [x, y, z], got {}", what, describe(n));
      return std::nullopt;
    }
    // With two numbers the third stays 0, so [4, 5] reads as (4, 5, 0).
    float v[3] = {0, 0, 0};
    for (std::size_t i = 0; i < n.items.size(); ++i) {
      auto d = finite_number(doc_[n.items[i]], what);
      if (!d) return std::nullopt;
      v[i] = static_cast<float>(*d);
    }
    return Vec3{v[0], v[1], v[2]};
  }

  // A number the target holds as written: a float (as_float) or a double. Past the range either
  // way it is refused, not read as infinity or 0; a float's denormals still fit.
  std::optional<double> finite_number(const YamlNode& n, const What& what, bool as_float = true) {
    auto read = read_number(n);
    if (!read) {
      error(n, "{} needs a number, got {}", what, describe(n));
      return std::nullopt;
    }
    const double d = read->value;
    const char* holder = as_float ? "a float" : "a double";
    // Catches `.inf` and `.nan`, which were written as such. Numbers that merely overflowed carry
    // another `reach` and get the message about size below.
    if (read->reach == Reach::fits && !std::isfinite(d)) {
      error(n, "{} needs a finite number, got {}", what, describe(n));
      return std::nullopt;
    }
    // `1e39` fits a double but not a float, so it is refused for a float and accepted when
    // `as_float` is false.
    if (read->reach == Reach::too_large || (as_float && std::abs(d) > FLT_MAX)) {
      error(n, "{} needs a number {} holds, {} is too large", what, holder, describe(n));
      return std::nullopt;
    }
    // A nonzero number that would turn into 0 as a float, such as `1e-60`, is refused, so a
    // written value is not lost silently.
    if (read->reach == Reach::too_small || (as_float && d != 0 && static_cast<float>(d) == 0)) {
      error(n, "{} needs a number {} holds, {} is too small to tell from 0 (write 0)", what, holder, describe(n));
      return std::nullopt;
    }
    return d;
  }

  std::optional<std::string> text(const YamlNode& n, const What& what) {
    if (n.type != NodeType::scalar) {
      error(n, "{} needs a string, got {}", what, describe(n));
      return std::nullopt;
    }
    return n.text;
  }

  // A value of one of the plain kinds (not references, lists or events).
  // `single`: a real goes into a float, so it must fit one.
  std::optional<Value> convert(const YamlNode& n, Kind kind, const What& what, bool single = true) {
    // A `break` leads to the common "needs a ..." message at the end. Cases that have already
    // reported something more exact return directly, so one value does not get two errors.
    switch (kind) {
      case Kind::boolean:
        if (auto b = read_bool(n)) return Value(*b);
        break;
      case Kind::integer:
        // Text past long long's range arrives clamped, which is outside int as well, so it gets
        // the range message and not the one for a wrong kind.
        if (auto i = read_int(n)) {
          if (*i < INT_MIN || *i > INT_MAX) {
            error(n, "{} needs an int, {} is out of range", what, describe(n));
            return std::nullopt;
          }
          return Value(static_cast<int>(*i));
        }
        break;
      case Kind::real:
        // Asked first so that text which is no number gets the common message naming the kind;
        // `finite_number` then reports on range.
        if (read_number(n)) {
          auto d = finite_number(n, what, single);
          if (!d) return std::nullopt;
          return Value(*d);
        }
        break;
      case Kind::string:
        // Quoted or not, a scalar's text is taken as it stands, so `12` is a valid string here.
        if (n.type == NodeType::scalar) return Value(n.text);
        break;
      case Kind::color: {
        // A malformed hex colour breaks out to the message that lists the accepted forms.
        if (n.type == NodeType::scalar && !n.text.empty() && n.text[0] == '#') {
          if (auto c = read_hex_colour(n.text)) return Value(*c);
          break;
        }
        if (n.type != NodeType::sequence || (n.items.size() != 3 && n.items.size() != 4)) break;
        // Alpha stays 1 when three numbers are given.
        float v[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < n.items.size(); ++i) {
          auto d = finite_number(doc_[n.items[i]], what);
          if (!d) return std::nullopt;
          v[i] = static_cast<float>(*d);
        }
        return Value(Color{v[0], v[1], v[2], v[3]});
      }
      case Kind::vector:
        if (auto v = numbers3(n, what)) return Value(*v);
        return std::nullopt;
      case Kind::rotation:
        if (auto v = numbers3(n, what)) return Value(Quat::euler_deg(*v));
        return std::nullopt;
      default:
        error(n, "{} is of a kind scene files cannot set ({})", what, kind_name(kind));
        return std::nullopt;
    }
    std::string_view shape = kind == Kind::color ? " ([r, g, b, a], [r, g, b] or \"#rrggbb\")" : "";
    error(n, "{} needs {} {}{}, got {}", what, article(kind), kind_name(kind), shape, describe(n));
    return std::nullopt;
  }

  // --- objects

  struct Overrides {
    const YamlNode* name = nullptr;
    std::optional<std::string> tag;
    std::optional<bool> active;
    std::optional<Vec3> position, scale;
    std::optional<Quat> rotation;
  };

  // Adds one object and, depth first, its children, so a parent's index is lower than those of its
  // descendants. `resolve` and `build` both depend on that order. The map is read completely
  // before anything is added, because `prefab` may follow keys that mean something else without
  // it.
  void object(std::uint32_t node, std::int32_t parent, int depth) {
    const YamlNode& n = doc_[node];
    if (n.type != NodeType::map) {
      error(n, "an object is a map with at least a name, got {}", describe(n));
      return;
    }
    if (depth > kMaxObjectDepth) {
      error(n, "objects are nested more than {} deep", kMaxObjectDepth);
      return;
    }
    ObjectDesc d;
    d.parent = parent;
    Overrides given;
    const YamlNode* components = nullptr;
    const YamlNode* children = nullptr;
    const YamlNode* prefab = nullptr;
    const YamlNode* children_key = nullptr;
    each_entry(n, [&](std::string_view key, const YamlNode& k, std::uint32_t vi) {
      const YamlNode& v = doc_[vi];
      if (key == "name") {
        // Noted even if the text is bad, so that a faulty name is not reported as missing as well.
        given.name = &v;
        if (auto s = text(v, "'name'")) {
          if (s->empty()) error(v, "an object's name cannot be empty");
          else if (s->find('/') != std::string::npos) error(v, "an object's name cannot hold '/' (it separates paths)");
          d.name = std::move(*s);
        }
      } else if (key == "tag") {
        // Stored twice: `given` serves a prefab entry, `d` an ordinary object.
        if (auto s = text(v, "'tag'")) given.tag = d.tag = std::move(*s);
      } else if (key == "active") {
        if (auto b = read_bool(v)) given.active = d.active = *b;
        else error(v, "'active' needs a bool, got {}", describe(v));
      } else if (key == "position") {
        if (auto p = numbers3(v, "'position'")) given.position = d.local.position = *p;
      } else if (key == "rotation") {
        if (auto r = numbers3(v, "'rotation' (Euler degrees)")) given.rotation = d.local.rotation = Quat::euler_deg(*r);
      } else if (key == "scale") {
        if (auto s = numbers3(v, "'scale'", false)) given.scale = d.local.scale = *s;
      } else if (key == "components") {
        components = &v;
      } else if (key == "children") {
        children = &v;
        children_key = &k;
      } else if (key == "prefab") {
        prefab = &v;
      } else {
        error(k, "unknown object key '{}' (name, tag, active, position, rotation, scale, components, children, prefab)",
              key);
      }
    });
    // A prefab entry makes no object of its own; the prefab's root takes its place under `parent`.
    // It also needs no name, as the root brings one.
    if (prefab) {
      if (children) error(*children_key, "a prefab entry takes no children; put them in the prefab");
      insert_prefab(*prefab, given, parent, components);
      return;
    }
    if (!given.name) error(n, "an object needs a name");
    // Counts objects from prefabs too. The message is given once per file, and an object refused
    // here takes its children with it.
    if (scene_->objects.size() >= max_scene_objects) {
      if (!said_too_many_) error(n, "the scene holds more than the {} objects a scene may expand to", max_scene_objects);
      said_too_many_ = true;
      return;
    }
    // The index is kept instead of a reference, because children push onto the same vector and may
    // move its contents.
    const auto index = static_cast<std::uint32_t>(scene_->objects.size());
    d.first_component = static_cast<std::uint32_t>(scene_->components.size());
    // `broken_` runs parallel to the objects, so both grow together here and in `insert_prefab`.
    scene_->objects.push_back(std::move(d));
    broken_.push_back(false);
    if (components && components->type != NodeType::null) {
      if (components->type != NodeType::sequence) {
        error(*components, "'components' is a list, got {}", describe(*components));
      } else {
        for (std::uint32_t item : components->items) component(item, index);
      }
    }
    // Counted before the children are read, so that the range holds this object's components and
    // none of its descendants'.
    scene_->objects[index].component_count =
        static_cast<std::uint32_t>(scene_->components.size()) - scene_->objects[index].first_component;
    if (children && children->type != NodeType::null) {
      if (children->type != NodeType::sequence) {
        error(*children, "'children' is a list of objects, got {}", describe(*children));
      } else {
        for (std::uint32_t item : children->items) object(item, static_cast<std::int32_t>(index), depth + 1);
      }
    }
  }

  // Inserts the prefab's objects under `parent`. Components given at the entry join the inserted
  // root after its own; their references are this file's, so an including scene can wire the
  // copy to its neighbours.
  void insert_prefab(const YamlNode& entry, const Overrides& given, std::int32_t parent, const YamlNode* added) {
    auto file = text(entry, "'prefab'");
    if (!file) return;
    if (!prefabs_) {
      error(entry, "prefab '{}' cannot be read here (no scenes folder to read it from)", *file);
      return;
    }
    std::vector<std::string> inner;
    // Re-enters the cache that may be reading this very file, which is how a prefab that includes
    // itself is noticed. Its errors go to a list of their own, so they can be attached to this
    // entry.
    std::shared_ptr<const Scene> prefab = prefabs_->get(*file, inner);
    if (!prefab) {
      // Its errors once; a prefab used many times over would otherwise repeat them at each use.
      if (!failed_prefabs_.insert(*file).second) {
        error(entry, "prefab '{}' cannot be used (its errors are listed above)", *file);
        return;
      }
      error(entry, "prefab '{}' cannot be used:", *file);
      // Given the entry's position, not their own, so sorting keeps them right below the entry's
      // message.
      for (std::string& line : inner) errors_.push_back({entry.line, entry.column, errors_.size(), "  " + line});
      return;
    }
    // The limits and the single root are checked before anything is copied, so a refused prefab
    // adds no objects or components.
    const std::size_t objects_now = scene_->objects.size();
    // Sizes multiply through nesting: a prefab whose root holds ten copies of a 10-object prefab
    // brings 101 objects, and ten of those over a thousand. The stored size is already the
    // expanded one, so one addition tells the result.
    if (objects_now + prefab->objects.size() > max_scene_objects) {
      error(entry, "prefab '{}' adds {} objects to the {} before it, past the {} a scene may expand to", *file,
            prefab->objects.size(), objects_now, max_scene_objects);
      return;
    }
    const std::size_t prefab_values = values_of(*prefab);
    const std::size_t parts_now = objects_now + scene_->components.size() + values_;
    const std::size_t prefab_parts = prefab->objects.size() + prefab->components.size() + prefab_values;
    if (parts_now + prefab_parts > max_scene_parts) {
      error(entry,
            "prefab '{}' adds {} parts (objects, components, values) to the {} before it, past the {} a scene may "
            "expand to",
            *file, prefab_parts, parts_now, max_scene_parts);
      return;
    }
    values_ += prefab_values;
    // One root is needed because the entry's name, transform and components apply to a single
    // object. As parents come before children, that root is the first object, which the code below
    // relies on.
    std::size_t roots = std::count_if(prefab->objects.begin(), prefab->objects.end(),
                                      [](const ObjectDesc& o) { return o.parent < 0; });
    if (roots != 1) {
      error(entry, "prefab '{}' must have exactly one root object, it has {}", *file, roots);
      return;
    }
    if (added && added->type != NodeType::null && added->type != NodeType::sequence) {
      error(*added, "'components' is a list, got {}", describe(*added));
      // Reported above, and then treated as if no components were given.
      added = nullptr;
    }
    const std::size_t object_offset = scene_->objects.size();
    const std::size_t component_offset = scene_->components.size();
    const std::uint32_t root_own = prefab->objects.front().component_count;
    for (std::size_t i = 0; i < prefab->objects.size(); ++i) {
      // A copy, because the prefab is shared through the cache and must stay as it was read.
      ObjectDesc o = prefab->objects[i];
      // The root goes under the entry's parent, which may be -1. The others move by the offset:
      // parent 2 with ten objects before the prefab becomes 12.
      o.parent = i == 0 ? parent : o.parent + static_cast<std::int32_t>(object_offset);
      o.first_component += static_cast<std::uint32_t>(component_offset);
      scene_->objects.push_back(std::move(o));
      broken_.push_back(false);
    }
    {
      ObjectDesc& root = scene_->objects[object_offset];
      // Replaces just what the entry states; a position alone keeps the prefab's rotation and
      // scale.
      if (given.name) root.name = given.name->text;
      if (given.tag) root.tag = *given.tag;
      if (given.active) root.active = *given.active;
      if (given.position) root.local.position = *given.position;
      if (given.rotation) root.local.rotation = *given.rotation;
      if (given.scale) root.local.scale = *given.scale;
    }
    // Each item of the entry's list makes one component (a broken one fails the file).
    const bool adds = added && added->type == NodeType::sequence && !added->items.empty();
    // Component numbers counted from 0 shift in two groups. With offset 10, two components on the
    // root and one added, 0 and 1 become 10 and 11, and 2 becomes 13, which leaves 12 for the
    // added one.
    ComponentShift shift{component_offset, root_own, adds ? added->items.size() : 0};
    auto copy = [&](const ComponentDesc& from) {
      ComponentDesc c = from;
      c.object += static_cast<std::uint32_t>(object_offset);
      for (FieldDesc& f : c.fields)
        if (f.has_references) f.value = shift_placeholders(f.value, object_offset, shift);
      for (EventDesc& e : c.events)
        for (BindingDesc& b : e.bindings) {
          b.object += static_cast<std::uint32_t>(object_offset);
          if (b.component) *b.component = shift(*b.component);
        }
      scene_->components.push_back(std::move(c));
    };
    // The root's own components, the entry's, then those of the objects below the root.
    const std::size_t count = prefab->components.size();
    // An object's components must be one unbroken run, so the added ones have to come between the
    // root's own and the rest.
    for (std::size_t i = 0; i < root_own && i < count; ++i) copy(prefab->components[i]);
    if (adds) {
      const auto root_index = static_cast<std::uint32_t>(object_offset);
      for (std::uint32_t item : added->items) component(item, root_index);
      scene_->objects[object_offset].component_count += static_cast<std::uint32_t>(shift.extra);
      for (std::size_t i = object_offset + 1; i < scene_->objects.size(); ++i)
        scene_->objects[i].first_component += static_cast<std::uint32_t>(shift.extra);
    }
    for (std::size_t i = root_own; i < count; ++i) copy(prefab->components[i]);
  }

  // --- components

  void component(std::uint32_t node, std::uint32_t object) {
    const YamlNode& n = doc_[node];
    if (n.type != NodeType::map) {
      error(n, "a component is a map with a type, got {}", describe(n));
      broken_[object] = true;
      return;
    }
    const TypeInfo* type = nullptr;
    // Looked up ahead of the other keys, since `type` may stand anywhere in the map and the fields
    // cannot be checked without it.
    if (const YamlNode* t = find_entry(n, "type")) {
      if (t->type != NodeType::scalar) {
        error(*t, "'type' needs a type name, got {}", describe(*t));
      } else if (!(type = TypeRegistry::get().find(t->text))) {
        error(*t, "unknown type '{}'", t->text);
      } else if (!type->create) {
        error(*t, "type '{}' cannot be added to an object (it is only a base of other types)", t->text);
        // Cleared so that the rest of the method treats the component as one of unknown type.
        type = nullptr;
      }
    } else {
      error(n, "a component needs a type");
    }
    // Remembered so that references to a component on this object do not add a second error caused
    // by this one.
    if (!type) broken_[object] = true;
    const auto index = static_cast<std::uint32_t>(scene_->components.size());
    ComponentDesc c;
    c.type = type;
    c.object = object;
    // Added even without a type, so the common keys are still checked. From here on it is reached
    // through its index.
    scene_->components.push_back(std::move(c));
    each_entry(n, [&](std::string_view key, const YamlNode& k, std::uint32_t vi) {
      const YamlNode& v = doc_[vi];
      if (key == "type") return;
      if (key == "like") {
        if (v.type != NodeType::scalar || v.text.empty() || v.text[0] != '/')
          error(v, "'like' needs an object path like /Parent/Child, got {}", describe(v));
        else if (type)
          pending_likes_.push_back({index, vi});
        return;
      }
      if (key == "enabled") {
        if (auto b = read_bool(v)) scene_->components[index].enabled = *b;
        else error(v, "'enabled' needs a bool, got {}", describe(v));
        return;
      }
      // `like` and `enabled` are checked above whatever the type.
      if (!type) return;  // its fields cannot be checked
      const FieldInfo* f = type->field(key);
      if (!f) {
        error(k, "'{}' has no field '{}'", type->name, key);
        return;
      }
      field(index, *f, v, vi);
    });
  }

  // Chooses by the field's kind: events have their own path, references are queued for `resolve`,
  // and other values are converted at once. A field with an error is left out of the component,
  // apart from a reference list, which keeps its good items.
  void field(std::uint32_t component, const FieldInfo& f, const YamlNode& v, std::uint32_t vi) {
    ComponentDesc& c = scene_->components[component];
    const What what(f.name, c.type->name);
    if (f.kind == Kind::event) {
      events(component, f, v, what);
      return;
    }
    if (!f.set) {
      error(v, "{} cannot be set (it is read-only)", what);
      return;
    }
    const bool reference = f.kind == Kind::object || f.kind == Kind::component;
    const bool reference_list = f.kind == Kind::list && (f.element == Kind::object || f.element == Kind::component);
    if (reference || reference_list) {
      // The slot is the position the field takes when it is pushed below; nothing may be added to
      // `c.fields` in between.
      PendingField pending{component, static_cast<std::uint32_t>(c.fields.size()), reference_list, {}};
      if (reference) {
        if (!reference_text(v, what)) return;
        pending.nodes.push_back(vi);
      } else if (v.type != NodeType::null) {
        if (v.type != NodeType::sequence) {
          error(v, "{} needs a list of paths, got {}", what, describe(v));
          return;
        }
        for (std::uint32_t item : v.items)
          if (reference_text(doc_[item], what)) pending.nodes.push_back(item);
      }
      // Holds the slot with an empty value until `resolve_field` fills it. It exists for null too,
      // so writing null counts as giving the field and a `like` does not overwrite it.
      c.fields.push_back({&f, Value{}, true});
      pending_fields_.push_back(std::move(pending));
      return;
    }
    if (f.kind == Kind::list) {
      ValueList items;
      if (v.type != NodeType::null) {
        if (v.type != NodeType::sequence) {
          error(v, "{} needs a list, got {}", what, describe(v));
          return;
        }
        // The loop goes on after a bad item so that each one is reported; the field is then
        // dropped as a whole.
        bool good = true;
        items.reserve(v.items.size());
        for (std::uint32_t item : v.items) {
          auto value = allowed(f, doc_[item], convert(doc_[item], f.element, what, f.single), what);
          if (value) items.push_back(std::move(*value));
          else good = false;
        }
        if (!good) return;
      }
      values_ += 1 + items.size();
      c.fields.push_back({&f, Value(std::move(items)), false});
      return;
    }
    if (auto value = allowed(f, v, convert(v, f.kind, what, f.single), what)) c.fields.push_back({&f, std::move(*value), false});
  }

  // The value when the field's own check lets it through; else reported where it is written.
  std::optional<Value> allowed(const FieldInfo& f, const YamlNode& at, std::optional<Value> value, const What& what) {
    // Nothing to test: the conversion failed and has reported it.
    if (!value) return value;
    if (std::string why = f.why_not(*value); !why.empty()) {
      error(at, "{} {}", what, why);
      return std::nullopt;
    }
    return value;
  }

  // A path (checked later) or null for none.
  bool reference_text(const YamlNode& v, const What& what) {
    // Looks at the shape alone, since the object may stand further down in the file.
    if (v.type == NodeType::null) return true;
    if (v.type != NodeType::scalar || v.text.empty() || v.text[0] != '/') {
      error(v, "{} needs an object path like /Parent/Child, got {}", what, describe(v));
      return false;
    }
    return true;
  }

  void events(std::uint32_t component, const FieldInfo& f, const YamlNode& v, const What& what) {
    if (!f.events) {
      error(v, "{} cannot be set", what);
      return;
    }
    ComponentDesc& c = scene_->components[component];
    const auto slot = static_cast<std::uint32_t>(c.events.size());
    // Added before the bindings are read and kept for null or an empty list, so that `like` sees
    // the event as given and leaves it without bindings.
    c.events.push_back({&f, {}});
    if (v.type == NodeType::null) return;
    if (v.type != NodeType::sequence) {
      error(v, "{} needs a list of {{target, component, handler, arg}}, got {}", what, describe(v));
      return;
    }
    for (std::uint32_t item : v.items) {
      const YamlNode& b = doc_[item];
      if (b.type != NodeType::map) {
        error(b, "an event binding is a map {{target, component, handler, arg}}, got {}", describe(b));
        continue;
      }
      PendingBinding pending{component, slot};
      // Cleared by a malformed value. Such a binding is not queued, so `resolve_binding` can rely
      // on a target and a handler that are not empty.
      bool good = true;
      each_entry(b, [&](std::string_view key, const YamlNode& k, std::uint32_t value) {
        const YamlNode& val = doc_[value];
        if (key == "target") {
          if (val.type != NodeType::scalar || val.text.empty() || (val.text[0] != '/' && val.text[0] != '@')) {
            error(val, "'target' needs an object path like /Parent/Child or a type like @Type, got {}", describe(val));
            good = false;
          }
          // Recorded even when the value is bad, so the check for a missing target does not report
          // the same entry again.
          pending.target = value;
        } else if (key == "component") {
          if (val.type != NodeType::scalar) {
            error(val, "'component' needs a type name, got {}", describe(val));
            good = false;
          }
          pending.component_type = value;
        } else if (key == "handler") {
          if (val.type != NodeType::scalar || val.text.empty()) {
            error(val, "'handler' needs a handler name, got {}", describe(val));
            good = false;
          }
          pending.handler = value;
        } else if (key == "arg") {
          pending.argument = value;
        } else {
          error(k, "unknown event binding key '{}' (target, component, handler, arg)", key);
        }
      });
      if (!pending.target) error(b, "an event binding needs a target");
      if (!pending.handler) error(b, "an event binding needs a handler");
      if (good && pending.target && pending.handler) pending_bindings_.push_back(pending);
    }
  }

  // --- references, once every object is known

  void resolve() {
    const auto& objects = scene_->objects;
    std::vector<std::string> paths(objects.size());
    paths_.reserve(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
      // A parent's path is ready by now because parents come first: `/A` plus `/B` gives `/A/B`.
      paths[i] = (objects[i].parent >= 0 ? paths[objects[i].parent] : std::string()) + "/" + objects[i].name;
      auto [it, fresh] = paths_.emplace(paths[i], static_cast<std::int32_t>(i));
      // The path is marked, not dropped, so that a reference to it is told it is ambiguous and not
      // that nothing is there. Shared paths are no error until something refers to them.
      if (!fresh) it->second = -1;  // several objects share the path
    }
    // Must come first: it adds to both other lists the references and bindings that the copies
    // take over, and those still have to be resolved.
    for (const PendingLike& l : pending_likes_) copy_like(l);
    for (PendingField& p : pending_fields_) resolve_field(p);
    for (PendingBinding& p : pending_bindings_) resolve_binding(p);
  }

  // Completes a component with what its model has and it does not. Fields and events alone are
  // copied; `enabled` stays as written on the copy.
  void copy_like(const PendingLike& l) {
    const YamlNode& at = doc_[l.node];
    auto object = find_object(at, at.text);
    if (!object) return;
    auto& components = scene_->components;
    const TypeInfo* type = components[l.component].type;
    std::optional<std::uint32_t> source;
    // The type must be the same, not merely derived from it, and the first match is taken. The
    // component itself is skipped, because the path may name its own object.
    for (std::uint32_t i = 0; i < components.size() && !source; ++i)
      if (i != l.component && components[i].object == *object && components[i].type == type) source = i;
    if (!source) {
      error(at, "no '{}' component at '{}' to be like", type->name, at.text);
      return;
    }
    // A model that is itself a `like` might not have received its fields yet, so the result would
    // depend on the order of the two. It is refused instead.
    for (const PendingLike& other : pending_likes_)
      if (other.component == *source) {
        error(at, "the '{}' at '{}' is itself like another; name that one", type->name, at.text);
        return;
      }
    // Compares field addresses, for fields and events alike.
    auto given = [](const auto& entries, const FieldInfo* f) {
      return std::any_of(entries.begin(), entries.end(), [f](const auto& e) { return e.field == f; });
    };
    // Each entry the copy does not give itself, with the references or bindings waiting on it.
    auto copy = [&](auto member, auto& pending) {
      // Records appended below belong to the copy, so the search covers those present at the
      // start.
      const std::size_t waiting = pending.size();
      for (std::uint32_t s = 0; s < (components[*source].*member).size(); ++s) {
        const auto entry = (components[*source].*member)[s];
        if (given(components[l.component].*member, entry.field)) continue;
        const auto slot = static_cast<std::uint32_t>((components[l.component].*member).size());
        (components[l.component].*member).push_back(entry);
        // No early exit, as one event slot can have several bindings waiting on it.
        for (std::size_t p = 0; p < waiting; ++p)
          if (pending[p].component == *source && pending[p].slot == s) {
            // Copied out before `push_back`, which may move the vector it comes from. The copy
            // keeps the model's YAML nodes and gets its own component and slot.
            auto again = pending[p];
            again.component = l.component;
            again.slot = slot;
            pending.push_back(std::move(again));
          }
      }
    };
    copy(&ComponentDesc::fields, pending_fields_);
    copy(&ComponentDesc::events, pending_bindings_);
  }

  std::optional<std::uint32_t> find_object(const YamlNode& at, std::string_view path) {
    auto it = paths_.find(path);
    if (it == paths_.end()) {
      error(at, "no object at '{}' in this file", path);
      return std::nullopt;
    }
    if (it->second < 0) {
      error(at, "'{}' names more than one object; give them different names", path);
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(it->second);
  }

  // The first component on `object` that is a `named` (if given) and a `needed` (if given).
  std::optional<std::uint32_t> component_on(std::uint32_t object, const TypeInfo* named, const TypeInfo* needed) {
    const ObjectDesc& o = scene_->objects[object];
    for (std::uint32_t i = o.first_component; i < o.first_component + o.component_count; ++i) {
      const TypeInfo* t = scene_->components[i].type;
      // A component whose type was not usable; it matches nothing.
      if (!t) continue;
      if (named && !t->is_a(*named)) continue;
      if (needed && !t->is_a(*needed)) continue;
      return i;
    }
    return std::nullopt;
  }

  // A field's target type, or null when any component fits (a Ref<Component>).
  static const TypeInfo* needed_type(const FieldInfo& f) {
    return f.component_type && f.component_type->registered ? f.component_type : nullptr;
  }

  std::optional<Value> resolve_reference(const YamlNode& at, const FieldInfo& f, Kind kind) {
    // Null gives an empty handle of the field's own kind, which `build` passes on as an empty
    // reference.
    if (at.type == NodeType::null) return kind == Kind::object ? Value(ObjectHandle{}) : Value(ComponentHandle{});
    PathRef ref = split_ref(at.text);
    if (kind == Kind::object) {
      if (!ref.type.empty()) {
        error(at, "field '{}' takes an object, not a component ('{}' names one)", f.name, at.text);
        return std::nullopt;
      }
      auto o = find_object(at, ref.path);
      if (!o) return std::nullopt;
      // The parsed scene has no live ids yet, so the object's index travels as a placeholder until
      // `build` replaces it.
      return Value(ObjectHandle{placeholder(*o)});
    }
    const TypeInfo* named = nullptr;
    if (!ref.type.empty()) {
      named = TypeRegistry::get().find(ref.type);
      if (!named) {
        error(at, "unknown type '{}'", ref.type);
        return std::nullopt;
      }
    }
    const TypeInfo* needed = needed_type(f);
    // The written type must be the needed one or derived from it. Naming a base of the needed type
    // is refused even if the object has a component that would fit.
    if (named && needed && !named->is_a(*needed)) {
      error(at, "field '{}' needs a '{}', and '{}' is not one", f.name, needed->name, named->name);
      return std::nullopt;
    }
    auto o = find_object(at, ref.path);
    if (!o) return std::nullopt;
    auto c = component_on(*o, named, needed);
    if (!c) {
      // Silent on an object with an unusable component, since that may be the very one meant and
      // its error is already recorded.
      if (!broken_[*o]) {
        const TypeInfo* wanted = named ? named : needed;
        if (wanted) error(at, "no '{}' component at '{}' for field '{}'", wanted->name, ref.path, f.name);
        else error(at, "no component at '{}' for field '{}'", ref.path, f.name);
      }
      return std::nullopt;
    }
    return Value(ComponentHandle{placeholder(*c)});
  }

  void resolve_field(const PendingField& p) {
    // This reference holds because the copying is over and nothing more is added to components or
    // fields.
    FieldDesc& desc = scene_->components[p.component].fields[p.slot];
    const FieldInfo& f = *desc.field;
    const Kind kind = p.list ? f.element : f.kind;
    if (!p.list) {
      if (auto v = resolve_reference(doc_[p.nodes[0]], f, kind)) desc.value = std::move(*v);
      return;
    }
    ValueList items;
    items.reserve(p.nodes.size());
    for (std::uint32_t node : p.nodes)
      if (auto v = resolve_reference(doc_[node], f, kind)) items.push_back(std::move(*v));
    desc.value = Value(std::move(items));
  }

  void resolve_binding(const PendingBinding& p) {
    const YamlNode& target = doc_[p.target];
    const YamlNode& handler = doc_[p.handler];
    // `events` let through just targets that begin with `/` or `@`, so the first character exists
    // and decides the kind.
    if (target.text[0] == '@') {
      resolve_binding_by_type(p, target, handler);
      return;
    }
    auto object = find_object(target, target.text);
    if (!object) return;
    BindingDesc b;
    b.object = *object;
    b.handler = handler.text;
    Kind argument = Kind::none;
    bool single = false;
    std::string owner;
    if (p.component_type) {
      const YamlNode& type_node = doc_[p.component_type];
      const TypeInfo* named = TypeRegistry::get().find(type_node.text);
      if (!named) {
        error(type_node, "unknown type '{}'", type_node.text);
        return;
      }
      auto c = component_on(*object, named, nullptr);
      if (!c) {
        if (!broken_[*object]) error(type_node, "no '{}' component at '{}'", named->name, target.text);
        return;
      }
      // The handler is looked up on the type the component really has, so a binding may name a
      // base type and use a handler of the derived one.
      const TypeInfo& actual = *scene_->components[*c].type;
      const HandlerInfo* h = actual.handler(handler.text);
      if (!h) {
        error(handler, "'{}' has no handler '{}'", actual.name, handler.text);
        return;
      }
      b.component = *c;
      argument = h->argument;
      single = h->single;
      owner = fmt::format("handler '{}' of '{}'", handler.text, actual.name);
    } else {
      // Without a component the binding goes to the object itself, which knows one handler.
      if (handler.text != "SetActive") {
        std::string hint;
        const ObjectDesc& o = scene_->objects[*object];
        // Looks for a component on the object that does have this handler, so the message can name
        // the missing line.
        for (std::uint32_t i = o.first_component; i < o.first_component + o.component_count; ++i)
          if (const TypeInfo* t = scene_->components[i].type; t && t->handler(handler.text)) {
            hint = fmt::format("; add 'component: {}'", t->name);
            break;
          }
        error(handler, "'{}' is not an object handler (only SetActive is){}", handler.text, hint);
        return;
      }
      argument = Kind::boolean;
      owner = "handler 'SetActive'";
    }
    // An argument is optional: when it is left out, `b.argument` keeps its default and nothing is
    // reported, even if the handler takes one.
    if (p.argument) {
      const YamlNode& arg = doc_[p.argument];
      if (argument == Kind::none) {
        error(arg, "{} takes no argument", owner);
        return;
      }
      // A named string, because What keeps a view of it until `convert` is done.
      const std::string what = fmt::format("the argument of {}", owner);
      auto v = convert(arg, argument, What(std::string_view(what)), single);
      if (!v) return;
      b.argument = std::move(*v);
    }
    // Added to the slot that `events` created, in the order the bindings were queued.
    scene_->components[p.component].events[p.slot].bindings.push_back(std::move(b));
  }

  // A binding to "@Type": the type and its handler are checked now, the component is found when
  // the event fires (the running scene's first active one), so it may live in another file.
  void resolve_binding_by_type(const PendingBinding& p, const YamlNode& target, const YamlNode& handler) {
    const std::string type_name = target.text.substr(1);
    const TypeInfo* type = TypeRegistry::get().find(type_name);
    if (!type) {
      error(target, "unknown type '{}'", type_name);
      return;
    }
    // Compared as text, so a base type's name is refused too; with `@Type` the key can be left
    // out.
    if (p.component_type && doc_[p.component_type].text != type_name) {
      error(doc_[p.component_type], "'component' repeats the target's type; '{}' is not '{}'",
            doc_[p.component_type].text, type_name);
      return;
    }
    const HandlerInfo* h = type->handler(handler.text);
    if (!h) {
      error(handler, "'{}' has no handler '{}'", type->name, handler.text);
      return;
    }
    BindingDesc b;
    b.handler = handler.text;
    b.by_type = type;
    if (p.argument) {
      const YamlNode& arg = doc_[p.argument];
      const std::string owner = fmt::format("handler '{}' of '{}'", handler.text, type->name);
      if (h->argument == Kind::none) {
        error(arg, "{} takes no argument", owner);
        return;
      }
      const std::string what = fmt::format("the argument of {}", owner);
      auto v = convert(arg, h->argument, What(std::string_view(what)), h->single);
      if (!v) return;
      b.argument = std::move(*v);
    }
    scene_->components[p.component].events[p.slot].bindings.push_back(std::move(b));
  }

  // A reference, so the document must outlive the checker; the nodes and texts used during the
  // walk belong to it.
  const YamlDoc& doc_;
  std::string file_;
  SceneCache* prefabs_;
  std::shared_ptr<Scene> scene_;
  std::vector<Located> errors_;
  std::vector<bool> broken_;  // per object: a component already reported as unusable
  std::vector<PendingField> pending_fields_;
  std::vector<PendingBinding> pending_bindings_;
  std::vector<PendingLike> pending_likes_;
  std::set<std::string, std::less<>> failed_prefabs_;  // reported in full at their first entry
  std::size_t values_ = 0;                              // field values and bindings so far
  bool said_too_many_ = false;
  struct PathHash {
    using is_transparent = void;
    // Lets `find` take a string_view without building a string. It has to hash the view just as it
    // would the stored string, and std::hash guarantees equal results for equal text.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // From an object's full path to its index, or -1 when several objects share that path.
  std::unordered_map<std::string, std::int32_t, PathHash, std::equal_to<>> paths_;
};

}  // namespace

// Returns a scene if there was no error at all, else null with the errors appended to `errors`.
// With `prefabs` null, a file with prefab entries fails at them.
std::shared_ptr<const Scene> parse(std::string_view text, const std::string& file_name, std::vector<std::string>& errors,
                                   SceneCache* prefabs) {
  detail::YamlDoc doc;
  std::vector<detail::YamlError> yaml_errors;
  const bool usable = detail::parse_yaml(text, doc, yaml_errors);
  // Without a usable tree there is nothing to check, so the reader's own errors are the whole
  // result.
  if (!usable) {
    for (auto& e : yaml_errors) errors.push_back(fmt::format("{}:{}:{}: {}", file_name, e.line, e.column, e.message));
    return nullptr;
  }
  Checker checker(doc, file_name, prefabs);
  // Joined with the checker's errors so that both are sorted by position in one list. They also
  // make the file fail, although its tree could be read.
  for (auto& e : yaml_errors) checker.add_error(e.line, e.column, e.message);
  checker.run();
  if (checker.failed()) {
    checker.take_errors(errors);
    return nullptr;
  }
  return checker.scene();
}

}  // namespace engine::scenefile
