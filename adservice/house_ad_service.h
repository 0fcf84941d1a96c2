#pragma once
// The house ad service: the game's own promotions in place of an ad network. Banners are drawn
// in their slots, the interstitial is a card above everything that the player closes (the game
// goes on under it), and the rewarded video runs for a few seconds with a countdown and a close
// button; it pays only when watched to the end. What it answers is set by `fill`.
#include <array>

#include "adservice/ad_service.h"
#include "engine/core/world.h"

namespace adservice {

class HouseAdsView;

class HouseAdService : public AdService {
 public:
  static constexpr double kVideoSeconds = 5.0;
  static constexpr double kLoadingScreenSeconds = 1.0;
  static constexpr int kSlots = 8;

  void show_banner(int slot) override;
  void hide_banner(int slot) override;
  void hide_all_banners() override;
  void show_interstitial() override;
  void show_rewarded_video(Callback reward, Callback not_available) override;
  void show_rewarded_video_with_loading(Callback reward, Callback not_available) override;

  bool banner_shown(int slot) const { return slot >= 0 && slot < kSlots && banners_[slot]; }
  bool interstitial_open() const { return interstitial_open_; }
  bool video_open() const { return video_.open; }
  double video_seconds_left() const;

  // The player's actions on the cards.
  void close_interstitial();
  void close_video();  // before the end: no reward

  // Called every frame by the view with the real time.
  void tick(double real_now);

 private:
  friend class HouseAdsView;
  struct Video {
    bool open = false;
    bool loading_screen = false;
    double started = 0;
    Callback reward;
  };
  void start_video(Callback reward, Callback not_available, bool loading_screen);
  HouseAdsView* view();

  std::array<bool, kSlots> banners_{};
  bool interstitial_open_ = false;
  Video video_;
  double now_ = 0;
  engine::Ref<HouseAdsView> view_;
};

}  // namespace adservice
