#pragma once
// Pedestrians: people walking the pavements round the player, within a budget.
//
// - Up to `people` figures walk the pavements the city lays beside its roads (both sides; the
//   elevated road has none), spawned out of the
//   camera's view between `spawn_min` and `radius` metres from the focus and retired past
//   `retire_distance`. They are a pool of child objects made once; nothing grows over a session.
// - At the end of a pavement a figure turns the corner onto the next one, or crosses the road:
//   at signals only while the crossed road's lights are red, elsewhere when no car is near.
// - A car coming at a figure makes it step aside, away from the car's path, and wait until it
//   has passed; then it steps back onto its line and walks on.
// - Figures are generated boxes and spheres (legs, arms, body, head, hair) with a walk by limb
//   swing; shirts, trousers, skin and hair vary from one to the next.
// - A scene object: deactivating it hides and parks every figure.
// - A figure the camera cannot see and away from the focus walks every third frame, three frames'
//   worth at a time; seen or near, every frame. Without a camera every figure walks every frame.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/world/surroundings.h"
#include "roads/road_network.h"

namespace streets {

// A stretch of pavement: one side of one road, from the node it starts at to the node it ends at.
struct Pavement {
  int road = -1;
  int side = 1;        // +1: right of the road's from -> to, -1: left
  bool toward_to = true;
  engine::Vec3 start, end;
  int end_node = -1;
};

// The line along the middle of the pavement beside `road` on `side`, walked toward its `to` node
// or back; cut back from the nodes so it ends at the corner of the junction.
bool has_pavements(const roads::Road& road);
Pavement pavement_of(const roads::RoadNetwork& net, int road, int side, bool toward_to);

class Pedestrians : public engine::Component {
 public:
  std::string network = "city";
  int people = 24;
  float radius = 90;
  float spawn_min = 35;
  float sight = 70;
  float retire_distance = 120;
  float walk_speed = 1.4f;     // m/s, varied per figure
  float wary_distance = 14;    // m: a car nearer than this, coming at a figure, moves it aside
  float cross_share = 0.35f;  // of the figures reaching a corner, the share that cross the road
  float think_interval = 0.5f;
  engine::Ref<engine::GameObject> focus;
  int seed = 11;

  struct Figure {
    engine::Ref<engine::GameObject> body;
    engine::Ref<engine::GameObject> limbs[4];  // LegL, LegR, ArmL, ArmR, kept once found
    bool walking = false;
    Pavement way;
    float along = 0;           // metres along the way
    float speed = 1.4f;
    engine::Vec3 aside;        // offset from the line while stepping out of a car's way
    float swing = 0;           // walk cycle phase
    float wait = 0;            // seconds left waiting at a kerb
    bool crossing = false;     // the way is a crossing over a road
    int crossed_road = -1;
    bool dodging = false;
    int dodges = 0;
    Pavement then;             // after a link over a corner: the pavement it leads to
    bool has_then = false;
    float owed = 0;            // seconds not yet walked (out of sight it walks every few frames)
  };

  // Read-only.
  // The figures kept walking: `people` at the player's street-life share, as the pool is made.
  int budget() const { return std::clamp(share_of(people, street_life().pedestrians), 0, 128); }
  int walking() const;
  int pool_size() const { return static_cast<int>(pool_.size()); }
  int spawned() const { return spawned_; }
  int retired() const { return retired_; }
  int dodges() const;
  const std::vector<Figure>& figures() const { return pool_; }

  // Uses this network instead of the named one (tests, tools).
  void use_network(std::shared_ptr<const roads::RoadNetwork> net);
  // Puts a figure on `way` at `along` now, whatever the budget's ring says; null when none is free.
  Figure* place(const Pavement& way, float along);

  void on_enable() override;
  void on_disable() override;
  void on_frame() override;
  void think();
  engine::GameObject* focus_object() const;

 private:
  struct CarSeen {
    engine::Vec3 position, velocity;
    float speed = 0;        // on the ground
    engine::Vec3 heading;   // on the ground, when it moves at all
  };
  void make_pool();
  engine::GameObject* make_figure(int index);
  void find_roads_near(engine::Vec3 around);  // the roads with pavements inside the ring
  bool try_spawn(Figure& f, engine::Vec3 around);
  void start(Figure& f, const Pavement& way, float along);
  void next_way(Figure& f);
  bool may_cross(const Figure& f) const;
  void walk(Figure& f, float dt);
  void pose(Figure& f, engine::Vec3 at, engine::Vec3 heading, float stride, float dt);
  // Whether the figure walks this frame, or saves its time for a later one.
  bool walks_now(const Figure& f, std::size_t index, const engine::GameObject* eye, engine::Vec3 around) const;
  void retire(Figure& f);
  void look_for_cars();

  NetworkOnce network_;
  std::shared_ptr<const roads::RoadNetwork> net_;  // while thinking: the network in use
  std::vector<Figure> pool_;
  std::vector<CarSeen> cars_;
  std::vector<int> near_roads_;
  std::mt19937 random_;
  double next_think_ = 0;
  double cars_seen_at_ = -1;
  std::uint64_t frames_ = 0;
  int spawned_ = 0;
  int retired_ = 0;
};

}  // namespace streets
