/*
 * Registers the two test components by name, which is how expressions reach their fields, statics
 * and published instance. The constants do this as they are initialized, so no test calls anything
 * here.
 */
#include "gadget.h"

namespace {
using apptest::Gadget;
using apptest::Widget;

const engine::Registration<Gadget> gadget_type("Gadget", [](auto& t) {
  t.field("count", &Gadget::count);
  t.field("speed", &Gadget::speed);
  t.field("radius", &Gadget::radius).range(0.05, 5);
  t.field("label", &Gadget::label);
  t.field("armed", &Gadget::armed);
  t.field("offset", &Gadget::offset);
  t.field("tint", &Gadget::tint);
  t.field("turn", &Gadget::turn);
  t.field("target", &Gadget::target);
  t.field("player", &Gadget::player);
  // Sees one item at a time, and an empty string accepts it. For {1, -2} the 1 passes and -2
  // returns the text, which the console reports as "scores item 1 cannot be negative".
  t.field("scores", &Gadget::scores).check([](const engine::Value& v) {
    return v.is<int>() && v.as<int>() < 0 ? std::string("cannot be negative") : std::string();
  });
  t.field("onFire", &Gadget::onFire);
  t.handler("ping", &Gadget::ping);
  t.handler("add", &Gadget::add);
  t.handler("rename", &Gadget::rename);
  t.handler("scale", &Gadget::scale);
  t.handler("arm", &Gadget::arm);
  t.handler("finish", &Gadget::finish);
  t.handler("go_play", &Gadget::go_play);
  t.handler("explode", &Gadget::explode);
  t.static_field("Levelno", &Gadget::Levelno);
  t.published("instance", &Gadget::instance);
});

const engine::Registration<Widget> widget_type("Widget", [](auto& t) { t.field("size", &Widget::size); });
}  // namespace
