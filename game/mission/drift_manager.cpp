/*
 * Measures each frame how far the chosen car slides off its heading and turns that into a growing
 * score. ManageDrift reads the rigidbody that on_start looked up, decides whether a drift starts
 * or stops and adds to currentScore, after which ManageUI prints the result. Starting and stopping
 * are sequences that span several frames and meet the per-frame code through isDrifting,
 * stopDriftingSequence and banked_. The stop handle doubles as a flag: while it is set no second
 * stop begins, and a start that lands clears it.
 */
#include "game/mission/drift_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/reflect.h"
#include "game/analytics/play_record.h"
#include "game/level/gamemanager.h"
#include "game/mission/gameplay.h"
#include "game/mission/mission_text.h"

// Rounds once on a scaled integer, so a carry reaches the whole digits: (9.96, 1, 1) scales to
// 99.6, rounds to 100 and gives "10.0". The scaled value has to fit in 64 bits.
std::string drift_number(double value, int min_digits, int decimals) {
  double unit = std::pow(10.0, decimals);
  auto scaled = static_cast<std::int64_t>(std::llround(std::abs(value) * unit));
  auto whole = scaled / static_cast<std::int64_t>(unit);
  auto fraction = scaled % static_cast<std::int64_t>(unit);
  std::string digits = std::to_string(whole);
  // Padding comes before grouping, so the zeros take commas too: 7 with four digits becomes
  // "0007", then "0,007".
  if (static_cast<int>(digits.size()) < min_digits) digits.insert(0, min_digits - digits.size(), '0');
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  if (decimals > 0) {
    std::string part = std::to_string(fraction);
    part.insert(0, decimals - part.size(), '0');
    out += '.' + part;
  }
  // A negative value that rounds to zero prints without a sign: -0.3 with no decimals is "0".
  if (value < 0 && scaled != 0) out.insert(0, 1, '-');
  return out;
}

void DriftManager::on_start() {
  instance = this;
  int c = gamemanager::carrnum;
  if (playerRB.size() < 4) playerRB.resize(4);
  // If no gameplay script has started or the car number is outside its list, the slot is left
  // alone, and ManageDrift returns early on an empty one.
  if (gameplay* cars = gameplay::instances.get(); cars && c >= 0 && c < static_cast<int>(cars->player.size()))
    if (engine::GameObject* car = cars->player[static_cast<std::size_t>(c)].get())
      playerRB[static_cast<std::size_t>(c)] = car->get<engine::Rigidbody>();
  if (engine::GameObject* o = driftingObject.get()) o->set_active(false);
}

void DriftManager::on_frame() {
  // Runs before ManageUI so that the labels show this frame's values.
  ManageDrift();
  ManageUI();
}

void DriftManager::ManageDrift() {
  int c = gamemanager::carrnum;
  if (c < 0 || c >= static_cast<int>(playerRB.size())) return;
  engine::Rigidbody* body = playerRB[static_cast<std::size_t>(c)].get();
  if (!body) return;
  engine::Vec3 v = body->velocity();
  speed = v.length();
  engine::Vec3 f = body->object().forward();
  // Adding the heading gives an angle of 0 at rest and softens it at low speed: with a unit
  // heading, 10 units per second at 30 degrees off measures about 27.4.
  engine::Vec3 sum = v + f;
  engine::Vec3 d = sum.length() > 0.00001f ? sum.normalized() : engine::Vec3{};
  double lengths = static_cast<double>(f.length()) * d.length();
  if (lengths < 1e-15) {
    driftAngle = 0;
  } else {
    // Rounding can push the ratio just past 1, where acos would give NaN.
    double cosine = std::clamp(static_cast<double>(engine::dot(f, d)) / lengths, -1.0, 1.0);
    driftAngle = static_cast<float>(std::acos(cosine) * 57.29578);
  }
  if (driftAngle > 120) driftAngle = 0;  // going backwards is no drift

  if (driftAngle >= minimumAngle && speed > minimumSpeed) {
    // A pending stop leads to a start as well, because isDrifting stays true until the stop banks
    // the score.
    if (!isDrifting || stopDriftingSequence) StartDrift();
  } else if (isDrifting && !stopDriftingSequence) {
    StopDrift();
  }

  if (isDrifting) {
    auto dt = static_cast<float>(engine::world().time().delta);
    // The multiplier counts before it grows: 0.02 s at 30 degrees and factor 1.5 adds 0.9, then
    // the factor is 1.52. Scoring goes on while a stop is pending.
    currentScore += dt * driftAngle * driftFactor;
    driftFactor += dt;
    if (engine::GameObject* o = driftingObject.get()) o->set_active(true);
  }
}

void DriftManager::StartDrift() { start(starting()); }

// Every call that finds no drift waits on its own, so several starts are usually in flight.
engine::Sequence DriftManager::starting() {
  // While a stop is still counting down isDrifting is true, so the wait and the reset are skipped
  // and the multiplier carries on.
  if (!isDrifting) {
    double ms = std::nearbyint(static_cast<double>(driftingDelay) * 1000.0);  // halves to even
    co_await engine::wait_realtime(ms / 1000.0);
    // Each waiting start that lands sets this again, so the multiplier climbs freely once the last
    // of them is through.
    driftFactor = 1;
  }
  if (stopDriftingSequence) {
    stop(stopDriftingSequence);
    // An empty handle lets ManageDrift call StopDrift again when this drift ends.
    stopDriftingSequence = {};
    // A stop cut short after it banked the score: that score is in the total already.
    if (banked_) currentScore = 0;
    banked_ = false;
  }
  if (engine::Text* t = currentScoreText.get()) t->color = normalDriftColor;
  isDrifting = true;
}

void DriftManager::StopDrift() {
  banked_ = false;
  stopDriftingSequence = start(StoppingDrift());
}

engine::Sequence DriftManager::StoppingDrift() {
  co_await engine::wait_seconds(0.1);
  if (engine::Text* t = currentScoreText.get()) t->color = nearStopColor;
  // The delay as the scene gives it (0.2, not the float's 0.2000000030), so 0.8 s is not a frame late.
  co_await engine::wait_seconds(std::round(static_cast<double>(driftingDelay) * 4e6) / 1e6);
  // Cleared before banking so that ManageDrift adds nothing more to a score already in the total.
  isDrifting = false;
  totalScore += currentScore;
  banked_ = true;
  // The limit is compared as a double, which holds INT32_MAX exactly, so the cast stays in range;
  // the fraction is dropped.
  play_record::drift_scored(static_cast<int>(std::min<double>(currentScore, INT32_MAX)));
  if (engine::Text* t = currentScoreText.get()) t->color = driftEndedColor;
  // The banked score stays on its label for this half second; a start landing within it zeroes the
  // score itself.
  co_await engine::wait_seconds(0.5);
  currentScore = 0;
  if (engine::GameObject* o = driftingObject.get()) o->set_active(false);
}

void DriftManager::ManageUI() {
  if (engine::Text* t = totalScoreText.get()) t->text = mission_text::drift_total({drift_number(totalScore, 3, 0)});
  if (engine::Text* t = factorText.get()) t->text = mission_text::drift_factor({drift_number(driftFactor, 1, 1)});
  if (engine::Text* t = currentScoreText.get()) t->text = drift_number(currentScore, 3, 0);
  if (engine::Text* t = driftAngleText.get()) t->text = drift_number(driftAngle, 1, 0) + "\u00b0";
}

namespace {
// The stop handle and banked_ are left out of the registered fields.
const engine::Registration<DriftManager> drift_manager_type("DriftManager", [](auto& t) {
  t.published("instance", &DriftManager::instance);
  t.field("playerRB", &DriftManager::playerRB);
  t.field("totalScoreText", &DriftManager::totalScoreText).required();
  t.field("currentScoreText", &DriftManager::currentScoreText).required();
  t.field("factorText", &DriftManager::factorText).required();
  t.field("driftAngleText", &DriftManager::driftAngleText).required();
  t.field("speed", &DriftManager::speed);
  t.field("driftAngle", &DriftManager::driftAngle);
  t.field("driftFactor", &DriftManager::driftFactor);
  t.field("currentScore", &DriftManager::currentScore);
  t.field("totalScore", &DriftManager::totalScore);
  t.field("isDrifting", &DriftManager::isDrifting);
  t.field("minimumSpeed", &DriftManager::minimumSpeed);
  t.field("minimumAngle", &DriftManager::minimumAngle);
  t.field("driftingDelay", &DriftManager::driftingDelay);
  t.field("driftingObject", &DriftManager::driftingObject).required();
  t.field("normalDriftColor", &DriftManager::normalDriftColor);
  t.field("nearStopColor", &DriftManager::nearStopColor);
  t.field("driftEndedColor", &DriftManager::driftEndedColor);
});
}  // namespace
