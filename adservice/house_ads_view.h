#pragma once
// The house ads on screen: a persistent object above every scene with the banner slots, the
// interstitial card and the rewarded video, kept in step with the service every frame.
#include "engine/core/world.h"

namespace adservice {

class HouseAdService;

class HouseAdsView : public engine::Component {
 public:
  void on_created() override;
  void on_frame() override;
  // Handlers of the cards' close buttons.
  void CloseInterstitial();
  void CloseVideo();
  void sync();

 private:
  // The installed service when it is the house one (tests may install another).
  static HouseAdService* house();
  void build();
  bool built_ = false;
};

}  // namespace adservice
