/*
 * Passes settings and motion from scene components to their bodies and boxes in the physics world.
 * Enabling queues a request with PhysicsScene, so for a while a component can be enabled without a
 * body or collider id; disabling calls detach directly. The setters for settings therefore write
 * the field first and forward the value when the id is set. The registrations at the end let the
 * same setters be reached by property name.
 */
#include "engine/bodies/rigidbody.h"

namespace engine {
namespace {
PhysicsScene& scene_of(const Component& c) { return c.object().world().system<PhysicsScene>(); }
}  // namespace

// Null until the body has joined the world, so callers test `body_` before they use the result.
physics::PhysicsWorld* Rigidbody::world() const { return body_ ? &scene_of(*this).bodies() : nullptr; }

// Before the body joins, this reads back the velocity set last, or zero when none was set.
Vec3 Rigidbody::velocity() const { return body_ ? world()->velocity(body_) : pending_velocity_.value_or(Vec3{}); }
void Rigidbody::set_velocity(Vec3 v) {
  if (body_)
    world()->set_velocity(body_, v);
  else
    pending_velocity_ = v;
}
// Spin has no pending value: without a body this reads zero and the setter below does nothing.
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
void Rigidbody::set_mass(float m) {
  mass = m;
  if (body_) world()->set_mass(body_, m);
}
void Rigidbody::set_angular_drag(float d) {
  angular_drag = d;
  if (body_) world()->set_angular_drag(body_, d);
}
void Rigidbody::set_use_gravity(bool g) {
  use_gravity = g;
  if (body_) world()->set_use_gravity(body_, g);
}
void Rigidbody::set_angular_factor(Vec3 f) {
  angular_factor = f;
  if (body_) world()->set_angular_factor(body_, f);
}
void Rigidbody::set_layer(int l) {
  layer = l;
  // The world takes both sets of bits together, so the unchanged one is sent along. Layer 2
  // becomes 1 << 2 = 4, and mask -1 becomes all 32 bits.
  if (body_) world()->set_layers(body_, layer_bits(l), mask_bits(mask));
}
void Rigidbody::set_mask(int m) {
  mask = m;
  if (body_) world()->set_layers(body_, layer_bits(layer), mask_bits(m));
}
void Rigidbody::add_force(Vec3 force) {
  if (body_) world()->add_force(body_, force);
}
void Rigidbody::move_to_object() {
  if (body_) world()->set_pose(body_, {object().position(), object().rotation()});
}

void Rigidbody::on_enable() { scene_of(*this).request_attach(*this); }
void Rigidbody::on_disable() { scene_of(*this).detach(*this); }

// Layer 3 gives 8. With -1, a box that has a body gives nullopt and a box without one gives bit 1,
// since it has no body to take a layer from.
std::optional<std::uint32_t> BoxCollider::own_layer_bits() const {
  if (layer >= 0) return layer_bits(layer);
  if (!body_) return layer_bits(0);  // a box without a body is on layer 0
  return std::nullopt;
}
std::optional<std::uint32_t> BoxCollider::own_mask_bits() const {
  // Only -1 means "no mask of its own"; a mask of 0 is passed on as no bits and so meets no layer.
  if (mask == -1) return std::nullopt;
  return mask_bits(mask);
}
void BoxCollider::set_layer(int l) {
  layer = l;
  if (collider_) scene_of(*this).bodies().set_collider_layers(collider_, own_layer_bits(), own_mask_bits());
}
void BoxCollider::set_mask(int m) {
  mask = m;
  if (collider_) scene_of(*this).bodies().set_collider_layers(collider_, own_layer_bits(), own_mask_bits());
}

void BoxCollider::on_enable() { scene_of(*this).request_attach(*this); }
void BoxCollider::on_disable() { scene_of(*this).detach(*this); }

namespace {
// Going through the setters makes a change by name reach a body that is already in the world; a
// plain field would change the component alone.
const Registration<Rigidbody> rigidbody_type("Rigidbody", [](auto& t) {
  t.property("mass", &Rigidbody::get_mass, &Rigidbody::set_mass).range(0, 1e9);
  t.property("drag", &Rigidbody::get_drag, &Rigidbody::set_drag);
  t.property("angular_drag", &Rigidbody::get_angular_drag, &Rigidbody::set_angular_drag);
  t.property("use_gravity", &Rigidbody::get_use_gravity, &Rigidbody::set_use_gravity);
  t.property("kinematic", &Rigidbody::get_kinematic, &Rigidbody::set_kinematic);
  t.property("angular_factor", &Rigidbody::get_angular_factor, &Rigidbody::set_angular_factor);
  t.property("layer", &Rigidbody::get_layer, &Rigidbody::set_layer).range(0, max_layer);
  t.property("mask", &Rigidbody::get_mask, &Rigidbody::set_mask);
  t.property("velocity", &Rigidbody::velocity, &Rigidbody::set_velocity);
  t.property("angular_velocity", &Rigidbody::angular_velocity, &Rigidbody::set_angular_velocity);
});

const Registration<BoxCollider> box_collider_type("BoxCollider", [](auto& t) {
  t.field("center", &BoxCollider::center);
  t.field("size", &BoxCollider::size);
  t.field("is_trigger", &BoxCollider::is_trigger);
  // The range starts at -1 so that "take the body's layer" stays a legal value.
  t.property("layer", &BoxCollider::get_layer, &BoxCollider::set_layer).range(-1, max_layer);
  t.property("mask", &BoxCollider::get_mask, &BoxCollider::set_mask);
});
}  // namespace

}  // namespace engine
