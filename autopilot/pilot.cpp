#include "autopilot/pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "autopilot/hud_view.h"
#include "autopilot/walker.h"
#include "engine/bodies/rigidbody.h"
#include "engine/components/ui.h"
#include "roads/network_library.h"
#include "vehicle/car.h"

namespace autopilot {

namespace {

using engine::Vec3;

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

constexpr float look_every = 0.25f;     // s between looks for tagged things and the police
constexpr float stop_hold_max = 6;      // s stood at a stop prompt that does not go
constexpr float evade_repick = 5;       // s between choices of where to flee
constexpr float ram_car_reach = 45;     // m: a car farther off than this is waited for
constexpr float race_braking = 6;       // m/s^2 planned into corners when racing
constexpr float stop_reach = 80;        // m ahead that a STOP line is slowed for

}  // namespace

std::optional<Pilot> Pilot::make(const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error = "autopilot needs a mode: walk PATH, drive PATH, follow, rush, race, ram TAG, evade, drift, tap HANDLER, idle";
    return std::nullopt;
  }
  const std::string& m = words[0];
  const bool wants_arg = m == "walk" || m == "drive" || m == "ram" || m == "tap";
  if (wants_arg != (words.size() == 2) || words.size() > 2) {
    error = wants_arg ? "autopilot " + m + " needs one word after it" : "autopilot " + m + " takes nothing after it";
    return std::nullopt;
  }
  const std::string arg = words.size() == 2 ? words[1] : "";
  if (m == "idle") return Pilot(Mode::idle, arg);
  if (m == "walk") return Pilot(Mode::walk, arg);
  if (m == "drive") return Pilot(Mode::drive, arg);
  if (m == "follow") return Pilot(Mode::follow, arg);
  if (m == "rush") return Pilot(Mode::rush, arg);
  if (m == "race") return Pilot(Mode::race, arg);
  if (m == "ram") return Pilot(Mode::ram, arg);
  if (m == "evade") return Pilot(Mode::evade, arg);
  if (m == "tap") return Pilot(Mode::tap, arg);
  if (m == "drift") return Pilot(Mode::drift, arg);
  error = "autopilot has no mode " + m + " (walk, drive, follow, rush, race, ram, evade, drift, tap, idle)";
  return std::nullopt;
}

void Pilot::hurry_intro(engine::World& world, const std::vector<engine::Component*>& buttons) {
  if (fast_forward_.down()) {
    // Let go once the button has gone (the intro handed over).
    if (engine::GameObject* b = find_button(world, buttons, "hold", true); !b) fast_forward_.lift(world);
    return;
  }
  if (engine::GameObject* b = find_button(world, buttons, "hold", true)) fast_forward_.press(world, *b);
}

void Pilot::let_go(engine::World& world) { fast_forward_.lift(world); }

bool Pilot::hold_for_stop(engine::World& world, float kmh, float dt) {
  if (!stop_prompt_shown(world)) {
    stop_served_ = false;
    stopped_for_ = 0;
    return false;
  }
  if (stop_served_) return false;
  if (std::abs(kmh) < 1) stopped_for_ += dt;
  // A prompt that stays after the car has stood a while asks nothing more of it.
  if (stopped_for_ > stop_hold_max) {
    stop_served_ = true;
    return false;
  }
  return true;
}

engine::DriveInput Pilot::drive_to(engine::World& world, engine::GameObject& car, std::optional<Vec3> goal,
                                   bool direct, float dt) {
  if (!driver_ || driver_car_ != &car) {
    // A new car (a car switch, a boarding) starts afresh.
    DriverSettings s;
    const float top = top_speed_kmh(car);
    if (mode_ == Mode::drive) {
      s.cruise_kmh = std::min(top - 3, 50.0f);
    } else if (mode_ == Mode::race) {
      // Flat out on the line to the finish, through it, past whoever is in the way.
      s.cruise_kmh = top;
      s.keep_limits = false;
      s.obey_signals = false;
      s.pass_through = true;
      s.overtake = true;
      s.braking = race_braking;
    } else {
      // A mission is driven as fast as the car and the corners allow.
      s.cruise_kmh = std::min(top - 3, mode_ == Mode::follow ? 75.0f : 90.0f);
      s.keep_limits = false;
    }
    if (mode_ == Mode::follow || mode_ == Mode::rush || mode_ == Mode::race) s.arrive_radius = 1.2f;
    if (mode_ == Mode::ram) s.arrive_radius = 0.3f;
    driver_ = std::make_unique<LaneDriver>(roads::network("city"), s);
    driver_car_ = &car;
  }
  if (goal) driver_->head_for(*goal, direct);
  else driver_->clear_goal();
  const CarState state = car_state(car);
  const bool keeps_stops = mode_ == Mode::follow || mode_ == Mode::rush;
  driver_->hold(keeps_stops && hold_for_stop(world, state.forward_kmh, dt));
  others_in_ -= dt;
  if (others_in_ <= 0) {
    others_ = cars_around(world, &car);
    if (keeps_stops) stops_ = stops_on_show(world);
    others_in_ = look_every;
  }
  driver_->stop_in(keeps_stops ? stop_ahead(stops_, state, stop_reach) : std::nullopt);
  return driver_->step(state, others_, world.time().scaled, dt);
}

void Pilot::rush(engine::GameObject& car, const engine::GameObject* target) {
  if (!driver_ || driver_car_ != &car) return;
  // Once gates have come up it is a run through them to the finish: nothing is stopped on.
  if (target && is_gate(*target)) through_gates_ = true;
  DriverSettings& s = driver_->settings();
  s.pass_through = through_gates_;
  s.obey_signals = false;
  s.cruise_kmh = top_speed_kmh(car);
}

std::optional<Vec3> Pilot::evasion_goal(engine::World& world, Vec3 at) {
  const std::vector<Vec3> police = police_on_map(world);
  auto net = roads::network("city");
  if (!net || net->nodes().empty()) return std::nullopt;
  evade_for_ -= look_every;
  bool police_nearer_goal = false;
  if (look_goal_)
    for (const Vec3& p : police)
      if (flat(*look_goal_ - p).length() < flat(*look_goal_ - at).length()) police_nearer_goal = true;
  if (look_goal_ && evade_for_ > 0 && !police_nearer_goal && flat(*look_goal_ - at).length() > 25) return look_goal_;
  // The junction far from the police that is not behind them: away from them, not past them.
  float best = -std::numeric_limits<float>::max();
  std::optional<Vec3> choice;
  for (const roads::Node& n : net->nodes()) {
    const float mine = flat(n.position - at).length();
    if (mine < 80 || mine > 400) continue;
    float theirs = 1000;
    for (const Vec3& p : police) theirs = std::min(theirs, flat(n.position - p).length());
    if (!police.empty() && theirs < mine) continue;
    const float score = theirs - 0.3f * mine;
    if (score > best) {
      best = score;
      choice = n.position;
    }
  }
  evade_for_ = evade_repick;
  return choice ? choice : look_goal_;
}

engine::DriveInput Pilot::ram_car(engine::GameObject& car, engine::GameObject& prey) {
  engine::DriveInput in;
  const CarState me = car_state(car);
  Vec3 at = prey.position();
  const float d = flat(at - me.position).length();
  if (d > ram_car_reach) {
    // A car that chases this one comes to it: stand and wait for it.
    in.brake = me.forward_kmh > 2 ? 1.0f : 0.0f;
    in.handbrake = true;
    return in;
  }
  // Where it will be by the time the gap is closed (at most a second ahead).
  if (auto* rb = prey.get<engine::Rigidbody>(); rb && rb->body()) at = at + flat(rb->velocity()) * std::min(1.0f, d / 15);
  const float ahead = heading_error(me.forward, at - me.position);
  if (std::abs(ahead) < 1.75f) {
    in.throttle = 1;
    in.steer = std::clamp(ahead / 0.45f, -1.0f, 1.0f);
  } else {
    // Behind: backed into, the tail aimed at it (in reverse the wheel turns the tail the other way).
    const float behind = heading_error(me.forward * -1.0f, at - me.position);
    in.throttle = -1;
    in.steer = std::clamp(-behind / 0.45f, -1.0f, 1.0f);
  }
  return in;
}

Action Pilot::act(engine::World& world, float dt) {
  Action out;
  // An interstitial over the game is closed by its X, as a player does.
  const std::vector<engine::Component*> buttons = world.find_all(engine::type_of<engine::Button>());
  if (engine::GameObject* close = find_button(world, buttons, "CloseInterstitial")) {
    tap(world, *close);
    return out;
  }
  hurry_intro(world, buttons);
  switch (mode_) {
    case Mode::idle:
      break;
    case Mode::tap: {
      if (tapped_) break;
      engine::GameObject* b = arg_.starts_with('/') ? world.find_path(arg_) : find_button(world, buttons, arg_);
      if (b && tap(world, *b).empty()) tapped_ = true;
      break;
    }
    case Mode::walk: {
      Walker w;
      engine::GameObject* goal = world.find_path(arg_);
      if (goal && walker(world, w)) out.walk = walk_towards(w.position, w.camera_forward, goal->position()).input;
      break;
    }
    case Mode::drive: {
      engine::GameObject* car = driven_car(world);
      engine::GameObject* goal = world.find_path(arg_);
      if (car) out.drive = drive_to(world, *car, goal ? std::optional<Vec3>(goal->position()) : std::nullopt, false, dt);
      break;
    }
    case Mode::follow:
    case Mode::rush:
    case Mode::race: {
      engine::GameObject* car = driven_car(world);
      // The lesson's engine start: the button a player presses to begin.
      if (engine::GameObject* start = find_button(world, buttons, "startbtn")) tap(world, *start);
      engine::GameObject* target = hud_target(world);
      if (car && mode_ == Mode::rush) rush(*car, target);
      if (car) out.drive = drive_to(world, *car, target ? std::optional<Vec3>(target->position()) : std::nullopt, false, dt);
      break;
    }
    case Mode::ram: {
      engine::GameObject* car = driven_car(world);
      if (!car) break;
      look_in_ -= dt;
      if (look_in_ <= 0) {
        props_on_show(world, arg_, take_, avoid_);
        engine::GameObject* prey = take_.empty() ? nearest_tagged(world, arg_, car->position()) : nullptr;
        prey_ = prey;
        look_goal_ = prey ? std::optional<Vec3>(prey->position()) : std::nullopt;
        look_in_ = look_every;
      }
      if (!take_.empty()) {
        // Boxes: the line through them, every step, from the ones still standing.
        std::vector<Vec3> take, avoid;
        for (const auto& r : take_)
          if (r && prop_standing(*r)) take.push_back(r->position());
        for (const auto& r : avoid_)
          if (r && prop_standing(*r)) avoid.push_back(r->position());
        out.drive = hunter_.step(car_state(*car), take, avoid, dt);
        break;
      }
      if (engine::GameObject* prey = prey_.get(); prey && prey->get<vehicle::Car>()) {
        out.drive = ram_car(*car, *prey);
        break;
      }
      // Near, straight at it; far, by the lanes.
      const bool near = look_goal_ && flat(*look_goal_ - car->position()).length() < 40;
      out.drive = drive_to(world, *car, look_goal_, near, dt);
      break;
    }
    case Mode::drift: {
      engine::GameObject* car = driven_car(world);
      if (!car) break;
      const float kmh = car_state(*car).forward_kmh;
      out.drive.throttle = 1;
      out.drive.steer = kmh > 20 ? 1.0f : 0.2f;
      // The handbrake kicks the tail out; let go again so the slide carries speed.
      drift_phase_ += dt;
      out.drive.handbrake = kmh > 30 && std::fmod(drift_phase_, 1.5f) < 0.3f;
      break;
    }
    case Mode::evade: {
      engine::GameObject* car = driven_car(world);
      if (!car) break;
      look_in_ -= dt;
      if (look_in_ <= 0) {
        look_goal_ = evasion_goal(world, car->position());
        look_in_ = look_every;
      }
      out.drive = drive_to(world, *car, look_goal_, false, dt);
      break;
    }
  }
  return out;
}

}  // namespace autopilot
