#pragma once
// Scene loading: the build order, load requests and replacing the scene. A request is performed
// at the end of the frame (the last one in a frame wins); the new scene's objects are built and
// wired first, then activated together. World forwards its scene calls here.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

struct SceneEntry {
  std::string name;
  std::string file;                   // scene file, or
  std::function<void(World&)> build;  // built in code (tests, benchmarks)
};

// Reads and checks a scene file; returns what builds it into the world, or nothing (having logged
// every error) when the file cannot be used. The current scene stays when a file fails.
using SceneFileLoader = std::function<std::function<void(World&)>(const std::string& file)>;

class SceneLoader {
 public:
  explicit SceneLoader(World& world) : world_(world) {}

  void set_build_order(std::vector<SceneEntry> scenes) { build_order_ = std::move(scenes); }
  const std::vector<SceneEntry>& build_order() const { return build_order_; }
  void set_file_loader(SceneFileLoader loader) { file_loader_ = std::move(loader); }
  bool request_load(std::string_view name);  // false when no such scene
  bool request_load(int build_index);
  bool load_pending() const { return pending_ >= 0; }
  const std::string& scene_name() const { return scene_name_; }
  int scene_index() const { return scene_index_; }
  std::uint64_t load_serial() const { return load_serial_; }  // counts loads; objects note theirs
  void load_now(int build_index);                             // replaces the scene at once (boot, tests)
  void perform_pending();                                     // at the end of the frame

 private:
  void perform(int build_index);

  World& world_;
  std::vector<SceneEntry> build_order_;
  SceneFileLoader file_loader_;
  int pending_ = -1;
  std::string scene_name_;
  int scene_index_ = -1;
  std::uint64_t load_serial_ = 0;
};

}  // namespace engine
