/*
 * Registers Recorder and its handlers by name during static initialisation, so that string-based
 * event bindings can reach them.
 */
#include "fixture.h"

namespace {
const engine::Registration<comp_test::Recorder> recorder_type("TestRecorder", [](auto& t) {
  t.handler("hit", &comp_test::Recorder::hit);
  t.handler("take_float", &comp_test::Recorder::take_float);
  t.handler("take_text", &comp_test::Recorder::take_text);
});
}  // namespace
