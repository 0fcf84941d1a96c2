/*
 * Compares the markers' lifted positions with the last drawn ones late in each frame and rebuilds
 * the line when they differ. Drawing goes through LinePieces, under a child made on first use.
 * Disabling only hides the pieces, which the next enable reuses.
 */
#include "game/decor/marker_line.h"

namespace {
const char* const kHolder = "Line";
}  // namespace

std::vector<engine::Vec3> MarkerLine::points() const {
  const engine::GameObject* t = track.get() ? track.get() : &object();
  // The holder is left out, or with track unset it would count as a marker.
  std::vector<engine::Vec3> out = decor::child_positions(*t, object().child(kHolder));
  for (engine::Vec3& p : out) p.y += lift;
  return out;
}

engine::GameObject* MarkerLine::holder() {
  engine::GameObject* h = object().child(kHolder);
  if (!h) h = object().world().create_object(kHolder, &object());
  if (!h->active_self()) h->set_active(true);
  return h;
}

void MarkerLine::redraw() {
  drawn_ = points();
  pieces_.show(*holder(), drawn_, closed, {width, 0.04f, color, true});
  dirty_ = false;
}

// on_disable hid the pieces, but drawn_ still matches unmoved markers, so it takes the flag to
// bring the line back.
void MarkerLine::on_enable() { dirty_ = true; }

void MarkerLine::on_late() {
  // Late, after anything that moves markers has run this frame.
  if (dirty_ || points() != drawn_) redraw();
}

void MarkerLine::on_disable() {
  pieces_.hide();
}

namespace {
const engine::Registration<MarkerLine> marker_line_type("MarkerLine", [](auto& t) {
  t.field("track", &MarkerLine::track);
  t.field("closed", &MarkerLine::closed);
  t.field("width", &MarkerLine::width);
  t.field("lift", &MarkerLine::lift);
  t.field("color", &MarkerLine::color);
  t.property("segments_shown", &MarkerLine::segments_shown);
});
}  // namespace
