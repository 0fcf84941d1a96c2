/*
 * Turns the live game world into the plain values the autopilot decides on: positions, headings,
 * speeds and lists of objects. Answers come from fresh searches, either over the components of a
 * type or down the object tree from the world's roots, and nothing is remembered between calls.
 * The tree walks turn back at a switched-off object, so whatever hangs below it is left out. Stops
 * and props are handed out as references that may outlive the moment they were collected, which is
 * why stop_ahead tests each one again.
 */
#include "autopilot/hud_view.h"

#include <limits>

#include "engine/bodies/rigidbody.h"
#include "game/hud/guidance_arrow.h"
#include "game/hud/map_marker.h"
#include "game/hud/minimap.h"
#include "game/mission/checkpoints.h"
#include "game/mission/gameplay.h"
#include "vehicle/car.h"
#include "vehicle/car_camera.h"
#include "vehicle/character_controller.h"

namespace autopilot {

engine::GameObject* driven_car(engine::World& world) {
  // The car on screen: the one the driving camera follows, when the player drives it.
  if (vehicle::CarCamera* rig = vehicle::active_camera_rig(world); rig && rig->object().active_in_hierarchy())
    if (vehicle::Car* followed = rig->followed(); followed && followed->player_driven()) return &followed->object();
  // Reached when the rig is missing or inactive, or follows no car that the player drives.
  vehicle::Car* car = vehicle::player_car(world);
  return car ? &car->object() : nullptr;
}

CarState car_state(engine::GameObject& car) {
  CarState s;
  s.position = car.position();
  s.forward = car.forward();
  if (auto* c = car.get<vehicle::Car>()) s.forward_kmh = c->forward_speed();
  return s;
}

float top_speed_kmh(engine::GameObject& car) {
  auto* c = car.get<vehicle::Car>();
  // An object without a Car component gets a moderate 50 instead of failing.
  return c ? c->maxspeed : 50;
}

// The first controller found is the answer; on false, `out` is left as it was.
bool walker(engine::World& world, Walker& out) {
  for (engine::Component* c : world.find_all(engine::type_of<vehicle::CharacterController>())) {
    auto* w = static_cast<vehicle::CharacterController*>(c);
    out.position = w->object().position();
    engine::GameObject* cam = w->camera.get();
    // Without a camera, the walker's own facing stands in for the view.
    out.camera_forward = cam ? cam->forward() : w->object().forward();
    return true;
  }
  return false;
}

engine::GameObject* hud_target(engine::World& world) {
  // A null or hidden target does not end the search: the next minimap is tried, and the arrows
  // only after all the minimaps.
  for (engine::Component* c : world.find_all(engine::type_of<Minimap>()))
    if (engine::GameObject* t = static_cast<Minimap*>(c)->target.get(); t && t->active_in_hierarchy()) return t;
  for (engine::Component* c : world.find_all(engine::type_of<GuidanceArrow>()))
    if (engine::GameObject* t = static_cast<GuidanceArrow*>(c)->target.get(); t && t->active_in_hierarchy()) return t;
  return nullptr;
}

bool is_gate(const engine::GameObject& target) {
  // The target may be a part of the gate, so its parents are searched too, up to the root.
  for (const engine::GameObject* o = &target; o; o = o->parent())
    if (o->get<Check_Point>() || o->get<checkpoint2>()) return true;
  return false;
}

std::vector<engine::Vec3> police_on_map(engine::World& world) {
  std::vector<engine::Vec3> out;
  std::vector<const engine::GameObject*> seen;
  auto add = [&](const engine::GameObject* o) {
    // Takes null and hidden objects, so the loops below can pass on whatever they hold.
    if (!o || !o->active_in_hierarchy()) return;
    // The same car can be in a minimap's list and also carry a marker; comparing the objects
    // themselves keeps it from being counted twice.
    for (const engine::GameObject* s : seen)
      if (s == o) return;
    seen.push_back(o);
    out.push_back(o->position());
  };
  for (engine::Component* c : world.find_all(engine::type_of<Minimap>()))
    for (const auto& p : static_cast<Minimap*>(c)->police) add(p.get());
  for (engine::Component* c : world.find_all(engine::type_of<MapMarker>())) {
    auto* m = static_cast<MapMarker*>(c);
    // Markers carry no kind here, so the picture's name decides; the match is case-sensitive.
    if (m->picture.find("police") != std::string::npos) add(m->shown_at());
  }
  return out;
}

bool stop_prompt_shown(engine::World&) {
  // False when there is no gameplay object or it has no prompt, as well as when the prompt is
  // hidden.
  gameplay* g = gameplay::instances.get();
  engine::GameObject* prompt = g ? g->stopimge.get() : nullptr;
  return prompt && prompt->active_in_hierarchy();
}

std::vector<vehicle::RoadUser> cars_around(engine::World& world, const engine::GameObject* mine) {
  std::vector<vehicle::RoadUser> out;
  for (engine::Component* c : world.find_all(engine::type_of<vehicle::Car>())) {
    // With a null `mine` nothing matches, and every car is listed.
    if (&c->object() == mine) continue;
    vehicle::RoadUser u;
    u.position = c->object().position();
    // A car without a physics body keeps the default velocity of RoadUser but is still listed,
    // since it is in the way all the same.
    if (auto* rb = c->object().get<engine::Rigidbody>(); rb && rb->body()) u.velocity = rb->velocity();
    out.push_back(u);
  }
  return out;
}

namespace {

// Shown objects only: an inactive branch is not walked.
void nearest_in(engine::GameObject& o, std::string_view tag, engine::Vec3 from, engine::GameObject*& best,
                float& best_d) {
  // Checking the object's own switch is enough, because the walk starts at a root and has already
  // turned back at any parent that is off.
  if (!o.active_self()) return;
  if (o.tag() == tag) {
    const float d = (o.position() - from).length();
    // Strictly nearer, so of two at equal distance the first one met stays.
    if (d < best_d) {
      best_d = d;
      best = &o;
    }
  }
  for (engine::GameObject* child : o.children())
    if (child) nearest_in(*child, tag, from, best, best_d);
}

bool is_stop_tag(std::string_view tag) { return tag == "stop" || tag == "stop1" || tag == "stop2"; }

void stops_in(engine::GameObject& o, std::vector<engine::Ref<engine::GameObject>>& out) {
  if (!o.active_self()) return;
  // The collider must be enabled as well: a stop can be switched off by its collider alone while
  // its object stays active.
  if (is_stop_tag(o.tag()))
    if (auto* box = o.get<engine::BoxCollider>(); box && box->enabled()) out.push_back(&o);
  for (engine::GameObject* child : o.children())
    if (child) stops_in(*child, out);
}

void props_in(engine::GameObject& o, std::string_view tag, std::vector<engine::Ref<engine::GameObject>>& take,
              std::vector<engine::Ref<engine::GameObject>>& avoid) {
  if (!o.active_self()) return;
  // A standing prop lands in exactly one list, by exact tag; its children are searched either way.
  if (o.get<pickup_prop>() && prop_standing(o)) (o.tag() == tag ? take : avoid).push_back(&o);
  for (engine::GameObject* child : o.children())
    if (child) props_in(*child, tag, take, avoid);
}

}  // namespace

bool prop_standing(const engine::GameObject& prop) {
  if (!prop.active_in_hierarchy()) return false;
  auto* p = prop.get<pickup_prop>();
  engine::GameObject* shown = p ? p->Checkpoint.get() : nullptr;
  // A pickup stands as long as its `Checkpoint` object is shown, and one with none counts as gone.
  // An object that is no pickup stands while it is active.
  return !p || (shown && shown->active_in_hierarchy());
}

void props_on_show(engine::World& world, std::string_view tag, std::vector<engine::Ref<engine::GameObject>>& take,
                   std::vector<engine::Ref<engine::GameObject>>& avoid) {
  // Emptied first, so the caller can reuse the same vectors each time without old entries piling
  // up.
  take.clear();
  avoid.clear();
  for (engine::GameObject* root : world.roots())
    if (root) props_in(*root, tag, take, avoid);
}

std::vector<engine::Ref<engine::GameObject>> stops_on_show(engine::World& world) {
  std::vector<engine::Ref<engine::GameObject>> out;
  for (engine::GameObject* root : world.roots())
    if (root) stops_in(*root, out);
  return out;
}

std::optional<float> stop_ahead(const std::vector<engine::Ref<engine::GameObject>>& stops, const CarState& car,
                                float reach) {
  constexpr float off_line = 3;  // m to either side of the car's line that is still its way
  // Height is dropped here and from the offset below, so a slope does not change the distances.
  const engine::Vec3 ahead = engine::Vec3{car.forward.x, 0, car.forward.z}.normalized();
  std::optional<float> nearest;
  for (const engine::Ref<engine::GameObject>& s : stops) {
    const engine::GameObject* stop = s.get();
    // The stop may have been destroyed or switched off since the list was made.
    if (!stop || !stop->active_in_hierarchy()) continue;
    const auto* box = stop->get<engine::BoxCollider>();
    if (!box || !box->enabled()) continue;
    engine::Vec3 d = stop->position() - car.position;
    d.y = 0;
    // Splits the offset into metres along the heading and metres beside it. For a car at the
    // origin facing +z, a stop at (2, 0, 10) gives 10 and 2 and counts; one at (4, 0, 10) is 4 m
    // beside the line and does not.
    const float along = engine::dot(d, ahead);
    const float across = (d - ahead * along).length();
    // A stop up to a metre behind the car's position still counts, so the result can be as low as
    // -1.
    if (along < -1 || along > reach || across > off_line) continue;
    if (!nearest || along < *nearest) nearest = along;
  }
  return nearest;
}

engine::GameObject* nearest_tagged(engine::World& world, std::string_view tag, engine::Vec3 from) {
  engine::GameObject* best = nullptr;
  // Starts at the largest float so that the first match at any ordinary distance is taken.
  float best_d = std::numeric_limits<float>::max();
  for (engine::GameObject* root : world.roots())
    if (root) nearest_in(*root, tag, from, best, best_d);
  return best;
}

}  // namespace autopilot
