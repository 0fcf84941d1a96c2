/*
 * Runs console scripts against a game host, one line at a time. A line is split into words, its
 * first word is looked up in a table, and the matching method of a short-lived Commands object
 * does the work on the Console's shared state: frame count, expectations, failures and errors.
 * Commands that let game time pass do it through frame(), which enforces the frame limit and
 * notices scenes that failed to load. A command that cannot go on throws ScriptError, which
 * run_line() turns into a message and an error status; an unmet expectation is counted and the
 * script continues.
 */
#include "app/console.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/console_expr.h"
#include "app/console_file.h"
#include "app/console_value.h"
#include "app/console_words.h"
#include "app/game_host.h"
#include "app/monkey.h"
#include "app/restart_soak.h"
#include "app/tap_target.h"
#include "autopilot/pilot.h"
#include "engine/base/log.h"
#include "engine/components/key_bindings.h"
#include "engine/components/ui.h"
#include "engine/components/ui_input.h"
#include "engine/core/graphics_settings.h"
#include "engine/platform/clock.h"
#include "engine/prefs/prefs_store.h"
#include "engine/window/keys_and_pad.h"

namespace app::console {
namespace {

using engine::Component;
using engine::ComponentHandle;
using engine::GameObject;
using engine::ObjectHandle;
using engine::Value;

// Thrown by a command that cannot go on; becomes `FILE:LINE: message` and status 2.
struct ScriptError {
  std::string message;
};

[[noreturn]] void fail(std::string message) { throw ScriptError{std::move(message)}; }

// Slack for time summed from steps: ten steps of 0.1 add up to slightly less than 1, and without
// it `advance 1` would run an eleventh frame.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

struct Console::Line {
  // A reference, so the file name must outlive the line; run_line() keeps both within one call.
  const std::string& file;
  int number;
  std::vector<Word> words;
  std::string where() const { return fmt::format("{}:{}", file, number); }
};

// The commands, with the console's state at hand.
struct Commands {
  Console& c;
  const Console::Line& line;
  // The same words as line.words. Word 0 is the command itself, so arguments start at index 1.
  const std::vector<Word>& w;

  GameHost& host() { return c.host_; }
  engine::World& world() { return c.host_.world(); }

  // --- arguments

  void arity(std::size_t min_words, std::size_t max_words, std::string_view usage) {
    // The counts include the command word: arity(2, 3, ...) accepts one or two arguments. The
    // methods index `w` without further checks, so this has to come first.
    if (w.size() < min_words || w.size() > max_words) fail(fmt::format("usage: {}", usage));
  }

  double number_arg(std::size_t i, std::string_view what) {
    auto v = parse_number(w[i].raw);
    // A quoted number is a string to the console and is refused, even when its digits would parse.
    if (!v || w[i].quoted) fail(fmt::format("{} needs a number, not {}", what, w[i].raw));
    return v->number();
  }

  // Accepts only a number that parses as an int, so the result is within int range although the
  // return type is wider.
  long long whole_arg(std::size_t i, std::string_view what) {
    auto v = parse_number(w[i].raw);
    if (!v || w[i].quoted || !v->is<int>()) fail(fmt::format("{} needs a whole number, not {}", what, w[i].raw));
    return v->as<int>();
  }

  // Fails with the evaluator's own message when the expression leads nowhere, so callers can use
  // the place without a check.
  Place place_of(std::size_t i) {
    Evaluation e = evaluate(host(), w[i].raw);
    if (!e.place) fail(e.error);
    return std::move(*e.place);
  }

  // A value as written, or else what an expression reads (`set /A.position /B.position`).
  Value value_arg(std::size_t i) {
    // Three outcomes: the word is a value; it looks like one but is refused, and `why` says the
    // reason; or it is no value at all and is tried as an expression.
    std::string why;
    if (auto v = parse_value(w[i].raw, &why)) return *v;
    if (!why.empty()) fail(fmt::format("the value is refused: {}", why));
    std::string parse_error;
    // Parsing separately first lets the message tell a word that is no expression from a sound
    // expression that finds nothing at the moment.
    if (!parse_expression(w[i].raw, parse_error))
      fail(fmt::format("{} is not a value (strings need quotes) nor an expression: {}", w[i].raw, parse_error));
    Evaluation e = evaluate(host(), w[i].raw);
    if (!e.place) fail(fmt::format("{} is not a value (strings need quotes), and as an expression: {}", w[i].raw, e.error));
    return e.place->value;
  }

  // A component stands for the object it sits on, so a path that ends in a component works
  // wherever an object is wanted. Handles are resolved again here, because the target may be gone.
  GameObject* object_arg(std::size_t i) {
    Place p = place_of(i);
    if (auto* h = p.value.get_if<ObjectHandle>()) {
      if (GameObject* o = engine::resolve_object(h->id)) return o;
      fail(fmt::format("no object at {}", w[i].raw));
    }
    if (auto* h = p.value.get_if<ComponentHandle>()) {
      if (Component* comp = engine::resolve_component(h->id)) return &comp->object();
      fail(fmt::format("{} is none", w[i].raw));
    }
    fail(fmt::format("{} is {}, not an object", w[i].raw, describe_kind(p.value)));
  }

  // --- frames

  // Runs one frame unless the game has quit; false when it has.
  bool frame() {
    if (host().quitting()) {
      // Told once per console, so a script with many waits after a quit does not repeat the
      // message for each of them.
      if (!c.told_quit_) c.err_ << line.where() << ": the game has quit; no more frames run\n";
      c.told_quit_ = true;
      return false;
    }
    // A negative limit means none. The check comes before the step, so with a limit of 100 exactly
    // 100 frames run and asking for one more fails.
    if (c.limits.max_frames >= 0 && c.frames_ >= c.limits.max_frames)
      fail(fmt::format("the frame limit of {} is reached", c.limits.max_frames));
    host().step();
    ++c.frames_;
    check_scene_loads();
    return true;
  }

  void check_scene_loads() {
    const auto& failed = host().failed_scene_files();
    // The host's list is compared with the number already seen. That number is raised before
    // failing, so the same failure is not reported again by a later frame.
    if (failed.size() > c.scene_failures_seen_) {
      c.scene_failures_seen_ = failed.size();
      fail(fmt::format("the scene file {} did not load (its errors are in the log)", failed.back()));
    }
  }

  // --- run control

  Status boot() {
    arity(1, 1, "boot");
    // An empty build order often follows from a setup error, so the first of those is given as the
    // reason when there is one.
    if (world().build_order().empty()) {
      const auto& errors = host().setup_errors();
      fail(errors.empty() ? std::string("nothing to boot: the build order is empty")
                          : "nothing to boot: " + errors.front());
    }
    const bool ok = host().boot();
    // Comes before the test of `ok`, because its message names the file that failed while the one
    // below can give only the scene's name.
    check_scene_loads();
    if (!ok) fail(fmt::format("boot: the scene \"{}\" did not load", world().build_order()[0].name));
    return Status::ok;
  }

  Status load() {
    arity(2, 2, "load NAME | load INDEX");
    auto index = parse_number(w[1].raw);
    // Only a bare whole number is an index: `load 2` takes the third scene, while `load "2"` looks
    // for a scene of that name.
    if (!w[1].quoted && index && index->is<int>()) {
      if (!world().request_load(index->as<int>()))
        fail(fmt::format("no scene at build index {} (the build order has {})", index->as<int>(),
                         world().build_order().size()));
    } else if (!world().request_load(w[1].text)) {
      // Lists the names that would have worked, so a misspelling can be corrected from the message
      // alone.
      std::string names;
      for (const auto& s : world().build_order()) names += (names.empty() ? "" : ", ") + s.name;
      fail(fmt::format("no scene named \"{}\" in the build order ({})", w[1].text, names));
    }
    return Status::ok;
  }

  // A wait of `seconds` of real time, refused when it is past the limits at the current step.
  double bounded_wait(std::size_t i, std::string_view what) {
    const double seconds = number_arg(i, what);
    if (seconds < 0) fail(fmt::format("{} needs seconds of 0 or more", what));
    if (seconds > max_wait_seconds)
      fail(fmt::format("{} takes at most {} seconds, not {}", what, max_wait_seconds, w[i].raw));
    // Rounded up because a part of a step still costs a whole frame: 1 second at a step of 0.03 is
    // 33.3 steps, so 34 frames. A small step can therefore refuse a wait whose seconds are within
    // the limit.
    const double frames = std::ceil(seconds / host().dt());
    if (frames > static_cast<double>(max_command_frames))
      fail(fmt::format("{} {} at a step of {} s is {} frames, more than the {} one command may run", what, w[i].raw,
                       host().dt(), frames, max_command_frames));
    return seconds;
  }

  Status frames() {
    arity(2, 2, "frames N");
    const long long n = whole_arg(1, "frames");
    if (n < 0) fail("frames needs a count of 0 or more");
    if (n > max_command_frames) fail(fmt::format("frames takes at most {} frames, not {}", max_command_frames, n));
    // A quit ends the loop early but is not an error: frame() has told the user, and the command
    // still returns ok.
    for (long long i = 0; i < n; ++i)
      if (!frame()) break;
    return Status::ok;
  }

  Status advance() {
    arity(2, 2, "advance SECONDS");
    const double seconds = bounded_wait(1, "advance");
    // The target is set once in real time, not as a number of frames, so the length of the wait
    // follows the clock the world reports.
    const double until = world().time().real + seconds;
    while (world().time().real + kTimeEpsilon < until)
      if (!frame()) break;
    return Status::ok;
  }

  Status dt() {
    arity(2, 2, "dt SECONDS");
    const double seconds = number_arg(1, "dt");
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(seconds >= min_dt && seconds <= max_dt))
      fail(fmt::format("dt needs a step from {} to {} second, not {}", min_dt, max_dt, w[1].raw));
    host().set_dt(seconds);
    return Status::ok;
  }

  Status quit() {
    arity(1, 1, "quit");
    host().quit();
    return Status::ok;
  }

  // --- acting

  Status press() {
    arity(2, 3, "press PATH [ARG]");
    GameObject* o = object_arg(1);
    const std::string path = o->path();
    std::optional<double> slider_at;
    if (w.size() == 3) {
      // On an inactive object this stays null, which skips the argument checks and leaves it to
      // find_tap_target() below to say why the object cannot be tapped.
      Component* target = o->active_in_hierarchy() ? engine::ui::interactable_of(*o) : nullptr;
      if (dynamic_cast<engine::Slider*>(target)) {
        slider_at = number_arg(2, "press on a slider");
        // The point is a fraction of the slider's width, not a value in the slider's own range.
        if (!(*slider_at >= 0 && *slider_at <= 1)) fail("press on a slider takes a point from 0 (left) to 1 (right)");
      } else if (target && !dynamic_cast<engine::InputField*>(target)) {
        fail(fmt::format("{} is a button: press takes no argument", path));
      }
    }
    // Works out where a player would touch, and refuses with a reason when no such point exists;
    // nothing has been changed in the game up to here.
    const TapTarget tap = find_tap_target(world(), *o, slider_at);
    if (!tap.ok()) fail(tap.refusal);
    engine::ui::tap(world(), tap.point);
    // Looks at what the tap target is, not at the object named in the command, so text goes into
    // the field that was really tapped.
    auto* field = dynamic_cast<engine::InputField*>(tap.target);
    if (field && w.size() == 3) {
      // Typed in full and confirmed, as a player does on the keyboard.
      field->set_text("");
      field->insert_text(w[2].text);
      field->submit();
    }
    frame();  // the tap is the first thing of a frame, as in the windowed loop
    return Status::ok;
  }

  // Prefers the instance the type itself publishes, and searches the world for the first one only
  // when there is none. With several instances in a scene, a path picks out a particular one.
  Component* live_instance(std::string_view type_name) {
    const engine::TypeInfo* type = engine::TypeRegistry::get().find(type_name);
    if (!type) fail(fmt::format("unknown type {}", type_name));
    Component* comp = type->published_instance ? type->published_instance() : nullptr;
    if (!comp) comp = world().find_first(*type);
    if (!comp) fail(fmt::format("no live instance of {}", type_name));
    return comp;
  }

  Status call() {
    arity(2, 3, "call TYPE.HANDLER [ARG]");
    const std::string& target = w[1].raw;
    // The last dot splits off the handler, so earlier dots stay in the left part. Refusing an
    // empty side also guarantees that left[0] below exists.
    const auto dot = target.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
      fail(fmt::format("call needs TYPE.HANDLER, not {}", target));
    const std::string left = target.substr(0, dot);
    const std::string handler = target.substr(dot + 1);
    Component* comp = nullptr;
    // A leading @ or / marks an expression, which must give a component; anything else is taken as
    // a bare type name.
    if (left[0] == '@' || left[0] == '/') {
      Evaluation e = evaluate(host(), left);
      if (!e.place) fail(e.error);
      auto* h = e.place->value.get_if<ComponentHandle>();
      comp = h ? engine::resolve_component(h->id) : nullptr;
      if (!comp) fail(fmt::format("{} is not a live component", left));
    } else {
      comp = live_instance(left);
    }
    const engine::HandlerInfo* info = comp->type().handler(handler);
    if (!info) {
      std::string names;
      // Walks up through the base types, so the list includes inherited handlers.
      for (const engine::TypeInfo* t = &comp->type(); t; t = t->base)
        for (const auto& h : t->handlers) names += (names.empty() ? "" : ", ") + h.name;
      fail(fmt::format("{} has no handler named {}{}", comp->type_name(), handler,
                       names.empty() ? std::string(" (it has none)") : " (it has " + names + ")"));
    }
    Value arg;
    using engine::Kind;
    // The handler's declared kind decides how the word is read, so an argument of the wrong kind
    // is refused here and the handler is not called.
    if (info->argument == Kind::none) {
      if (w.size() == 3) fail(fmt::format("{} takes no argument", handler));
    } else {
      if (w.size() < 3) fail(fmt::format("{} needs an argument ({})", handler, engine::kind_name(info->argument)));
      switch (info->argument) {
        case Kind::integer: arg = Value(static_cast<int>(whole_arg(2, handler))); break;
        case Kind::real:
          arg = Value(number_arg(2, handler));
          // The number was read as a double; one too large for a float would not survive the
          // narrowing.
          if (!fits_float(arg.number())) fail(fmt::format("{} does not fit a float", w[2].raw));
          break;
        case Kind::boolean:
          if (w[2].raw != "true" && w[2].raw != "false") fail(fmt::format("{} needs true or false", handler));
          arg = Value(w[2].raw == "true");
          break;
        case Kind::string: arg = Value(w[2].text); break;
        default: fail(fmt::format("{} takes an argument the console cannot give", handler));
      }
    }
    // An exception thrown by the handler passes through here and is caught in run_line(), which
    // ends the line with an error.
    info->call(*comp, arg);
    return Status::ok;
  }

  Status set() {
    arity(3, 3, "set EXPR VALUE");
    // The target is resolved before the value is read, so a wrong target is reported first and an
    // error in either leaves the game unchanged.
    Place p = place_of(1);
    if (!p.set) fail(fmt::format("{} cannot be set", w[1].raw));
    const Value v = value_arg(2);
    // An empty answer means the value was taken; otherwise it holds the reason for refusing it.
    if (std::string why = p.set(v); !why.empty()) fail(fmt::format("cannot set {}: {}", w[1].raw, why));
    return Status::ok;
  }

  Status place() {
    arity(4, 4, "place PATH at PATH2");
    if (w[2].raw != "at") fail("usage: place PATH at PATH2");
    GameObject* what = object_arg(1);
    GameObject* where = object_arg(3);
    // Takes over position and rotation together, so the object also faces the way the other one
    // does.
    what->set_pose(where->position(), where->rotation());
    return Status::ok;
  }

  Status drive() {
    // Starts from the input in force, so `drive throttle 1` followed by `drive steer 0.5` keeps
    // the throttle down. A bare `drive` resets everything.
    engine::DriveInput d = host().drive_input();
    if (w.size() == 1) d = engine::DriveInput{};  // lets go of everything
    // The command word plus whole name and value pairs makes an odd count, so an even one means
    // that a name or a value is missing.
    if (w.size() % 2 == 0) fail("usage: drive [throttle T] [steer S] [brake B] [handbrake 0|1]");
    for (std::size_t i = 1; i + 1 < w.size(); i += 2) {
      const std::string& what = w[i].raw;
      if (what == "handbrake") {
        if (w[i + 1].raw == "1" || w[i + 1].raw == "true") d.handbrake = true;
        else if (w[i + 1].raw == "0" || w[i + 1].raw == "false") d.handbrake = false;
        else fail("handbrake is 0 or 1");
        continue;
      }
      float* input = what == "throttle" ? &d.throttle : what == "steer" ? &d.steer : what == "brake" ? &d.brake : nullptr;
      if (!input) fail(fmt::format("drive has no input named {} (throttle, steer, brake, handbrake)", what));
      const double v = number_arg(i + 1, what);
      const double low = input == &d.brake ? 0 : -1;  // a pedal pressed backwards means nothing
      // The negated range refuses NaN as well. A bad pair stops the command before
      // set_drive_input(), so earlier pairs on the same line have no effect either.
      if (!(v >= low && v <= 1)) fail(fmt::format("{} is from {} to 1", what, low));
      *input = static_cast<float>(v);
    }
    host().set_drive_input(d);
    return Status::ok;
  }

  // A key as the window hears it, by its scancode name: offered to the rebinding screen first,
  // else held or let go through the key bindings (the keyboard's part of the input sources).
  Status key() {
    arity(3, 3, "key NAME down|up");
    const std::string& name = w[1].text;
    // SDL's own table decides which names exist, so a misspelt key fails here instead of being
    // held without any effect.
    if (SDL_GetScancodeFromName(name.c_str()) == SDL_SCANCODE_UNKNOWN)
      fail(fmt::format("no key is named \"{}\" (scancode names: W, Space, Left Shift, Up, ...)", name));
    const bool down = w[2].raw == "down";
    if (!down && w[2].raw != "up") fail("usage: key NAME down|up");
    // F11 is the window's own: it switches fullscreen and is never bound or held.
    if (name == "F11") {
      if (down) engine::set_fullscreen_from_window(!engine::graphics_settings().fullscreen);
      return Status::ok;
    }
    // A press the rebinding screen takes goes no further: the key is not added to the held ones
    // and cannot also steer. Releases are not offered.
    if (down && engine::offer_key(name)) return Status::ok;
    // The set lives in the host, so a key stays down over the following lines until its own `up`.
    // Releasing a key that is not held does nothing.
    if (down) host().held_keys.insert(name);
    else host().held_keys.erase(name);
    // Driving and walking are worked out afresh from all held keys, not from the one that changed,
    // so letting go of one of two keys leaves the other at work.
    engine::window::DriveKeys keys = engine::window::keys_held(host().held_keys, engine::key_bindings());
    engine::input_sources(world()).set_drive(engine::InputSources::keys_and_pad,
                                            engine::window::drive_from_keys_and_pad(keys, {}));
    engine::input_sources(world()).set_walk(engine::InputSources::keys_and_pad,
                                           engine::window::walk_from_keys_and_pad(keys, {}));
    return Status::ok;
  }

  // A pad button or trigger pressed, for the rebinding screen.
  Status pad() {
    arity(2, 2, "pad NAME");
    const std::string& name = w[1].text;
    // SDL treats the triggers as axes, not buttons, so its button lookup does not know them and
    // they are named here.
    if (SDL_GameControllerGetButtonFromString(name.c_str()) == SDL_CONTROLLER_BUTTON_INVALID &&
        name != "lefttrigger" && name != "righttrigger")
      fail(fmt::format("no pad control is named \"{}\" (a, x, y, b, leftshoulder, righttrigger, dpleft, ...)", name));
    // Unlike a key, a pad control is not held here for driving, so with no listener the command
    // would do nothing and is an error.
    if (!engine::offer_pad_control(name)) fail("nothing listens for a pad control (the rebinding screen is not waiting)");
    return Status::ok;
  }

  Status focus() {
    arity(2, 2, "focus lost | focus gained");
    if (w[1].raw == "lost") world().notify_focus(false);
    else if (w[1].raw == "gained") world().notify_focus(true);
    else fail("usage: focus lost | focus gained");
    return Status::ok;
  }

  Status net() {
    arity(2, 2, "net online | net offline | net auto");
    // The override is optional: true and false force an answer, and `auto` removes it.
    if (w[1].raw == "online") host().platform().set_network_override(true);
    else if (w[1].raw == "offline") host().platform().set_network_override(false);
    else if (w[1].raw == "auto") host().platform().set_network_override(std::nullopt);
    else fail("usage: net online | net offline | net auto");
    return Status::ok;
  }

  Status ads() {
    arity(3, 3, "ads interstitial ready|none | ads rewarded watch|close|unavailable");
    if (!valid_ad_setting(w[1].raw, w[2].raw))
      fail("usage: ads interstitial ready|none | ads rewarded watch|close|unavailable");
    // The settings are copied, changed in one field and handed back whole, so the other ad format
    // keeps its answer.
    AdSettings s = host().ad_settings();
    (w[1].raw == "interstitial" ? s.interstitial : s.rewarded) = w[2].raw;
    host().set_ad_settings(s);
    return Status::ok;
  }

  Status clock() {
    arity(2, 3, "clock TICKS | clock +SECONDS | clock -SECONDS | clock YYYY-MM-DD [HH:MM[:SS]] | clock system");
    engine::Platform& p = host().platform();
    const std::string& a = w[1].raw;
    // The forms are told apart in a fixed order: the word `system`, a leading sign, digits alone,
    // and last a date. A time of day makes three words, so it can go only with a date.
    if (w.size() == 2 && a == "system") {
      p.unpin_clock();
      return Status::ok;
    }
    if (w.size() == 2 && (a[0] == '+' || a[0] == '-')) {
      auto v = parse_number(std::string_view(a).substr(1));
      if (!v) fail(fmt::format("clock {}: seconds expected after the sign", a));
      // The size is limited before the sign is applied, so the bound is the same in both
      // directions.
      if (v->number() > max_clock_move_seconds)
        fail(fmt::format("clock {}: the clock moves at most {} seconds (a hundred years) at a time", a,
                         max_clock_move_seconds));
      p.move_clock(a[0] == '-' ? -v->number() : v->number());
      return Status::ok;
    }
    if (w.size() == 2 && a.find_first_not_of("0123456789") == std::string::npos) {
      std::uint64_t ticks = 0;
      auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), ticks);
      // The word is known to be all digits by now, so the error left to catch is a number too
      // large for 64 bits.
      if (ec != std::errc() || end != a.data() + a.size()) fail(fmt::format("clock {}: too many ticks", a));
      p.set_clock_ticks(ticks);
      return Status::ok;
    }
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char dash1 = 0, dash2 = 0, tail = 0;
    std::istringstream date(a);
    date >> year >> dash1 >> month >> dash2 >> day;
    // Reading one more character must fail; otherwise something follows the day, as in
    // `2024-05-01x`, and the date is refused.
    bool ok = date && dash1 == '-' && dash2 == '-' && !(date >> tail);
    if (ok && w.size() == 3) {
      char colon1 = 0, colon2 = ':';
      std::istringstream time(w[2].raw);
      time >> hour >> colon1 >> minute;
      ok = time && colon1 == ':';
      // Seconds are optional: after `12:30` the read of the second colon fails, `ok` stays true
      // and the seconds stay 0. Once that colon is there a number must follow, so `12:30:` is
      // refused.
      if (ok && time >> colon2) ok = colon2 == ':' && static_cast<bool>(time >> second) && !(time >> tail);
      ok = ok && hour < 24 && minute < 60 && second < 60;
    }
    // Zero stands for "no date": it is given when the parsing failed, and a conversion that yields
    // 0 is refused in the same way.
    const std::uint64_t ticks = ok ? engine::ticks_from_date(year, month, day, hour, minute, second) : 0;
    if (ticks == 0) fail(fmt::format("clock: {} is not ticks, +SECONDS, -SECONDS or a date", join_raw(w, 1)));
    p.set_clock_ticks(ticks);
    return Status::ok;
  }

  // The host may have no store, so the prefs commands go through here and fail with a message
  // instead of using a null pointer.
  engine::PrefsStore& store() {
    if (!host().prefs()) fail("there is no preferences store");
    return *host().prefs();
  }

  Status prefs() {
    if (w.size() < 2) fail("usage: prefs clear | prefs set KEY int|float|string VALUE | prefs delete KEY | prefs save");
    const std::string& what = w[1].raw;
    // Each form checks its own word count, so the usage shown is that of the form being written.
    if (what == "clear") {
      arity(2, 2, "prefs clear");
      store().clear();
    } else if (what == "save") {
      arity(2, 2, "prefs save");
      // Setting and deleting do not call save() here; a script that needs the commit asks for it
      // with this form.
      if (!store().save()) fail("the store could not commit (see the log)");
    } else if (what == "delete") {
      arity(3, 3, "prefs delete KEY");
      store().delete_key(w[2].text);
    } else if (what == "set") {
      arity(5, 5, "prefs set KEY int|float|string VALUE");
      const std::string& key = w[2].text;
      const std::string& kind = w[3].raw;
      if (kind == "int") {
        // whole_arg() has already refused what does not fit an int, so the narrowing loses
        // nothing.
        store().set_int(key, static_cast<std::int32_t>(whole_arg(4, "prefs set KEY int")));
      } else if (kind == "float") {
        const double v = number_arg(4, "prefs set KEY float");
        if (!fits_float(v)) fail(fmt::format("prefs set: {} does not fit a float", w[4].raw));
        store().set_float(key, static_cast<float>(v));
      } else if (kind == "string") {
        store().set_string(key, w[4].text);
      } else {
        fail(fmt::format("prefs set: the kind is int, float or string, not {}", kind));
      }
    } else {
      fail("usage: prefs clear | prefs set KEY int|float|string VALUE | prefs delete KEY | prefs save");
    }
    return Status::ok;
  }

  // --- inspecting

  Status get() {
    arity(2, 2, "get EXPR");
    Place p = place_of(1);
    c.out_ << w[1].raw << " = " << format_value(p.value) << "\n";
    return Status::ok;
  }

  struct Expectation {
    // The index of the expression's word, not its value, so that wait_for() can evaluate it again
    // before every frame.
    std::size_t expr = 1;
    Op op = Op::eq;
    Value expected;
    double tolerance = default_tolerance;
  };

  // EXPR OP VALUE [TOL] from word `first` on, ending before `end`.
  Expectation expectation(std::size_t first, std::size_t end, std::string_view usage) {
    // Three words are EXPR OP VALUE, and a fourth is the tolerance.
    if (end - first != 3 && end - first != 4) fail(fmt::format("usage: {}", usage));
    Expectation e;
    e.expr = first;
    auto op = parse_op(w[first + 1].raw);
    if (!op) fail(fmt::format("{} is not a comparison (== != < <= > >=)", w[first + 1].raw));
    e.op = *op;
    // Read once, before any waiting. When the right side is an expression, `until` compares
    // against what it gave at the start, even if that changes during the wait.
    e.expected = value_arg(first + 2);
    if (end - first == 4) {
      e.tolerance = number_arg(first + 3, "the tolerance");
      if (e.tolerance < 0) fail("the tolerance cannot be negative");
    }
    return e;
  }

  // Repeats the words as the script wrote them, so a message can be matched with its line; the
  // tolerance is left out.
  std::string stated(const Expectation& e) const {
    return fmt::format("{} {} {}", w[e.expr].raw, op_text(e.op), w[e.expr + 2].raw);
  }

  Status expect() {
    Expectation e = expectation(1, w.size(), "expect EXPR OP VALUE [TOL]");
    Place p = place_of(e.expr);
    Comparison r = compare(p.value, e.op, e.expected, e.tolerance);
    // Values that cannot be compared are a mistake in the script and stop the command as an error,
    // before it is counted as an expectation.
    if (!r.error.empty()) fail(r.error);
    ++c.expectations_;
    if (r.holds) return Status::ok;
    ++c.failures_;
    c.err_ << line.where() << ": expected " << stated(e) << ", got " << format_value(p.value) << "\n";
    // A failed expectation is not an error: later lines still run, and the exit status becomes 1
    // unless an error makes it 2.
    return Status::failed;
  }

  Status until() { return wait_for(1, "until EXPR OP VALUE [TOL] [within SECONDS]", nullptr); }

  // The autopilot plays until the expectation holds: each frame it looks at the screen and
  // answers with the player's input, which goes where the console's own goes.
  Status autopilot() {
    std::size_t u = 1;
    while (u < w.size() && w[u].raw != "until") ++u;
    if (u == w.size()) fail("usage: autopilot MODE [ARG] until EXPR OP VALUE [TOL] [within SECONDS]");
    std::vector<std::string> words;
    // The words before `until` describe the pilot; those after it are read by wait_for() exactly
    // as for the `until` command.
    for (std::size_t i = 1; i < u; ++i) words.push_back(w[i].text);
    std::string error;
    std::optional<::autopilot::Pilot> pilot = ::autopilot::Pilot::make(words, error);
    if (!pilot) fail(error);
    // Lets go of everything the pilot may be holding, including the driving and walking input set
    // for it. Without this the car or player would keep moving after the command.
    auto let_go = [&] {
      pilot->let_go(world());
      host().set_drive_input({});
      engine::input_sources(world()).set_walk(engine::InputSources::console, {});
    };
    Status status = Status::ok;
    try {
      status = wait_for(u + 1, "autopilot MODE [ARG] until EXPR OP VALUE [TOL] [within SECONDS]", [&] {
        const ::autopilot::Action a = pilot->act(world(), static_cast<float>(host().dt()));
        if (a.drive != host().drive_input()) host().set_drive_input(a.drive);
        engine::input_sources(world()).set_walk(engine::InputSources::console, a.walk);
      });
    } catch (...) {
      let_go();
      throw;
    }
    let_go();
    return status;
  }

  // Runs frames until the expectation from word `first` on holds; `before_frame` acts first.
  Status wait_for(std::size_t first, std::string_view usage, const std::function<void()>& before_frame) {
    // `end` is one past the last word of the expectation. For `until X == 1 within 5` it starts at
    // 6, the word at 4 is "within", and it drops to 4, leaving X == 1.
    std::size_t end = w.size();
    double within = 60;
    if (end >= first + 2 && w[end - 2].raw == "within") {
      within = bounded_wait(end - 1, "within");
      end -= 2;
    }
    if (end < first) fail(fmt::format("usage: {}", usage));
    Expectation e = expectation(first, end, usage);
    std::string parse_error;
    // The loop takes a failed evaluation as "not yet", so a syntax error has to be caught here or
    // it would wait out the whole time.
    if (!parse_expression(w[e.expr].raw, parse_error)) fail(parse_error);
    ++c.expectations_;
    // Measured in real time from here, so frames run by earlier lines do not shorten the wait.
    const double deadline = world().time().real + within;
    std::string last;
    for (;;) {
      // Until it holds, an object that is not there yet is only "not yet".
      Evaluation now = evaluate(host(), w[e.expr].raw);
      if (now.place) {
        Comparison r = compare(now.place->value, e.op, e.expected, e.tolerance);
        if (!r.error.empty()) fail(r.error);
        if (r.holds) return Status::ok;
        last = format_value(now.place->value);
      } else {
        // Kept for the message, so a wait that runs out can say that the object never appeared and
        // not just that the values differed.
        last = now.error;
      }
      // The time is tested after the expectation, so `within 0` still checks once and the state
      // left by the last frame gets its check.
      if (world().time().real + kTimeEpsilon >= deadline) break;
      // The input is set just before the frame that uses it, and not at all when the expectation
      // already holds.
      if (before_frame) before_frame();
      // A quit leaves the loop like a timeout and counts as a failure, since the expectation was
      // not met.
      if (!frame()) break;
    }
    ++c.failures_;
    c.err_ << line.where() << ": waited " << within << " s for " << stated(e) << ", got " << last << "\n";
    return Status::failed;
  }

  // --- soak runs

  // The longest monkey run one command takes: a week of game time.
  static constexpr double kMaxMonkeySeconds = 7 * 86400.0;

  Status monkey() {
    arity(3, 3, "monkey SECONDS SEED");
    const double seconds = number_arg(1, "monkey");
    // The negated range refuses NaN along with zero, negative and too long runs.
    if (!(seconds > 0 && seconds <= kMaxMonkeySeconds))
      fail(fmt::format("monkey plays from more than 0 to {} seconds, not {}", kMaxMonkeySeconds, w[1].raw));
    const long long seed = whole_arg(2, "the seed");
    if (seed < 0) fail("the seed is a whole number of 0 or more");
    Monkey m(host(), static_cast<std::uint64_t>(seed));
    // The monkey gets its frames from frame(), so the frame limit, the quit check and the scene
    // load check hold during the soak as well.
    const MonkeyReport report = m.run(seconds, [this] { return frame(); }, c.out_);
    print_report(report, c.out_);
    ++c.expectations_;
    if (report.ok()) return Status::ok;
    ++c.failures_;
    c.err_ << line.where() << ": the monkey stopped short, saw growth or a damaged store (see its report)\n";
    return Status::failed;
  }

  Status restarts() {
    arity(2, 3, "restarts N [SETTLE_SECONDS]");
    const long long n = whole_arg(1, "restarts");
    if (n < 1 || n > 100000) fail("restarts takes from 1 to 100000 restarts");
    // Without a second argument the settling time is 2 seconds.
    const double settle = w.size() == 3 ? number_arg(2, "the settling time") : 2.0;
    if (!(settle >= 0 && settle <= 600)) fail("the settling time is from 0 to 600 seconds");
    if (world().scene_name().empty()) fail("restarts needs a scene to restart (boot or load one first)");
    const RestartSoakReport report = soak_restarts(host(), static_cast<int>(n), settle, [this] { return frame(); });
    print_report(report, c.out_);
    ++c.expectations_;
    // The report can be ok and still cover fewer restarts than asked, for example after a quit, so
    // the count is compared too.
    if (report.ok() && report.restarts == n) return Status::ok;
    ++c.failures_;
    c.err_ << line.where() << ": the restarts saw growth or stopped early (see their report)\n";
    return Status::failed;
  }

  Status screenshot() {
    arity(2, 2, "screenshot FILE");
    // The hook is empty when there is no window to take a picture of; calling an empty
    // std::function would throw.
    if (!host().hooks.screenshot) fail("screenshot needs the window: run without --headless");
    if (std::string why = host().hooks.screenshot(w[1].text); !why.empty()) fail("screenshot: " + why);
    return Status::ok;
  }

  Status echo() {
    for (std::size_t i = 1; i < w.size(); ++i) c.out_ << (i > 1 ? " " : "") << w[i].text;
    c.out_ << "\n";
    return Status::ok;
  }

  Status help() {
    c.out_ << R"(run:      boot | load NAME|INDEX | frames N | advance SECONDS | dt SECONDS | quit
          until EXPR OP VALUE [TOL] [within SECONDS] | include FILE | echo WORDS | help
act:      press PATH [ARG] | call TYPE.HANDLER [ARG] | set EXPR VALUE | place PATH at PATH2
          drive [throttle T] [steer S] [brake B] [handbrake 0|1] | focus lost|gained
          key NAME down|up | pad NAME
          net online|offline|auto | ads interstitial ready|none | ads rewarded watch|close|unavailable
          clock TICKS|+SECONDS|-SECONDS|YYYY-MM-DD [HH:MM[:SS]]|system
          prefs clear | prefs set KEY int|float|string VALUE | prefs delete KEY | prefs save
          autopilot walk PATH|drive PATH|follow|rush|ram TAG|evade|tap HANDLER|idle until EXPR OP VALUE [TOL] [within S]
inspect:  get EXPR | expect EXPR OP VALUE [TOL] | screenshot FILE
soak:     monkey SECONDS SEED | restarts N [SETTLE_SECONDS]
EXPR:     scene /A/B @Type Type.static prefs.KEY time.* audio.master screen.* vibrations urls log
          ads.calls clock net focus quitting drive.* input.*, then .field .prop [N] :Type (docs/console.md)
)";
    return Status::ok;
  }

  Status include() {
    arity(2, 2, "include FILE");
    if (!c.limits.allow_include) fail("include is switched off here");
    // The depth limit also ends a file that includes itself, directly or through another.
    if (c.include_depth_ >= c.limits.max_include_depth)
      fail(fmt::format("include goes deeper than {} files", c.limits.max_include_depth));
    std::filesystem::path file = w[1].text;
    // A relative path starts at the folder of the script that holds the line, not at the working
    // directory, so a set of scripts can be moved together.
    if (file.is_relative()) file = std::filesystem::path(line.file).parent_path() / file;
    std::string why;
    auto text = read_script_file(file, why);
    if (!text) fail(fmt::format("cannot read {}: {}", file.string(), why));
    std::istringstream in(std::move(*text));
    ++c.include_depth_;
    // The counters are shared with the included file, so comparing with the earlier count keeps
    // failures from before the include out of its result.
    const int failures_before = c.failures_;
    const bool errors_before = c.had_error_;
    // Runs on this same console, so frames, limits and failures carry on through the include. The
    // included file stops at its first error.
    c.run(in, file.string(), true);
    --c.include_depth_;
    if (c.had_error_ && !errors_before) return Status::error;  // already reported where it happened
    return c.failures_ > failures_before ? Status::failed : Status::ok;
  }
};

namespace {
using CommandFn = Status (Commands::*)();
// The one list of commands: dispatch() searches it and command_names() reads it out in this order.
// A new method of Commands can be used from a script once it has an entry here; the text of help()
// is kept by hand.
const std::pair<std::string_view, CommandFn> kCommands[] = {
      {"boot", &Commands::boot},         {"load", &Commands::load},       {"frames", &Commands::frames},
      {"advance", &Commands::advance},   {"dt", &Commands::dt},           {"quit", &Commands::quit},
      {"press", &Commands::press},       {"call", &Commands::call},       {"set", &Commands::set},
      {"place", &Commands::place},       {"drive", &Commands::drive},     {"focus", &Commands::focus},
      {"key", &Commands::key},           {"pad", &Commands::pad},
      {"net", &Commands::net},           {"ads", &Commands::ads},         {"clock", &Commands::clock},
      {"prefs", &Commands::prefs},       {"get", &Commands::get},         {"expect", &Commands::expect},
      {"until", &Commands::until},       {"screenshot", &Commands::screenshot},
      {"echo", &Commands::echo},         {"include", &Commands::include}, {"help", &Commands::help},
      {"monkey", &Commands::monkey},     {"restarts", &Commands::restarts},
      {"autopilot", &Commands::autopilot},
};
}  // namespace

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const auto& [n, fn] : kCommands) names.push_back(n);
  return names;
}

Console::Console(GameHost& host, std::ostream& out, std::ostream& err) : host_(host), out_(out), err_(err) {}

// Needs at least one word, which run_line() makes sure of. Names are compared exactly, so case
// matters, and a name that is not found leaves by an exception, not by a return value.
Status Console::dispatch(const Line& line) {
  Commands cmd{*this, line, line.words};
  const std::string& name = line.words[0].raw;
  for (const auto& [n, fn] : kCommands)
    if (n == name) return (cmd.*fn)();
  // Only a word that could be a command is repeated: a line of some other file read as a script
  // stays out of the message.
  const bool command_like = name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
  });
  if (!command_like) fail("this line does not start with a command (is it a console script? see docs/console.md)");
  fail(fmt::format("unknown command \"{}\" (see docs/console.md)", name));
}

// Turns the exceptions a command throws into a status, so the loop in run() has only return values
// to deal with. A line without words is ok and does nothing.
Status Console::run_line(std::string_view text, const std::string& file, int number) {
  SplitLine split = split_words(text);
  Line line{file, number, std::move(split.words)};
  try {
    // Checked inside the try, so a line that cannot be split is reported with its file and number
    // like any other error.
    if (!split.error.empty()) fail(split.error);
    if (line.words.empty()) return Status::ok;
    if (line.words[0].quoted) fail(fmt::format("a command is a bare word, not {}", line.words[0].raw));
    return dispatch(line);
  } catch (const ScriptError& e) {
    err_ << line.where() << ": " << e.message << "\n";
    // Stays set for the life of the console, so later lines that succeed do not bring the exit
    // status back from 2.
    had_error_ = true;
    return Status::error;
  } catch (const std::exception& e) {
    // Something the command set off threw (a script's handler, say): the run cannot go on.
    err_ << line.where() << ": stopped by an exception: " << e.what() << "\n";
    had_error_ = true;
    return Status::error;
  }
}

namespace {

// One line of at most max_script_bytes; false at the end of the input. A longer line sets
// `too_long` and is not read further (standard input may be endless).
bool read_line(std::istream& in, std::string& line, bool& too_long) {
  line.clear();
  // Reads single characters from the buffer, because std::getline would go on storing a line
  // without end before its length could be checked.
  std::streambuf* buffer = in.rdbuf();
  if (!buffer) return false;
  for (;;) {
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // A last line without a newline still counts as a line; the next call finds nothing and
      // returns false.
      return !line.empty();
    }
    if (c == '\n') return true;
    if (line.size() == max_script_bytes) {
      too_long = true;
      // Returns true although the line is incomplete, so that run() enters its loop body and can
      // report it.
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
}

}  // namespace

int Console::run(std::istream& in, const std::string& file, bool stop_on_error) {
  std::string text;
  int number = 0;
  bool too_long = false;
  while (read_line(in, text, too_long)) {
    ++number;
    if (too_long) {
      err_ << file << ":" << number << ": the line is longer than " << max_script_bytes
           << " bytes; the input is not read further\n";
      // Ends the run whatever stop_on_error says, because the rest of the long line would
      // otherwise be read as commands.
      had_error_ = true;
      break;
    }
    const Status status = run_line(text, file, number);
    out_.flush();  // what a line printed comes before the next line's messages
    // Only an error can stop the run; failed expectations let it go on, so one run reports all of
    // them up to that point.
    if (status == Status::error && stop_on_error) break;
  }
  return exit_status();
}

// An error outranks a failed expectation: 2 for any error, else 1 for any failure, else 0. It
// covers everything this console has run, not the last script alone.
int Console::exit_status() const {
  if (had_error_) return 2;
  return failures_ > 0 ? 1 : 0;
}

int run_script(GameHost& host, std::istream& in, const std::string& file_name, std::ostream& out,
               std::ostream& err) {
  // A new console for each script, so its counts start afresh while the host keeps its state from
  // earlier runs.
  Console console(host, out, err);
  return console.run(in, file_name);
}

int run_script_file(GameHost& host, const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
  std::string why;
  // The file is read whole before the first command runs, so a script that cannot be read changes
  // nothing in the game and gives 2, the same status as an error in a script.
  auto text = read_script_file(file, why);
  if (!text) {
    err << file.string() << ": cannot read the script: " << why << "\n";
    return 2;
  }
  std::istringstream in(std::move(*text));
  return run_script(host, in, file.string(), out, err);
}

}  // namespace app::console
