#pragma once
// DriftManager: scores drifting in the drift mission. While the chosen car slides at
// `minimumAngle` or more to its heading above `minimumSpeed`, the current score grows with the
// angle and with a multiplier that rises the longer the drift lasts; a drift that ends is banked
// into the total 0.1 + 4 x `driftingDelay` seconds later. Four labels show the total, the
// multiplier, the current score and the angle every frame. Nothing is stored: the scores start
// from 0 with each gameplay scene.
//
// A drift starts `driftingDelay` seconds of real time after its condition first holds. A start
// that lands while a stop is pending cancels the stop; when the stop had already banked the
// current score, the new drift starts from 0, so no score is banked twice.
#include <string>
#include <vector>

#include "engine/bodies/rigidbody.h"
#include "engine/components/ui.h"
#include "engine/core/world.h"

class DriftManager : public engine::Component {
 public:
  static inline engine::Ref<DriftManager> instance;  // the script that started last

  std::vector<engine::Ref<engine::Rigidbody>> playerRB;  // by car number; the chosen car's slot only
  engine::Ref<engine::Text> totalScoreText, currentScoreText, factorText, driftAngleText;
  float speed = 0;       // scene units per second
  float driftAngle = 0;  // degrees, measured in the last frame
  float driftFactor = 1;
  float currentScore = 0;
  float totalScore = 0;
  bool isDrifting = false;
  float minimumSpeed = 5;
  float minimumAngle = 10;                         // degrees
  float driftingDelay = 0.2f;                      // seconds
  engine::Ref<engine::GameObject> driftingObject;  // shown while drifting
  engine::Color normalDriftColor, nearStopColor, driftEndedColor;
  engine::SequenceHandle stopDriftingSequence;  // the pending StoppingDrift, kept after it ends

  void on_start() override;
  void on_frame() override;

  void ManageDrift();
  void ManageUI();
  void StartDrift();
  void StopDrift();
  engine::Sequence StoppingDrift();

 private:
  engine::Sequence starting();
  bool banked_ = false;  // the pending stop has added the current score to the total
};

// The label formats: `min_digits` whole digits at least, thousands grouped with commas,
// `decimals` places, rounded half away from zero ("###,###,000" is (v, 3, 0)).
std::string drift_number(double value, int min_digits, int decimals);
