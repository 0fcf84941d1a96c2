/*
 * Runs a timed cycle of claims on three kinds of stored state: the time of the last claim, the day
 * in turn and a claimed mark per day. CanGetReward compares the platform clock with lastRewarded;
 * the frame step uses it to refresh label and button, and a claim asks it again at the moment of
 * paying. A claim then writes the new time, the mark and the next day before it updates the
 * buttons. lastRewarded mirrors the stored time and is loaded in on_start, while on_enable works
 * from the stored marks alone.
 */
#include "game/frontend/daily_reward7.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/components/text_table.h"
#include "engine/platform/platform.h"
#include "game/ads/ads_wrapper.h"
#include "game/core/coins.h"
#include "game/core/stored_keys.h"

namespace Quorvel::Advertisement {

namespace {

// A tick is 100 nanoseconds, so the default wait of 86400 seconds spans 864,000,000,000 ticks.
constexpr std::int64_t kTicksPerSecond = 10'000'000;

std::uint64_t now_ticks() {
  auto* p = engine::world().platform();
  return p ? p->clock_ticks() : 0;
}

void set_active(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* obj = o.get()) obj->set_active(on);
}

engine::Button* button_on(const engine::Ref<engine::GameObject>& o) {
  auto* obj = o.get();
  return obj ? obj->get<engine::Button>() : nullptr;
}

}  // namespace

void Reward::SetInteractable(bool flag) {
  if (auto* b = button.get()) b->interactable = flag;
  (flag ? onAvailable : onNotAvailable).fire();
}

std::uint64_t DailyReward7::ParseTicks(std::string_view stored) {
  std::uint64_t ticks = 0;
  const char* first = stored.data();
  const char* last = first + stored.size();
  auto [end, ec] = std::from_chars(first, last, ticks, 10);
  // from_chars takes no sign, space or "0x": only digits that fill the text and fit 64 bits count.
  if (stored.empty() || ec != std::errc{} || end != last) return 0;
  return ticks;
}

// Fractions are cut off and whole days drop out: 90061.5 seconds counts as 90061 and reads "01h
// 01m 01s".
std::string DailyReward7::FormatRemaining(float seconds) {
  auto total = static_cast<std::int64_t>(seconds);
  auto hours = total / 3600 % 24;
  auto minutes = total / 60 % 60;
  auto secs = total % 60;
  return fmt::format("{:02}h {:02}m {:02}s", hours, minutes, secs);
}

// Returns null for an index outside the list as well as for an unset entry, so callers need one
// test even if the scene wires fewer than seven days.
Reward* DailyReward7::day(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= rewardButtons.size()) return nullptr;
  return rewardButtons[static_cast<std::size_t>(index)].get();
}

int DailyReward7::stored_day() const {
  // "Day" outside the week (edited by hand, say) reads as the first day rather than a day that
  // can never be claimed.
  int d = stored::Day.get();
  return d >= 0 && d < TotalDays ? d : 0;
}

// More than a query: it refreshes secondsLeft on each call, and once the wait is over it hides the
// ad button and may clear the week's marks.
bool DailyReward7::CanGetReward() {
  // Unsigned difference taken as signed: a clock set back before the last claim gives a negative
  // elapsed time and keeps the reward cooling down.
  auto diff = static_cast<std::int64_t>(now_ticks() - lastRewarded);
  // Whole seconds only: 25,000,000 ticks count as 2 seconds, which leaves 86398 of the default
  // wait.
  std::int64_t elapsed = diff / kTicksPerSecond;
  secondsLeft = static_cast<float>(static_cast<std::int64_t>(secondsToWait) - elapsed);
  if (elapsed < secondsToWait) return false;
  set_active(rewardedAdBtn, false);
  // The marks are cleared only when day 0 can be claimed, so a finished week stays marked through
  // the wait that follows day 6.
  if (stored_day() == 0)
    for (int n = 0; n < TotalDays; ++n) stored::ClaimDay(n).set(0);
  return true;
}

// Closes all days first and fires onClaimed afterwards, so on a claimed day the onClaimed
// listeners run after the onNotAvailable ones and have the last word.
void DailyReward7::on_enable() {
  for (int n = 0; n < TotalDays; ++n)
    if (Reward* r = day(n)) r->SetInteractable(false);
  for (int n = 0; n < TotalDays; ++n)
    if (Reward* r = day(n); r && stored::ClaimDay(n).get() == 1) r->onClaimed.fire();
}

void DailyReward7::on_start() {
  // Must come before CanGetReward: the field starts at 0, which would make the last claim look
  // long past.
  lastRewarded = ParseTicks(stored::LastRewarded.get());
  if (!CanGetReward()) {
    set_active(rewardedAdBtn, true);
  } else {
    set_active(dailyRewardPanel, true);
    if (Reward* r = day(stored_day())) r->SetInteractable(true);
  }

  // The listeners hold a reference and look the component up at each click, so a click that comes
  // after it is gone does nothing.
  engine::Ref<DailyReward7> self(this);
  if (auto* b = button_on(claimNowBtn))
    b->onClick.add_listener([self] {
      if (auto* d = self.get()) d->OnGetRewardButton();
    });
  if (auto* b = button_on(rewardedAdBtn))
    b->onClick.add_listener([self] {
      if (auto* d = self.get()) d->OnRewardAdButton();
    });
  if (allowBothClaimOptions)
    for (int n = 0; n < TotalDays; ++n)
      if (Reward* r = day(n))
        if (auto* b = r->button.get())
          b->onClick.add_listener([self, n] {
            if (auto* d = self.get()) d->OnGetRewardButton(n);
          });
}

void DailyReward7::on_frame() {
  // Asked first because the call also sets secondsLeft, which the label formats.
  bool claimable = CanGetReward();
  if (auto* t = displayText.get()) t->text = claimable ? engine::text::lookup("reward.claim_now") : FormatRemaining(secondsLeft);
  // This fires onAvailable or onNotAvailable every frame, not just on a change, so whatever is
  // wired to them must bear repetition.
  if (Reward* r = day(stored_day())) r->SetInteractable(claimable);
}

void DailyReward7::OnGetRewardButton() { OnGetRewardButton(stored_day()); }

// A day without a Reward component pays 0, but the claim still counts: the time is written and the
// day moves on.
void DailyReward7::OnGetRewardButton(int claimed) {
  if (claimed < 0 || claimed >= TotalDays) return;
  if (!CanGetReward()) return;
  Reward* r = day(claimed);
  int amount = r ? r->reward : 0;
  show_message(claimed, amount);

  stored::add_coins(stored::Coins(coinPref), amount);
  // Field and key change together: CanGetReward reads the field, and the key restores it at the
  // next on_start.
  lastRewarded = now_ticks();
  stored::LastRewarded.set(std::to_string(lastRewarded));

  stored::ClaimDay(claimed).set(1);
  stored::Day.set(claimed < TotalDays - 1 ? claimed + 1 : 0);

  // Reads back the day now in turn. After a claim of day 2 this is 3, so days 0 to 3 are closed
  // and the marked ones fire onClaimed.
  int next = stored_day();
  for (int n = 0; n <= next; ++n) {
    Reward* d = day(n);
    if (!d) continue;
    d->SetInteractable(false);
    if (stored::ClaimDay(n).get() == 1) d->onClaimed.fire();
  }
  set_active(rewardedAdBtn, true);
  // After day 6 the loop above reaches day 0 only, so the claimed day gets its event here.
  if (r) r->onClaimed.fire();
}

// Works in two ways. Without a text reference, obj is a template: its label is filled first so
// that the spawned copy carries the line. With one, obj is the message itself, filled in place and
// hidden again later.
void DailyReward7::show_message(int claimed, int amount) {
  RewardGranted* g = rewardGranted.get();
  if (!g) return;
  std::string line = engine::text::format("reward.got_coins", {std::to_string(amount)});
  if (!g->text) {
    engine::GameObject* tmpl = g->obj.get();
    if (!tmpl) return;
    if (!tmpl->children().empty() && !tmpl->children()[0]->children().empty())
      if (auto* label = tmpl->children()[0]->children()[0]->get<engine::Text>()) label->text = line;
    // The copy goes beside its template so that it shows on the same canvas; it is never removed.
    engine::world().spawn(*tmpl, tmpl->parent());
    return;
  }
  engine::GameObject* message = g->obj.get();
  if (message) message->set_active(true);
  g->text->text = line;
  if (auto* image = g->image.get()) {
    // A day without a picture of its own keeps the one the image already has.
    if (claimed >= 0 && static_cast<std::size_t>(claimed) < g->rewardSprites.size())
      image->picture = g->rewardSprites[static_cast<std::size_t>(claimed)];
    image->set_native_size();
  }
  // Under an inactive parent the message is not showing, so no hiding is scheduled.
  if (message && message->active_in_hierarchy()) start(hide_message_later(message));
}

// The reference is passed by value so that the suspended sequence keeps its own copy, and it is
// looked up after the wait because the object may be gone by then.
engine::Sequence DailyReward7::hide_message_later(engine::Ref<engine::GameObject> message) {
  co_await engine::wait_seconds(5);
  if (auto* m = message.get()) m->set_active(false);
}

void DailyReward7::OnRewardAdButton() {
  auto* ads = AdsWrapper::GetInstance();
  if (!ads) return;
  engine::Ref<DailyReward7> self(this);
  // Only the first callback acts; the other two leave the wait running.
  ads->ShowRewardedAds(
      [self] {
        if (auto* d = self.get()) d->skip_wait();
      },
      [] {}, [] {});
}

void DailyReward7::skip_wait() {
  Reward* r = day(stored_day());
  engine::Button* b = r ? r->button.get() : nullptr;
  if (allowBothClaimOptions && b) {
    engine::Ref<DailyReward7> self(this);
    b->onClick.add_listener([self] {
      if (auto* d = self.get()) d->OnGetRewardButton();
    });
  }
  if (b) b->interactable = true;
  // With the last claim at 0 the whole clock reading counts as elapsed, so CanGetReward passes on
  // the next frame. Storing it too keeps the reward open after a reload.
  stored::LastRewarded.set("0");
  lastRewarded = 0;
}

namespace {

const engine::Registration<Reward> reward_type("Reward", [](auto& t) {
  t.field("button", &Reward::button);
  t.field("reward", &Reward::reward);
  t.field("onAvailable", &Reward::onAvailable);
  t.field("onClaimed", &Reward::onClaimed);
  t.field("onNotAvailable", &Reward::onNotAvailable);
  t.handler("SetInteractable", &Reward::SetInteractable);
});

const engine::Registration<RewardGranted> reward_granted_type("RewardGranted", [](auto& t) {
  t.field("obj", &RewardGranted::obj);
  t.field("image", &RewardGranted::image);
  t.field("text", &RewardGranted::text);
  t.field("rewardSprites", &RewardGranted::rewardSprites);
});

const engine::Registration<DailyReward7> daily_reward_type("DailyReward7", [](auto& t) {
  t.field("secondsToWait", &DailyReward7::secondsToWait);
  t.field("rewardButtons", &DailyReward7::rewardButtons);
  t.field("displayText", &DailyReward7::displayText);
  t.field("allowBothClaimOptions", &DailyReward7::allowBothClaimOptions);
  t.property("lastRewarded", &DailyReward7::lastRewardedText);
  t.field("secondsLeft", &DailyReward7::secondsLeft);
  t.field("dailyRewardPanel", &DailyReward7::dailyRewardPanel);
  t.field("rewardedAdBtn", &DailyReward7::rewardedAdBtn);
  t.field("claimNowBtn", &DailyReward7::claimNowBtn);
  t.field("coinPref", &DailyReward7::coinPref);
  t.field("rewardGranted", &DailyReward7::rewardGranted);
  // The casts choose between the two overloads, which need separate handler names here.
  t.handler("OnGetRewardButton", static_cast<void (DailyReward7::*)()>(&DailyReward7::OnGetRewardButton));
  t.handler("OnGetRewardButtonDay", static_cast<void (DailyReward7::*)(int)>(&DailyReward7::OnGetRewardButton));
  t.handler("OnRewardAdButton", &DailyReward7::OnRewardAdButton);
});

}  // namespace

}  // namespace Quorvel::Advertisement
