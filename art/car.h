#pragma once
// The game's low-poly cars, built with the engine's mesh kit.
#include <optional>
#include <string_view>

#include "engine/gen/mesh.h"

namespace art {

using engine::Color;
using engine::Vec3;
using engine::gen::Mesh;

enum class CarStyle { sedan, sports, suv, pickup, police, taxi, hatchback };

// "sedan", "sports", ... as the mesh names spell them; nullopt for anything else.
std::optional<CarStyle> car_style_by_name(std::string_view name);

// Where the parts of a car sit, for the vehicle and the camera: origin on the ground under the
// centre of the car, +Z forward.
struct CarLayout {
  Vec3 size;  // overall body size (without mirrors)
  float wheel_radius = 0.34f;
  float wheel_width = 0.24f;
  // Wheel centres: front left, front right, rear left, rear right (left is +X facing +Z).
  Vec3 wheel_positions[4];
  Vec3 seat;  // driver's eye point, for an in-car camera
};
CarLayout car_layout(CarStyle style);
// Whole car; with_wheels false leaves the wheels out so the vehicle can spin its own wheel() meshes
// placed at car_layout().wheel_positions.
Mesh car(Color body, CarStyle style, bool with_wheels = true);
// The paint a style wears by default: police navy, taxi yellow, sports red...
Color car_default_colour(CarStyle style);

}  // namespace art
