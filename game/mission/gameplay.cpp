/*
 * Prepares the car's side of the missions and makes it known to the engine by name. On start the
 * script takes over the shared `instances` reference, restores normal game speed and clears the
 * box count. The registration then ties each string to a field or a sequence. The stop zones start
 * their sequences through these strings, so a changed name has to change in both places.
 */
#include "game/mission/gameplay.h"

#include "engine/core/reflect.h"
#include "game/mission/mission_steps.h"

// DriftManager::on_start takes the car list from `instances`, so this has to run first for drift
// scoring to find its car.
void gameplay::on_start() {
  instances = this;
  engine::world().time().scale = 1.0;
  // box_count ends the mission when this reaches exactly 9, so it has to begin at 0.
  failcount = 0;
}

// Looked up at each call, so a change of carrnum takes effect at once. The result need not be the
// car that carries this script.
engine::GameObject* gameplay::chosen_car() const { return mission_steps::entry(player, gamemanager::carrnum); }

namespace {
const engine::Registration<gameplay> gameplay_type("gameplay", [](auto& t) {
  t.published("instances", &gameplay::instances);
  t.field("failcount", &gameplay::failcount);
  t.field("hasShown", &gameplay::hasShown);
  // Not marked required, since on_trigger_stay fills it in at run time.
  t.field("DESTORY", &gameplay::DESTORY);
  // This bar fills for blue boxes and healthfill1 for red ones, though both show the one shared
  // failcount.
  t.field("healthfill", &gameplay::healthfill).required();
  t.field("healthfill1", &gameplay::healthfill1).required();
  t.field("Sounds", &gameplay::Sounds).required();
  t.field("stopimge", &gameplay::stopimge).required();
  t.field("breakrule", &gameplay::breakrule).required();
  t.field("rulefolw", &gameplay::rulefolw).required();
  t.field("weldone", &gameplay::weldone).required();
  t.field("unfolwrule1", &gameplay::unfolwrule1).required();
  t.field("finishcam", &gameplay::finishcam).required();
  // Shown by all seven completion sequences, the blue box win included.
  t.field("compnl", &gameplay::compnl).required();
  t.field("completeimage", &gameplay::completeimage).required();
  t.field("finishsound", &gameplay::finishsound).required();
  t.field("effect", &gameplay::effect).required();
  t.field("effect1", &gameplay::effect1).required();
  t.field("pnlpick", &gameplay::pnlpick).required();
  t.field("manon", &gameplay::manon).required();
  t.field("menoff", &gameplay::menoff).required();
  t.field("manon1", &gameplay::manon1).required();
  t.field("manoff2", &gameplay::manoff2).required();
  t.field("cubepak", &gameplay::cubepak).required();
  t.field("directionlight", &gameplay::directionlight).required();
  // One pose per use, down to df: finish1, finish2, the passenger pick-up, finish3, finish4,
  // finish5 and, with df, the drift mission.
  t.field("positionlevelend", &gameplay::positionlevelend).required();
  t.field("positiondriving", &gameplay::positiondriving).required();
  t.field("pospicklvl", &gameplay::pospicklvl).required();
  t.field("endpospick", &gameplay::endpospick).required();
  t.field("endposcck", &gameplay::endposcck).required();
  t.field("posnarow7", &gameplay::posnarow7).required();
  t.field("df", &gameplay::df).required();
  t.field("finishcamdri", &gameplay::finishcamdri).required();
  t.field("pnlracing", &gameplay::pnlracing).required();
  t.field("pnldirft", &gameplay::pnldirft).required();
  t.field("pnldriving", &gameplay::pnldriving).required();
  t.field("lastracing", &gameplay::lastracing).required();
  t.field("effects", &gameplay::effects).required();
  t.field("camerlate", &gameplay::camerlate).required();
  t.field("chk", &gameplay::chk).required();
  t.field("complete5", &gameplay::complete5).required();
  // The finish4 and finish5 zones hide these two objects, while finish1 to finish3 hide an entry
  // of the finishpoint list.
  t.field("finishpoint4", &gameplay::finishpoint4).required();
  t.field("finishpoint5", &gameplay::finishpoint5).required();
  t.field("soundlast5", &gameplay::soundlast5).required();
  // Shown at once when the ninth box is red; FailedPnl belongs to the "fail" collision and appears
  // three seconds after its sequence starts.
  t.field("failpnl", &gameplay::failpnl).required();
  t.field("pnldestrstion", &gameplay::pnldestrstion).required();
  t.field("compnl1", &gameplay::compnl1).required();
  t.field("norrowpnl", &gameplay::norrowpnl).required();
  // The endings open these markers in a chain: finish3 shows cubedriving, finish2 cubedirft, the
  // drift mission cubeddestruction, the ninth box cubennarroww, finish5 chkkkcubee and finish4
  // cubepoliceee.
  t.field("cubedriving", &gameplay::cubedriving).required();
  t.field("cubedirft", &gameplay::cubedirft).required();
  t.field("cubeddestruction", &gameplay::cubeddestruction).required();
  t.field("cubennarroww", &gameplay::cubennarroww).required();
  t.field("chkkkcubee", &gameplay::chkkkcubee).required();
  t.field("chkkkcubee1", &gameplay::chkkkcubee1).required();
  t.field("cubepoliceee", &gameplay::cubepoliceee).required();
  t.field("cubepoliceee1", &gameplay::cubepoliceee1).required();
  // The director has a field of the same name, and finish3 hides both.
  t.field("pickdrop", &gameplay::pickdrop).required();
  t.field("pickdrop1", &gameplay::pickdrop1).required();
  t.field("policepnl", &gameplay::policepnl).required();
  t.field("FailedPnl", &gameplay::FailedPnl).required();
  // Indexed by car number like neweffect, whereas finishpoint is indexed by level number.
  t.field("player", &gameplay::player).required();
  t.field("finishpoint", &gameplay::finishpoint).required();
  t.field("neweffect", &gameplay::neweffect).required();
  t.field("PlayerExitPos", &gameplay::PlayerExitPos).required();
  t.field("animdown", &gameplay::animdown).required();
  t.field("EnteringRing", &gameplay::EnteringRing).required();
  t.sequence("finshcll", &gameplay::finshcll);
  t.sequence("finish1cll", &gameplay::finish1cll);
  t.sequence("finish2", &gameplay::finish2);
  t.sequence("finish3", &gameplay::finish3);
  t.sequence("finish4", &gameplay::finish4);
  t.sequence("finish5cll", &gameplay::finish5cll);
  t.sequence("blueboxcll", &gameplay::blueboxcll);
  t.sequence("cuberacingcll", &gameplay::cuberacingcll);
  t.sequence("cuberacerawardedcll", &gameplay::cuberacerawardedcll);
  t.sequence("cubepick11", &gameplay::cubepick11);
  // This one and the next three are started by string in gameplay_dispatch.cpp, so the spelling
  // must match there exactly; the completion and failure sequences are started by direct call.
  t.sequence("Stopplzcall", &gameplay::Stopplzcall);
  t.sequence("Stoplzcall11", &gameplay::Stoplzcall11);
  t.sequence("Stoplzcall2", &gameplay::Stoplzcall2);
  t.sequence("crosscall", &gameplay::crosscall);
  t.sequence("failcllll", &gameplay::failcllll);
});
}  // namespace
