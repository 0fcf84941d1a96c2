#include "app/scene_setup.h"

#include <ostream>

#include "engine/components/text_table.h"
#include "engine/scenefile/scene_file.h"
#include "roads/network_library.h"

namespace app {

SceneSetup setup_scenes(const std::filesystem::path& content_dir) {
  SceneSetup s;
  if (auto order = engine::scenefile::read_build_order(content_dir, s.errors)) s.build_order = std::move(*order);
  s.loader = engine::scenefile::make_loader(content_dir / "scenes");
  engine::text::set_directory(content_dir / "text");
  return s;
}

int check_scenes(const std::filesystem::path& content_dir, std::ostream& out) {
  // Texts name their words by key: each must be in the English table.
  engine::text::set_directory(content_dir / "text");
  bool scenes_ok = engine::scenefile::check_build(content_dir, out) == 0;
  // So must every key the game's code looks up, where the content has tables at all (the test
  // fixtures' scenes name no words).
  std::error_code ec;
  const bool has_tables = std::filesystem::is_directory(content_dir / "text", ec);
  for (const std::string& key : has_tables ? engine::text::code_keys_missing_in_english() : std::vector<std::string>{}) {
    out << (content_dir / "text" / "en.yaml").string() << ": the game looks up \"" << key << "\", which this table lacks\n";
    scenes_ok = false;
  }
  // The road networks are content the scenes stand on: checked with them.
  std::vector<std::string> road_errors = roads::check_networks(content_dir);
  for (const std::string& e : road_errors) out << e << "\n";
  return scenes_ok && road_errors.empty() ? 0 : 1;
}

}  // namespace app
