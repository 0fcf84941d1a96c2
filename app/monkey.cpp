/*
 * Plays a running game at random from one seed and reports what was done and how the game held up.
 * run() owns the loop: it lets act() do something whenever an action is due, calls the frame
 * callback and samples by game time, while act() picks one kind of input and leaves taps to
 * tap_something(). A game that has quit goes through relaunch() before the next frame is asked
 * for. The random choices all draw on state_, so adding, removing or reordering a draw changes the
 * rest of the run for a given seed.
 */
#include "app/monkey.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ostream>

#include "adservice/ad_service.h"
#include "app/console_expr.h"
#include "app/game_host.h"
#include "app/tap_target.h"
#include "engine/components/input_sources.h"
#include "engine/components/ui.h"
#include "engine/components/ui_input.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/prefs/prefs_store.h"

namespace app {
namespace {

constexpr double kSampleEvery = 60;  // game seconds

// A few characters of every kind a field may meet: letters, digits, spaces, punctuation, and
// multi-byte text.
const char* const kTypedPieces[] = {"a", "Z", "7", " ", "-", ".", "é", "Ж", "ß", "!", "0", "q"};

// Writes an expression's place, as `set` does; false when it names nothing or refuses.
bool set_place(GameHost& host, std::string_view expr, const engine::Value& v) {
  console::Evaluation e = console::evaluate(host, expr);
  return e.place && e.place->set && e.place->set(v).empty();
}

}  // namespace

bool MonkeyReport::ok() const {
  if (!played_out()) return false;
  if (store_checked && !store.ok()) return false;
  return std::all_of(growth.begin(), growth.end(), [](const WindowGrowth& g) { return g.ok; });
}

// The statics are read here, once, so relaunch() puts back what they held when the Monkey was
// built: build it before play has changed them. The stored pointers lead to the registry's own
// entries, which must stay where they are.
Monkey::Monkey(GameHost& host, std::uint64_t seed) : host_(host), state_(seed), seed_(seed) {
  for (const engine::TypeInfo* type : engine::TypeRegistry::get().all())
    for (const engine::StaticInfo& s : type->statics) launch_statics_.emplace_back(&s, s.get());
}

// splitmix64: the same numbers from the same seed on every machine and standard library.
std::uint64_t Monkey::next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The top 53 bits of a draw, scaled by 2 to the minus 53, give a fraction from 0 to just under 1
// that a double holds exactly. A fraction of one half makes uniform(0.1, 2.5) give 1.3.
double Monkey::uniform(double lo, double hi) { return lo + (hi - lo) * (next() >> 11) * (1.0 / 9007199254740992.0); }

// Zero gives 0 without spending a draw, since a remainder by zero is undefined. That 0 is no valid
// index, so callers rule out an empty list first.
std::size_t Monkey::below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

void Monkey::tap_something(MonkeyReport& report) {
  engine::World& world = host_.world();
  const std::vector<engine::GameObject*> targets = tappable_objects(world);
  // With nothing to press, the one-in-twelve draw is skipped, so the numbers that follow depend on
  // what is on the screen as well as on the seed.
  if (targets.empty() || below(12) == 0) {
    // Anywhere: on the 3D view, between buttons, on a panel's background.
    const engine::Vec2 at{static_cast<float>(uniform(0, world.screen_size.x)),
                          static_cast<float>(uniform(0, world.screen_size.y))};
    engine::ui::tap(world, at);
    ++report.taps_anywhere;
    return;
  }
  engine::GameObject* o = targets[below(targets.size())];
  const TapTarget tap = find_tap_target(world, *o, uniform(0, 1));
  if (!tap.ok()) return;
  engine::ui::tap(world, tap.point);
  if (auto* field = dynamic_cast<engine::InputField*>(tap.target)) {
    std::string text;
    // Zero to thirteen pieces, each added whole so that a multi-byte character is not split. A
    // length of 0 submits an empty field.
    for (std::size_t n = below(14); n > 0; --n) text += kTypedPieces[below(std::size(kTypedPieces))];
    field->set_text("");
    field->insert_text(text);
    field->submit();
  }
  ++report.taps;
}

void Monkey::act(MonkeyReport& report) {
  engine::World& world = host_.world();
  // A loss of focus lasts until the next action, at least 0.1 game seconds later, unless a
  // relaunch drops the flag first.
  if (focus_lost_) {
    world.notify_focus(true);
    focus_lost_ = false;
  }
  // The limits below are running sums of shares of 100: 58 taps, 18 drives, 8 walks, 5 network
  // changes, 4 level jumps, 3 restarts, 2 scene loads, 1 loss of focus and 1 letting go of the
  // controls. A roll of 80 is past 76 and under 84, so it walks.
  const std::size_t roll = below(100);
  if (roll < 58) {
    tap_something(report);
  } else if (roll < 76) {
    engine::DriveInput d;
    d.throttle = static_cast<float>(below(4) == 0 ? uniform(-1, 0) : uniform(0.3, 1));
    d.steer = static_cast<float>(below(3) == 0 ? 0.0 : uniform(-1, 1));
    d.brake = static_cast<float>(below(6) == 0 ? uniform(0, 1) : 0.0);
    d.handbrake = below(10) == 0;
    host_.set_drive_input(d);
    ++report.drives;
  } else if (roll < 84) {
    engine::WalkInput walk;
    // Braces evaluate their parts from left to right, so the first number is drawn first with any
    // compiler. Plain function arguments would not promise that order, and the same seed could
    // then give another run.
    walk.move = {static_cast<float>(uniform(-1, 1)), static_cast<float>(uniform(-0.3, 1))};
    walk.run = below(3) == 0;
    engine::input_sources(world).set_walk(engine::InputSources::console, walk);
    ++report.walks;
  } else if (roll < 89) {
    // Online most of the time, so the button gates show their interstitials.
    host_.platform().set_network_override(below(4) != 0);
    AdSettings ads;
    ads.interstitial = below(5) == 0 ? "none" : "ready";
    const char* rewarded[] = {"watch", "watch", "close", "unavailable"};
    ads.rewarded = rewarded[below(4)];
    host_.set_ad_settings(ads);
    ++report.net_changes;
  } else if (roll < 93) {
    // A level jump, as a mission offer makes it: the level number, then the gameplay scene.
    const int level = static_cast<int>(below(8));
    // The load is asked for only once the level number is written, and a jump counts only when
    // both were accepted.
    if (set_place(host_, "MainMenu.Levelno", engine::Value(level)) && world.request_load("Gameplay"))
      ++report.level_jumps;
  } else if (roll < 96) {
    if (!world.scene_name().empty() && world.request_load(world.scene_name())) ++report.restarts;
  } else if (roll < 98) {
    const auto& order = world.build_order();
    if (!order.empty() && world.request_load(static_cast<int>(below(order.size())))) ++report.scene_loads;
  } else if (roll < 99) {
    world.notify_focus(false);
    focus_lost_ = true;
    ++report.focus_losses;
  } else {
    host_.set_drive_input({});
    engine::input_sources(world).set_walk(engine::InputSources::console, {});
  }
}

void Monkey::relaunch(MonkeyReport& report) {
  engine::World& world = host_.world();
  // As a new process would find it: no objects, the statics as they were at launch.
  for (engine::GameObject* root : std::vector<engine::GameObject*>(world.roots())) world.destroy(root);
  // This frame runs before the statics go back, so whatever it writes to them while the old
  // objects go is overwritten by the loop below.
  host_.step();
  for (const auto& [s, value] : launch_statics_) s->set(value);
  // The quit flag and the old input go before boot(), so that the new launch does not start with
  // them. Dropping focus_lost_ keeps act() from announcing a return of focus to a game that never
  // lost it.
  world.clear_quit();
  host_.set_drive_input({});
  engine::input_sources(world).set_walk(engine::InputSources::console, {});
  focus_lost_ = false;
  host_.boot();
  ++report.relaunches;
}

MonkeyReport Monkey::run(double game_seconds, const std::function<bool()>& frame, std::ostream& progress) {
  using clock = std::chrono::steady_clock;
  const auto wall_start = clock::now();
  engine::World& world = host_.world();
  MonkeyReport report;
  report.seed = seed_;
  report.asked_seconds = game_seconds;
  const adservice::AdService& ads = adservice::service();
  const std::uint64_t interstitials_before = ads.total("interstitial");
  const std::uint64_t rewarded_before = ads.total("rewarded") + ads.total("rewarded-loading");

  const double start = world.time().real;
  const double end = start + game_seconds;
  // A tenth of the run, held between a minute and an hour: 300 s gives 30, raised to 60; 7200 s
  // gives 720; 72000 s gives 7200, cut to 3600.
  const double report_every = std::clamp(game_seconds / 10, kSampleEvery, 3600.0);
  // Both are due at once: the first action comes before the first frame, and the first sample
  // right after it.
  double next_action = start, next_sample = start, next_report = start + report_every;
  std::uint64_t serial = world.load_serial();
  const std::int64_t frames_before = host_.frames_run();

  while (world.time().real < end) {
    if (host_.quitting()) relaunch(report);
    if (world.time().real >= next_action) {
      act(report);
      // Counted from now and not from the last due time, so a long frame does not bring a burst of
      // late actions. The gaps average 1.3 s.
      next_action = world.time().real + uniform(0.1, 2.5);
      // A tap that quit: the game is launched again before the next frame, which a game that has
      // quit does not run.
      if (host_.quitting()) relaunch(report);
    }
    if (!frame()) break;
    // Comparing serials catches a load whether a tap, a jump or a relaunch began it; several
    // within one frame count as one.
    if (world.load_serial() != serial) {
      serial = world.load_serial();
      ++report.scenes_loaded[world.scene_name()];
    }
    if (world.time().real >= next_sample) {
      report.samples.push_back(take_sample(host_));
      // Stepping from the due time keeps the samples on a 60 s grid; stepping from now would drift
      // by part of a frame each time.
      next_sample += kSampleEvery;
    }
    if (world.time().real >= next_report) {
      const SoakSample s = take_sample(host_);
      progress << fmt::format(
          "monkey: {:.2f} h: {}, {} objects and {} kept across scenes, {} bodies, {} sequences, {} delayed calls, {:.1f} MB resident; {} taps, "
          "{} level jumps, {} restarts, {} relaunches\n",
          (s.game_seconds - start) / 3600, s.scene, s.objects, s.kept_objects, s.bodies, s.sequences, s.delayed_calls, s.rss_mb,
          report.taps + report.taps_anywhere, report.level_jumps, report.restarts, report.relaunches);
      progress.flush();
      next_report += report_every;
    }
  }
  // The last frame may have quit the game after the loop's own checks, so it is launched again
  // before the closing measurements.
  if (host_.quitting()) relaunch(report);
  host_.set_drive_input({});
  engine::input_sources(world).set_walk(engine::InputSources::console, {});
  report.game_seconds = world.time().real - start;
  report.frames = host_.frames_run() - frames_before;
  report.interstitials = ads.total("interstitial") - interstitials_before;
  report.rewarded = ads.total("rewarded") + ads.total("rewarded-loading") - rewarded_before;
  report.growth = compare_windows(report.samples);
  report.peak_mb = peak_rss_mb();
  // A store that is not persistent is not audited: store_checked stays false and ok() passes over
  // the store.
  if (engine::PrefsStore* store = host_.prefs(); store && store->persistent()) {
    report.store = audit_store(*store);
    report.store_checked = true;
  }
  report.wall_seconds = std::chrono::duration<double>(clock::now() - wall_start).count();
  return report;
}

void print_report(const MonkeyReport& r, std::ostream& out) {
  out << fmt::format("monkey: seed {}, {:.0f} s of game time in {} frames, {:.1f} s of wall time ({:.1f}x real time)\n",
                     r.seed, r.game_seconds, r.frames, r.wall_seconds,
                     r.wall_seconds > 0 ? r.game_seconds / r.wall_seconds : 0.0);
  out << fmt::format(
      "monkey: {} taps on what a finger could press and {} anywhere, {} drives, {} walks, {} network and ad changes, "
      "{} focus losses, {} level jumps, {} restarts, {} scene loads, {} relaunches after a quit; {} interstitials, "
      "{} rewarded videos asked of the ad service\n",
      r.taps, r.taps_anywhere, r.drives, r.walks, r.net_changes, r.focus_losses, r.level_jumps, r.restarts,
      r.scene_loads, r.relaunches, r.interstitials, r.rewarded);
  if (!r.played_out())
    out << fmt::format("monkey: STOPPED SHORT: frames stopped coming after {:.0f} s of the {:.0f} s asked for\n",
                       r.game_seconds, r.asked_seconds);
  std::string scenes;
  for (const auto& [name, n] : r.scenes_loaded) scenes += fmt::format("{}{} {}", scenes.empty() ? "" : ", ", name, n);
  out << "monkey: scenes loaded: " << (scenes.empty() ? "none" : scenes) << "\n";
  out << fmt::format("monkey: peak memory {:.1f} MB resident; {} samples\n", r.peak_mb, r.samples.size());
  out << "monkey: largest value in the first quarter of the samples against the last:\n";
  // The line looks at judged before ok, so a measure that was not judged does not read as passed.
  for (const WindowGrowth& g : r.growth)
    out << fmt::format("  {:<32} {:>10.1f} -> {:>10.1f}  {}\n", g.measure, g.first, g.last, !g.judged ? "not judged (AddressSanitizer holds freed memory back)" : g.ok ? "ok" : "GROWS");
  if (r.store_checked)
    out << (r.store.ok() ? fmt::format("monkey: store: {} keys; the file passes SQLite's integrity check and reads back equal\n", r.store.keys)
                         : fmt::format("monkey: store: {}\n", r.store.problem));
  else
    out << "monkey: store: in memory, not checked\n";
  out << (r.ok() ? "monkey: ok\n" : "monkey: FAILED\n");
}

}  // namespace app
