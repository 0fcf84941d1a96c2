#include "scene.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "engine/bodies/physics_scene.h"
#include "vehicle/car.h"

namespace peer {
namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

constexpr double tau = 6.283185307179586;
constexpr std::int64_t two_31 = std::int64_t{1} << 31;
// Godot's default gravity, so that the car sits on its springs as the peer's does.
constexpr float gravity_ms2 = 9.8f;
// Godot's default damping (0.1 per second) on every rigid body; our drag is the same rule.
constexpr float default_damp = 0.1f;
// The peer's controls: steering in radians and engine force per driven wheel in newtons.
constexpr float max_steer_rad = 0.6f;
constexpr float max_wheel_force_n = 4000;
constexpr float rad_to_deg = 57.29577951308232f;

// The peer's car on the game's Car: four wheels on a 1.8 x 1 x 4 m box whose centre is the body's
// origin, rear drive, steering in radians up to 0.6 and engine force per rear wheel up to 4000 N.
// The Car keeps its own suspension damping, travel and centre of mass; the rest is the peer's.
void tune_like_the_peer(vehicle::Car& car) {
  engine::physics::VehicleTuning& t = car.tuning;
  t.drive = engine::physics::VehicleTuning::Drive::rear;
  t.max_engine_force_n = 2 * max_wheel_force_n;  // shared by the two rear wheels
  t.brake_force_n = 2 * max_wheel_force_n;
  t.max_steer_deg = max_steer_rad * rad_to_deg;
  t.high_speed_steer_fraction = 1;  // the peer steers the same at every speed
  t.friction_slip_front = 10.5f;
  t.friction_slip_rear = 10.5f;
  t.downforce_coefficient = 0;
  t.roll_influence = 0.1f;
  car.slide_limit = 0;  // the peer has no slide assist
  t.half_track_m = 0.9f;
  t.front_axle_z_m = 1.4f;
  t.rear_axle_z_m = -1.4f;
  t.wheel_radius_m = 0.4f;
  t.connection_height_m = -0.3f;
  t.suspension_rest_length_m = 0.3f;
  t.suspension_stiffness = 40;
}

float wrap_angle(double a) {
  if (a > tau / 2) return static_cast<float>(a - tau);
  if (a < -tau / 2) return static_cast<float>(a + tau);
  return static_cast<float>(a);
}

// "n12": object names as the peer gives them.
std::string numbered(const char* prefix, std::int64_t n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

void toggle(engine::MeshRenderer* r) {
  if (r) r->set_enabled(!r->enabled());
}

GameObject* add_box(engine::World& world, std::string name, GameObject* parent, Vec3 position, Vec3 size,
                    Quat rotation = {}, bool trigger = false) {
  GameObject* o = world.create_object(std::move(name), parent);
  o->local().position = position;
  o->local().rotation = rotation;
  auto* box = o->add<engine::BoxCollider>();
  box->size = size;
  box->is_trigger = trigger;
  return o;
}

}  // namespace

// ---------------------------------------------------------------- scripts

void PeerMain::start_blinking() {
  for (int i = 0; i < static_cast<int>(co_targets.size()); ++i) start(blink(i));
}

engine::Sequence PeerMain::blink(int index) {
  std::int64_t s = (options.seed * 1000003 + index * 7919 + 1) % two_31;
  for (;;) {
    s = (s * 1103515245 + 12345) % two_31;
    double t = options.co_min + (options.co_max - options.co_min) * (static_cast<double>(s) / two_31);
    co_await engine::wait_seconds(t);
    ++co_resumes;
    toggle(co_targets[static_cast<std::size_t>(index)].get());
  }
}

void PeerMain::on_frame() {
  ++frame_;
  if (frame_ == 1) {
    t0_ = std::chrono::steady_clock::now();
  } else if (frame_ == options.frames + 1) {
    report(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count());
    finished_ = true;
  }
}

void PeerMain::report(double wall_s) const {
  const double n = static_cast<double>(options.frames);
  std::printf("frames=%" PRId64 " wall_s=%.4f frames_per_s=%.1f sim_x_realtime=%.2f triggers_entered=%" PRId64 "\n",
              options.frames, wall_s, n / wall_s, n / static_cast<double>(options.fps) / wall_s, triggers_entered);
  std::fflush(stdout);
  auto hidden = [](const std::vector<engine::Ref<engine::MeshRenderer>>& list) {
    int count = 0;
    for (const auto& r : list)
      if (r && !r->enabled()) ++count;
    return count;
  };
  Driver* d = driver.get();
  Vec3 pos = d ? d->object().position() : Vec3{};
  Vec3 vel = d ? d->velocity() : Vec3{};
#ifdef NDEBUG
  const char* debug_build = "False";
#else
  const char* debug_build = "True";
#endif
  std::fprintf(stderr,
               "diag: props_hidden=%d co_targets_hidden=%d debug_build=%s build_s=%.4f physics_steps=%" PRId64
               " triggers_exited=%" PRId64 " co_resumes=%" PRId64
               " car_laps=%.2f car_max_off_ring_m=%.2f car_pos=(%f, %f, %f) car_speed=%.2f %s"
               " nodes_in_tree=%zu physics_engine=Bullet\n",
               hidden(scripted), hidden(co_targets), debug_build, build_s, physics_steps, triggers_exited,
               co_resumes, d ? d->laps() : 0.0, d ? d->max_off_ring_m() : 0.0, pos.x, pos.y, pos.z, vel.length(),
               scene_info.c_str(), object().world().object_count());
}

void Prop::on_frame() {
  if (++counter >= period) {
    counter = 0;
    toggle(look.get());
  }
}

void Zone::on_trigger_enter(GameObject&) {
  if (PeerMain* s = stats.get()) ++s->triggers_entered;
}

void Zone::on_trigger_leave(GameObject&) {
  if (PeerMain* s = stats.get()) ++s->triggers_exited;
}

double Driver::laps() const { return lap_angle_ / tau; }

Vec3 Driver::velocity() const {
  vehicle::Car* c = car.get();
  engine::Rigidbody* rb = c ? c->body() : nullptr;
  return rb ? rb->velocity() : Vec3{};
}

void Driver::on_physics() {
  vehicle::Car* c = car.get();
  if (!c) return;
  const GameObject& o = object();
  Vec3 p = o.position();
  Quat q = o.rotation();
  double angle = std::atan2(p.z, p.x);
  lap_angle_ += wrap_angle(angle - last_angle_);
  last_angle_ = angle;
  max_off_ring_m_ = std::max(max_off_ring_m_, std::abs(std::hypot(double{p.x}, double{p.z}) - ring_radius));

  double ahead = angle + 8.0 / ring_radius;
  Vec3 target{ring_radius * static_cast<float>(std::cos(ahead)), p.y, ring_radius * static_cast<float>(std::sin(ahead))};
  Vec3 local = q.conjugate().rotate(target - p);
  float steer_rad = std::clamp(1.5f * std::atan2(local.x, local.z), -max_steer_rad, max_steer_rad);
  float wheel_force = std::clamp((target_speed - velocity().length()) * 1500.0f, -2000.0f, 4000.0f);
  engine::DriveInput in;
  in.throttle = wheel_force / max_wheel_force_n;
  in.steer = steer_rad / max_steer_rad;
  // After the Car's own tick (it ticks first, with no player input): this step's controls are ours.
  c->steer_by(in);
}

void Roamer::on_physics() {
  engine::Rigidbody* rb = body.get();
  PeerMain* c = clock.get();
  if (!rb || !c) return;
  double sim_s = static_cast<double>(c->physics_steps) * object().world().time().physics_step;
  double a = phase + 0.4 * sim_s;
  Vec3 goal{radius * static_cast<float>(std::cos(a)), 0, radius * static_cast<float>(std::sin(a))};
  Vec3 f = (goal - object().position()) * 200.0f - rb->velocity() * 100.0f;
  f.y = 0;
  rb->add_force(f);  // over one step: the peer's impulse f * dt
}

// ---------------------------------------------------------------- building

namespace {

// Breadth-first tree of `nodes` objects, `depth` levels, fan-out the smallest f with
// f + f^2 + ... + f^depth >= nodes; the last level holds the leaves.
void build_tree(engine::World& world, PeerMain& main, GameObject* root, const Options& o) {
  std::int64_t f = 1;
  for (;;) {
    std::int64_t total = 0, p = 1;
    for (std::int64_t d = 0; d < o.depth; ++d) {
      p *= f;
      total += p;
      if (total >= o.nodes) break;
    }
    if (total >= o.nodes) break;
    ++f;
  }
  std::vector<GameObject*> level{root}, last;
  std::int64_t created = 0;
  for (std::int64_t d = 0; d < o.depth; ++d) {
    std::vector<GameObject*> next;
    const float spread = static_cast<float>(100.0 / std::pow(static_cast<double>(f), static_cast<double>(d)));
    for (GameObject* parent : level)
      for (std::int64_t c = 0; c < f && created < o.nodes; ++c) {
        GameObject* n = world.create_object(numbered("n", created), parent);
        // NOLINTNEXTLINE(bugprone-integer-division): c / 3 is the grid row
        n->local().position = {static_cast<float>(c % 3 - 1) * spread, 0, static_cast<float>(c / 3 - 1) * spread};
        next.push_back(n);
        ++created;
      }
    if (next.empty()) break;
    last = next;
    level = std::move(next);
  }
  const std::size_t leaves = last.size();
  std::size_t scripts = static_cast<std::size_t>(std::max<std::int64_t>(0, o.scripts));
  if (scripts > leaves) {
    std::fprintf(stderr, "PEER WARNING: scripts=%zu > leaves=%zu, using %zu\n", scripts, leaves, leaves);
    scripts = leaves;
  }
  // Every leaf is a drawn prop.
  std::vector<engine::MeshRenderer*> looks;
  looks.reserve(leaves);
  for (GameObject* leaf : last) looks.push_back(leaf->add<engine::MeshRenderer>());

  std::vector<bool> is_scripted(leaves, false);
  for (std::size_t k = 0; k < scripts; ++k) {
    std::size_t idx = static_cast<std::size_t>(std::floor(static_cast<double>(k) * static_cast<double>(leaves) /
                                                          static_cast<double>(scripts)));
    auto* prop = last[idx]->add<Prop>();
    prop->period = 60 + static_cast<int>((k * 37) % 180);  // 1 to 4 s at 60 fps
    prop->counter = static_cast<int>(k) % prop->period;    // out of step with each other
    prop->look = looks[idx];
    main.scripted.push_back(looks[idx]);
    is_scripted[idx] = true;
  }
  std::vector<engine::MeshRenderer*> free;
  for (std::size_t i = 0; i < leaves; ++i)
    if (!is_scripted[i]) free.push_back(looks[i]);
  if (free.empty()) free = looks;
  for (std::int64_t k = 0; k < o.coroutines; ++k) {
    auto idx = static_cast<std::size_t>(std::floor((static_cast<double>(k) + 0.5) * static_cast<double>(free.size()) /
                                                   static_cast<double>(o.coroutines)));
    main.co_targets.push_back(free[idx % free.size()]);
  }
  main.scene_info = "fanout=" + std::to_string(f) + " leaves=" + std::to_string(leaves) +
                    " scripted=" + std::to_string(scripts);
}

void build_physics(engine::World& world, PeerMain& main, GameObject* root, const Options& o) {
  const double ring = o.ring_radius;
  // Buildings: the cells of a 20 m grid nearest the centre, off the road and outside the boxes' yard.
  struct Cell {
    float distance;
    int i, j;
  };
  std::vector<Cell> cells;
  for (int k = 1;; ++k) {
    cells.clear();
    for (int i = -k; i <= k; ++i)
      for (int j = -k; j <= k; ++j) {
        float x = static_cast<float>(i) * 20.0f, z = static_cast<float>(j) * 20.0f;
        float d = std::sqrt(x * x + z * z);
        if (std::abs(d - ring) < 16.0 || d < ring - 16.0) continue;
        cells.push_back({d, i, j});
      }
    if (static_cast<std::int64_t>(cells.size()) >= o.buildings * 2 || k > 200) break;
  }
  std::sort(cells.begin(), cells.end(),
            [](const Cell& a, const Cell& b) { return std::tie(a.distance, a.i, a.j) < std::tie(b.distance, b.i, b.j); });
  double extent = ring + 20;
  const std::size_t buildings = std::min(cells.size(), static_cast<std::size_t>(std::max<std::int64_t>(0, o.buildings)));
  for (std::size_t k = 0; k < buildings; ++k) {
    float h = 8.0f + static_cast<float>((k * 7) % 23);
    add_box(world, numbered("b", k), root,
            {static_cast<float>(cells[k].i) * 20, h * 0.5f, static_cast<float>(cells[k].j) * 20}, {10, h, 10});
    extent = std::max(extent, static_cast<double>(cells[k].distance) + 20);
  }
  // The ground: one box with its top at y = 0.
  add_box(world, "ground", root, {0, -1, 0}, {2 * static_cast<float>(extent), 2, 2 * static_cast<float>(extent)});

  // Zones: 8 m across the road, 3 m high, 2 m along it, evenly round the ring.
  for (std::int64_t k = 0; k < o.triggers; ++k) {
    double th = tau * static_cast<double>(k) / static_cast<double>(o.triggers);
    GameObject* t = add_box(world, numbered("t", k), root,
                            {static_cast<float>(ring * std::cos(th)), 1.5f, static_cast<float>(ring * std::sin(th))},
                            {8, 3, 2}, Quat::axis_angle({0, 1, 0}, static_cast<float>(-th)), true);
    t->add<Zone>()->stats = &main;
  }

  // The car: on the ring at angle 0, facing +Z (counter-clockwise round the ring).
  GameObject* car = add_box(world, "car", root, {static_cast<float>(ring), 1.2f, 0}, {1.8f, 1, 4});
  auto* car_body = car->add<engine::Rigidbody>();
  car_body->mass = 1000;
  car_body->drag = default_damp;
  car_body->angular_drag = default_damp;
  tune_like_the_peer(*car->add<vehicle::Car>());
  auto* driver = car->add<Driver>();
  driver->car = car->get<vehicle::Car>();
  driver->ring_radius = static_cast<float>(ring);
  driver->target_speed = static_cast<float>(o.car_speed);
  main.driver = driver;

  // Boxes: 1 m, 50 kg, pulled round a circle of a third of the ring's radius.
  for (std::int64_t k = 0; k < o.rigid; ++k) {
    float phase = static_cast<float>(tau * static_cast<double>(k) / static_cast<double>(std::max<std::int64_t>(1, o.rigid)));
    float r = static_cast<float>(ring / 3);
    GameObject* b = add_box(world, numbered("box", k), root, {r * std::cos(phase), 0.6f, r * std::sin(phase)}, {1, 1, 1});
    auto* rb = b->add<engine::Rigidbody>();
    rb->mass = 50;
    rb->drag = default_damp;
    rb->angular_drag = default_damp;
    auto* roam = b->add<Roamer>();
    roam->radius = r;
    roam->phase = phase;
    roam->body = rb;
    roam->clock = &main;
  }
}

}  // namespace

PeerMain* build_scene(engine::World& world, const Options& o) {
  auto start = std::chrono::steady_clock::now();
  engine::Time& time = world.time();
  time.physics_step = 1.0 / static_cast<double>(o.physics_fps);
  world.system<engine::PhysicsScene>().bodies().set_gravity({0, -gravity_ms2, 0});

  // Everything is made first and switched on together, as the peer adds its subtree in one go.
  world.begin_construction();
  GameObject* root = world.create_object("Main");
  auto* main = root->add<PeerMain>();
  main->options = o;
  build_tree(world, *main, world.create_object("World", root), o);
  build_physics(world, *main, world.create_object("Physics", root), o);
  world.end_construction();

  world.system<engine::PhysicsScene>().flush();
  main->start_blinking();
  main->build_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return main;
}

// ---------------------------------------------------------------- registration

namespace {
const engine::Registration<PeerMain> peer_main_type("peer_main", [](auto&) {});
const engine::Registration<Prop> prop_type("peer_prop", [](auto& t) {
  t.field("counter", &Prop::counter);
  t.field("period", &Prop::period);
});
const engine::Registration<Zone> zone_type("peer_zone", [](auto&) {});
const engine::Registration<Driver> driver_type("peer_driver", [](auto& t) {
  t.field("ring_radius", &Driver::ring_radius);
  t.field("target_speed", &Driver::target_speed);
});
const engine::Registration<Roamer> roamer_type("peer_roamer", [](auto& t) {
  t.field("radius", &Roamer::radius);
  t.field("phase", &Roamer::phase);
});
}  // namespace

}  // namespace peer
