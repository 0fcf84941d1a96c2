// Raycast vehicles: Bullet's btRaycastVehicle with our own wheel ray caster and arcade controls.
#include "engine/base/log.h"
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {

namespace {

constexpr float kmh_per_ms = 3.6f;
constexpr float deg_to_rad = 3.14159265358979f / 180.0f;
// The engine fades out over the last few km/h below the limit instead of switching on and off.
constexpr float limiter_band_kmh = 3;
// Throttle against the motion brakes instead of reversing the engine above this speed.
constexpr float reverse_brake_above_kmh = 2;
constexpr int wheel_count = 4;

bool is_front(int wheel) { return wheel < 2; }

// What Bullet's wheels cannot work with: they divide by the radius, and a suspension without
// length, stiffness or force (or with NaN in it) drops the car through the road. Null when usable.
const char* unusable(const VehicleTuning& t) {
  auto above_zero = [](float x) { return std::isfinite(x) && x > 0; };
  auto not_negative = [](float x) { return std::isfinite(x) && x >= 0; };
  if (!above_zero(t.wheel_radius_m)) return "wheel radius";
  if (!above_zero(t.suspension_rest_length_m)) return "suspension rest length";
  if (!above_zero(t.suspension_stiffness)) return "suspension stiffness";
  if (!above_zero(t.max_suspension_force_n)) return "maximum suspension force";
  if (!not_negative(t.max_suspension_travel_m)) return "suspension travel";
  if (!not_negative(t.damping_compression) || !not_negative(t.damping_relaxation)) return "suspension damping";
  return nullptr;
}

// Wheels see every solid collider that the chassis would touch except the chassis itself. Triggers
// are not in Bullet's world, so a zone on the road never lifts a wheel. Each car keeps the static
// colliders round it (Impl::NearStatics), so its four rays a step do not walk the city's tree.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(const PhysicsWorld::Impl& world, const Body& chassis) : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Filter final : PhysicsWorld::Impl::RayFilter {
      explicit Filter(const Body& chassis) : chassis(chassis) {}
      bool accept(const btCollisionObject* object, const Collider& c) const override {
        return object != chassis.rigid.get() && (c.layer & chassis.mask) != 0 &&
               (chassis.layer & c.mask) != 0;
      }
      const Body& chassis;
    } filter(chassis_);
    auto hit = world_.cast_short_ray(from, to, filter, near_);
    if (!hit) return nullptr;
    result.m_hitPointInWorld = hit->point;
    result.m_hitNormalInWorld = hit->normal;
    result.m_distFraction = hit->fraction;
    // Bullet only tests this for null; the wheel always pushes against a fixed ground.
    return const_cast<btCollisionObject*>(hit->object);
  }

 private:
  const PhysicsWorld::Impl& world_;
  const Body& chassis_;
  PhysicsWorld::Impl::NearStatics near_;
};

btRaycastVehicle::btVehicleTuning bullet_tuning(const VehicleTuning& t) {
  btRaycastVehicle::btVehicleTuning bt;
  bt.m_suspensionStiffness = t.suspension_stiffness;
  bt.m_suspensionCompression = t.damping_compression;
  bt.m_suspensionDamping = t.damping_relaxation;
  bt.m_maxSuspensionTravelCm = t.max_suspension_travel_m * 100;
  bt.m_frictionSlip = t.friction_slip_front;
  bt.m_maxSuspensionForce = t.max_suspension_force_n;
  return bt;
}

Vec3 wheel_connection(const VehicleTuning& t, int wheel) {
  float x = (wheel % 2 == 0) ? -t.half_track_m : t.half_track_m;  // left wheels on -X
  float z = is_front(wheel) ? t.front_axle_z_m : t.rear_axle_z_m;
  return {x, t.connection_height_m, z};
}

bool is_driven(VehicleTuning::Drive d, int wheel) {
  switch (d) {
    case VehicleTuning::Drive::rear: return !is_front(wheel);
    case VehicleTuning::Drive::front: return is_front(wheel);
    case VehicleTuning::Drive::all: return true;
  }
  return false;
}

}  // namespace

Vehicle* PhysicsWorld::Impl::vehicle(VehicleId id, const char* what) const {
  if (Vehicle* v = vehicles.find(id)) return v;
  log::warning("physics: {} on unknown vehicle {}", what, id.valid() ? static_cast<long>(id.value) : -1L);
  return nullptr;
}

// Writes the tuning into Bullet's wheels; connection points live in the chassis' centre-of-mass frame.
void PhysicsWorld::Impl::refresh_vehicle_geometry(Vehicle& v) {
  ++wheel_serial;
  const Body& b = *bodies[v.chassis.value];
  const VehicleTuning& t = v.tuning;
  for (int i = 0; i < v.ray_vehicle->getNumWheels(); ++i) {
    btWheelInfo& w = v.ray_vehicle->getWheelInfo(i);
    w.m_chassisConnectionPointCS = to_bt(wheel_connection(t, i) - b.com);
    w.m_wheelsRadius = t.wheel_radius_m;
    w.m_suspensionRestLength1 = t.suspension_rest_length_m;
    w.m_maxSuspensionTravelCm = t.max_suspension_travel_m * 100;
    w.m_suspensionStiffness = t.suspension_stiffness;
    w.m_wheelsDampingCompression = t.damping_compression;
    w.m_wheelsDampingRelaxation = t.damping_relaxation;
    w.m_maxSuspensionForce = t.max_suspension_force_n;
    w.m_frictionSlip = is_front(i) ? t.friction_slip_front : t.friction_slip_rear;
    w.m_rollInfluence = t.roll_influence;
  }
}

void PhysicsWorld::Impl::sync_vehicle(Body& b) {
  if (!b.vehicle.valid()) return;
  Vehicle& v = *vehicles[b.vehicle.value];
  bool want = b.enabled && b.is_dynamic();
  if (want == v.attached) return;
  if (want) {
    world->addAction(v.ray_vehicle.get());
    v.attached = true;
  } else {
    detach_vehicle(v);
  }
}

void PhysicsWorld::Impl::detach_vehicle(Vehicle& v) {
  if (!v.attached) return;
  world->removeAction(v.ray_vehicle.get());
  v.attached = false;
}

void PhysicsWorld::Impl::destroy_vehicle(VehicleId id) {
  Vehicle* v = vehicle(id, "destroy_vehicle");
  if (!v) return;
  detach_vehicle(*v);
  Body& b = *bodies[v->chassis.value];
  b.vehicle = {};
  apply_mass(b);  // lets the chassis sleep again
  vehicles.release(id);
}

void PhysicsWorld::Impl::vehicles_before_step(float dt) {
  for (auto& vp : vehicles) {
    if (!vp || !vp->attached) continue;
    Vehicle& v = *vp;
    const VehicleTuning& t = v.tuning;
    btRigidBody& chassis = *bodies[v.chassis.value]->rigid;
    const btMatrix3x3& basis = chassis.getWorldTransform().getBasis();
    btVector3 forward = basis.getColumn(2);
    btVector3 up = basis.getColumn(1);
    float forward_ms = forward.dot(chassis.getLinearVelocity());
    float kmh = forward_ms * kmh_per_ms;

    float engine_n = 0;
    float brake_n = v.brake * t.brake_force_n;
    if (v.throttle > 0 && kmh < -reverse_brake_above_kmh) {
      brake_n = std::max(brake_n, v.throttle * t.brake_force_n);
    } else if (v.throttle < 0 && kmh > reverse_brake_above_kmh) {
      brake_n = std::max(brake_n, -v.throttle * t.brake_force_n);
    } else if (v.throttle != 0) {
      bool ahead = v.throttle > 0;
      float limit = ahead ? v.max_speed_kmh : std::min(v.max_speed_kmh, t.max_reverse_speed_kmh);
      float speed_that_way = ahead ? kmh : -kmh;
      float cut = std::clamp((limit - speed_that_way) / limiter_band_kmh, 0.0f, 1.0f);
      engine_n = v.throttle * t.max_engine_force_n * cut;
    }
    if (brake_n > 0) engine_n = 0;  // Bullet ignores a wheel's brake while its engine pushes
    if (v.throttle == 0 && brake_n == 0) brake_n = t.coast_brake_force_n;

    int driven = 0;
    for (int i = 0; i < wheel_count; ++i) driven += is_driven(t.drive, i) ? 1 : 0;
    for (int i = 0; i < wheel_count; ++i) {
      btWheelInfo& w = v.ray_vehicle->getWheelInfo(i);
      float wheel_engine = is_driven(t.drive, i) ? engine_n / static_cast<float>(driven) : 0.0f;
      // Bullet's brake is the most impulse a wheel may take out of its rolling in one step.
      float wheel_brake = brake_n / wheel_count * dt;
      float grip = is_front(i) ? t.friction_slip_front : t.friction_slip_rear;
      if (!is_front(i) && v.handbrake) {
        wheel_engine = 0;
        wheel_brake = std::max(wheel_brake, t.handbrake_force_n / 2 * dt);
        grip *= t.handbrake_rear_grip;
      }
      v.ray_vehicle->applyEngineForce(wheel_engine, i);
      v.ray_vehicle->setBrake(wheel_engine != 0 ? 0.0f : wheel_brake, i);
      w.m_frictionSlip = grip;
    }

    float speed_share = std::clamp(std::abs(kmh) / std::max(1.0f, t.steer_falloff_kmh), 0.0f, 1.0f);
    float steer_scale = 1 + (t.high_speed_steer_fraction - 1) * speed_share;
    float target = v.steer * t.max_steer_deg * deg_to_rad * steer_scale;
    float rate = t.steer_rate_deg_s * deg_to_rad * dt;
    v.steer_angle_rad += std::clamp(target - v.steer_angle_rad, -rate, rate);
    v.ray_vehicle->setSteeringValue(v.steer_angle_rad, 0);
    v.ray_vehicle->setSteeringValue(v.steer_angle_rad, 1);

    if (t.downforce_coefficient > 0)
      chassis.applyCentralForce(-up * (t.downforce_coefficient * forward_ms * forward_ms));
  }
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld: vehicles

VehicleId PhysicsWorld::create_vehicle(BodyId chassis_id, const VehicleTuning& tuning) {
  Impl& w = *impl_;
  Body* b = w.body(chassis_id, "create_vehicle");
  if (!b) return {};
  if (b->is_static()) {
    log::warning("physics: create_vehicle on static body {}", chassis_id.value);
    return {};
  }
  if (b->vehicle.valid()) {
    log::warning("physics: body {} already carries vehicle {}", chassis_id.value, b->vehicle.value);
    return {};
  }
  if (const char* bad = unusable(tuning)) {
    log::warning("physics: create_vehicle on body {} refused: its {} is unusable", chassis_id.value, bad);
    return {};
  }
  auto owned = std::make_unique<Vehicle>();
  Vehicle* v = owned.get();
  VehicleId id = w.vehicles.claim(std::move(owned));
  v->id = id;
  v->chassis = chassis_id;
  v->tuning = tuning;
  v->max_speed_kmh = std::numeric_limits<float>::infinity();
  v->raycaster = std::make_unique<WheelRaycaster>(w, *b);
  btRaycastVehicle::btVehicleTuning bt = bullet_tuning(tuning);
  v->ray_vehicle = std::make_unique<btRaycastVehicle>(bt, b->rigid.get(), v->raycaster.get());
  v->ray_vehicle->setCoordinateSystem(0, 1, 2);
  for (int i = 0; i < wheel_count; ++i) {
    // Axle along -X so that Bullet's forward (up x axle) is +Z.
    v->ray_vehicle->addWheel(to_bt(wheel_connection(tuning, i)), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                             tuning.suspension_rest_length_m, tuning.wheel_radius_m, bt, is_front(i));
  }
  b->vehicle = id;
  b->com_override = tuning.centre_of_mass;
  w.rebuild_shape(*b);  // moves the centre of mass, never sleeps, places the wheels, attaches
  return id;
}

void PhysicsWorld::destroy_vehicle(VehicleId id) { impl_->destroy_vehicle(id); }

bool PhysicsWorld::has_vehicle(VehicleId id) const {
  return impl_->vehicles.find(id) != nullptr;
}

void PhysicsWorld::set_controls(VehicleId id, float throttle, float steer, float brake, bool handbrake) {
  Vehicle* v = impl_->vehicle(id, "set_controls");
  if (!v) return;
  auto unit = [](float x, float lo) { return std::isfinite(x) ? std::clamp(x, lo, 1.0f) : 0.0f; };
  v->throttle = unit(throttle, -1);
  v->steer = unit(steer, -1);
  v->brake = unit(brake, 0);
  v->handbrake = handbrake;
}

float PhysicsWorld::speed_kmh(VehicleId id) const {
  const Vehicle* v = impl_->vehicle(id, "speed_kmh");
  if (!v) return 0;
  const btRigidBody& chassis = *impl_->bodies[v->chassis.value]->rigid;
  btVector3 forward = chassis.getWorldTransform().getBasis().getColumn(2);
  return forward.dot(chassis.getLinearVelocity()) * kmh_per_ms;
}

void PhysicsWorld::set_max_speed_kmh(VehicleId id, float max_speed_kmh) {
  Vehicle* v = impl_->vehicle(id, "set_max_speed_kmh");
  if (!v) return;
  v->max_speed_kmh = std::isnan(max_speed_kmh) ? v->max_speed_kmh : std::max(0.0f, max_speed_kmh);
}

float PhysicsWorld::max_speed_kmh(VehicleId id) const {
  const Vehicle* v = impl_->vehicle(id, "max_speed_kmh");
  return v ? v->max_speed_kmh : 0.0f;
}

void PhysicsWorld::set_tuning(VehicleId id, const VehicleTuning& tuning) {
  Impl& w = *impl_;
  Vehicle* v = w.vehicle(id, "set_tuning");
  if (!v) return;
  if (const char* bad = unusable(tuning)) {
    log::warning("physics: set_tuning of vehicle {} refused: its {} is unusable; the old tuning stays", id.value, bad);
    return;
  }
  v->tuning = tuning;
  Body& b = *w.bodies[v->chassis.value];
  if (!b.com_override || !(*b.com_override == tuning.centre_of_mass)) {
    b.com_override = tuning.centre_of_mass;
    w.rebuild_shape(b);
  } else {
    w.refresh_vehicle_geometry(*v);
  }
}

const VehicleTuning& PhysicsWorld::tuning(VehicleId id) const {
  static const VehicleTuning none{};
  const Vehicle* v = impl_->vehicle(id, "tuning");
  return v ? v->tuning : none;
}

Pose PhysicsWorld::wheel_pose(VehicleId id, int wheel) const {
  Vehicle* v = impl_->vehicle(id, "wheel_pose");
  if (!v || wheel < 0 || wheel >= v->ray_vehicle->getNumWheels()) return {};
  // Drawn every frame and read by scripts, a wheel's pose changes only when the world does.
  const bool kept = wheel < 4;
  if (kept && v->wheel_poses_at[wheel] == impl_->wheel_serial) return v->wheel_poses[wheel];
  // Bullet's transform update also clears the wheel's contact: keep what the last step found.
  btWheelInfo& info = v->ray_vehicle->getWheelInfo(wheel);
  btWheelInfo::RaycastInfo contact = info.m_raycastInfo;
  v->ray_vehicle->updateWheelTransform(wheel, false);
  info.m_raycastInfo = contact;
  const Pose pose = from_bt(info.m_worldTransform);
  if (kept) {
    v->wheel_poses[wheel] = pose;
    v->wheel_poses_at[wheel] = impl_->wheel_serial;
  }
  return pose;
}

bool PhysicsWorld::wheel_on_ground(VehicleId id, int wheel) const {
  const Vehicle* v = impl_->vehicle(id, "wheel_on_ground");
  if (!v || wheel < 0 || wheel >= v->ray_vehicle->getNumWheels()) return false;
  return v->ray_vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

}  // namespace engine::physics
