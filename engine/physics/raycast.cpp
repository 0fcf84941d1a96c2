// Ray casts for queries and wheels. Bullet finds the candidates in its broadphase (a wheel among the
// static colliders it gathered round itself, and the bodies); the shapes are then hit analytically,
// because Bullet's GJK ray test drifts by centimetres on large boxes (a road tile of a kilometre),
// which makes wheels float and bounce.
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

namespace {

constexpr float parallel_epsilon = 1e-12f;

// Ray o + t d, t in [0, 1], against a box of half extents h at the origin. A ray that starts inside
// does not hit it (as a character's own capsule should not stop its ground probe).
bool ray_box(const btVector3& o, const btVector3& d, const btVector3& h, float& t_hit, btVector3& normal) {
  float t_min = 0, t_max = 1;
  int axis = -1;
  float side = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < parallel_epsilon) {
      if (std::abs(o[i]) > h[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float t1 = (-h[i] - o[i]) * inv;
    float t2 = (h[i] - o[i]) * inv;
    float s = -1;  // entering through the -h face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > t_min) {
      t_min = t1;
      axis = i;
      side = s;
    }
    t_max = std::min(t_max, t2);
    if (t_min > t_max) return false;
  }
  if (axis < 0) return false;  // starts inside
  t_hit = t_min;
  normal.setValue(0, 0, 0);
  normal[axis] = side;
  return true;
}

// A capsule along Y: segment from -half_cylinder to +half_cylinder, radius r.
bool ray_capsule(const btVector3& o, const btVector3& d, float half_cylinder, float r, float& t_hit,
                 btVector3& normal) {
  btVector3 closest(0, std::clamp(o.y(), -half_cylinder, half_cylinder), 0);
  if ((o - closest).length2() <= r * r) return false;  // starts inside
  float best = 2;
  float a = d.x() * d.x() + d.z() * d.z();
  if (a > parallel_epsilon) {
    float b = 2 * (o.x() * d.x() + o.z() * d.z());
    float c = o.x() * o.x() + o.z() * o.z() - r * r;
    float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      float t = (-b - std::sqrt(disc)) / (2 * a);
      float y = o.y() + t * d.y();
      if (t >= 0 && t <= 1 && std::abs(y) <= half_cylinder) {
        best = t;
        normal = btVector3(o.x() + t * d.x(), 0, o.z() + t * d.z()) / r;
      }
    }
  }
  for (float cy : {-half_cylinder, half_cylinder}) {
    btVector3 oc = o - btVector3(0, cy, 0);
    float qa = d.length2();
    float qb = oc.dot(d);
    float qc = oc.length2() - r * r;
    float disc = qb * qb - qa * qc;
    if (disc < 0 || qa < parallel_epsilon) continue;
    float t = (-qb - std::sqrt(disc)) / qa;
    if (t >= 0 && t <= 1 && t < best) {
      best = t;
      normal = (oc + d * t) / r;
    }
  }
  if (best > 1) return false;
  t_hit = best;
  return true;
}

// Short rays (wheels, ground probes) gather candidates by their bounding box, which is cheaper in
// Bullet's tree than its ray walk; long rays walk the tree.
constexpr float short_ray_m = 4;

struct BoxCandidates final : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<const btCollisionObject*> objects;
};

struct Candidates final : btBroadphaseRayCallback {
  Candidates(const btVector3& from, const btVector3& to) {
    btVector3 dir = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<const btCollisionObject*> objects;
};

}  // namespace

std::optional<PhysicsWorld::Impl::RayResult> PhysicsWorld::Impl::cast_ray(const btVector3& from, const btVector3& to,
                                                            const RayFilter& filter) const {
  btVector3 d = to - from;
  if (d.length2() < short_ray_m * short_ray_m) {
    BoxCandidates candidates;
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    broadphase->aabbTest(lo, hi, candidates);
    return closest_hit(from, to, filter, candidates.objects);
  }
  Candidates candidates(from, to);
  broadphase->rayTest(from, to, candidates);
  return closest_hit(from, to, filter, candidates.objects);
}

std::optional<PhysicsWorld::Impl::RayResult> PhysicsWorld::Impl::closest_hit(
    const btVector3& from, const btVector3& to, const RayFilter& filter,
    const std::vector<const btCollisionObject*>& objects) const {
  btVector3 d = to - from;
  std::optional<RayResult> best;

  auto try_shape = [&](const btCollisionObject* object, const Collider& c, const btTransform& t) {
    if (!filter.accept(object, c)) return;
    btTransform inv = t.inverse();
    btVector3 o_local = inv * from;
    btVector3 d_local = inv.getBasis() * d;
    float t_hit = 0;
    btVector3 n_local;
    bool hit = c.shape_kind == Collider::Shape::box
                   ? ray_box(o_local, d_local, to_bt(c.size * 0.5f), t_hit, n_local)
                   : ray_capsule(o_local, d_local, c.size.y * 0.5f - c.size.x * 0.5f, c.size.x * 0.5f, t_hit,
                                 n_local);
    if (!hit) return;
    if (best && (t_hit > best->fraction || (t_hit == best->fraction && c.id.value >= best->collider.value))) return;
    best = RayResult{c.id, object, t_hit, from + d * t_hit, (t.getBasis() * n_local).normalized()};
  };

  for (const btCollisionObject* object : objects) {
    switch (static_cast<ObjectKind>(object->getUserIndex2())) {
      case ObjectKind::static_collider: {
        const Collider& c = *colliders[static_cast<std::size_t>(object->getUserIndex())];
        try_shape(object, c, object->getWorldTransform());
        break;
      }
      case ObjectKind::body: {
        const Body& b = *bodies[static_cast<std::size_t>(object->getUserIndex())];
        for (std::size_t i = 0; i < b.children.size(); ++i) {
          const Collider& c = *colliders[b.children[i].value];
          try_shape(object, c,
                    object->getWorldTransform() * b.compound->getChildTransform(static_cast<int>(i)));
        }
        break;
      }
      case ObjectKind::none: break;
    }
  }
  return best;
}

namespace {

// How far round a wheel's ray its static neighbourhood reaches: a car at speed gathers again
// about once a second, a parked one never.
constexpr float near_margin_m = 8;

// The box the broadphase keeps for an object: the one its own queries test.
const btDbvtVolume& broadphase_box(const btCollisionObject& object) {
  return static_cast<const btDbvtProxy*>(object.getBroadphaseHandle())->leaf->volume;
}

bool contains(const PhysicsWorld::Impl::NearStatics& near, const btVector3& lo, const btVector3& hi) {
  return near.lo.x() <= lo.x() && near.lo.y() <= lo.y() && near.lo.z() <= lo.z() && hi.x() <= near.hi.x() &&
         hi.y() <= near.hi.y() && hi.z() <= near.hi.z();
}

}  // namespace

std::optional<PhysicsWorld::Impl::RayResult> PhysicsWorld::Impl::cast_short_ray(const btVector3& from,
                                                                                  const btVector3& to,
                                                                                  const RayFilter& filter,
                                                                                  NearStatics& near) const {
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  if (near.revision != statics_revision || !contains(near, lo, hi)) {
    const btVector3 margin(near_margin_m, near_margin_m, near_margin_m);
    near.lo = lo - margin;
    near.hi = hi + margin;
    near.revision = statics_revision;
    ++near.gathered;
    BoxCandidates found;
    broadphase->aabbTest(near.lo, near.hi, found);
    near.objects.clear();
    for (const btCollisionObject* object : found.objects)
      if (static_cast<ObjectKind>(object->getUserIndex2()) == ObjectKind::static_collider)
        near.objects.push_back(object);
  }
  const btDbvtVolume ray_bounds = btDbvtVolume::FromMM(lo, hi);
  near.candidates.clear();
  for (const btCollisionObject* object : near.objects)
    if (Intersect(broadphase_box(*object), ray_bounds)) near.candidates.push_back(object);
  if (body_boxes_step != step_serial) {
    body_boxes_step = step_serial;
    body_boxes.clear();
    for (std::size_t slot = 0; slot < bodies.size(); ++slot) {
      const Body* b = bodies[slot];
      if (b && b->in_world && !b->children.empty()) body_boxes.push_back({broadphase_box(*b->rigid), b->rigid.get()});
    }
  }
  // The bodies in the gathered box, once a step for the car's four wheels.
  if (near.bodies_step != step_serial || near.bodies_gathered != near.gathered) {
    near.bodies_step = step_serial;
    near.bodies_gathered = near.gathered;
    const btDbvtVolume around = btDbvtVolume::FromMM(near.lo, near.hi);
    near.bodies.clear();
    for (std::size_t i = 0; i < body_boxes.size(); ++i)
      if (Intersect(body_boxes[i].box, around)) near.bodies.push_back(i);
  }
  for (std::size_t i : near.bodies)
    if (Intersect(body_boxes[i].box, ray_bounds)) near.candidates.push_back(body_boxes[i].object);
  return closest_hit(from, to, filter, near.candidates);
}

}  // namespace engine::physics
