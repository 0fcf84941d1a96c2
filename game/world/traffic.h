#pragma once
// Traffic: AI cars on the road network round the player, within a budget.
//
// - Up to `cars` cars drive the lanes within `radius` metres of the focus (the `focus` object, else
//   the car the player drives, else the active camera). They are spawned on a lane at least
//   `spawn_min` away and never inside the camera's view nearer than `sight`, and retired once
//   they are more than `retire_distance` away (or arrive at the end of their way too far off to
//   be given another).
// - Each car is an AiDriver on the network: it keeps its lane, stops at red lights, gives way at
//   junctions, keeps its distance and brakes for any car ahead, the player's included.
// - The cars are a pool made once, children of this object: retiring deactivates one, spawning
//   puts it back on a lane. Nothing grows over a session.
// - The traffic is a scene object: deactivating it (or disabling this component) parks every
//   car; activating it fills the budget again.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/world/surroundings.h"
#include "roads/road_network.h"

namespace vehicle {
class AiDriver;
}

namespace streets {

class Traffic : public engine::Component {
 public:
  std::string network = "city";
  int cars = 12;                // the budget
  float radius = 170;           // m round the focus where cars are spawned
  float spawn_min = 70;         // m: never nearer
  float sight = 140;            // m: inside the camera's view, not nearer than this
  float retire_distance = 230;  // m
  float speed = 45;             // km/h at most; the limits apply
  float think_interval = 0.5f;  // s between spawn and retire passes
  // Looks, one picked in turn for each car: "STYLE.COLOUR" of the car models (art/car.h).
  std::vector<std::string> models = {"sedan.white",  "hatchback.red", "suv.gray",  "taxi",
                                     "sedan.blue",   "pickup.green",  "hatchback.silver",
                                     "sedan.black",  "suv.beige",     "hatchback.yellow"};
  engine::Ref<engine::GameObject> focus;
  int seed = 7;

  // Read-only.
  // The cars kept on the road: `cars` at the player's street-life share (street_life()), as the
  // pool is made; a share changed later counts from the next scene.
  int budget() const { return std::clamp(share_of(cars, street_life().traffic), 0, 64); }
  int driving() const;     // cars on the road now
  int pool_size() const { return static_cast<int>(pool_.size()); }
  int spawned() const { return spawned_; }  // over the session
  int retired() const { return retired_; }

  // Uses this network instead of the named one (tests, tools).
  void use_network(std::shared_ptr<const roads::RoadNetwork> net);

  void on_enable() override;
  void on_disable() override;
  void on_frame() override;

  // One spawn and retire pass now (the frame tick runs it every think_interval).
  void think();
  engine::GameObject* focus_object() const;

 private:
  struct Slot {
    engine::Ref<engine::GameObject> car;
    bool driving = false;
  };
  void make_pool();
  engine::GameObject* make_car(int index);
  bool try_spawn(engine::GameObject& car, engine::Vec3 around);
  bool give_route(vehicle::AiDriver& ai, engine::Vec3 from, engine::Vec3 heading);
  void retire(Slot& slot, engine::GameObject& car);

  NetworkOnce network_;
  std::shared_ptr<const roads::RoadNetwork> net_;  // while thinking: the network in use
  std::vector<Slot> pool_;
  std::mt19937 random_;
  double next_think_ = 0;
  int spawned_ = 0;
  int retired_ = 0;
};

}  // namespace streets
