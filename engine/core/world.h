#pragma once
// The world: every scene object, the frame loop, timed sequences and delayed calls, and the
// systems that take part in the frame. Spawning (spawner.h) and scene loading (scene_loader.h)
// have classes of their own that World forwards to; the store and the platform are systems
// (service_systems.h).
//
// Frame order (World::frame):
//   1. platform events and UI clicks (delivered by the front end before frame()); systems' frame
//      begin (the platform clock)
//   2. pending starts; physics steps at a fixed 0.02 scaled seconds: physics ticks, the physics
//      systems' step, trigger and collision callbacks
//   3. pending starts; frame ticks
//   4. due sequence resumptions and delayed calls
//   5. late ticks (cameras)
//   6. render (systems)
//   7. end of frame: deferred destroys, systems' frame end (the store's timed commit), then a
//      pending scene load
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/component_index.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"

namespace engine {

class PrefsStore;
class Platform;

class StoreSystem;
class PlatformSystem;

// Engine modules that take part in the frame (physics, audio, rendering, the device's services)
// plug in as systems.
class System {
 public:
  virtual ~System() = default;
  virtual void frame_begin(double /*real_seconds*/) {}
  virtual void physics_step(double /*step_seconds*/) {}
  virtual void frame_end() {}
  virtual void render() {}
  virtual void object_deactivated(GameObject&) {}
  virtual void component_destroyed(Component&) {}
  virtual void quit_requested() {}
  virtual void focus_changed(bool /*has_focus*/) {}
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* current();  // the most recently made world still alive

  // --- objects ---
  GameObject* create_object(std::string name, GameObject* parent = nullptr);
  template <typename T>
  T* create_object_with(std::string name) {
    return create_object(std::move(name))->add<T>();
  }
  // Deep copy of `original`'s hierarchy and components; references into the copy are remapped.
  // The copy takes the original's world pose, or the one given, before it is activated.
  // Refused (nothing made, an error logged) when `parent` is the original or inside it. Spawner
  // (engine/core/spawner.h) does the work.
  GameObject* spawn(const GameObject& original, GameObject* parent = nullptr);
  GameObject* spawn(const GameObject& original, Vec3 position, Quat rotation);
  void destroy(GameObject* object);  // at the end of the frame
  void destroy(Component* component);
  void mark_persistent(GameObject* object);  // its root survives scene loads
  GameObject* resolve_object(Id id) const { return objects_.get(id); }
  Component* resolve_component(Id id) const { return components_.get(id); }
  const std::vector<GameObject*>& roots() const { return roots_.items(); }
  GameObject* find_path(std::string_view path) const;  // "/Root/Child"
  // The components of the type (or derived from it) in hierarchy order (depth first, an object's
  // components before its children), on objects active in the hierarchy unless include_inactive.
  // They cost what they return: the world keeps its components by type (component_index.h).
  Component* find_first(const TypeInfo& type) const { return index_.first(type); }
  template <typename T>
  T* find_first() const;
  std::vector<Component*> find_all(const TypeInfo& type, bool include_inactive = false) const {
    return index_.all(type, include_inactive);
  }

  // --- time and frames ---
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void frame(double real_seconds);  // one whole frame
  void set_frame_observer(std::function<void()> fn) { frame_observer_ = std::move(fn); }

  // --- sequences and delayed calls ---
  SequenceHandle start_sequence(Component& owner, Sequence sequence);
  void stop_sequence(SequenceHandle handle);
  void stop_sequences_of(const Component& owner);
  bool sequence_running(SequenceHandle handle) const;
  std::size_t live_sequences() const;
  void invoke(Component& target, std::string_view handler, double scaled_seconds);
  std::size_t pending_invokes() const { return invokes_.size(); }

  // --- scenes (SceneLoader, engine/core/scene_loader.h) ---
  SceneLoader& scenes() { return scenes_; }
  void set_build_order(std::vector<SceneEntry> scenes) { scenes_.set_build_order(std::move(scenes)); }
  const std::vector<SceneEntry>& build_order() const { return scenes_.build_order(); }
  void set_scene_file_loader(SceneFileLoader loader) { scenes_.set_file_loader(std::move(loader)); }
  bool request_load(std::string_view name) { return scenes_.request_load(name); }  // false: no such
  bool request_load(int build_index) { return scenes_.request_load(build_index); }
  bool load_pending() const { return scenes_.load_pending(); }
  const std::string& scene_name() const { return scenes_.scene_name(); }
  int scene_index() const { return scenes_.scene_index(); }
  std::uint64_t load_serial() const { return scenes_.load_serial(); }
  void load_now(int build_index) { scenes_.load_now(build_index); }  // at once (boot, tests)

  // --- services (systems: engine/core/service_systems.h) ---
  void set_prefs(PrefsStore* prefs);
  PrefsStore* prefs() const;
  void set_platform(Platform* platform);
  Platform* platform() const;
  void add_system(System* system) { systems_.push_back(system); }
  void remove_system(System* system);
  // A system the world owns, made on first use (physics, say): T(World&). Scripts ask for one
  // many times a step, so what was found is kept in a slot of its type.
  template <typename T>
  T& system() {
    if (T* known = known_system<T>()) return *known;
    auto made = std::make_unique<T>(*this);
    T& ref = *made;
    owned_systems_.push_back(std::move(made));
    add_system(&ref);
    return ref;
  }
  template <typename T>
  T* find_system() const {
    return const_cast<World*>(this)->known_system<T>();
  }
  double master_volume = 1.0;
  // Screen size in pixels; UI layout scales from its 1280x720 reference to it.
  Vec2 screen_size{1280, 720};
  // Quitting: the game's own quit call; the front end commits the store and exits.
  void quit();
  bool quitting() const { return quitting_; }
  // Lowers the flag and the platform's request again, for a front end that launches the game anew
  // in the same process after it quit (the soak's relaunch); the store was committed by the quit.
  void clear_quit();
  void set_quit_handler(std::function<void()> fn) { quit_handler_ = std::move(fn); }
  void notify_focus(bool has_focus);

  // --- internals used by objects and components ---
  void component_enabled_changed(Component& c);
  void propagate_active(GameObject& o, bool parent_active);
  void attach_component(GameObject& o, Component& c);
  // Objects made between these calls are wired first and activated together at the end (scene
  // loads and spawns), so that creation steps can use every reference.
  void begin_construction();
  void end_construction();
  bool constructing() const { return construction_depth_ > 0; }
  // Destroys every root not marked persistent, and what is queued for destruction (scene loads).
  void destroy_all_but_persistent();
  std::size_t object_count() const { return object_count_; }
  // Ticks whenever a watched object may have moved (GameObject::watch_pose).
  std::uint64_t watched_pose_serial() const { return watched_pose_serial_; }

 private:
  friend class GameObject;
  struct InvokeEntry {
    Id target;
    std::string handler;
    double due = 0;
    std::int64_t frame = 0;
  };

  void deliver_created_and_enabled(GameObject& o);
  void deliver_disabled(GameObject& o);
  void create_component(Component& c);
  void enable_component(Component& c);
  void disable_component(Component& c);
  void enter_ticks(Component& c);
  void leave_ticks(Component& c);
  void run_pending_starts();
  void run_ticks(int phase);
  void resume_due();
  void flush_destroys();
  void destroy_now(GameObject& o);
  void destroy_children(GameObject& o);
  void mark_dying(GameObject& o);
  std::vector<Id> root_ids() const;
  void destroy_component_now(Component& c);
  void end_sequences_of_object(const GameObject& o);
  void release_sequences_of(Component& owner);
  void resume(SequenceEntry& e);
  void finish(SequenceEntry& e);
  void unlink_from_owner(SequenceEntry& e);
  // The owned system that is a T, looked for once and then kept (owned systems stay as long as
  // the world; one made later that is a T is found by the next look while the slot is empty).
  static std::size_t next_system_slot();
  template <typename T>
  static std::size_t system_slot() {
    static const std::size_t slot = next_system_slot();
    return slot;
  }
  template <typename T>
  T* known_system() {
    const std::size_t slot = system_slot<T>();
    if (slot < system_slots_.size() && system_slots_[slot]) return static_cast<T*>(system_slots_[slot]);
    for (auto& s : owned_systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) {
        if (slot >= system_slots_.size()) system_slots_.resize(slot + 1, nullptr);
        system_slots_[slot] = t;
        return t;
      }
    return nullptr;
  }
  // By index: a system made during the pass (the first Car in a trigger callback) joins safely.
  template <typename F>
  void for_each_system(F&& f) {
    for (std::size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
  }

  SlotTable<GameObject> objects_;
  SlotTable<Component> components_;
  ComponentIndex index_;
  ObjectList roots_;
  std::size_t object_count_ = 0;
  std::uint64_t watched_pose_serial_ = 0;
  std::vector<Component*> ticks_[3];  // frame, physics, late; null entries are compacted
  bool ticks_holes_[3] = {false, false, false};
  std::vector<Component*> pending_start_;
  std::vector<Id> destroy_queue_;
  std::vector<Id> component_destroy_queue_;
  Time time_;

  std::vector<std::unique_ptr<SequenceEntry>> sequences_;  // in start order
  SlotTable<SequenceEntry> sequence_ids_;
  std::size_t live_sequence_count_ = 0;
  std::vector<InvokeEntry> invokes_;

  SceneLoader scenes_;

  StoreSystem* store_system_ = nullptr;
  PlatformSystem* platform_system_ = nullptr;
  std::vector<System*> systems_;
  std::vector<std::unique_ptr<System>> owned_systems_;
  std::vector<void*> system_slots_;  // by system_slot<T>(): the owned system that is a T
  bool quitting_ = false;
  std::function<void()> quit_handler_;
  std::function<void()> frame_observer_;
  int construction_depth_ = 0;
  std::uint32_t construction_batch_ = 0;
  std::vector<Id> constructed_;  // the tops of what the current batch made
};

template <typename T>
T* World::find_first() const {
  return static_cast<T*>(find_first(type_of<T>()));
}

// Shorthands for scripts: the current world's scene loads and time.
inline World& world() { return *World::current(); }
void load_scene(std::string_view name);
void load_scene(int build_index);

}  // namespace engine
