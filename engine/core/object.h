#pragma once
// Scene objects and components.
//
// An object is active in the hierarchy when it and all its parents are active. A component has its
// own enabled flag, independent of its object. Lifecycle of a component:
//   created   once, when its object is first active in the hierarchy (at load, spawn or activation);
//   enabled   each time it becomes enabled while its object is active in the hierarchy;
//   start     once, before its first frame tick;
//   frame / physics / late ticks while enabled and active;
//   disabled  on the way back;
//   destroyed once (only if it was created).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "engine/core/pool.h"
#include "engine/core/ref.h"

namespace engine {

class World;
struct TypeInfo;
class Sequence;
struct SequenceHandle;
struct SequenceEntry;

class Component {
 public:
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  // Pooled (engine/core/pool.h): scripts made together sit together for the frame loop.
  static void* operator new(std::size_t size) { return pool::allocate_object(size); }
  static void operator delete(void* block, std::size_t size) { pool::release_object(block, size); }
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, std::size_t, std::align_val_t align) { ::operator delete(block, align); }

  GameObject& object() const { return *object_; }
  Id id() const { return id_; }
  const TypeInfo& type() const { return *type_; }
  std::string_view type_name() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  bool active_and_enabled() const;

  // Timed sequences owned by this component; the first steps run inside the call.
  SequenceHandle start(Sequence sequence);
  SequenceHandle start(std::string_view sequence_name);  // a registered named sequence
  void stop(SequenceHandle handle);
  void stop_all_sequences();
  // Calls a registered handler by name after `seconds` scaled seconds.
  void invoke(std::string_view handler_name, double seconds);

  // Lifecycle hooks.
  virtual void on_created() {}
  virtual void on_enable() {}
  virtual void on_start() {}
  virtual void on_frame() {}
  virtual void on_physics() {}
  virtual void on_late() {}
  virtual void on_disable() {}
  virtual void on_destroyed() {}
  // Physics callbacks reach enabled components on active objects; `other` owns the other collider.
  virtual void on_trigger_enter(GameObject& /*other*/) {}
  virtual void on_trigger_stay(GameObject& /*other*/) {}
  virtual void on_trigger_leave(GameObject& /*other*/) {}
  virtual void on_collision_enter(GameObject& /*other*/) {}
  virtual void on_focus(bool /*has_focus*/) {}

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class World;
  friend class ComponentIndex;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  Id id_{};
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // on_enable delivered, on_disable not yet
  bool destroy_pending_ = false;
  std::uint32_t tick_slots_[3] = {~0u, ~0u, ~0u};
  std::uint32_t start_slot_ = ~0u;
  std::uint32_t index_slot_ = ~0u;  // in the world's ComponentIndex
  SequenceEntry* sequences_ = nullptr;  // the live sequences it owns, linked through their entries
};

// An object's children, or the world's roots, in order. Removing one clears its slot (found
// through the object) and the list closes up on the next read, so tearing down many siblings
// stays linear.
class ObjectList {
 public:
  const std::vector<GameObject*>& items() const {
    if (holes_) close_up();
    return slots_;
  }
  bool empty() const { return slots_.size() == holes_; }
  void add(GameObject& o);
  void remove(GameObject& o);
  // The slots as they are, a removed one null: for walks that remove as they go.
  const std::vector<GameObject*>& slots() const { return slots_; }

 private:
  void close_up() const;
  mutable std::vector<GameObject*> slots_;
  mutable std::size_t holes_ = 0;
};

struct Transform {
  Vec3 position;  // local
  Quat rotation;  // local
  Vec3 scale{1, 1, 1};
};

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();
  static void* operator new(std::size_t size) { return pool::allocate_object(size); }
  static void operator delete(void* block, std::size_t size) { pool::release_object(block, size); }

  Id id() const { return id_; }
  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  std::string path() const;  // "/Root/Child", for messages and the console

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_.items(); }
  GameObject* child(std::string_view name) const;
  // child(name) kept in `kept`: looked up again once the kept one has gone, moved or been renamed.
  GameObject* child_kept(std::string_view name, Ref<GameObject>& kept) const;
  GameObject* find(std::string_view relative_path) const;  // "A/B/C"
  void set_parent(GameObject* parent, bool keep_world_pose = true);

  // Transform: local values as stored; world pose computed through the parents and kept until
  // it or a parent moves. Taking the local transform to change it counts as a move of the object
  // (see watch_pose): change it before the next read of a world pose, do not keep the reference.
  Transform& local() {
    if (pose_watchers_) world_moved_watched();
    forget_world_pose();
    return local_;
  }
  const Transform& local() const { return local_; }
  Vec3 position() const;
  Quat rotation() const;
  void set_position(Vec3 world_position);
  void set_rotation(Quat world_rotation);
  void set_pose(Vec3 world_position, Quat world_rotation);
  Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
  Vec3 right() const { return rotation().rotate({1, 0, 0}); }
  Vec3 up() const { return rotation().rotate({0, 1, 0}); }
  Vec3 lossy_scale() const;
  Vec3 transform_point(Vec3 local_point) const;
  // Position, rotation and scale in the world: folded down from the root as parent world * local,
  // and kept; asked again before anything up the chain has moved, it is the kept one.
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
  };
  WorldPose world_pose() const;
  // position() and rotation() in one walk up the parents.
  std::pair<Vec3, Quat> position_and_rotation() const;
  // Something that keeps a copy of this object's world pose (a static collider) watches it: any
  // move of it or of one of its parents (a pose set, the local transform taken to change, a new
  // parent) then ticks the world's watched_pose_serial(), and other moves do not.
  void watch_pose();
  void unwatch_pose();

  template <typename T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // get<T>() for a caller that asks every step: the answer is kept in `kept` (the caller's, for
  // this object) and looked up again only while there is none (none yet, or the kept one gone).
  template <typename T>
  T* get_kept(Ref<T>& kept) const {
    T* c = kept.get();
    if (!c) kept = c = get<T>();
    return c;
  }
  template <typename T>
  T* get_in_children(bool include_inactive = false) const;
  template <typename T>
  T* add();
  Component* add(const TypeInfo& type);
  Component* get(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool persistent() const { return persistent_; }
  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class World;
  friend class Component;
  friend class ObjectList;
  friend class ComponentIndex;
  explicit GameObject(World& world) : world_(&world) {}
  Component* attach(std::unique_ptr<Component> c, const TypeInfo& type);
  void update_active_in_hierarchy(bool parent_active);
  void world_moved_watched();
  void place_under(const WorldPose& parent, Vec3 world_position);
  void add_watchers_up(std::int64_t count);  // to this object and its parents
  // The kept world pose of this object and of everything under it is out of date.
  void forget_world_pose();
  const WorldPose& kept_world_pose() const;

  World* world_;
  Id id_{};
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool persistent_ = false;
  bool destroy_pending_ = false;
  bool dying_ = false;  // its destruction has begun: it cannot move or become active again
  GameObject* parent_ = nullptr;
  ObjectList children_;
  std::uint32_t list_slot_ = 0;  // where it sits in its parent's children or the roots
  std::vector<std::unique_ptr<Component>> components_;
  Transform local_;
  // The world pose as last worked out. While it is current, so are the parents' (a move forgets
  // the kept poses of everything under the object moved).
  mutable WorldPose kept_pose_;
  mutable bool pose_current_ = false;
  std::uint64_t load_serial_ = 0;  // which scene load brought it
  std::uint32_t construction_ = 0;  // the construction batch that made it (0: none)
  std::uint32_t pose_watchers_ = 0;  // watches of this object and of everything under it
};

template <typename T>
Id Ref<T>::id_of(T* target) {
  return target->id();
}

}  // namespace engine
