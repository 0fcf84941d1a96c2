/*
 * Builds a small car garage scene for each test and checks what the selection component does to
 * the stored preferences, the labels and the active flags of cars, buttons and pop-ups. Tests call
 * open(), which fills the store, builds the objects, wires them to the component and runs one
 * frame, and then call the component's methods directly. The picked car lives in a static index
 * that outlasts a scene, so SetUp resets it, and a test that wants another starting car sets it
 * before open().
 */
#include <gtest/gtest.h>

#include "engine/components/animation.h"
#include "game/frontend/vehicle_selection_n.h"
#include "game_world.h"

namespace {

class Garage : public GameWorld {
 protected:
  // The index and instance are static and would carry over from the test before, so a test could
  // start on car 4 or with a pointer into a world that is gone.
  void SetUp() override {
    GameWorld::SetUp();
    VehicleSelectionN::_index = 0;
    VehicleSelectionN::instance = nullptr;
  }

  // A garage of `count` cars priced 100, 200, ...; the store is set up by `before` first.
  void open(int count = 5, std::function<void()> before = {}) {
    // Runs before the scene exists because the component reads the store as it starts: values set
    // later would miss the unlocking of car 0 and the first labels.
    if (before) before();
    // A test may open the garage more than once. Without clearing, cars[0] would still be a car of
    // the previous scene and shown() would look at the wrong objects.
    cars.clear();
    specs.clear();
    popups.clear();
    build([this, count](engine::World&) {
      engine::GameObject* root = object("Garage");
      for (int i = 0; i < 2; ++i) popups.push_back(object("Popup", root, false));
      buy = object("Buy", root);
      select = object("Select", root);
      tag = object("PriceTag", root);
      balance = object("Balance", root)->add<engine::Text>();
      price = object("Price", root)->add<engine::Text>();
      anim = object("Levels", root)->add<engine::Animation>();
      anim->set_enabled(false);
      auto* g = root->add<VehicleSelectionN>();
      for (int i = 0; i < count; ++i) {
        cars.push_back(object("Car", root));
        specs.push_back(object("Spec", root));
        g->Vehicle.push_back(cars.back());
        g->Spec.push_back(specs.back());
        g->VehiclePrice.push_back(100 * (i + 1));
      }
      for (auto* p : popups) g->Panel.push_back(p);
      g->buyButton = buy;
      g->selectButton = select;
      g->pricebtn = tag;
      g->totalCoins = balance;
      g->price = price;
      g->levelss = anim;
      garage = g;
    });
    frames(1);
  }
  int score() { return prefs->get_int("TotalScore"); }
  // Returns the index of the active car, or -1 when none is active. It also checks that the spec
  // sheets match: active for the shown car, inactive for the others.
  int shown() {
    int on = -1;
    for (std::size_t i = 0; i < cars.size(); ++i)
      if (cars[i]->active_self()) {
        EXPECT_EQ(on, -1) << "two cars shown";
        on = static_cast<int>(i);
        EXPECT_TRUE(specs[i]->active_self());
      } else {
        EXPECT_FALSE(specs[i]->active_self());
      }
    return on;
  }

  VehicleSelectionN* garage = nullptr;
  std::vector<engine::GameObject*> cars, specs, popups;
  engine::GameObject *buy = nullptr, *select = nullptr, *tag = nullptr;
  engine::Text *balance = nullptr, *price = nullptr;
  engine::Animation* anim = nullptr;
};

TEST_F(Garage, StartUnlocksCarZeroShowsTheBalanceAndSleepsNever) {
  open(5, [&] {
    prefs->set_int("Vehicle0", 7);
    prefs->set_int("TotalScore", 250);
  });
  EXPECT_EQ(prefs->get_int("Vehicle0"), 1);
  EXPECT_EQ(balance->text, "250");
  EXPECT_EQ(price->text, "0");
  EXPECT_TRUE(select->active_self());
  EXPECT_FALSE(buy->active_self());
  EXPECT_FALSE(tag->active_self());
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(platform.screen_sleep(), engine::Platform::ScreenSleep::never);
  EXPECT_EQ(VehicleSelectionN::instance.get(), garage);
}

TEST_F(Garage, BuyFollowsTheBalance) {
  struct Case {
    int balance;
    bool already_unlocked;
    int balance_after;
    bool unlocked_after;
    bool popup;
  };
  // Car 2 costs 300.
  const Case cases[] = {
      {300, false, 0, true, false},    // equal to the price: bought, nothing left
      {299, false, 299, false, true},  // one coin short: the pop-up, nothing else
      {1000, false, 700, true, false},
      {-100, false, -100, false, true},  // a negative balance buys nothing
      {50, true, 50, true, false},       // an owned car: only a refresh
  };
  for (const Case& c : cases) {
    // Set before open() so that the component starts on car 2, priced 100 * (2 + 1) = 300.
    VehicleSelectionN::_index = 2;
    open(5, [&] {
      // The first case leaves Vehicle2 at 1; without the clear, the next case would start with the
      // car already owned.
      prefs->clear();
      prefs->set_int("TotalScore", c.balance);
      if (c.already_unlocked) prefs->set_int("Vehicle2", 1);
    });
    EXPECT_EQ(price->text, c.already_unlocked ? "0" : "300");
    garage->Buy();
    SCOPED_TRACE(c.balance);
    EXPECT_EQ(score(), c.balance_after);
    EXPECT_EQ(prefs->get_int("Vehicle2") == 1, c.unlocked_after);
    EXPECT_EQ(popups[0]->active_self(), c.popup);
    EXPECT_EQ(select->active_self(), c.unlocked_after);
    EXPECT_EQ(buy->active_self(), !c.unlocked_after);
    EXPECT_EQ(price->text, c.unlocked_after ? "0" : "300");
    // The stored score and the buttons are checked right after Buy(), but the balance label is
    // given a frame to catch up.
    frames(1);
    EXPECT_EQ(balance->text, std::to_string(c.balance_after));
  }
}

TEST_F(Garage, OkClosesBothPopups) {
  open();
  popups[0]->set_active(true);
  popups[1]->set_active(true);
  garage->Ok();
  EXPECT_FALSE(popups[0]->active_self());
  EXPECT_FALSE(popups[1]->active_self());
}

TEST_F(Garage, UnlockPaysThePriceIntoTheBalance) {
  VehicleSelectionN::_index = 4;  // priced 500
  open(5, [&] { prefs->set_int("TotalScore", 20); });
  garage->UNLOCK_CARS();
  EXPECT_EQ(score(), 520);
  EXPECT_EQ(prefs->get_int("Vehicle4"), 1);
  EXPECT_TRUE(select->active_self());
  garage->UNLOCK_CARS();  // owned now: only a refresh
  EXPECT_EQ(score(), 520);
}

// Left from car 0 lands on car 4 whatever the count, so with 7 cars it skips 5 and 6. Right wraps
// from the last car, index 6 of 7, to 0.
TEST_F(Garage, BrowsingWrapsToCarFourAndToCarZero) {
  for (int count : {5, 7}) {
    VehicleSelectionN::_index = 0;
    open(count);
    garage->Left();
    EXPECT_EQ(VehicleSelectionN::_index, 4) << count << " cars";
    EXPECT_EQ(shown(), 4);
    EXPECT_EQ(price->text, "500");
    VehicleSelectionN::_index = count - 1;
    garage->Right();
    EXPECT_EQ(VehicleSelectionN::_index, 0);
    EXPECT_EQ(shown(), 0);
    garage->Right();
    EXPECT_EQ(shown(), 1);
  }
}

// The second open() builds new cars; the static index, 2 after two steps right, is what carries
// the choice over.
TEST_F(Garage, ShownCarSurvivesReopening) {
  open();
  garage->Right();
  garage->Right();
  open();
  EXPECT_EQ(shown(), 2);
}

TEST_F(Garage, LockedCarScanEndsAtTheHighestLockedCar) {
  open(5, [&] {
    for (int n : {1, 3}) prefs->set_int("Vehicle" + std::to_string(n), 1);
  });
  EXPECT_EQ(prefs->get_int("Locked_Car"), 4);  // cars 2 and 4 locked
  for (int n = 0; n < 5; ++n) prefs->set_int("Vehicle" + std::to_string(n), 1);
  prefs->set_int("Locked_Car", 2);
  // Runs the scan again with nothing locked. The 2 stored just before differs from the 4 left by
  // the first scan, so an untouched key can be told from a rewritten one.
  garage->SetVehicle();
  EXPECT_EQ(prefs->get_int("Locked_Car"), 2) << "every car unlocked: the key keeps its value";
}

TEST_F(Garage, BalanceLabelFollowsChangesMadeElsewhere) {
  open();
  prefs->set_int("TotalScore", -200);
  frames(1);
  EXPECT_EQ(balance->text, "-200");
}

// The largest int is 100 above the starting balance, so adding 300 would overflow by 200. The sum
// is held at 2147483647 and the car is still unlocked.
TEST_F(Garage, UnlockRouteOnABalanceNearTheTopStopsAtTheLargestBalance) {
  open(5, [&] { prefs->set_int("TotalScore", 2147483547); });
  garage->Right();
  garage->Right();
  garage->UNLOCK_CARS();  // pays car 2's 300 coins into the balance
  EXPECT_EQ(score(), 2147483647);
  EXPECT_EQ(prefs->get_int("Vehicle2"), 1);
  EXPECT_EQ(balance->text, "2147483647");
}

TEST_F(Garage, AdButtonMarksTheKeyOnlyOnline) {
  open();
  garage->ads();
  EXPECT_FALSE(prefs->has_key("Garage"));
  platform.set_network_override(true);
  garage->ads();
  EXPECT_EQ(prefs->get_int("Garage"), 1);
}

// The checks fall just beside both limits: 2.9 s off, 3.1 s on, 7.9 s still on, 8.1 s off again.
TEST_F(Garage, SelectPlaysTheLevelAnimationFromThreeToEightSeconds) {
  open();
  garage->selcted();
  advance(2.9);
  EXPECT_FALSE(anim->enabled());
  advance(0.2);
  EXPECT_TRUE(anim->enabled());
  advance(4.8);
  EXPECT_TRUE(anim->enabled());
  advance(0.2);
  EXPECT_FALSE(anim->enabled());
}

}  // namespace
