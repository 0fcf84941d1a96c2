#pragma once
// IntroFastForward: the button a player holds to hurry a level's intro along. While it is held
// the time scale is `factor`, so every step of the intro keeps its order and every wait its
// length in scaled seconds, only sooner; let go, it is 1 again. The intro is over, and the button
// hides for the rest of the scene, at the director's first hand-over: the in-play controls, the
// engine-start button or the on-foot player showing. Play always starts at time scale 1.
//
// Bind the Button's onDown to `hold` and its onUp to `release`.
#include "engine/core/world.h"

class IntroFastForward : public engine::Component {
 public:
  engine::Ref<engine::GameObject> button;  // shown while the intro runs
  float factor = 4;

  void hold();
  void release();
  bool held() const { return held_; }
  bool intro_over() const { return over_; }

  void on_start() override;
  void on_late() override;  // after the frame's sequences, so a hand-over is seen in its frame
  void on_disable() override;

 private:
  bool handed_over() const;
  void apply();
  bool held_ = false;
  bool over_ = false;
  bool raised_ = false;
};
