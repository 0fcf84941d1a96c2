/*
 * Answers requests for a road network by name from one table that lasts for the whole run, so
 * callers asking for the same name share one read-only object. A request tries the table first,
 * then checks the name, reads the file under the content folder and stores the outcome. Changing
 * the folder empties the table.
 */
#include "roads/network_library.h"

#include <cctype>
#include <map>

#include "engine/base/log.h"

namespace roads {

namespace {

struct Library {
  std::filesystem::path dir;
  std::map<std::string, std::shared_ptr<const RoadNetwork>, std::less<>> loaded;  // null: failed
};

Library& library() {
  static Library l;
  return l;
}

bool safe_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

}  // namespace

// Networks already handed out stay alive through their shared pointers; just the table forgets
// them.
void set_content_dir(std::filesystem::path dir) {
  library().dir = std::move(dir);
  library().loaded.clear();
}

const std::filesystem::path& content_dir() { return library().dir; }

std::shared_ptr<const RoadNetwork> network(std::string_view name) {
  Library& lib = library();
  if (auto it = lib.loaded.find(name); it != lib.loaded.end()) return it->second;
  std::shared_ptr<const RoadNetwork> made;
  if (!safe_name(name)) {
    engine::log::error("road network '{}': not a network name", name);
  } else {
    std::vector<std::string> errors;
    auto path = lib.dir / "roads" / (std::string(name) + ".yaml");
    if (auto net = RoadNetwork::load(path.string(), errors)) made = std::make_shared<const RoadNetwork>(std::move(*net));
    for (const std::string& e : errors) engine::log::error("{}", e);
  }
  // A null is stored too, so a failed name is neither read nor logged again until the folder is
  // set anew.
  lib.loaded.emplace(std::string(name), made);
  return made;
}

// Reads the files directly, past the table; a folder without "roads" gives an empty list.
std::vector<std::string> check_networks(const std::filesystem::path& content_dir) {
  std::vector<std::string> errors;
  std::error_code ec;
  auto dir = content_dir / "roads";
  if (!std::filesystem::is_directory(dir, ec)) return errors;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".yaml") RoadNetwork::load(entry.path().string(), errors);
  return errors;
}

}  // namespace roads
