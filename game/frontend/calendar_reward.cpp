#include "game/frontend/calendar_reward.h"

#include "engine/components/text_table.h"
#include "engine/platform/platform.h"
#include "game/core/coins.h"
#include "game/core/stored_keys.h"

namespace {

constexpr std::uint64_t kTicksPerDay = 864'000'000'000ull;

// The game's hook into the calendar's claim: the prize reaches the coin balance.
void add_to_total_score(int prize) {
  if (prize == 0) return;
  stored::add_coins(prize);
}

}  // namespace

void CalendarReward::on_start() {
  // Each day's button claims its day; only the day in turn is ever interactable.
  engine::Ref<CalendarReward> self(this);
  for (int n = 0; n < static_cast<int>(dayButtons.size()); ++n)
    if (auto* b = dayButtons[static_cast<std::size_t>(n)].get())
      b->onClick.add_listener([self, n] {
        if (auto* c = self.get()) c->Claim(n);
      });
  Refresh();
}

int CalendarReward::Today() {
  auto* p = engine::world().platform();
  return p ? static_cast<int>(p->clock_ticks() / kTicksPerDay) : 0;
}

int CalendarReward::CurrentDay() const {
  int n = days();
  int d = stored::IntKey(key("Day")).get();
  return n > 0 && d >= 0 && d < n ? d : 0;
}

bool CalendarReward::CanClaim() const {
  // One claim per date; a date before the last claim (clock set back) waits.
  return days() > 0 && Today() > stored::IntKey(key("Date")).get();
}

void CalendarReward::Claim(int day) {
  if (!CanClaim() || day != CurrentDay()) return;
  add_to_total_score(prizes[static_cast<std::size_t>(day)]);
  stored::IntKey(key("Date")).set(Today());
  stored::IntKey(key("Day")).set(day + 1 < days() ? day + 1 : 0);
  if (saveAfterClaim) stored::save();
  Refresh();
}

void CalendarReward::Refresh() {
  bool open = CanClaim();
  int current = CurrentDay();
  for (int n = 0; n < static_cast<int>(dayButtons.size()); ++n)
    if (auto* b = dayButtons[static_cast<std::size_t>(n)].get()) b->interactable = open && n == current;
  // A new round starts with no marks: day 0 claimable means the last round is over.
  for (int n = 0; n < static_cast<int>(claimedMarks.size()); ++n)
    if (auto* m = claimedMarks[static_cast<std::size_t>(n)].get()) m->set_active(n < current);
  if (auto* t = statusText.get())
    t->text = days() == 0 ? ""
               : open       ? engine::text::format("reward.day_ready", {std::to_string(current + 1)})
                            : engine::text::lookup("reward.come_back");
}

namespace {
const engine::Registration<CalendarReward> calendar_reward_type("CalendarReward", [](auto& t) {
  t.field("dayButtons", &CalendarReward::dayButtons);
  t.field("prizes", &CalendarReward::prizes);
  t.field("claimedMarks", &CalendarReward::claimedMarks);
  t.field("statusText", &CalendarReward::statusText);
  t.field("keyPrefix", &CalendarReward::keyPrefix);
  t.field("saveAfterClaim", &CalendarReward::saveAfterClaim);
  t.handler("Claim", &CalendarReward::Claim);
  t.handler("ClaimToday", &CalendarReward::ClaimToday);
});
}  // namespace
