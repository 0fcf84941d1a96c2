/*
 * Runs the garage screen, where cars are browsed and bought with coins. _index names the car on
 * view; together with the ownership flags and the coin balance in the store it is the state the
 * handlers work from. Browsing and buying change that state and then call SetVehicle(), which
 * rebuilds the price, buttons, model and spec from it.
 */
#include "game/frontend/vehicle_selection_n.h"

#include <string>

#include "engine/platform/platform.h"
#include "game/core/coins.h"
#include "game/core/stored_keys.h"

namespace {

// Ownership is exactly the value 1; anything else counts as locked.
bool unlocked(int car) { return stored::Vehicle(car).get() == 1; }

void set_active(const engine::Ref<engine::GameObject>& o, bool on) {
  if (auto* obj = o.get()) obj->set_active(on);
}

// The sign is tested before the cast, since a negative number cast to size_t would turn into a
// huge one.
bool valid(int car, std::size_t count) { return car >= 0 && static_cast<std::size_t>(car) < count; }

}  // namespace

void VehicleSelectionN::on_start() {
  instance = this;
  engine::world().time().scale = 1;
  if (auto* p = engine::world().platform()) p->set_screen_sleep(engine::Platform::ScreenSleep::never);
  // Gives the player the first car. This has to precede SetVehicle(), which reads the flag to
  // choose between the buy and select buttons.
  stored::Vehicle(0).set(1);
  show_balance();
  SetVehicle();
}

// Rereads the balance on each frame, so coins gained or spent elsewhere appear without a call to
// this class.
void VehicleSelectionN::on_frame() { show_balance(); }

void VehicleSelectionN::show_balance() {
  if (auto* t = totalCoins.get()) t->text = std::to_string(stored::TotalScore.get());
}

int VehicleSelectionN::price_of(int car) const {
  return valid(car, VehiclePrice.size()) ? VehiclePrice[static_cast<std::size_t>(car)] : 0;
}

void VehicleSelectionN::SetVehicle() {
  bool owned = unlocked(_index);
  // An owned car costs nothing more.
  if (auto* t = price.get()) t->text = std::to_string(owned ? 0 : price_of(_index));
  set_active(pricebtn, !owned);
  set_active(buyButton, !owned);
  set_active(selectButton, owned);
  show_balance();
  for (auto& v : Vehicle) set_active(v, false);
  for (auto& s : Spec) set_active(s, false);
  // A list shorter than the scene's car count shows nothing for the missing entry.
  if (valid(_index, Vehicle.size())) set_active(Vehicle[static_cast<std::size_t>(_index)], true);
  if (valid(_index, Spec.size())) set_active(Spec[static_cast<std::size_t>(_index)], true);
  Store_Preferences_Locked_Cars();
}

// Each locked car overwrites the one before, so the highest locked number remains: with 5 cars and
// 0, 1 and 3 owned, 2 is written and then 4. When no car is locked, the earlier value stays.
void VehicleSelectionN::Store_Preferences_Locked_Cars() {
  for (int n = 0; n < static_cast<int>(Vehicle.size()); ++n)
    if (!unlocked(n)) stored::Locked_Car.set(n);
}

void VehicleSelectionN::Left() {
  // Wraps to car 4, the garage's fifth car, whatever the list length.
  _index = _index > 0 ? _index - 1 : 4;
  SetVehicle();
}

// From the last entry, or from an index already past the end, this goes back to 0; an empty list
// gives 0 too.
void VehicleSelectionN::Right() {
  _index = _index < static_cast<int>(Vehicle.size()) - 1 ? _index + 1 : 0;
  SetVehicle();
}

void VehicleSelectionN::Buy() {
  if (!unlocked(_index)) {
    int cost = price_of(_index);
    int balance = stored::TotalScore.get();
    // A balance equal to the price is enough: 500 coins buy a car at 500 and leave 0. On a
    // shortage nothing is stored, and the first panel opens if there is one.
    if (balance < cost) {
      if (!Panel.empty()) set_active(Panel[0], true);
    } else {
      // The cost is widened before the sign is changed, so the negation cannot overflow an int.
      stored::add_coins(-std::int64_t{cost});
      stored::Vehicle(_index).set(1);
    }
  }
  SetVehicle();
}

void VehicleSelectionN::UNLOCK_CARS() {
  if (!unlocked(_index)) {
    // The unlock route pays the price into the balance rather than taking it.
    stored::add_coins(price_of(_index));
    stored::Vehicle(_index).set(1);
  }
  SetVehicle();
}

// Closes the first two panels at most, and the size check lets the list be shorter.
void VehicleSelectionN::Ok() {
  for (std::size_t i = 0; i < 2 && i < Panel.size(); ++i) set_active(Panel[i], false);
}

void VehicleSelectionN::ads() {
  auto* p = engine::world().platform();
  if (p && p->online()) stored::Garage.set(1);
}

void VehicleSelectionN::selcted() { start(selctedcll()); }

// Switches levelss on after 3 seconds and off 5 seconds later, 8 seconds from the start. The
// reference is resolved again after each wait, because the object may have gone in the meantime.
engine::Sequence VehicleSelectionN::selctedcll() {
  co_await engine::wait_seconds(3);
  if (auto* a = levelss.get()) a->set_enabled(true);
  co_await engine::wait_seconds(5);
  if (auto* a = levelss.get()) a->set_enabled(false);
}

namespace {
const engine::Registration<VehicleSelectionN> vehicle_selection_type("VehicleSelectionN", [](auto& t) {
  t.field("Panel", &VehicleSelectionN::Panel);
  t.field("Vehicle", &VehicleSelectionN::Vehicle);
  t.field("Spec", &VehicleSelectionN::Spec);
  t.field("VehiclePrice", &VehicleSelectionN::VehiclePrice);
  t.field("buyButton", &VehicleSelectionN::buyButton);
  t.field("selectButton", &VehicleSelectionN::selectButton);
  t.field("pricebtn", &VehicleSelectionN::pricebtn);
  t.field("totalCoins", &VehicleSelectionN::totalCoins);
  t.field("price", &VehicleSelectionN::price);
  t.field("levelss", &VehicleSelectionN::levelss);
  t.handler("Left", &VehicleSelectionN::Left);
  t.handler("Right", &VehicleSelectionN::Right);
  t.handler("Buy", &VehicleSelectionN::Buy);
  t.handler("Ok", &VehicleSelectionN::Ok);
  t.handler("selcted", &VehicleSelectionN::selcted);
  t.handler("UNLOCK_CARS", &VehicleSelectionN::UNLOCK_CARS);
  t.handler("ads", &VehicleSelectionN::ads);
  t.handler("SetVehicle", &VehicleSelectionN::SetVehicle);
  t.handler("Store_Preferences_Locked_Cars", &VehicleSelectionN::Store_Preferences_Locked_Cars);
  t.sequence("selctedcll", &VehicleSelectionN::selctedcll);
  t.static_field("_index", &VehicleSelectionN::_index);
  t.published("instance", &VehicleSelectionN::instance);
});
}  // namespace
