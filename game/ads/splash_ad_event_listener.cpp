/*
 * Replaces whatever banners are up with the small top-left and top-right pair, hiding first
 * because the reverse order would take the new pair down too; a null AdsWrapper skips the step.
 */
#include "game/ads/splash_ad_event_listener.h"

#include "game/ads/ads_wrapper.h"

namespace Quorvel::Advertisement {

void SplashAdEventListener::OnSplashAds() {
  if (auto* ads = AdsWrapper::GetInstance()) ads->HideAllBanners();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowSmallBannerTopLeft();
  if (auto* ads = AdsWrapper::GetInstance()) ads->ShowSmallBannerTopRight();
}

namespace {
const engine::Registration<SplashAdEventListener> listener_type("SplashAdEventListener", [](auto& t) {
  t.handler("OnSplashAds", &SplashAdEventListener::OnSplashAds);
});
}  // namespace

}  // namespace Quorvel::Advertisement
