#pragma once
// DailyReward7: a seven-day reward calendar. A claim is possible once `secondsToWait` has passed
// since the last one; claiming pays the day's coins into the counter named by `coinPref`, shows
// the message, marks the day and moves on, wrapping from day 6 to day 0. A watched rewarded video
// ends the current wait at once.
//
// The reward days and the message are components of their own (on the day buttons and on the
// message object) so that a scene can wire their references and event lists.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/world.h"

namespace Quorvel::Advertisement {

// One reward day.
class Reward : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  int reward = 0;
  engine::EventList onAvailable;
  engine::EventList onClaimed;
  engine::EventList onNotAvailable;

  void SetInteractable(bool flag);
};

// The message shown for a claim.
class RewardGranted : public engine::Component {
 public:
  engine::Ref<engine::GameObject> obj;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Text> text;
  std::vector<std::string> rewardSprites;  // one picture per reward day
};

class DailyReward7 : public engine::Component {
 public:
  static constexpr int TotalDays = 7;
  static constexpr int SecondsInADay = 86400;

  int secondsToWait = SecondsInADay;
  std::vector<engine::Ref<Reward>> rewardButtons = std::vector<engine::Ref<Reward>>(TotalDays);
  engine::Ref<engine::Text> displayText;
  bool allowBothClaimOptions = false;
  std::uint64_t lastRewarded = 0;
  float secondsLeft = 0;
  engine::Ref<engine::GameObject> dailyRewardPanel;
  engine::Ref<engine::GameObject> rewardedAdBtn;
  engine::Ref<engine::GameObject> claimNowBtn;
  std::string coinPref = "TotalCoins";
  engine::Ref<RewardGranted> rewardGranted;

  void on_enable() override;
  void on_start() override;
  void on_frame() override;

  bool CanGetReward();
  void OnGetRewardButton();
  void OnGetRewardButton(int day);
  void OnRewardAdButton();

  std::string lastRewardedText() const { return std::to_string(lastRewarded); }

  // "LastRewarded" as stored; anything but an unsigned decimal number of 64 bits reads as 0, so a
  // damaged value offers a claim instead of locking the reward.
  static std::uint64_t ParseTicks(std::string_view stored);
  // The remaining-time label: hours within the day, minutes and seconds, two digits at least.
  static std::string FormatRemaining(float seconds);

 private:
  Reward* day(int index) const;
  int stored_day() const;
  void show_message(int day, int amount);
  void skip_wait();
  engine::Sequence hide_message_later(engine::Ref<engine::GameObject> message);
};

}  // namespace Quorvel::Advertisement
