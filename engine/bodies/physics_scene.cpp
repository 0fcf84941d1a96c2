/*
 * Keeps the physics bodies and the object tree in step. Components ask to be attached and wait in
 * a queue; each step attaches them, copies script moves into the bodies, advances the simulation,
 * writes the results back to the objects and then calls the contact callbacks. Components are held
 * by id and resolved at use, so one destroyed in between is skipped. Body links and static boxes
 * sit in lists whose slot numbers the components remember.
 */
#include "engine/bodies/physics_scene.h"

#include <algorithm>
#include <tuple>

#include "engine/bodies/rigidbody.h"

namespace engine {
namespace {

// Exact on purpose: both poses come from the same arithmetic on the object, so an unmoved object
// matches to the bit and any difference is a move.
bool same_pose(Vec3 a, Quat qa, Vec3 b, Quat qb) { return a == b && qa == qb; }

// Where a static box's object sits, folded down from its root: every static box is checked every
// step, and boxes under one parent share its placement, so it is worked out once per parent.
struct Placement {
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
};
// Scale, then rotation, then position: under an unrotated parent at x = 10 with scale 2, a local x
// of 3 lands at 16.
Placement place_in(const Placement& parent, const Transform& local) {
  Vec3 p{local.position.x * parent.scale.x, local.position.y * parent.scale.y, local.position.z * parent.scale.z};
  return {parent.position + parent.rotation.rotate(p), parent.rotation * local.rotation,
          {parent.scale.x * local.scale.x, parent.scale.y * local.scale.y, parent.scale.z * local.scale.z}};
}
Placement placement_of(const GameObject* o) {
  return o ? place_in(placement_of(o->parent()), o->local()) : Placement{};
}

// The live components of an object, taken before any callback runs.
std::vector<Id> live_components(const GameObject& o) {
  // Ids rather than pointers, since a callback may destroy a component further down the list.
  std::vector<Id> ids;
  if (!o.active_in_hierarchy()) return ids;
  for (auto& c : o.components())
    if (c->active_and_enabled()) ids.push_back(c->id());
  return ids;
}

}  // namespace

PhysicsScene::PhysicsScene(World& world) : world_(world) {}

// The nearest Rigidbody at or above the object that already has a body. One still waiting for its
// body is passed over.
Rigidbody* PhysicsScene::owner_of(const GameObject& object) const {
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* rb = o->get<Rigidbody>(); rb && rb->body_) return rb;
  return nullptr;
}

Component* PhysicsScene::collider_component(physics::ColliderId id) const {
  auto it = colliders_.find(id.key());
  return it == colliders_.end() ? nullptr : world_.resolve_component(it->second);
}

// Queues a component once: the flag stays set until flush or a detach clears it. Components of
// other kinds are ignored.
void PhysicsScene::request_attach(Component& c) {
  bool* requested = nullptr;
  if (auto* rb = dynamic_cast<Rigidbody*>(&c)) requested = &rb->attach_requested_;
  else if (auto* box = dynamic_cast<BoxCollider*>(&c)) requested = &box->attach_requested_;
  if (!requested || *requested) return;
  *requested = true;
  pending_.push_back(c.id());
}

void PhysicsScene::flush() {
  std::vector<Id> waiting;
  // Requests made while this batch is attached go into the emptied queue and wait for the next
  // flush.
  waiting.swap(pending_);
  // Bodies first, so that boxes find the body they belong to. A detach since the request cancels it.
  for (Id id : waiting)
    if (auto* rb = dynamic_cast<Rigidbody*>(world_.resolve_component(id)); rb && rb->attach_requested_) {
      rb->attach_requested_ = false;
      if (rb->active_and_enabled()) attach(*rb);
    }
  for (Id id : waiting)
    if (auto* box = dynamic_cast<BoxCollider*>(world_.resolve_component(id)); box && box->attach_requested_) {
      box->attach_requested_ = false;
      if (box->active_and_enabled()) attach(*box);
    }
}

// Makes the body from the component's settings and the object's current pose. A velocity set
// before the body existed is applied here and then forgotten.
void PhysicsScene::attach(Rigidbody& rb) {
  if (rb.body_) return;
  GameObject& o = rb.object();
  physics::BodyDesc d;
  d.mass = rb.mass;
  d.kinematic = rb.kinematic;
  d.use_gravity = rb.use_gravity;
  d.drag = rb.drag;
  d.angular_drag = rb.angular_drag;
  d.layer = layer_bits(rb.layer);
  d.mask = mask_bits(rb.mask);
  d.pose = {o.position(), o.rotation()};
  rb.body_ = bodies_.create_body(d);
  bodies_.set_angular_factor(rb.body_, rb.angular_factor);
  if (rb.pending_velocity_) bodies_.set_velocity(rb.body_, *rb.pending_velocity_);
  rb.pending_velocity_.reset();
  rb.link_at_ = links_.size();
  links_.push_back({rb.id(), d.pose.position, d.pose.rotation});
  // Needs body_ set already: boxes below that were static or on a body higher up now find this one
  // as their owner.
  reattach_subtree(o);
}

void PhysicsScene::detach(Rigidbody& rb) {
  rb.attach_requested_ = false;
  if (!rb.body_) return;
  // Gathered first, because detaching a box changes the body's own collider list.
  std::vector<BoxCollider*> moved;
  // The body's own colliders only: a car leaving must not walk the city's boxes.
  for (physics::ColliderId cid : bodies_.body_colliders(rb.body_))
    if (auto* box = dynamic_cast<BoxCollider*>(collider_component(cid)); box && box->body_.get() == &rb)
      moved.push_back(box);
  for (BoxCollider* box : moved) detach(*box);
  bodies_.destroy_body(rb.body_);
  // Cleared before the boxes are attached again, or owner_of would hand them back to the destroyed
  // body.
  rb.body_ = {};
  drop_link(rb);
  // Boxes that stay in the world fall to the next body up, or become static.
  for (BoxCollider* box : moved)
    if (box->active_and_enabled()) attach(*box);
}

// Moves boxes whose owner has changed to the right body. Boxes without a collider are left to
// their own attach, and inactive branches are not entered.
void PhysicsScene::reattach_subtree(GameObject& top) {
  auto visit = [&](auto& self, GameObject& o) -> void {
    if (!o.active_in_hierarchy()) return;
    for (auto& c : o.components())
      if (auto* box = dynamic_cast<BoxCollider*>(c.get()); box && box->collider_ && box->active_and_enabled())
        if (owner_of(o) != box->body_.get()) {
          detach(*box);
          attach(*box);
        }
    for (GameObject* k : o.children()) self(self, *k);
  };
  visit(visit, top);
}

void PhysicsScene::attach(BoxCollider& box) {
  if (box.collider_) return;
  GameObject& o = box.object();
  Vec3 s = o.lossy_scale();
  physics::BoxDesc d;
  // A mirrored object has a negative scale, but a size must not be: size 2 at scale -3 gives 6.
  d.size = {std::abs(box.size.x * s.x), std::abs(box.size.y * s.y), std::abs(box.size.z * s.z)};
  d.trigger = box.is_trigger;
  Vec3 centre_world = o.transform_point(box.center);
  if (Rigidbody* rb = owner_of(o)) {
    GameObject& bo = rb->object();
    Quat inverse = bo.rotation().conjugate();
    // The box's centre in the body's frame. With the body at x = 10 turned 90 degrees about Y, a
    // centre at world x = 12 becomes (0, 0, 2). Scale is left out here, as the size and the world
    // centre already include it.
    d.centre = inverse.rotate(centre_world - bo.position());
    d.rotation = inverse * o.rotation();
    box.body_ = rb;
    d.layer = box.own_layer_bits();
    d.mask = box.own_mask_bits();
    box.collider_ = bodies_.add_box(rb->body_, d);
  } else {
    d.centre = centre_world;
    d.rotation = o.rotation();
    box.body_ = nullptr;
    d.layer = box.own_layer_bits();
    d.mask = box.own_mask_bits();
    box.collider_ = bodies_.add_box(physics::no_body, d);
    // Worked out with the same folding that sync_in uses, so its exact comparison sees no false
    // move.
    Placement at = placement_of(&o);
    o.watch_pose();
    box.static_at_ = statics_.size();
    statics_.push_back({box.id(), at.position, at.rotation});
  }
  // Lets contact events, which name colliders, find their way back to the component.
  colliders_[box.collider_.key()] = box.id();
}

// Undoes attach and cancels a waiting request. An empty body_ marks a static box, so it must be
// read before the fields are cleared; only static boxes have a slot and a pose watch to give back.
void PhysicsScene::detach(BoxCollider& box) {
  box.attach_requested_ = false;
  if (!box.collider_) return;
  bodies_.remove_collider(box.collider_);
  colliders_.erase(box.collider_.key());
  if (!box.body_) {
    drop_static(box);
    box.object().unwatch_pose();
  }
  box.collider_ = {};
  box.body_ = nullptr;
}

// Blanks the owner's slot instead of erasing it, so the other slot numbers stay valid. The list is
// packed only when more than half of it is blank: of 4 entries, the first two drops leave blanks
// and the third packs the list to 1. Packing moves entries, so the survivors are told their new
// slots.
template <typename Link, typename Owner>
void PhysicsScene::drop(std::vector<Link>& list, std::size_t& dropped, Owner& owner, std::size_t Owner::*at) {
  std::size_t i = owner.*at;
  // A slot number may be out of date; the slot is touched only if it still names this owner.
  if (i >= list.size() || list[i].component != owner.id()) return;
  list[i].component = {};
  if (++dropped * 2 <= list.size()) return;
  std::erase_if(list, [&](const Link& l) { return !world_.resolve_component(l.component); });
  for (std::size_t k = 0; k < list.size(); ++k)
    if (auto* kept = static_cast<Owner*>(world_.resolve_component(list[k].component))) kept->*at = k;
  dropped = 0;
}

void PhysicsScene::drop_link(Rigidbody& rb) { drop(links_, dropped_links_, rb, &Rigidbody::link_at_); }
void PhysicsScene::drop_static(BoxCollider& box) { drop(statics_, dropped_statics_, box, &BoxCollider::static_at_); }

void PhysicsScene::component_destroyed(Component& c) {
  if (auto* rb = dynamic_cast<Rigidbody*>(&c)) detach(*rb);
  else if (auto* box = dynamic_cast<BoxCollider*>(&c)) detach(*box);
}

// Carries object moves into the simulation before it steps. Kinematic bodies get their object's
// pose as a target every step; other bodies are touched only if the object has left the pose
// stored by the last sync.
void PhysicsScene::sync_in() {
  for (BodyLink& l : links_) {
    auto* rb = static_cast<Rigidbody*>(world_.resolve_component(l.component));
    if (!rb) continue;
    GameObject& o = rb->object();
    const auto [p, q] = o.position_and_rotation();
    if (rb->kinematic) {
      bodies_.set_kinematic_target(rb->body_, {p, q});
    } else if (!same_pose(p, q, l.synced_position, l.synced_rotation)) {
      bodies_.set_pose(rb->body_, {p, q});  // a script moved it: teleport
      bodies_.wake(rb->body_);
    }
  }
  // Static boxes follow their objects when a script moves them (rare: markers placed at run time).
  // Their objects are watched, so the boxes are looked at only after one of them may have moved.
  if (world_.watched_pose_serial() == statics_checked_at_) return;
  // Collected first and attached again after the loop, because detaching may pack statics_ while
  // it is being walked.
  std::vector<BoxCollider*> moved;
  const GameObject* parent = nullptr;
  Placement parent_at;
  for (StaticLink& s : statics_) {
    auto* box = static_cast<BoxCollider*>(world_.resolve_component(s.component));
    if (!box) continue;
    const GameObject& o = box->object();
    // Neighbours in the list with the same parent reuse its placement: 100 boxes in a row under
    // one parent climb the tree once.
    if (o.parent() != parent || !parent) {
      parent = o.parent();
      parent_at = placement_of(parent);
    }
    Placement at = place_in(parent_at, o.local());
    if (!same_pose(at.position, at.rotation, s.position, s.rotation)) moved.push_back(box);
  }
  for (BoxCollider* box : moved) {
    detach(*box);
    attach(*box);
  }
  statics_checked_at_ = world_.watched_pose_serial();
}

// Writes simulated poses back to the objects. A kinematic object leads its body, so its pose is
// only recorded, not overwritten.
void PhysicsScene::sync_out() {
  for (BodyLink& l : links_) {
    auto* rb = static_cast<Rigidbody*>(world_.resolve_component(l.component));
    if (!rb) continue;
    GameObject& o = rb->object();
    // A body asleep since the last sync has not moved, nor has its object (a script's move would
    // have woken it in sync_in): the object already stands where the body is.
    const bool asleep = !rb->kinematic && bodies_.sleeping(rb->body_);
    if (asleep && l.synced_asleep) continue;
    // Set after the check above, so the step in which a body falls asleep still copies its final
    // pose.
    l.synced_asleep = asleep;
    if (!rb->kinematic) {
      physics::Pose pose = bodies_.get_pose(rb->body_);
      o.set_pose(pose.position, pose.rotation);
    }
    // Read back from the object rather than taken from the body: going through the parents can
    // round the pose, and sync_in would take that difference for a script's move.
    std::tie(l.synced_position, l.synced_rotation) = o.position_and_rotation();
  }
}

void PhysicsScene::dispatch() {
  // A copy, so callbacks that change the physics world cannot disturb the loop.
  const std::vector<physics::ContactEvent> events = bodies_.events();
  for (const physics::ContactEvent& e : events) {
    if (e.kind == physics::ContactEvent::trigger_leave && e.cause != physics::ContactEvent::Cause::separated)
      continue;
    auto* a = dynamic_cast<BoxCollider*>(collider_component(e.a));
    auto* b = dynamic_cast<BoxCollider*>(collider_component(e.b));
    if (!a || !b) continue;
    // Held as Refs and tested again before use, since one callback may destroy an object that a
    // later one needs.
    Ref<GameObject> obj_a = &a->object(), obj_b = &b->object();
    Ref<GameObject> body_a = a->body_ ? &a->body_->object() : nullptr;
    Ref<GameObject> body_b = b->body_ ? &b->body_->object() : nullptr;

    auto deliver = [&](const Ref<GameObject>& to, const Ref<GameObject>& other) {
      GameObject* target = to.get();
      if (!target || !other) return;
      for (Id id : live_components(*target)) {
        Component* c = world_.resolve_component(id);
        GameObject* o = other.get();
        // Checked for each component, as an earlier callback may have disabled or destroyed it or
        // the other object.
        if (!c || !c->active_and_enabled() || !o) continue;
        switch (e.kind) {
          case physics::ContactEvent::trigger_enter: c->on_trigger_enter(*o); break;
          case physics::ContactEvent::trigger_stay: c->on_trigger_stay(*o); break;
          case physics::ContactEvent::trigger_leave: c->on_trigger_leave(*o); break;
          case physics::ContactEvent::collision_enter: c->on_collision_enter(*o); break;
        }
      }
    };
    // Each side hears of the other box's object, not of its body's. A car with its box on a child
    // object gets the call on the child and then on the car; with the box on the car itself, the
    // test below prevents a second call.
    deliver(obj_a, obj_b);
    if (body_a && body_a.get() != obj_a.get()) deliver(body_a, obj_b);
    deliver(obj_b, obj_a);
    if (body_b && body_b.get() != obj_b.get()) deliver(body_b, obj_a);
  }
}

// Flushing first lets new components take part in this step, and dispatching last lets callbacks
// see the poses it produced.
void PhysicsScene::physics_step(double step_seconds) {
  flush();
  sync_in();
  bodies_.step(static_cast<float>(step_seconds));
  sync_out();
  dispatch();
}

}  // namespace engine
