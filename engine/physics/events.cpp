// Contact events: gathered after each step, one per collider pair, diffed against the step before.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <tuple>

namespace engine::physics {

namespace {

// A solid pair starts touching within this distance; it stays touching while Bullet keeps any
// contact point for it (up to its breaking threshold), so resting contact does not flicker.
constexpr float touch_distance_m = 0.01f;

int kind_rank(ContactEvent::Kind k) {
  switch (k) {
    case ContactEvent::trigger_leave: return 0;
    case ContactEvent::trigger_enter:
    case ContactEvent::collision_enter: return 1;
    case ContactEvent::trigger_stay: return 2;
  }
  return 3;
}

struct TriggerQuery final : btCollisionWorld::ContactResultCallback {
  TriggerQuery(const PhysicsWorld::Impl& w, const Collider& trigger) : w(w), trigger(trigger) {}

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    bool trigger_first = w0->getCollisionObject() == trigger.object.get();
    const btCollisionObject* other = trigger_first ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderId id = w.collider_of(other, trigger_first ? index1 : index0);
    if (!id.valid()) return 0;
    const Collider& c = *w.colliders[id.value];
    if ((trigger.layer & c.mask) == 0 || (c.layer & trigger.mask) == 0) return 0;
    found.push_back(id);
    return 0;
  }

  const PhysicsWorld::Impl& w;
  const Collider& trigger;
  std::vector<ColliderId> found;
};

}  // namespace

void PhysicsWorld::Impl::take_pre_step() {
  pre_step.resize(bodies.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const Body* b = bodies[i];
    if (!b || !b->in_world) continue;
    pre_step[i] = {b->rigid->getLinearVelocity(), b->rigid->getAngularVelocity(),
                   b->rigid->getCenterOfMassPosition()};
  }
}

void PhysicsWorld::Impl::gather_events() {
  events.clear();
  events.swap(pending_leaves);
  gather_triggers(events);
  gather_collisions(events);
  std::stable_sort(events.begin(), events.end(), [](const ContactEvent& x, const ContactEvent& y) {
    return std::tuple(x.a.value, x.b.value, kind_rank(x.kind)) <
           std::tuple(y.a.value, y.b.value, kind_rank(y.kind));
  });
}

void PhysicsWorld::Impl::gather_triggers(std::vector<ContactEvent>& out) {
  std::vector<TriggerPair> now;
  // Triggers see only bodies that move (dynamic and kinematic), which are few next to the static
  // city: test the bounds of those against each trigger's instead of walking the broadphase once
  // per trigger. The bounds are taken where the bodies are now, after the step has moved them.
  struct Mover {
    btCollisionObject* object;
    std::uint32_t body;
    btVector3 lo, hi;
  };
  std::vector<Mover> movers;
  if (!triggers.empty())
    for (const auto& b : bodies) {
      if (!b || !b->in_world || b->is_static() || b->children.empty()) continue;
      Mover m{b->rigid.get(), b->id.value, {}, {}};
      b->rigid->getCollisionShape()->getAabb(b->rigid->getWorldTransform(), m.lo, m.hi);
      movers.push_back(m);
    }
  for (ColliderId tid : triggers) {
    const Collider& t = *colliders[tid.value];
    if (!effectively_enabled(t)) continue;
    // A static trigger's query object was placed when it was made and never moves.
    if (t.owner.valid()) t.object->setWorldTransform(collider_world(t));
    btVector3 lo, hi;
    t.shape->getAabb(t.object->getWorldTransform(), lo, hi);
    auto near = [&](const Mover& m) { return m.body != t.owner.value && TestAabbAgainstAabb2(lo, hi, m.lo, m.hi); };
    if (std::none_of(movers.begin(), movers.end(), near)) continue;
    TriggerQuery query(*this, t);
    for (const Mover& m : movers)
      if (near(m)) world->contactPairTest(t.object.get(), m.object, query);
    if (query.found.empty()) continue;
    std::sort(query.found.begin(), query.found.end());
    query.found.erase(std::unique(query.found.begin(), query.found.end()), query.found.end());
    btVector3 trigger_velocity(0, 0, 0);
    if (t.owner.valid()) trigger_velocity = bodies[t.owner.value]->rigid->getLinearVelocity();
    for (ColliderId oid : query.found) {
      const Collider& o = *colliders[oid.value];
      const Body& ob = *bodies[o.owner.value];
      TriggerPair p;
      p.key = pair_key(tid, oid);
      p.trigger = tid;
      p.other = oid;
      p.trigger_body = t.owner;
      p.other_body = o.owner;
      p.point = from_bt(collider_world(o).getOrigin());
      p.relative_speed = (ob.rigid->getLinearVelocity() - trigger_velocity).length();
      now.push_back(p);
    }
  }
  // Triggers are walked in id order and each one's hits sorted, so `now` is sorted by key.
  auto old_it = open_triggers.begin();
  for (const TriggerPair& p : now) {
    while (old_it != open_triggers.end() && old_it->key < p.key) {
      out.push_back(trigger_event(ContactEvent::trigger_leave, *old_it));
      ++old_it;
    }
    if (old_it != open_triggers.end() && old_it->key == p.key) {
      out.push_back(trigger_event(ContactEvent::trigger_stay, p));
      ++old_it;
    } else {
      out.push_back(trigger_event(ContactEvent::trigger_enter, p));
    }
  }
  for (; old_it != open_triggers.end(); ++old_it)
    out.push_back(trigger_event(ContactEvent::trigger_leave, *old_it));
  open_triggers.swap(now);
}

void PhysicsWorld::Impl::gather_collisions(std::vector<ContactEvent>& out) {
  // Where and how fast a pair met matters only for its enter event: a point keeps what finds it.
  struct Contact {
    std::uint64_t key;
    float distance;
    const btManifoldPoint* point;
    const btCollisionObject* o0;
    const btCollisionObject* o1;
  };
  std::vector<Contact> contacts;
  auto point_velocity = [&](const btCollisionObject* object, const btVector3& p) {
    if (static_cast<ObjectKind>(object->getUserIndex2()) != ObjectKind::body) return btVector3(0, 0, 0);
    auto id = static_cast<std::size_t>(object->getUserIndex());
    const PreStep& s = pre_step[id];
    return s.linear + s.angular.cross(p - s.com);
  };

  int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // A manifold's few points mostly share one pair: only its deepest (the first of equals) can
    // be the pair's deepest over all manifolds, which is all the sort below looks at.
    const std::size_t first = contacts.size();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      ColliderId c0 = collider_of(o0, pt.m_index0);
      ColliderId c1 = collider_of(o1, pt.m_index1);
      if (!c0.valid() || !c1.valid() || c0 == c1) continue;
      std::uint64_t key = c0 < c1 ? pair_key(c0, c1) : pair_key(c1, c0);
      const float distance = pt.getDistance();
      auto same = std::find_if(contacts.begin() + static_cast<std::ptrdiff_t>(first), contacts.end(),
                               [&](const Contact& c) { return c.key == key; });
      if (same == contacts.end()) contacts.push_back({key, distance, &pt, o0, o1});
      else if (distance < same->distance) *same = {key, distance, &pt, o0, o1};
    }
  }
  std::stable_sort(contacts.begin(), contacts.end(), [](const Contact& x, const Contact& y) {
    return x.key != y.key ? x.key < y.key : x.distance < y.distance;
  });

  std::vector<std::uint64_t> now;
  now.reserve(touching.size());
  for (std::size_t i = 0; i < contacts.size();) {
    const Contact& deepest = contacts[i];  // first of its key: the smallest distance
    bool was = std::binary_search(touching.begin(), touching.end(), deepest.key);
    if (was || deepest.distance <= touch_distance_m) now.push_back(deepest.key);
    if (!was && deepest.distance <= touch_distance_m) {
      const btManifoldPoint& pt = *deepest.point;
      btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      ContactEvent e;
      e.kind = ContactEvent::collision_enter;
      e.a = colliders[static_cast<std::uint32_t>(deepest.key >> 32)]->id;
      e.b = colliders[static_cast<std::uint32_t>(deepest.key)]->id;
      e.body_a = colliders[e.a.value]->owner;
      e.body_b = colliders[e.b.value]->owner;
      e.point = from_bt(at);
      e.relative_speed = (point_velocity(deepest.o0, at) - point_velocity(deepest.o1, at)).length();
      out.push_back(e);
    }
    while (i < contacts.size() && contacts[i].key == deepest.key) ++i;
  }
  touching.swap(now);
}

}  // namespace engine::physics
