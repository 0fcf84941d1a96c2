/*
 * Turns a car's motion into three sounds: an engine loop, a tyre loop and one-shot knocks. Each
 * frame the pure functions engine_note and squeal_level give targets from speed, slip and pedals,
 * and follow eases the kept pitch_, volume_ and squeal_ towards them before they reach the
 * sources. Hits take another path: on_physics records the velocity and on_collision_enter measures
 * how much of it was lost.
 */
#include "game/world/car_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/bodies/rigidbody.h"

namespace streets {

namespace {

// Eases from 0 at a to 1 at b, flat at both ends. When b is not above a it becomes a plain step,
// which also avoids dividing by zero.
float smoothstep(float a, float b, float x) {
  if (b <= a) return x >= b ? 1.0f : 0.0f;
  float u = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

// Moves a share of the remaining gap, capped at all of it so that a long frame cannot overshoot.
// At rate 8 and a frame of 1/60 s the share is about 0.13.
float follow(float now, float target, float rate, float dt) { return now + (target - now) * std::min(1.0f, rate * dt); }

}  // namespace

// With a top of 200 km/h, 5 gears and no throttle, 100 km/h is 2.5 gears along: gear 2, halfway
// through. Its revs start at 0.475 and reach about 0.74, which gives a pitch of about 1.98 with
// the default tuning.
EngineNote engine_note(float speed_kmh, float throttle, float top_kmh, const EngineSoundTuning& t) {
  EngineNote n;
  const int gears = std::max(1, t.gears);
  const float share = top_kmh > 0 ? std::clamp(speed_kmh / top_kmh, 0.0f, 1.0f) : 0.0f;
  const float in_gears = share * static_cast<float>(gears);
  // At top speed in_gears equals the gear count, so the cap keeps the last gear and lets the revs
  // reach 1.
  n.gear = std::min(gears - 1, static_cast<int>(in_gears));
  const float through = in_gears - static_cast<float>(n.gear);  // 0..1 within the gear
  // Where a gear's revs start after the change: higher gears drop less.
  const float gear_share = gears > 1 ? static_cast<float>(n.gear) / static_cast<float>(gears - 1) : 0.0f;
  const float floor = n.gear == 0 ? 0.0f : 0.35f + 0.25f * gear_share;
  float revs = floor + (1 - floor) * through;
  const float pedal = std::clamp(throttle, 0.0f, 1.0f);
  // Blipping at a standstill or lugging in a high gear: the pedal still lifts the revs a little.
  revs = std::min(1.0f, revs + 0.15f * pedal * (1 - revs));
  n.pitch = t.idle_pitch + (t.top_pitch - t.idle_pitch) * revs;
  // The weights add up to 1, so full_volume needs both full revs and a full pedal. Coasting at
  // full revs gets 35 percent of the way there.
  n.volume = t.idle_volume + (t.full_volume - t.idle_volume) * std::min(1.0f, 0.35f * revs + 0.65f * pedal);
  return n;
}

float squeal_level(float slip_deg, float speed_kmh, float brake, bool handbrake, const SqueakTuning& t) {
  if (speed_kmh < t.min_speed) return 0;
  // Fades the squeal in over 12 km/h, so it does not jump on at the limit: with the default 18 it
  // is full from 30.
  const float fast = smoothstep(t.min_speed, t.min_speed + 12, speed_kmh);
  float level = smoothstep(t.from_slip, t.full_slip, slip_deg);
  // Locked or hard-braked wheels at speed squeal too, sliding straight.
  if (handbrake) level = std::max(level, 0.7f);
  // Taking the larger value keeps a strong slip from being lowered by the brake's fixed level.
  if (brake > 0.85f && speed_kmh > 40) level = std::max(level, 0.45f);
  return level * fast;
}

EngineSoundTuning CarSound::engine_tuning() const {
  return {idle_pitch, top_pitch, gears, top_speed, idle_volume, full_volume};
}

SqueakTuning CarSound::squeal_tuning() const { return {squeal_from, squeal_full, squeal_min_speed}; }

engine::AudioSource* CarSound::source(const char* name, const char* clip, bool loop) {
  // A child the scene already has is reused, and a source already on it keeps its own settings;
  // the defaults below go on a newly added source.
  engine::GameObject* holder = object().child(name);
  if (!holder) holder = object().world().create_object(name, &object());
  auto* s = holder->get<engine::AudioSource>();
  if (!s) {
    s = holder->add<engine::AudioSource>();
    s->clip = clip;
    s->loop = loop;
    s->spatial = true;
    s->full_gain_range = 6;
  }
  return s;
}

void CarSound::on_created() {
  engine_ = source("EngineSound", "engine_loop", true);
  if (engine_) engine_->bus = "engine";  // the engine volume setting; tyres and knocks are effects
  tyres_ = source("TyreSound", "tyre_squeal", true);
  knocks_ = source("ImpactSound", "crash", false);
}

// The eased values start from idle and silence, so nothing carries over from before the car was
// switched off.
void CarSound::on_enable() {
  pitch_ = idle_pitch;
  volume_ = idle_volume;
  squeal_ = 0;
  before_step_ = {};
}

void CarSound::on_disable() {
  if (engine_) engine_->stop();
  if (tyres_) tyres_->stop();
}

// Kept for on_collision_enter, which needs a speed from before the impact to compare with the one
// after it.
void CarSound::on_physics() {
  if (auto* rb = object().get_kept(body_); rb && rb->body()) before_step_ = rb->velocity();
}

void CarSound::on_frame() {
  vehicle::Car* car = object().get_kept(car_);
  if (!car || !engine_ || !tyres_) return;
  const float dt = static_cast<float>(object().world().time().delta);
  const float speed = car->speed();
  const engine::DriveInput in = car->controls();
  const EngineSoundTuning tuning = engine_tuning();
  const float top = tuning.top_speed > 0 ? tuning.top_speed : car->maxspeed;
  // A car that nobody drives (parked, its controller off) ticks over at idle.
  const float throttle = car->active_and_enabled() ? std::abs(in.throttle) : 0.0f;
  EngineNote note = engine_note(speed, throttle, top, tuning);
  gear_ = note.gear;
  // The drop at a gear change is quick, the climb follows the engine.
  pitch_ = follow(pitch_, note.pitch, note.pitch < pitch_ ? response * 3 : response, dt);
  volume_ = follow(volume_, note.volume, response, dt);
  engine_->pitch = pitch_;
  engine_->volume = volume_;
  if (!engine_->is_playing() && engine_->active_and_enabled()) engine_->play();

  float target = squeal_level(car->slip_angle(), speed, in.brake, in.handbrake, squeal_tuning());
  squeal_ = follow(squeal_, target, response * 1.5f, dt);
  tyres_->volume = 0.8f * squeal_;
  tyres_->pitch = 0.9f + 0.25f * squeal_;
  // The eased level only creeps towards zero, so a small threshold ends the loop instead of
  // leaving it playing unheard.
  if (squeal_ > 0.03f) {
    if (!tyres_->is_playing() && tyres_->active_and_enabled()) tyres_->play();
  } else if (tyres_->is_playing()) {
    tyres_->stop();
  }
}

void CarSound::on_collision_enter(engine::GameObject&) {
  engine::Rigidbody* rb = object().get_kept(body_);
  if (!rb || !rb->body() || !knocks_) return;
  const double now = object().world().time().scaled;
  if (now < quiet_until_) return;
  // The length of the velocity change, not the drop in speed, so a hit that turns the car without
  // slowing it counts too.
  const float lost = (rb->velocity() - before_step_).length();
  if (lost < bump_from) return;
  quiet_until_ = now + 0.25;
  ++impacts_;
  // With crash_from at 6, a loss of 6 m/s plays at 0.5 and 12 or more at full; the floor of 0.3
  // keeps the lightest knock audible.
  knocks_->volume = std::clamp(lost / (crash_from * 2), 0.3f, 1.0f);
  knocks_->play_one_shot(lost >= crash_from ? "crash" : "bump");
}

namespace {
const engine::Registration<CarSound> car_sound_type("CarSound", [](auto& t) {
  t.field("idle_pitch", &CarSound::idle_pitch);
  t.field("top_pitch", &CarSound::top_pitch);
  t.field("gears", &CarSound::gears);
  t.field("top_speed", &CarSound::top_speed);
  t.field("idle_volume", &CarSound::idle_volume);
  t.field("full_volume", &CarSound::full_volume);
  t.field("squeal_from", &CarSound::squeal_from);
  t.field("squeal_full", &CarSound::squeal_full);
  t.field("squeal_min_speed", &CarSound::squeal_min_speed);
  t.field("bump_from", &CarSound::bump_from);
  t.field("crash_from", &CarSound::crash_from);
  t.field("response", &CarSound::response);
  t.property("pitch", &CarSound::pitch);
  t.property("gear", &CarSound::gear);
  t.property("squeal", &CarSound::squeal);
  t.property("impacts", &CarSound::impacts);
});
}  // namespace

}  // namespace streets
