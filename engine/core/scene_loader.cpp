/*
 * Turns a load request into a replaced scene. Requests only record an index, which perform_pending
 * later hands to perform; load_now goes there directly. Whatever can rule the load out is settled
 * before the old scene is destroyed.
 */
#include "engine/core/scene_loader.h"

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace engine {

bool SceneLoader::request_load(std::string_view name) {
  for (std::size_t i = 0; i < build_order_.size(); ++i)
    if (build_order_[i].name == name) {
      pending_ = static_cast<int>(i);
      return true;
    }
  log::error("no scene named \"{}\" in the build order", name);
  return false;
}

bool SceneLoader::request_load(int build_index) {
  if (build_index < 0 || build_index >= static_cast<int>(build_order_.size())) {
    log::error("no scene at build index {}", build_index);
    return false;
  }
  pending_ = build_index;
  return true;
}

void SceneLoader::load_now(int build_index) {
  if (build_index < 0 || build_index >= static_cast<int>(build_order_.size())) {
    log::error("no scene at build index {}", build_index);
    return;
  }
  // An immediate load also drops any request still waiting.
  pending_ = -1;
  perform(build_index);
}

void SceneLoader::perform_pending() {
  if (pending_ < 0) return;
  const int index = pending_;
  // Cleared before the load, so a request made while the scene is being built survives for the
  // next call.
  pending_ = -1;
  perform(index);
}

void SceneLoader::perform(int build_index) {
  const SceneEntry& entry = build_order_[build_index];
  std::string name = entry.name;  // the builder may change the build order
  std::function<void(World&)> build = entry.build;
  if (!build) {
    if (!file_loader_) {
      log::error("scene \"{}\" has a file but no scene file loader is set", name);
      return;
    }
    build = file_loader_(entry.file);
    if (!build) {
      log::error("scene \"{}\" not loaded: {} has errors", name, entry.file);
      return;
    }
  }
  world_.destroy_all_but_persistent();
  // Raised before building, so objects made by the builder see the new load's number.
  ++load_serial_;
  scene_name_ = std::move(name);
  scene_index_ = build_index;
  world_.begin_construction();
  build(world_);
  world_.end_construction();
}

}  // namespace engine
