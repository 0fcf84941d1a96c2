#pragma once
// What the traffic and the pedestrians share: the road network they live on (read once, or
// handed over by a test), whom they gather round, and whether a spot is out of the camera's view.
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "roads/road_network.h"

namespace streets {

// The player's street-life setting for the run: the share of each budget that is filled (1: all
// of it), taken when a scene's traffic and pedestrians make their pools.
struct StreetLife {
  float traffic = 1;
  float pedestrians = 1;
};
StreetLife& street_life();
// `budget` x `share`, rounded, 0 or more; at least 1 of a budget above 0 unless the share is 0.
int share_of(int budget, float share);

// Distance on the ground, heights ignored.
float flat_distance(engine::Vec3 a, engine::Vec3 b);

// The network by name, looked up the first time it is asked for (a bad file is logged once).
class NetworkOnce {
 public:
  void use(std::shared_ptr<const roads::RoadNetwork> net);
  const std::shared_ptr<const roads::RoadNetwork>& get(const std::string& name);

 private:
  std::shared_ptr<const roads::RoadNetwork> net_;
  bool tried_ = false;
};

// The object a budget is kept round: `focus` when it is set and active, else the car the player
// drives, else the active camera; null when there is none.
engine::GameObject* focus_in(engine::World& world, const engine::Ref<engine::GameObject>& focus);

// True when `p` is at least `sight` metres from the active camera or outside its view (a cone
// of about 55 degrees each side of its axis); always true without a camera.
bool out_of_view(engine::World& world, engine::Vec3 p, float sight);
// The same from a camera's object `eye` the caller has found.
bool out_of_view(const engine::GameObject& eye, engine::Vec3 p, float sight);

}  // namespace streets
