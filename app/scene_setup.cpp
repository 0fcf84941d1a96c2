#include "app/scene_setup.h"

#include <ostream>

#include "engine/scenefile/scene_file.h"

namespace app {

SceneSetup setup_scenes(const std::filesystem::path& content_dir) {
  SceneSetup s;
  if (auto order = engine::scenefile::read_build_order(content_dir, s.errors)) s.build_order = std::move(*order);
  s.loader = engine::scenefile::make_loader(content_dir / "scenes");
  return s;
}

int check_scenes(const std::filesystem::path& content_dir, std::ostream& out) {
  return engine::scenefile::check_build(content_dir, out) == 0 ? 0 : 1;
}

}  // namespace app
