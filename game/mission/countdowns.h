#pragma once
// The mission countdowns. Each counts its remaining time down by the scaled frame step while it is
// enabled and running, shows it as text, and runs its zero action once. A disabled script does
// not tick, so the director's pause, drift start and level exits freeze it where it stands.
#include <string>
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/world.h"

// What the countdowns share: the remaining time, the running flag and the text that shows it.
class countdown_base : public engine::Component {
 public:
  float timeRemaining = 0;
  bool timerIsRunning = false;
  engine::Ref<engine::Text> timeText;

  void on_frame() override;
  // Writes the seconds (plus the second being counted) as minutes and seconds.
  void DisplayTime(float seconds);

 protected:
  virtual void at_zero() = 0;
  virtual bool two_digit_minutes() const { return false; }
};

// Minutes and seconds of `seconds` + 1, so the last second reads 0:01 and zero (or the frame
// just below it) 0:00: 40 s reads "0:41", or "00:41" with `two_digit_minutes`.
std::string countdown_text(float seconds, bool two_digit_minutes);

// The checkpoint run's and the narrow road's limit of 40 s: running out costs 200 coins.
class timesecond2 : public countdown_base {
 public:
  static inline engine::Ref<timesecond2> iiinstances;
  engine::Ref<engine::GameObject> FailedPnl;
  engine::Ref<engine::GameObject> youlose;
  std::vector<engine::Ref<engine::GameObject>> player;  // by car number

  timesecond2() { timeRemaining = 40; }
  void on_start() override;
  void ResetTimer();
  void ResetTimer1();
  engine::Sequence failcall();

 protected:
  void at_zero() override;
};

// The police chase: last out 50 s to win.
class policetarget : public countdown_base {
 public:
  static inline engine::Ref<policetarget> iiiinstances;
  engine::Ref<engine::GameObject> FailedPnl;
  engine::Ref<engine::GameObject> complete;
  std::vector<engine::Ref<engine::GameObject>> player;  // by car number

  policetarget() { timeRemaining = 50; }
  void on_start() override;
  void ResetTimer();
  engine::Sequence ffailcall();

 protected:
  void at_zero() override;
};

// The simple countdown that ends in the director's failure panel after an interstitial.
class TimerSeconds : public countdown_base {
 public:
  static inline engine::Ref<TimerSeconds> insss;
  bool hasShown = false;

  TimerSeconds() { timeRemaining = 10; }
  void on_start() override;

 protected:
  void at_zero() override;
  bool two_digit_minutes() const override { return true; }
};
