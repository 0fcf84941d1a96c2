// Names that scene files use for generated meshes; the table is in mesh.h.
#include <charconv>
#include <string>
#include <vector>

#include "engine/gen/mesh.h"

namespace engine::gen {

namespace {

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

std::optional<float> number(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Sizes must be positive and sane: a typo in a scene must not allocate a city-sized mesh.
  if (ec != std::errc{} || end != s.data() + s.size() || !(v > 0) || v > 10000) return std::nullopt;
  return v;
}

// "2x0.5x4" -> {2, 0.5, 4}; empty when any part is not a positive number.
std::vector<float> sizes(std::string_view s) {
  std::vector<float> out;
  for (std::string_view p : split(s, 'x')) {
    auto v = number(p);
    if (!v) return {};
    out.push_back(*v);
  }
  return out;
}

std::optional<CarStyle> style_by_name(std::string_view s) {
  static const std::pair<std::string_view, CarStyle> table[] = {
      {"sedan", CarStyle::sedan},        {"sports", CarStyle::sports}, {"suv", CarStyle::suv},
      {"pickup", CarStyle::pickup},      {"police", CarStyle::police}, {"taxi", CarStyle::taxi},
      {"hatchback", CarStyle::hatchback}};
  for (auto& [n, st] : table)
    if (n == s) return st;
  return std::nullopt;
}

const Color kBeige{0.86f, 0.78f, 0.64f, 1};

}  // namespace

std::optional<Color> colour_by_name(std::string_view name) {
  static const std::pair<std::string_view, Color> table[] = {
      {"red", {0.8f, 0.1f, 0.1f, 1}},      {"blue", {0.12f, 0.32f, 0.8f, 1}},
      {"green", {0.15f, 0.6f, 0.25f, 1}},  {"yellow", {1.0f, 0.8f, 0.1f, 1}},
      {"orange", {1.0f, 0.5f, 0.08f, 1}},  {"white", {0.93f, 0.93f, 0.93f, 1}},
      {"black", {0.07f, 0.07f, 0.08f, 1}}, {"silver", {0.7f, 0.72f, 0.75f, 1}},
      {"gray", {0.45f, 0.46f, 0.48f, 1}},  {"purple", {0.45f, 0.18f, 0.65f, 1}},
      {"teal", {0.1f, 0.55f, 0.55f, 1}},   {"pink", {0.95f, 0.45f, 0.65f, 1}},
      {"brown", {0.45f, 0.3f, 0.18f, 1}},  {"beige", kBeige},
      {"cream", {0.95f, 0.9f, 0.78f, 1}}};
  for (auto& [n, c] : table)
    if (n == name) return c;
  if (name.size() == 6) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + 6, v, 16);
    if (ec == std::errc{} && end == name.data() + 6)
      return Color{static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
                   static_cast<float>(v & 255) / 255.0f, 1};
  }
  return std::nullopt;
}

std::optional<Mesh> mesh_by_name(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view kind = name.substr(0, dot);
  std::string_view rest = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  bool bare = dot == std::string_view::npos;

  if (kind == "box") {
    if (bare) return box({1, 1, 1});
    auto s = sizes(rest);
    if (s.size() == 3) return box({s[0], s[1], s[2]});
    return std::nullopt;
  }
  if (kind == "rounded_box" && bare) return rounded_box({1, 1, 1}, 0.15f);
  if (kind == "cylinder") {
    if (bare) return cylinder(0.5f, 1);
    auto s = sizes(rest);
    if (s.size() == 2) return cylinder(s[0], s[1]);
    return std::nullopt;
  }
  if (kind == "cone" && bare) return cone(0.5f, 1);
  if (kind == "sphere" && bare) return sphere(0.5f);
  if (kind == "plane") {
    if (bare) return plane(1, 1);
    if (auto v = number(rest)) return plane(*v, *v);
    return std::nullopt;
  }
  if (kind == "wheel" && bare) return wheel(0.34f, 0.24f);
  if (kind == "ring") {
    if (bare) return ring(1.6f, 2.0f);
    auto s = sizes(rest);
    if (s.size() == 2 && s[0] < s[1]) return ring(s[0], s[1]);
    return std::nullopt;
  }
  if (kind == "arrow" && bare) return arrow(2);
  if (kind == "car" || kind == "car_body") {
    auto parts = split(rest, '.');
    if (bare || parts.empty() || parts.size() > 2) return std::nullopt;
    auto style = style_by_name(parts[0]);
    if (!style) return std::nullopt;
    std::optional<Color> colour;
    if (parts.size() == 2) {
      colour = colour_by_name(parts[1]);
      if (!colour) return std::nullopt;
    }
    bool wheels = kind == "car";
    return car(colour ? *colour : car_default_colour(*style), *style, wheels);
  }
  if (kind == "building") {
    int floors = 6;
    Color wall = kBeige;
    if (!bare) {
      auto parts = split(rest, '.');
      if (parts.size() > 2) return std::nullopt;
      auto f = number(parts[0]);
      if (!f || *f != static_cast<float>(static_cast<int>(*f)) || *f > 60) return std::nullopt;
      floors = static_cast<int>(*f);
      if (parts.size() == 2) {
        auto c = colour_by_name(parts[1]);
        if (!c) return std::nullopt;
        wall = *c;
      }
    }
    return building(12, 3.2f * static_cast<float>(floors), 12, wall, floors);
  }
  if (kind == "road") {
    if (bare) return road_piece(20, 10);
    if (rest == "crossing") return road_crossing(10);
    if (auto v = number(rest)) return road_piece(*v, 10);
    return std::nullopt;
  }
  if (kind == "sidewalk") {
    if (bare) return sidewalk(20, 3);
    if (auto v = number(rest)) return sidewalk(*v, 3);
    return std::nullopt;
  }
  if (!bare) return std::nullopt;
  if (kind == "lamp_post") return lamp_post();
  if (kind == "tree") return tree();
  if (kind == "traffic_cone") return traffic_cone();
  if (kind == "person") return person();
  return std::nullopt;
}

}  // namespace engine::gen
