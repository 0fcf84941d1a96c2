/*
 * Implements the scene tree: objects that own their components, hang in a parent's child list or
 * the world's roots, and work out world poses on demand. A move marks the kept poses of the object
 * and its subtree out of date, and the next read folds them again from the nearest current parent.
 * Each change must therefore forget poses before anything reads them again, and tick the world's
 * serial if something under the object is watched. Activation, sequences and component bookkeeping
 * are handed on to the world.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace engine {

// With no current world every id resolves to null, just like the id of something gone.
GameObject* resolve_object(Id id) {
  World* w = World::current();
  return w ? w->resolve_object(id) : nullptr;
}
Component* resolve_component(Id id) {
  World* w = World::current();
  return w ? w->resolve_component(id) : nullptr;
}

// ---------------------------------------------------------------- Component

std::string_view Component::type_name() const { return type_ ? std::string_view(type_->name) : "?"; }

void Component::set_enabled(bool on) {
  // Setting the same value again does nothing, so the world hears of real changes only. The flag
  // is already changed when it does.
  if (enabled_ == on) return;
  enabled_ = on;
  object_->world().component_enabled_changed(*this);
}

bool Component::active_and_enabled() const { return enabled_ && object_->active_in_hierarchy(); }

SequenceHandle Component::start(Sequence sequence) { return object_->world().start_sequence(*this, std::move(sequence)); }

SequenceHandle Component::start(std::string_view sequence_name) {
  const auto* make = type_->sequence(sequence_name);
  // An unknown name is logged and gives back an empty handle; nothing is started.
  if (!make) {
    log::error("{}: {} has no sequence named {}", object_->path(), type_name(), sequence_name);
    return {};
  }
  return start((*make)(*this));
}

void Component::stop(SequenceHandle handle) { object_->world().stop_sequence(handle); }
void Component::stop_all_sequences() { object_->world().stop_sequences_of(*this); }
void Component::invoke(std::string_view handler_name, double seconds) {
  object_->world().invoke(*this, handler_name, seconds);
}

// ---------------------------------------------------------------- ObjectList

void ObjectList::add(GameObject& o) {
  o.list_slot_ = static_cast<std::uint32_t>(slots_.size());
  slots_.push_back(&o);
}

void ObjectList::remove(GameObject& o) {
  // An object that is not in this list may still carry a slot number from another one. Comparing
  // the pointer makes such a call do nothing instead of clearing a stranger's slot.
  if (o.list_slot_ >= slots_.size() || slots_[o.list_slot_] != &o) return;
  slots_[o.list_slot_] = nullptr;
  ++holes_;
}

// Packs the list in place, keeping its order. Writing never overtakes reading, and each moved
// object learns its new slot, which remove() relies on.
void ObjectList::close_up() const {
  std::size_t out = 0;
  for (GameObject* o : slots_) {
    if (!o) continue;
    o->list_slot_ = static_cast<std::uint32_t>(out);
    slots_[out++] = o;
  }
  slots_.resize(out);
  holes_ = 0;
}

// ---------------------------------------------------------------- GameObject

GameObject::~GameObject() = default;

std::string GameObject::path() const {
  // Sized first, then filled from the end: one allocation however deep.
  std::size_t length = 0;
  for (const GameObject* o = this; o; o = o->parent_) length += o->name_.size() + 1;
  // Filled with slashes, so only the names need copying. For "/Root/Child" the length is 11:
  // "Child" goes in at 6, the slash at 5 stays, "Root" goes in at 1.
  std::string p(length, '/');
  std::size_t end = length;
  for (const GameObject* o = this; o; o = o->parent_) {
    end -= o->name_.size();
    std::copy(o->name_.begin(), o->name_.end(), p.begin() + static_cast<std::ptrdiff_t>(end));
    --end;
  }
  return p;
}

void GameObject::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  // The object's own flag is recorded even under an inactive parent or during construction; only
  // the effect on the hierarchy depends on those.
  if (!world_->constructing()) update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

GameObject* GameObject::child(std::string_view name) const {
  for (GameObject* c : children_.slots())
    if (c && c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::child_kept(std::string_view name, Ref<GameObject>& kept) const {
  GameObject* c = kept.get();
  // The name and parent are checked each time because a live object can be renamed or moved
  // without its id changing.
  if (c && c->parent_ == this && c->name_ == name) return c;
  kept = c = child(name);
  return c;
}

GameObject* GameObject::find(std::string_view relative_path) const {
  const GameObject* at = this;
  while (!relative_path.empty() && at) {
    auto slash = relative_path.find('/');
    std::string_view part = relative_path.substr(0, slash);
    // Empty parts are skipped, so "/A//B" finds the same object as "A/B", and an empty path gives
    // this object itself.
    if (!part.empty()) at = at->child(part);
    relative_path = slash == std::string_view::npos ? std::string_view{} : relative_path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
  if (parent == parent_) return;
  if (dying_) {
    log::error("{}: cannot move while it is being destroyed", path());
    return;
  }
  // Walking up from the new parent also catches the object itself; a loop here would make every
  // later walk to the root endless.
  for (const GameObject* p = parent; p; p = p->parent_)
    if (p == this) {
      log::error("{}: cannot become a child of its own descendant {}", path(), parent->path());
      return;
    }
  // Read while the old parent is still linked, since the world pose depends on it.
  Vec3 pos = position();
  Quat rot = rotation();
  (parent_ ? parent_->children_ : world_->roots_).remove(*this);
  // The count covers the whole subtree, so all of it leaves the old parents and joins the new
  // ones. With 3 watches below, each old ancestor loses 3 and each new one gains 3.
  const std::uint32_t watchers = pose_watchers_;
  if (watchers) {
    if (parent_) parent_->add_watchers_up(-static_cast<std::int64_t>(watchers));
    world_moved_watched();
  }
  parent_ = parent;
  // Reading the pose above may have marked it current under the old parent, so it is forgotten
  // once the new link is in place.
  forget_world_pose();
  if (watchers && parent_) parent_->add_watchers_up(watchers);
  (parent_ ? parent_->children_ : world_->roots_).add(*this);
  world_->index_.moved(*this);
  if (parent_ && parent_->dying_) world_->mark_dying(*this);  // goes with its new parent
  // Only position and rotation are kept. The local scale stays as it was, so the world scale can
  // change with the parent.
  if (keep_world_pose) set_pose(pos, rot);
  if (!world_->constructing()) update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

namespace {
GameObject::WorldPose place(const GameObject::WorldPose& parent, const Transform& l) {
  const GameObject::WorldPose& w = parent;
  // A parent at x = 10 with scale 2 and no rotation puts a child with local x = 3 at 10 + 2 * 3 =
  // 16.
  return {w.position + w.rotation.rotate({l.position.x * w.scale.x, l.position.y * w.scale.y, l.position.z * w.scale.z}),
          w.rotation * l.rotation, {w.scale.x * l.scale.x, w.scale.y * l.scale.y, w.scale.z * l.scale.z}};
}
}  // namespace

GameObject::WorldPose GameObject::world_pose() const { return kept_world_pose(); }

const GameObject::WorldPose& GameObject::kept_world_pose() const {
  if (pose_current_) return kept_pose_;
  // The objects whose poses are out of date run from this one up to the first parent whose pose
  // is current (or the root); they are folded from the top down. Deep chains (scene files allow
  // 200 levels) take a buffer of their own.
  constexpr int kShallow = 64;
  int depth = 0;
  // At least 1, as a current pose has returned already, so chain[depth - 1] exists.
  for (const GameObject* o = this; o && !o->pose_current_; o = o->parent_) ++depth;
  const GameObject* shallow[kShallow];
  std::vector<const GameObject*> deep;
  const GameObject** chain = shallow;
  if (depth > kShallow) {
    deep.resize(static_cast<std::size_t>(depth));
    chain = deep.data();
  }
  int at = 0;
  for (const GameObject* o = this; at < depth; o = o->parent_) chain[at++] = o;
  const GameObject* top = chain[depth - 1];
  static const WorldPose origin;
  // The walk stopped below a current parent, so its kept pose can be used as it stands.
  const WorldPose* above = top->parent_ ? &top->parent_->kept_pose_ : &origin;
  for (int i = depth - 1; i >= 0; --i) {
    const GameObject* o = chain[i];
    o->kept_pose_ = place(*above, o->local_);
    o->pose_current_ = true;
    above = &o->kept_pose_;
  }
  return kept_pose_;
}

void GameObject::forget_world_pose() {
  // Everything under an object whose pose is out of date is out of date too, so the walk stops
  // there. It follows one child in a loop and the others by recursion, so long chains stay flat.
  GameObject* o = this;
  while (o && o->pose_current_) {
    o->pose_current_ = false;
    GameObject* next = nullptr;
    for (GameObject* c : o->children_.slots()) {
      if (!c || !c->pose_current_) continue;
      // The child found before this one is handled by recursion, leaving the last for the loop.
      if (next) next->forget_world_pose();
      next = c;
    }
    o = next;
  }
}

// A root's world values are its local ones, so they are read without folding; position() and
// rotation() do the same.
Vec3 GameObject::lossy_scale() const { return parent_ ? kept_world_pose().scale : local_.scale; }

Vec3 GameObject::transform_point(Vec3 p) const {
  const WorldPose& w = kept_world_pose();
  return w.position + w.rotation.rotate({p.x * w.scale.x, p.y * w.scale.y, p.z * w.scale.z});
}

Vec3 GameObject::position() const { return parent_ ? kept_world_pose().position : local_.position; }

Quat GameObject::rotation() const { return parent_ ? kept_world_pose().rotation : local_.rotation; }

void GameObject::watch_pose() { add_watchers_up(1); }
void GameObject::unwatch_pose() { add_watchers_up(-1); }

// The count is signed so one walk serves both ways. Each unwatch must match an earlier watch, or
// the unsigned totals wrap around.
void GameObject::add_watchers_up(std::int64_t count) {
  for (GameObject* o = this; o; o = o->parent_)
    o->pose_watchers_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(o->pose_watchers_) + count);
}

void GameObject::world_moved_watched() { ++world_->watched_pose_serial_; }

void GameObject::set_position(Vec3 w) {
  if (pose_watchers_) world_moved_watched();
  forget_world_pose();
  if (!parent_) {
    local_.position = w;
    return;
  }
  // Folds the parents only. This object stays out of date until its next read, which then sees the
  // new local position.
  place_under(parent_->kept_world_pose(), w);
}

// Undoes place(): subtract the parent's position, turn back by its rotation, divide by its scale.
// World x = 16 under a parent at 10 with scale 2 gives local 3.
void GameObject::place_under(const WorldPose& p, Vec3 w) {
  Vec3 local = p.rotation.conjugate().rotate(w - p.position);
  Vec3 s = p.scale;
  // A parent scale of zero on an axis cannot be undone; the local value there becomes 0 rather
  // than infinite.
  auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  local_.position = {safe(local.x, s.x), safe(local.y, s.y), safe(local.z, s.z)};
}

void GameObject::set_rotation(Quat w) {
  if (pose_watchers_) world_moved_watched();
  forget_world_pose();
  local_.rotation = (parent_ ? parent_->rotation().conjugate() * w : w).normalized();
}

void GameObject::set_pose(Vec3 p, Quat r) {
  if (!parent_) {
    set_position(p);
    set_rotation(r);
    return;
  }
  // The parent's pose worked out once for both, as set_position and set_rotation each find it.
  if (pose_watchers_) world_moved_watched();
  forget_world_pose();
  const WorldPose& at = parent_->kept_world_pose();
  place_under(at, p);
  // A root parent's local rotation is taken directly, as rotation() does, so this agrees with
  // set_rotation.
  const Quat parent_rotation = parent_->parent_ ? at.rotation : parent_->local_.rotation;
  local_.rotation = (parent_rotation.conjugate() * r).normalized();
}

std::pair<Vec3, Quat> GameObject::position_and_rotation() const {
  if (!parent_) return {local_.position, local_.rotation};
  const WorldPose& at = kept_world_pose();
  return {at.position, at.rotation};
}

Component* GameObject::add(const TypeInfo& type) {
  if (!type.create) {
    log::error("{}: {} cannot be added (not a concrete component type)", path(), type.name);
    return nullptr;
  }
  return attach(type.create(), type);
}

Component* GameObject::get(const TypeInfo& type) const {
  for (auto& c : components_)
    if (type.is_instance && type.is_instance(*c)) return c.get();
  return nullptr;
}

Component* GameObject::attach(std::unique_ptr<Component> c, const TypeInfo& type) {
  Component* raw = c.get();
  // Owner and type are set before the world is told, as the component's own methods go through
  // both. The object owns it from here; the raw pointer stays valid when the vector grows.
  raw->object_ = this;
  raw->type_ = &type;
  components_.push_back(std::move(c));
  world_->attach_component(*this, *raw);
  return raw;
}

void GameObject::update_active_in_hierarchy(bool parent_active) { world_->propagate_active(*this, parent_active); }

}  // namespace engine
