/*
 * Registers the test components under the type, field and handler names that the YAML samples use,
 * through statics that are set up before main runs; a member left out here cannot be named in a
 * scene file.
 */
#include "test_types.h"

namespace {
using namespace sftest;

const engine::Registration<Target> target_type("TestTarget", [](auto& t) {
  t.field("name", &Target::name);
  t.handler("hit", &Target::hit);
  t.handler("count", &Target::count);
  t.handler("speed", &Target::speed);
  t.handler("say", &Target::say);
  t.handler("flag", &Target::flag);
});

// The two flags that on_created sets are left out, as they are for C++ tests to read. The range is
// given for a single float and for a list.
const engine::Registration<Widget> widget_type("TestWidget", [](auto& t) {
  t.field("flag", &Widget::flag);
  t.field("count", &Widget::count);
  t.field("speed", &Widget::speed);
  t.field("precise", &Widget::precise);
  t.field("radius", &Widget::radius).range(0.05, 5);
  t.field("radii", &Widget::radii).range(0.05, 5);
  t.field("label", &Widget::label);
  t.field("tint", &Widget::tint);
  t.field("offset", &Widget::offset);
  t.field("turn", &Widget::turn);
  t.field("object", &Widget::object);
  t.field("target", &Widget::target);
  t.field("any", &Widget::any);
  t.field("objects", &Widget::objects);
  t.field("targets", &Widget::targets);
  t.field("numbers", &Widget::numbers);
  t.field("words", &Widget::words);
  t.field("onClick", &Widget::onClick);
  t.property("computed", &Widget::computed);
});

const engine::Registration<Base> base_type("TestBase", [](auto& t) {
  t.field("level", &Base::level);
  t.handler("ping", &Base::ping);
});

// The word "template" is required because the type of t is itself a template parameter of the
// lambda.
const engine::Registration<Derived> derived_type("TestDerived", [](auto& t) {
  t.template base<Base>();
  t.field("extra", &Derived::extra);
});

const engine::Registration<Holder> holder_type("TestHolder", [](auto& t) { t.field("base", &Holder::base); });

const engine::Registration<Abstract> abstract_type("TestAbstract", [](auto&) {});

}  // namespace
