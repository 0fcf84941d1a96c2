#pragma once
// CarSound: what a car sounds like from where the camera is. Three spatial sources on child
// objects it makes when the scene did not: the engine loop, whose pitch and level follow the
// speed through a gearbox and the throttle; tyre squeal when the car slides or locks its wheels;
// and a knock or a crash when it hits something, louder the harder the hit.
//
// The mapping from the car's state to the sound is pure (engine_note, squeal_level) so it can be
// tested and tuned without a device.
#include "engine/components/audio.h"
#include "engine/core/reflect.h"
#include "vehicle/car.h"

namespace streets {

struct EngineSoundTuning {
  float idle_pitch = 0.8f;   // playback rate of the loop at idle
  float top_pitch = 2.4f;    // at the top of each gear's range
  int gears = 5;
  float top_speed = 0;       // km/h where the top gear runs out; 0: the car's maxspeed
  float idle_volume = 0.35f;
  float full_volume = 0.9f;  // flat out
};

struct EngineNote {
  float pitch = 1;
  float volume = 1;
  int gear = 0;  // 0 is first
};

// Pitch climbs through each gear's share of the speed range and drops at the change, a little
// less in each higher gear; the throttle adds revs and most of the level.
EngineNote engine_note(float speed_kmh, float throttle, float top_kmh, const EngineSoundTuning& t);

struct SqueakTuning {
  float from_slip = 9;    // degrees of slip where the tyres start to squeal
  float full_slip = 28;   // full level
  float min_speed = 18;   // km/h: slower than this nothing squeals
};

// 0..1: how loud the tyres squeal at this slip, speed and braking.
float squeal_level(float slip_deg, float speed_kmh, float brake, bool handbrake, const SqueakTuning& t);

class CarSound : public engine::Component {
 public:
  // Engine note (EngineSoundTuning).
  float idle_pitch = 0.8f;
  float top_pitch = 2.4f;
  int gears = 5;
  float top_speed = 0;  // km/h; 0: the car's maxspeed
  float idle_volume = 0.35f;
  float full_volume = 0.9f;
  // Tyres (SqueakTuning).
  float squeal_from = 9;
  float squeal_full = 28;
  float squeal_min_speed = 18;
  float bump_from = 1.5f;   // m/s of speed lost in a hit that makes a knock
  float crash_from = 6;     // ... and a crash
  float response = 8;       // 1/s: how fast pitch and level follow the note

  EngineSoundTuning engine_tuning() const;
  SqueakTuning squeal_tuning() const;
  float pitch() const { return pitch_; }
  int gear() const { return gear_; }
  float squeal() const { return squeal_; }
  int impacts() const { return impacts_; }

  void on_created() override;
  void on_enable() override;
  void on_disable() override;
  void on_physics() override;
  void on_frame() override;
  void on_collision_enter(engine::GameObject& other) override;

 private:
  engine::AudioSource* source(const char* name, const char* clip, bool loop);
  // The car and its body on this object, kept once found (looked up every frame and step).
  engine::Ref<vehicle::Car> car_;
  engine::Ref<engine::Rigidbody> body_;
  engine::AudioSource* engine_ = nullptr;
  engine::AudioSource* tyres_ = nullptr;
  engine::AudioSource* knocks_ = nullptr;
  engine::Vec3 before_step_;  // the body's velocity before the last physics step
  float pitch_ = 1;
  float volume_ = 0;
  float squeal_ = 0;
  int gear_ = 0;
  int impacts_ = 0;
  double quiet_until_ = 0;  // a scrape knocks once, not every step
};

}  // namespace streets
