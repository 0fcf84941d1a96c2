/*
 * Builds two box lamps on a car and recolours them to flash in turn. on_frame works out from the
 * scaled clock which lamp is lit and passes it to show, which remembers the last state and touches
 * the renderers only when it changes.
 */
#include "game/world/light_bar.h"

#include <cmath>

#include "engine/components/render_data.h"
#include "engine/core/world.h"

namespace streets {

namespace {

const engine::Color red_on{1.0f, 0.12f, 0.1f, 1}, red_off{0.14f, 0.03f, 0.03f, 1};
const engine::Color blue_on{0.2f, 0.45f, 1.0f, 1}, blue_off{0.03f, 0.04f, 0.14f, 1};

}  // namespace

void LightBar::on_created() {
  // Over the painted lamps of the police model: blue on the left (+X), red on the right.
  for (int side : {1, -1}) {
    const char* name = side > 0 ? "Blue" : "Red";
    // A lamp that the scene placed keeps its own position and mesh; show still colours it if it
    // has a renderer.
    if (object().child(name)) continue;
    engine::GameObject* lamp = object().world().create_object(name, &object());
    lamp->local().position = at + engine::Vec3{0.28f * static_cast<float>(side), 0, 0};
    auto* r = lamp->add<engine::MeshRenderer>();
    r->mesh = "box.0.52x0.12x0.24";
    r->cast_shadows = false;
  }
  // Both lit flags may already be false, so clearing shown_ is what gets this first call past the
  // early return and paints the lamps dark.
  shown_ = false;
  show(false, false);
}

void LightBar::show(bool red, bool blue) {
  if (shown_ && red == red_lit_ && blue == blue_lit_) return;
  shown_ = true;
  red_lit_ = red;
  blue_lit_ = blue;
  if (engine::GameObject* lamp = object().child("Red"))
    if (auto* r = lamp->get<engine::MeshRenderer>()) r->color = red ? red_on : red_off;
  if (engine::GameObject* lamp = object().child("Blue"))
    if (auto* r = lamp->get<engine::MeshRenderer>()) r->color = blue ? blue_on : blue_off;
}

void LightBar::on_frame() {
  if (!flashing) {
    show(false, false);
    return;
  }
  // Two quick blinks on one side, then on the other, as a real bar does.
  double t = object().world().time().scaled * rate;
  // The fraction of the current cycle. At a rate of 2.5 a cycle lasts 0.4 s, 0.2 s for each side.
  double phase = t - std::floor(t);
  bool first_half = phase < 0.5;
  double within = (first_half ? phase : phase - 0.5) * 2;
  // Within a side's 0.2 s the lamp is lit for the first 0.06 s, dark until 0.09, lit again until
  // 0.15, then dark until the other side begins.
  bool blink = within < 0.3 || (within > 0.45 && within < 0.75);
  show(first_half && blink, !first_half && blink);
}

namespace {
const engine::Registration<LightBar> light_bar_type("LightBar", [](auto& t) {
  t.field("at", &LightBar::at);
  t.field("rate", &LightBar::rate);
  t.field("flashing", &LightBar::flashing);
  t.property("red_lit", &LightBar::red_lit);
});
}  // namespace

}  // namespace streets
