// Names that scene files use for generated meshes; the table is in mesh.h.
#include <charconv>
#include <map>
#include <string>
#include <vector>

#include "engine/gen/mesh.h"

namespace engine::gen {

namespace {

// Accepts only text that is one whole number, so "2.5" gives 2.5 while "", "2.5m", "0" and "-1"
// give nothing. The test is written as !(v > 0) because from_chars also reads "nan", which fails
// every comparison; "inf" is stopped by the upper limit.
std::optional<float> number(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Sizes must be positive and sane: a typo in a scene must not allocate a city-sized mesh.
  if (ec != std::errc{} || end != s.data() + s.size() || !(v > 0) || v > 10000) return std::nullopt;
  return v;
}

struct MeshKind {
  MeshMaker make;
  StandInMaker stand_in;
};

// Built on first use, so add_mesh_kind can run from a static initialiser before this file's own
// globals exist. std::less<> lets a string_view be looked up without building a string.
std::map<std::string, MeshKind, std::less<>>& mesh_kinds() {
  static std::map<std::string, MeshKind, std::less<>> kinds;
  return kinds;
}

// Looks up the text before the first dot: "crate.2" and plain "crate" both find the kind "crate".
// Map entries do not move, so the pointer stays good when more kinds are added.
const MeshKind* kind_of(std::string_view name) {
  auto it = mesh_kinds().find(name.substr(0, name.find('.')));
  return it == mesh_kinds().end() ? nullptr : &it->second;
}

std::map<std::string, FarNamer, std::less<>>& far_namers() {
  static std::map<std::string, FarNamer, std::less<>> namers;
  return namers;
}

}  // namespace

void add_far_mesh(std::string_view kind, FarNamer far) { far_namers()[std::string(kind)] = std::move(far); }

// Gives the next coarser mesh, one step per call: "sphere" leads to "sphere.far", and that to
// "sphere.distant". Other names go to the namer added for their kind, which gets the full name; no
// namer, or an empty one, means nothing coarser.
std::optional<std::string> far_mesh_name(std::string_view name) {
  // The engine's own round meshes: fewer facets, and a wheel as a plain drum.
  if (name == "sphere") return "sphere.far";
  if (name == "sphere.far") return "sphere.distant";
  if (name == "wheel") return "wheel.plain";
  auto it = far_namers().find(name.substr(0, name.find('.')));
  if (it == far_namers().end() || !it->second) return std::nullopt;
  return it->second(name);
}

// Keeps empty parts: "1..2" split at '.' gives "1", "" and "2", and an empty string gives one
// empty part. The views point into `s`, so its text must outlive them.
std::vector<std::string_view> name_parts(std::string_view s, char sep) {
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

// All or nothing: with 'x' as separator "2x1.5x4" gives three sizes, but "2xx4" gives an empty
// list because its middle part is no number. Callers check the count, which catches a bad part and
// a wrong number of sizes alike.
std::vector<float> sizes_in(std::string_view s, char sep) {
  std::vector<float> out;
  for (std::string_view p : name_parts(s, sep)) {
    auto v = number(p);
    if (!v) return {};
    out.push_back(*v);
  }
  return out;
}

void add_mesh_kind(std::string_view kind, MeshMaker make, StandInMaker stand_in) {
  mesh_kinds()[std::string(kind)] = {std::move(make), std::move(stand_in)};
}

std::optional<ShadowStandIn> shadow_stand_in(std::string_view name) {
  const MeshKind* kind = kind_of(name);
  if (!kind || !kind->stand_in) return std::nullopt;
  return kind->stand_in(name);
}

std::optional<Color> colour_by_name(std::string_view name) {
  static const std::pair<std::string_view, Color> table[] = {
      {"red", {0.8f, 0.1f, 0.1f, 1}},      {"blue", {0.12f, 0.32f, 0.8f, 1}},
      {"green", {0.15f, 0.6f, 0.25f, 1}},  {"yellow", {1.0f, 0.8f, 0.1f, 1}},
      {"orange", {1.0f, 0.5f, 0.08f, 1}},  {"white", {0.93f, 0.93f, 0.93f, 1}},
      {"black", {0.07f, 0.07f, 0.08f, 1}}, {"silver", {0.7f, 0.72f, 0.75f, 1}},
      {"gray", {0.45f, 0.46f, 0.48f, 1}},  {"purple", {0.45f, 0.18f, 0.65f, 1}},
      {"teal", {0.1f, 0.55f, 0.55f, 1}},   {"pink", {0.95f, 0.45f, 0.65f, 1}},
      {"brown", {0.45f, 0.3f, 0.18f, 1}},  {"beige", {0.86f, 0.78f, 0.64f, 1}},
      {"cream", {0.95f, 0.9f, 0.78f, 1}}};
  for (auto& [n, c] : table)
    if (n == name) return c;
  // Six hex digits without a prefix, red first: "ff8000" becomes 1, 128/255 and 0. The table is
  // searched first, so six-letter names such as "yellow" never get here.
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
  // Tells "box" from "box.": both leave `rest` empty, but only the first asks for the default
  // size.
  bool bare = dot == std::string_view::npos;

  if (kind == "box") {
    if (bare) return box({1, 1, 1});
    auto s = sizes_in(rest);
    if (s.size() == 3) return box({s[0], s[1], s[2]});
    return std::nullopt;
  }
  if (kind == "rounded_box" && bare) return rounded_box({1, 1, 1}, 0.15f);
  if (kind == "cylinder") {
    if (bare) return cylinder(0.5f, 1);
    auto s = sizes_in(rest);
    if (s.size() == 2) return cylinder(s[0], s[1]);
    return std::nullopt;
  }
  if (kind == "cone" && bare) return cone(0.5f, 1);
  if (kind == "sphere") {
    if (bare) return sphere(0.5f);
    if (rest == "far") return sphere(0.5f, 1);
    if (rest == "distant") return sphere(0.5f, 0);
    return std::nullopt;
  }
  if (kind == "plane") {
    if (bare) return plane(1, 1);
    if (auto v = number(rest)) return plane(*v, *v);
    return std::nullopt;
  }
  if (kind == "wheel" && bare) return wheel(0.34f, 0.24f);
  if (name == "wheel.plain") return wheel_drum(0.34f, 0.24f);
  if (kind == "ring") {
    if (bare) return ring(1.6f, 2.0f);
    auto s = sizes_in(rest);
    // The first size must be the smaller: 1.6 and 2 make a ring, 2 and 1.6 make nothing.
    if (s.size() == 2 && s[0] < s[1]) return ring(s[0], s[1]);
    return std::nullopt;
  }
  if (kind == "arrow" && bare) return arrow(2);
  // Added kinds come last and get the full name. One added as "box", "cylinder", "sphere", "plane"
  // or "ring" is never reached, since those branches always return; "cone" with a suffix does fall
  // through to here.
  if (const MeshKind* k = kind_of(name)) return k->make(name);
  return std::nullopt;
}

}  // namespace engine::gen
