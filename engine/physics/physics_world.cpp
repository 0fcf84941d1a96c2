/*
 * Wraps a Bullet world behind ids: public calls look up a Body or Collider, change its record,
 * then bring Bullet's object into line. Bullet places a body by its centre of mass while callers
 * use the body's own origin, so poses pass through pose_of and bullet_transform. Changes to a
 * body's solid colliders, mass or kind go through rebuild_shape, which takes the body out of the
 * world and puts it back. Ownerless solid colliders sit in the broadphase only, and triggers stay
 * outside Bullet altogether. step moves everything and then replaces the event list, to which
 * end_pairs adds leaves for colliders removed or disabled in between.
 */
#include "engine/physics/physics_world.h"

#include "engine/base/log.h"
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

// Bullet's default sleep thresholds (0.8 m/s) freeze slow rolling props; ours let them settle first.
constexpr float linear_sleep_threshold = 0.15f;
constexpr float angular_sleep_threshold = 0.2f;
constexpr float default_friction = 0.5f;

// Static and kinematic objects never respond to each other, so they never pair; otherwise each
// side's layer must meet the other's mask.
struct PairFilter final : btOverlapFilterCallback {
  // Both directions must agree: with layer 2 and mask 1 on one side, and layer 1 and mask 4 on the
  // other, the first accepts the second but not the reverse, so no pair is made.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    auto group0 = static_cast<std::uint32_t>(p0->m_collisionFilterGroup);
    auto mask0 = static_cast<std::uint32_t>(p0->m_collisionFilterMask);
    auto group1 = static_cast<std::uint32_t>(p1->m_collisionFilterGroup);
    auto mask1 = static_cast<std::uint32_t>(p1->m_collisionFilterMask);
    return (group0 & mask1) != 0 && (group1 & mask0) != 0;
  }
};

// Drag as the game defines it: the step's forces go into the velocity first, then the velocity is
// scaled by 1 / (1 + drag * dt), and only then does the solver move the body. Bullet would damp
// before adding the forces, which lets a pushed body creep twice as fast.
class DragWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  // Velocity takes in the forces, gravity among them, and is then divided by 1 + drag * dt: with
  // drag 2 and dt 0.02, 10 m/s becomes about 9.62. clearForces must follow, since Bullet's solver
  // would otherwise add the same forces again. The user pointer must be a Body, so moving bodies
  // may enter the world only with the pointer create_body sets. Sleeping bodies are skipped and
  // keep their state.
  void predictUnconstraintMotion(btScalar dt) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody& rb = *m_nonStaticRigidBodies[i];
      if (rb.isStaticOrKinematicObject() || !rb.isActive()) continue;
      const Body& b = *static_cast<const Body*>(rb.getUserPointer());
      btVector3 v = rb.getLinearVelocity() + rb.getTotalForce() * (rb.getInvMass() * dt);
      btVector3 w = rb.getAngularVelocity() + rb.getInvInertiaTensorWorld() * rb.getTotalTorque() * dt;
      rb.setLinearVelocity(v * (1 / (1 + b.drag * dt)));
      rb.setAngularVelocity(w * (1 / (1 + b.angular_drag * dt)));
      rb.clearForces();
    }
    btDiscreteDynamicsWorld::predictUnconstraintMotion(dt);
  }
};

struct WakeCallback final : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // Still and kinematic objects have no sleep to end; returning true below keeps the search
    // going through the rest of the box.
    if (!object->isStaticOrKinematicObject()) object->activate();
    return true;
  }
};

// Used only as a weight for the centre of mass. A capsule's size holds its diameter and its full
// height, so the caps come off first: radius 0.5 and height 2 leave a cylinder of 1, and the
// volume is about 1.31.
float volume_of(const Collider& c) {
  if (c.shape_kind == Collider::Shape::capsule) {
    float r = c.size.x * 0.5f;
    float cylinder = std::max(0.0f, c.size.y - 2 * r);
    return 3.14159265f * r * r * (cylinder + 4.0f / 3.0f * r);
  }
  return c.size.x * c.size.y * c.size.z;
}

// Bullet stores filter bits as int. The cast keeps the pattern and PairFilter casts back, so the
// top layer bit survives.
int as_filter(std::uint32_t bits) { return static_cast<int>(bits); }

// A still collider lives in Bullet's broadphase only, where the pairs, the rays and the wheels find
// it, and not in its world's list of objects: the world walks that list several times a step
// (bounds, islands, kinematic states) and the city's thousands of still boxes, asleep and never
// moved there, made most of those walks. Bullet's removal finds it either way.
void add_still(PhysicsWorld::Impl& w, btCollisionObject& o, std::uint32_t layer, std::uint32_t mask) {
  // The bounds are taken once, here. Nothing in the world's step refreshes them, so the object's
  // transform must be final before this call.
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  o.setBroadphaseHandle(w.broadphase->createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o, as_filter(layer),
                                                  as_filter(mask), w.dispatcher.get()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl

PhysicsWorld::Impl::Impl() {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  world = std::make_unique<DragWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  world->setGravity(to_bt(gravity));
  // Static colliders sleep and keep their bounds; with thousands of them in a city this matters.
  world->setForceUpdateAllAabbs(false);
  // Bullet keeps only the raw pointer, so Impl owns the filter for as long as the world may ask
  // it.
  pair_filter = std::make_unique<PairFilter>();
  world->getPairCache()->setOverlapFilterCallback(pair_filter.get());
}

// Vehicles go first, as they hang on bodies. With `listed` empty, unlist returns at once, so
// taking each body out does not put the whole order right again. Objects leave the world before
// the records that own them are freed.
PhysicsWorld::Impl::~Impl() {
  // Bullet's world must not outlive anything still registered in it, nor the reverse.
  for (auto& v : vehicles)
    if (v) detach_vehicle(*v);
  vehicles.clear();
  listed.clear();  // nothing steps again: the order no longer matters
  for (auto& b : bodies)
    if (b && b->in_world) remove_from_world(*b);
  for (auto& c : colliders)
    if (c && c->in_world) world->removeCollisionObject(c->object.get());
  colliders.clear();
  bodies.clear();
}

// Lookup for calls that name a body: an unknown id logs the caller's name and gives null, which
// each caller must handle. The log shows an invalid id as -1.
Body* PhysicsWorld::Impl::body(BodyId id, const char* what) const {
  if (Body* b = bodies.find(id)) return b;
  log::warning("physics: {} on unknown body {}", what, id.valid() ? static_cast<long>(id.value) : -1L);
  return nullptr;
}

Collider* PhysicsWorld::Impl::collider(ColliderId id, const char* what) const {
  if (Collider* c = colliders.find(id)) return c;
  log::warning("physics: {} on unknown collider {}", what, id.valid() ? static_cast<long>(id.value) : -1L);
  return nullptr;
}

// Steps back from the centre of mass to the body's origin. With the centre of mass at y = -0.5 and
// no rotation, a body posed at y = 2 sits at 1.5 in Bullet, and this gives 2 again. It reads
// b.com, so call it before changing that.
Pose PhysicsWorld::Impl::pose_of(const Body& b) const {
  return from_bt(b.rigid->getWorldTransform() * btTransform(btQuaternion::getIdentity(), to_bt(-b.com)));
}

// The inverse of pose_of, again with the current b.com; a new centre of mass must be stored before
// this is called.
btTransform PhysicsWorld::Impl::bullet_transform(const Body& b, const Pose& pose) const {
  return to_bt(pose) * btTransform(btQuaternion::getIdentity(), to_bt(b.com));
}

btTransform PhysicsWorld::Impl::collider_world(const Collider& c) const {
  btTransform local(to_bt(c.rotation), to_bt(c.centre));
  if (!c.owner.valid()) return local;
  // An owned collider's centre is relative to the body's origin but Bullet's transform sits at the
  // centre of mass, hence centre - com. Without an owner the centre and rotation are world values
  // already.
  const Body& b = *bodies[c.owner.value];
  return b.rigid->getWorldTransform() * btTransform(btQuaternion::getIdentity(), to_bt(c.centre - b.com)) *
         btTransform(to_bt(c.rotation));
}

bool PhysicsWorld::Impl::effectively_enabled(const Collider& c) const {
  return c.enabled && (!c.owner.valid() || bodies[c.owner.value]->enabled);
}

// Bullet's broadphase grows its tree of static colliders one insertion at a time and mends it a
// little each step; a city loaded in one go makes a poor tree that every moving body's pair search
// and every long ray walks. Once a batch of statics has come or gone and the world has stepped a
// few times (Bullet moves them into its tree of still objects), the tree is built again whole.
// A few boxes moving now and then leave it as it is.
void PhysicsWorld::Impl::settle_static_tree() {
  // A change restarts the wait, so a city streaming in over many steps is not sorted again and
  // again. For a large enough batch added before step 1, step 1 notes it, steps 2 and 3 count, and
  // step 4 rebuilds.
  if (statics_revision != statics_seen) {
    statics_seen = statics_revision;
    steps_since_statics = 0;
    return;
  }
  // Counted since the last rebuild, not the last change, so small changes add up until they are
  // worth one.
  const std::uint64_t changed = statics_revision - tree_revision;
  if (changed < rebuild_after_changes || ++steps_since_statics < 3) return;
  broadphase->m_sets[1].optimizeTopDown(static_tree_leaf_groups);
  tree_revision = statics_revision;
}

// `in_world`, Bullet's lists and `listed` must change together; go through this and
// remove_from_world rather than calling Bullet directly.
void PhysicsWorld::Impl::add_to_world(Body& b) {
  world->addRigidBody(b.rigid.get(), as_filter(b.layer), as_filter(b.mask));
  list(*b.rigid);
  b.in_world = true;
}

void PhysicsWorld::Impl::remove_from_world(Body& b) {
  world->removeRigidBody(b.rigid.get());
  unlist(*b.rigid);
  b.in_world = false;
}

// Appends the object and stores its slot in user index 3, which lets unlist find it without a
// search.
void PhysicsWorld::Impl::list(btCollisionObject& o) {
  o.setUserIndex3(static_cast<int>(listed.size()));
  listed.push_back(&o);
}

// Fills the gap with the last entry, so removal is quick but changes the order. Call it after the
// object has left Bullet's world, because the lines below rewrite Bullet's own array. An object
// not listed, or whose slot holds another, is left alone.
void PhysicsWorld::Impl::unlist(btCollisionObject& o) {
  auto moving = [](const btCollisionObject* x) { return static_cast<ObjectKind>(x->getUserIndex2()) == ObjectKind::body; };
  const auto at = static_cast<std::size_t>(o.getUserIndex3());
  if (at >= listed.size() || listed[at] != &o) return;
  btCollisionObject* last = listed.back();
  listed[at] = last;
  last->setUserIndex3(static_cast<int>(at));
  listed.pop_back();
  o.setUserIndex3(-1);
  // Only a moving object's place in Bullet's list matters: put them back in the listed order when
  // this removal may have changed it.
  if (!moving(&o) && (last == &o || !moving(last))) return;
  // Writes the moving objects back in listed order. Removing still s from A, s, B, C gives A, C,
  // B, while Bullet, which never held s, still has A, B, C. Each object's stored array index must
  // follow its new place, or Bullet would later remove the wrong entry.
  btCollisionObjectArray& objects = world->getCollisionObjectArray();
  int n = 0;
  for (btCollisionObject* x : listed)
    if (moving(x) && n < objects.size()) {
      objects[n] = x;
      x->setWorldArrayIndex(n++);
    }
}

// Brings Bullet's mass, flags, gravity and sleep state into line with the record. The collision
// flags are written after setMassProps, because a mass of zero makes Bullet set the static flag
// itself.
void PhysicsWorld::Impl::apply_mass(Body& b) {
  btRigidBody& rb = *b.rigid;
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b.is_dynamic()) {
    btVector3 inertia(0, 0, 0);
    if (b.children.empty()) {
      // With no solid collider there is no shape to take inertia from, so each axis gets a tenth
      // of the mass: 20 kg gives 2. The body can then still be turned.
      inertia.setValue(1, 1, 1);
      inertia *= 0.1f * b.mass;
    } else {
      b.compound->calculateLocalInertia(b.mass, inertia);
    }
    rb.setMassProps(b.mass, inertia);
    rb.setCollisionFlags(flags & ~btCollisionObject::CF_STATIC_OBJECT);
  } else {
    rb.setMassProps(0, btVector3(0, 0, 0));
    if (b.kinematic) {
      // Kinematic must not read as static, or Bullet never derives its velocity from its moves.
      rb.setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
    }
  }
  // The world-space tensor is derived from the local one and the rotation, so it is stale once the
  // mass has changed.
  rb.updateInertiaTensor();
  if (b.is_dynamic() && b.use_gravity) {
    // The flag decides whether Bullet gives the body the world's gravity when it is added or when
    // that gravity changes. setGravity multiplies by the mass, so it must come after setMassProps.
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(to_bt(gravity));
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0, 0, 0));
  }
  if (b.kinematic || b.vehicle.valid()) {
    // Bodies moved by targets and those carrying vehicles must not fall asleep. The state has to
    // be forced: a plain set is ignored once deactivation is disabled, which would also keep a
    // body awake after it stops being kinematic.
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else if (b.is_dynamic()) {
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
}

// Builds the body's compound anew from its enabled solid colliders. The pose is read before com
// changes and written back after, so the origin stays put while the centre of mass moves. The body
// is out of the world meanwhile, since Bullet's pairs and bounds refer to the old shape. It enters
// again at the end of the listed order, and only if enabled.
void PhysicsWorld::Impl::rebuild_shape(Body& b) {
  ++wheel_serial;
  Pose pose = pose_of(b);
  if (b.in_world) remove_from_world(b);

  Vec3 com{};
  if (b.com_override) {
    com = *b.com_override;
  } else {
    // The mean of the collider centres weighted by volume: volume 1 at x = 0 and volume 3 at x = 4
    // put it at x = 3. Disabled colliders and triggers do not count; with none left it stays at
    // the origin.
    float total = 0;
    for (ColliderId id : b.colliders) {
      const Collider& c = *colliders[id.value];
      if (!c.enabled || c.trigger) continue;
      float v = volume_of(c);
      com += c.centre * v;
      total += v;
    }
    if (total > 0) com = com / total;
  }

  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.colliders.size()));
  b.children.clear();
  for (ColliderId id : b.colliders) {
    Collider& c = *colliders[id.value];
    // Children are numbered by their place among the enabled solids, not among all colliders.
    // collider_of relies on b.children matching the compound's child order.
    c.child_index = -1;
    if (!c.enabled || c.trigger) continue;
    compound->addChildShape(btTransform(to_bt(c.rotation), to_bt(c.centre - com)), c.shape.get());
    c.child_index = static_cast<int>(b.children.size());
    b.children.push_back(id);
  }
  b.rigid->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&empty_shape)
                                                : compound.get());
  b.compound.swap(compound);  // the old shape goes only once nothing points at it

  b.com = com;
  btTransform t = bullet_transform(b, pose);
  b.rigid->setWorldTransform(t);
  // Moving the interpolation transform along keeps the shift of the centre of mass from looking
  // like motion to a kinematic body.
  b.rigid->setInterpolationWorldTransform(t);
  apply_mass(b);
  if (b.enabled) add_to_world(b);
  if (b.vehicle.valid()) {
    refresh_vehicle_geometry(*vehicles[b.vehicle.value]);
    sync_vehicle(b);
  }
}

void PhysicsWorld::Impl::wake_around(const btVector3& aabb_min, const btVector3& aabb_max) {
  WakeCallback cb;
  // Sleeping bodies that rest against the box may have bounds that only just meet it; the margin
  // brings them in.
  btVector3 margin(0.1f, 0.1f, 0.1f);
  broadphase->aabbTest(aabb_min - margin, aabb_max + margin, cb);
}

void PhysicsWorld::Impl::wake_around(const Body& b) {
  // A body out of the world wakes nothing, so callers that remove one must wake first or keep its
  // bounds.
  if (!b.in_world) return;
  btVector3 lo, hi;
  b.rigid->getAabb(lo, hi);
  wake_around(lo, hi);
}

void PhysicsWorld::Impl::forget_trigger(ColliderId id) {
  // `triggers` is kept sorted by id, which this search and the event diff both need.
  auto it = std::lower_bound(triggers.begin(), triggers.end(), id);
  if (it != triggers.end() && *it == id) triggers.erase(it);
}

// Closes what the collider takes part in. Trigger pairs get a leave event carrying the cause, held
// in pending_leaves until the next step gathers events, and are dropped from open_triggers so the
// diff does not report them a second time.
void PhysicsWorld::Impl::end_pairs(ColliderId id, ContactEvent::Cause cause) {
  std::erase_if(open_triggers, [&](const TriggerPair& p) {
    if (p.trigger != id && p.other != id) return false;
    ContactEvent e = trigger_event(ContactEvent::trigger_leave, p);
    e.cause = cause;
    pending_leaves.push_back(e);
    return true;
  });
  // A key holds one collider id in its upper 32 bits and the other in its lower. Solid pairs end
  // without an event; forgetting them lets a collider enabled again report a new enter.
  std::erase_if(touching, [&](std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 32) == id.value || static_cast<std::uint32_t>(key) == id.value;
  });
}

ColliderId PhysicsWorld::Impl::collider_of(const btCollisionObject* object, int child_index) const {
  switch (static_cast<ObjectKind>(object->getUserIndex2())) {
    case ObjectKind::static_collider: return colliders[static_cast<std::size_t>(object->getUserIndex())]->id;
    case ObjectKind::body: {
      const Body& b = *bodies[static_cast<std::size_t>(object->getUserIndex())];
      // A child index from the compound picks the collider. When the index is out of range, a body
      // with a single child is still clear; with several the result is an invalid id, and callers
      // must check for it.
      if (child_index >= 0 && static_cast<std::size_t>(child_index) < b.children.size())
        return b.children[static_cast<std::size_t>(child_index)];
      if (b.children.size() == 1) return b.children.front();
      return {};
    }
    case ObjectKind::none: break;
  }
  return {};
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: bodies

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::set_gravity(Vec3 g) {
  impl_->gravity = g;
  impl_->world->setGravity(to_bt(g));
  // Bullet passes a new gravity only to bodies awake in its world. The loop reaches sleeping and
  // disabled ones too, and wakes them so that they start to fall.
  for (auto& b : impl_->bodies)
    if (b && b->is_dynamic() && b->use_gravity) {
      b->rigid->setGravity(to_bt(g));
      b->rigid->activate();
    }
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

// Claims the id first, because Bullet's object carries it as its user index. The rigid body starts
// massless with the empty shape; rebuild_shape then sets the real mass and flags and enters it
// into the world.
BodyId PhysicsWorld::create_body(const BodyDesc& desc) {
  Impl& w = *impl_;
  auto owned = std::make_unique<Body>();
  Body* b = owned.get();
  BodyId id = w.bodies.claim(std::move(owned));
  b->id = id;
  b->mass = std::max(0.0f, desc.mass);
  b->kinematic = desc.kinematic;
  b->use_gravity = desc.use_gravity;
  b->drag = std::max(0.0f, desc.drag);
  b->angular_drag = std::max(0.0f, desc.angular_drag);
  b->com_override = desc.centre_of_mass;
  // Set before the transform below is worked out: rebuild_shape reads the pose back through the
  // same value, so desc.pose comes out unchanged.
  b->com = desc.centre_of_mass.value_or(Vec3{});
  b->layer = desc.layer;
  b->mask = desc.mask;

  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &w.empty_shape);
  info.m_friction = default_friction;
  info.m_linearSleepingThreshold = linear_sleep_threshold;
  info.m_angularSleepingThreshold = angular_sleep_threshold;
  b->rigid = std::make_unique<btRigidBody>(info);
  b->rigid->setUserIndex(static_cast<int>(id.value));
  b->rigid->setUserIndex2(static_cast<int>(ObjectKind::body));
  b->rigid->setUserPointer(b);
  btTransform t = w.bullet_transform(*b, desc.pose);
  b->rigid->setWorldTransform(t);
  b->rigid->setInterpolationWorldTransform(t);
  b->compound = std::make_unique<btCompoundShape>(false, 0);

  w.rebuild_shape(*b);
  return id;
}

// Pairs are ended while their colliders can still be looked up. The bounds are saved before the
// body leaves so that what rested on it can be woken after. Colliders are released once Bullet no
// longer uses their shapes, and the body last, since the loop walks its list.
void PhysicsWorld::destroy_body(BodyId id) {
  Impl& w = *impl_;
  Body* b = w.body(id, "destroy_body");
  if (!b) return;
  if (b->vehicle.valid()) w.destroy_vehicle(b->vehicle);
  for (ColliderId cid : b->colliders) {
    w.end_pairs(cid, ContactEvent::Cause::removed);
    if (w.colliders[cid.value]->trigger) w.forget_trigger(cid);
  }
  if (b->in_world) {
    btVector3 lo, hi;
    b->rigid->getAabb(lo, hi);
    w.remove_from_world(*b);
    w.wake_around(lo, hi);
  }
  for (ColliderId cid : b->colliders) w.colliders.release(cid);
  w.bodies.release(id);
}

PhysicsWorld::Counts PhysicsWorld::counts() const {
  const Impl& w = *impl_;
  // Still colliders are missing from Bullet's object list, so they are counted here and added to
  // its total.
  std::size_t still = 0;
  for (const auto& c : w.colliders)
    if (c && c->in_world && !c->owner.valid() && !c->trigger) ++still;
  return {w.bodies.live(), w.colliders.live(), w.vehicles.live(),
          static_cast<std::size_t>(w.world->getNumCollisionObjects()) + still};
}

bool PhysicsWorld::has_body(BodyId id) const {
  // Asks the table directly: an unknown id is a normal answer here and logs no warning.
  return impl_->bodies.find(id) != nullptr;
}

// Disabling ends the pairs and wakes the neighbours while the body is still in the world, as
// wake_around ignores one that has left. The colliders and the shape are kept, so enabling only
// has to enter it again. Setting the same state twice does nothing.
void PhysicsWorld::set_body_enabled(BodyId id, bool enabled) {
  Impl& w = *impl_;
  Body* b = w.body(id, "set_body_enabled");
  if (!b || b->enabled == enabled) return;
  ++w.wheel_serial;
  b->enabled = enabled;
  if (!enabled) {
    for (ColliderId cid : b->colliders) w.end_pairs(cid, ContactEvent::Cause::disabled);
    w.sync_vehicle(*b);
    w.wake_around(*b);
    w.remove_from_world(*b);
  } else {
    w.add_to_world(*b);
    b->rigid->activate();
    w.sync_vehicle(*b);
  }
}

bool PhysicsWorld::body_enabled(BodyId id) const {
  const Body* b = impl_->body(id, "body_enabled");
  return b && b->enabled;
}

Pose PhysicsWorld::get_pose(BodyId id) const {
  const Body* b = impl_->body(id, "get_pose");
  return b ? impl_->pose_of(*b) : Pose{};
}

// A jump, not a motion: setting the interpolation transform too means a kinematic body gains no
// velocity from it, and a waiting target is dropped. Neighbours are woken at the old place and at
// the new one, and the bounds are updated in between so that the second search uses the new place.
void PhysicsWorld::set_pose(BodyId id, const Pose& pose) {
  Impl& w = *impl_;
  Body* b = w.body(id, "set_pose");
  if (!b) return;
  ++w.wheel_serial;
  w.wake_around(*b);
  btTransform t = w.bullet_transform(*b, pose);
  b->rigid->setWorldTransform(t);
  b->rigid->setInterpolationWorldTransform(t);
  b->has_kinematic_target = false;
  if (b->in_world) {
    w.world->updateSingleAabb(b->rigid.get());
    b->rigid->activate();
    w.wake_around(*b);
  }
}

void PhysicsWorld::set_kinematic_target(BodyId id, const Pose& pose) {
  Body* b = impl_->body(id, "set_kinematic_target");
  if (!b) return;
  if (!b->kinematic) {
    log::warning("physics: set_kinematic_target on body {}, which is not kinematic", id.value);
    return;
  }
  // Stored in Bullet's terms with the present centre of mass and applied by the next step; a later
  // call before that step replaces it.
  b->kinematic_target = impl_->bullet_transform(*b, pose);
  b->has_kinematic_target = true;
}

Vec3 PhysicsWorld::velocity(BodyId id) const {
  const Body* b = impl_->body(id, "velocity");
  return b ? from_bt(b->rigid->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::set_velocity(BodyId id, Vec3 v) {
  Body* b = impl_->body(id, "set_velocity");
  // Bodies that are not dynamic are skipped without a warning; only an unknown id logs one.
  if (!b || !b->is_dynamic()) return;
  b->rigid->setLinearVelocity(to_bt(v));
  b->rigid->activate();
}

Vec3 PhysicsWorld::angular_velocity(BodyId id) const {
  const Body* b = impl_->body(id, "angular_velocity");
  return b ? from_bt(b->rigid->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::set_angular_velocity(BodyId id, Vec3 v) {
  Body* b = impl_->body(id, "set_angular_velocity");
  if (!b || !b->is_dynamic()) return;
  b->rigid->setAngularVelocity(to_bt(v));
  b->rigid->activate();
}

float PhysicsWorld::drag(BodyId id) const {
  const Body* b = impl_->body(id, "drag");
  return b ? b->drag : 0.0f;
}

void PhysicsWorld::set_drag(BodyId id, float d) {
  if (Body* b = impl_->body(id, "set_drag")) b->drag = std::max(0.0f, d);
}

float PhysicsWorld::angular_drag(BodyId id) const {
  const Body* b = impl_->body(id, "angular_drag");
  return b ? b->angular_drag : 0.0f;
}

void PhysicsWorld::set_angular_drag(BodyId id, float d) {
  if (Body* b = impl_->body(id, "set_angular_drag")) b->angular_drag = std::max(0.0f, d);
}

bool PhysicsWorld::kinematic(BodyId id) const {
  const Body* b = impl_->body(id, "kinematic");
  return b && b->kinematic;
}

void PhysicsWorld::set_kinematic(BodyId id, bool k) {
  Body* b = impl_->body(id, "set_kinematic");
  if (!b || b->kinematic == k) return;
  b->kinematic = k;
  b->has_kinematic_target = false;
  // Bullet files bodies by whether they are static when they are added, so a change of kind has to
  // leave the world and enter again.
  impl_->rebuild_shape(*b);
}

void PhysicsWorld::set_use_gravity(BodyId id, bool g) {
  Body* b = impl_->body(id, "set_use_gravity");
  if (!b || b->use_gravity == g) return;
  b->use_gravity = g;
  // Gravity does not alter the kind or the shape, so the body can stay in the world.
  impl_->apply_mass(*b);
}

float PhysicsWorld::mass(BodyId id) const {
  const Body* b = impl_->body(id, "mass");
  return b ? b->mass : 0.0f;
}

void PhysicsWorld::set_mass(BodyId id, float m) {
  Body* b = impl_->body(id, "set_mass");
  if (!b) return;
  b->mass = std::max(0.0f, m);
  // Takes the full rebuild because a mass going to or from zero can change whether Bullet treats
  // the body as static. Negative masses count as zero.
  impl_->rebuild_shape(*b);
}

void PhysicsWorld::set_angular_factor(BodyId id, Vec3 f) {
  if (Body* b = impl_->body(id, "set_angular_factor")) b->rigid->setAngularFactor(to_bt(f));
}

Vec3 PhysicsWorld::angular_factor(BodyId id) const {
  const Body* b = impl_->body(id, "angular_factor");
  return b ? from_bt(b->rigid->getAngularFactor()) : Vec3{};
}

// Colliders with bits of their own keep them; the rest follow the body. They are updated in either
// case, since triggers and rays read the collider's bits while Bullet's pairs use the body's.
void PhysicsWorld::set_layers(BodyId id, std::uint32_t layer, std::uint32_t mask) {
  Impl& w = *impl_;
  Body* b = w.body(id, "set_layers");
  if (!b || (b->layer == layer && b->mask == mask)) return;
  b->layer = layer;
  b->mask = mask;
  for (ColliderId cid : b->colliders) {
    Collider& c = *w.colliders[cid.value];
    c.layer = c.own_layer.value_or(layer);
    c.mask = c.own_mask.value_or(mask);
  }
  // Bullet keeps the bits in the body's broadphase entry: enter again with the new ones.
  if (b->in_world) {
    w.remove_from_world(*b);
    w.add_to_world(*b);
    b->rigid->activate();
  }
}

void PhysicsWorld::set_linear_factor(BodyId id, Vec3 f) {
  if (Body* b = impl_->body(id, "set_linear_factor")) b->rigid->setLinearFactor(to_bt(f));
}

void PhysicsWorld::set_centre_of_mass(BodyId id, Vec3 local) {
  Body* b = impl_->body(id, "set_centre_of_mass");
  if (!b) return;
  b->com_override = local;
  impl_->rebuild_shape(*b);
}

void PhysicsWorld::add_force(BodyId id, Vec3 f) {
  Body* b = impl_->body(id, "add_force");
  if (!b || !b->is_dynamic()) return;
  // Acts during the next step only, so a steady push must be added before each one: 100 N on 50 kg
  // at dt 0.02 adds 0.04 m/s, before drag.
  b->rigid->applyCentralForce(to_bt(f));
  b->rigid->activate();
}

void PhysicsWorld::add_impulse(BodyId id, Vec3 j) {
  Body* b = impl_->body(id, "add_impulse");
  if (!b || !b->is_dynamic()) return;
  // Changes the velocity at once and does not depend on dt: 10 Ns on 5 kg adds 2 m/s.
  b->rigid->applyCentralImpulse(to_bt(j));
  b->rigid->activate();
}

void PhysicsWorld::wake(BodyId id) {
  if (Body* b = impl_->body(id, "wake")) b->rigid->activate();
}

bool PhysicsWorld::sleeping(BodyId id) const {
  const Body* b = impl_->body(id, "sleeping");
  // True only once Bullet has put the body to sleep; one that merely wants to still counts as
  // awake.
  return b && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: colliders

namespace {

// Shared end of add_box and add_capsule, with three outcomes: a trigger gets a query object, an
// ownerless solid enters the broadphase, and an owned solid joins its body's compound. An owner id
// that is valid but unknown gives an invalid id and drops the collider.
ColliderId add_collider(PhysicsWorld::Impl& w, BodyId owner, std::unique_ptr<Collider> c,
                        std::optional<std::uint32_t> layer, std::optional<std::uint32_t> mask) {
  Body* b = nullptr;
  if (owner.valid()) {
    b = w.body(owner, "add collider");
    if (!b) return {};
  }
  c->owner = owner;
  c->own_layer = layer;
  c->own_mask = mask;
  c->layer = layer.value_or(b ? b->layer : all_layers);
  c->mask = mask.value_or(b ? b->mask : all_layers);
  // `c` is given away on the next line, so the rest works through this reference.
  Collider& ref = *c;
  ColliderId id = w.colliders.claim(std::move(c));
  ref.id = id;

  if (ref.trigger) {
    // Triggers stay out of Bullet's world: they are queried after each step, so they cost nothing
    // inside it and wheels and rays never see them.
    ref.object = std::make_unique<btCollisionObject>();
    ref.object->setCollisionShape(ref.shape.get());
    ref.object->setWorldTransform(w.collider_world(ref));
    // Kept in slot order, which a reused slot breaks for a plain append: the event diff needs it.
    w.triggers.insert(std::lower_bound(w.triggers.begin(), w.triggers.end(), id), id);
    // A trigger is listed with its body, so that it is removed and disabled along with it, but
    // needs no rebuild as it adds no shape or weight.
    if (b) b->colliders.push_back(id);
  } else if (!b) {
    ref.object = std::make_unique<btCollisionObject>();
    ref.object->setCollisionShape(ref.shape.get());
    ref.object->setWorldTransform(w.collider_world(ref));
    ref.object->setFriction(default_friction);
    ref.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ref.object->setUserIndex(static_cast<int>(id.value));
    ref.object->setUserIndex2(static_cast<int>(ObjectKind::static_collider));
    add_still(w, *ref.object, ref.layer, ref.mask);
    w.list(*ref.object);
    // Bullet skips pairs in which both sides are inactive, so bodies asleep on the ground cost no
    // contact tests.
    ref.object->forceActivationState(ISLAND_SLEEPING);
    ref.in_world = true;
    ++w.statics_revision;
    btVector3 lo, hi;
    ref.object->getCollisionShape()->getAabb(ref.object->getWorldTransform(), lo, hi);
    w.wake_around(lo, hi);
  } else {
    b->colliders.push_back(id);
    w.rebuild_shape(*b);
  }
  return id;
}

// Only for ownerless solids: owned ones have no object of their own. The bounds come from the
// shape, so they hold after removal too, and sleepers nearby are woken either way. Each call
// counts as one change towards the tree rebuild.
void set_static_in_world(PhysicsWorld::Impl& w, Collider& c, bool in) {
  btVector3 lo, hi;
  c.object->getCollisionShape()->getAabb(c.object->getWorldTransform(), lo, hi);
  if (in) {
    add_still(w, *c.object, c.layer, c.mask);
    w.list(*c.object);
    c.object->forceActivationState(ISLAND_SLEEPING);
  } else {
    w.world->removeCollisionObject(c.object.get());
    w.unlist(*c.object);
  }
  c.in_world = in;
  ++w.statics_revision;
  w.wake_around(lo, hi);
}

}  // namespace

ColliderId PhysicsWorld::add_box(BodyId owner, const BoxDesc& box) {
  auto c = std::make_unique<Collider>();
  c->shape_kind = Collider::Shape::box;
  c->centre = box.centre;
  c->rotation = box.rotation.normalized();
  c->size = {std::abs(box.size.x), std::abs(box.size.y), std::abs(box.size.z)};
  c->trigger = box.trigger;
  // Bullet wants half extents: a box of 2 by 1 by 4 is passed as 1, 0.5 and 2.
  c->shape = std::make_unique<btBoxShape>(to_bt(c->size * 0.5f));
  return add_collider(*impl_, owner, std::move(c), box.layer, box.mask);
}

ColliderId PhysicsWorld::add_capsule(BodyId owner, float radius, float height, Vec3 centre) {
  auto c = std::make_unique<Collider>();
  c->shape_kind = Collider::Shape::capsule;
  radius = std::max(0.01f, std::abs(radius));
  // `height` includes the round ends while Bullet takes the straight part alone: radius 0.4 and
  // height 1.8 give 1.0. A height of 0.5 is raised to 0.8, which leaves a straight part of 0, a
  // sphere.
  height = std::max(2 * radius, std::abs(height));
  c->centre = centre;
  c->size = {2 * radius, height, 2 * radius};
  c->shape = std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
  return add_collider(*impl_, owner, std::move(c), std::nullopt, std::nullopt);
}

// The body's old compound still points at this collider's shape, so the collider is released only
// after rebuild_shape has replaced it. Neighbours are woken first, with the bounds that still
// include it.
void PhysicsWorld::remove_collider(ColliderId id) {
  Impl& w = *impl_;
  Collider* c = w.collider(id, "remove_collider");
  if (!c) return;
  w.end_pairs(id, ContactEvent::Cause::removed);
  if (c->trigger) w.forget_trigger(id);
  if (c->in_world) set_static_in_world(w, *c, false);
  BodyId owner = c->owner;
  if (owner.valid()) {
    Body& b = *w.bodies[owner.value];
    std::erase(b.colliders, id);
    if (!c->trigger) {
      w.wake_around(b);
      w.rebuild_shape(b);
    }
  }
  w.colliders.release(id);
}

void PhysicsWorld::set_collider_enabled(ColliderId id, bool enabled) {
  Impl& w = *impl_;
  Collider* c = w.collider(id, "set_collider_enabled");
  if (!c || c->enabled == enabled) return;
  c->enabled = enabled;
  if (!enabled) w.end_pairs(id, ContactEvent::Cause::disabled);
  // A trigger needs nothing more: gather_triggers checks on each step whether it is enabled.
  if (c->trigger) return;
  if (!c->owner.valid()) {
    set_static_in_world(w, *c, enabled);
  } else {
    Body& b = *w.bodies[c->owner.value];
    w.wake_around(b);
    w.rebuild_shape(b);
  }
}

bool PhysicsWorld::collider_enabled(ColliderId id) const {
  const Collider* c = impl_->collider(id, "collider_enabled");
  return c && c->enabled;
}

BodyId PhysicsWorld::collider_body(ColliderId id) const {
  const Collider* c = impl_->collider(id, "collider_body");
  return c ? c->owner : BodyId{};
}

void PhysicsWorld::set_collider_layers(ColliderId id, std::optional<std::uint32_t> layer,
                                       std::optional<std::uint32_t> mask) {
  Impl& w = *impl_;
  Collider* c = w.collider(id, "set_collider_layers");
  if (!c) return;
  const Body* b = c->owner.valid() ? w.bodies[c->owner.value] : nullptr;
  c->own_layer = layer;
  c->own_mask = mask;
  c->layer = layer.value_or(b ? b->layer : all_layers);
  c->mask = mask.value_or(b ? b->mask : all_layers);
  // Bullet keeps a static collider's bits in its broadphase entry: enter again with the new ones.
  if (c->in_world) {
    // Leaving and entering count as two changes for settle_static_tree and wake the bodies nearby,
    // which may now fall through or be held up.
    set_static_in_world(w, *c, false);
    set_static_in_world(w, *c, true);
  }
}

const std::vector<ColliderId>& PhysicsWorld::body_colliders(BodyId id) const {
  // Lets an unknown id return a reference too. A known body's list is the live one, so adding or
  // removing colliders while walking it is not allowed.
  static const std::vector<ColliderId> none;
  const Body* b = impl_->body(id, "body_colliders");
  return b ? b->colliders : none;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: stepping and queries

void PhysicsWorld::step(float dt) {
  Impl& w = *impl_;
  // Written as !(dt > 0) so that NaN is refused too; isfinite stops infinity.
  if (!(dt > 0) || !std::isfinite(dt)) {
    log::warning("physics: step of {} s ignored", dt);
    return;
  }
  for (auto& b : w.bodies) {
    if (!b || !b->has_kinematic_target) continue;
    // Only the world transform moves; Bullet takes the difference to the interpolation transform
    // as motion, so 0.1 m in a step of 0.02 s makes 5 m/s, which pushes what it touches.
    b->rigid->setWorldTransform(b->kinematic_target);
    b->has_kinematic_target = false;
  }
  ++w.step_serial;
  ++w.wheel_serial;
  w.vehicles_before_step(dt);
  // Saves the velocities before the solver changes them, since an enter event reports how fast the
  // pair met. It follows the vehicles' work so that velocities they set are included.
  w.take_pre_step();
  // No substeps: the caller owns the fixed step. Drag is applied inside (DragWorld).
  w.world->stepSimulation(dt, 0);
  w.settle_static_tree();
  w.gather_events();
}

const std::vector<ContactEvent>& PhysicsWorld::events() const { return impl_->events; }

std::optional<RayHit> PhysicsWorld::raycast(Vec3 from, Vec3 to, std::uint32_t mask, BodyId ignore) const {
  const Impl& w = *impl_;
  float length = (to - from).length();
  // A ray without length has no direction to report along; the test also refuses NaN and infinite
  // ends.
  if (!(length > 1e-6f) || !std::isfinite(length)) return std::nullopt;
  struct Filter final : Impl::RayFilter {
    bool accept(const btCollisionObject* object, const Collider& c) const override {
      return object != skip && (c.layer & mask) != 0;
    }
    const btCollisionObject* skip = nullptr;
    std::uint32_t mask = all_layers;
  } filter;
  filter.mask = mask;
  // An unknown or invalid `ignore` leaves skip null without a warning, so the ray ignores no body.
  if (const Body* skip = w.bodies.find(ignore)) filter.skip = skip->rigid.get();
  auto r = w.cast_ray(to_bt(from), to_bt(to), filter);
  if (!r) return std::nullopt;
  RayHit hit;
  hit.point = from_bt(r->point);
  hit.normal = from_bt(r->normal);
  // The fraction runs from 0 at `from` to 1 at `to`: 0.25 of an 8 m ray is 2 m.
  hit.distance = r->fraction * length;
  hit.collider = r->collider;
  // Invalid when the ray hit a collider without an owner; callers must check before using it as a
  // body.
  hit.body = w.colliders[r->collider.value]->owner;
  return hit;
}

}  // namespace engine::physics
