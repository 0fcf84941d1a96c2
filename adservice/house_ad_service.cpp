/*
 * Logs each request, changes the state of the banners, interstitial or video, and then has the
 * view copy that state to the screen. The view in turn calls tick() every frame, which moves the
 * clock and ends the video. State lives here and not in the view, so requests made while no world
 * exists are kept and appear once a view is built.
 */
#include "adservice/house_ad_service.h"

#include <algorithm>

#include "adservice/house_ads_view.h"
#include "engine/base/log.h"

namespace adservice {

// Creates the view on first use and again whenever the reference reads null. The sync() before
// returning brings a new view up to the state gathered so far.
HouseAdsView* HouseAdService::view() {
  if (auto* v = view_.get()) return v;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  engine::GameObject* holder = w->create_object("HouseAds");
  w->mark_persistent(holder);
  auto* v = holder->add<HouseAdsView>();
  view_ = v;
  v->sync();
  return v;
}

void HouseAdService::show_banner(int slot) {
  record("show " + std::to_string(slot));
  if (slot < 0 || slot >= kSlots) {
    engine::log::warning("house ads: no banner slot {}", slot);
    return;
  }
  banners_[slot] = true;
  if (auto* v = view()) v->sync();
}

void HouseAdService::hide_banner(int slot) {
  record("hide " + std::to_string(slot));
  if (slot < 0 || slot >= kSlots) return;
  banners_[slot] = false;
  if (auto* v = view()) v->sync();
}

void HouseAdService::hide_all_banners() {
  record("hide-all");
  banners_.fill(false);
  if (auto* v = view()) v->sync();
}

void HouseAdService::show_interstitial() {
  record("interstitial");
  if (fill.interstitial == InterstitialFill::none) return;
  interstitial_open_ = true;
  if (auto* v = view()) v->sync();
}

void HouseAdService::close_interstitial() {
  interstitial_open_ = false;
  // Reads view_ directly, since closing a card is no reason to create a view.
  if (auto* v = view_.get()) v->sync();
}

void HouseAdService::show_rewarded_video(Callback reward, Callback not_available) {
  record("rewarded");
  start_video(std::move(reward), std::move(not_available), false);
}

void HouseAdService::show_rewarded_video_with_loading(Callback reward, Callback not_available) {
  record("rewarded-loading");
  start_video(std::move(reward), std::move(not_available), true);
}

void HouseAdService::start_video(Callback reward, Callback not_available, bool loading_screen) {
  if (fill.rewarded == RewardedOutcome::unavailable || video_.open) {
    // No fill (or one already playing): the caller hears that no video can be shown.
    if (not_available) not_available();
    return;
  }
  // Until a view exists nothing calls tick(), so now_ may be stale here; a start time taken from
  // it would shorten the video.
  if (engine::World* w = engine::World::current()) now_ = w->time().real;
  video_ = {true, loading_screen, now_, std::move(reward)};
  if (auto* v = view()) v->sync();
}

// With the loading screen, a video started at 10.0 ends at 10 + 1 + 5 = 16; at 10.4 this gives
// 5.6, and anything above kVideoSeconds means it is still loading.
double HouseAdService::video_seconds_left() const {
  if (!video_.open) return 0;
  double lead = video_.loading_screen ? kLoadingScreenSeconds : 0;
  return std::max(0.0, video_.started + lead + kVideoSeconds - now_);
}

void HouseAdService::close_video() {
  if (!video_.open) return;
  video_ = {};
  if (auto* v = view_.get()) v->sync();
}

void HouseAdService::tick(double real_now) {
  now_ = real_now;
  if (!video_.open) return;
  if (fill.rewarded == RewardedOutcome::close) {
    close_video();  // the viewer gives up at once
    return;
  }
  if (video_seconds_left() > 0) return;
  // The callback is moved out and the video cleared before the call, so a reward handler that asks
  // for another video is not refused because this one still counts as open.
  Callback reward = std::move(video_.reward);
  video_ = {};
  if (auto* v = view_.get()) v->sync();
  if (reward) reward();
}

}  // namespace adservice
