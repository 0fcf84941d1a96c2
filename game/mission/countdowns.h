#pragma once
// The mission countdowns, in the first form the level director needs: components it enables at
// the end of an intro and disables or enables again on pause, resume and the level exits. They
// publish themselves when they start and hold their remaining time; the per-frame countdown, its
// text and the zero actions come with the mission scripts.
#include "engine/core/world.h"

// The checkpoint run's and the narrow road's limit.
class timesecond2 : public engine::Component {
 public:
  static inline engine::Ref<timesecond2> iiinstances;
  float timeRemaining = 40;
  bool timerIsRunning = false;
  void on_start() override;
};

// The police chase: last out the time to win.
class policetarget : public engine::Component {
 public:
  static inline engine::Ref<policetarget> iiiinstances;
  float timeRemaining = 50;
  bool timerIsRunning = false;
  void on_start() override;
};

// The simple countdown that ends in the director's failure panel.
class TimerSeconds : public engine::Component {
 public:
  static inline engine::Ref<TimerSeconds> insss;
  float timeRemaining = 10;
  bool timerIsRunning = false;
  void on_start() override;
};
