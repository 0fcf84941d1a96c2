/*
 * Tests two reward features that pay into the stored balance: a seven-day reward with a 24-hour
 * wait that a video can end, and a calendar that pays once per date. Each fixture builds a small
 * scene in code, presses its buttons or calls its claim methods, moves the platform clock and
 * reads the preferences back. A clock move is followed by a frame, in which the component sees the
 * new time. Progress lives in the preferences, so a test can start in mid-round by writing keys
 * before it opens the scene.
 */
#include "game/frontend/daily_reward7.h"

#include <gtest/gtest.h>

#include "adservice/ad_service.h"
#include "game/ads/ads_wrapper.h"
#include "game/frontend/calendar_reward.h"
#include "game_world.h"

using Quorvel::Advertisement::AdsWrapper;
using Quorvel::Advertisement::DailyReward7;
using Quorvel::Advertisement::Reward;
using Quorvel::Advertisement::RewardGranted;

namespace {

// Pays every rewarded video at once.
class PayingService : public adservice::AdService {
 public:
  int videos = 0;
  void show_banner(int) override {}
  void hide_banner(int) override {}
  void hide_all_banners() override {}
  void show_interstitial() override {}
  void show_rewarded_video(adservice::Callback reward, adservice::Callback) override {
    ++videos;
    // The reward is paid inside the call, so its effects can be checked straight after the click
    // that asked for the video.
    reward();
  }
  void show_rewarded_video_with_loading(adservice::Callback reward, adservice::Callback) override {
    ++videos;
    reward();
  }
};

// The whole text must be digits: a sign, a space, a point or trailing letters make it 0. A number
// too large for 64 bits also gives 0 and is not clamped to the maximum.
TEST(DailyRewardParts, StoredTicksReadAsAnUnsignedDecimalNumberOrZero) {
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"0", 0},
      {"639000000000000000", 639000000000000000ull},
      {"18446744073709551615", 18446744073709551615ull},
      {"", 0},
      {"abc", 0},
      {"-5", 0},
      {"+5", 0},
      {" 5", 0},
      {"5 ", 0},
      {"12ab", 0},
      {"0x10", 0},
      {"18446744073709551616", 0},  // one past 64 bits
      {"1.5", 0},
  };
  for (auto& [text, ticks] : cases) EXPECT_EQ(DailyReward7::ParseTicks(text), ticks) << '"' << text << '"';
}

TEST(DailyRewardParts, RemainingTimeShowsTheHoursWithinTheDay) {
  // Whole days drop out of the text. 93601 seconds are one day, two hours and one second and read
  // 02h 00m 01s, while exactly 86400 reads as zero.
  const std::pair<float, const char*> cases[] = {
      {3725, "01h 02m 05s"}, {86400, "00h 00m 00s"}, {86399, "23h 59m 59s"},
      {59, "00h 00m 59s"},   {0, "00h 00m 00s"},     {86400 + 7200 + 1, "02h 00m 01s"},
  };
  for (auto& [seconds, text] : cases) EXPECT_EQ(DailyReward7::FormatRemaining(seconds), text) << seconds;
}

// Builds the reward scene by hand and counts the events of each day. The balance, the day and the
// claim marks are read from the preferences, not from the component.
class DailyReward : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    auto s = std::make_unique<PayingService>();
    service = s.get();
    adservice::install(std::move(s));
    AdsWrapper::instance = nullptr;
    AdsWrapper::m_applicationIsQuitting = false;
  }
  void TearDown() override { adservice::install(nullptr); }

  struct Options {
    bool both = false;
    bool message_text = true;  // the message form with its own label
    std::string coin_pref = "TotalScore";
  };

  // An overload stands in for a default argument, because the member defaults of a nested struct
  // cannot be used in one until the outer class is complete. A function body may use them.
  void open() { open(Options{}); }
  void open(Options o) {
    // A test may open the scene more than once, so pointers and counts from the earlier build are
    // dropped first.
    days.clear();
    available.assign(7, 0);
    not_available.assign(7, 0);
    claimed.assign(7, 0);
    build([this, o](engine::World&) {
      object("Ads")->add<AdsWrapper>();
      engine::GameObject* root = object("Reward");
      // The panel starts hidden, so finding it active later shows that the component opened it.
      panel = object("Panel", root, false);
      ad_button = object("AdButton", root, false)->add<engine::Button>();
      claim_now = object("ClaimNow", root)->add<engine::Button>();
      label = object("Label", root)->add<engine::Text>();
      auto* r = root->add<DailyReward7>();
      for (int d = 0; d < 7; ++d) {
        engine::GameObject* b = object("Day", root);
        auto* day = b->add<Reward>();
        day->button = b->add<engine::Button>();
        // Days pay 100 to 700, so the amount added to the balance tells which day was claimed.
        day->reward = 100 * (d + 1);
        day->onAvailable.add_listener([this, d] { ++available[d]; });
        day->onNotAvailable.add_listener([this, d] { ++not_available[d]; });
        day->onClaimed.add_listener([this, d] { ++claimed[d]; });
        r->rewardButtons[static_cast<std::size_t>(d)] = day;
        days.push_back(day);
      }
      // The message is a hidden box with a line of its own. With message_text set it also gets a
      // separate label, which takes the text instead; without it the line in the box is filled and
      // the message is copied.
      message = object("Message", root, false);
      engine::GameObject* box = object("Box", message);
      template_label = object("Line", box)->add<engine::Text>();
      auto* granted = root->add<RewardGranted>();
      granted->obj = message;
      if (o.message_text) granted->text = object("Text", message)->add<engine::Text>();
      granted->image = object("Picture", message)->add<engine::Image>();
      // Each day has its own picture name, from icon.coin@64 for day 0 to icon.coin@70 for day 6,
      // so a test can tell which one was chosen.
      for (int d = 0; d < 7; ++d) granted->rewardSprites.push_back("icon.coin@" + std::to_string(64 + d));
      r->rewardGranted = granted;
      r->displayText = label;
      r->dailyRewardPanel = panel;
      r->rewardedAdBtn = &ad_button->object();
      r->claimNowBtn = &claim_now->object();
      r->allowBothClaimOptions = o.both;
      r->coinPref = o.coin_pref;
      reward = r;
    });
  }
  bool interactable(int d) { return days[static_cast<std::size_t>(d)]->button->interactable; }
  // Moves the clock without running a frame, so labels and buttons stay stale until frames() is
  // called. A negative value sets the clock back.
  void later(double seconds) { platform.move_clock(seconds); }
  int mark(int d) { return prefs->get_int("ClaimDay" + std::to_string(d)); }

  PayingService* service = nullptr;
  DailyReward7* reward = nullptr;
  std::vector<Reward*> days;
  std::vector<int> available, not_available, claimed;
  engine::GameObject *panel = nullptr, *message = nullptr;
  engine::Button *ad_button = nullptr, *claim_now = nullptr;
  engine::Text *label = nullptr, *template_label = nullptr;
};

TEST_F(DailyReward, FirstLaunchOffersDayZeroAtOnce) {
  open();
  // Checked before any frame has run, so these events come from enabling alone.
  EXPECT_EQ(not_available, std::vector<int>(7, 1)) << "every day made not claimable when enabled";
  frames(1);
  EXPECT_TRUE(panel->active_self());
  EXPECT_FALSE(ad_button->object().active_self());
  EXPECT_TRUE(interactable(0));
  EXPECT_FALSE(interactable(1));
  EXPECT_EQ(label->text, "Claim Now!");
  EXPECT_GE(available[0], 2) << "made claimable at start and again every frame";
}

TEST_F(DailyReward, DamagedLastRewardedReadsAsNoClaimToWaitFor) {
  for (const char* stored : {"garbage", "", "-1", "99999999999999999999999"}) {
    prefs->set_string("LastRewarded", stored);
    open();
    frames(1);
    EXPECT_EQ(label->text, "Claim Now!") << '"' << stored << '"';
    claim_now->click();
    EXPECT_EQ(prefs->get_int("TotalScore"), 100);
    EXPECT_EQ(prefs->get_string("LastRewarded"), std::to_string(platform.clock_ticks()));
    // Clearing the preferences puts the balance and the day back to zero, so every damaged value
    // is tried as a first claim that pays exactly 100.
    prefs->clear();
  }
}

TEST_F(DailyReward, ClaimPaysMarksMovesOnAndCoolsDown) {
  prefs->set_int("TotalScore", 50);
  open();
  frames(1);
  claim_now->click();
  EXPECT_EQ(prefs->get_int("TotalScore"), 150);
  EXPECT_EQ(prefs->get_int("TotalCoins"), 0) << "the scene points the coins at the balance";
  EXPECT_EQ(prefs->get_string("LastRewarded"), std::to_string(platform.clock_ticks()));
  EXPECT_EQ(mark(0), 1);
  EXPECT_EQ(prefs->get_int("Day"), 1);
  EXPECT_EQ(claimed[0], 2) << "once in the refresh of days 0..1, once for the claimed day";
  EXPECT_TRUE(ad_button->object().active_self());
  EXPECT_TRUE(message->active_self());
  EXPECT_EQ(message->find("Text")->get<engine::Text>()->text, "YOU HAVE GOT 100$ COINS");
  EXPECT_EQ(message->find("Picture")->get<engine::Image>()->picture, "icon.coin@64");

  // A second click while cooling down does nothing.
  claim_now->click();
  EXPECT_EQ(prefs->get_int("TotalScore"), 150);
  EXPECT_EQ(prefs->get_int("Day"), 1);

  // 86400 seconds left is a whole day, whose hours part is 0.
  frames(1);
  EXPECT_EQ(label->text, "00h 00m 00s");
  EXPECT_FALSE(interactable(1));
  // Elapsed time counts in whole seconds: 0.9 s still leaves 86400, shown as zero hours, and 1.1 s
  // leaves 86399.
  advance(0.9);
  EXPECT_EQ(label->text, "00h 00m 00s");
  advance(0.2);
  EXPECT_EQ(label->text, "23h 59m 59s");
  advance(4);
  EXPECT_FALSE(message->active_self()) << "the message goes after 5 seconds";

  // About 5.1 seconds have already passed since the claim, so this brings the total just over
  // 86400.
  later(86400 - 5);
  frames(1);
  EXPECT_EQ(label->text, "Claim Now!");
  EXPECT_TRUE(interactable(1));
  EXPECT_FALSE(ad_button->object().active_self());
  claim_now->click();
  // Day 1 pays 200 on top of the 150.
  EXPECT_EQ(prefs->get_int("TotalScore"), 350);
  EXPECT_EQ(prefs->get_int("Day"), 2);
}

TEST_F(DailyReward, CoinsGoToTheCoinKeySetting) {
  open({.coin_pref = "TotalCoins"});
  frames(1);
  claim_now->click();
  EXPECT_EQ(prefs->get_int("TotalCoins"), 100);
  EXPECT_EQ(prefs->get_int("TotalScore"), 0);
}

TEST_F(DailyReward, DaySixWrapsAndTheMarksClearWhenTheNextClaimOpens) {
  prefs->set_int("Day", 6);
  for (int d = 0; d < 6; ++d) prefs->set_int("ClaimDay" + std::to_string(d), 1);
  open();
  frames(1);
  claim_now->click();
  EXPECT_EQ(prefs->get_int("Day"), 0);
  // The marks outlast the claim that ends the round. They are cleared only once the next claim
  // opens a day later, as the loop below checks.
  EXPECT_EQ(mark(6), 1);
  EXPECT_EQ(prefs->get_int("TotalScore"), 700);
  later(86400);
  frames(1);
  for (int d = 0; d < 7; ++d) EXPECT_EQ(mark(d), 0) << d;
  claimed.assign(7, 0);
  // Switching the component off and on repeats its enable step, which announces the marked days.
  // With the marks gone it must announce none.
  reward->set_enabled(false);
  reward->set_enabled(true);
  EXPECT_EQ(claimed, std::vector<int>(7, 0)) << "the next enable fires no onClaimed";
}

TEST_F(DailyReward, EnableShowsTheDaysClaimedThisRound) {
  // A claim at the present moment starts the full wait, and the day and marks make it look like
  // the third day of a round.
  prefs->set_string("LastRewarded", std::to_string(platform.clock_ticks()));
  prefs->set_int("Day", 2);
  prefs->set_int("ClaimDay0", 1);
  prefs->set_int("ClaimDay1", 1);
  open();
  EXPECT_EQ(claimed, (std::vector<int>{1, 1, 0, 0, 0, 0, 0}));
  frames(1);
  EXPECT_FALSE(panel->active_self()) << "cooling down: the panel stays closed";
  EXPECT_TRUE(ad_button->object().active_self());
}

TEST_F(DailyReward, ClockSetBackKeepsItCoolingDown) {
  open();
  frames(1);
  claim_now->click();
  // The claim now lies 3 days and 5 hours ahead. With the 24-hour wait added that is 101 hours,
  // and 101 modulo 24 is the 5 in the label.
  later(-(3 * 86400.0 + 5 * 3600) - 0.5);  // before the claim
  frames(1);
  EXPECT_EQ(label->text, "05h 00m 00s") << "hours modulo 24";
  claim_now->click();
  EXPECT_EQ(prefs->get_int("Day"), 1);
  // Together with the half second from the earlier move this puts the clock 86398.5 s after the
  // claim. 86398 whole seconds count, which leaves 2.
  later(3 * 86400.0 + 5 * 3600 + 86399);  // about 86398.5 s after the claim
  frames(1);
  EXPECT_EQ(label->text, "00h 00m 02s");
  later(1.5);
  frames(1);
  EXPECT_EQ(label->text, "Claim Now!");
}

TEST_F(DailyReward, WatchedVideoEndsTheWait) {
  // The video is only asked for when the network is reachable. The next test leaves this out and
  // gets no video.
  platform.set_network_override(true);
  open();
  frames(1);
  claim_now->click();
  frames(1);
  ad_button->click();
  EXPECT_EQ(service->videos, 1);
  // A stored 0 means there is no claim to wait for, so the next frame offers day 1 although the
  // clock has not moved a day.
  EXPECT_EQ(prefs->get_string("LastRewarded"), "0");
  EXPECT_TRUE(interactable(1)) << "made interactable directly";
  frames(1);
  EXPECT_EQ(label->text, "Claim Now!");
  claim_now->click();
  EXPECT_EQ(prefs->get_int("Day"), 2);
}

TEST_F(DailyReward, VideoWithoutInternetSkipsNothing) {
  open();
  frames(1);
  claim_now->click();
  ad_button->click();
  EXPECT_EQ(service->videos, 0);
  EXPECT_NE(prefs->get_string("LastRewarded"), "0");
}

TEST_F(DailyReward, BothClaimOptionsLetTheCurrentDayButtonClaimOnce) {
  platform.set_network_override(true);
  open({.both = true});
  frames(1);
  days[1]->button->click();  // not the current day: never made interactable
  EXPECT_EQ(prefs->get_int("Day"), 0);
  days[0]->button->click();
  EXPECT_EQ(prefs->get_int("Day"), 1);
  EXPECT_EQ(prefs->get_int("TotalScore"), 100);
  // Two watched videos add two more handlers to day 1's button; one click claims once.
  ad_button->click();
  frames(1);
  // Once the claim is open again the component hides this button. It is shown by hand so that a
  // second video can add another handler.
  ad_button->object().set_active(true);
  ad_button->click();
  frames(1);
  days[1]->button->click();
  EXPECT_EQ(prefs->get_int("Day"), 2);
  // 100 for day 0 and 200 for day 1. A handler that claimed again in the same click would have
  // moved the day and the balance further.
  EXPECT_EQ(prefs->get_int("TotalScore"), 300);
}

TEST_F(DailyReward, MessageWithoutItsOwnLabelSpawnsAFilledCopy) {
  open({.message_text = false});
  frames(1);
  claim_now->click();
  EXPECT_EQ(template_label->text, "YOU HAVE GOT 100$ COINS");
  EXPECT_FALSE(message->active_self()) << "the template stays as it is";
  auto& siblings = message->parent()->children();
  int copies = 0;
  for (auto* o : siblings) copies += o->name() == "Message" ? 1 : 0;
  // The template and its copy share a name and a parent, so two are expected.
  EXPECT_EQ(copies, 2);
}

TEST_F(DailyReward, StoredDayOutsideTheWeekReadsAsDayZero) {
  prefs->set_int("Day", 9);
  open();
  frames(1);
  EXPECT_TRUE(interactable(0));
  claim_now->click();
  EXPECT_EQ(prefs->get_int("TotalScore"), 100);
  // The day moves on from 0, not from the stored 9.
  EXPECT_EQ(prefs->get_int("Day"), 1);
}

TEST_F(DailyReward, ClaimOnABalanceNearTheTopStopsAtTheLargestBalance) {
  prefs->set_int("TotalScore", 2147483600);
  open();
  frames(1);
  claim_now->click();
  // The plain sum would be 2147483700, which is 53 more than a 32-bit int can hold.
  EXPECT_EQ(prefs->get_int("TotalScore"), 2147483647) << "100 coins more saturate, never wrap";
}

// Makes one button per prize, so the length of the prize list is also the length of the round. The
// frame at the end lets the component set up its buttons before a test looks at them.
class Calendar : public GameWorld {
 protected:
  void open(std::vector<int> prizes) {
    build([this, prizes](engine::World&) {
      engine::GameObject* root = object("Calendar");
      cal = root->add<CalendarReward>();
      for (std::size_t i = 0; i < prizes.size(); ++i) cal->dayButtons.push_back(object("Day", root)->add<engine::Button>());
      cal->prizes = prizes;
      cal->statusText = object("Status", root)->add<engine::Text>();
    });
    frames(1);
  }
  CalendarReward* cal = nullptr;
};

TEST_F(Calendar, ClaimAddsThePrizeToTheBalanceOncePerDate) {
  prefs->set_int("TotalScore", 40);
  open({250, 0, 500});
  EXPECT_TRUE(cal->dayButtons[0]->interactable);
  EXPECT_FALSE(cal->dayButtons[1]->interactable);
  cal->dayButtons[0]->click();
  EXPECT_EQ(prefs->get_int("TotalScore"), 290);
  // The direct call goes round the button, so the rule of one claim per date must hold in the
  // method itself.
  cal->ClaimToday();
  EXPECT_EQ(prefs->get_int("TotalScore"), 290) << "one claim per date";
  EXPECT_FALSE(cal->dayButtons[1]->interactable);

  platform.move_clock(86400);
  frames(1);
  // Day 1 is in turn, so a claim for day 2 is dropped and the stored day stays at 1.
  cal->Claim(2);  // not the day in turn
  EXPECT_EQ(prefs->get_int("CalendarDay"), 1);
  cal->ClaimToday();  // a prize of 0 leaves the balance alone
  EXPECT_EQ(prefs->get_int("TotalScore"), 290);
  // A day without a prize still uses up its turn.
  EXPECT_EQ(prefs->get_int("CalendarDay"), 2);

  platform.move_clock(-3 * 86400.0);  // the clock set back waits
  frames(1);
  cal->ClaimToday();
  EXPECT_EQ(prefs->get_int("TotalScore"), 290);
  // Counting from the first claim, the clock went to day 1, back to day -2 and now to day 2. That
  // is later than the last claim on day 1, so the third prize is paid: 290 + 500 = 790.
  platform.move_clock(4 * 86400.0);
  frames(1);
  cal->ClaimToday();
  EXPECT_EQ(prefs->get_int("TotalScore"), 790);
  EXPECT_EQ(prefs->get_int("CalendarDay"), 0) << "round over";
  EXPECT_FALSE(prefs->has_key("Day")) << "keys of its own";
}

}  // namespace

TEST_F(Calendar, ClaimOnABalanceNearTheTopStopsAtTheLargestBalance) {
  prefs->set_int("TotalScore", 2147483000);
  // The sum would be 2147488000, so the balance must stop at the largest int here as well.
  open({5000});
  cal->ClaimToday();
  EXPECT_EQ(prefs->get_int("TotalScore"), 2147483647);
}
