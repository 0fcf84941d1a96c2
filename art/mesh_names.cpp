// The game's meshes by name, added to the engine's table (engine/gen/mesh.h) for scene files.
//
//   name                      mesh
//   car.STYLE.COLOUR          car(COLOUR, STYLE); STYLE: sedan sports suv pickup police taxi
//                             hatchback; COLOUR: a colour name (engine::gen::colour_by_name) or
//                             six hex digits (ff8800)
//   car.STYLE                 the style's own default colour
//   car_body.STYLE.COLOUR     the same car without wheels
//   building / building.F     a 12 x (3.2 F) x 12 m block of F floors (default 6), beige
//   building.F.COLOUR         the same in COLOUR
//   building.WxD.F.COLOUR     a W x D m block of F floors
//   house.WxD.F.WALL.ROOF     a house of F floors with a pitched roof, two colour names
//   warehouse.WxDxH.COLOUR    a warehouse W x D, H m to the eaves
//   container.COLOUR          a shipping container
//   railing.L                 a railing L m long along Z
//   traffic_light, crane, bench, fountain, clock_tower
//   road / road.L             road_piece(L, 10) (L default 20)
//   road.crossing             road_crossing(10)
//   sidewalk / sidewalk.L     sidewalk(L, 3) (L default 20)
//   lamp_post, tree, traffic_cone, person
//
// Far versions (engine::gen::far_mesh_name), drawn in their place far from the eye:
//   building.* -> building_far.* -> building_distant.*   house.* -> house_far.*
//   container.* -> container_far.*   tree -> tree_far   lamp_post -> lamp_post_far
#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "art/car.h"
#include "art/city_kit.h"

namespace art {

namespace {

using engine::gen::add_far_mesh;
using engine::gen::add_mesh_kind;
using engine::gen::colour_by_name;
using engine::gen::name_parts;
using engine::gen::ShadowStandIn;
using engine::gen::sizes_in;

// "car.STYLE[.COLOUR]" split into its parts after the kind; nullopt when malformed.
struct CarName {
  CarStyle style;
  Color colour;
  std::string rest;  // "STYLE[.COLOUR]"
};
std::optional<CarName> parse_car(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view rest = name.substr(dot + 1);
  auto parts = name_parts(rest, '.');
  if (parts.size() > 2) return std::nullopt;
  auto style = car_style_by_name(parts[0]);
  if (!style) return std::nullopt;
  Color colour = car_default_colour(*style);
  if (parts.size() == 2) {
    auto c = colour_by_name(parts[1]);
    if (!c) return std::nullopt;
    colour = *c;
  }
  return CarName{*style, colour, std::string(rest)};
}

// Most of a car's triangles are in its wheels' rims and hubs, which cast nothing a player can
// tell from a plain drum.
std::optional<ShadowStandIn> car_stand_in(std::string_view name) {
  auto car_name = parse_car(name);
  if (!car_name) return std::nullopt;
  CarLayout layout = car_layout(car_name->style);
  ShadowStandIn s;
  s.body = "car_body." + car_name->rest;
  std::string drum = fmt::format("cylinder.{:.3f}x{:.3f}", layout.wheel_radius, layout.wheel_width);
  // The cylinder stands along Y; a wheel's axle is X.
  engine::Quat on_side = engine::Quat::axis_angle({0, 0, 1}, 1.5707963f);
  for (const engine::Vec3& at : layout.wheel_positions) s.parts.push_back({drum, {at, on_side, {1, 1, 1}}});
  return s;
}

// For kinds that take no parameters: the bare name only.
template <Mesh (*make)()>
std::optional<Mesh> bare(std::string_view name) {
  if (name.find('.') != std::string_view::npos) return std::nullopt;
  return make();
}

// Length after the kind ("road.30" -> 30), the default for the bare name.
std::optional<float> length_of(std::string_view name, float fallback) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return fallback;
  auto v = sizes_in(name.substr(dot + 1), '\0');
  if (v.size() != 1) return std::nullopt;
  return v[0];
}

Mesh default_person() { return person(); }

std::optional<Mesh> parse_building(std::string_view name, Facade facade) {
  int floors = 6;
  Color wall{0.86f, 0.78f, 0.64f, 1};
  float width = 12, depth = 12;
  if (std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    auto parts = name_parts(name.substr(dot + 1), '.');
    if (parts.size() == 3) {
      auto footprint = sizes_in(parts[0]);
      if (footprint.size() != 2 || footprint[0] > 200 || footprint[1] > 200) return std::nullopt;
      width = footprint[0];
      depth = footprint[1];
      parts.erase(parts.begin());
    }
    if (parts.size() > 2) return std::nullopt;
    auto f = sizes_in(parts[0], '\0');
    if (f.size() != 1 || f[0] != static_cast<float>(static_cast<int>(f[0])) || f[0] > 60) return std::nullopt;
    floors = static_cast<int>(f[0]);
    if (parts.size() == 2) {
      auto c = colour_by_name(parts[1]);
      if (!c) return std::nullopt;
      wall = *c;
    }
  }
  return building(width, 3.2f * static_cast<float>(floors), depth, wall, floors, facade);
}

std::optional<Mesh> parse_house(std::string_view name, bool far) {
  auto parts = name_parts(name, '.');
  if (parts.size() != 5) return std::nullopt;
  auto footprint = sizes_in(parts[1]);
  auto floors = sizes_in(parts[2], '\0');
  auto wall = colour_by_name(parts[3]), roof = colour_by_name(parts[4]);
  if (footprint.size() != 2 || footprint[0] > 60 || footprint[1] > 60 || floors.size() != 1 || floors[0] > 6 ||
      floors[0] != static_cast<float>(static_cast<int>(floors[0])) || !wall || !roof)
    return std::nullopt;
  return house(footprint[0], footprint[1], static_cast<int>(floors[0]), *wall, *roof, far);
}

const bool kMeshesAdded = [] {
  add_mesh_kind(
      "car",
      [](std::string_view name) -> std::optional<Mesh> {
        auto c = parse_car(name);
        if (!c) return std::nullopt;
        return car(c->colour, c->style, true);
      },
      car_stand_in);
  add_mesh_kind("car_body", [](std::string_view name) -> std::optional<Mesh> {
    auto c = parse_car(name);
    if (!c) return std::nullopt;
    return car(c->colour, c->style, false);
  });
  add_mesh_kind("building", [](std::string_view name) { return parse_building(name, Facade::full); });
  add_mesh_kind("building_far", [](std::string_view name) { return parse_building(name, Facade::far); });
  add_mesh_kind("building_distant", [](std::string_view name) { return parse_building(name, Facade::distant); });
  // "building.16x14.4.cream" far away is "building_far.16x14.4.cream", further still
  // "building_distant.16x14.4.cream".
  add_far_mesh("building", [](std::string_view name) -> std::optional<std::string> {
    return "building_far" + std::string(name.substr(std::string_view("building").size()));
  });
  add_far_mesh("building_far", [](std::string_view name) -> std::optional<std::string> {
    return "building_distant" + std::string(name.substr(std::string_view("building_far").size()));
  });
  add_mesh_kind("house", [](std::string_view name) { return parse_house(name, false); });
  add_mesh_kind("house_far", [](std::string_view name) { return parse_house(name, true); });
  add_far_mesh("house", [](std::string_view name) -> std::optional<std::string> {
    return "house_far" + std::string(name.substr(std::string_view("house").size()));
  });
  add_mesh_kind("warehouse", [](std::string_view name) -> std::optional<Mesh> {
    auto parts = name_parts(name, '.');
    if (parts.size() != 3) return std::nullopt;
    auto size = sizes_in(parts[1]);
    auto wall = colour_by_name(parts[2]);
    if (size.size() != 3 || size[0] > 200 || size[1] > 200 || size[2] > 40 || !wall) return std::nullopt;
    return warehouse(size[0], size[1], size[2], *wall);
  });
  add_mesh_kind("container", [](std::string_view name) -> std::optional<Mesh> {
    auto parts = name_parts(name, '.');
    if (parts.size() != 2) return std::nullopt;
    auto c = colour_by_name(parts[1]);
    if (!c) return std::nullopt;
    return shipping_container(*c);
  });
  add_mesh_kind("container_far", [](std::string_view name) -> std::optional<Mesh> {
    auto parts = name_parts(name, '.');
    if (parts.size() != 2) return std::nullopt;
    auto c = colour_by_name(parts[1]);
    if (!c) return std::nullopt;
    return shipping_container_far(*c);
  });
  add_far_mesh("container", [](std::string_view name) -> std::optional<std::string> {
    return "container_far" + std::string(name.substr(std::string_view("container").size()));
  });
  add_mesh_kind("railing", [](std::string_view name) -> std::optional<Mesh> {
    auto length = length_of(name, 10);
    if (!length || *length > 500) return std::nullopt;
    return railing(*length);
  });
  add_mesh_kind("traffic_light", bare<traffic_light>);
  add_mesh_kind("crane", bare<crane>);
  add_mesh_kind("bench", bare<bench>);
  add_mesh_kind("fountain", bare<fountain>);
  add_mesh_kind("clock_tower", bare<clock_tower>);
  add_mesh_kind("road", [](std::string_view name) -> std::optional<Mesh> {
    if (name == "road.crossing") return road_crossing(10);
    auto length = length_of(name, 20);
    if (!length) return std::nullopt;
    return road_piece(*length, 10);
  });
  add_mesh_kind("sidewalk", [](std::string_view name) -> std::optional<Mesh> {
    auto length = length_of(name, 20);
    if (!length) return std::nullopt;
    return sidewalk(*length, 3);
  });
  add_mesh_kind("lamp_post", bare<lamp_post>);
  add_mesh_kind("lamp_post_far", bare<lamp_post_far>);
  add_mesh_kind("tree", bare<tree>);
  add_mesh_kind("tree_far", bare<tree_far>);
  for (const char* kind : {"lamp_post", "tree"})
    add_far_mesh(kind, [kind](std::string_view name) -> std::optional<std::string> {
      if (name != kind) return std::nullopt;
      return std::string(kind) + "_far";
    });
  add_mesh_kind("traffic_cone", bare<traffic_cone>);
  add_mesh_kind("person", bare<default_person>);
  return true;
}();

}  // namespace

}  // namespace art
