#pragma once
// AdsWrapper: the one place through which the game's scripts show ads. Banners go straight to the
// ad service; interstitials and the three-callback rewarded videos are gated on the internet being
// reachable; every interstitial shows the loading panel for two real-time seconds and then runs
// the caller's continuation, whether or not an ad was shown.
#include <functional>

#include "engine/core/world.h"
#include "game/core/singleton.h"

namespace Quorvel::Advertisement {

using Continuation = std::function<void()>;
// A timed sequence for the reachability forms; the facade starts it on its own object.
struct TimedSequence {
  std::function<engine::Sequence()> make;
};

class AdsWrapper : public Quorvel::Singleton::SingletonPresistent<AdsWrapper> {
 public:
  engine::Ref<engine::GameObject> adsLoadingPanel;

  void ShowSmallBannerTop();
  void HideSmallBannerTop();
  void ShowSmallBannerTopLeft();
  void HideSmallBannerTopLeft();
  void ShowSmallBannerTopRight();
  void HideSmallBannerTopRight();
  void ShowMediumBannerBottomLeft();
  void HideMediumBannerBottomLeft();
  void ShowMediumBannerBottomRight();
  void HideMediumBannerBottomRight();
  void ShowAdaptiveBannerTop();
  void HideAdaptiveBannerTop();
  void ShowCustomAdaptiveBannerTopLeft();
  void HideCustomAdaptiveBannerTopLeft();
  void ShowCustomAdaptiveBannerTopRight();
  void HideCustomAdaptiveBannerTopRight();
  void HideAllBanners();

  void ShowInterstitial(Continuation continuation);
  void ShowInterstitial() { ShowInterstitial(Continuation{}); }
  void ShowRewardedAds(Continuation reward, Continuation noInternet, Continuation adNotAvailable);
  void ShowRewardedAdsLoading(Continuation reward, Continuation noInternet, Continuation adNotAvailable);
  void ShowRewardedAds(Continuation reward, Continuation adNotAvailable);
  void ShowRewardedAdsLoading(Continuation reward, Continuation adNotAvailable);

  void InternetReachability(Continuation withInternet);
  void InternetReachability(Continuation withInternet, Continuation withoutInternet);
  void InternetReachability(TimedSequence withInternet, Continuation withoutInternet);
  void InternetReachability(Continuation withInternet, TimedSequence withoutInternet);
  void InternetReachability(TimedSequence withInternet, TimedSequence withoutInternet);

  engine::Sequence LoadInterstital(Continuation continuation);

 private:
  static bool online();
  void start_on_facade(const TimedSequence& sequence);
};

}  // namespace Quorvel::Advertisement
