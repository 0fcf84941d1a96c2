#include "engine/bodies/rigidbody.h"

namespace engine {
namespace {
PhysicsScene& scene_of(const Component& c) { return c.object().world().system<PhysicsScene>(); }
}  // namespace

physics::PhysicsWorld* Rigidbody::world() const { return body_ ? &scene_of(*this).bodies() : nullptr; }

Vec3 Rigidbody::velocity() const { return body_ ? world()->velocity(body_) : pending_velocity_.value_or(Vec3{}); }
void Rigidbody::set_velocity(Vec3 v) {
  if (body_)
    world()->set_velocity(body_, v);
  else
    pending_velocity_ = v;
}
Vec3 Rigidbody::angular_velocity() const { return body_ ? world()->angular_velocity(body_) : Vec3{}; }
void Rigidbody::set_angular_velocity(Vec3 v) {
  if (body_) world()->set_angular_velocity(body_, v);
}
void Rigidbody::set_drag(float d) {
  drag = d;
  if (body_) world()->set_drag(body_, d);
}
void Rigidbody::set_kinematic(bool k) {
  kinematic = k;
  if (body_) world()->set_kinematic(body_, k);
}
void Rigidbody::add_force(Vec3 force) {
  if (body_) world()->add_force(body_, force);
}
void Rigidbody::move_to_object() {
  if (body_) world()->set_pose(body_, {object().position(), object().rotation()});
}

void Rigidbody::on_enable() { scene_of(*this).request_attach(*this); }
void Rigidbody::on_disable() { scene_of(*this).detach(*this); }

void BoxCollider::on_enable() { scene_of(*this).request_attach(*this); }
void BoxCollider::on_disable() { scene_of(*this).detach(*this); }

namespace {
const Registration<Rigidbody> rigidbody_type("Rigidbody", [](auto& t) {
  t.field("mass", &Rigidbody::mass);
  t.property("drag", &Rigidbody::get_drag, &Rigidbody::set_drag);
  t.field("angular_drag", &Rigidbody::angular_drag);
  t.field("use_gravity", &Rigidbody::use_gravity);
  t.property("kinematic", &Rigidbody::get_kinematic, &Rigidbody::set_kinematic);
  t.field("angular_factor", &Rigidbody::angular_factor);
  t.property("velocity", &Rigidbody::velocity, &Rigidbody::set_velocity);
  t.property("angular_velocity", &Rigidbody::angular_velocity, &Rigidbody::set_angular_velocity);
});

const Registration<BoxCollider> box_collider_type("BoxCollider", [](auto& t) {
  t.field("center", &BoxCollider::center);
  t.field("size", &BoxCollider::size);
  t.field("is_trigger", &BoxCollider::is_trigger);
});
}  // namespace

}  // namespace engine
