/*
 * Keeps pictures put under fixed names and makers keyed by prefix in one shared registry; a lookup
 * tries the exact name first, then the makers.
 */
#include "engine/gen/picture_registry.h"

#include <map>
#include <vector>

namespace engine::gen {
namespace {

struct Registry {
  std::vector<std::pair<std::string, PictureFamily>> families;
  std::map<std::string, Image, std::less<>> put;
};

// Function-local: families register from static initialisers of other libraries.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void register_pictures(std::string prefix, PictureFamily make) {
  auto& families = registry().families;
  for (auto& [p, m] : families)
    if (p == prefix) {
      m = std::move(make);
      return;
    }
  families.emplace_back(std::move(prefix), std::move(make));
}

void put_picture(std::string name, Image image) { registry().put[std::move(name)] = std::move(image); }

std::optional<Image> registered_picture(std::string_view name) {
  Registry& r = registry();
  if (auto it = r.put.find(name); it != r.put.end()) return it->second;
  // Families are tried in the order registered, and the first matching prefix decides, even when
  // its maker returns nothing. With "hud." registered before "hud.map.", the second is never
  // asked.
  for (auto& [prefix, make] : r.families)
    if (name.substr(0, prefix.size()) == prefix && make) return make(name);
  return std::nullopt;
}

}  // namespace engine::gen
