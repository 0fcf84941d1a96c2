/*
 * Registers Probe under its name, so that tests can reach its fields, handlers and step sequence
 * by string as well as directly from C++.
 */
#include "probe.h"

namespace {
const engine::Registration<test::Probe> probe_type("Probe", [](auto& t) {
  t.field("label", &test::Probe::label);
  t.field("target", &test::Probe::target);
  t.field("buddy", &test::Probe::buddy);
  t.field("items", &test::Probe::items);
  t.field("onPoke", &test::Probe::onPoke);
  t.field("received", &test::Probe::received);
  t.handler("poke", &test::Probe::poke);
  t.handler("take", &test::Probe::take);
  t.sequence("steps", &test::Probe::steps);
});
}  // namespace
