/*
 * Turns a car's trigger and collision callbacks into counters and a string of words that scripts
 * read through the registered fields. The callbacks count first and then hand a word to note(),
 * which decides whether it joins the string. A clear request waits for the next on_physics(),
 * which also samples speed and slip.
 */
#include "tests/track/track_probe.h"

#include <algorithm>

#include "vehicle/car.h"

namespace vehicle::test {

void TrackProbe::note(const std::string& word) {
  // The count still rises for a folded stay. Folding looks one word back, so stays alternating
  // between two zones are all written.
  if (word == last_word_ && word.rfind("stay:", 0) == 0) return;
  if (!order.empty()) order += ' ';
  order += word;
  last_word_ = word;
}

void TrackProbe::on_physics() {
  if (clear) {
    enters = stays = leaves = collisions = 0;
    order.clear();
    last_collision.clear();
    // Otherwise a stay continuing across the clear would be folded into a word no longer in the
    // string.
    last_word_.clear();
    top_speed = top_slip = 0;
    clear = false;
  }
  if (auto* car = object().get<Car>()) {
    top_speed = std::max(top_speed, car->speed());
    top_slip = std::max(top_slip, car->slip_angle());
  }
}

void TrackProbe::on_trigger_enter(engine::GameObject& o) {
  ++enters;
  note("enter:" + o.name());
}
void TrackProbe::on_trigger_stay(engine::GameObject& o) {
  ++stays;
  note("stay:" + o.name());
}
void TrackProbe::on_trigger_leave(engine::GameObject& o) {
  ++leaves;
  note("leave:" + o.name());
}
void TrackProbe::on_collision_enter(engine::GameObject& o) {
  ++collisions;
  last_collision = o.tag();
  note("hit:" + o.tag());
}

namespace {
const engine::Registration<TrackProbe> probe_type("TrackProbe", [](auto& t) {
  t.field("enters", &TrackProbe::enters);
  t.field("stays", &TrackProbe::stays);
  t.field("leaves", &TrackProbe::leaves);
  t.field("collisions", &TrackProbe::collisions);
  t.field("order", &TrackProbe::order);
  t.field("last_collision", &TrackProbe::last_collision);
  t.field("top_speed", &TrackProbe::top_speed);
  t.field("top_slip", &TrackProbe::top_slip);
  t.field("clear", &TrackProbe::clear);
});
}  // namespace

}  // namespace vehicle::test
