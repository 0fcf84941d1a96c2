#pragma once
// CalendarReward: the second reward panel of the menu, a calendar of its own days that opens one
// day per local calendar date. Its keys are its own ("<keyPrefix>Day", "<keyPrefix>Date"); the
// game's one hook is that a claimed prize other than 0 is added to "TotalScore", the balance the
// garage spends.
#include <string>
#include <vector>

#include "engine/components/ui.h"
#include "engine/core/world.h"

class CalendarReward : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Button>> dayButtons;
  std::vector<int> prizes;  // parallel to dayButtons
  std::vector<engine::Ref<engine::GameObject>> claimedMarks;  // shown on the days claimed this round
  engine::Ref<engine::Text> statusText;
  std::string keyPrefix = "Calendar";
  bool saveAfterClaim = false;  // the demo panel commits the store right after a claim

  void on_start() override;
  void on_frame() override { Refresh(); }

  // The day that can be claimed next, and whether today's claim is still open.
  int CurrentDay() const;
  bool CanClaim() const;
  void Claim(int day);
  void ClaimToday() { Claim(CurrentDay()); }
  void Refresh();

  // The local date as a day number (days since 0001-01-01).
  static int Today();

 private:
  std::string key(const char* what) const { return keyPrefix + what; }
  int days() const { return static_cast<int>(dayButtons.size() < prizes.size() ? dayButtons.size() : prizes.size()); }
};
