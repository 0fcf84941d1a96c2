#pragma once
// VehicleSelectionN: the garage panel. One car at a time with its spec panel and price; browse,
// buy with coins ("TotalScore"), unlock, select. Ownership lives in "Vehicle" + n.
#include <vector>

#include "engine/components/animation.h"
#include "engine/components/ui.h"
#include "engine/core/world.h"

class VehicleSelectionN : public engine::Component {
 public:
  // The shown car; kept for the whole run so that reopening the garage shows the same car.
  static inline int _index = 0;
  static inline engine::Ref<VehicleSelectionN> instance;

  std::vector<engine::Ref<engine::GameObject>> Panel;  // 0: not enough coins; Ok closes 0 and 1
  std::vector<engine::Ref<engine::GameObject>> Vehicle;
  std::vector<engine::Ref<engine::GameObject>> Spec;
  std::vector<int> VehiclePrice;
  engine::Ref<engine::GameObject> buyButton;
  engine::Ref<engine::GameObject> selectButton;
  engine::Ref<engine::GameObject> pricebtn;
  engine::Ref<engine::Text> totalCoins;
  engine::Ref<engine::Text> price;
  engine::Ref<engine::Animation> levelss;

  void on_start() override;
  void on_frame() override;

  void Left();
  void Right();
  void Buy();
  void Ok();
  void selcted();
  void UNLOCK_CARS();
  void ads();
  void SetVehicle();
  void Store_Preferences_Locked_Cars();

  engine::Sequence selctedcll();

 private:
  void show_balance();
  int price_of(int car) const;
};
