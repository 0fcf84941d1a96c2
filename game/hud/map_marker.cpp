/*
 * Finds the object a marker stands for afresh on each call and keeps no pointer to a car; a car's
 * tag must match follow_tag exactly.
 */
#include "game/hud/map_marker.h"

#include "vehicle/car.h"

const engine::GameObject* MapMarker::shown_at() const {
  if (follow_tag.empty()) return &object();
  for (engine::Component* c : object().world().find_all(engine::type_of<vehicle::Car>()))
    if (c->object().tag() == follow_tag) return &c->object();
  return nullptr;
}

namespace {
const engine::Registration<MapMarker> map_marker_type("MapMarker", [](auto& t) {
  t.field("picture", &MapMarker::picture);
  t.field("follow_tag", &MapMarker::follow_tag);
});
}  // namespace
