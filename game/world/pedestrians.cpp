/*
 * Keeps a pool of box figures walking the pavements around a focus object. think runs at
 * intervals: it retires figures that are too far off, then brings idle ones back on nearby
 * pavements out of sight. on_frame refreshes the shared list of cars and lets walk move each
 * figure that is due, while pose sets its body and limbs. At the end of a pavement next_way picks
 * another and puts a short link before it, which may cross a road. net_ must be set before any of
 * the route code runs; think and place do that.
 */
#include "game/world/pedestrians.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/bodies/rigidbody.h"
#include "engine/components/camera.h"
#include "engine/components/render_data.h"
#include "engine/core/world.h"
#include "game/city/city_parts.h"
#include "game/world/surroundings.h"
#include "vehicle/car.h"

namespace streets {

namespace {

using engine::Color;
using engine::Quat;
using engine::Vec3;

constexpr float pi = 3.14159265f;
// A car slower than this is no threat (m/s); one nearer to a figure's line than this is.
constexpr float threat_speed = 1.5f;
// Half a car's width and a person's, and a step of margin: a car passing in the next lane is no
// threat.
constexpr float threat_lane = 1.6f;
// Once aside, how much further from the path the car must be before the figure steps back.
constexpr float stand_clear = 1.5f;
constexpr float dodge_speed = 3.0f;  // m/s sideways
constexpr float dodge_reach = 3.5f;  // m: never further from the line than this
// The city's pavements: their top, and their width on a bridge (game/city/street_mesh.cpp).
constexpr float kPavementTop = 0.12f, kBridgePavement = 1.5f;
constexpr float kRoadTop = 0.02f;
// A new figure keeps this far from the others.
constexpr float personal_space = 4;
// Out of the camera's sight and farther than this from the focus, a figure walks every few frames.
constexpr float unseen_from = 25;
// Counted in frames: walks_now lets an unseen figure move on one frame in three, and the time it
// missed is made up then.
constexpr std::uint64_t unseen_every = 3;

// Drops the height, so distances and directions are judged on the ground plane.
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Do segments a-b and c-d cross on the ground?
bool segments_cross(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  auto side = [](Vec3 p, Vec3 q, Vec3 r) { return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x); };
  // Each pair tells on which side of one segment the other's two ends lie. They cross when both
  // pairs differ; parallel segments fail the test because their ends lie on the same side.
  float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

const std::array<Color, 8> shirts = {{{0.85f, 0.2f, 0.2f, 1},
                                      {0.2f, 0.45f, 0.85f, 1},
                                      {0.95f, 0.8f, 0.2f, 1},
                                      {0.25f, 0.65f, 0.35f, 1},
                                      {0.92f, 0.92f, 0.9f, 1},
                                      {0.55f, 0.3f, 0.7f, 1},
                                      {0.95f, 0.5f, 0.15f, 1},
                                      {0.2f, 0.22f, 0.25f, 1}}};
const std::array<Color, 5> trousers = {{{0.15f, 0.2f, 0.38f, 1},
                                        {0.12f, 0.12f, 0.13f, 1},
                                        {0.45f, 0.38f, 0.28f, 1},
                                        {0.35f, 0.36f, 0.4f, 1},
                                        {0.25f, 0.3f, 0.55f, 1}}};
const std::array<Color, 5> skins = {{{0.96f, 0.8f, 0.66f, 1},
                                     {0.87f, 0.67f, 0.5f, 1},
                                     {0.7f, 0.5f, 0.34f, 1},
                                     {0.5f, 0.34f, 0.22f, 1},
                                     {0.35f, 0.24f, 0.16f, 1}}};
const std::array<Color, 5> hairs = {{{0.1f, 0.08f, 0.06f, 1},
                                     {0.35f, 0.22f, 0.1f, 1},
                                     {0.85f, 0.7f, 0.4f, 1},
                                     {0.2f, 0.13f, 0.08f, 1},
                                     {0.6f, 0.25f, 0.1f, 1}}};

// The mesh name carries a box's size, while the scale is used to shape the unit meshes such as the
// head's sphere.
engine::GameObject* part(engine::GameObject& parent, const char* name, const std::string& mesh, Vec3 at, Color c,
                         Vec3 scale = {1, 1, 1}) {
  engine::GameObject* o = parent.world().create_object(name, &parent);
  o->local().position = at;
  o->local().scale = scale;
  auto* r = o->add<engine::MeshRenderer>();
  r->mesh = mesh;
  r->color = c;
  return o;
}

// A joint the limb hangs from: swinging it about X swings the limb.
engine::GameObject* joint(engine::GameObject& parent, const char* name, Vec3 at) {
  engine::GameObject* o = parent.world().create_object(name, &parent);
  o->local().position = at;
  return o;
}

}  // namespace

bool has_pavements(const roads::Road& road) { return road.kind != "elevated"; }

// Gives one walking direction along one side of a road. The side is counted from the road's own
// from-to direction, so toward_to swaps start and end without moving the line to the other
// pavement.
Pavement pavement_of(const roads::RoadNetwork& net, int road, int side, bool toward_to) {
  const roads::Road& r = net.roads()[road];
  const roads::Node& a = net.nodes()[r.from];
  const roads::Node& b = net.nodes()[r.to];
  Vec3 dir = flat(b.position - a.position).normalized();
  Vec3 right = engine::cross(dir, {0, 1, 0});
  // The middle of the pavement the city lays beside the road (narrower on bridges).
  const float width = r.kind == "bridge" ? kBridgePavement : city::kPavement;
  // From the road's centre line to the middle of the pavement: a bridge 8 m wide gives 4 + 0.75 =
  // 4.75 m.
  float offset = r.width() / 2 + width / 2;
  Pavement p;
  p.road = road;
  p.side = side;
  p.toward_to = toward_to;
  const Vec3 up{0, kPavementTop, 0};
  // Both ends stop half a metre beyond the node's setback, which leaves a gap at the junction for
  // next_way to bridge with a link.
  Vec3 s = a.position + dir * (a.setback + 0.5f) + right * (static_cast<float>(side) * offset) + up;
  Vec3 e = b.position - dir * (b.setback + 0.5f) + right * (static_cast<float>(side) * offset) + up;
  p.start = toward_to ? s : e;
  p.end = toward_to ? e : s;
  p.end_node = toward_to ? r.to : r.from;
  return p;
}

int Pedestrians::walking() const {
  return static_cast<int>(std::count_if(pool_.begin(), pool_.end(), [](const Figure& f) { return f.walking; }));
}

int Pedestrians::dodges() const {
  int n = 0;
  for (const Figure& f : pool_) n += f.dodges;
  return n;
}

void Pedestrians::use_network(std::shared_ptr<const roads::RoadNetwork> net) { network_.use(std::move(net)); }

engine::GameObject* Pedestrians::focus_object() const { return focus_in(object().world(), focus); }

engine::GameObject* Pedestrians::make_figure(int index) {
  // The generator is seeded from the seed and the index and is separate from random_, so a figure
  // looks the same however many random choices the walkers have made. Changing the order of the
  // draws below changes everyone's looks.
  std::mt19937 looks(static_cast<std::uint32_t>(seed * 131 + index));
  auto any = [&](const auto& palette) { return palette[looks() % palette.size()]; };
  const Color shirt = any(shirts), legs = any(trousers), skin = any(skins), hair = any(hairs);
  // A little taller or shorter, broader or slimmer.
  const float tall = 0.86f + 0.12f * static_cast<float>(looks() % 100) / 100.0f;

  engine::GameObject* root = object().world().create_object("Person" + std::to_string(index), &object());
  root->set_tag("pedestrian");
  // Hidden until think or place gives it a pavement.
  root->set_active(false);
  root->local().scale = {tall, tall, tall};
  part(*root, "Hips", "box.0.36x0.18x0.22", {0, 0.98f, 0}, legs);
  part(*root, "Torso", "box.0.42x0.6x0.24", {0, 1.36f, 0}, shirt);
  part(*root, "Head", "sphere", {0, 1.8f, 0.01f}, skin, {0.26f, 0.28f, 0.26f});
  // Hair: a slightly larger sphere over the crown and the back of the head.
  part(*root, "Hair", "sphere", {0, 1.845f, -0.02f}, hair, {0.275f, 0.22f, 0.28f});
  for (int s : {1, -1}) {
    const float x = static_cast<float>(s);
    // The joint sits at the hip and the leg's box is centred half its length below, so its top
    // stays at the joint as it swings. The arms are built the same way.
    engine::GameObject* leg = joint(*root, s > 0 ? "LegL" : "LegR", {0.1f * x, 0.96f, 0});
    part(*leg, "Leg", "box.0.15x0.92x0.17", {0, -0.46f, 0}, legs);
    engine::GameObject* arm = joint(*root, s > 0 ? "ArmL" : "ArmR", {0.27f * x, 1.62f, 0});
    part(*arm, "Arm", "box.0.11x0.62x0.12", {0, -0.31f, 0}, shirt);
  }
  return root;
}

void Pedestrians::make_pool() {
  const int want = budget();
  // The pool grows to the budget and does not shrink here when the budget falls. Its size serves
  // as the next index, so each figure gets its own name and looks.
  while (static_cast<int>(pool_.size()) < want) {
    Figure f;
    f.body = make_figure(static_cast<int>(pool_.size()));
    pool_.push_back(f);
  }
}

void Pedestrians::on_enable() {
  // Starting again from the seed repeats the same series of choices, and a zero next_think_ makes
  // the next frame think at once.
  random_.seed(static_cast<std::uint32_t>(seed));
  next_think_ = 0;
}

void Pedestrians::on_disable() {
  for (Figure& f : pool_)
    if (f.walking) retire(f);
}

// Resets what belongs to one stretch of way. The sidestep, the limb phase and has_then are left
// alone, since a figure keeps them as it passes from a pavement to a link; callers that bring in a
// new figure reset aside and has_then themselves.
void Pedestrians::start(Figure& f, const Pavement& way, float along) {
  f.way = way;
  f.along = along;
  f.crossing = false;
  f.crossed_road = -1;
  f.wait = 0;
}

// Puts an idle figure at a chosen spot without the checks for view, distance or crowding that
// try_spawn makes. Returns null when there is no network, no road or no idle figure.
Pedestrians::Figure* Pedestrians::place(const Pavement& way, float along) {
  net_ = network_.get(network);
  if (!net_ || net_->roads().empty()) return nullptr;
  make_pool();
  for (Figure& f : pool_) {
    engine::GameObject* body = f.body.get();
    if (f.walking || !body) continue;
    f.speed = walk_speed;
    f.aside = {};
    f.has_then = false;
    start(f, way, along);
    f.walking = true;
    body->set_active(true);
    ++spawned_;
    return &f;
  }
  return nullptr;
}

void Pedestrians::find_roads_near(Vec3 around) {
  near_roads_.clear();
  const auto& roads = net_->roads();
  for (int i = 0; i < static_cast<int>(roads.size()); ++i) {
    if (!has_pavements(roads[i])) continue;
    Vec3 a = net_->nodes()[roads[i].from].position, b = net_->nodes()[roads[i].to].position;
    Vec3 ab{b.x - a.x, 0, b.z - a.z};
    float len2 = engine::dot(ab, ab);
    // The nearest point on the road, as a share of its length held to 0..1, so a long road passing
    // close by counts even when both ends are far away. A road of no length uses its start.
    float t = len2 > 1e-6f ? std::clamp(engine::dot(Vec3{around.x - a.x, 0, around.z - a.z}, ab) / len2, 0.0f, 1.0f) : 0;
    if (flat_distance(a + ab * t, around) < radius) near_roads_.push_back(i);
  }
}

// Sets the figure up but leaves it hidden; think switches it on when this returns true. Each call
// makes up to ten random tries, and a failure just leaves the figure for a later think.
bool Pedestrians::try_spawn(Figure& f, Vec3 around) {
  if (near_roads_.empty()) return false;
  std::uniform_int_distribution<std::size_t> pick(0, near_roads_.size() - 1);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int attempt = 0; attempt < 10; ++attempt) {
    int road = near_roads_[pick(random_)];
    Pavement way = pavement_of(*net_, road, unit(random_) < 0.5f ? 1 : -1, unit(random_) < 0.5f);
    float len = flat_distance(way.start, way.end);
    if (len < 6) continue;
    float along = unit(random_) * len;
    Vec3 p = way.start + (way.end - way.start) * (along / len);
    float d = flat_distance(p, around);
    // The spot must lie in the ring between spawn_min and radius and out of the camera's view, so
    // that nobody pops up in sight.
    if (d < spawn_min || d > radius || !out_of_view(object().world(), p, sight)) continue;
    bool crowded = std::any_of(pool_.begin(), pool_.end(), [&](const Figure& other) {
      engine::GameObject* b = other.body.get();
      return other.walking && b && flat_distance(b->position(), p) < personal_space;
    });
    if (crowded) continue;
    // From 80 to 120 percent of walk_speed, and a random limb phase below, so that walkers do not
    // move in step.
    f.speed = walk_speed * (0.8f + 0.4f * unit(random_));
    f.aside = {};
    f.swing = unit(random_) * 2 * pi;
    f.has_then = false;
    start(f, way, along);
    return true;
  }
  return false;
}

// Called when a pavement has been walked to its end. It does not go straight to the next one: it
// sets the figure on a link to its start and keeps the pavement itself in f.then, which walk takes
// up when the link is done.
void Pedestrians::next_way(Figure& f) {
  const int node = f.way.end_node;
  if (node < 0) return;
  const roads::Node& n = net_->nodes()[node];
  // The pavements that leave this corner, nearest first.
  struct Option {
    Pavement way;
    float distance;
  };
  std::vector<Option> options;
  for (int road : n.roads)
    for (int side : {1, -1}) {
      if (!has_pavements(net_->roads()[road])) continue;
      Pavement p = pavement_of(*net_, road, side, net_->roads()[road].from == node);
      float d = flat_distance(p.start, f.way.end);
      // The same pavement reversed starts where this one ended, so its distance is near zero. The
      // opposite side of the same road is farther off and stays a choice, which gives a way out of
      // a dead end.
      if (road == f.way.road && d < 0.5f) continue;  // straight back the way it came
      options.push_back({p, d});
    }
  if (options.empty()) return;
  std::sort(options.begin(), options.end(), [](const Option& a, const Option& b) { return a.distance < b.distance; });
  std::uniform_real_distribution<float> unit(0, 1);
  // Round the corner most of the time; across the road now and then (or at a dead end).
  std::size_t choice = options.size() > 1 && (n.roads.size() > 1 && unit(random_) < cross_share) ? 1 : 0;
  if (n.roads.size() == 1) choice = 0;
  const Pavement& next = options[choice].way;
  // The short walk from this corner to the next pavement, over a road when it crosses one.
  Pavement link;
  // No road of its own: the link is a straight line between two pavement ends.
  link.road = -1;
  link.start = f.way.end;
  link.end = next.start;
  link.end_node = -1;
  int crossed = -1;
  for (int road : n.roads) {
    const roads::Road& r = net_->roads()[road];
    Vec3 out = flat(net_->nodes()[r.from == node ? r.to : r.from].position - n.position).normalized();
    if (segments_cross(link.start, link.end, n.position, n.position + out * (n.setback + r.width())))
      crossed = road;
  }
  f.then = next;
  f.has_then = true;
  // With this the link can find its signals in may_cross. walk takes up f.then before it would
  // call next_way, so the link's end does not start a new search.
  link.end_node = node;  // the crossing's lights are this node's
  start(f, link, 0);
  f.crossing = crossed >= 0;
  f.crossed_road = crossed;
}

// Asked at the kerb before the first step. A link that crosses no road may go at once; otherwise
// the node's signals decide, or the traffic where it has none.
bool Pedestrians::may_cross(const Figure& f) const {
  if (f.crossed_road < 0) return true;
  const int node = f.way.end_node;
  const roads::Node& n = net_->nodes()[node];
  const double now = object().world().time().scaled;
  if (n.signals) {
    // Every lane of the crossed road that arrives here must be held at red.
    for (const roads::Lane& lane : net_->lanes())
      if (lane.road == f.crossed_road && lane.to_node == node) {
        // The network asks for a lane by its index, which is the lane's offset from the start of
        // the array.
        int index = static_cast<int>(&lane - net_->lanes().data());
        if (net_->signal_for(index, now) != roads::Signal::red) return false;
      }
    return true;
  }
  Vec3 mid = (f.way.start + f.way.end) * 0.5f;
  return std::none_of(cars_.begin(), cars_.end(), [&](const CarSeen& c) {
    float d = flat_distance(c.position, mid);
    // A car within 8 m of the middle of the crossing blocks it even when standing. Out to 30 m it
    // blocks only if it moves faster than threat_speed and towards the middle, which the positive
    // dot product shows.
    return d < 8 || (d < 30 && flat(c.velocity).length() > threat_speed && engine::dot(flat(c.velocity), flat(mid - c.position)) > 0);
  });
}

void Pedestrians::look_for_cars() {
  const double now = object().world().time().scaled;
  // One list serves all figures and is refreshed at most every 0.2 s of scaled time, so the
  // positions that walk uses can be that old. A negative time stands for no look yet.
  if (cars_seen_at_ >= 0 && now - cars_seen_at_ < 0.2) return;
  cars_seen_at_ = now;
  cars_.clear();
  for (engine::Component* c : object().world().find_all(engine::type_of<vehicle::Car>())) {
    CarSeen seen;
    seen.position = c->object().position();
    if (auto* rb = c->object().get<engine::Rigidbody>(); rb && rb->body()) seen.velocity = rb->velocity();
    // Worked out here once for every figure that looks at it.
    const Vec3 v = flat(seen.velocity);
    seen.speed = v.length();
    // Slower cars get no heading, which avoids dividing by zero; walk skips them by speed before
    // it reads the heading.
    if (seen.speed >= threat_speed) seen.heading = v * (1 / seen.speed);
    cars_.push_back(seen);
  }
}

// Handles one case per call, in order of urgency: dodge a car, stand clear of it, step back to the
// line, wait at the kerb, walk on. The first four return early, so f.along, the progress on the
// line, stands still meanwhile.
void Pedestrians::walk(Figure& f, float dt) {
  engine::GameObject* body = f.body.get();
  if (!body) return;
  Vec3 line = f.way.end - f.way.start;
  float len = flat(line).length();
  // On a way with almost no length the figure keeps facing as it did, since there is no direction
  // to take from the line.
  Vec3 dir = len > 1e-3f ? line * (1 / len) : body->forward();
  Vec3 on_line = f.way.start + dir * std::min(f.along, len);
  // Off the kerb and down onto the road while crossing it.
  if (f.crossing && f.along > 0.3f && f.along < len - 0.3f) on_line.y = kRoadTop;
  Vec3 here = on_line + f.aside;

  // A car coming at it: out of its path, sideways, to the side the figure already stands on; once
  // clear of the path it stands there until the car has gone by.
  Vec3 away;
  bool hold = false;
  for (const CarSeen& c : cars_) {
    const float speed = c.speed;
    if (speed < threat_speed) continue;
    const Vec3 heading = c.heading;
    Vec3 rel = flat(here - c.position);
    float ahead = engine::dot(rel, heading);
    // Leaves out cars more than 1.5 m past the figure or too far off to matter. The reach grows by
    // 1.5 s of travel: at 10 m/s it is wary_distance plus 15 m.
    if (ahead < -1.5f || ahead > wary_distance + speed * 1.5f) continue;
    Vec3 lateral = rel - heading * ahead;
    float off = lateral.length();
    // A dodging figure holds until the path is 1.6 + 1.5 = 3.1 m away, although 1.6 m is enough to
    // set off a dodge. The gap stops it from stepping in and out at the edge.
    if (f.dodging && off < threat_lane + stand_clear) hold = true;
    if (off > threat_lane) continue;
    // Straight in front of the car there is no side to keep to, so one is taken at right angles to
    // the heading.
    Vec3 side = off > 0.05f ? lateral * (1 / off) : engine::cross(heading, {0, 1, 0});
    away = away + side;
  }
  if (away.length() > 1e-3f) {
    // Counted as a dodge begins; the flag stays set through the steps and the hold, so one passing
    // car is not counted on every frame.
    if (!f.dodging) ++f.dodges;
    f.dodging = true;
    Vec3 step = away.normalized() * (dodge_speed * dt);
    f.aside = f.aside + step;
    if (f.aside.length() > dodge_reach) f.aside = f.aside.normalized() * dodge_reach;
    pose(f, on_line + f.aside, away.normalized(), 1.6f, dt);
    return;
  }
  if (hold) {
    pose(f, here, body->forward(), 0, dt);
    return;
  }
  f.dodging = false;
  // Back onto the line at a walk.
  if (f.aside.length() > 0.02f) {
    // Limited to what is left, so the last step lands on the line instead of swinging past it.
    float back = std::min(f.aside.length(), f.speed * dt);
    f.aside = f.aside - f.aside.normalized() * back;
    pose(f, on_line + f.aside, (f.aside * -1).normalized(), 1, dt);
    return;
  }
  f.aside = {};

  // Tested just at the start of the link. Once the figure has set off it finishes crossing, even
  // if the lights change.
  if (f.crossing && f.along <= 0.01f && !may_cross(f)) {
    pose(f, on_line, dir, 0, dt);  // waits at the kerb
    return;
  }
  f.along += f.speed * dt;
  if (f.along >= len) {
    if (f.has_then) {
      f.has_then = false;
      // The next way starts at 0, and the little that was walked beyond the end is dropped.
      // on_line was worked out before this, so the figure is still drawn on the old way for this
      // call.
      start(f, f.then, 0);
    } else {
      next_way(f);
    }
  }
  pose(f, on_line, dir, 1, dt);
}

// Places the body and swings the limbs. A stride of 0 leaves the limbs hanging straight and the
// phase unchanged, 1 is a normal walk, and 1.6 moves the limbs faster but no wider, since the
// amount is capped at 1.
void Pedestrians::pose(Figure& f, Vec3 at, Vec3 heading, float stride, float dt) {
  engine::GameObject* body = f.body.get();
  if (!body) return;
  // Stride length about 0.7 m: a full cycle of the limbs covers two steps.
  f.swing += stride > 0 ? dt * f.speed * stride * pi / 0.7f : 0;
  // A full cycle is 1.4 m of walking; wrapping keeps the phase from growing for as long as the
  // figure walks.
  if (f.swing > 2 * pi) f.swing -= 2 * pi;
  const float amount = stride > 0 ? std::min(1.0f, stride) : 0.0f;
  const float s = std::sin(f.swing) * amount;
  // The body is up to 4 cm higher as the legs pass each other and back down when they are farthest
  // apart.
  const float bob = std::abs(std::cos(f.swing)) * 0.04f * amount;
  Quat facing = heading.length() > 1e-3f ? engine::look_rotation(flat(heading).normalized()) : body->rotation();
  body->set_pose({at.x, at.y + bob, at.z}, facing);
  const float leg = 0.5f * s, arm = 0.42f * s;  // radians
  static const char* const limb_names[4] = {"LegL", "LegR", "ArmL", "ArmR"};
  // Each arm swings against the leg on its own side, as in a natural walk.
  const float angles[4] = {leg, -leg, -arm, arm};
  for (int i = 0; i < 4; ++i)
    if (engine::GameObject* limb = body->child_kept(limb_names[i], f.limbs[i]))
      limb->local().rotation = Quat::axis_angle({1, 0, 0}, angles[i]);
}

// Hides the figure and keeps it in the pool for reuse. Clearing owed matters: time left over from
// this walk would otherwise make its next one begin with a jump.
void Pedestrians::retire(Figure& f) {
  if (engine::GameObject* body = f.body.get()) body->set_active(false);
  f.walking = false;
  f.owed = 0;
  f.dodging = false;
  f.has_then = false;
  ++retired_;
}

// Retires before it spawns, so a figure freed here can be used again in the same pass. It can also
// be called by name as a handler, hence its own check that the component is active.
void Pedestrians::think() {
  if (!active_and_enabled()) return;
  net_ = network_.get(network);
  if (!net_ || net_->roads().empty()) return;
  make_pool();
  engine::GameObject* focus_at = focus_object();
  if (!focus_at) return;
  const Vec3 around = focus_at->position();
  for (Figure& f : pool_) {
    engine::GameObject* body = f.body.get();
    if (!f.walking || !body) continue;
    float d = flat_distance(body->position(), around);
    // In sight a figure may stay up to one and a half times the distance, so it does not vanish
    // before the player's eyes; beyond that it goes regardless.
    if ((d > retire_distance && out_of_view(object().world(), body->position(), sight)) || d > retire_distance * 1.5f) retire(f);
  }
  find_roads_near(around);
  // Limits the work of one pass to three idle figures, failed ones included, so at ten tries each
  // it makes no more than 30. A large crowd fills up over several passes.
  int budget = 3;
  for (Figure& f : pool_) {
    if (budget == 0) break;
    engine::GameObject* body = f.body.get();
    if (f.walking || !body) continue;
    --budget;
    if (try_spawn(f, around)) {
      f.walking = true;
      body->set_active(true);
      ++spawned_;
    }
  }
}

void Pedestrians::on_frame() {
  const double now = object().world().time().scaled;
  if (now >= next_think_) {
    // The floor of 0.05 s keeps a zero or negative interval from running think on every frame at
    // usual frame rates.
    next_think_ = now + std::max(0.05f, think_interval);
    think();
  }
  if (!net_) return;
  look_for_cars();
  const float dt = static_cast<float>(object().world().time().delta);
  engine::Camera* camera = engine::Camera::active(object().world());
  const engine::GameObject* eye = camera ? &camera->object() : nullptr;
  // Without a camera or a focus, walks_now is given no eye and each walking figure moves on every
  // frame.
  const engine::GameObject* focus_at = eye ? focus_object() : nullptr;
  const Vec3 around = focus_at ? focus_at->position() : Vec3{};
  ++frames_;
  for (std::size_t i = 0; i < pool_.size(); ++i) {
    Figure& f = pool_[i];
    if (!f.walking) continue;
    // Time is saved up over the skipped frames and walked in one step, so an unseen figure covers
    // the same ground as one that moves every frame.
    f.owed += dt;
    if (!walks_now(f, i, focus_at ? eye : nullptr, around)) continue;
    const float owed = f.owed;
    f.owed = 0;
    walk(f, owed);
  }
}

// True on a figure's turn in the rota, or when it is near the focus or in view. Adding the index
// shares out the turns: figures 0, 3 and 6 move on one frame, 2 and 5 on the next.
bool Pedestrians::walks_now(const Figure& f, std::size_t index, const engine::GameObject* eye, Vec3 around) const {
  // Spread over the frames by figure, so each frame walks about as many.
  if (!eye || (frames_ + index) % unseen_every == 0) return true;
  const engine::GameObject* body = f.body.get();
  if (!body) return true;
  const Vec3 p = body->position();
  return flat_distance(p, around) < unseen_from || !streets::out_of_view(*eye, p, sight);
}

namespace {
// Makes the settings and counters reachable by name; budget and the counts are registered as
// properties, through their getters, and think as a handler.
const engine::Registration<Pedestrians> pedestrians_type("Pedestrians", [](auto& t) {
  t.field("network", &Pedestrians::network);
  t.field("people", &Pedestrians::people);
  t.property("budget", &Pedestrians::budget);
  t.field("radius", &Pedestrians::radius);
  t.field("spawn_min", &Pedestrians::spawn_min);
  t.field("sight", &Pedestrians::sight);
  t.field("retire_distance", &Pedestrians::retire_distance);
  t.field("walk_speed", &Pedestrians::walk_speed);
  t.field("wary_distance", &Pedestrians::wary_distance);
  t.field("cross_share", &Pedestrians::cross_share);
  t.field("think_interval", &Pedestrians::think_interval);
  t.field("focus", &Pedestrians::focus);
  t.field("seed", &Pedestrians::seed);
  t.property("walking", &Pedestrians::walking);
  t.property("pool_size", &Pedestrians::pool_size);
  t.property("spawned", &Pedestrians::spawned);
  t.property("retired", &Pedestrians::retired);
  t.property("dodges", &Pedestrians::dodges);
  t.handler("think", &Pedestrians::think);
});
}  // namespace

}  // namespace streets
