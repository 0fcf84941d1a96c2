/*
 * Makes, activates and destroys game objects, and drives their ticks, timed sequences and delayed
 * calls from one frame function. Callbacks can re-enter much of this, so state flags are set
 * before a callback and tested again after it, while lists are walked by index or from a copy and
 * their dead entries swept later. Destroy requests are queued and carried out near the end of the
 * frame. Queues hold ids where the target may be gone by the time they are read. A component is
 * created, then enabled, then started, and it ticks only once started.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/service_systems.h"
#include "engine/core/spawner.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {
// Live worlds, the current one last: one going away out of order never leaves current() dangling.
std::vector<World*>& live_worlds() {
  static std::vector<World*> worlds;
  return worlds;
}
// Ten steps of 0.1 add up to 0.9999999999999999, which would miss a wait due at 1.0 and cost it
// another frame.
constexpr double kTimeEpsilon = 1e-9;  // sums of frame steps must not miss a wait by a rounding
}  // namespace

// Bookkeeping for one started coroutine. sequences_ holds it by unique_ptr, so the raw pointers in
// the owner's list and the id table stay valid when that vector grows. Once done is set the handle
// is null, and the entry merely waits to be swept by resume_due.
struct SequenceEntry {
  Sequence::Handle handle;
  Id owner;  // component
  Id self;
  // The owner's live sequences, newest first, so ending them costs only their number.
  SequenceEntry* prev_of_owner = nullptr;
  SequenceEntry* next_of_owner = nullptr;
  bool linked = false;
  bool running = false;
  bool cancelled = false;
  bool done = false;
};

World* World::current() { return live_worlds().empty() ? nullptr : live_worlds().back(); }

World::World() : scenes_(*this) { live_worlds().push_back(this); }

World::~World() {
  // Current while it tears down, so the callbacks of its scripts reach it.
  std::erase(live_worlds(), this);
  live_worlds().push_back(this);
  // Objects first: their disable callbacks may still stop sequences; then whatever is left.
  // By id: a destroy callback may have moved one root under another, already gone.
  for (Id id : root_ids())
    if (GameObject* r = objects_.get(id)) destroy_now(*r);
  // A finished entry has already destroyed its coroutine and has a null handle, so a second
  // destroy is avoided.
  for (auto& e : sequences_)
    if (!e->done && e->handle) e->handle.destroy();
  sequences_.clear();
  // The raw pointers to the systems are dropped before the systems they point to are freed.
  systems_.clear();
  system_slots_.clear();
  owned_systems_.clear();
  std::erase(live_worlds(), this);
}

// ---------------------------------------------------------------- objects

GameObject* World::create_object(std::string name, GameObject* parent) {
  auto* o = new GameObject(*this);
  o->name_ = std::move(name);
  o->id_ = objects_.insert(o);
  o->load_serial_ = scenes_.load_serial();
  ++object_count_;
  o->parent_ = parent;
  // An object made under a dying parent is dying from birth, so propagate_active cannot activate
  // it and destroy_children takes it along.
  o->dying_ = parent && parent->dying_;
  (parent ? parent->children_ : roots_).add(*o);
  // During construction the object stays inactive and only the tops are recorded. A child whose
  // parent belongs to the same batch is reached through that parent when end_construction
  // activates it.
  if (constructing()) {
    o->construction_ = construction_batch_;
    if (!parent || parent->construction_ != construction_batch_) constructed_.push_back(o->id_);
  } else {
    propagate_active(*o, parent ? parent->active_in_hierarchy_ : true);
  }
  return o;
}

void World::begin_construction() {
  // Only the outermost begin opens a batch, so nested spawns are activated together with it. Zero
  // means no batch, hence the skip when the counter wraps.
  if (construction_depth_++ == 0 && ++construction_batch_ == 0) construction_batch_ = 1;
}

void World::end_construction() {
  if (--construction_depth_ > 0) return;
  // Activation runs callbacks that may begin a construction of their own. The list is swapped out
  // and the batch number copied first, so such a nested batch changes neither.
  std::vector<Id> made;
  made.swap(constructed_);
  const std::uint32_t batch = construction_batch_;
  for (Id id : made)
    if (GameObject* o = objects_.get(id)) {
      // Only the tops of what was made (one may have been moved under another since).
      if (o->parent_ && o->parent_->construction_ == batch) continue;
      propagate_active(*o, o->parent_ ? o->parent_->active_in_hierarchy_ : true);
    }
  // The marks are cleared in a second pass because the test above reads the parent's mark. If top
  // B was moved under top A, clearing A early would make B look like a top again.
  for (Id id : made)
    if (GameObject* o = objects_.get(id)) o->construction_ = 0;
}

void World::attach_component(GameObject& o, Component& c) {
  // The id and the index entry come before any callback, so on_created can already find the
  // component. On an inactive object the creation step waits until the object is activated.
  c.id_ = components_.insert(&c);
  index_.add(c);
  if (!o.active_in_hierarchy_) return;
  create_component(c);
  // on_created may have deactivated the object, disabled the component or already enabled it, so
  // all three are tested again.
  if (o.active_in_hierarchy_ && c.enabled_ && !c.live_) enable_component(c);
}

void World::propagate_active(GameObject& o, bool parent_active) {
  // An object is active when its parent is, its own flag is set and it is not dying. If the result
  // is unchanged the subtree is left alone, since its state depends on nothing else that changed
  // here.
  bool now = parent_active && o.active_self_ && !o.dying_;
  if (now == o.active_in_hierarchy_) return;
  o.active_in_hierarchy_ = now;
  index_.activity_changed();
  if (now) {
    deliver_created_and_enabled(o);
  } else {
    deliver_disabled(o);
  }
  if (o.active_in_hierarchy_ != now) return;  // a callback flipped it back and propagated already
  // Callbacks may add or move children, so the walk uses a copy, and a child that has since left
  // this parent is skipped.
  std::vector<GameObject*> kids = o.children_.items();
  for (GameObject* k : kids)
    if (k->parent_ == &o) propagate_active(*k, o.active_in_hierarchy_);
}

void World::deliver_created_and_enabled(GameObject& o) {
  // The size is read again on each turn because callbacks may add components. One added while the
  // object is active was already created and enabled by attach_component, and the tests below pass
  // over it.
  for (std::size_t i = 0; i < o.components_.size() && o.active_in_hierarchy_; ++i) {
    Component& c = *o.components_[i];
    if (c.destroy_pending_) continue;
    if (!c.created_) create_component(c);
    if (o.active_in_hierarchy_ && c.enabled_ && !c.live_) enable_component(c);
  }
}

void World::deliver_disabled(GameObject& o) {
  // Sequences end when the object is deactivated, before the disable callbacks run. Disabling a
  // single component through its enabled flag does not stop its sequences.
  end_sequences_of_object(o);
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.live_) disable_component(c);
  }
  for_each_system([&](System& s) { s.object_deactivated(o); });
}

void World::create_component(Component& c) {
  // Set before the callback, so that enabling or reactivating from inside it does not create the
  // component twice.
  c.created_ = true;
  c.on_created();
}

void World::enable_component(Component& c) {
  c.live_ = true;
  enter_ticks(c);
  // A slot of ~0u means not queued. A component starts once in its life, so enabling it again
  // after its start queues nothing. It joins the tick lists at once, but run_ticks passes over it
  // until it has started.
  if (!c.started_ && c.start_slot_ == ~0u) {
    c.start_slot_ = static_cast<std::uint32_t>(pending_start_.size());
    pending_start_.push_back(&c);
  }
  c.on_enable();
}

void World::disable_component(Component& c) {
  c.live_ = false;
  leave_ticks(c);
  if (c.start_slot_ != ~0u) {
    // Nulled rather than erased, because the other queued components remember their positions by
    // index.
    pending_start_[c.start_slot_] = nullptr;
    c.start_slot_ = ~0u;
  }
  c.on_disable();
}

void World::component_enabled_changed(Component& c) {
  // In the first two cases the enabled flag is enough: deliver_created_and_enabled reads it when
  // the object becomes active.
  if (!c.object_->active_in_hierarchy_ || !c.created_ || c.destroy_pending_) return;
  if (c.enabled_ && !c.live_) enable_component(c);
  else if (!c.enabled_ && c.live_) disable_component(c);
}

void World::enter_ticks(Component& c) {
  for (int p = 0; p < 3; ++p) {
    if (!c.type_->has_tick[p] || c.tick_slots_[p] != ~0u) continue;
    c.tick_slots_[p] = static_cast<std::uint32_t>(ticks_[p].size());
    ticks_[p].push_back(&c);
  }
}

void World::leave_ticks(Component& c) {
  for (int p = 0; p < 3; ++p) {
    if (c.tick_slots_[p] == ~0u) continue;
    // This may happen in the middle of a run_ticks pass, so the slot becomes a hole and the list
    // is compacted after the pass.
    ticks_[p][c.tick_slots_[p]] = nullptr;
    c.tick_slots_[p] = ~0u;
    ticks_holes_[p] = true;
  }
}

void World::run_ticks(int phase) {
  auto& list = ticks_[phase];
  const std::size_t n = list.size();  // ones that join during the pass tick from the next pass
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // Null marks a component that left, perhaps earlier in this same pass. One not yet started
    // waits, so on_start comes before its first tick.
    if (!c || !c->started_) continue;
    switch (phase) {
      case 0: c->on_frame(); break;
      case 1: c->on_physics(); break;
      default: c->on_late(); break;
    }
  }
  if (!ticks_holes_[phase]) return;
  ticks_holes_[phase] = false;
  // Compact, keeping order.
  std::size_t out = 0;
  // Survivors move down and learn their new slots: [A, null, C] becomes [A, C], and C's slot goes
  // from 2 to 1.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i]) continue;
    list[i]->tick_slots_[phase] = static_cast<std::uint32_t>(out);
    list[out++] = list[i];
  }
  list.resize(out);
}

void World::run_pending_starts() {
  // Starts may enable more components, which start in the same pass.
  for (std::size_t i = 0; i < pending_start_.size(); ++i) {
    Component* c = pending_start_[i];
    if (!c) continue;
    // The slot is released before on_start runs, so disabling the component from inside it does
    // not touch this queue. By the end of the loop the entries are all null and clearing loses
    // nothing.
    pending_start_[i] = nullptr;
    c->start_slot_ = ~0u;
    if (!c->live_ || c->started_) continue;
    c->started_ = true;
    c->on_start();
  }
  pending_start_.clear();
}

void World::mark_persistent(GameObject* object) {
  if (!object) return;
  // The flag goes on the topmost ancestor because destroy_all_but_persistent looks at roots alone.
  GameObject* root = object;
  while (root->parent_) root = root->parent_;
  root->persistent_ = true;
}

void World::destroy(GameObject* object) {
  if (!object || object->destroy_pending_) return;
  // The flag makes a repeated request harmless. Nothing is torn down yet: the object stays active
  // and resolvable until flush_destroys.
  object->destroy_pending_ = true;
  destroy_queue_.push_back(object->id_);
}

void World::destroy(Component* component) {
  if (!component || component->destroy_pending_) return;
  component->destroy_pending_ = true;
  component_destroy_queue_.push_back(component->id_);
}

void World::flush_destroys() {
  // Destroy callbacks may queue more, so this repeats until both queues are empty. Swapping each
  // queue out first keeps those additions off the vector being walked.
  while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
    std::vector<Id> components;
    components.swap(component_destroy_queue_);
    for (Id id : components)
      if (Component* c = components_.get(id)) destroy_component_now(*c);
    std::vector<Id> objects;
    objects.swap(destroy_queue_);
    for (Id id : objects)
      if (GameObject* o = objects_.get(id)) destroy_now(*o);
  }
}

void World::destroy_component_now(Component& c) {
  GameObject& o = *c.object_;
  // The order matters: the disable callback, the end of its sequences and the destroy callback all
  // run while the id still resolves. A component that was never created gets no destroy callback.
  // Removal from the object's list comes last, since c is used until then.
  if (c.live_) disable_component(c);
  release_sequences_of(c);
  if (c.created_) c.on_destroyed();
  for_each_system([&](System& s) { s.component_destroyed(c); });
  components_.erase(c.id_);
  index_.remove(c);
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != o.components_.end()) o.components_.erase(it);
}

void World::destroy_now(GameObject& o) {
  if (!o.dying_) mark_dying(o);
  // Off the hierarchy first, with the disable callbacks, then destroyed children first.
  if (o.active_in_hierarchy_) {
    // Deactivating from the top disables the whole subtree before anything in it is destroyed, so
    // disable callbacks still find their relatives in place.
    o.active_self_ = false;
    propagate_active(o, false);
  }
  destroy_children(o);
  // By index: a destroy callback may add a component (never created, the object being inactive).
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    release_sequences_of(c);
    if (c.created_) c.on_destroyed();
    for_each_system([&](System& s) { s.component_destroyed(c); });
    // From here the id no longer resolves, though the component stays in the object's list until
    // the object is deleted.
    components_.erase(c.id_);
  }
  destroy_children(o);  // made under it by its own destroy callbacks
  for (auto& c : o.components_) index_.remove(*c);
  (o.parent_ ? o.parent_->children_ : roots_).remove(o);
  objects_.erase(o.id_);
  --object_count_;
  delete &o;
}

void World::mark_dying(GameObject& o) {
  // The whole subtree at once, so none of it can come back or leave while the top is disabled.
  o.dying_ = true;
  for (GameObject* k : o.children_.slots())
    if (k) mark_dying(*k);
}

void World::destroy_children(GameObject& o) {
  // Children that callbacks make or move under a dying object on the way go the same way. By
  // index, re-reading the slots: more may be added as it goes.
  while (!o.children_.empty())
    for (std::size_t i = 0; i < o.children_.slots().size(); ++i)
      if (GameObject* k = o.children_.slots()[i]) destroy_now(*k);
}

std::vector<Id> World::root_ids() const {
  std::vector<Id> ids;
  ids.reserve(roots_.items().size());
  for (GameObject* r : roots_.items()) ids.push_back(r->id_);
  return ids;
}

GameObject* World::find_path(std::string_view path) const {
  // For "/Root/Child" the first name is Root and the rest, Child, goes to that root's find. Roots
  // may share a name, so a root without the rest of the path does not end the search. A path
  // without a leading slash finds nothing.
  if (path.empty() || path[0] != '/') return nullptr;
  path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_.slots()) {
    if (!r || r->name_ != first) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* found = r->find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// ---------------------------------------------------------------- spawning

GameObject* World::spawn(const GameObject& original, GameObject* parent) { return Spawner(*this).spawn(original, parent); }

GameObject* World::spawn(const GameObject& original, Vec3 position, Quat rotation) {
  return Spawner(*this).spawn(original, position, rotation);
}

// ---------------------------------------------------------------- sequences and delayed calls

void Wait::await_suspend(Sequence::Handle h) const noexcept {
  // Needs a current world, whose clock is read. A scaled wait of 2 seconds begun at scaled time 10
  // is due at 12, and does not come nearer while the scale is 0; a real wait does.
  World& w = *World::current();
  auto& p = h.promise();
  p.wait = kind;
  p.wait_frame = w.time().frame;
  p.due = (kind == WaitKind::real ? w.time().real : w.time().scaled) + seconds;
}

SequenceHandle World::start_sequence(Component& owner, Sequence sequence) {
  // Ownership of the coroutine passes to this function, so the refusal below has to destroy it
  // itself.
  Sequence::Handle h = sequence.release();
  if (!h) return {};
  if (!owner.object_->active_in_hierarchy_) {
    log::warning("{}: {} cannot start a sequence while its object is inactive", owner.object_->path(),
                 owner.type_name());
    h.destroy();
    return {};
  }
  auto entry = std::make_unique<SequenceEntry>();
  entry->handle = h;
  entry->owner = owner.id_;
  SequenceEntry& e = *entry;
  e.self = sequence_ids_.insert(&e);
  sequences_.push_back(std::move(entry));
  // New entries go to the head: after starting A and then B, the owner points to B and B's next is
  // A.
  e.next_of_owner = owner.sequences_;
  if (e.next_of_owner) e.next_of_owner->prev_of_owner = &e;
  owner.sequences_ = &e;
  e.linked = true;
  ++live_sequence_count_;
  SequenceHandle handle{e.self};
  // The first stretch runs here, before the caller gets its handle, so a sequence that does not
  // wait is already finished on return. The entry is fully registered by now, which lets the body
  // stop itself or start others.
  resume(e);
  return handle;
}

void World::resume(SequenceEntry& e) {
  // A coroutine cannot be destroyed while its own code is executing. While this flag is up,
  // stop_sequence only marks the entry cancelled, and the destroy happens below once control is
  // back.
  e.running = true;
  e.handle.resume();
  e.running = false;
  if (e.handle.done() || e.cancelled) finish(e);
}

void World::finish(SequenceEntry& e) {
  // The entry itself stays in sequences_, since resume_due may be walking that vector, and is
  // swept there afterwards.
  e.handle.destroy();
  e.handle = {};
  e.done = true;
  sequence_ids_.erase(e.self);
  unlink_from_owner(e);
  --live_sequence_count_;
}

void World::unlink_from_owner(SequenceEntry& e) {
  if (!e.linked) return;
  e.linked = false;
  if (e.next_of_owner) e.next_of_owner->prev_of_owner = e.prev_of_owner;
  // Without a previous entry this one is the head, so the owner's pointer must move on. The owner
  // is looked up by id in case it has gone.
  if (e.prev_of_owner) {
    e.prev_of_owner->next_of_owner = e.next_of_owner;
  } else if (Component* owner = components_.get(e.owner)) {
    owner->sequences_ = e.next_of_owner;
  }
  e.prev_of_owner = e.next_of_owner = nullptr;
}

void World::stop_sequence(SequenceHandle handle) {
  SequenceEntry* e = sequence_ids_.get(handle.id);
  if (!e || e->done) return;
  if (e->running) {
    e->cancelled = true;  // ends at its next wait
    return;
  }
  finish(*e);
}

void World::stop_sequences_of(const Component& owner) {
  if (!owner.sequences_) return;
  if (!owner.sequences_->next_of_owner) return stop_sequence({owner.sequences_->self});
  // In start order (the list is newest first); a stop may run code that starts or stops others.
  std::vector<Id> ids;
  for (SequenceEntry* e = owner.sequences_; e; e = e->next_of_owner) ids.push_back(e->self);
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) stop_sequence({*it});
}

void World::release_sequences_of(Component& owner) {
  stop_sequences_of(owner);
  // One still running (it destroyed its own owner) ends at its next wait, with no owner to unlink.
  for (SequenceEntry* e = owner.sequences_; e;) {
    SequenceEntry* next = e->next_of_owner;
    e->linked = false;
    e->prev_of_owner = e->next_of_owner = nullptr;
    e = next;
  }
  owner.sequences_ = nullptr;
}

void World::end_sequences_of_object(const GameObject& o) {
  for (auto& c : o.components_) stop_sequences_of(*c);
}

bool World::sequence_running(SequenceHandle handle) const {
  SequenceEntry* e = sequence_ids_.get(handle.id);
  // A cancelled sequence counts as stopped at once, even though its body may still be running and
  // live_sequences includes it until finish.
  return e && !e->done && !e->cancelled;
}

std::size_t World::live_sequences() const { return live_sequence_count_; }

void World::invoke(Component& target, std::string_view handler, double scaled_seconds) {
  // Checked now so that a wrong name is reported at the request. The name is looked up again when
  // the call is due, and the call goes ahead even if the target has been disabled meanwhile.
  if (!target.type_->handler(handler)) {
    log::error("{}: {} has no handler named {}", target.object_->path(), target.type_name(), handler);
    return;
  }
  invokes_.push_back({target.id_, std::string(handler), time_.scaled + scaled_seconds, time_.frame});
}

void World::resume_due() {
  // Sequences started during the pass land past n and have already run their first stretch. The
  // vector may grow meanwhile, but the entry behind the reference stays where it is.
  const std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    SequenceEntry& e = *sequences_[i];
    if (e.done || e.running) continue;
    auto& p = e.handle.promise();
    if (p.wait_frame >= time_.frame) continue;  // never in the frame the wait began
    bool due = p.wait == WaitKind::frame || p.wait == WaitKind::none ||
               (p.wait == WaitKind::scaled && time_.scaled + kTimeEpsilon >= p.due) ||
               (p.wait == WaitKind::real && time_.real + kTimeEpsilon >= p.due);
    if (due) resume(e);
  }
  // Swept only after the walk, which depends on stable indexes.
  std::erase_if(sequences_, [](auto& e) { return e->done; });

  // Delayed calls, in the order they were asked for.
  std::vector<InvokeEntry> due_now;
  // Due calls are moved out before any of them runs, because a handler may call invoke and add to
  // invokes_ during the erase. If calls asked for with 3 and then 1 seconds fall due in the same
  // frame, the first asked still runs first.
  std::erase_if(invokes_, [&](const InvokeEntry& e) {
    if (!components_.get(e.target)) return true;  // target destroyed: dropped
    if (e.frame >= time_.frame || time_.scaled + kTimeEpsilon < e.due) return false;
    due_now.push_back(e);
    return true;
  });
  for (auto& e : due_now)
    if (Component* c = components_.get(e.target))
      if (const HandlerInfo* h = c->type_->handler(e.handler)) h->call(*c, Value{});
}

// ---------------------------------------------------------------- frames

void World::frame(double real_seconds) {
  // The clocks advance before any callback, so the whole frame sees the same time. With 0.1 real
  // seconds at scale 0.5, delta is 0.05 and real_delta 0.1.
  time_.frame++;
  time_.real_delta = real_seconds;
  time_.delta = real_seconds * time_.scale;
  time_.real += real_seconds;
  time_.scaled += time_.delta;
  for_each_system([&](System& s) { s.frame_begin(real_seconds); });

  run_pending_starts();
  time_.physics_accumulator += time_.delta;
  int steps = 0;
  // With the default step of 0.02, an accumulated 0.05 gives two steps and carries 0.01 over. An
  // accumulated 0.25 stops at the cap of 8 steps with 0.09 left, which fmod cuts to 0.01.
  while (time_.physics_accumulator + kTimeEpsilon >= time_.physics_step && steps < time_.max_physics_steps) {
    time_.physics_accumulator -= time_.physics_step;
    ++steps;
    time_.in_physics = true;
    run_ticks(1);
    for_each_system([&](System& s) { s.physics_step(time_.physics_step); });
    time_.in_physics = false;
  }
  // Past the cap the lost time is dropped, so a slow frame does not snowball.
  if (time_.physics_accumulator >= time_.physics_step)
    time_.physics_accumulator = std::fmod(time_.physics_accumulator, time_.physics_step);

  // Components enabled during physics start here, in time for this frame's ticks. Those enabled
  // from now on start in the next frame and miss this frame's late tick too.
  run_pending_starts();
  run_ticks(0);
  resume_due();
  run_ticks(2);
  for_each_system([&](System& s) { s.render(); });

  // Destroys come after render, so an object destroyed during the ticks is still there for this
  // frame's rendering. The scene load follows, once no tick or sequence of this frame is running.
  flush_destroys();
  for_each_system([&](System& s) { s.frame_end(); });  // the store's timed commit among them
  scenes_.perform_pending();
  if (frame_observer_) frame_observer_();
}

// ---------------------------------------------------------------- scenes

void World::destroy_all_but_persistent() {
  // A destroy callback may move a later root under another object; it is then no longer a root and
  // is left to its new parent's fate. The flush also takes a persistent object that was queued for
  // destruction.
  for (Id id : root_ids())
    if (GameObject* r = objects_.get(id); r && !r->parent_ && !r->persistent_) destroy_now(*r);
  flush_destroys();
}

void load_scene(std::string_view name) { world().request_load(name); }
void load_scene(int build_index) { world().request_load(build_index); }

// ---------------------------------------------------------------- services

void World::remove_system(System* system) { std::erase(systems_, system); }

std::size_t World::next_system_slot() {
  // The counter is shared by all worlds, so a type has the same slot number in each, while the
  // table of found systems belongs to one world.
  static std::size_t next = 0;
  return next++;
}

void World::set_prefs(PrefsStore* prefs) {
  // The system is made by the first call and its pointer kept, so prefs() needs no search and
  // returns null before then.
  if (!store_system_) store_system_ = &system<StoreSystem>();
  store_system_->set_store(prefs);
}

PrefsStore* World::prefs() const { return store_system_ ? store_system_->store() : nullptr; }

void World::set_platform(Platform* platform) {
  if (!platform_system_) platform_system_ = &system<PlatformSystem>();
  platform_system_->set_platform(platform);
}

Platform* World::platform() const { return platform_system_ ? platform_system_->platform() : nullptr; }

void World::quit() {
  // Raised first, so that code reached from the systems or the handler sees quitting() as true.
  // The frame in progress is not cut short.
  quitting_ = true;
  for_each_system([](System& s) { s.quit_requested(); });
  if (quit_handler_) quit_handler_();
}

void World::clear_quit() {
  quitting_ = false;
  if (Platform* p = platform()) p->clear_quit_request();
}

void World::notify_focus(bool has_focus) {
  for_each_system([&](System& s) { s.focus_changed(has_focus); });
  // Ids are gathered first because on_focus may disable or destroy components or reshape the
  // hierarchy. Each one is looked up and tested again just before its call.
  std::vector<Id> live;
  auto gather = [&](auto& self, const GameObject& o) -> void {
    if (!o.active_in_hierarchy_) return;
    for (auto& c : o.components_)
      if (c->live_) live.push_back(c->id_);
    for (GameObject* k : o.children()) self(self, *k);
  };
  for (GameObject* r : roots_.items()) gather(gather, *r);
  for (Id id : live)
    if (Component* c = components_.get(id); c && c->live_) c->on_focus(has_focus);
}

}  // namespace engine
