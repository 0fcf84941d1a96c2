#pragma once
// What the autopilot sees, read the way a player reads the screen: the car it drives (its place,
// heading and the dial's speed), the walker and the way its camera looks, the minimap's target
// and police markers (or, without a map, the guidance arrow's target), the stop prompt of the
// driving lesson, the cars on the road around it and the things of a colour (a tag) in view.
#include <optional>
#include <string_view>
#include <vector>

#include "autopilot/lane_driver.h"
#include "engine/core/world.h"

namespace autopilot {

struct Walker {
  engine::Vec3 position;
  engine::Vec3 camera_forward{0, 0, 1};
};

// The car the player drives, as the driving camera shows it; null when on foot (or in a cutscene).
engine::GameObject* driven_car(engine::World& world);
CarState car_state(engine::GameObject& car);
float top_speed_kmh(engine::GameObject& car);
// The walker on foot taking the player's walking input; null when there is none on screen.
bool walker(engine::World& world, Walker& out);
// The mission target the HUD shows: the minimap's, else the guidance arrow's.
engine::GameObject* hud_target(engine::World& world);
// Whether the target is a gate to drive through (a checkpoint's posts and banner).
bool is_gate(const engine::GameObject& target);
// The police cars on the minimap.
std::vector<engine::Vec3> police_on_map(engine::World& world);
// Whether the stop prompt is up.
bool stop_prompt_shown(engine::World& world);
// The stops the driving lesson marks on the road (a STOP sign and its line; the zones tagged
// "stop", "stop1", "stop2") still to be stopped at: once stopped at, a stop's zone is switched off.
std::vector<engine::Ref<engine::GameObject>> stops_on_show(engine::World& world);
// Metres ahead to the nearest of `stops` that lies on the car's way (before its nose, close to its
// line); none when there is no such stop within `reach`.
std::optional<float> stop_ahead(const std::vector<engine::Ref<engine::GameObject>>& stops, const CarState& car,
                                float reach);
// The other cars on the road (every car but `mine`).
std::vector<vehicle::RoadUser> cars_around(engine::World& world, const engine::GameObject* mine);
// The nearest shown object with this tag; null when none.
engine::GameObject* nearest_tagged(engine::World& world, std::string_view tag, engine::Vec3 from);
// The props on show that a car smashes by driving into them (a box of the destruction): those
// with this tag in `take`, those of every other tag in `avoid`.
void props_on_show(engine::World& world, std::string_view tag, std::vector<engine::Ref<engine::GameObject>>& take,
                   std::vector<engine::Ref<engine::GameObject>>& avoid);
// Whether a prop is still there to smash (not yet burst into pieces).
bool prop_standing(const engine::GameObject& prop);

}  // namespace autopilot
