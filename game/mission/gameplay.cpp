#include "game/mission/gameplay.h"

#include "engine/core/reflect.h"

void gameplay::on_start() { instances = this; }

namespace {
const engine::Registration<gameplay> gameplay_type("gameplay", [](auto& t) {
  t.published("instances", &gameplay::instances);
  t.field("EnteringRing", &gameplay::EnteringRing).required();
  t.field("finishsound", &gameplay::finishsound).required();
  t.field("compnl", &gameplay::compnl).required();
  t.field("compnl1", &gameplay::compnl1).required();
  t.field("pickdrop", &gameplay::pickdrop).required();
  t.field("neweffect", &gameplay::neweffect).required();
  t.field("PlayerExitPos", &gameplay::PlayerExitPos).required();
});
}  // namespace
