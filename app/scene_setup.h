#pragma once
// Reading a content folder's build order and making the loader for its scene files.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace app {

struct SceneSetup {
  std::vector<engine::SceneEntry> build_order;
  engine::SceneFileLoader loader;
  std::vector<std::string> errors;
};

SceneSetup setup_scenes(const std::filesystem::path& content_dir);

// `--check-scenes`: reads the build order and every scene in it; prints each problem and returns
// the exit status (0 all good, 1 problems found).
int check_scenes(const std::filesystem::path& content_dir, std::ostream& out);

}  // namespace app
