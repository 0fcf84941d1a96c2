/*
 * Parses expressions such as /Root/Car:Body.mass or @Type.position and evaluates them against a
 * running GameHost. parse_expression splits the text into a head and steps without touching the
 * game. Evaluator turns the head into a Place, a value with an optional setter, and applies each
 * remaining step to the Place before it. Setters nest: writing a part rebuilds the whole it
 * belongs to and hands that to the setter of the Place it came from. Something absent travels as
 * none or an empty handle, so that .exists can still answer.
 */
#include "app/console_expr.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "app/console_value.h"
#include "app/game_host.h"
#include "engine/base/log.h"
#include "engine/components/input_sources.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/platform/clock.h"
#include "engine/prefs/prefs_store.h"

namespace app::console {
namespace {

using engine::Color;
using engine::Component;
using engine::ComponentHandle;
using engine::GameObject;
using engine::Kind;
using engine::ObjectHandle;
using engine::Quat;
using engine::Value;
using engine::ValueList;
using engine::Vec3;

// The characters that begin a step, and so end a bare name. '/' is not among them: outside an
// object path a bare name may contain slashes, so prefs.a/b reads the single key a/b.
constexpr std::string_view kStepStarts = ".:[";

// A name, quoted or bare; a bare name runs to the next character of `stops`.
bool read_name(std::string_view text, std::size_t& pos, std::string_view stops, std::string& out,
               std::string& error) {
  out.clear();
  // On success pos is left just past the name, so the caller carries on from there. A quoted name
  // may hold any character, the step starts included, and may be empty; a bare one may not.
  if (pos < text.size() && text[pos] == '"') {
    ++pos;
    while (pos < text.size() && text[pos] != '"') {
      if (text[pos] == '\\' && pos + 1 < text.size() && (text[pos + 1] == '"' || text[pos + 1] == '\\')) ++pos;
      out += text[pos++];
    }
    if (pos >= text.size()) {
      error = "unterminated quoted name";
      return false;
    }
    ++pos;
    return true;
  }
  // A quote or ']' also ends a bare name, whatever the stops. It is not consumed, so in a]b the
  // name is a and parse_expression then reports the ']' as unexpected.
  while (pos < text.size() && stops.find(text[pos]) == std::string_view::npos && text[pos] != '"' &&
         text[pos] != ']')
    out += text[pos++];
  if (out.empty()) {
    error = pos < text.size() ? fmt::format("a name is missing before '{}'", text[pos]) : "a name is missing at the end";
    return false;
  }
  return true;
}

// Why a field's own check refuses a value (each item of a list), or "".
std::string refused(const engine::FieldInfo& f, const Value& v) {
  // Items are checked one by one, counted from 0, and the first refusal wins. An empty list
  // passes, since no item is there to refuse.
  if (auto* items = v.get_if<ValueList>(); items && f.kind == Kind::list) {
    for (std::size_t i = 0; i < items->size(); ++i)
      if (std::string why = f.why_not((*items)[i]); !why.empty()) return "item " + std::to_string(i) + " " + why;
    return {};
  }
  return f.why_not(v);
}

std::string words_of(std::initializer_list<std::string_view> names) {
  std::string out;
  for (std::string_view n : names) {
    if (!out.empty()) out += ", ";
    out += n;
  }
  return out;
}

}  // namespace

// Accepts the text only if all of it parses; otherwise returns nullopt with error set. For example
// /Root/Car:Body.items[-1] gives the segments Root and Car, then the steps component Body, member
// items and index -1. Names are not looked up, so an unknown type still parses.
std::optional<Expression> parse_expression(std::string_view text, std::string& error) {
  Expression e;
  std::size_t pos = 0;
  if (text.empty()) {
    error = "an expression is missing";
    return std::nullopt;
  }
  if (text[0] == '/') {
    e.head = Expression::Head::path;
    while (pos < text.size() && text[pos] == '/') {
      ++pos;
      std::string segment;
      // Within a path '/' must end a name as well, or /Root/Car would be one segment. Each slash
      // needs a name after it: a lone / or a trailing one, as in /Root/, fails with a missing
      // name.
      if (!read_name(text, pos, "/.:[", segment, error)) {
        error.insert(0, "object path: ");
        return std::nullopt;
      }
      e.segments.push_back(std::move(segment));
    }
  } else if (text[0] == '@') {
    e.head = Expression::Head::instance;
    ++pos;
    if (!read_name(text, pos, kStepStarts, e.name, error)) {
      error = "@Type: " + error;
      return std::nullopt;
    }
  } else {
    e.head = Expression::Head::name;
    if (!read_name(text, pos, kStepStarts, e.name, error)) return std::nullopt;
  }
  // head_end and each step's end are offsets into the original text. The evaluator cuts its
  // messages out of that text with them, so they must be taken after the part has been read
  // completely, quotes and brackets included.
  e.head_end = pos;
  while (pos < text.size()) {
    Step s;
    const char c = text[pos++];
    if (c == '.') {
      s.kind = Step::Kind::member;
      if (!read_name(text, pos, kStepStarts, s.name, error)) return std::nullopt;
    } else if (c == ':') {
      s.kind = Step::Kind::component;
      if (!read_name(text, pos, kStepStarts, s.name, error)) return std::nullopt;
    } else if (c == '[') {
      s.kind = Step::Kind::index;
      const std::size_t close = text.find(']', pos);
      if (close == std::string_view::npos) {
        error = "a ']' is missing";
        return std::nullopt;
      }
      std::string_view number = text.substr(pos, close - pos);
      // from_chars takes a leading minus but no plus sign or spaces, and reports a number too
      // large for the index type. Comparing end with the end of the text refuses leftovers, so
      // [1x] is an error rather than item 1.
      auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), s.index);
      if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
        error = fmt::format("[{}] is not a list index (a whole number)", number);
        return std::nullopt;
      }
      pos = close + 1;
    } else {
      error = fmt::format("unexpected '{}' (a step is .name, :Type or [N])", c);
      return std::nullopt;
    }
    s.end = pos;
    e.steps.push_back(std::move(s));
  }
  return e;
}

// Splits the ticks into whole days and seconds of the day, dropping any fraction of a second.
// Worked example: day 719162 gives z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, then
// day 1, month 1 and year 1969 + 1, which is 1970-01-01.
std::string ticks_to_date(std::uint64_t ticks) {
  // Days since 0001-01-01 to a civil date (the proleptic Gregorian calendar, as the clock counts).
  const std::uint64_t seconds_total = ticks / engine::ticks_per_second;
  const std::int64_t days_since_year1 = static_cast<std::int64_t>(seconds_total / 86400);
  const std::uint64_t secs = seconds_total % 86400;
  // 0001-01-01 is 719162 days before 1970-01-01; from there, the civil-from-days algorithm.
  std::int64_t z = days_since_year1 - 719162 + 719468;
  // An era is 400 years, or 146097 days, after which the Gregorian calendar repeats. The added
  // 719468 makes eras start on 1 March of year 0, so a leap day is the last day of its year and
  // does not shift the months before it.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days passed so far in the era, one per four years except at most centuries,
  // so that dividing by 365 gives a year of the era from 0 to 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t year = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. Every run of five from March has 153 days, which lets integer
  // division find the month and the first day in it without a table.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February are months 10 and 11 of a year that began the March before, so they
  // belong to the next civil year.
  if (month <= 2) ++year;
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, secs / 3600, secs / 60 % 60, secs % 60);
}

namespace {

// Walks an expression over the live game.
class Evaluator {
 public:
  // Keeps a view of the text, not a copy, so the text must outlive the evaluator; messages are cut
  // from it during the run.
  Evaluator(GameHost& host, std::string_view text) : host_(host), text_(text) {}

  // Returns either a place or an error, never both. Evaluation changes nothing in the game by
  // itself: a write happens when the caller calls the place's set.
  Evaluation run() {
    Evaluation out;
    auto parsed = parse_expression(text_, out.error);
    if (!parsed) return out;
    expr_ = std::move(*parsed);
    std::size_t next = 0;
    std::optional<Place> place = head(next, out.error);
    if (!place) return out;
    // next starts at 0, or at 1 when the head has already taken the first step. In clock.date, for
    // example, named() reads .date itself, so it must not be applied again to the result.
    for (; next < expr_.steps.size(); ++next) {
      place = apply(*place, expr_.steps[next], next, out.error);
      if (!place) return out;
    }
    out.place = std::move(place);
    return out;
  }

 private:
  // The expression as the user wrote it, up to and including the given number of steps. For
  // /A/B.position.q, so_far(0) is /A/B and so_far(1) is /A/B.position.
  std::string so_far(std::size_t steps_done) const {
    std::size_t end = steps_done == 0 ? expr_.head_end : expr_.steps[steps_done - 1].end;
    return std::string(text_.substr(0, end));
  }

  // An empty set marks a value that cannot be assigned. list_item and value_member test it, so the
  // parts of a read-only value are read-only too.
  static Place read_only(Value v) { return Place{std::move(v), nullptr}; }

  // --- the start of an expression

  std::optional<Place> head(std::size_t& next, std::string& error) {
    switch (expr_.head) {
      case Expression::Head::path: {
        // A path that leads nowhere is not an error at this point: it becomes an empty handle, and
        // the next step decides between .exists and a message.
        GameObject* o = find_object(expr_.segments);
        return object_value(o);
      }
      case Expression::Head::instance: {
        const engine::TypeInfo* type = engine::TypeRegistry::get().find(expr_.name);
        // An unregistered type fails outright, even for .exists, while a registered type without a
        // live instance gives an empty handle. A misspelt name is thus told apart from an absent
        // object.
        if (!type) {
          error = fmt::format("unknown type {} in @{}", expr_.name, expr_.name);
          return std::nullopt;
        }
        Component* c = nullptr;
        // The instance a type publishes for itself takes precedence; the search through the world
        // runs when the type publishes none or has none at the moment.
        if (type->published_instance) c = type->published_instance();
        if (!c) c = host_.world().find_first(*type);
        return read_only(Value(ComponentHandle{c ? c->id() : engine::Id{}}));
      }
      case Expression::Head::name:
        return named(next, error);
    }
    return std::nullopt;
  }

  GameObject* find_object(const std::vector<std::string>& segments) const {
    if (segments.empty()) return nullptr;
    // Several roots may share a name, so a root that lacks the rest of the path does not end the
    // search. With two roots named A of which only the second has a child B, /A/B finds the
    // second. A root already waiting to be destroyed is passed over.
    for (GameObject* root : host_.world().roots()) {
      if (root->name() != segments[0] || root->destroy_pending()) continue;
      GameObject* at = root;
      for (std::size_t i = 1; at && i < segments.size(); ++i) at = at->child(segments[i]);
      if (at) return at;
    }
    return nullptr;
  }

  static Place object_value(GameObject* o) { return read_only(Value(ObjectHandle{o ? o->id() : engine::Id{}})); }

  // The member step right after a leading name, which the services read themselves.
  const Step* member_after_head(std::size_t& next) const {
    // Sets next only when the first step is a member. Callers pass a local counter and copy it to
    // next once they accept the step; otherwise the step stays for apply() to run on the value.
    if (expr_.steps.empty() || expr_.steps[0].kind != Step::Kind::member) return nullptr;
    next = 1;
    return &expr_.steps[0];
  }

  std::optional<Place> named(std::size_t& next, std::string& error) {
    // The built-in names are tested before the type registry, so a registered type with the same
    // name as one of them is not reachable as NAME.static, though @NAME still finds it.
    const std::string& n = expr_.name;
    engine::World& w = host_.world();
    engine::Platform& p = host_.platform();
    if (n == "scene") {
      std::size_t after = 0;
      // Only .index is taken over. Any other step works on the scene name as a string, so
      // scene.length is the length of the name.
      if (const Step* s = member_after_head(after); s && s->name == "index") {
        next = after;
        return read_only(Value(w.scene_index()));
      }
      return read_only(Value(w.scene_name()));
    }
    if (n == "prefs") return prefs_place(next, error);
    if (n == "quitting") return read_only(Value(host_.quitting()));
    if (n == "vibrations") return read_only(Value(p.vibration_count()));
    if (n == "focus") return read_only(Value(p.has_focus()));
    if (n == "net") return read_only(Value(std::string(p.online() ? "online" : "offline")));
    if (n == "dt") return read_only(Value(host_.dt()));
    if (n == "urls") {
      ValueList list;
      for (const std::string& u : p.opened_urls()) list.emplace_back(u);
      return read_only(Value(std::move(list)));
    }
    if (n == "log") {
      const auto& lines = engine::log::captured();
      std::size_t after = 0;
      if (const Step* s = member_after_head(after); s && s->name == "last") {
        next = after;
        // With nothing logged the result is none rather than an error, so log.last.exists reads
        // false.
        return read_only(lines.empty() ? Value() : Value(lines.back()));
      }
      ValueList list;
      for (const std::string& line : lines) list.emplace_back(line);
      return read_only(Value(std::move(list)));
    }
    if (n == "clock") {
      std::size_t after = 0;
      if (const Step* s = member_after_head(after); s && s->name == "date") {
        next = after;
        return read_only(Value(ticks_to_date(p.clock_ticks())));
      }
      // Ticks do not fit an int; the game stores them as text too.
      return read_only(Value(std::to_string(p.clock_ticks())));
    }
    // Names that must be followed by one of their members.
    std::size_t after = 0;
    const Step* s = member_after_head(after);
    // Reports the members a name accepts. It serves both a missing member and an unknown one, so
    // each list passed to it must match the names tested below it.
    auto need = [&](std::initializer_list<std::string_view> members) -> std::optional<Place> {
      error = fmt::format("{} needs one of .{}", n, words_of(members));
      return std::nullopt;
    };
    if (n == "time") {
      if (!s) return need({"scale", "scaled", "real", "frame", "delta"});
      next = after;
      engine::Time& t = w.time();
      // The setter holds a reference to the world's Time, so it must not be called after that
      // world is gone. The same holds for the audio and screen setters below.
      if (s->name == "scale")
        return Place{Value(t.scale), [&t](const Value& v) -> std::string {
                       // is_number comes first because number() is meant for numeric values.
                       // Infinity and NaN need the isfinite test: NaN would pass the comparison
                       // with 0.
                       if (!v.is_number() || !std::isfinite(v.number()) || v.number() < 0)
                         return "time.scale needs a number of 0 or more";
                       t.scale = v.number();
                       return {};
                     }};
      if (s->name == "scaled") return read_only(Value(t.scaled));
      if (s->name == "real") return read_only(Value(t.real));
      if (s->name == "delta") return read_only(Value(t.delta));
      // A frame count beyond the range of int is given as a double instead of being cut down to a
      // wrong int.
      if (s->name == "frame")
        return read_only(t.frame <= std::numeric_limits<int>::max() ? Value(static_cast<int>(t.frame))
                                                                     : Value(static_cast<double>(t.frame)));
      return need({"scale", "scaled", "real", "frame", "delta"});
    }
    if (n == "audio") {
      if (!s || s->name != "master") return need({"master"});
      next = after;
      return Place{Value(w.master_volume), [&w](const Value& v) -> std::string {
                     // Written as a negated range so that NaN is refused too: its comparisons are
                     // false, which makes the negation true. Testing for below 0 or above 1 would
                     // let it through.
                     if (!v.is_number() || !(v.number() >= 0 && v.number() <= 1))
                       return "audio.master needs a number from 0 to 1";
                     w.master_volume = v.number();
                     return {};
                   }};
    }
    if (n == "screen") {
      if (!s) return need({"sleep", "width", "height"});
      next = after;
      if (s->name == "sleep")
        return read_only(
            Value(std::string(p.screen_sleep() == engine::Platform::ScreenSleep::never ? "never" : "system")));
      if (s->name == "width" || s->name == "height") {
        // Points at the side to be written, so one setter serves both width and height. The range
        // check before the write also keeps out NaN.
        float* side = s->name == "width" ? &w.screen_size.x : &w.screen_size.y;
        return Place{Value(static_cast<double>(*side)), [side](const Value& v) -> std::string {
                       if (!v.is_number() || !(v.number() >= 1 && v.number() <= 16384))
                         return "a screen side needs a number of pixels from 1 to 16384";
                       *side = static_cast<float>(v.number());
                       return {};
                     }};
      }
      return need({"sleep", "width", "height"});
    }
    if (n == "ads") {
      if (!s) return need({"calls", "interstitial", "rewarded"});
      next = after;
      if (s->name == "calls") {
        ValueList list;
        for (const std::string& c : host_.ad_calls()) list.emplace_back(c);
        return read_only(Value(std::move(list)));
      }
      if (s->name == "interstitial") return read_only(Value(host_.ad_settings().interstitial));
      if (s->name == "rewarded") return read_only(Value(host_.ad_settings().rewarded));
      return need({"calls", "interstitial", "rewarded"});
    }
    if (n == "input") {
      // What the vehicle controller reads: every source combined.
      if (!s) return need({"throttle", "steer", "brake", "handbrake"});
      next = after;
      const engine::DriveInput d = engine::input_sources(host_.world()).combined_drive();
      if (s->name == "throttle") return read_only(Value(d.throttle));
      if (s->name == "steer") return read_only(Value(d.steer));
      if (s->name == "brake") return read_only(Value(d.brake));
      if (s->name == "handbrake") return read_only(Value(d.handbrake));
      return need({"throttle", "steer", "brake", "handbrake"});
    }
    if (n == "drive") {
      if (!s) return need({"throttle", "steer", "brake", "handbrake"});
      next = after;
      // The host's own drive input alone, unlike input above, which reports it after the sources
      // are combined.
      const engine::DriveInput& d = host_.drive_input();
      if (s->name == "throttle") return read_only(Value(d.throttle));
      if (s->name == "steer") return read_only(Value(d.steer));
      if (s->name == "brake") return read_only(Value(d.brake));
      if (s->name == "handbrake") return read_only(Value(d.handbrake));
      return need({"throttle", "steer", "brake", "handbrake"});
    }
    // Type.static
    if (const engine::TypeInfo* type = engine::TypeRegistry::get().find(n)) {
      if (!s) {
        error = fmt::format("{} is a type: write @{} for its live instance or {}.NAME for a static", n, n, n);
        return std::nullopt;
      }
      next = after;
      const engine::StaticInfo* st = type->static_field(s->name);
      if (!st) {
        error = fmt::format("{} has no static named {}", n, s->name);
        return std::nullopt;
      }
      return Place{st->get(), [st](const Value& v) -> std::string {
                     std::string why;
                     // The value is converted to the static's declared kind before it is stored;
                     // if that fails the static keeps its old value and the reason comes back
                     // prefixed with its name.
                     auto c = coerce(v, st->kind, Kind::none, st->component_type, why);
                     if (!c) return st->name + " " + why;
                     st->set(*c);
                     return {};
                   }};
    }
    error = fmt::format("unknown name {}: not a console value (scene, prefs, time, ...) nor a registered type", n);
    return std::nullopt;
  }

  std::optional<Place> prefs_place(std::size_t& next, std::string& error) {
    engine::PrefsStore* store = host_.prefs();
    if (!store) {
      error = "there is no preferences store";
      return std::nullopt;
    }
    std::size_t after = 0;
    const Step* s = member_after_head(after);
    // Without a member, prefs lists the stored keys. With one, the member is the key, and a key
    // holding a '.', ':' or '[' has to be quoted, as in prefs."a.b".
    if (!s) {
      ValueList keys;
      for (const auto& e : store->list()) keys.emplace_back(e.key);
      return read_only(Value(std::move(keys)));
    }
    next = after;
    const std::string key = s->name;
    Value current;
    std::optional<engine::PrefsStore::Kind> kind;
    // A key that is not stored leaves both current and kind empty. It reads as none but can still
    // be assigned, which is how a new key is created.
    if (auto e = store->entry(key)) {
      kind = e->kind();
      if (auto* i = std::get_if<std::int32_t>(&e->value)) current = Value(static_cast<int>(*i));
      else if (auto* f = std::get_if<float>(&e->value)) current = Value(static_cast<double>(*f));
      else current = Value(std::get<std::string>(e->value));
    }
    // The key and its kind are copied into the setter, so the kind that counts is the one found
    // when the expression was evaluated.
    return Place{current, [store, key, kind](const Value& v) -> std::string {
                   using K = engine::PrefsStore::Kind;
                   // Assigning none deletes the key. This has to come before the kind checks,
                   // which would refuse none.
                   if (v.is_none()) {
                     store->delete_key(key);
                     return {};
                   }
                   // A stored key keeps its kind; a new one takes the kind the value is written in.
                   if (!kind && !v.is_number() && !v.is<std::string>())
                     return fmt::format("prefs.{}: the store holds ints, floats and strings, not {}", key,
                                        describe_kind(v));
                   // For a new key an int value makes an int32, a double a float32 and a string a
                   // string. For an existing key the stored kind decides: one stored as float32
                   // takes an int as well and stays a float.
                   K k = kind ? *kind : v.is<int>() ? K::int32 : v.is<double>() ? K::float32 : K::string;
                   std::string why;
                   switch (k) {
                     case K::int32:
                       if (auto c = coerce(v, Kind::integer, Kind::none, nullptr, why)) {
                         store->set_int(key, c->as<int>());
                         return {};
                       }
                       break;
                     case K::float32:
                       // The range is checked before the cast below, because converting a double
                       // outside the range of float is undefined behaviour in C++.
                       if (v.is_number() && !fits_float(v.number())) {
                         why = "needs a number a float can hold, not " + v.to_string();
                         break;
                       }
                       if (v.is_number()) {
                         store->set_float(key, static_cast<float>(v.number()));
                         return {};
                       }
                       why = "needs a number, not " + describe_kind(v);
                       break;
                     case K::string:
                       if (auto* str = v.get_if<std::string>()) {
                         store->set_string(key, *str);
                         return {};
                       }
                       why = "needs a string, not " + describe_kind(v);
                       break;
                   }
                   return fmt::format("prefs.{} is stored as {}: it {}", key, engine::kind_name(k), why);
                 }};
  }

  // --- the steps after it

  std::optional<Place> apply(const Place& at, const Step& step, std::size_t index, std::string& error) {
    const Value& v = at.value;
    // Handles are resolved again at each step, and one whose object no longer exists is treated
    // like an empty handle. An index step matches neither branch and falls through to list_item,
    // which answers that the value is not a list.
    if (auto* h = v.get_if<ObjectHandle>()) {
      GameObject* o = engine::resolve_object(h->id);
      if (!o) return on_nothing(step, index, error);
      if (step.kind == Step::Kind::member) return object_member(*o, step, index, error);
      if (step.kind == Step::Kind::component) return component_of(*o, step, index, error);
    }
    if (auto* h = v.get_if<ComponentHandle>()) {
      Component* c = engine::resolve_component(h->id);
      if (!c) return on_nothing(step, index, error);
      if (step.kind == Step::Kind::member) return component_member(*c, step, index, error);
      // A component step on a component looks on the same object, so @Car:Body finds the Body
      // beside the Car.
      if (step.kind == Step::Kind::component) return component_of(c->object(), step, index, error);
    }
    if (v.is_none()) return on_nothing(step, index, error);
    if (step.kind == Step::Kind::index) return list_item(at, step, index, error);
    if (step.kind == Step::Kind::member) return value_member(at, step, index, error);
    error = fmt::format("{} is {}, which has no components", so_far(index), describe_kind(v));
    return std::nullopt;
  }

  // A handle to nothing: only .exists reads; everything else says what was not there.
  std::optional<Place> on_nothing(const Step& step, std::size_t index, std::string& error) {
    // Must come before the messages, since this is the one step that succeeds on nothing. The
    // result is a plain false, read-only.
    if (step.kind == Step::Kind::member && step.name == "exists") return read_only(Value(false));
    if (index == 0 && expr_.head == Expression::Head::path)
      error = fmt::format("no object at {}", so_far(0));
    else if (index == 0 && expr_.head == Expression::Head::instance)
      error = fmt::format("no live instance of {}", expr_.name);
    else if (!missing_component_.empty() && index == missing_component_step_ + 1)
      error = missing_component_;
    else
      error = fmt::format("{} is none", so_far(index));
    return std::nullopt;
  }

  std::optional<Place> component_of(GameObject& o, const Step& step, std::size_t step_index, std::string& error) {
    const engine::TypeInfo* type = engine::TypeRegistry::get().find(step.name);
    if (!type) {
      error = fmt::format("unknown component type {}", step.name);
      return std::nullopt;
    }
    Component* c = o.get(*type);
    if (!c) {
      // None, so that `.exists` can ask; any other step says what was missing.
      missing_component_ = fmt::format("{} has no {}", o.path(), step.name);
      missing_component_step_ = step_index;
    }
    return read_only(Value(ComponentHandle{c ? c->id() : engine::Id{}}));
  }

  std::optional<Place> object_member(GameObject& object, const Step& step, std::size_t index, std::string& error) {
    const engine::Id id = object.id();
    // Wraps a setter so that it holds the object's id, not a pointer, and looks the object up at
    // the time of writing. If the object was destroyed after the evaluation, the write returns a
    // message instead of reaching freed memory.
    auto with = [id](auto fn) {
      return [id, fn](const Value& v) -> std::string {
        GameObject* o = engine::resolve_object(id);
        if (!o) return "the object is gone";
        return fn(*o, v);
      };
    };
    const std::string& m = step.name;
    if (m == "exists") return read_only(Value(true));
    if (m == "active")
      return Place{Value(object.active_self()), with([](GameObject& o, const Value& v) -> std::string {
                     if (!v.is<bool>()) return ".active needs true or false";
                     o.set_active(v.as<bool>());
                     return {};
                   })};
    // .active is the object's own flag and can be set; .visible is its state within the hierarchy
    // and is read-only.
    if (m == "visible") return read_only(Value(object.active_in_hierarchy()));
    if (m == "position")
      return Place{Value(object.position()), with([](GameObject& o, const Value& v) -> std::string {
                     if (!v.is<Vec3>()) return ".position needs (x, y, z)";
                     o.set_position(v.as<Vec3>());
                     return {};
                   })};
    // The two differ in what they read, a quaternion or angles in degrees. Writing goes through
    // the same conversion to a rotation, so both accept the same values.
    if (m == "rotation" || m == "euler") {
      Value now = m == "rotation" ? Value(object.rotation()) : Value(object.rotation().euler_deg());
      return Place{now, with([m](GameObject& o, const Value& v) -> std::string {
                     std::string why;
                     auto q = coerce(v, Kind::rotation, Kind::none, nullptr, why);
                     if (!q) return "." + m + " " + why;
                     o.set_rotation(q->as<Quat>());
                     return {};
                   })};
    }
    if (m == "forward") return read_only(Value(object.forward()));
    if (m == "scale")
      return Place{Value(object.local().scale), with([](GameObject& o, const Value& v) -> std::string {
                     if (!v.is<Vec3>()) return ".scale needs (x, y, z)";
                     // The scale is read and written in the object's local transform, without its
                     // parents.
                     o.local().scale = v.as<Vec3>();
                     return {};
                   })};
    if (m == "tag" || m == "name")
      return Place{Value(m == "tag" ? object.tag() : object.name()),
                   with([m](GameObject& o, const Value& v) -> std::string {
                     if (!v.is<std::string>()) return "." + m + " needs a string";
                     if (m == "tag") o.set_tag(v.as<std::string>());
                     else o.set_name(v.as<std::string>());
                     return {};
                   })};
    if (m == "path") return read_only(Value(object.path()));
    if (m == "persistent") return read_only(Value(object.persistent()));
    if (m == "parent") return object_value(object.parent());
    if (m == "children") {
      ValueList kids;
      for (GameObject* k : object.children()) kids.emplace_back(ObjectHandle{k->id()});
      return read_only(Value(std::move(kids)));
    }
    if (m == "components") {
      ValueList names;
      for (const auto& c : object.components()) names.emplace_back(std::string(c->type_name()));
      return read_only(Value(std::move(names)));
    }
    // component_member also tries this method and throws this message away, so it is seen only for
    // steps taken on an object itself.
    error = fmt::format(
        "{} is an object: it has no .{} (objects have .active .visible .position .rotation .euler .forward .scale "
        ".tag .name .path .exists .parent .children .components; a component is reached with :Type)",
        so_far(index), m);
    return std::nullopt;
  }

  std::optional<Place> component_member(Component& c, const Step& step, std::size_t index, std::string& error) {
    const engine::Id id = c.id();
    // Declared fields come first, so a field named enabled, object or type hides the built-in
    // property of that name.
    if (const engine::FieldInfo* f = c.type().field(step.name)) {
      Place out{f->get(c), nullptr};
      // A field without a setter, or one of kind event, stays readable but gets no set.
      if (f->set && f->kind != Kind::event) {
        out.set = [id, f](const Value& v) -> std::string {
          Component* target = engine::resolve_component(id);
          if (!target) return "the component is gone";
          std::string why;
          // Conversion comes before the field's own check, so the check sees the value in the form
          // that will be stored. If either fails, the component is left unchanged.
          auto value = coerce(v, f->kind, f->element, f->component_type, why);
          if (!value) return f->name + " " + why;
          if (why = refused(*f, *value); !why.empty()) return f->name + " " + why;
          f->set(*target, *value);
          return {};
        };
      }
      return out;
    }
    if (step.name == "enabled")
      return Place{Value(c.enabled()), [id](const Value& v) -> std::string {
                     Component* target = engine::resolve_component(id);
                     if (!target) return "the component is gone";
                     if (!v.is<bool>()) return ".enabled needs true or false";
                     target->set_enabled(v.as<bool>());
                     return {};
                   }};
    if (step.name == "object") return object_value(&c.object());
    if (step.name == "type") return read_only(Value(std::string(c.type_name())));
    // Anything else an object has, the component's object answers (@car.position).
    std::string object_error;
    // The object's setters come along too, so @Car.position can be written. Its error is kept
    // apart because the message below should speak of the component, which is what the user named.
    if (auto p = object_member(c.object(), step, index, object_error)) return p;
    error = fmt::format("{} is a {}: it has no field or property named {}", so_far(index), c.type_name(), step.name);
    return std::nullopt;
  }

  std::optional<Place> list_item(const Place& at, const Step& step, std::size_t index, std::string& error) {
    auto* list = at.value.get_if<ValueList>();
    if (!list) {
      error = fmt::format("{} is {}, not a list", so_far(index), describe_kind(at.value));
      return std::nullopt;
    }
    const long long n = static_cast<long long>(list->size());
    // A negative index counts from the end: with 3 items, -1 becomes 2 and -3 becomes 0, while -4
    // becomes -1 and is refused. In an empty list every index is out of range.
    const long long i = step.index < 0 ? n + step.index : step.index;
    if (i < 0 || i >= n) {
      error = fmt::format("{}[{}] is out of range: the list has {} item{}", so_far(index), step.index, n,
                          n == 1 ? "" : "s");
      return std::nullopt;
    }
    Place out{(*list)[static_cast<std::size_t>(i)], nullptr};
    if (at.set) {
      // An item is written by replacing it in a copy of the list and passing the whole list to the
      // parent's setter, so a field checks all its items again. The copy dates from the
      // evaluation: a change made to the list between then and the write is overwritten.
      ValueList whole = *list;
      auto parent = at.set;
      out.set = [whole, parent, i](const Value& v) mutable -> std::string {
        whole[static_cast<std::size_t>(i)] = v;
        return parent(Value(whole));
      };
    }
    return out;
  }

  // .x of a vector, .count of a list and the like; written through the value they belong to.
  std::optional<Place> value_member(const Place& at, const Step& step, std::size_t index, std::string& error) {
    const Value& v = at.value;
    const std::string& m = step.name;
    // Builds the place for one component of a vector or color. With a position of (1, 2, 3),
    // setting .position.x to 5 makes rebuild return (5, 2, 3), which goes to the setter of
    // .position. The other components are those read at evaluation.
    auto part = [&](float value, auto rebuild) -> Place {
      Place out{Value(value), nullptr};
      if (at.set) {
        auto parent = at.set;
        Value whole = v;
        out.set = [parent, whole, rebuild](const Value& nv) -> std::string {
          // The message names no field, since this setter does not know what it is part of.
          if (!nv.is_number() || !fits_float(nv.number())) return "needs a number a float can hold";
          return parent(rebuild(whole, static_cast<float>(nv.number())));
        };
      }
      return out;
    };
    if (v.is<Vec3>()) {
      const Vec3 p = v.as<Vec3>();
      if (m == "x") return part(p.x, [](const Value& w, float f) { Vec3 q = w.as<Vec3>(); q.x = f; return Value(q); });
      if (m == "y") return part(p.y, [](const Value& w, float f) { Vec3 q = w.as<Vec3>(); q.y = f; return Value(q); });
      if (m == "z") return part(p.z, [](const Value& w, float f) { Vec3 q = w.as<Vec3>(); q.z = f; return Value(q); });
      // Derived from all three components, so it has no setter: a length alone does not say which
      // vector is meant.
      if (m == "length") return read_only(Value(p.length()));
    } else if (v.is<Quat>()) {
      // No part of a rotation gets a setter, even when the rotation itself has one; it has to be
      // assigned as a whole.
      const Quat q = v.as<Quat>();
      if (m == "euler") return read_only(Value(q.euler_deg()));
      if (m == "x") return read_only(Value(q.x));
      if (m == "y") return read_only(Value(q.y));
      if (m == "z") return read_only(Value(q.z));
      if (m == "w") return read_only(Value(q.w));
    } else if (v.is<Color>()) {
      const Color c = v.as<Color>();
      if (m == "r") return part(c.r, [](const Value& w, float f) { Color k = w.as<Color>(); k.r = f; return Value(k); });
      if (m == "g") return part(c.g, [](const Value& w, float f) { Color k = w.as<Color>(); k.g = f; return Value(k); });
      if (m == "b") return part(c.b, [](const Value& w, float f) { Color k = w.as<Color>(); k.b = f; return Value(k); });
      if (m == "a") return part(c.a, [](const Value& w, float f) { Color k = w.as<Color>(); k.a = f; return Value(k); });
    } else if (auto* list = v.get_if<ValueList>()) {
      if (m == "count") return read_only(Value(static_cast<int>(list->size())));
    } else if (auto* s = v.get_if<std::string>()) {
      // Counts bytes, not characters, so text in UTF-8 with letters outside ASCII gives more than
      // the number of letters.
      if (m == "length") return read_only(Value(static_cast<int>(s->size())));
    }
    error = fmt::format("{} is {}: it has no .{}", so_far(index), describe_kind(v), m);
    return std::nullopt;
  }

  GameHost& host_;
  std::string_view text_;
  Expression expr_;
  // Set by component_of and read by on_nothing, the only state passed between steps besides the
  // current place. The step number ties the message to the place where the component was missing.
  std::string missing_component_;
  std::size_t missing_component_step_ = 0;
};

}  // namespace

// Each call uses a new evaluator, so no message from an earlier expression carries over. The text
// need only live until the call returns, as the result keeps its own copies of names and messages.
Evaluation evaluate(GameHost& host, std::string_view text) { return Evaluator(host, text).run(); }

}  // namespace app::console
