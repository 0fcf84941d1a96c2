#pragma once
#include "engine/core/world.h"

namespace Quorvel::Advertisement {

// Resets the banners to the standard pair; the splash scene connects an event to OnSplashAds.
class SplashAdEventListener : public engine::Component {
 public:
  void OnSplashAds();
};

}  // namespace Quorvel::Advertisement
