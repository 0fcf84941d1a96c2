/*
 * Turns the scripts' ad requests into calls on the ad service. Banner methods pick a slot number
 * and forward it at once, without asking whether the internet is reachable. Interstitials and the
 * three-callback rewarded videos ask the platform first, and offline they run the caller's
 * fallback within the same call. An online interstitial is a timed sequence started on this
 * component, so its continuation comes later, while the offline one has already run when the call
 * returns. The registration at the end exposes the banner methods and the interstitial without
 * arguments by name.
 */
#include "game/ads/ads_wrapper.h"

#include "adservice/ad_service.h"
#include "engine/platform/platform.h"

namespace Quorvel::Advertisement {
namespace {

// Calling an empty std::function throws, so this test is what lets callers leave a continuation
// out, as the ShowInterstitial without arguments does.
void run(const Continuation& c) {
  if (c) c();
}

// Banner slots as the ad service numbers them.
enum Slot {
  // The values reach the service as plain ints, so renumbering one would address another banner:
  // ShowMediumBannerBottomLeft sends 3.
  small_top = 0,
  small_top_left = 1,
  small_top_right = 2,
  medium_bottom_left = 3,
  medium_bottom_right = 4,
  adaptive_top = 5,
  custom_adaptive_top_left = 6,
  custom_adaptive_top_right = 7,
};

void show(int slot) { adservice::service().show_banner(slot); }
void hide(int slot) { adservice::service().hide_banner(slot); }

}  // namespace

void AdsWrapper::ShowSmallBannerTop() { show(small_top); }
void AdsWrapper::HideSmallBannerTop() { hide(small_top); }
void AdsWrapper::ShowSmallBannerTopLeft() { show(small_top_left); }
void AdsWrapper::HideSmallBannerTopLeft() { hide(small_top_left); }
void AdsWrapper::ShowSmallBannerTopRight() { show(small_top_right); }
void AdsWrapper::HideSmallBannerTopRight() { hide(small_top_right); }
void AdsWrapper::ShowMediumBannerBottomLeft() { show(medium_bottom_left); }
void AdsWrapper::HideMediumBannerBottomLeft() { hide(medium_bottom_left); }
void AdsWrapper::ShowMediumBannerBottomRight() { show(medium_bottom_right); }
void AdsWrapper::HideMediumBannerBottomRight() { hide(medium_bottom_right); }
void AdsWrapper::ShowAdaptiveBannerTop() { show(adaptive_top); }
void AdsWrapper::HideAdaptiveBannerTop() { hide(adaptive_top); }
void AdsWrapper::ShowCustomAdaptiveBannerTopLeft() { show(custom_adaptive_top_left); }
void AdsWrapper::HideCustomAdaptiveBannerTopLeft() { hide(custom_adaptive_top_left); }
void AdsWrapper::ShowCustomAdaptiveBannerTopRight() { show(custom_adaptive_top_right); }
void AdsWrapper::HideCustomAdaptiveBannerTopRight() { hide(custom_adaptive_top_right); }
void AdsWrapper::HideAllBanners() { adservice::service().hide_all_banners(); }

// Asked afresh on each call; a world without a platform counts as offline.
bool AdsWrapper::online() {
  engine::Platform* p = engine::world().platform();
  return p && p->online();
}

// An empty make is skipped silently: no sequence starts and no callback runs in its place.
void AdsWrapper::start_on_facade(const TimedSequence& sequence) {
  if (sequence.make) start(sequence.make());
}

void AdsWrapper::ShowInterstitial(Continuation continuation) {
  // Both branches copy the continuation because only one of them will run. The lambda is gone once
  // this call returns, but LoadInterstital takes its argument by value, so the coroutine frame
  // holds its own copy across the waits.
  TimedSequence online_branch{[this, continuation] { return LoadInterstital(continuation); }};
  Continuation offline_branch = [continuation] { run(continuation); };
  InternetReachability(online_branch, offline_branch);
}

// The panel is up for 1.5 s before the ad is requested and 0.5 s after, 2 s in all. Its pointer is
// fetched again after the waits instead of being held across them, and a null one is skipped, so
// the sequence also works without a panel.
engine::Sequence AdsWrapper::LoadInterstital(Continuation continuation) {
  if (auto* panel = adsLoadingPanel.get()) panel->set_active(true);
  co_await engine::wait_realtime(1.5);
  adservice::service().show_interstitial();
  co_await engine::wait_realtime(0.5);
  if (auto* panel = adsLoadingPanel.get()) panel->set_active(false);
  run(continuation);
}

// Exactly one path is taken: offline, the service is not called and both reward and adNotAvailable
// are dropped.
void AdsWrapper::ShowRewardedAds(Continuation reward, Continuation noInternet, Continuation adNotAvailable) {
  if (online())
    adservice::service().show_rewarded_video(std::move(reward), std::move(adNotAvailable));
  else
    run(noInternet);
}

void AdsWrapper::ShowRewardedAdsLoading(Continuation reward, Continuation noInternet, Continuation adNotAvailable) {
  if (online())
    adservice::service().show_rewarded_video_with_loading(std::move(reward), std::move(adNotAvailable));
  else
    run(noInternet);
}

// With no callback for being offline, this form skips the online test and leaves the outcome to
// the service.
void AdsWrapper::ShowRewardedAds(Continuation reward, Continuation adNotAvailable) {
  adservice::service().show_rewarded_video(std::move(reward), std::move(adNotAvailable));
}

void AdsWrapper::ShowRewardedAdsLoading(Continuation reward, Continuation adNotAvailable) {
  adservice::service().show_rewarded_video_with_loading(std::move(reward), std::move(adNotAvailable));
}

// Offline, nothing runs and the caller gets no signal.
void AdsWrapper::InternetReachability(Continuation withInternet) {
  if (online()) run(withInternet);
}

void AdsWrapper::InternetReachability(Continuation withInternet, Continuation withoutInternet) {
  run(online() ? withInternet : withoutInternet);
}

// TimedSequence is an aggregate, so a bare lambda does not convert to it. Callers must build one
// explicitly; a bare lambda returning a Sequence would be taken as a Continuation and its result
// discarded.
void AdsWrapper::InternetReachability(TimedSequence withInternet, Continuation withoutInternet) {
  if (online())
    start_on_facade(withInternet);
  else
    run(withoutInternet);
}

void AdsWrapper::InternetReachability(Continuation withInternet, TimedSequence withoutInternet) {
  if (online())
    run(withInternet);
  else
    start_on_facade(withoutInternet);
}

void AdsWrapper::InternetReachability(TimedSequence withInternet, TimedSequence withoutInternet) {
  start_on_facade(online() ? withInternet : withoutInternet);
}

namespace {
const engine::Registration<AdsWrapper> ads_wrapper_type("AdsWrapper", [](auto& t) {
  t.field("adsLoadingPanel", &AdsWrapper::adsLoadingPanel);
  t.published("instance", &AdsWrapper::instance);
  t.static_field("m_applicationIsQuitting", &AdsWrapper::m_applicationIsQuitting);
  // Buttons and console can reach the banner operations and a plain interstitial.
  t.handler("ShowSmallBannerTop", &AdsWrapper::ShowSmallBannerTop);
  t.handler("HideSmallBannerTop", &AdsWrapper::HideSmallBannerTop);
  t.handler("ShowSmallBannerTopLeft", &AdsWrapper::ShowSmallBannerTopLeft);
  t.handler("HideSmallBannerTopLeft", &AdsWrapper::HideSmallBannerTopLeft);
  t.handler("ShowSmallBannerTopRight", &AdsWrapper::ShowSmallBannerTopRight);
  t.handler("HideSmallBannerTopRight", &AdsWrapper::HideSmallBannerTopRight);
  t.handler("ShowMediumBannerBottomLeft", &AdsWrapper::ShowMediumBannerBottomLeft);
  t.handler("HideMediumBannerBottomLeft", &AdsWrapper::HideMediumBannerBottomLeft);
  t.handler("ShowMediumBannerBottomRight", &AdsWrapper::ShowMediumBannerBottomRight);
  t.handler("HideMediumBannerBottomRight", &AdsWrapper::HideMediumBannerBottomRight);
  t.handler("ShowAdaptiveBannerTop", &AdsWrapper::ShowAdaptiveBannerTop);
  t.handler("HideAdaptiveBannerTop", &AdsWrapper::HideAdaptiveBannerTop);
  t.handler("ShowCustomAdaptiveBannerTopLeft", &AdsWrapper::ShowCustomAdaptiveBannerTopLeft);
  t.handler("HideCustomAdaptiveBannerTopLeft", &AdsWrapper::HideCustomAdaptiveBannerTopLeft);
  t.handler("ShowCustomAdaptiveBannerTopRight", &AdsWrapper::ShowCustomAdaptiveBannerTopRight);
  t.handler("HideCustomAdaptiveBannerTopRight", &AdsWrapper::HideCustomAdaptiveBannerTopRight);
  t.handler("HideAllBanners", &AdsWrapper::HideAllBanners);
  // The cast picks the overload without arguments; the bare name would be ambiguous.
  t.handler("ShowInterstitial", static_cast<void (AdsWrapper::*)()>(&AdsWrapper::ShowInterstitial));
});
}  // namespace

}  // namespace Quorvel::Advertisement
